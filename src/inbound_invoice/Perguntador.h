#pragma once
// The one asker of the inbound-invoice rules. A headless service (the header's save rules, the
// close and the divergences) receives a Perguntador for its questions and its warnings; a form
// passes PerguntadorTela, which asks the user through db::Ask (never while a save holds its rows)
// and shows a warning once the save committed; an importer or a batch passes PerguntadorSemTela,
// which answers every question No and shows nothing.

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
};

// Without a screen: every question is answered No, a warning is only kept by the service.
class PerguntadorSemTela : public Perguntador {
public:
    bool Pergunta(const QString&, ui::MsgDlgType) override { return false; }
    void Avisa(const QString&, ui::MsgDlgType) override {}
};

// The user answers (ui::MessageDlg, Yes or No) and sees the warnings.
class PerguntadorTela : public Perguntador {
public:
    bool Pergunta(const QString& texto, ui::MsgDlgType tipo) override;
    void Avisa(const QString& texto, ui::MsgDlgType tipo) override;
};

} // namespace xelpa
