#include "banking/boleto/U_MensagemNossoNumero.h"

#include "platform/ui/ModalRunner.h"

#include <QToolButton>

namespace boleto {

TF_MensagemNossoNumero::TF_MensagemNossoNumero(QWidget* parent)
    : xelpa::TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_MensagemNossoNumero"));
    SetupClient(static_cast<Ui::TF_MensagemNossoNumero&>(*this));
    B_Sair->setText(QStringLiteral("&Ok"));
    resize(470, 250);
}

void ExibeMensagemNossoNumero(const QString& texto, const QVariant& seqNumeroConta) {
    TF_MensagemNossoNumero f;
    // The message separates its lines with carriage returns; a label breaks them at line feeds.
    f.lblMensagem->setText(QString(texto).replace(u'\r', u'\n'));
    f.SeqNumeroConta = seqNumeroConta;
    ui::ShowModal(&f);
}

} // namespace boleto
