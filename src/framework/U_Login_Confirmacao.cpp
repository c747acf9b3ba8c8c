/*
 * Proves a user name and password by opening a short-lived PostgreSQL connection with them.
 * B_OKClick takes the server options from Servidor or, when that is empty, from the live
 * connection of Query1, and passes them to ConfirmaLogin, which puts the typed login in and drives
 * libpq's non-blocking connect against a deadline. The outcome reaches the caller in conectou and
 * current_user; FormShow resets conectou, so it must be read before the dialog is shown again.
 */
#include "framework/U_Login_Confirmacao.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"

#include "ui_U_Login_Confirmacao.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <cerrno>
#include <chrono>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <vector>

namespace xelpa {

TF_Login_Confirmacao* F_Login_Confirmacao = nullptr;

namespace {

// Options that carry or find a login; the check sets its own.
bool opcaoDeLogin(const char* keyword) {
    for (const char* k : {"user", "password", "passfile", "connect_timeout"})
        if (qstrcmp(keyword, k) == 0)
            return true;
    return false;
}

using Opcoes = std::vector<std::pair<QByteArray, QByteArray>>;

// Takes over the list from libpq and frees it here; the byte arrays are copies and outlive it.
// Options without a value are dropped, which leaves them to libpq's own defaults, and a null list,
// as PQconninfoParse returns on an error, gives an empty result.
Opcoes opcoesDe(PQconninfoOption* lista) {
    Opcoes opcoes;
    for (const PQconninfoOption* o = lista; o && o->keyword; ++o)
        if (o->val && *o->val && !opcaoDeLogin(o->keyword))
            opcoes.emplace_back(o->keyword, o->val);
    PQconninfoFree(lista);
    return opcoes;
}

QString textoDeOpcoes(const Opcoes& opcoes) {
    QStringList partes;
    for (const auto& [chave, valor] : opcoes) {
        QString v = QString::fromUtf8(valor);
        // Backslashes are doubled before quotes are escaped; the other order would double the
        // backslash just added for a quote. The value a'b becomes a\'b, which libpq reads back as
        // a'b.
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('\''), QStringLiteral("\\'"));
        partes << QString::fromUtf8(chave) + QStringLiteral("='") + v + QLatin1Char('\'');
    }
    return partes.join(QLatin1Char(' '));
}

const QString kNaoCombinam = QStringLiteral("Senha e usuário não combinam !");

} // namespace

QString ServidorDaConexao(const db::Query& query) {
    db::Connection* database = query.Database();
    if (!database || !database->Handle())
        return {};
    return textoDeOpcoes(opcoesDe(PQconninfo(database->Handle())));
}

