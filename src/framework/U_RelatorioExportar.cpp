/*
 * Turns the base consult form into a dialog that saves data to a file: the search button becomes
 * Save, and the detail and print buttons are hidden. The opener sets Q_Registro and ppRelatorio
 * before showing it; Save then picks the source by the chosen format and passes it with the path
 * to a print form used only as exporter.
 */
#include "framework/U_RelatorioExportar.h"

#include "framework/U_Print_Form5.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include "ui_U_RelatorioExportar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

namespace xelpa {

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Consult_Form5(parent) {
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    SetupClient(static_cast<Ui::TF_RelatorioExportar&>(*this));
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    b_detalhe->hide();
    b_imprime->hide();
    ui::Connect(b_arquivo, &QToolButton::clicked, this, [this] { b_arquivoClick(); });
    // Its own exporter: the shared form of the module stays as it is.
    impressao = new TF_Print_Form5(this);
}

TF_RelatorioExportar::~TF_RelatorioExportar() {
    // Clears the global only while it still points here, so the pointer to a dialog opened later
    // is kept.
    if (F_RelatorioExportar == this)
        F_RelatorioExportar = nullptr;
}

void TF_RelatorioExportar::FormShow() {
    TF_Consult_Form5::FormShow();
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick() {
    const QString arquivo =
        PerguntaArquivo({.titulo = QStringLiteral("Exportar"),
                         .filtro = QStringLiteral("Excel (*.xlsx)|*.xlsx|PDF (*.pdf)|*.pdf"),
                         .extensaoPadrao = QStringLiteral("xlsx")});
    // An empty answer leaves the path already in the box as it was.
    if (!arquivo.isEmpty())
        caminho->setText(arquivo);
}

void TF_RelatorioExportar::B_LocalizaClick() {
    TF_Consult_Form5::B_LocalizaClick();
    if (caminho->text().isEmpty()) {
        ui::MessageBox(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            ui::kCaptionInformacao, ui::MB_ICONINFORMATION);
        caminho->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The choice goes by the visible item text, so the combo's items must read exactly "Excel" and
    // "PDF". A format whose source pointer is null exports nothing.
    const QString formato = cxComboFormaExportar->currentText();
    if (formato == QLatin1String("Excel") && Q_Registro)
        impressao->exportar_excel2(*Q_Registro, caminho->text());
    else if (formato == QLatin1String("PDF") && ppRelatorio) {
        // A typed name gets the extension; a name chosen as a PDF file already has it.
        QString arquivo = caminho->text();
        // "Lista" becomes "Lista.pdf" and "Lista.PDF" stays, while "Lista.xlsx" becomes
        // "Lista.xlsx.pdf".
        if (!arquivo.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            arquivo += QStringLiteral(".pdf");
        impressao->exportar_pdf(*ppRelatorio, arquivo);
    }
}

} // namespace xelpa
