/*
 * Moves values between a code, a payment modality row and an editable grid, using the field map of
 * the row's bar-code type. SetarCodBarraBoleto cuts the code into the row and then has
 * MontaGridCamposBoleto read the row back into the grid; SetaValorCampoBoleto takes typed values
 * the other way. Both writing paths first collect their writes and then pass them to
 * EscreveTudoOuNada, so a refused value leaves no half-filled row. The grid keeps text only, and a
 * row without a type is treated as type 0, for which no map is read.
 */
#include "banking/CamposBoleto/CamposBoleto.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"

namespace banking {

namespace {

// Number columns take "0.##" text in the grid and are appended to as numbers by the map.
bool ColunaNumerica(const db::Field& f) {
    // Integer columns are not counted here: they are shown and cut as plain text.
    return f.DataType() == db::FieldType::Float || f.DataType() == db::FieldType::BCD;
}

db::Field& CampoDoMapa(const db::DataSet& modalidade, const QString& nomeCampo) {
    db::Field* f = modalidade.FindField(nomeCampo);
    if (!f)
        throw core::Exception(QStringLiteral("A parametrização do código de barras indica o campo %1, "
                                             "que não existe na modalidade de pagamento.")
                                  .arg(nomeCampo));
    return *f;
}

struct Escrita {
    db::Field* campo;
    QVariant valor;
};

// Writes the values into the row, all or nothing: each is converted to its column's type before
// anything is written (a text the column cannot hold raises db::TypedTextError), and a refusal
// while writing (a rule of a field) puts back what the row held.
void EscreveTudoOuNada(std::vector<Escrita> escritas) {
    for (Escrita& e : escritas) {
        try {
            // If Coerce throws, `e.valor` has not been assigned yet and still holds the original
            // text for the message. Nothing has been written at this point.
            e.valor = e.campo->Coerce(e.valor);
        } catch (const db::DataSetError&) {
            throw db::TypedTextError(e.valor.toString(), *e.campo);
        } catch (const core::DecimalError&) {
            throw db::TypedTextError(e.valor.toString(), *e.campo);
        }
    }
    std::vector<QVariant> antes;
    antes.reserve(escritas.size());
    for (const Escrita& e : escritas)
        antes.push_back(e.campo->Value());
    size_t escritos = 0;
    try {
        for (; escritos < escritas.size(); ++escritos)
            escritas[escritos].campo->SetValue(escritas[escritos].valor);
    } catch (...) {
        // `escritos` is the index of the write that failed. If the third of three fails it is 2,
        // so entries 1 and 0 are restored; the failed one is taken to have left its column
        // unchanged.
        for (size_t i = escritos; i-- > 0;)
            escritas[i].campo->SetValue(antes[i]);
        throw;
    }
}

qint64 TipoDaLinha(const db::DataSet& modalidade) {
    const db::Field& f = modalidade.FieldByName(QStringLiteral("ID_TIPO_CODBAR"));
    // 0 stands for no type; MontaGridCamposBoleto then shows no lines and CortaNaLinha cuts
    // nothing.
    return f.IsNull() ? 0 : f.AsLargeInt();
}

} // namespace

qint64 TipoCodBarPadrao(qint64 banco) {
    const auto q =
        xelpa::AbreConsulta(QStringLiteral("SELECT ID_TIPO_CODBAR FROM XELPA_FIN.TIPO_CODBAR "
                                           "WHERE CODIGO_BANCO = :BANCO AND CODIGO_BARRA_PADRAO = 1"),
                            {{QStringLiteral("BANCO"), banco}});
    if (q->IsEmpty())
        return 0;
    const db::Field& f = q->FieldByName(QStringLiteral("ID_TIPO_CODBAR"));
    return f.IsNull() ? 0 : f.AsLargeInt();
}

std::vector<codbar::CampoMapa> MapaCodBar(qint64 idTipoCodBar, codbar::TipoLayout tipo) {
    // The key settles rows that share an ORDEM, so the map comes in the same order each time.
    // `tipo` is passed as its number, so the values of TipoLayout have to match those stored in
    // TIPO.
    const auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO FROM XELPA_FIN.CONFIG_BOLETO "
                       "WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR AND TIPO = :TIPO ORDER BY ORDEM, "
                       "SEQUENCIAL_CONFIG_BOLETO"),
        {{QStringLiteral("ID_TIPO_CODBAR"), idTipoCodBar}, {QStringLiteral("TIPO"), int(tipo)}});
    std::vector<codbar::CampoMapa> mapa;
    for (q->First(); !q->Eof(); q->Next())
        mapa.push_back({q->FieldByName(QStringLiteral("NOME_CAMPO")).AsString().trimmed(),
                        q->FieldByName(QStringLiteral("DESCRICAO")).AsString(),
                        q->FieldByName(QStringLiteral("POSICAO")).AsInteger(),
                        q->FieldByName(QStringLiteral("TAMANHO")).AsInteger()});
    return mapa;
}

// ---------------------------------------------------------------------------------------------

