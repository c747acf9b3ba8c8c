#pragma once
// A slip's code cut into the columns of a payment modality row by its bank's field map
// (xelpa_fin.config_boleto of the row's ID_TIPO_CODBAR), and the small grid of those fields that
// the bank pages show, where the user may correct a value before it goes back into the row.
// The row is any dataset over XELPA_FIN.TITULO_PAGAR_MODALIDADE in edit or insert state.

#include "banking/codbar/CodBarFEBRABAN.h"
#include "banking/codbar/CorteCodBar.h"

#include <QAbstractTableModel>
#include <vector>

namespace db {
class DataSet;
}

namespace banking {

// ID_TIPO_CODBAR of the bank's default bar-code type (CODIGO_BARRA_PADRAO = 1); 0 when it has none.
qint64 TipoCodBarPadrao(qint64 banco);

// The map of a bar-code type for one layout type, in its order (ORDEM).
std::vector<codbar::CampoMapa> MapaCodBar(qint64 idTipoCodBar, codbar::TipoLayout tipo);

// The grid of a field map: one line per field, its description, the row's value as text and its
// column. It holds values only: nothing in it is ever written to the database but through the row.
class CamposBoletoModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { DESCRICAO_CAMPO, VALOR_CAMPO, NOME_CAMPO, kColunas };
    struct Linha {
        QString descricao;
        QString valor;
        QString nomeCampo;
    };

    explicit CamposBoletoModel(QObject* parent = nullptr);

    // Built from a map (false: no map for the row's type, or no type)
    bool Aberta() const { return m_aberta; }
    const std::vector<Linha>& Linhas() const { return m_linhas; }

    // Rebuilds the lines from the map of the row's ID_TIPO_CODBAR for `tipo` and the row's current
    // values: a number column as "0.##" text ('.' as the decimal point), any other as its text, an
    // empty column blank. With no type, or no map for it, the grid is closed (no lines).
    void MontaGridCamposBoleto(const db::DataSet& modalidade, codbar::TipoLayout tipo);
    // Writes the value of every line (`linha` < 0) or of line `linha` into the row's column of its
    // name: a blank value as Null. Nothing unless the row is in edit or insert state and the grid
    // has lines. A value its column cannot hold raises db::TypedTextError and leaves the row as it
    // was.
    void SetaValorCampoBoleto(db::DataSet& modalidade, int linha = -1) const;
    // Closes the grid.
    void Fecha();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Only a line's value can be typed; lines are never added.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::vector<Linha> m_linhas;
    bool m_aberta = false;
};

// Cuts `codigo` (the bank page's bar-code edit, positions counted as `tipo` says) into the row by
// the map of its ID_TIPO_CODBAR: every mapped column receives its pieces, all or nothing, then the
// grid is rebuilt from the row. An empty code or "!" does nothing (not even the grid). A code
// shorter than the map reads, or a number column's piece that is not a number, raises
// codbar::CodigoRecusado with the message to show, after the grid is rebuilt from the row as it
// was. With no map for the type the row is left alone.
void SetarCodBarraBoleto(db::DataSet& modalidade, const QString& codigo, codbar::TipoLayout tipo,
                         CamposBoletoModel& grade);

} // namespace banking
