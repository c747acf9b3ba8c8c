#include "xml_import/ImportadorCaixaEntrada.h"

#include "platform/ui/ModalRunner.h"
#include "xml_import/GeracoesImportador.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QPointer>

namespace xelpa {

namespace {

class ImportadorCaixaEntrada : public ImportadorDocumentoRecebido {
public:
    explicit ImportadorCaixaEntrada(QWidget* dono)
        : m_form(new TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(dono)) {}
    ~ImportadorCaixaEntrada() override { delete m_form.data(); }

    void Define(double empresa, const QString& ufEmpresa, const QString& chave,
                const QString& especie) override {
        xml_import::ImportadorXml& imp = m_form->Importador();
        imp.CodigoEmpresa = empresa;
        imp.UfEmpresa = ufEmpresa;
        imp.nChaveAcesso = chave;
        imp.nEspecie = especie;
    }
    void ExecutaWS(const QByteArray& xml, const QString& especie) override {
        m_form->ExecutaWS(xml, especie);
    }
    QString CNPJDestinatario() const override { return m_form->Importador().CNPJDestinatario; }
    QString CNPJEmitente() const override { return m_form->Importador().CNPJEmitente; }
    void DefineFornecedor(double codigo) override { m_form->Importador().codigo_fornecedor = codigo; }
    void Mostra() override { ui::ShowModal(m_form.data()); }

private:
    QPointer<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo> m_form;
};

} // namespace

PortaImportador PortaImportadorCaixaEntrada() {
    PortaImportador p;
    p.cria = [](QWidget* dono) -> std::unique_ptr<ImportadorDocumentoRecebido> {
        return std::make_unique<ImportadorCaixaEntrada>(dono);
    };
    p.versao = [](const QByteArray& xml, bool cte) {
        return VersaoDoDocumento(cte ? xml_import::TipoXml::CTe : xml_import::TipoXml::NFe, xml);
    };
    return p;
}

} // namespace xelpa