CamposBoletoModel::CamposBoletoModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void CamposBoletoModel::MontaGridCamposBoleto(const db::DataSet& modalidade, codbar::TipoLayout tipo) {
    // The lines are gathered aside because CampoDoMapa can throw; the model then keeps its old
    // lines and no reset is left open.
    std::vector<Linha> linhas;
    const qint64 id = TipoDaLinha(modalidade);
    if (id != 0) {
        // One line per field of the map (a field cut in several pieces shows once).
        for (const codbar::CampoMapa& c : MapaCodBar(id, tipo)) {
            // Description and column must both match, the column without regard to case: two
            // pieces "Valor"/VALOR and "Valor"/valor give one line, but a different description
            // for the same column gives a second one.
            const bool repetido = std::any_of(linhas.begin(), linhas.end(), [&](const Linha& l) {
                return l.descricao == c.descricao &&
                       l.nomeCampo.compare(c.nomeCampo, Qt::CaseInsensitive) == 0;
            });
            if (repetido)
                continue;
            const db::Field& f = CampoDoMapa(modalidade, c.nomeCampo);
            QString valor;
            if (!f.IsNull())
                valor = ColunaNumerica(f) ? codbar::TextoZeroCerquilha(f.AsBCD()) : f.AsString();
            linhas.push_back({c.descricao, valor, c.nomeCampo});
        }
    }
    beginResetModel();
    m_linhas = std::move(linhas);
    // Reads the member, since `linhas` has been moved from.
    m_aberta = !m_linhas.empty();
    endResetModel();
}

void CamposBoletoModel::SetaValorCampoBoleto(db::DataSet& modalidade, int linha) const {
    const db::DataSetState estado = modalidade.State();
    if ((estado != db::DataSetState::Edit && estado != db::DataSetState::Insert) || m_linhas.empty())
        return;
    std::vector<Escrita> escritas;
    for (int i = 0; i < int(m_linhas.size()); ++i) {
        // A negative `linha` selects all lines that name a column, 1 only the second; an index
        // past the end selects none, and nothing is written.
        if ((linha >= 0 && i != linha) || m_linhas[i].nomeCampo.isEmpty())
            continue;
        db::Field& f = CampoDoMapa(modalidade, m_linhas[i].nomeCampo);
        const QString texto = m_linhas[i].valor.trimmed();
        escritas.push_back({&f, texto.isEmpty() ? QVariant() : QVariant(texto)});
    }
    // A column that has two lines is written twice, in line order, and the later line stands.
    EscreveTudoOuNada(std::move(escritas));
}

void CamposBoletoModel::Fecha() {
    beginResetModel();
    m_linhas.clear();
    m_aberta = false;
    endResetModel();
}

int CamposBoletoModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent has no rows; a table model must answer so.
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int CamposBoletoModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColunas;
}

QVariant CamposBoletoModel::data(const QModelIndex& index, int role) const {
    // Edit and display roles give the same text, so an editor opens with what the cell shows.
    if (!index.isValid() || index.row() >= int(m_linhas.size()) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Linha& l = m_linhas[index.row()];
    switch (index.column()) {
    case DESCRICAO_CAMPO:
        return l.descricao;
    case VALOR_CAMPO:
        return l.valor;
    case NOME_CAMPO:
        return l.nomeCampo;
    default:
        return {};
    }
}

QVariant CamposBoletoModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DESCRICAO_CAMPO:
        return QStringLiteral("DESCRICAO_CAMPO");
    case VALOR_CAMPO:
        return QStringLiteral("VALOR_CAMPO");
    case NOME_CAMPO:
        return QStringLiteral("NOME_CAMPO");
    default:
        return {};
    }
}

Qt::ItemFlags CamposBoletoModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == VALOR_CAMPO)
        f |= Qt::ItemIsEditable;
    return f;
}

bool CamposBoletoModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != VALOR_CAMPO ||
        index.row() >= int(m_linhas.size()))
        return false;
    // The text is taken unchecked; whether the column can hold it is decided when
    // SetaValorCampoBoleto writes it.
    m_linhas[index.row()].valor = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Cuts the code into the row by its map (nothing without one), all or nothing.
void CortaNaLinha(db::DataSet& modalidade, const QString& codigo, codbar::TipoLayout tipo) {
    const qint64 id = TipoDaLinha(modalidade);
    if (id == 0)
        return;
    const std::vector<codbar::CampoMapa> mapa = MapaCodBar(id, tipo);
    // A map naming a column the row lacks is refused before anything is cut.
    for (const codbar::CampoMapa& c : mapa)
        CampoDoMapa(modalidade, c.nomeCampo);
    // Tells CortaCodigo which columns are numbers, by the field types of this very row.
    const auto numerico = [&](const QString& nome) {
        return ColunaNumerica(CampoDoMapa(modalidade, nome));
    };
    std::vector<Escrita> escritas;
    for (codbar::ValorCorte& v : codbar::CortaCodigo(codigo, mapa, numerico))
        escritas.push_back({&CampoDoMapa(modalidade, v.nomeCampo), std::move(v.valor)});
    EscreveTudoOuNada(std::move(escritas));
}

} // namespace

void SetarCodBarraBoleto(db::DataSet& modalidade, const QString& codigo, codbar::TipoLayout tipo,
                         CamposBoletoModel& grade) {
    if (codigo.isEmpty() || codigo == QLatin1String("!"))
        return;
    try {
        CortaNaLinha(modalidade, codigo, tipo);
    } catch (...) {
        // The grid shows the row as it was; the refusal is what the caller reports.
        try {
            // Rebuilding can fail for the same reason as the cut, for example a map naming a
            // missing column. The grid is then closed, and the `throw` below still passes on the
            // first error because the inner handler has ended.
            grade.MontaGridCamposBoleto(modalidade, tipo);
        } catch (...) {
            grade.Fecha();
        }
        throw;
    }
    // A row without a type arrives here uncut, and its grid is closed.
    grade.MontaGridCamposBoleto(modalidade, tipo);
}

} // namespace banking
