/*
 * Lets the user enter one occurrence: the type's code, typed or searched, decides how the
 * complement is given, and the save hands the row to OcorrenciasTituloPagar. Leaving the code edit
 * reads the type, checks the user's right and sets up the complement edit, whose changes are
 * copied to COMPLEMENTO as they happen. The exit and change handlers return early unless the row
 * is in insert or edit state. A small second window shows an observation.
 */
#include "payables/Titulo_Pagar_Ocorrencias/U_Titulo_Pagar_Detalhe_Ocorrencia.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "payables/Titulo_Pagar_Ocorrencias/OcorrenciasTituloPagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/ModalRunner.h"

#include "ui_U_Titulo_Pagar_Ocorrencia.h"

#include <QLineEdit>
#include <QToolButton>

namespace payables {

namespace {

// The date a complement of type "D" takes, typed as day, month and four-digit year.
const QString kMascaraData = QStringLiteral("99/99/9999;_");

class TF_Titulo_Pagar_Ocorrencia : public xelpa::TF_Single_Form5, public Ui::TF_Titulo_Pagar_Ocorrencia {
public:
    explicit TF_Titulo_Pagar_Ocorrencia(QWidget* parent)
        : TF_Single_Form5(parent) {
        setObjectName(QStringLiteral("F_Titulo_Pagar_Ocorrencia"));
        SetupClient(static_cast<Ui::TF_Titulo_Pagar_Ocorrencia&>(*this));
        setWindowTitle(QStringLiteral("Observação"));
        Memo1->clear();
    }
};

} // namespace

void MostraObservacaoOcorrencia(QWidget* parent, const QString& observacao) {
    TF_Titulo_Pagar_Ocorrencia janela(parent);
    janela.Memo1->setPlainText(observacao);
    ui::ShowModal(&janela);
}

TF_Titulo_Pagar_Detalhe_Ocorrencia::TF_Titulo_Pagar_Detalhe_Ocorrencia(ContextoEditorTitulo& contexto,
                                                                       OcorrenciasTituloPagar& ocorrencias,
                                                                       QWidget* parent)
    : TF_DetailGrid2(parent)
    , m_contexto(contexto)
    , m_ocorrencias(ocorrencias) {
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"));
    // The data source must exist before BindDataControls, which is given only the dialog to work
    // from.
    DS_HistoricoOcorrencia = new db::DataSource(this, ocorrencias.Q_HistoricoOcorrencia);
    DS_HistoricoOcorrencia->setObjectName(QStringLiteral("DS_HistoricoOcorrencia"));
    SetupClient(static_cast<Ui::TF_Titulo_Pagar_Detalhe_Ocorrencia&>(*this));
    setWindowTitle(QStringLiteral("Detalhes Ocorrências"));
    ui::BindDataControls(this);
    DBMemo1->setProperty("maxLength", 1024);
    FirstTabField = DBDateEdit1;

    ui::Connect(b_ocorrencia, &QToolButton::clicked, this, [this] { b_ocorrenciaClick(); });
    ui::SetLookupButton(DBEdit1, b_ocorrencia);
    xelpa::SetOnExit(DBEdit1, [this](QObject*) { DBEdit1Exit(); });
    // textChanged also fires when code sets the text, so what DBEdit1Exit puts in the edit reaches
    // COMPLEMENTO through this handler.
    ui::Connect(TessumMaskEdit1, &QLineEdit::textChanged, this, [this] { TessumMaskEdit1Change(); });
}

db::DataSet& TF_Titulo_Pagar_Detalhe_Ocorrencia::linha() const {
    return xelpa::TabelaDefinida(MainTable);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::focaCodigo() {
    if (DBEdit1->isEnabled() && xelpa::PodeReceberFoco(DBEdit1))
        DBEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormShow() {
    FirstTabField = DBDateEdit1;
    TF_DetailGrid2::FormShow();
    DBDateEdit1->setEnabled(false);
    // The mask goes before the text: clearing under a date mask would leave its separators in the
    // edit.
    TessumMaskEdit1->setInputMask(QString());
    TessumMaskEdit1->clear();
    TessumMaskEdit1->setEnabled(true);
    // The focus is set last, on the code, because the first tab field, the date edit, has just
    // been disabled.
    focaCodigo();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::b_ocorrenciaClick() {
    focaCodigo();
    const QVariant escolha = xelpa::PesquisaGlobal(OcorrenciasTituloPagar::SqlPesquisaTipos(), {}, 2, true);
    if (db::IsNull(escolha))
        return;
    db::DataSet& l = linha();
    // DBEdit1Exit returns at once for a row in browse state, so the row is put in edit state
    // first.
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    l.FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).SetValue(escolha);
    // Setting the field does not leave the edit, so the exit handler is called directly to check
    // the right and prepare the complement.
    DBEdit1Exit();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1Exit() {
    db::DataSet& l = linha();
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        return;
    const TipoOcorrencia tipo =
        OcorrenciasTituloPagar::LeTipo(l.FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).Value());
    db::Field& complemento = l.FieldByName(QStringLiteral("COMPLEMENTO"));
    if (tipo.existe) {
        // A mask left by a type chosen before, such as a date's, would otherwise stay on the next
        // type's text.
        TessumMaskEdit1->setInputMask(QString());
        if (tipo.permissao_usuario == 0) {
            ui::MessageDlg(QStringLiteral("Operação não permitida! Usuário: \"") +
                               xelpa::UsuarioAtual().trimmed() +
                               QStringLiteral("\", não tem permissão na oocorrencia a pagar: \"") +
                               tipo.descricao + QStringLiteral("\".  Por favor, verifique!"),
                           ui::mtError, ui::mbOK);
            focaCodigo();
            ui::Abort();
        }
        const db::DataSet& titulo = m_contexto.Titulo();
        // With complemento 1 the kind decides: D puts on the date mask; C proposes the payable's
        // number (U) or its bank number (R), which the user may change, or a fixed "." (G); V
        // writes a fixed ".". Another campo_modificacao under C leaves the edit open with its
        // present text. Any other value of complemento also takes the ".", so that
        // VerificaGravacao finds a complement.
        if (tipo.complemento == 1) {
            TessumMaskEdit1->setEnabled(true);
            if (tipo.tipo_complemento == QLatin1String("D")) {
                TessumMaskEdit1->setInputMask(kMascaraData);
            } else if (tipo.tipo_complemento == QLatin1String("C")) {
                if (tipo.campo_modificacao == QLatin1String("U")) {
                    TessumMaskEdit1->setText(titulo.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString());
                } else if (tipo.campo_modificacao == QLatin1String("R")) {
                    TessumMaskEdit1->setText(
                        titulo.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).AsString());
                } else if (tipo.campo_modificacao == QLatin1String("G")) {
                    TessumMaskEdit1->setText(QStringLiteral("."));
                    TessumMaskEdit1->setEnabled(false);
                }
            } else if (tipo.tipo_complemento == QLatin1String("V")) {
                complemento.SetAsString(QStringLiteral("."));
                TessumMaskEdit1->setEnabled(false);
            }
        } else {
            complemento.SetAsString(QStringLiteral("."));
            TessumMaskEdit1->setEnabled(false);
        }
    }
    // The description is a joined column that the insert does not write; set here, it shows the
    // type's name before the row is stored.
    db::Field& descricao = l.FieldByName(QStringLiteral("DESCRICAO_OCORRENCIA"));
    if (tipo.existe)
        descricao.SetAsString(tipo.descricao);
    else
        descricao.Clear();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::TessumMaskEdit1Change() {
    db::DataSet& l = linha();
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        return;
    // A date's separators and blanks are the mask's, not the complement's.
    QString texto = TessumMaskEdit1->text();
    // "05/03/2025" is stored as "05032025". Text typed without a mask stays whole, since a
    // payable's number may hold a slash of its own.
    if (!TessumMaskEdit1->inputMask().isEmpty())
        texto.remove(QLatin1Char('/')).remove(QLatin1Char('_')).remove(QLatin1Char(' '));
    l.FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(texto);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::Grava() {
    // The exit handlers run before the checks, so a code still being edited has its type read and
    // its complement set.
    ExecutaOnExit();
    db::DataSet& l = linha();
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        return;
    // OcorrenciasTituloPagar::Grava checks again but without a focus action; this first call is
    // the one that brings the user back to the code.
    m_ocorrencias.VerificaGravacao([this] { focaCodigo(); });
    // A refusal or failure leaves by an exception here, so GravaTitulo stays set for the next try
    // and `gravou` is not raised.
    m_ocorrencias.Grava(GravaTitulo);
    // The payable is stored now: a second occurrence of the same dialog needs no store first.
    GravaTitulo = nullptr;
    gravou = true;
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::B_NovoClick() {
    // Moving the focus first makes the control being edited lose it while the present row is still
    // current.
    focaCodigo();
    TF_DetailGrid2::B_NovoClick();
}

} // namespace payables
