#pragma once
// The three importer generations as the XML fetch dialog hands them a document: which generation
// takes a document by its kind and layout version, and the importer it creates, driven through
// ImportadorDocumentoRecebido (inbound_invoice/ImportadorDocumentoRecebido.h: the values it is
// given, bind the document, read its parties' tax ids, set the supplier, show it once), as the
// register's inbox drives the newest.
//
// The third generation is TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo. The first and the second
// (TF_Nota_Entrada_DE_PARA_Produtos, TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo) are reached through
// one published entry, CriaImportadorAnterior.

#include "inbound_invoice/ImportadorDocumentoRecebido.h"
#include "xml_import/reading/DocumentoXml.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class QWidget;

namespace xelpa {

// The layout version of a document as its importer checks it: the `versao` of its infNFe / infCte
// (under nfeProc/NFe, cteProc/CTe or the bare NFe, CTe), else of its root element; no other
// group's `versao` is read. Empty when none can be read (not XML, cut short, over the size limit).
QString VersaoDoDocumento(xml_import::TipoXml tipo, const QByteArray& texto);

// The generation that imports a document of this kind and version: 1, 2 or 3; 0 for an NF-e of
// any version but 2.00, 3.10 and 4.00 (refused). A CT-e 1.04 goes to the first, 3.00 and 4.00 to
// the third, any other CT-e to the second. A document without a version goes to the third, whose
// refusal says what the document is not.
int GeracaoDoImportador(xml_import::TipoXml tipo, const QString& versao);

// The third generation's screen, created with `dono` as its owner.
std::unique_ptr<ImportadorDocumentoRecebido> CriaImportadorXml(QWidget* dono);

// The published entry of the first and second generations (1 or 2): their screen, owned by `dono`,
// the fetch dialog. Another generation: kRecursoIndisponivel is shown and no importer is given.
std::unique_ptr<ImportadorDocumentoRecebido> CriaImportadorAnterior(int geracao, QWidget& dono);

} // namespace xelpa
