#pragma once
// The three importer generations as the XML fetch dialog hands them a document: which generation
// takes a document by its kind and layout version, and what the dialog drives of the importer it
// creates (bind the document, read its parties' tax ids, set the supplier, show it once).
//
// The third generation is TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo. The first and the second
// are reached through one published entry, CriaImportadorGeracaoAnterior, which their own units
// will serve; until they are built it answers kRecursoIndisponivel and gives no importer.

#include "xml_import/DocumentoXml.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class QWidget;

namespace xelpa {

class TF_Dados_XML_Novo;

// The layout version of a document: an NF-e's by its text (versao="2.00" wins over everything,
// then "4.00" over "3.10"; empty when none of them is written), a CT-e's by the `versao` of its
// root element, or of its infCte when the root carries none (a CT-e without its protocol).
QString VersaoDoDocumento(xml_import::TipoXml tipo, const QByteArray& texto);

// The generation that imports a document of this kind and version: 1, 2 or 3; 0 for an NF-e of
// any version but 2.00, 3.10 and 4.00 (refused). A CT-e 1.04 goes to the first, 3.00 and 4.00 to
// the third, any other CT-e to the second.
int GeracaoDoImportador(xml_import::TipoXml tipo, const QString& versao);

// The document the dialog hands over, with the values the importer is given before it binds it.
struct DocumentoParaImportar {
    QByteArray xml;
    QString especie; // "NFE" or "CTE"
    QVariant codigoEmpresa;
    QString chaveAcesso; // NF-e: the key as typed; empty for a CT-e
};

// One importer of one generation, created for one document and shown once.
class ImportadorDaGeracao {
public:
    virtual ~ImportadorDaGeracao() = default;
    // Binds the document; raises the importer's refusal.
    virtual void ExecutaWS(const DocumentoParaImportar& documento) = 0;
    // The parties' tax ids as the importer read them (CNPJ, else CPF).
    virtual QString CNPJDestinatario() const = 0;
    virtual QString CNPJEmitente() const = 0;
    virtual void DefineFornecedor(double codigoFornecedor) = 0;
    // Shows the importer modally; it is released with this object.
    virtual void Mostra() = 0;
};

// The third generation's screen, created with `dono` as its owner.
std::unique_ptr<ImportadorDaGeracao> CriaImportadorGeracao3(QWidget* dono);

// The published entry of the first and second generations (1 or 2), which read the open dialog.
// Until they are built: kRecursoIndisponivel is shown and no importer is given (nullptr).
std::unique_ptr<ImportadorDaGeracao> CriaImportadorGeracaoAnterior(int geracao, TF_Dados_XML_Novo& dialogo);

} // namespace xelpa
