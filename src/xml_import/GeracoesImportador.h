#pragma once
// The three importer generations as the XML fetch dialog hands them a document: which generation
// takes a document by its kind and layout version, and the importer it creates, driven through
// ImportadorDocumentoRecebido (inbound_invoice/ImportadorDocumentoRecebido.h: the values it is
// given, bind the document, read its parties' tax ids, set the supplier, show it once), as the
// register's inbox drives the newest.
//
// The third generation is TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo. The first and the second
// (TF_Nota_Entrada_DE_PARA_Produtos, TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo) are reached through
// one published entry, CriaImportadorGeracaoAnterior.

#include "inbound_invoice/ImportadorDocumentoRecebido.h"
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

// The third generation's screen, created with `dono` as its owner.
std::unique_ptr<ImportadorDocumentoRecebido> CriaImportadorGeracao3(QWidget* dono);

// The published entry of the first and second generations (1 or 2): their screen, owned by the
// fetch dialog. Another generation: kRecursoIndisponivel is shown and no importer is given.
std::unique_ptr<ImportadorDocumentoRecebido> CriaImportadorGeracaoAnterior(int geracao,
                                                                           TF_Dados_XML_Novo& dialogo);

} // namespace xelpa
