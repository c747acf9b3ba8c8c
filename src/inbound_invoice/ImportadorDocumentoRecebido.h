#pragma once
// The newest supplier-XML importer as the register's inbox drives it (the XML fetch dialog drives
// every generation's importer the same way): one document bound, its parties' tax ids read back,
// the supplier set, the screen shown once; and the fetch dialog itself. The importer's library
// builds on the register's rules (its save runs the header's checks of every road,
// VerificacaoCabecalho, and the close, FechamentoNota, and opens the header record by its key), so
// the register does not link it: the module, the composition root, hands the register this port
// (DefinePortaImportador) and the register reaches the importer only through it.

#include "framework/Perguntador.h"
#include "platform/core/Chave.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWidget;

namespace xelpa {

// One importer screen, created for one document.
class ImportadorDocumentoRecebido {
public:
    virtual ~ImportadorDocumentoRecebido() = default;
    // The caller's values: the company, its state, the access key and the kind ("NFE", "CTE").
    virtual void Define(core::Chave empresa, const QString& ufEmpresa, const QString& chave,
                        const QString& especie) = 0;
    // Binds the document ("NFE" for an NF-e, else a CT-e); raises the importer's refusal.
    virtual void ExecutaWS(const QByteArray& xml, const QString& especie) = 0;
    // The access key of the bound document (its Id without the prefix); empty before ExecutaWS.
    virtual QString Chave() const = 0;
    // The parties' tax ids as the binding read them (CNPJ, else CPF).
    virtual QString CNPJDestinatario() const = 0;
    virtual QString CNPJEmitente() const = 0;
    // The supplier chosen among those of the issuer's tax id, which the header load looks the party up by.
    virtual void DefineFornecedor(core::Chave codigoFornecedor) = 0;
    // Shows the importer modally; the user maps and saves there.
    virtual void Mostra() = 0;
};

// One freight document of the Multi CT-e batch, as the batch hands it to the newest importer: the
// company, its state, the key, the stored XML, the row's issue day (the invoice's entry and issue
// dates), the entry category for its kind, and the account and cost object of its distribution
// (CONTA, MULTICTE_OBJETO_CUSTO and their descriptions of the Multi CT-e parameters).
struct DocumentoMultiCte {
    double empresa = 0;
    QString ufEmpresa;
    QString chave;
    QByteArray xml;
    QDate emissao;
    double categoria = 0;
    double conta = 0;
    double objetoCusto = 0;
    QString descricaoConta;
    QString descricaoObjetoCusto;
    // The road the batch hands the import: its asker (every question answered No) and `lote`.
    ContextoRegras contexto{nullptr, true};
};

// The refusal of a document that does not carry the key it was chosen by (an inbox or batch row's
// key), both keys named; empty when they are the same key.
inline QString ChaveDivergente(const QString& doDocumento, const QString& escolhida) {
    if (doDocumento.compare(escolhida.trimmed(), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral(
               "A chave de acesso do XML armazenado (%1) não é a chave do documento escolhido (%2).")
        .arg(doDocumento, escolhida.trimmed());
}

struct PortaImportador {
    // A new importer screen owned by `dono`.
    std::function<std::unique_ptr<ImportadorDocumentoRecebido>(QWidget* dono)> cria;
    // The layout version of a document as the importers read it ("4.00"; empty when none).
    std::function<QString(const QByteArray& xml, bool cte)> versao;
    // The XML fetch dialog "Dados XML" of the company, owned by `dono` (made once and kept), shown
    // modally; it hands the document to the importer of its generation.
    std::function<void(QWidget* dono, const QVariant& codigoEmpresa)> abreDadosXml;
    // The batch road: the document imported as an inbound invoice without any window (every
    // question answered No, every refusal raised with its own text); returns the new invoice's
    // key. A document the importer does not take is refused with "Erro ao importar XML: ", its
    // text and " - Chave de Acesso: " and the key; any later failure raises its own text.
    std::function<core::Chave(const DocumentoMultiCte& documento)> importaMultiCte;
};

// The port the register uses from now on; an empty port (the default) leaves the inbox without an
// importer: generating an invoice then answers kRecursoIndisponivel.
void DefinePortaImportador(PortaImportador porta);
const PortaImportador& PortaDoImportador();

} // namespace xelpa
