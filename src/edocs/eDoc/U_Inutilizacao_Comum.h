#pragma once
// What the two voiding dialogs (NF-e and NFS-e, CT-e) share: the range as typed, the question, the
// checks' messages and the error box of a failed request.

#include "edocs/manager/Inutilizacao.h"
#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>

#include <exception>
#include <functional>
#include <initializer_list>

namespace edocs::inutilizacao {

inline FaixaInutilizacao faixaDe(const QLineEdit* serie, const QLineEdit* inicial, const QLineEdit* final,
                                 const QLineEdit* motivo) {
    return {serie->text(), inicial->text(), final->text(), motivo->text()};
}

inline void limpa(std::initializer_list<QLineEdit*> campos) {
    for (QLineEdit* e : campos)
        e->clear();
}

inline bool confirma() {
    return ui::MessageDlg(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"),
                          ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

// Shows the first refusal of the range; true when it may be sent.
inline bool faixaAceita(const FaixaInutilizacao& faixa, bool comEmitente, bool temEmitente) {
    const auto recusa = recusaFaixa(faixa, comEmitente, temEmitente);
    if (recusa)
        ui::MessageDlg(recusa->mensagem, recusa->aviso ? ui::mtWarning : ui::mtError, ui::mbOK);
    return !recusa;
}

// Runs the request and its recording; a failure is shown and nothing else happens.
inline void envia(const std::function<void()>& pedido) {
    try {
        pedido();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception& erro) {
        ui::MessageDlg(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") +
                           QString::fromUtf8(erro.what()),
                       ui::mtError, ui::mbOK);
    }
}

} // namespace edocs::inutilizacao
