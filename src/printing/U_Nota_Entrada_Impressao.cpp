/*
 * Completes the current invoice row before printing, editing the caller's own query instead of a
 * copy. The billing method, read once at construction, decides which controls show and which
 * property table is searched. Each search button stores the chosen code and then calls the
 * matching exit handler, so a picked code and a typed one are described by the same path. Typing
 * and searching only leave the row in edit; OK validates, applies and commits it, and then hands
 * the chosen property back through the shared NotaEmImpressao.
 */
#include "U_Nota_Entrada_Impressao.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include "ui_U_Nota_Entrada_Impressao.h"

#include <QToolButton>

namespace printing {
namespace {

// FormShow hides the property controls for a value other than these two, which is why the property
// handlers only need to tell METODO_A from the rest.
const QString kMetodoA = QStringLiteral("METODO_A");
const QString kMetodoC = QStringLiteral("METODO_C");

// A code field of the row as a key's number (Null reads as 0).
qint64 numero(const db::Field& f) {
    return f.AsChave().valor();
}

// A property code typed by the user; empty gives Null, anything else must be a number.
QVariant codigoPropriedade(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    // The outcome comes from ok and not from the value, since 0 is a number like the others; text
    // that does not parse raises an exception that stops the calling handler.
    bool ok = false;
    const double v = text::StrToFloatBR(t, &ok);
    if (!ok)
        throw core::Exception(QStringLiteral("'%1' não é um código de propriedade válido.").arg(t));
    return v;
}

} // namespace

// Keeps a reference to nota, so the caller's structure and its query must outlive the dialog. The
// data source is created and named before the controls are set up and bound.
TF_Nota_Entrada_Impressao::TF_Nota_Entrada_Impressao(NotaEmImpressao& nota, QWidget* parent)
    : TFilter(parent)
    , m_nota(nota) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Impressao"));
    DS_Nota_Entrada = new db::DataSource(this, nota.Q_Nota_Entrada);
    DS_Nota_Entrada->setObjectName(QStringLiteral("DS_Nota_Entrada"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Impressao&>(*this));
    ui::BindDataControls(this);

    ui::Connect(b_Cliente, &QToolButton::clicked, this, [this] { b_ClienteClick(); });
    ui::Connect(b_transportadora, &QToolButton::clicked, this, [this] { b_transportadoraClick(); });
    ui::Connect(b_propriedade, &QToolButton::clicked, this, [this] { b_propriedadeClick(); });
    xelpa::SetOnExit(DBEdit1, [this](QObject*) { DBEdit1Exit(); });
    xelpa::SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
    xelpa::SetOnExit(Edit_Propriedade, [this](QObject*) { Edit_PropriedadeExit(); });
    ui::SetLookupButton(DBEdit1, b_Cliente);
    ui::SetLookupButton(DBEdit2, b_transportadora);
    ui::SetLookupButton(Edit_Propriedade, b_propriedade);

    m_metodo = xelpa::BuscaConfig(QStringLiteral("calculo_faturamento")).toString();
}

TF_Nota_Entrada_Impressao::~TF_Nota_Entrada_Impressao() = default;

// Opens an edit only from Browse. A row already in Edit or Insert keeps its pending values, so
// handlers can call this before each SetValue without tracking the state.
void TF_Nota_Entrada_Impressao::editaNota() {
    if (nota().State() == db::DataSetState::Browse)
        nota().Edit();
}

// Arranges the controls for the billing method and fills them from the row. Under METODO_A the
// property text is set before Edit_PropriedadeExit runs, because that handler describes whatever
// the edit holds. In the last branch the edit is left empty, and OK therefore writes a Null
// property.
void TF_Nota_Entrada_Impressao::FormShow() {
    TFilter::FormShow();
    DBEdit2Exit();
    const QString propriedade = nota().FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).AsString();
    if (m_metodo == kMetodoA) {
        for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(b_propriedade),
                           static_cast<QWidget*>(Edit_Propriedade), static_cast<QWidget*>(Lb_Propriedade)})
            w->setVisible(true);
        Edit_Propriedade->clear();
        Lb_Propriedade->setText(QStringLiteral("-"));
        Edit_Propriedade->setText(propriedade);
        Edit_PropriedadeExit();
    } else if (m_metodo == kMetodoC) {
        for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(DBEdit1),
                           static_cast<QWidget*>(b_Cliente), static_cast<QWidget*>(DBText1)})
            w->setVisible(false);
        Edit_Propriedade->setText(propriedade);
    } else {
        for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(b_propriedade),
                           static_cast<QWidget*>(Edit_Propriedade), static_cast<QWidget*>(Lb_Propriedade)})
            w->setVisible(false);
        Edit_Propriedade->clear();
    }
    editaNota();
    // Drops the property of an earlier print; only OK sets it again.
    m_nota.id_propriedade = core::Chave();
}

