#pragma once
// The template print dialog "Impressão de Documentos": the user types or looks up a template that
// the login user may use; the dialog builds one input per visible parameter at run time (text,
// date, list of values, with a lookup where the template offers one) and views or prints the
// template through its road (ImpressaoModelo.h). The screenless entries fill the same panel from
// the caller's values without showing the dialog.

#include "framework/U_Print_Form5.h"
#include "printing/modelos/ModeloDocumento.h"

#include "ui_U_ImprimeDocumento.h"

class QWidget;

namespace printing::modelos {

class TF_ImprimeDocumento : public xelpa::TF_Print_Form5, public Ui::TF_ImprimeDocumento {
    Q_OBJECT
public:
    explicit TF_ImprimeDocumento(QWidget* parent = nullptr);

    // The code in the document field and the code whose panel is built.
    QString NovoDocumento;
    QString AntigoDocumento;

    void btnDocumentoClick();
    // Checks the typed template and builds its panel, once per code.
    void edtDocumentoExit();
    void MontaParametros(qint64 id);
    void LimpaParametros();
    void PesquisaParametroClick(const QString& nome);
    void ParametroExit(const QString& nome);
    void PesquisaListaClick(const QString& nome);
    void B_VisualizaClick() override;
    void B_ImprimeClick() override;

    // The values of the panel by parameter name: texts, dates, and lists as their lines.
    ValoresParametros ValoresDoPainel() const;

    // Without showing the dialog: the template's panel filled from `params` (names of no input are
    // ignored), then the road. The form is the caller's, released by it.
    void VisualizaDocumentoSemTela(qint64 id, const ValoresParametros& params);
    void ImprimeDocumentoSemTela(qint64 id, const ValoresParametros& params);

private:
    qint64 idDocumento() const;
    QString comandoPesquisa(const QString& nome) const;
    void executa(bool visualiza);
    bool preencheSemTela(qint64 id, const ValoresParametros& params);
    void cresce(int pixels);
};

} // namespace printing::modelos
