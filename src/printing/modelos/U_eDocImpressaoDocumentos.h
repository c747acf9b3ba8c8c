#pragma once
// The trip-document dialog of the console ("Impressão de Documentos"): for the CT-e the console
// listed under key 16 of XELPA.CLAUSULA_IN, the service contract and declaration templates of each
// CT-e (DocumentosViagem.h), and the console's freight letter and trip fuelling report. View shows
// them, Print sends them to the current printer without asking.

#include "framework/U_Print_Form5.h"
#include "printing/modelos/DocumentosViagem.h"

#include "ui_U_eDocImpressaoDocumentos.h"

namespace printing::modelos {

// What the dialog asks of the console: its own reports of the selected CT-e.
class ConsoleDocumentosViagem {
public:
    virtual ~ConsoleDocumentosViagem();
    virtual void imprimeCartaFrete(bool imprime) = 0;
    virtual void previewAbastecimentoViagem(bool imprime) = 0;
};

class TF_eDocImpressaoDocumentos : public xelpa::TF_Print_Form5, public Ui::TF_eDocImpressaoDocumentos {
    Q_OBJECT
public:
    TF_eDocImpressaoDocumentos(ConsoleDocumentosViagem& console, QWidget* parent = nullptr);

    // View and Print: the ticked documents of every listed CT-e.
    void B_VisualizaClick() override { executa(false); }
    void B_ImprimeClick() override { executa(true); }

protected:
    // Reads the document rows; a box is enabled and ticked when its kind has rows.
    void FormShow() override;

private:
    void executa(bool imprime);
    void documentoModelo(const DocumentoViagem& documento, bool imprime);

    ConsoleDocumentosViagem& m_console;
    std::vector<DocumentoViagem> m_documentos;
};

} // namespace printing::modelos
