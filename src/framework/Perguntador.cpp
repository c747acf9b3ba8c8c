/*
 * Carries a rule's questions and messages to dialogs or, without a screen, turns its refusals into
 * exceptions. ContextoRegras chooses the asker at each call. Its own Recusa then ends the action,
 * because an asker with a screen returns once the message is closed.
 */
#include "framework/Perguntador.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Questions.h"
#include "platform/db/UnitOfWork.h"

namespace xelpa {

void Perguntador::Informa(const QString&, const QString&, unsigned) {}

void Perguntador::Recusa(const QString& texto, ui::MsgDlgType) {
    throw core::Exception(texto);
}

void Perguntador::Recusa(const QString& texto, const QString&) {
    throw core::Exception(texto);
}

// Never while a save holds its rows: a question asked then undoes the save, is asked, and the save
// runs again with the answer (db::Ask); a warning shows once the save committed.
bool PerguntadorTela::Pergunta(const QString& texto, ui::MsgDlgType tipo) {
    return db::Ask(texto, [texto, tipo] { return ui::MessageDlg(texto, tipo, ui::mbYesNo) == ui::mrYes; });
}

void PerguntadorTela::Avisa(const QString& texto, ui::MsgDlgType tipo) {
    // Captured by value: the lambda may run after the commit, when the caller's text may be gone.
    const auto mostra = [texto, tipo] {
        ui::MessageDlg(texto, tipo, ui::mbOK);
    };
    db::Connection* c = db::Connection::Default();
    // Without a default connection or an open unit of work there is nothing to wait for, so the
    // warning shows at once.
    if (db::UnitOfWork* unit = c ? db::UnitOfWork::Current(*c) : nullptr)
        unit->AfterCommit(mostra);
    else
        mostra();
}

void PerguntadorTela::Informa(const QString& texto, const QString& titulo, unsigned icone) {
    ui::MessageBox(texto, titulo, ui::MB_OK | icone);
}

void PerguntadorTela::Recusa(const QString& texto, ui::MsgDlgType tipo) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
}

void PerguntadorTela::Recusa(const QString& texto, const QString& titulo) {
    ui::MessageBox(texto, titulo, ui::MB_OK | ui::MB_ICONINFORMATION);
}

Perguntador& ContextoRegras::Perguntas() const {
    static PerguntadorSemTela semTela;
    static PerguntadorTela tela;
    if (perguntador)
        return *perguntador;
    // The cast gives both branches one type; the two classes are unrelated siblings.
    return lote ? static_cast<Perguntador&>(semTela) : tela;
}

void ContextoRegras::Recusa(const QString& texto, const QString& titulo) const {
    Perguntas().Recusa(texto, titulo);
    // Reached only if the asker returned; PerguntadorSemTela has already raised with the text.
    core::Abort();
}

void ContextoRegras::Recusa(const QString& texto, ui::MsgDlgType tipo) const {
    Perguntas().Recusa(texto, tipo);
    core::Abort();
}

} // namespace xelpa
