/*
 * Finds the conversion a payable took part in and lists its origin and destination titles in two
 * read-only grids. Abre first looks the conversion up by the payable's key, then reopens both grid
 * queries with the conversion's key. The grids share one column layout and one drawing rule, which
 * marks the payable being shown on whichever side it appears. Visivel answers from the destination
 * rows, so it reflects the payable only after Abre has run.
 */
#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "payables/Titulo_Pagar_Detalhe/AbasTitulosRelacionados.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"

namespace payables {
namespace {

// The conversion the payable takes part in, as origin or destination (0 when none).
const char* const kSqlConversao = R"SQL(SELECT I.SEQUENCIAL_CONVERSAO FROM XELPA_FIN.ITEM_CONVERSAO_PAGAR I
 WHERE I.SEQUENCIAL_TITULO_ORIGEM = :SEQUENCIAL_TITULO OR I.SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL_TITULO
 ORDER BY I.SEQUENCIAL_CONVERSAO LIMIT 1)SQL";

// The origin titles of the conversion, each with the value it gave.
const char* const kSqlOrigem =
    R"SQL(SELECT T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR,
       E.CODIGO_ESPECIE, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO, I.VALOR
  FROM XELPA_FIN.ITEM_CONVERSAO_PAGAR I
  JOIN XELPA_FIN.CONVERSAO_TITULO_PAGAR C ON C.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO
  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_ORIGEM AND T.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN XELPA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO
 ORDER BY T.SEQUENCIAL_TITULO_PAGAR)SQL";

// The destination titles, each once with its own value, and the conversion's number, day and value.
const char* const kSqlDestino =
    R"SQL(SELECT DISTINCT T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR,
       E.CODIGO_ESPECIE, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.VALOR,
       C.SEQUENCIAL_CONVERSAO, C.DATA AS DATA_CONVERSAO, C.VALOR AS VALOR_CONVERSAO
  FROM XELPA_FIN.ITEM_CONVERSAO_PAGAR I
  JOIN XELPA_FIN.CONVERSAO_TITULO_PAGAR C ON C.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO
  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_DESTINO AND T.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN XELPA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO
 ORDER BY T.SEQUENCIAL_TITULO_PAGAR)SQL";

} // namespace

AbaConversao::AbaConversao(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto) {
    // The queries and their named data sources are made before BindDataControls ties the controls
    // to them.
    Q_ConversaoOrigem =
        xelpa::ConsultaDaTela(this, "Q_ConversaoOrigem", "DS_ConversaoOrigem", QString::fromUtf8(kSqlOrigem));
    // An item row pairs an origin with a destination, so a title can come up several times: if 118
    // and 120 were converted into 131, two items name 131, and DISTINCT leaves it one row.
    Q_ConversaoDestino = xelpa::ConsultaDaTela(this, "Q_ConversaoDestino", "DS_ConversaoDestino",
                                               QString::fromUtf8(kSqlDestino));
    setupUi(this);
    ui::BindDataControls(this);
    for (ui::DBGrid* g : {DBGridConversaoOrigem, DBGridConversaoDestino}) {
        g->SetReadOnly(true);
        g->SetRowSelect(true);
        // Both SELECTs return these names, so one list serves the two grids. VALOR differs,
        // though: the part given by the title on the origin side, the title's own value on the
        // destination side.
        xelpa::ColunasGrade(*g, {{"CODIGO_EMPRESA_LOCAL", "Local", 50},
                                 {"CODIGO_EMPRESA", "Empresa", 60},
                                 {"SEQUENCIAL_TITULO_PAGAR", "Chave", 70},
                                 {"CODIGO_ESPECIE", "Esp", 45},
                                 {"NUMERO_TITULO", "Número Título", 140},
                                 {"DATA_EMISSAO", "Emissão", 90, "dd/mm/yyyy"},
                                 {"DATA_VENCIMENTO", "Vencimento", 90, "dd/mm/yyyy"},
                                 {"VALOR", "Valor", 110, ",0.00;-,0.00"}});
        // The payable shown stands out: navy and bold, plain white when selected in the focused grid.
        g->SetOnCustomDraw([this, g](int row, int, ui::CellStyle& style) {
            // The key is read at drawing time, so the mark follows the payable in the context.
            // With 118 and 120 converted into 131, opening 120 marks a row in the origin grid and
            // opening 131 marks one in the destination grid. The this-> is needed because the
            // constructor's parameter hides the method of the same name.
            if (core::Chave(g->Value(row, QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).toLongLong()) !=
                this->contexto().Chave())
                return;
            // Returns early so that the navy and bold set below do not replace the white.
            if (g->hasFocus() && g->currentIndex().row() == row) {
                style.foreground = Qt::white;
                return;
            }
            style.foreground = QColor(0, 0, 0x80);
            style.bold = true;
        });
    }
    txtDataConversao->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txtConversao->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void AbaConversao::Abre() {
    // The key is given once and compared with both sides. A title can be the destination of one
    // conversion and the origin of another; the lowest number wins, so one found in conversions 7
    // and 12 shows 7.
    auto q = xelpa::AbreConsulta(QString::fromUtf8(kSqlConversao),
                                 {{QStringLiteral("SEQUENCIAL_TITULO"), contexto().Chave().valor()}});
    // Without a row there is no field value to read, so a default key stands for no conversion.
    const core::Chave conversao =
        q->IsEmpty() ? core::Chave() : q->FieldByName(QStringLiteral("SEQUENCIAL_CONVERSAO")).AsChave();
    for (db::Query* c : {Q_ConversaoOrigem, Q_ConversaoDestino}) {
        // Run even when no conversion was found, so that the rows of a payable shown before do not
        // stay in the grids.
        ReabreConsulta(*c, {{QStringLiteral("SEQUENCIAL_CONVERSAO"), conversao.valor()}});
        // Set after the reopening, when the fields of the result are there to be found by name.
        c->FieldByName(QStringLiteral("VALOR")).DisplayFormat = QStringLiteral(",0.00;-,0.00");
    }
    // This field and the next come only from the destination SELECT, so they are formatted outside
    // the loop.
    Q_ConversaoDestino->FieldByName(QStringLiteral("VALOR_CONVERSAO")).DisplayFormat =
        QStringLiteral(",0.00");
    Q_ConversaoDestino->FieldByName(QStringLiteral("DATA_CONVERSAO")).DisplayFormat =
        QStringLiteral("dd/mm/yyyy");
}

// A conversion with two origin rows and no destination row gives false. The destination SELECT
// also requires the title's CODIGO_EMPRESA to equal the conversion's, so a title of another one
// does not count.
bool AbaConversao::Visivel() const {
    // The destination titles decide, whatever the origin ones are.
    return !Q_ConversaoDestino->IsEmpty();
}

} // namespace payables
