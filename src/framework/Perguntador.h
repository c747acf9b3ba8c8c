#pragma once
// The one way a rule service talks to the user. A headless service (the header's save rules, the
// close and the divergences, the importers' rules and saves) receives a Perguntador for its
// questions, its warnings, its notices and its refusals, and never calls the dialogs itself. A form
// passes PerguntadorTela, which asks the user (never while a save holds its rows) and shows the
// messages; a batch, or any road without a screen, passes PerguntadorSemTela, which answers every
// question No, shows nothing and raises every refusal with its text.
//
// What road a service runs on is a ContextoRegras its caller hands it with the asker: a rule reads
// it there, never from a module-wide switch.

#include "platform/ui/Dialogs.h"

#include <QString>

namespace xelpa {

class Perguntador {
public:
    virtual ~Perguntador() = default;
    // True for Yes.
    virtual bool Pergunta(const QString& texto, ui::MsgDlgType tipo) = 0;
    // A warning that lets the action go on.
    virtual void Avisa(const QString& texto, ui::MsgDlgType tipo) = 0;
    // A notice in a box with its own caption and icon (`ui::MB_*`) that lets the work go on: an
    // outcome told, a row left without what it asked for. Without a screen it is dropped.
    virtual void Informa(const QString& texto, const QString& titulo, unsigned icone);
    // The action cannot go on: on a screen the message is shown and the caller ends the action (the
    // silent abort, or a false result); without a screen it raises core::Exception with the text, so
    // a batch logs it. The first shows the message dialog of its type, the second a box with the
    // caption and the information icon.
    virtual void Recusa(const QString& texto, ui::MsgDlgType tipo);
    virtual void Recusa(const QString& texto, const QString& titulo);
};

// Without a screen: every question is answered No, a warning is only kept by the service, a notice
// is dropped, a refusal raises.
class PerguntadorSemTela : public Perguntador {
public:
    bool Pergunta(const QString&, ui::MsgDlgType) override { return false; }
    void Avisa(const QString&, ui::MsgDlgType) override {}
};

// The user answers (ui::MessageDlg, Yes or No) and sees the warnings, notices and refusals.
class PerguntadorTela : public Perguntador {
public:
    bool Pergunta(const QString& texto, ui::MsgDlgType tipo) override;
    void Avisa(const QString& texto, ui::MsgDlgType tipo) override;
    void Informa(const QString& texto, const QString& titulo, unsigned icone) override;
    void Recusa(const QString& texto, ui::MsgDlgType tipo) override;
    void Recusa(const QString& texto, const QString& titulo) override;
};

// The road a rule service runs on, handed by its caller: who the rules ask and tell, and whether a
// batch drives them. On a batch (the Multi CT-e import) nothing is shown, focused or waited on, every
// question is answered No, each refusal raises with its text and the outcome is the caller's result,
// not a notice; on a screen the user is asked and told.
struct ContextoRegras {
    // The asker the caller gave; none: the road's own (PerguntadorSemTela on a batch, PerguntadorTela
    // on a screen).
    Perguntador* perguntador = nullptr;
    bool lote = false;

    Perguntador& Perguntas() const;
    bool NaTela() const { return !lote; }
    // A Yes/No confirmation; No on a batch unless the caller's asker says otherwise.
    bool Pergunta(const QString& texto) const { return Perguntas().Pergunta(texto, ui::mtConfirmation); }
    // The action cannot go on: raised with its text without a screen; on a screen shown (the box
    // with the caption, or the message dialog of the kind) and the action ended silently.
    [[noreturn]] void Recusa(const QString& texto, const QString& titulo) const;
    [[noreturn]] void Recusa(const QString& texto, ui::MsgDlgType tipo) const;
};

} // namespace xelpa
