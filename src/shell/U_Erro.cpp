/*
 * Turns an exception into what the user sees, by the first of three paths that fits. A lost
 * connection goes to the reconnection notice, a text with the accounting marker goes to the
 * inconsistency screen, and the rest is looked up in the database and shown in this borderless
 * dialog. The raw text is kept beside the shown message, so that both can be copied to the
 * clipboard.
 */
#include "shell/U_Erro.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalRunner.h"
#include "shell/Reconexao.h"
#include "shell/U_DataModule_Library.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "ui_U_Erro.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <libpq-fe.h>

namespace shell {

TF_Erro* F_Erro = nullptr;

namespace {

void executa(const QString& sql) {
    db::Query q;
    q.SQL().Add(sql);
    q.ExecSQL();
}

} // namespace

TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , PopupMenu1(new QMenu(this)) {
    Ui::TF_Erro::setupUi(this);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    // Borderless, it still names itself to the window system (task bar, window lists).
    setWindowTitle(QStringLiteral("Erro"));

    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    // Added to the dialog as well as the menu, because the Return shortcut would otherwise not
    // work while the menu is closed.
    addAction(Fechar1);

    ui::Connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    ui::Connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    ui::Connect(Copiarinformaestcnicas1, &QAction::triggered, this,
                [this] { Copiarinformaestcnicas1Click(); });
    // Qt emits this signal only while Memo1's context menu policy is Qt::CustomContextMenu.
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
}

void TF_Erro::SpeedButton1Click() {
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    // The first part is the message as displayed, the second the raw text that Translate stored
    // before showing the dialog.
    const QStringList lines = {QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(),
                               QString(), QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void TF_Erro::Translate(QObject*, const std::exception& e) {
    // A lost session is said once, in the system's words, with the way back (Reconexao.h); the
    // error lookup below would only fail on it again.
    const auto* erroBanco = dynamic_cast<const db::DatabaseError*>(&e);
    // SQLSTATE class 08 is the connection errors: 08006 matches, 55P03 does not. The second test
    // catches a loss that reached us as some other exception. PQstatus answers CONNECTION_BAD for
    // a null handle, so without the Handle test a detached database would pass for a lost session.
    if ((erroBanco && erroBanco->SqlState().startsWith(QLatin1String("08"))) ||
        (DataModule_Library && DataModule_Library->Database1->Handle() &&
         PQstatus(DataModule_Library->Database1->Handle()) == CONNECTION_BAD)) {
        AvisaConexaoPerdida();
        return;
    }
    const QString text = dynamic_cast<const core::Exception*>(&e)
                             ? static_cast<const core::Exception&>(e).Message()
                             : QString::fromUtf8(e.what());
    // The marker may stand anywhere in the text, in this exact case; such an error never reaches
    // the lookup or Memo1.
    if (text.contains(QLatin1String("CTB_ONLINE"))) {
        ramoContabil();
        return;
    }
    sMensagemTecnica = text;
    QString mensagem;
    try {
        db::Query q;
        q.SetFetchBlockSize(0);
        q.SQL().Add(QStringLiteral("select xelpa_pkg_erro.mensagem_erro(:1) mensagem"));
        // Bound rather than joined into the SQL, since error texts often contain quotes.
        q.ParamByName(QStringLiteral("1")).SetAsString(text);
        q.Open();
        mensagem = q.FieldByName(QStringLiteral("MENSAGEM")).AsString();
    } catch (const std::exception&) {
        // Without the lookup (no database, a lost connection) the raw text is still worth showing.
        mensagem = text;
    }
    Memo1->setPlainText(mensagem);
    ui::ShowModal(this);
}

void TF_Erro::ramoContabil() {
    // Runs before the form's query is opened, and outside the try: if it raises, neither the form
    // nor the clean-up runs.
    executa(QStringLiteral("select xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia()"));
    // Holds a failure of the form until the end, so that deleting the form and emptying the
    // inconsistencies happen in either case; only then is it raised again.
    std::exception_ptr falha;
    try {
        F_ProcessarContabilizacaoInconsistencia =
            new TF_ProcessarContabilizacaoInconsistencia(parentWidget());
        TF_ProcessarContabilizacaoInconsistencia* form = F_ProcessarContabilizacaoInconsistencia;
        form->Q_Inconsistencia->Close();
        form->Q_Inconsistencia->Open();
        // With no rows the form is never shown, but the clean-up still follows.
        if (!form->Q_Inconsistencia->IsEmpty())
            ui::ShowModal(form);
    } catch (...) {
        falha = std::current_exception();
    }
    delete F_ProcessarContabilizacaoInconsistencia;
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    // The clean-up block: the package call, then the delete of what is left.
    executa(QStringLiteral("select xelpa_fis_pkg_inconsistencia_contabil.zera_inconsistencia()"));
    executa(QStringLiteral("DELETE FROM XELPA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    if (falha)
        std::rethrow_exception(falha);
}

} // namespace shell
