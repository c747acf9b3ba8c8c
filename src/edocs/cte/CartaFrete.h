#pragma once
// The freight letter ("carta frete") of a trip CT-e without a screen: which selected CT-e print a
// letter and which reprint one, the letter's data, the record of every print, the second-copy
// permission, the notices printed with and without a CIOT registration, the header rule per
// carrier and the inbound invoices the database generates from the letters.

#include "platform/core/Chave.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace edocs::cte {

// IN-list keys of the letters printed before (reprint) and of those printed now for the first time.
inline constexpr int kChaveCartaImpressa = 5;
inline constexpr int kChaveCartaNova = 6;

// One CT-e of the selection as the letter print reads it.
struct CTeCartaFrete {
    core::Chave id_cte;
    QString numero_documento;
    QString situacao;
    int forma_emissao = 1;
    bool impressa = false;
};

struct SeparacaoCartaFrete {
    QList<core::Chave> novas;       // key 6
    QList<core::Chave> reimpressas; // key 5
    QStringList avisos;             // one warning per CT-e left out
};
// A CT-e in normal mode (1) that is not authorised is left out with a warning; one issued in
// contingency prints in any state.
SeparacaoCartaFrete separarCartasFrete(const QList<CTeCartaFrete>& selecao);

// The letter data of the CT-e under `chave` (5 or 6) that are also in the selection's key 1,
// leaving out the letters whose subcontractor is one of the companies.
QString SqlCartaFrete(int chave);

// One print record of the letter: the sequence's id, the database user and the server's now, in
// a unit of work of its own.
void registrarImpressaoCartaFrete(db::Connection& conexao, core::Chave sequencial_carta_frete);

// The database user has a second-copy permission row.
bool permiteSegundaViaCartaFrete(db::Connection& conexao);

// The carrier (the CT-e issuer's entity) asks for the letter's header only with a CIOT
// registration.
bool retiraCabecalhoCartaFrete(db::Connection& conexao, core::Chave emitente_id_entidade);

struct AvisosCartaFrete {
    QStringList memo1;
    QStringList memo2;
    QStringList memo3;
    QString contrato; // title label
    QString label278;
};
AvisosCartaFrete avisosCartaFrete(const QString& registro_ciot);

// What the header rule does: the issuer's header shown or hidden, and the title label.
struct CabecalhoCartaFrete {
    bool alterado = false; // false: the header as designed
    bool cabecalhoVisivel = true;
    bool tituloVisivel = true;
};
CabecalhoCartaFrete cabecalhoCartaFrete(bool retirarCabecalho, const QString& registro_ciot);

// The inbound invoice of each letter printed for the first time, and of each reprinted letter
// that has none yet; each call in a unit of work of its own. A failure stops the rest.
void geraNotaEntradaCartaFrete(
    db::Connection& conexao, const QList<core::Chave>& ctesNovas,
    const QList<QPair<core::Chave, core::Chave>>& reimpressas /* id_cte, letter */);

// The fuel orders of the trips of the CT-e under key 5 whose trip order's category is not manual,
// neither cancelled nor entered as a purchase, by order code; PAG_PAR_IMPAR is 1 for the first,
// third, fifth ... order.
QString SqlViagemAbastecimento();

} // namespace edocs::cte
