#include "banking/boleto/U_EdocImpressaoBoleto.h"

#include "banking/boleto/U_MensagemNossoNumero.h"
#include "platform/ui/Application.h"

#include <QToolButton>

namespace boleto {

TF_eDocImpressaoBoleto* F_eDocImpressaoBoleto = nullptr;

TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(QWidget* parent, const ConsoleBoleto* console)
    : xelpa::TFilter(parent)
    , m_run(m_perguntas, console, nullptr, ExibeMensagemNossoNumero) {
    setObjectName(QStringLiteral("F_eDocImpressaoBoleto"));
    SetupClient(static_cast<Ui::TF_eDocImpressaoBoleto&>(*this));
    MoveToToolBar(Botoes_ToolBar);
    // The worker keeps the inherited OK and Cancel out of use.
    for (QToolButton* b : {B_OK, B_Cancela}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
    B_ImpressaoLaser->setVisible(false);
    ui::Connect(b_Sair, &QToolButton::clicked, this, [this] { b_SairClick(); });
}

TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto() {
    if (F_eDocImpressaoBoleto == this)
        F_eDocImpressaoBoleto = nullptr;
}

void TF_eDocImpressaoBoleto::FormShow() {
    xelpa::TFilter::FormShow();
    ObservacaoDiasProtesto = 0;
}

void TF_eDocImpressaoBoleto::b_SairClick() {
    close();
}

} // namespace boleto