// A Null result means nothing was chosen, and the row is left untouched. After a choice
// DBEdit1Exit is called directly, so the client's name follows the new code at once.
void TF_Nota_Entrada_Impressao::b_ClienteClick() {
    DBEdit1->setFocus(Qt::OtherFocusReason);
    const QVariant codigo = xelpa::PesquisaGlobal2(
        this,
        QStringLiteral("SELECT razao_social \"Razão Social\", codigo_cliente \"Código\", cgc \"CGC\", "
                       "nome_fantazia \"Fantasia\" FROM xelpa_fin.cliente"),
        {}, 2, 1);
    if (db::IsNull(codigo))
        return;
    editaNota();
    nota().FieldByName(QStringLiteral("CODIGO_CLIENTE")).SetValue(codigo);
    DBEdit1Exit();
}

// Copies the client's name into the row. The comparison keeps a mere pass through the field from
// opening an edit or marking a change.
void TF_Nota_Entrada_Impressao::DBEdit1Exit() {
    const QVariant razao = xelpa::BuscaCampo(
        QStringLiteral("XELPA_FIN.CLIENTE"), QStringLiteral("Razao_Social"), QStringLiteral("CODIGO_CLIENTE"),
        {}, numero(nota().FieldByName(QStringLiteral("CODIGO_CLIENTE"))));
    db::Field& f = nota().FieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE"));
    if (f.Value() != razao) {
        editaNota();
        f.SetValue(razao);
    }
}

void TF_Nota_Entrada_Impressao::b_transportadoraClick() {
    DBEdit2->setFocus(Qt::OtherFocusReason);
    const QVariant codigo = xelpa::PesquisaGlobal2(
        this,
        QStringLiteral("SELECT razao_social \"Razão Social\", sequencial_transportadora \"Código\" "
                       "FROM xelpa_ven.transportadora"),
        {}, 2, 1);
    if (db::IsNull(codigo))
        return;
    editaNota();
    nota().FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).SetValue(codigo);
    DBEdit2Exit();
}

// The carrier's name goes to the label only; the row holds just the code, so no edit is opened
// here.
void TF_Nota_Entrada_Impressao::DBEdit2Exit() {
    Lb_Transportadora->setText(
        xelpa::BuscaCampo(QStringLiteral("XELPA_VEN.TRANSPORTADORA"), QStringLiteral("Razao_Social"),
                          QStringLiteral("sequencial_transportadora"), {},
                          numero(nota().FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))))
            .toString());
}

void TF_Nota_Entrada_Impressao::b_propriedadeClick() {
    Edit_Propriedade->setFocus(Qt::OtherFocusReason);
    QVariant codigo;
    if (m_metodo == kMetodoA) {
        // Null is tested before the conversion because numero would turn it into 0 and the
        // filtered search would look for client 0. Without a client the search covers the whole
        // table; with one, the client and the property are matched by id_entidade.
        const db::Field& cliente = nota().FieldByName(QStringLiteral("CODIGO_CLIENTE"));
        if (cliente.IsNull())
            codigo = xelpa::PesquisaGlobal2(
                this,
                QStringLiteral("SELECT p.endereco \"Endereço\", p.id_propriedade_rural "
                               "\"Código\" FROM xelpa_coop.propriedade_rural p"),
                {}, 2, 1);
        else
            codigo = xelpa::PesquisaGlobal2(
                this,
                QStringLiteral("SELECT p.endereco \"Endereço\", p.id_propriedade_rural \"Código\" "
                               "FROM xelpa_coop.propriedade_rural p "
                               "JOIN xelpa_fin.cliente c ON c.id_entidade = p.id_entidade "
                               "WHERE c.codigo_cliente = :CODIGO_CLIENTE"),
                {{QStringLiteral("CODIGO_CLIENTE"), numero(cliente)}}, 2, 1);
    } else {
        // This table is not the one METODO_A searches, although both name their key
        // id_propriedade_rural, so a code has meaning only under the method it was chosen with.
        codigo = xelpa::PesquisaGlobal2(this,
                                        QStringLiteral("SELECT DESCRICAO \"Descrição\", id_propriedade_rural "
                                                       "\"Código\" FROM XELPA_PEC.PROPRIEDADE_RURAL"),
                                        {}, 2, 1);
    }
    if (db::IsNull(codigo))
        return;
    Edit_Propriedade->setText(codigo.toString());
    Edit_PropriedadeExit();
}

