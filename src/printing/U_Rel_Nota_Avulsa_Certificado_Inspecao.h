#pragma once
// The transit guide ("Guia Trânsito") or sanitary certificate ("Certificado Sanitário") of one
// outbound invoice, on the official pre-printed form of a dot-matrix printer: the company's
// certificate parameters are loaded when the dialog shows, the clerk types what the form asks for,
// and View or Print reads the invoice's products grouped for the document, sets the page by the
// configured layout's name and runs that layout's print routine (a print export of the module,
// named by CONFIG_XELPA.imprime_guia_transito or imprime_certificado_inspecao).
//
// A layout routine has at hand the dialog's edits, its working fields below, its product query
// (open on its first row) and the closing blocks of the official forms.

#include "C_Print_Form.h"
#include "TotaisGuiaCertificado.h"
#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"

#include "ui_U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

#include <functional>
#include <optional>

namespace db {
class Query;
}

namespace pageprinter {
class ImpressoraPaginas;
class TRDprint;
} // namespace pageprinter

namespace printing {

// The invoice of a guide or certificate: its sequential number, its number and its company.
struct NotaDaGuia {
    core::Chave sequencial;
    double nota = 0;
    int empresa = 0;
};
// The outbound invoice of an NF-e (XELPA_MAT.NOTA_SAIDA.ID_NOTA_FISCAL), the console's selected
// document; none when the NF-e has no outbound invoice.
std::optional<NotaDaGuia> NotaDaNFe(int idNotaFiscal);

// The page a configured layout name sets, for a guide or a certificate: the number of lines and
// columns, the lines an inch and the default pitch; what a layout leaves unset keeps the printer's.
// `comestivel` is read only by the layouts that depend on it (edible products), and only then.
void AplicaGeometriaGuia(const QString& layout, const std::function<int()>& comestivel,
                         pageprinter::ImpressoraPaginas& impressora);
void AplicaGeometriaCertificado(const QString& layout, pageprinter::ImpressoraPaginas& impressora);

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public TF_Print_Form,
                                                public Ui::TF_Rel_Nota_Avulsa_Certificado_Inspecao {
    Q_OBJECT
public:
    explicit TF_Rel_Nota_Avulsa_Certificado_Inspecao(const NotaDaGuia& nota, QWidget* parent = nullptr);
    ~TF_Rel_Nota_Avulsa_Certificado_Inspecao() override;

    const NotaDaGuia& Nota() const { return m_nota; }

    // The dialog's page printer (a 142 × 44 form, 6 lines an inch, 17 characters an inch).
    pageprinter::TRDprint* RDprint1;
    // The invoice's products grouped for the document.
    db::Query* Q_Relatorio;
    // The same grouped first by product code and inspection number, without the issue date.
    db::Query* Q_RelatorioQuenby;
    // IMPRIME_DADOS_CERTIFICADO of the invoice's company, open while the dialog lives.
    db::Query* Q_Verifica_Imprime_Dados;
    db::Query* Q_Parametro_Impressao;

    // Working fields of the layouts: the dialog writes only layout_comestivel, ImprimeDiversos,
    // ChecouDiversos, Consignatario_Fim and Destino_Fim.
    int LinIni = 0;
    int Lin = 0;
    int Col = 0;
    core::Decimal Total_Quantidade;
    core::Decimal Total_Peso;
    core::Decimal Total_Formulario_Qtde;
    core::Decimal Total_Formulario_Peso;
    QString Consignatario_Ini;
    QString Destino_Ini;
    QString Consignatario_Fim;
    QString Destino_Fim;
    bool ImprimeDiversos = false;
    bool ChecouDiversos = false;
    int layout_comestivel = 0;

    // View and Print (the clicked button decides).
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;
    // The edible flag of the invoice's products (edible first); "Não há produtos para imprimir!"
    // and a silent abort without products.
    int VerificaProdutoComestivelNaoComestivel();
    // The current row's consignee and destination; the first call decides ImprimeDiversos.
    void VerificaDiversos();
    // A text's line breaks as blanks, within its trimmed length.
    static QString RemoveChar(const QString& Line);

    // The closing blocks of the official forms, on the open page.
    void ImprimeTotaisGuiaTransitoQuenby();
    void ImprimeTotaisCertificadoSanitario();
    void ImprimeTotaisGuiaTransitoQuenbyDruvane();
    void ImprimeTotaisGuiaTransitoGrathon();
    void ImprimeTotaisCertificadoSanitarioGrathon();
    void ImprimeTotaisGuiaTransitoUlmereth();

protected:
    void FormShow() override;

private:
    // The configured layout's routine; false when it is not one (the message is shown).
    bool ExecutaImpressaoGuia();
    bool ExecutaImpressaoCertificado();
    bool executa(const char* coluna, const QString& falha);
    void imprimeTotais(TotaisGuia layout);

    NotaDaGuia m_nota;
    // The issuing company's city (" - " state), name and inspection number.
    QString m_cidadeEmpresa;
    QString m_nomeEmpresa;
    QString m_sifEmpresa;
};

} // namespace printing
