/*
 * Lists the supplier group's advance and contract payables that still have a free amount and links
 * the selected ones to an invoice. Abre keeps the tax id and company and fills the list, FormShow
 * then looks at the loaded rows to decide on the order column, and the button links the selection
 * row by row through VinculaAdiantamento. After any link the list is read again with the values
 * Abre kept, and AposVincular lets the caller refresh its own data. The invoice is the one in
 * vSequencialNotaEntrada, which this code only reads. ValorVinculado is a separate query for the
 * amount already paid on an invoice.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"

#include "framework/C_EntryGrid2.h"
#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include <QItemSelectionModel>
#include <QToolButton>

#include <set>

namespace xelpa {

namespace {

// The advance and contract payables of the supplier group of :CGC_FORNECEDOR (the suppliers of that
// tax id, of its head office and the head office's other branches) in the company group of
// :CODIGO_EMPRESA (the company, the companies it is a branch of, and every branch of those) that
// are bound to no invoice or still have something free, with what is free of each.
const char* const kAdiantamentos = R"(WITH MATRIZ AS (
  SELECT (SELECT M.CGC_MATRIZ FROM XELPA_MAT.FORNECEDOR M WHERE M.CGC = :CGC_FORNECEDOR
           ORDER BY M.CODIGO_FORNECEDOR LIMIT 1) CGC_MATRIZ),
GRUPO AS (
  SELECT F.CODIGO_FORNECEDOR FROM XELPA_MAT.FORNECEDOR F, MATRIZ
   WHERE F.CGC = :CGC_FORNECEDOR OR F.CGC_MATRIZ = MATRIZ.CGC_MATRIZ OR F.CGC = MATRIZ.CGC_MATRIZ
      OR F.CGC_MATRIZ = :CGC_FORNECEDOR),
CABECAS AS (
  SELECT CAST(:CODIGO_EMPRESA AS numeric) CODIGO_EMPRESA
  UNION SELECT FI.CODIGO_EMPRESA FROM XELPA_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA),
EMPRESAS AS (
  SELECT CODIGO_EMPRESA FROM CABECAS
  UNION SELECT FI.CODIGO_EMPRESA_FILIAL FROM XELPA_FIS.FILIAL FI JOIN CABECAS C ON C.CODIGO_EMPRESA = FI.CODIGO_EMPRESA)
SELECT T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR,
       V.VALOR_ABERTO,
       COALESCE((SELECT SUM(XELPA_FIN_PKG_TITULO_RECEBER.VALOR_ABERTO(R.SEQUENCIAL_TITULO_RECEBER))
                   FROM XELPA_FIN.ADIANTAMENTO_RESARCIMENTO R
                  WHERE R.ID_ADIANTAMENTO_FORNECEDOR = A.ID_ADIANTAMENTO_FORNECEDOR), 0) RESSARCIMENTO_ABERTO,
       T.DATA_BAIXA,
       CASE T.ORIGEM WHEN 'M' THEN 'Materiais' WHEN 'T' THEN 'Contratos' WHEN 'A' THEN 'Adiantamento'
                     WHEN 'D' THEN 'Diversos' WHEN 'P' THEN 'Previsões' ELSE '' END DESCRICAO_ORIGEM,
       T.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,
       CASE WHEN COALESCE(A.ANO_ORDEM_COMPRA, 0) <> 0 AND COALESCE(A.NUMERO_ORDEM_COMPRA, 0) <> 0
            THEN A.ANO_ORDEM_COMPRA || '/' || A.NUMERO_ORDEM_COMPRA END OC,
       A.ANO_ORDEM_COMPRA, A.NUMERO_ORDEM_COMPRA
  FROM XELPA_FIN.TITULO_PAGAR T
  LEFT JOIN XELPA_FIN.ADIANTAMENTO_FORNECEDOR A ON A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
 CROSS JOIN LATERAL (SELECT XELPA_FIN_PKG_TITULO_PAGAR.VALOR_LIVRE_ADIANTAMENTO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_ABERTO) V
 WHERE T.ORIGEM IN ('A', 'T')
   AND T.CODIGO_FORNECEDOR IN (SELECT CODIGO_FORNECEDOR FROM GRUPO)
   AND T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM EMPRESAS)
   AND ((T.SEQUENCIAL_NOTA_ENTRADA IS NULL
         AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                          WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))
        OR T.VALOR > COALESCE((SELECT SUM(VN.VALOR_PAGO) FROM XELPA_MAT.VENCIMENTOS_NOTA VN
                                WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)
                     + COALESCE(XELPA_FIN_PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(A.ID_ADIANTAMENTO_FORNECEDOR), 0))
   AND V.VALOR_ABERTO > 0
 ORDER BY A.ANO_ORDEM_COMPRA, A.NUMERO_ORDEM_COMPRA, T.SEQUENCIAL_TITULO_PAGAR)";

} // namespace

// Writes the invoice's key on the payable itself and adds no row to VENCIMENTOS_NOTA. Each call is
// its own unit of work, so links made one after another do not depend on each other. A Null nota
// would clear the link.
void VinculaAdiantamento(const QVariant& chave, const QVariant& nota) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        ExecutaSql(QStringLiteral("UPDATE XELPA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = :NOTA "
                                  "WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
                   {{QStringLiteral("NOTA"), nota}, {QStringLiteral("CHAVE"), chave}});
    });
}

// Adds up the paid amounts of one payable on the invoice, or of all its instalments when chave is
// Null. With 300 paid by title 10 and 200 by title 11, chave 10 gives 300 and Null gives 500.
QVariant ValorVinculado(const QVariant& nota, const QVariant& chave) {
    // The cast gives the parameter a type in the IS NULL test, where no column next to it would
    // tell the server what it is.
    auto q = AbreConsulta(
        QStringLiteral("SELECT COALESCE(SUM(VALOR_PAGO), 0) FROM XELPA_MAT.VENCIMENTOS_NOTA "
                       "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND (CAST(:CHAVE AS numeric) IS NULL "
                       "OR SEQUENCIAL_TITULO_PAGAR = :CHAVE)"),
        {{QStringLiteral("NOTA"), nota}, {QStringLiteral("CHAVE"), chave}});
    // A SUM without GROUP BY returns exactly one row, and COALESCE turns no matches into 0, so the
    // first field can be read without an empty check.
    return q->Fields(0).Value();
}

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* parent)
    : TF_Single_Form(parent) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento"));
    // A payable tied to an invoice stays listed while its value exceeds what instalments and
    // reimbursement have used: 1000 against 600 and 100 remains, 1000 against 900 and 100 drops
    // out. In both cases VALOR_ABERTO must also be above zero.
    Q_Titulo_Adiantamento = ConsultaDaTela(this, "Q_Titulo_Adiantamento", "DS_Titulo_Adiantamento",
                                           QString::fromUtf8(kAdiantamentos));
    // The data source is looked up by the name given to ConsultaDaTela just above, so the two
    // names must stay the same.
    DS_Titulo_Adiantamento = findChild<db::DataSource*>(QStringLiteral("DS_Titulo_Adiantamento"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    setWindowTitle(QStringLiteral("Titulo Adiantamento"));
    resize(1300, 420);
    ui::BindDataControls(this);
    ColunasGrade(*DBGrid1, {{"CODIGO_EMPRESA", "Empresa", 55},
                            {"DATA_EMISSAO", "Data Emissão", 85, "dd/mm/yyyy"},
                            {"NUMERO_TITULO", "Número Título", 100},
                            {"OC", "Ordem Compra", 85},
                            {"DESCRICAO_ORIGEM", "Origem", 100},
                            {"DATA_VENCIMENTO", "Vencimento", 85, "dd/mm/yyyy"},
                            {"VALOR", "Valor Título", 90, ",0.00"},
                            {"VALOR_ABERTO", "Valor Aberto", 90, ",0.00"},
                            {"RESSARCIMENTO_ABERTO", "Ressarcimento em Aberto", 145, ",0.00"},
                            {"DATA_BAIXA", "Data Liquidação", 95, "dd/mm/yyyy"},
                            {"CODIGO_FORNECEDOR", "Fornecedor", 75},
                            {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social", 220}});
    // The grid is for choosing only. Whole rows are selected, and the extended mode lets Ctrl and
    // Shift pick several payables for one click of the button.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Attached to the query and not called once, because Abre opens it again after payables are
    // linked.
    Q_Titulo_Adiantamento->AfterOpen += [this](db::DataSet&) {
        Q_Titulo_AdiantamentoAfterOpen();
    };
    ui::Connect(DBGrid1, &ui::DBGrid::titleClicked, this,
                [this](int coluna) { OrdenaColunaGrid(*DBGrid1, coluna); });
    ui::Connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

// Keeps both values so that the button's handler can repeat the same search. The query is closed
// before its parameters change, and opening it runs the search with the new ones.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::Abre(const QVariant& cgc, const QVariant& empresa) {
    m_cgc = cgc;
    m_empresa = empresa;
    db::Query& q = *Q_Titulo_Adiantamento;
    q.Close();
    DefineParametros(q,
                     {{QStringLiteral("CGC_FORNECEDOR"), cgc}, {QStringLiteral("CODIGO_EMPRESA"), empresa}});
    q.Open();
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::Q_Titulo_AdiantamentoAfterOpen() {
    for (const char* campo : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
        Q_Titulo_Adiantamento->FieldByName(QLatin1String(campo)).DisplayFormat = QStringLiteral(",0.00");
}

// Works on rows already loaded, so Abre has to run before the form is shown for the order column
// to be judged from the data.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::FormShow() {
    TF_Single_Form::FormShow();
    // The order column shows only when some advance has one.
    db::Query& q = *Q_Titulo_Adiantamento;
    bool comOrdem = false;
    const int oc = q.FieldByName(QStringLiteral("OC")).Index();
    // Stops at the first row with an order. The query leaves OC null unless both the order's year
    // and number are filled and not zero, so an advance without a full order number does not make
    // the column appear.
    for (int linha = 0; q.Active() && linha < q.LoadedRowCount() && !comOrdem; ++linha)
        comOrdem = !db::IsNull(q.RowValue(linha, oc));
    DBGrid1->SetColumnVisible(DBGrid1->ColumnByField(QStringLiteral("OC")), comOrdem);
}

// Links the selected payables in turn and stops at the first one that is not settled. Each link is
// stored before the next row is looked at.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::SpeedButton1Click() {
    db::Query& q = *Q_Titulo_Adiantamento;
    // The set puts the rows in ascending order whatever order they were clicked in. With rows 2, 5
    // and 7 selected and 5 unsettled, 2 is linked, 5 stops the run and 7 is not touched.
    std::set<int> selecionadas;
    for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows())
        selecionadas.insert(i.row());
    if (selecionadas.empty() || !q.Active()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"), ui::mtError,
                       ui::mbOK);
        DBGrid1->setFocus(Qt::OtherFocusReason);
        ui::Abort();
    }
    // Field positions are looked up once, since RowValue reads any row by position without moving
    // the query's current record.
    const int chave = q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Index();
    const int numero = q.FieldByName(QStringLiteral("NUMERO_TITULO")).Index();
    const int baixa = q.FieldByName(QStringLiteral("DATA_BAIXA")).Index();
    // Set after the first successful link. While it is false the list has not changed, and the
    // reload below is skipped.
    bool vinculou = false;
    // The advances before an unpaid one stay bound; the lists are read again either way.
    struct Reabre {
        TF_Nota_Entrada_Detalhe_Titulo_Adiantamento& f;
        bool& vinculou;
        // A destructor runs on the normal end and also when Abort or a database error leaves the
        // loop early, so links already stored reach the screen in both cases.
        ~Reabre() {
            if (!vinculou)
                return;
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program; the reload and the callback therefore go through ui::Run.
            ui::Run([this] {
                f.Abre(f.m_cgc, f.m_empresa);
                if (f.AposVincular)
                    f.AposVincular();
            });
        }
    } reabre{*this, vinculou};
    // The row numbers refer to the rows loaded now, so the query must not be reopened inside the
    // loop; the reload waits until the loop is over.
    for (const int linha : selecionadas) {
        if (linha >= q.LoadedRowCount())
            continue;
        // Without a settlement date the advance has not been paid out and cannot count towards the
        // invoice. The message names the title, so the user knows which of the selected ones
        // stopped the run.
        if (db::IsNull(q.RowValue(linha, baixa))) {
            ui::MessageDlg(
                QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (") +
                    q.RowValue(linha, numero).toString() +
                    QStringLiteral(") para poder inclui-lo nos Vencimentos desta Nota!"),
                ui::mtError, ui::mbOK);
            ui::Abort();
        }
        VinculaAdiantamento(q.RowValue(linha, chave), vSequencialNotaEntrada);
        vinculou = true;
    }
}

} // namespace xelpa
