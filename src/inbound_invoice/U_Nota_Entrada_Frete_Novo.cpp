/*
 * Ties a share of freight to another invoice of a supplier, which the clerk names by supplier code
 * and invoice number. Leaving the supplier field, or choosing from its search, fills in the
 * supplier's name and decides whether the invoice search is enabled. Saving or starting a new
 * record first runs ObtemSequencialNota, which turns the typed number into
 * SEQUENCIAL_NOTA_ENTRADA, and only then the base class's handler. Two records are in play:
 * MainTable is the freight row being edited, while m_editor.MainTable is the invoice open in the
 * editor and supplies the company for the lookups.
 */
#include "inbound_invoice/U_Nota_Entrada_Frete_Novo.h"

#include "framework/C_Global_Form.h"
#include "framework/Rotinas.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QToolButton>

namespace xelpa {

namespace {

// The invoices N of the supplier :CODIGO_FORNECEDOR in the company :CODIGO_EMPRESA.
const char* const kNotasDoFornecedor = R"(
  FROM XELPA_MAT.NOTA_ENTRADA N
 WHERE N.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR
   AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA)";

} // namespace

TF_Nota_Entrada_Frete_Novo::TF_Nota_Entrada_Frete_Novo(EditorNotaEntrada& editor)
    : TF_DetailGrid2(&editor)
    , m_editor(editor) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Frete_Novo"));
    // The data source sits on the editor's own query, so what is typed here changes the editor's
    // freight rows directly and not a copy.
    DS_Frete_Nota = new db::DataSource(this, editor.Q_Frete_Nota);
    DS_Frete_Nota->setObjectName(QStringLiteral("DS_Frete_Nota"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Frete_Novo&>(*this));
    ui::BindDataControls(this);
    FirstTabField = DBEdit1;
    SetOnExit(DBEdit1, [this](QObject*) { DBEdit1Exit(); });
    ui::Connect(b_fornecedor, &QToolButton::clicked, this, [this] { b_fornecedorClick(); });
    ui::Connect(b_Nota, &QToolButton::clicked, this, [this] { b_NotaClick(); });
    ui::SetLookupButton(DBEdit1, b_fornecedor);
}

// The invoice search starts disabled at each showing, whatever the row already holds; only
// DBEdit1Exit enables it.
void TF_Nota_Entrada_Frete_Novo::FormShow() {
    FirstTabField = DBEdit1;
    b_Nota->setEnabled(false);
    TF_DetailGrid2::FormShow();
}

void TF_Nota_Entrada_Frete_Novo::b_fornecedorClick() {
    DBEdit1->setFocus(Qt::OtherFocusReason);
    // The fourth argument is the 1-based column whose value comes back: 2 is the supplier code
    // here, 1 the number in b_NotaClick and 6 the key in ObtemSequencialNota.
    const QVariant codigo = PesquisaGlobal2(
        this,
        QStringLiteral("SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_FORNECEDOR \"Código\", CGC "
                       "\"CGC\", NOME_FANTASIA \"Fantasia\"\n  FROM XELPA_MAT.FORNECEDOR"),
        {}, 2, 1);
    if (db::IsNull(codigo))
        return;
    MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(codigo);
    // Setting the field from code is not leaving the control, so the exit handler is called by
    // hand to refresh the name and the invoice button.
    DBEdit1Exit();
}

void TF_Nota_Entrada_Frete_Novo::DBEdit1Exit() {
    db::DataSet& q = *MainTable;
    q.FieldByName(QStringLiteral("RAZAO_SOCIAL"))
        .SetValue(BuscaCampo(QStringLiteral("XELPA_MAT.Fornecedor"), QStringLiteral("Razao_Social"),
                             QStringLiteral("codigo_fornecedor"), QString(),
                             q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsString()));
    b_Nota->setEnabled(!DBEdit1->text().isEmpty());
}

