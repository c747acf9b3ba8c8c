/*
 * Runs the trip documents from one list, read when the dialog is shown: that list decides which
 * boxes can be ticked, whether a CT-e stops the run, and which templates are viewed or printed.
 * View and Print share a path and differ only in a bool. Contract and declaration rows go one by
 * one through the report road or the text processor; the freight letter and the fuelling report
 * are handed to the console.
 */
#include "printing/modelos/U_eDocImpressaoDocumentos.h"

#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"
#include "printing/modelos/ImpressaoModelo.h"
#include "printing/modelos/ProcessadorTexto.h"

namespace printing::modelos {

// Defined out of line, as the class's only virtual that is not pure, so that its vtable is emitted
// with this file alone.
ConsoleDocumentosViagem::~ConsoleDocumentosViagem() = default;

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(ConsoleDocumentosViagem& console, QWidget* parent)
    : TF_Print_Form5(parent)
    , m_console(console) {
    setObjectName(QStringLiteral("F_eDocImpressaoDocumentos"));
    SetupClient(static_cast<Ui::TF_eDocImpressaoDocumentos&>(*this));
    setWindowTitle(QStringLiteral("Impressão de Documentos"));
}

void TF_eDocImpressaoDocumentos::FormShow() {
    TF_Print_Form5::FormShow();
    m_documentos = LeDocumentosViagem();
    // The arrays are paired by index and the loop bound is written out, so a new kind changes all
    // three. With only CO and AB rows, boxes 0 and 3 are enabled and ticked, the other two
    // disabled and cleared.
    QCheckBox* caixas[] = {chkContrato, chkDeclaracao, chkCartaFrete, chkAbastecimento};
    const char* tipos[] = {"CO", "DE", "CA", "AB"};
    for (int i = 0; i < 4; ++i) {
        const bool tem = std::any_of(m_documentos.begin(), m_documentos.end(), [&](const DocumentoViagem& d) {
            return d.Tipo == QLatin1String(tipos[i]);
        });
        caixas[i]->setEnabled(tem);
        caixas[i]->setChecked(tem);
    }
}

void TF_eDocImpressaoDocumentos::documentoModelo(const DocumentoViagem& documento, bool imprime) {
    const Estrada estrada = imprime ? Estrada::Imprime : Estrada::Visualiza;
    if (documento.Modelo.Relatorio()) {
        // The row carries the template itself: no lookup by its description.
        ListaCteDoDocumento(documento.IdCte);
        // The parameter values stay empty: the CT-e is named only by the call above, which
        // therefore has to come first.
        DadosModelo dados(documento.Modelo.Id, {});
        EstradaRelatorio(documento.Modelo, dados, estrada, false);
        return;
    }
    ProcessadorTexto& processador = ProcessadorTexto::Atual();
    // Tested before any file is generated, so a station without a processor produces none.
    if (!processador.Disponivel()) {
        ui::MessageBox(kSemProcessador, ui::kCaptionAdvertencia, ui::MB_ICONERROR);
        return;
    }
    const QStringList arquivos = GeraDocumentosViagem(documento, PastaDocumentos());
    if (arquivos.isEmpty())
        return;
    if (imprime)
        processador.Imprime(arquivos, QString(), 1);
    else
        processador.Abre(arquivos);
}

void TF_eDocImpressaoDocumentos::executa(bool imprime) {
    if (!chkCartaFrete->isChecked() && !chkAbastecimento->isChecked() && !chkContrato->isChecked() &&
        !chkDeclaracao->isChecked()) {
        ui::MessageDlg(QStringLiteral("É Necessário Informar um Tipo de Documento!"), ui::mtWarning,
                       ui::mbOK);
        return;
    }
    // The check gets the whole list, not just the ticked kinds, and its warning stops everything,
    // the console's reports included.
    if (const QString aviso = CteNaoAutorizado(m_documentos); !aviso.isEmpty()) {
        ui::MessageDlg(aviso, ui::mtWarning, ui::mbOK);
        return;
    }
    for (const DocumentoViagem& d : m_documentos) {
        // CA and AB rows never match: their boxes lead to one console call each below. Three CO
        // rows and two CA rows, all ticked, give three documentoModelo calls and one
        // imprimeCartaFrete call.
        const bool marcado = (d.Tipo == QLatin1String("CO") && chkContrato->isChecked()) ||
                             (d.Tipo == QLatin1String("DE") && chkDeclaracao->isChecked());
        if (!marcado)
            continue;
        // Caught per row, so one failing template does not keep the following rows from being run.
        try {
            documentoModelo(d, imprime);
        } catch (const core::Exception& e) {
            ui::MessageBox(e.Message(), ui::kCaptionAdvertencia, ui::MB_ICONWARNING);
        }
    }
    if (chkCartaFrete->isChecked())
        m_console.imprimeCartaFrete(imprime);
    if (chkAbastecimento->isChecked())
        m_console.previewAbastecimentoViagem(imprime);
    ui::MessageBox(kProcessoConcluido, ui::kCaptionAviso, ui::MB_ICONINFORMATION);
}

} // namespace printing::modelos
