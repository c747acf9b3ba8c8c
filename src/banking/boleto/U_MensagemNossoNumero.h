#pragma once
// The warning that the our-number range of a bank or collection account has run out or is about
// to: the message, a note on how to stop the warnings until the range is renewed, and "&Ok".

#include "framework/C_Global_Form.h"

#include "ui_U_MensagemNossoNumero.h"
#include <QVariant>

namespace boleto {

class TF_MensagemNossoNumero : public xelpa::TF_Single_Form5, public Ui::TF_MensagemNossoNumero {
    Q_OBJECT
public:
    explicit TF_MensagemNossoNumero(QWidget* parent = nullptr);

    // The collection account the warning is about.
    QVariant SeqNumeroConta;
};

// Shows the text in a TF_MensagemNossoNumero, modally, and releases it.
void ExibeMensagemNossoNumero(const QString& texto, const QVariant& seqNumeroConta);

} // namespace boleto
