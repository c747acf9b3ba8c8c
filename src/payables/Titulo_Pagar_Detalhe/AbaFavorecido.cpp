// The payable editor's tab "Favorecido".

#include "payables/Titulo_Pagar_Detalhe/AbaFavorecido.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QToolButton>

namespace payables {

namespace {

// The first account of the supplier's entity whose favoured entity is the favoured supplier's.
const QString kFavorecido = QStringLiteral(
    "SELECT /*PRG #4044*/ F.ID_ENTIDADE, F.RAZAO_SOCIAL, F.CGC, F.TIPO_PESSOA, CCE.CODIGO_BANCO, CCE.AGENCIA,"
    " CCE.DIGITO_AGENCIA, CCE.CONTA, CCE.DIGITO_CONTA, B.NOME, CCE.TIPO_PESSOA_FAVORECIDO\n"
    "  FROM XELPA_MAT.FORNECEDOR F\n"
    "  JOIN XELPA_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_ENTIDADE_FAVORECIDO = F.ID_ENTIDADE\n"
    "  JOIN XELPA_MAT.FORNECEDOR S ON S.ID_ENTIDADE = CCE.ID_ENTIDADE\n"
    "  LEFT JOIN XELPA_FIN.BANCO B ON B.CODIGO_BANCO = CCE.CODIGO_BANCO\n"
    " WHERE F.CODIGO_FORNECEDOR = CAST(:FAVORECIDO AS numeric)"
    " AND S.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS numeric)\n"
    " ORDER BY CCE.ID_CONTA_CORRENTE_ENTIDADE LIMIT 1");

// Joins number and check digit for display: "1234" and "5" give "1234-5". The hyphen is written
// even when the second part is empty.
QString juntos(const QString& a, const QString& b) {
    return a + QLatin1Char('-') + b;
}

} // namespace

AbaFavorecido::AbaFavorecido(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto) {
    setupUi(this);
    ui::Connect(btnFavorecido, &QToolButton::clicked, this, [this] { btnFavorecidoClick(); });
    ui::SetLookupButton(edtFavorecido, btnFavorecido);
    // The same handler runs on leaving the edit and, by direct call, after a choice in the search,
    // so both ways fill the payable alike.
    xelpa::SetOnExit(edtFavorecido, [this](QObject*) { edtFavorecidoExit(); });
}

AbaFavorecido::~AbaFavorecido() = default;

void AbaFavorecido::Abre() {
    db::DataSource* fonte = contexto().lista->DS_TituloPagar;
    const std::pair<ui::DBEdit*, const char*> campos[] = {
        {edtFavorecido, "CODIGO_FAVORECIDO"},         {edtRazaoFavorecido, "RAZAO_FAVORECIDO"},
        {edtCgcFavorecido, "CGC_FAVORECIDO"},         {edtBancoFavorecido, "BANCO_FAV"},
        {edtAgenciaFavorecido, "CODIGO_AGENCIA_FAV"}, {edtContaFavorecido, "CONTA_CORRENTE_FAV"}};
    // Binds an edit only when its source differs, so opening the tab again leaves existing
    // bindings alone.
    for (const auto& [edit, coluna] : campos) {
        if (edit->DataSource() != fonte) {
            edit->SetDataSource(fonte);
            edit->SetDataField(QLatin1String(coluna));
        }
    }
    // Only the code can be typed. The other five edits show what edtFavorecidoExit derives from
    // it, and typing in them would separate the name or account from the code.
    for (ui::DBEdit* e :
         {edtRazaoFavorecido, edtCgcFavorecido, edtBancoFavorecido, edtAgenciaFavorecido, edtContaFavorecido})
        e->SetReadOnly(true);
    // A payable paid through modality rows keeps its favoured party.
    const bool semModalidade =
        xelpa::AbreConsulta(QStringLiteral("SELECT count(*) N FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE"
                                           " WHERE SEQUENCIAL_TITULO_PAGAR = CAST(:TITULO AS numeric)"),
                            {{QStringLiteral("TITULO"), contexto().Chave().valor()}})
            ->FieldByName(QStringLiteral("N"))
            .AsInteger() == 0;
    // The count is zero when the payable has no modality rows; one row is enough to disable both
    // the edit and its search button.
    edtFavorecido->setEnabled(semModalidade);
    btnFavorecido->setEnabled(semModalidade);
    rotuloDocumento();
}

void AbaFavorecido::rotuloDocumento() {
    const QString tipo = titulo().FieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO_CCE")).AsString();
    // Any type other than "J", an empty one included, is labelled CPF.
    lblCNPJ->setText(tipo == QLatin1String("J") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
}

void AbaFavorecido::btnFavorecidoClick() {
    // The supplier is required first because the search lists only favoured parties of that
    // supplier's accounts; with no supplier code the condition would match nothing.
    const db::Field& fornecedor = titulo().FieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    if (fornecedor.IsNull() || fornecedor.AsString().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Informe o Fornecedor!"), ui::mtError, ui::mbOK);
        ui::Abort();
    }
    edtFavorecido->setFocus(Qt::OtherFocusReason);
    const QVariant escolha = xelpa::PesquisaGlobal(
        QStringLiteral("SELECT F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\","
                       " CCE.CONTA || '-' || CCE.DIGITO_CONTA \"Conta\","
                       " CCE.AGENCIA || '-' || CCE.DIGITO_AGENCIA \"Agência\", F.CGC \"CNPJ\"\n"
                       "  FROM XELPA_FIN.CONTA_CORRENTE_ENTIDADE CCE\n"
                       "  JOIN XELPA_MAT.FORNECEDOR S ON S.ID_ENTIDADE = CCE.ID_ENTIDADE\n"
                       "  JOIN XELPA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO\n"
                       " WHERE S.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS numeric)"
                       " AND F.RAZAO_SOCIAL LIKE :WordSearch"),
        {{QStringLiteral("FORNECEDOR"), fornecedor.Value()}}, 1, true);
    if (db::IsNull(escolha))
        return;
    // A field can be written only while the row is being edited or inserted. An insertion is
    // already open for writing, so only the browse state needs Edit.
    if (titulo().State() == db::DataSetState::Browse)
        titulo().Edit();
    titulo().FieldByName(QStringLiteral("CODIGO_FAVORECIDO")).SetValue(escolha);
    // Fills the name, document and account at once, without waiting for the user to leave the
    // edit.
    edtFavorecidoExit();
}

void AbaFavorecido::edtFavorecidoExit() {
    db::DataSet& t = titulo();
    const db::Field& favorecido = t.FieldByName(QStringLiteral("CODIGO_FAVORECIDO"));
    // Without a valid code nothing is looked up, so passing through an empty edit raises no
    // message.
    if (favorecido.IsNull() || !favorecido.AsChave().valida())
        return;
    // Both codes must match, so a supplier that exists but is not favoured by this payable's
    // supplier returns no row. The query stops at the lowest ID_CONTA_CORRENTE_ENTIDADE, which
    // keeps the result to one row: of accounts 7 and 9 it takes 7.
    auto r = xelpa::AbreConsulta(kFavorecido, {{QStringLiteral("FAVORECIDO"), favorecido.Value()},
                                               {QStringLiteral("FORNECEDOR"),
                                                t.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value()}});
    const auto poe = [&t](const char* coluna, const QVariant& valor) {
        t.FieldByName(QLatin1String(coluna)).SetValue(valor);
    };
    if (r->IsEmpty()) {
        // The displayed details are cleared before the message, so those of an earlier party do
        // not remain beside the refused code.
        for (const char* c :
             {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
            poe(c, QVariant());
        ui::MessageDlg(QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"), ui::mtWarning,
                       ui::mbOK);
        // The code below reads the row of r and so counts on Abort not returning.
        ui::Abort();
    }
    const auto valor = [&r](const char* coluna) {
        return r->FieldByName(QLatin1String(coluna)).AsString();
    };
    poe("RAZAO_FAVORECIDO", valor("RAZAO_SOCIAL"));
    poe("CGC_FAVORECIDO", valor("CGC"));
    // These three fields hold joined text for display, while the fields written after them keep
    // bank, account, branch and digits apart.
    poe("BANCO_FAV", juntos(valor("CODIGO_BANCO"), valor("NOME")));
    poe("CODIGO_AGENCIA_FAV", juntos(valor("AGENCIA"), valor("DIGITO_AGENCIA")));
    poe("CONTA_CORRENTE_FAV", juntos(valor("CONTA"), valor("DIGITO_CONTA")));
    poe("CODIGO_BANCO_FAVORECIDO_CCE", r->FieldByName(QStringLiteral("CODIGO_BANCO")).Value());
    // The person type comes from the bank account's record, not from the supplier's own
    // TIPO_PESSOA.
    poe("TIPO_PESSOA_FAVORECIDO_CCE", valor("TIPO_PESSOA_FAVORECIDO"));
    poe("CONTA_FAVORECIDO_CCE", valor("CONTA"));
    poe("DIGITO_CONTA_FAVORECIDO_CCE", valor("DIGITO_CONTA"));
    poe("AGENCIA_FAVORECIDO_CCE", valor("AGENCIA"));
    poe("DIGITO_AGENCIA_CCE", valor("DIGITO_AGENCIA"));
    // Has to follow the write of TIPO_PESSOA_FAVORECIDO_CCE, which decides between CNPJ and CPF.
    rotuloDocumento();
}

} // namespace payables
