#pragma once
// The one way a rule service talks to the user. A headless service (the header's save rules, the
// close and the divergences, the importers' rules and saves) receives a Perguntador for its
// questions, its warnings, its notices and its refusals, and never calls the dialogs itself. A form
// passes PerguntadorTela, which asks the user (never while a save holds its rows) and shows the
// messages; a batch, or any road without a screen, passes PerguntadorSemTela, which answers every
// question No, shows nothing and raises every refusal with its text.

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

} // namespace xelpa
