#pragma once
// A supplier's fiscal document read from its bytes: an NF-e of layout 4.00 or a CT-e of layout 3.00
// or 4.00, with or without its protocol wrapper (nfeProc, cteProc). pugixml parses the bytes in
// memory; elements are found by their local name inside the fiscal namespaces; values are read as
// the texts they are (decimals straight into core::Decimal, '.' as the separator whatever the
// workstation's locale), and groups the importer does not know are passed by.
//
// Bad input is refused before anything else happens, with a message for the user (RecusaXml): not
// XML, truncated, a DOCTYPE (never processed), over the size limit, the wrong root or namespace,
// a model or layout version this importer does not take, a mandatory group missing, an issuer
// CNPJ whose check digits fail.

#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <utility>
#include <vector>

namespace xml_import {

// The largest document the import road reads, in bytes: the one place the limit is set. A 990-item
// NF-e takes about 1.5 MB.
inline constexpr qsizetype kTamanhoMaximoXml = 20 * 1024 * 1024;

inline constexpr std::string_view kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr std::string_view kNamespaceCTe = "http://www.portalfiscal.inf.br/cte";

// A document refused: its text is the message the user sees.
class RecusaXml : public core::Exception {
public:
    using core::Exception::Exception;
};

// Refuses (RecusaXml) a document of more than kTamanhoMaximoXml bytes, before it is read.
void VerificaTamanhoXml(qint64 bytes);

enum class TipoXml { NFe, CTe };

class DocumentoXml {
public:
    // Parses `xml` as a document of `tipo` and checks it; raises RecusaXml. The newest importer's
    // layouts: NF-e 4.00, CT-e 3.00 and 4.00.
    DocumentoXml(const QByteArray& xml, TipoXml tipo);
    // The same reading and checks for an importer that takes the layout versions `versoes` (as the
    // info element's `versao` writes them).
    DocumentoXml(const QByteArray& xml, TipoXml tipo, const QStringList& versoes);
    ~DocumentoXml();
    DocumentoXml(const DocumentoXml&) = delete;
    DocumentoXml& operator=(const DocumentoXml&) = delete;

    TipoXml Tipo() const { return m_tipo; }
    // The layout version ("4.00"), the info element's `versao`.
    const QString& Versao() const { return m_versao; }
    // nfeProc or NFe, cteProc or CTe: the document's root element.
    pugi::xml_node Raiz() const { return m_raiz; }
    // infNFe or infCte.
    pugi::xml_node Info() const { return m_info; }
    // The info element's Id attribute as written ("NFe..." / "CTe..." and the 44-character key).
    QString Id() const;
    // The key: the Id without its three-letter prefix when it has one.
    QString Chave() const;

private:
    std::unique_ptr<pugi::xml_document> m_doc;
    TipoXml m_tipo;
    QString m_versao;
    pugi::xml_node m_raiz;
    pugi::xml_node m_info;
};

// The first child element of `no` with this local name in a fiscal namespace; an empty node when none.
pugi::xml_node Filho(pugi::xml_node no, std::string_view nome);
// The next sibling element of `no` with this local name in a fiscal namespace.
pugi::xml_node ProximoIrmao(pugi::xml_node no, std::string_view nome);
// The next sibling element of `no`, whatever its name.
pugi::xml_node ProximoElemento(pugi::xml_node no);
// Child after child by local names: Caminho(info, {"total", "ICMSTot", "vNF"}).
pugi::xml_node Caminho(pugi::xml_node no, std::initializer_list<std::string_view> nomes);
// The local name of an element (its name without the prefix).
std::string_view NomeLocal(pugi::xml_node no);

// The children of one element in a fiscal namespace, read in one pass: for many lookups under the
// same element (an item's product, a tax group). A name gives the first child of that local name, as
// Filho does; the namespace in scope is passed down to the readers of the children, so that reading
// a document this way walks up to its declarations once, not once per element found.
class FilhosXml {
public:
    FilhosXml() = default;
    explicit FilhosXml(pugi::xml_node no);
    pugi::xml_node No() const { return m_no; }
    explicit operator bool() const { return bool(m_no); }
    // The first child named `nome`; an empty node when none.
    pugi::xml_node operator[](std::string_view nome) const;
    // Every child named `nome`, in the document's order.
    std::vector<pugi::xml_node> Todos(std::string_view nome) const;
    // The reader of `filho`, a child of this element (of the first child named `nome`).
    FilhosXml De(pugi::xml_node filho) const;
    FilhosXml De(std::string_view nome) const { return De((*this)[nome]); }
    // The text of the first child named `nome`, trimmed, as Texto(no, {nome}).
    QString Texto(std::string_view nome) const;
    // The decimal of the first child named `nome`, as Valor(no, {nome}).
    std::optional<core::Decimal> Valor(std::string_view nome) const;

private:
    FilhosXml(pugi::xml_node no, std::string_view padrao);
    void le();
    pugi::xml_node m_no;
    std::string_view m_padrao; // the default namespace in scope for the children
    std::vector<std::pair<std::string_view, pugi::xml_node>> m_filhos; // local name, element
};

// The text of the element at the path, trimmed; empty when the element is missing.
QString Texto(pugi::xml_node no, std::initializer_list<std::string_view> caminho = {});
// Whether the element at the path exists.
bool Existe(pugi::xml_node no, std::initializer_list<std::string_view> caminho);
// The decimal at the path, exactly as written; nothing when the element is missing or empty. A text
// that is no decimal number raises RecusaXml naming the element.
std::optional<core::Decimal> Valor(pugi::xml_node no, std::initializer_list<std::string_view> caminho);
// The decimal of a text read from the element `elemento`, as Valor reads it: nothing for an empty
// text; a text that is no decimal number raises RecusaXml naming the element.
std::optional<core::Decimal> ValorDoTexto(const QString& texto, std::string_view elemento);

// A date or date-time of the document ("2018-08-07T09:19:15-03:00" or "2018-08-07") as the system
// shows it, "dd/mm/yyyy": the day, month and year as written (the offset does not move the day).
// "//" for an empty text, as the system's cut of characters 9-10, 6-7 and 1-4 gives.
QString DataDoDocumento(const QString& texto);

} // namespace xml_import