void TF_Nota_Entrada_Impressao::Edit_PropriedadeExit() {
    const QString texto = Edit_Propriedade->text();
    if (m_metodo == kMetodoA) {
        // Only described here: the row takes the property when OK is pressed.
        Lb_Propriedade->setText(xelpa::BuscaCampo(QStringLiteral("XELPA_COOP.Propriedade_Rural"),
                                                  QStringLiteral("endereco"),
                                                  QStringLiteral("id_propriedade_rural"), {}, texto.trimmed())
                                    .toString());
        return;
    }
    // Converted before the label or the row changes, so an invalid code leaves both as they were.
    const QVariant codigo = codigoPropriedade(texto);
    Lb_Propriedade->setText(xelpa::BuscaCampo(QStringLiteral("XELPA_PEC.Propriedade_Rural"),
                                              QStringLiteral("descricao"),
                                              QStringLiteral("id_propriedade_rural"), {}, texto.trimmed())
                                .toString());
    db::Field& f = nota().FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    if (f.Value() != codigo) {
        editaNota();
        f.SetValue(codigo);
    }
}

void TF_Nota_Entrada_Impressao::B_OKClick() {
    // Takes the focus away first, so the exit handler of the field still being typed in runs
    // before the row is checked.
    xelpa::ClearActiveControl(this);
    if (m_metodo != kMetodoC) {
        // An empty client code is searched as 0, so it is refused like an unknown one unless a
        // client 0 exists. The Abort comes before the unit of work, and nothing has been applied
        // by then.
        auto cliente = xelpa::AbreConsulta(
            QStringLiteral("SELECT 1 FROM xelpa_fin.cliente WHERE codigo_cliente = :codigo"),
            {{QStringLiteral("codigo"), numero(nota().FieldByName(QStringLiteral("CODIGO_CLIENTE")))}});
        if (cliente->Eof()) {
            ui::MessageDlg(QStringLiteral("Cliente não cadastrado !"), ui::mtError, ui::mbOK);
            ui::Abort();
        }
    }
    // Parsed ahead of the unit of work so that a bad code stops OK before the final write begins.
    const QVariant propriedade = codigoPropriedade(Edit_Propriedade->text());
    db::UnitOfWork unidade(nota());
    editaNota();
    db::Field& cgcCliente = nota().FieldByName(QStringLiteral("CGC_CLIENTE"));
    // An empty client CGC takes the supplier's, but only if a client is registered with that
    // number; otherwise it becomes Null. A value already present is kept.
    if (cgcCliente.AsString().isEmpty()) {
        auto cgc = xelpa::AbreConsulta(
            QStringLiteral("SELECT CGC FROM XELPA_FIN.cliente WHERE cgc = :cgc"),
            {{QStringLiteral("cgc"), nota().FieldByName(QStringLiteral("CGC_FORNECEDOR")).AsString()}});
        const QVariant achado = cgc->Eof() ? QVariant() : cgc->FieldByName(QStringLiteral("CGC")).Value();
        if (cgcCliente.Value() != achado)
            cgcCliente.SetValue(achado);
    }
    nota().FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).SetValue(propriedade);
    unidade.Apply(nota());
    unidade.Commit();
    // Set only after the commit, so a failed write never leaves a property behind for the print. A
    // Null property becomes key 0.
    m_nota.id_propriedade = core::Chave(propriedade.isValid() ? propriedade.toLongLong() : 0);
    SetModalResult(ui::mrOk);
}

void TF_Nota_Entrada_Impressao::B_CancelaClick() {
    // Nothing typed here stays pending on the register's row.
    if (nota().State() == db::DataSetState::Edit || nota().State() == db::DataSetState::Insert)
        nota().Cancel();
    // Clears the key as FormShow does, so a cancelled dialog hands no property to the caller.
    m_nota.id_propriedade = core::Chave();
    SetModalResult(ui::mrCancel);
}

} // namespace printing