void TF_Nota_Entrada_Frete_Novo::b_NotaClick() {
    DBEdit2->setFocus(Qt::OtherFocusReason);
    const QVariant numero = PesquisaGlobal2(
        this,
        QStringLiteral("SELECT N.NOTA_ENTRADA \"Nota Entrada\", N.SERIE \"Série\", N.ESPECIE \"Espécie\",\n"
                       "       N.DATA_ENTRADA \"Data Entrada\"") +
            QString::fromUtf8(kNotasDoFornecedor) + QStringLiteral("\n ORDER BY N.DATA_EMISSAO DESC"),
        {{QStringLiteral("CODIGO_FORNECEDOR"),
          MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value()},
         {QStringLiteral("CODIGO_EMPRESA"),
          m_editor.MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value()}},
        1, 2);
    if (db::IsNull(numero))
        return;
    // Only the number is stored here, even though a specific row was picked; the key is looked up
    // from it in ObtemSequencialNota. A number shared by several invoices is therefore asked about
    // again at that point.
    MainTable->FieldByName(QStringLiteral("NOTA_ENTRADA")).SetAsString(numero.toString());
}

// Counts the supplier's invoices with the typed number and acts on the result. For example, " 1520
// " is trimmed to 1520; one match with key 88 puts 88 in the row, two matches open a chooser, and
// no match leaves the key field untouched.
void TF_Nota_Entrada_Frete_Novo::ObtemSequencialNota() {
    const QString texto = DBEdit2->text().trimmed();
    bool inteiro = false;
    const qint64 numero = texto.toLongLong(&inteiro);
    // Empty text and text such as "15a" end here, before any query runs and before the calling
    // handler reaches its base class.
    if (!inteiro)
        // The clerk reads the conversion error: it says in the system's language what was typed.
        throw EConvertError(QStringLiteral("\"%1\" não é um número de nota válido.").arg(DBEdit2->text()));
    db::DataSet& q = *MainTable;
    const QVariantMap valores = {
        {QStringLiteral("NOTA_ENTRADA"), numero},
        {QStringLiteral("CODIGO_FORNECEDOR"),
         q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsLargeInt()},
        {QStringLiteral("CODIGO_EMPRESA"),
         m_editor.MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsLargeInt()}};
    // The count and the chooser share this condition and the same bound values, so the clerk
    // chooses among the very invoices that were counted.
    const QString notas =
        QString::fromUtf8(kNotasDoFornecedor) + QStringLiteral("\n   AND N.NOTA_ENTRADA = :NOTA_ENTRADA");
    const auto consulta = AbreConsulta(QStringLiteral("SELECT N.SEQUENCIAL_NOTA_ENTRADA") + notas, valores);
    db::Query& achadas = *consulta;
    db::Field& chave = q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    if (achadas.RecordCount() == 1) {
        chave.SetValue(achadas.Fields(0).Value());
        return;
    }
    if (achadas.RecordCount() == 0)
        return;
    ui::MessageBox(QStringLiteral("Existe  mais de uma Nota de Entrada com o Número ") +
                       QString::number(numero) + QStringLiteral(" cadastrada para este Fornecedor") +
                       QStringLiteral("\r") +
                       QStringLiteral("Por favor clique em OK e selecione a Nota desejada"),
                   QStringLiteral("Atenção"), ui::MB_ICONWARNING);
    // The rows all carry the same number, so series, species and dates are listed to tell them
    // apart. Closing the search without a choice returns null and keeps the key as it was.
    const QVariant escolhida = PesquisaGlobal2(
        this,
        QStringLiteral("SELECT N.NOTA_ENTRADA \"Nota Entrada\", N.SERIE \"Série\", N.ESPECIE \"Espécie\",\n"
                       "       N.DATA_ENTRADA \"Data Entrada\", N.DATA_EMISSAO \"Data Emissão\",\n"
                       "       N.SEQUENCIAL_NOTA_ENTRADA \"Sequencial\"") +
            notas + QStringLiteral("\n ORDER BY N.DATA_EMISSAO DESC"),
        valores, 6, 2);
    if (!db::IsNull(escolhida))
        chave.SetValue(escolhida);
}

// The key must be in the row before the base class saves it; an exception from the lookup leaves
// the save undone.
void TF_Nota_Entrada_Frete_Novo::B_GravaClick() {
    ObtemSequencialNota();
    TF_DetailGrid2::B_GravaClick();
}

// The lookup has to run while MainTable still stands on the current row, before the base class
// goes on to a new one.
void TF_Nota_Entrada_Frete_Novo::B_NovoClick() {
    ObtemSequencialNota();
    TF_DetailGrid2::B_NovoClick();
}

} // namespace xelpa
