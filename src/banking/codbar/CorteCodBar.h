#pragma once
// A bank's field map cut over a slip's code: which text or value each column of the modality row
// receives. Pure: the map is read and the row written by the banking library.

#include "platform/core/Decimal.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace codbar {

// One row of a field map: the column that receives `tamanho` characters of the code from
// `posicao` (counted from 1).
struct CampoMapa {
    QString nomeCampo;
    QString descricao;
    int posicao = 0;
    int tamanho = 0;
};

// The value one column receives: a text, or an exact decimal for a number column.
struct ValorCorte {
    QString nomeCampo;
    QVariant valor;
};

// The last position the map reads (the largest posicao + tamanho - 1; 0 for an empty map).
int PosicaoMaxima(const std::vector<CampoMapa>& mapa);

// The "0.##" text of a number: at most two decimals (halves away from zero), no trailing zeros,
// '.' as the decimal point whatever the machine's locale: 12.5 gives "12.5", 12 gives "12".
QString TextoZeroCerquilha(const core::Decimal& valor);

// Cuts the code by the map, in the map's order, starting from empty columns. A column's first
// piece is its value: for VALOR_DOCUMENTO the piece's digits as cents (exact), for a number column
// (`numerico` answers true) the piece read as a number, else the piece. A later piece of the same
// column is appended: to the current value's "0.##" text for a number column, to the text
// otherwise. One value per column, in the order the columns first appear.
// Raises CodigoRecusado, before anything is decided, when the code is shorter than the map reads
// (the message names both lengths), and when a number column's piece is not a number.
std::vector<ValorCorte> CortaCodigo(const QString& codigo, const std::vector<CampoMapa>& mapa,
                                    const std::function<bool(const QString& nomeCampo)>& numerico);

} // namespace codbar
