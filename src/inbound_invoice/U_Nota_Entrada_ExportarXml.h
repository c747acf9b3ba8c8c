#pragma once
// "Exportar XML": the inbound invoices of an entry period whose access key has a stored XML
// (XELPA_FIS.MDE_XMLNFE), of which the clerk checks some and writes each one's XML as a file under
// the company's base folder for books and XML (caminho_base of XELPA_FIS.PARAMETRO_LIVROS). Opened
// by the inbox's "Exportar XML em pasta local"; a detail editor shell used as a plain modal dialog.
// Nothing in the database changes; the check marks live in the dialog's list only.
//
// A file is never overwritten: an invoice whose file is already there keeps it, and the outcome
// names it. Folder and file names are built from the company's tax id and the invoice's entry
// month and key, each checked, under a base folder that must be an absolute path.

#include "framework/C_DetailGrid5.h"
#include "ui_U_Nota_Entrada_ExportarXml.h"

#include <QStringList>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace xelpa {

class TF_Nota_Entrada_Novo;

// Where an invoice's XML goes: base / the company's tax id (its digits and letters) / the entry
// year and month ("2024-03") / "NF" + key + ".xml". Empty when the key is not 44 digits and letters
// or the tax id has none.
QString ArquivoXmlExportado(const QString& caminhoBase, const QString& cgc, const QDate& entrada,
                            const QString& chave);

class TF_Nota_Entrada_ExportarXml : public TF_DetailGrid5, public Ui::TF_Nota_Entrada_ExportarXml {
    Q_OBJECT
public:
    // The register whose company, number mask and state colours the dialog takes.
    explicit TF_Nota_Entrada_ExportarXml(TF_Nota_Entrada_Novo& lista, QWidget* parent = nullptr);
    ~TF_Nota_Entrada_ExportarXml() override;
    // Controls: Combo_Empresa, lbCaminho (the base folder), DataInicialEd, DataFinalEd, the grid
    // view_NotasEntrada with its check column, the legend labels lbAbertas to lbFechadas.

    // The permitted companies with their base folder and tax id, and "<Todas>" (no folder).
    db::Query* Q_Empresa = nullptr;
    db::DataSource* DS_Empresa = nullptr;
    // The period's invoices with a stored XML; cached, never applied.
    db::Query* Q_Nota_Entrada = nullptr;
    db::DataSource* DS_Nota_Entrada = nullptr;

    // The companies read again, the register's company selected, its invoices of the period listed.
    void AtualizaDados();
    void Combo_EmpresaCloseUp();
    void Q_EmpresaAfterScroll();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    // "&Exportar": each checked invoice's XML written, then every mark cleared.
    void B_GravaClick() override;

    // The files written by the last export, and those left as they were because they existed.
    QStringList gravados;
    QStringList existentes;

protected:
    void FormShow() override;

private:
    void abreNotas(const QVariant& empresa);

    TF_Nota_Entrada_Novo& m_lista;
};

// Set while the dialog exists.
extern TF_Nota_Entrada_ExportarXml* F_Nota_Entrada_ExportarXml;

} // namespace xelpa
