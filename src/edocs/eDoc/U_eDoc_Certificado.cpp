// The certificate warning: the manager is asked for the company certificate's expiry date when
// the console opens; the date is shown and a banner warns when it expires within the company's
// notice days, today or has expired. The check never keeps the console from opening.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

namespace edocs {

using namespace interno;

namespace {

// The banner's panel takes room only while it has something to say.
void avisa(QLabel& banner, QWidget& painel, const QString& texto) {
    banner.setText(texto);
    painel.setVisible(!texto.isEmpty());
}

} // namespace

void TF_eDoc::VerificaVencimentoCertificado(const QString& tipo) {
    avisa(*lblInfoCertificado, *pnlVerificaCertificado, QString());
    try {
        if (!Q_Parametros->Active())
            abreParametros();
        const db::DataSet& p = *Q_Parametros;
        const int limite = p.IsEmpty() ? 50 : inteiro(p, "QTD_DIAS_NOTIFICACAO");
        const QString vencimento =
            VencimentoCertificado(manager, tipo, p.IsEmpty() ? QString() : texto(p, "EDOC_GRUPO").trimmed(),
                                  manager.Parametros().cnpj, p.IsEmpty() ? QString() : texto(p, "CIDADE"));
        if (vencimento.isEmpty()) {
            avisa(*lblInfoCertificado, *pnlVerificaCertificado, kCertificadoNaoEncontrado);
            return;
        }
        lblInfoDataCertificado->setText(vencimento);
        const QString aviso = AvisoCertificado(DiasParaVencimento(vencimento), limite);
        if (!aviso.isEmpty()) {
            avisa(*lblInfoCertificado, *pnlVerificaCertificado, aviso);
            lblInfoDataCertificado->setStyleSheet(QStringLiteral("color: red;"));
        }
    } catch (const core::Exception& erro) {
        ui::MessageDlg(
            QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o cadastro "
                           "no Manager eDoc!\n") +
                erro.Message(),
            ui::mtError, ui::mbOK);
    }
}

} // namespace edocs