ResultadoLogin ConfirmaLogin(const QString& servidor, const QString& usuario, const QString& senha,
                             int segundos) {
    if (usuario.trimmed().isEmpty() || senha.isEmpty())
        return ResultadoLogin::Recusado; // an empty password would let libpq look for a stored one
    char* erro = nullptr;
    Opcoes opcoes = opcoesDe(PQconninfoParse(servidor.toUtf8().constData(), &erro));
    if (erro) {
        PQfreemem(erro);
        return ResultadoLogin::Recusado;
    }
    // Login roles are named in lower case; the system shows and compares them in upper case.
    opcoes.emplace_back("user", usuario.trimmed().toLower().toUtf8());
    // The password must stay the second-last entry, because the wipe below finds it by
    // opcoes.size() - 2. chaves and valores point into these byte arrays, so opcoes must not
    // change between filling them and the return of PQconnectStartParams.
    opcoes.emplace_back("password", senha.toUtf8());
    opcoes.emplace_back("connect_timeout", QByteArray::number(segundos));
    std::vector<const char*> chaves;
    std::vector<const char*> valores;
    for (const auto& [chave, valor] : opcoes) {
        chaves.push_back(chave.constData());
        valores.push_back(valor.constData());
    }
    chaves.push_back(nullptr);
    valores.push_back(nullptr);

    const std::unique_ptr<PGconn, decltype(&PQfinish)> conexao(
        PQconnectStartParams(chaves.data(), valores.data(), 0), &PQfinish);
    // The password's bytes go as soon as libpq holds its own copy.
    opcoes[opcoes.size() - 2].second.fill('\0');
    PGconn* c = conexao.get();
    if (!c || PQstatus(c) == CONNECTION_BAD)
        return ResultadoLogin::Recusado;
    using Relogio = std::chrono::steady_clock;
    // PQconnectPoll does not apply connect_timeout, so the loop keeps its own deadline, on a clock
    // that a change of the system time does not move. Each round waits only for what is left: with
    // a limit of 5 seconds and 2 spent, poll gets about 3000 ms.
    const Relogio::time_point limite = Relogio::now() + std::chrono::seconds(segundos);
    PostgresPollingStatusType estado = PGRES_POLLING_WRITING;
    while (estado != PGRES_POLLING_OK) {
        if (estado == PGRES_POLLING_FAILED)
            return ResultadoLogin::Recusado;
        const auto resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
        if (resta <= 0)
            return ResultadoLogin::SemResposta;
        // The socket is asked for again in each round, since libpq may replace it while
        // connecting. An interrupted poll leaves estado as it was, so the same wait is repeated
        // with the remaining time.
        pollfd espera{PQsocket(c), short(estado == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int pronto = ::poll(&espera, 1, int(resta));
        if (pronto == 0)
            return ResultadoLogin::SemResposta;
        if (pronto < 0 && errno != EINTR)
            return ResultadoLogin::Recusado;
        if (pronto > 0)
            estado = PQconnectPoll(c);
    }
    // A server that lets the user in without asking for the password proves nothing.
    return PQconnectionUsedPassword(c) ? ResultadoLogin::Aceito : ResultadoLogin::Recusado;
}

TF_Login_Confirmacao::TF_Login_Confirmacao(QWidget* parent)
    : TFilter(parent) {
    setObjectName(QStringLiteral("F_Login_Confirmacao"));
    SetupClient(static_cast<Ui::TF_Login_Confirmacao&>(*this));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    // textEdited fires for typing but not for setText, so the handler does not call itself.
    // setText moves the cursor to the end; without the saved position, typing in the middle of a
    // name would jump there.
    connect(Usuario, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int posicao = Usuario->cursorPosition();
        Usuario->setText(texto.toUpper());
        Usuario->setCursorPosition(posicao);
    });
    SetOnExit(Usuario, [this](QObject*) { UsuarioExit(); });

    Query1 = new db::Query(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query1->SQL().Add(QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL"));

    PopupMenu1 = CriaPopupMenu(this, QStringLiteral("PopupMenu1"), true);
    // Enter in the password confirms; elsewhere it moves to the next field.
    Ok1 = CriaItemMenu(PopupMenu1, Senha, QStringLiteral("Ok1"), QStringLiteral("Ok"));
    Ok1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Ok1->setShortcutContext(Qt::WidgetShortcut);
    Cancel1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Cancel1"), QStringLiteral("Cancel"),
                           QKeySequence(Qt::Key_Escape));
    ui::Connect(Ok1, &QAction::triggered, this, [this] { B_OK->click(); });
    ui::Connect(Cancel1, &QAction::triggered, this, [this] { BitBtn2Click(); });
    setFixedHeight(sizeHint().height());
}

void TF_Login_Confirmacao::FormShow() {
    TFilter::FormShow();
    conectou = false;
    Query1->Close();
    Query1->Open();
    Usuario->setText(UsuarioAtual());
    Senha->clear();
    Senha->setFocus(Qt::OtherFocusReason);
}

void TF_Login_Confirmacao::UsuarioExit() {
    Usuario->setText(Usuario->text().toUpper());
}

void TF_Login_Confirmacao::B_OKClick() {
    TFilter::B_OKClick();
    const QString usuario = Usuario->text().toUpper();
    ResultadoLogin resultado = ResultadoLogin::Recusado;
    {
        ui::HourGlass wait;
        const QString servidor = Servidor.isEmpty() ? ServidorDaConexao(*Query1) : Servidor;
        resultado = ConfirmaLogin(servidor, usuario, Senha->text(), TempoLimite);
    }
    Senha->clear();
    if (resultado == ResultadoLogin::Aceito) {
        // current_user changes only on an accepted login and keeps an earlier name after a refused
        // one, so a caller has to test conectou first.
        current_user = usuario;
        conectou = true;
        SetModalResult(ui::mrOk);
        return;
    }
    conectou = false;
    ui::MessageDlg(
        resultado == ResultadoLogin::SemResposta
            ? QStringLiteral("O servidor do banco de dados não respondeu em %1 segundos.").arg(TempoLimite)
            : kNaoCombinam,
        ui::mtError, ui::mbOK);
    Senha->setFocus(Qt::OtherFocusReason);
    ui::Abort();
}

void TF_Login_Confirmacao::B_CancelaClick() {
    TFilter::B_CancelaClick();
    conectou = false;
}

void TF_Login_Confirmacao::BitBtn2Click() {
    conectou = false;
    done(ui::mrCancel);
}

// Looks up the name now in Usuario through a query of its own, not through the connection that
// ConfirmaLogin opened. No matching row gives false, as does a value other than 1.
bool TF_Login_Confirmacao::permiteClienteDevRomaneio() {
    db::Query q;
    q.SQL().Add(QStringLiteral("SELECT PERMITE_CLIENTE_DEV_ROMANEIO"));
    q.SQL().Add(QStringLiteral("  FROM XELPA_RH.FUNCIONARIO"));
    q.SQL().Add(QStringLiteral(" WHERE USERNAME = :USUARIO"));
    q.ParamByName(QStringLiteral("USUARIO")).SetAsString(Usuario->text());
    q.Open();
    return !q.IsEmpty() && q.Fields(0).AsInteger() == 1;
}

} // namespace xelpa
