/*
 * Sets up the form around m_run and passes the direct print on to it. The constructor gives the
 * run its means of asking, warning and printing through the component before connecting the
 * buttons.
 */
#include "banking/boleto/U_EdocImpressaoBoleto.h"

#include "banking/boleto/ComponenteBoleto.h"
#include "banking/boleto/U_MensagemNossoNumero.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/ui/Application.h"

#include <QToolButton>

namespace boleto {

TF_eDocImpressaoBoleto* F_eDocImpressaoBoleto = nullptr;

// The run receives m_perguntas here, so that member must stay declared before m_run: members are
// built in declaration order.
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
    // The direct print is the form's own action, not offered to users.
    B_ImpressaoLaser->setVisible(false);
    m_run.SetImprimeComponente(ImprimeNoComponente(m_perguntas));
    ui::Connect(b_Sair, &QToolButton::clicked, this, [this] { b_SairClick(); });
    ui::Connect(B_ImpressaoLaser, &QToolButton::clicked, this, [this] { B_ImpressaoLaserClick(); });
}

// The global is cleared only if it points to this form, so destroying one instance does not lose
// another.
TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto() {
    if (F_eDocImpressaoBoleto == this)
        F_eDocImpressaoBoleto = nullptr;
}

void TF_eDocImpressaoBoleto::FormShow() {
    xelpa::TFilter::FormShow();
    ObservacaoDiasProtesto = 0;
}

void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick() {
    // The run gets the server's date and time, not this machine's clock.
    m_run.ImprimeBoletosDiretos(xelpa::DataHoraServidor());
}

void TF_eDocImpressaoBoleto::b_SairClick() {
    close();
}

} // namespace boleto
