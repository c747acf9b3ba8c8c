/*
 * Reads the layout version out of an XML document, maps kind and version to an importer
 * generation, and wraps that generation's screen in the ImportadorDocumentoRecebido interface. The
 * text VersaoDoDocumento returns is what GeracaoDoImportador compares; its 1 and 2 are the values
 * CriaImportadorAnterior accepts, while CriaImportadorXml makes the newest screen. One template
 * adapter serves both screen families and forwards to the importer inside the form.
 */
#include "xml_import/screens/GeracoesImportador.h"

#include "framework/EntryGridBase.h"
#include "framework/Perguntador.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QPointer>
#include <pugixml.hpp>
#include <type_traits>

namespace xelpa {

using xml_import::TipoXml;

QString VersaoDoDocumento(TipoXml tipo, const QByteArray& texto) {
    // Only the version is read here: the importer that takes the document checks it whole, and
    // tells why it refuses one that gives no version here (not XML, cut short, another root).
    if (texto.size() > xml_import::kTamanhoMaximoXml)
        return {};
    pugi::xml_document doc;
    if (!doc.load_buffer(texto.constData(), size_t(texto.size())))
        return {};
    const pugi::xml_node raiz = doc.document_element();
    const bool nfe = tipo == TipoXml::NFe;
    pugi::xml_node documento = raiz;
    if (xml_import::NomeLocal(raiz) == (nfe ? "nfeProc" : "cteProc"))
        documento = xml_import::Filho(raiz, nfe ? "NFe" : "CTe");
    // Once the info group is found its `versao` is final: if the attribute is missing, pugixml
    // gives an empty text and the root is not tried.
    if (const pugi::xml_node info = xml_import::Filho(documento, nfe ? "infNFe" : "infCte"))
        return QString::fromUtf8(info.attribute("versao").value()).trimmed();
    return QString::fromUtf8(raiz.attribute("versao").value()).trimmed();
}

// Versions are compared as exact text, not as numbers: an NF-e "4.00" gives 3 but "4.0" gives 0.
// The kind matters as much: "3.00" gives 0 for an NF-e and 3 for a CT-e.
int GeracaoDoImportador(TipoXml tipo, const QString& versao) {
    if (versao.isEmpty())
        return 3;
    if (tipo == TipoXml::NFe) {
        if (versao == u"2.00")
            return 1;
        if (versao == u"3.10")
            return 2;
        return versao == u"4.00" ? 3 : 0;
    }
    if (versao == u"1.04")
        return 1;
    return versao == u"3.00" || versao == u"4.00" ? 3 : 2;
}

namespace {

// An importer's screen as the fetch dialog and the register's inbox drive it: the newest one's, or an
// older generation's (its form given, owned by the fetch dialog).
template <typename Tela> class ImportadorNaTela : public ImportadorDocumentoRecebido {
public:
    explicit ImportadorNaTela(Tela* form)
        : m_form(form) {}
    // The form also has a Qt parent. If that parent destroys it first, the QPointer is null and
    // this delete does nothing, so the form is not deleted twice.
    ~ImportadorNaTela() override { delete m_form.data(); }

    void Define(core::Chave empresa, const QString& ufEmpresa, const QString& chave,
                const QString& especie) override {
        auto& imp = m_form->Importador();
        imp.CodigoEmpresa = empresa;
        imp.UfEmpresa = ufEmpresa;
        imp.nChaveAcesso = chave;
        imp.nEspecie = especie;
        // Dropped at compile time for the newest screen, so its importer needs neither `geracao`
        // nor `ChaveNFe`.
        if constexpr (std::is_same_v<Tela, TelaImportadorAnterior>) {
            // The first generation keeps an NF-e's key as the dialog gives it.
            if (imp.geracao() == xml_import::Geracao::Primeira && especie == u"NFE")
                imp.ChaveNFe = chave.trimmed();
        }
    }
    void ExecutaWS(const QByteArray& xml, const QString& especie) override {
        m_form->ExecutaWS(xml, especie);
    }
    // Empty while the importer holds no document.
    QString Chave() const override {
        const xml_import::DocumentoXml* doc = m_form->Importador().Documento();
        return doc ? doc->Chave() : QString();
    }
    QString CNPJDestinatario() const override { return m_form->Importador().CNPJDestinatario; }
    QString CNPJEmitente() const override { return m_form->Importador().CNPJEmitente; }
    void DefineFornecedor(core::Chave codigo) override { m_form->Importador().DefineFornecedor(codigo); }
    void Mostra() override { ui::ShowModal(m_form.data()); }

private:
    QPointer<Tela> m_form;
};

} // namespace

std::unique_ptr<ImportadorDocumentoRecebido> CriaImportadorXml(QWidget* dono) {
    return std::make_unique<ImportadorNaTela<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>>(
        new TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(dono));
}

// The result can be null, so the caller tests it before use.
std::unique_ptr<ImportadorDocumentoRecebido> CriaImportadorAnterior(int geracao, QWidget& dono) {
    if (geracao == 1)
        return std::make_unique<ImportadorNaTela<TelaImportadorAnterior>>(
            new TF_Nota_Entrada_DE_PARA_Produtos(&dono));
    if (geracao == 2)
        return std::make_unique<ImportadorNaTela<TelaImportadorAnterior>>(
            new TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(&dono));
    xelpa::PerguntadorTela().Avisa(kRecursoIndisponivel, ui::mtInformation);
    return nullptr;
}

} // namespace xelpa
