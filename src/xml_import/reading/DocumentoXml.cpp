/*
 * Parses a fiscal XML, refuses with RecusaXml what the import does not accept, and provides the
 * lookups that read its values. The constructor checks from the outside in: size, syntax, root,
 * model, version, then the required groups, so later readers can count on an Id, a number, an
 * issuer and a total element. Filho, ProximoIrmao and Caminho find elements by local name within
 * the fiscal namespaces; a miss gives an empty node that further steps carry on to an empty text
 * or no value. FilhosXml answers the same questions from a list of one parent's children made
 * once. Nodes are handles into the tree the document owns, so it must outlive them.
 */
#include "xml_import/reading/DocumentoXml.h"

#include "framework/Rotinas.h"

namespace xml_import {
namespace {

QString Utf8(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool Branco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Aparado(std::string_view s) {
    while (!s.empty() && Branco(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && Branco(s.back()))
        s.remove_suffix(1);
    return s;
}

// The URI that the element's prefix (or the default, without one) is bound to by the nearest
// declaration on the element or its ancestors; empty when none.
std::string_view NamespaceDe(pugi::xml_node no) {
    const std::string_view nome = no.name();
    const size_t doisPontos = nome.find(':');
    const std::string_view prefixo =
        doisPontos == std::string_view::npos ? std::string_view() : nome.substr(0, doisPontos);
    // The walk ends at the document node, which is not an element. The first declaration met wins,
    // so an inner one overrides those further out.
    for (pugi::xml_node n = no; n.type() == pugi::node_element; n = n.parent())
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view atributo = a.name();
            // The 6 is the length of "xmlns:". For the prefix "nfe" only an attribute of 9
            // characters, "xmlns:nfe", can match.
            const bool declara = prefixo.empty()
                                     ? atributo == "xmlns"
                                     : atributo.size() == prefixo.size() + 6 &&
                                           atributo.starts_with("xmlns:") && atributo.substr(6) == prefixo;
            if (declara)
                return a.value();
        }
    return {};
}

// Either namespace passes whatever the document's kind; that the root belongs to the requested
// kind is checked by the constructor.
bool Fiscal(pugi::xml_node no) {
    const std::string_view ns = NamespaceDe(no);
    return ns == kNamespaceNFe || ns == kNamespaceCTe;
}

// The namespace test keeps foreign elements, such as the digital signature's, from being taken for
// fiscal ones with the same local name.
bool Chama(pugi::xml_node no, std::string_view nome) {
    return no.type() == pugi::node_element && NomeLocal(no) == nome && Fiscal(no);
}

// Why the parser stopped, in the user's words. A document cut short (the error lies in its last,
// unclosed tag, or every tag closed but not the root) is told apart from one that is no XML.
QString MotivoSintaxe(const pugi::xml_parse_result& r, std::string_view texto) {
    if (r.status == pugi::status_no_document_element)
        return QStringLiteral("O arquivo não é um XML: não contém nenhum elemento.");
    // The offset is clamped because substr throws when it starts beyond the end of the text.
    const size_t ate = std::min(size_t(r.offset), texto.size());
    // A '>' after the error means that more markup follows, so the parser tripped in the middle of
    // the text and the file was not simply cut off.
    const bool cortado =
        r.status != pugi::status_out_of_memory && texto.substr(ate).find('>') == std::string_view::npos &&
        (r.status == pugi::status_end_element_mismatch || r.status == pugi::status_bad_end_element ||
         r.status == pugi::status_bad_start_element || r.status == pugi::status_bad_attribute ||
         r.status == pugi::status_bad_pcdata || r.status == pugi::status_unrecognized_tag ||
         r.status == pugi::status_bad_comment || r.status == pugi::status_bad_cdata);
    if (cortado && ate > 0)
        return QStringLiteral("O XML está incompleto: o texto termina antes do fim do documento.");
    return QStringLiteral("O arquivo não é um XML válido: erro de sintaxe na posição %1.").arg(r.offset);
}

QString NomeRaizEsperada(TipoXml tipo) {
    return tipo == TipoXml::NFe
               ? QStringLiteral("<nfeProc> ou <NFe> do espaço de nomes %1").arg(Utf8(kNamespaceNFe))
               : QStringLiteral("<cteProc> ou <CTe> do espaço de nomes %1").arg(Utf8(kNamespaceCTe));
}

// "Apenas permitida versão 4.00", "Apenas permitidas versões 3.00 e 4.00", "... 1.04, 2.0 e 2.00".
QString VersoesPermitidas(const QStringList& versoes) {
    // The list must not be empty, as its last entry is read below.
    if (versoes.size() == 1)
        return QStringLiteral("Apenas permitida versão ") + versoes.front();
    return QStringLiteral("Apenas permitidas versões ") +
           versoes.mid(0, versoes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") +
           versoes.back();
}

[[noreturn]] void FaltaGrupo(const char* caminho) {
    throw RecusaXml(QStringLiteral("O XML não tem o grupo obrigatório <%1>.").arg(QLatin1String(caminho)));
}

} // namespace

std::string_view NomeLocal(pugi::xml_node no) {
    const std::string_view nome = no.name();
    const size_t doisPontos = nome.find(':');
    return doisPontos == std::string_view::npos ? nome : nome.substr(doisPontos + 1);
}

// Looks at direct children only and returns the first match in document order; an empty node has
// no children and gives an empty node.
pugi::xml_node Filho(pugi::xml_node no, std::string_view nome) {
    for (pugi::xml_node f = no.first_child(); f; f = f.next_sibling())
        if (Chama(f, nome))
            return f;
    return {};
}

pugi::xml_node ProximoIrmao(pugi::xml_node no, std::string_view nome) {
    for (pugi::xml_node f = no.next_sibling(); f; f = f.next_sibling())
        if (Chama(f, nome))
            return f;
    return {};
}

// Checks neither name nor namespace, unlike ProximoIrmao; it skips only text and other nodes that
// are not elements.
pugi::xml_node ProximoElemento(pugi::xml_node no) {
    for (pugi::xml_node f = no.next_sibling(); f; f = f.next_sibling())
        if (f.type() == pugi::node_element)
            return f;
    return {};
}

// Takes the first match at each level and does not go back: if the first "Comp" lacks the next
// name, a second "Comp" is not tried. An empty path returns the node itself.
pugi::xml_node Caminho(pugi::xml_node no, std::initializer_list<std::string_view> nomes) {
    for (const std::string_view nome : nomes) {
        if (!no)
            break;
        no = Filho(no, nome);
    }
    return no;
}

namespace {

// The default namespace in scope at `no`: its own declaration or the nearest ancestor's.
std::string_view PadraoDe(pugi::xml_node no) {
    for (pugi::xml_node n = no; n.type() == pugi::node_element; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute("xmlns"))
            return a.value();
    return {};
}

} // namespace

// The default namespace is looked up once for the parent, so children without a prefix or
// declaration of their own need no climb through the ancestors.
FilhosXml::FilhosXml(pugi::xml_node no)
    : m_no(no)
    , m_padrao(no ? PadraoDe(no) : std::string_view()) {
    le();
}

FilhosXml::FilhosXml(pugi::xml_node no, std::string_view padrao)
    : m_no(no)
    , m_padrao(padrao) {
    le();
}

void FilhosXml::le() {
    if (!m_no)
        return;
    m_filhos.reserve(12);
    for (pugi::xml_node f = m_no.first_child(); f; f = f.next_sibling()) {
        if (f.type() != pugi::node_element)
            continue;
        const std::string_view nome = f.name();
        std::string_view ns;
        // A prefix may be declared on any ancestor, so this case needs the full search. An
        // unprefixed child takes its own xmlns if it has one, even an empty one, and otherwise the
        // parent's default.
        if (nome.find(':') != std::string_view::npos)
            ns = NamespaceDe(f);
        else if (const pugi::xml_attribute a = f.attribute("xmlns"))
            ns = a.value();
        else
            ns = m_padrao;
        if (ns == kNamespaceNFe || ns == kNamespaceCTe)
            m_filhos.emplace_back(NomeLocal(f), f);
    }
}

pugi::xml_node FilhosXml::operator[](std::string_view nome) const {
    for (const auto& [local, no] : m_filhos)
        if (local == nome)
            return no;
    return {};
}

std::vector<pugi::xml_node> FilhosXml::Todos(std::string_view nome) const {
    std::vector<pugi::xml_node> r;
    for (const auto& [local, no] : m_filhos)
        if (local == nome)
            r.push_back(no);
    return r;
}

// The given node must be a child of this one: without its own xmlns it inherits the default held
// here, which would be wrong for a node from elsewhere. An empty node gives an empty list, so
// lookups can be chained.
FilhosXml FilhosXml::De(pugi::xml_node filho) const {
    if (!filho)
        return {};
    const pugi::xml_attribute a = filho.attribute("xmlns");
    return FilhosXml(filho, a ? std::string_view(a.value()) : m_padrao);
}

QString FilhosXml::Texto(std::string_view nome) const {
    const pugi::xml_node e = (*this)[nome];
    return e ? Utf8(Aparado(e.child_value())) : QString();
}

// Reads the element's first text node, trimmed. A missing element and an empty one both give an
// empty text; Existe tells them apart.
QString Texto(pugi::xml_node no, std::initializer_list<std::string_view> caminho) {
    const pugi::xml_node e = Caminho(no, caminho);
    return e ? Utf8(Aparado(e.child_value())) : QString();
}

bool Existe(pugi::xml_node no, std::initializer_list<std::string_view> caminho) {
    return bool(Caminho(no, caminho));
}

namespace {

[[noreturn]] void RecusaValor(std::string_view elemento, const QString& texto) {
    throw RecusaXml(QStringLiteral("Valor inválido no XML: <%1> = \"%2\".").arg(Utf8(elemento), texto));
}

// There are three outcomes: a missing or blank element gives no value, a number gives its exact
// decimal, and other text refuses the document with the element's name.
std::optional<core::Decimal> ValorDoElemento(pugi::xml_node e) {
    if (!e)
        return std::nullopt;
    const std::string_view texto = Aparado(e.child_value());
    if (texto.empty())
        return std::nullopt;
    if (auto v = core::Decimal::Parse(texto))
        return v;
    RecusaValor(NomeLocal(e), Utf8(texto));
}

} // namespace

std::optional<core::Decimal> Valor(pugi::xml_node no, std::initializer_list<std::string_view> caminho) {
    return ValorDoElemento(Caminho(no, caminho));
}

std::optional<core::Decimal> FilhosXml::Valor(std::string_view nome) const {
    return ValorDoElemento((*this)[nome]);
}

// A short text of plain characters is read without a copy of its own.
std::optional<core::Decimal> ValorDoTexto(const QString& texto, std::string_view elemento) {
    if (texto.isEmpty())
        return std::nullopt;
    char ascii[64];
    const qsizetype n = texto.size();
    // A text longer than the buffer starts as not simple, so the loop does not run and nothing is
    // written past the end.
    bool simples = n <= qsizetype(sizeof ascii);
    for (qsizetype i = 0; simples && i < n; ++i) {
        const char16_t c = texto.at(i).unicode();
        // The first character outside ASCII ends the loop; the partly filled buffer is then
        // ignored in favour of the UTF-8 copy.
        simples = c < 0x80;
        ascii[i] = char(c);
    }
    const QByteArray longo = simples ? QByteArray() : texto.toUtf8();
    if (auto v = core::Decimal::Parse(simples ? std::string_view(ascii, size_t(n))
                                              : std::string_view(longo.constData(), size_t(longo.size()))))
        return v;
    RecusaValor(elemento, texto);
}

// Cuts by position: "2024-03-15T10:20:30-03:00" gives "15/03/2024". The time and its offset are
// dropped without conversion, and an empty text gives "//", as the header promises.
QString DataDoDocumento(const QString& texto) {
    return texto.mid(8, 2) + u'/' + texto.mid(5, 2) + u'/' + texto.left(4);
}

// A document of exactly the limit is accepted.
void VerificaTamanhoXml(qint64 bytes) {
    if (bytes > kTamanhoMaximoXml)
        throw RecusaXml(
            QStringLiteral("O XML tem %1 bytes, acima do limite de %2 bytes aceito na importação.")
                .arg(bytes)
                .arg(kTamanhoMaximoXml));
}

// The versions accepted when the caller names none.
DocumentoXml::DocumentoXml(const QByteArray& xml, TipoXml tipo)
    : DocumentoXml(xml, tipo,
                   tipo == TipoXml::NFe ? QStringList{QStringLiteral("4.00")}
                                        : QStringList{QStringLiteral("3.00"), QStringLiteral("4.00")}) {}

DocumentoXml::DocumentoXml(const QByteArray& xml, TipoXml tipo, const QStringList& versoes)
    : m_doc(std::make_unique<pugi::xml_document>())
    , m_tipo(tipo) {
    // Comes before parsing, so an oversized file costs no tree in memory.
    VerificaTamanhoXml(xml.size());
    const std::string_view texto(xml.constData(), size_t(xml.size()));
    // By default pugixml drops a DOCTYPE silently; parse_doctype keeps it as a node so that the
    // loop below can refuse it. Comments are not kept, so one beside the root does not reach the
    // default case. load_buffer works on its own copy, so the byte array need not outlive the
    // call.
    const pugi::xml_parse_result r =
        m_doc->load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_doctype);
    if (!r)
        throw RecusaXml(MotivoSintaxe(r, texto));

    // One root element and nothing else but the declaration; a DOCTYPE is refused, never processed.
    pugi::xml_node raiz;
    for (pugi::xml_node n = m_doc->first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
        case pugi::node_doctype:
            throw RecusaXml(
                QStringLiteral("O XML contém uma declaração DOCTYPE, que não é aceita na importação."));
        case pugi::node_element:
            if (raiz)
                throw RecusaXml(
                    QStringLiteral("O arquivo não é um XML válido: tem mais de um elemento raiz."));
            raiz = n;
            break;
        case pugi::node_declaration:
            break;
        default:
            throw RecusaXml(QStringLiteral("O arquivo não é um XML válido: há texto fora do elemento raiz."));
        }
    }

    const std::string_view local = NomeLocal(raiz);
    const std::string_view ns = NamespaceDe(raiz);
    // Tested before the general root check, whichever kind was asked for, so that the user reads
    // the precise reason and not just an unexpected root element.
    if (local == "CTeOS" || local == "cteOSProc")
        throw RecusaXml(QStringLiteral(
            "O XML é um CT-e OS (modelo 67), que esta importação não aceita: apenas CT-e modelo 57."));
    const bool nfe = tipo == TipoXml::NFe;
    const std::string_view esperado = nfe ? kNamespaceNFe : kNamespaceCTe;
    const std::string_view envelope = nfe ? "nfeProc" : "cteProc";
    const std::string_view documento = nfe ? "NFe" : "CTe";
    if (ns != esperado || (local != envelope && local != documento))
        throw RecusaXml(QStringLiteral("O XML não é %1: o elemento raiz é <%2>%3 (espera-se %4).")
                            .arg(nfe ? QStringLiteral("uma NF-e") : QStringLiteral("um CT-e"),
                                 Utf8(raiz.name()),
                                 ns.empty() ? QString() : QStringLiteral(" de %1").arg(Utf8(ns)),
                                 NomeRaizEsperada(tipo)));
    m_raiz = raiz;
    // A document may come inside its envelope with the protocol or bare. From here on both forms
    // are read alike, from the inner NFe or CTe element.
    const pugi::xml_node doc = local == envelope ? Filho(raiz, documento) : raiz;
    if (!doc)
        FaltaGrupo(nfe ? "nfeProc/NFe" : "cteProc/CTe");
    m_info = Filho(doc, nfe ? "infNFe" : "infCte");
    if (!m_info)
        FaltaGrupo(nfe ? "NFe/infNFe" : "CTe/infCte");

    // The version comes from the information group, not from the envelope, which has a version
    // attribute of its own.
    m_versao = QString::fromUtf8(m_info.attribute("versao").value()).trimmed();
    const pugi::xml_node ide = Filho(m_info, "ide");
    if (!ide)
        FaltaGrupo(nfe ? "infNFe/ide" : "infCte/ide");
    const QString modelo = Texto(ide, {"mod"});
    // An NFC-e, model 65, has the same root and namespace as an NF-e, so only this field tells
    // them apart. The model is checked before the version so that a wrong kind of document is
    // named as such.
    if (nfe && modelo != QLatin1String("55"))
        throw RecusaXml(
            QStringLiteral("O XML é um documento de modelo %1: esta importação aceita apenas NF-e modelo 55.")
                .arg(modelo.isEmpty() ? QStringLiteral("não informado") : modelo));
    // Catches a model 67 document that came under an ordinary CT-e root and so passed the test on
    // the root's name.
    if (!nfe && modelo == QLatin1String("67"))
        throw RecusaXml(QStringLiteral(
            "O XML é um CT-e OS (modelo 67), que esta importação não aceita: apenas CT-e modelo 57."));
    if (!nfe && modelo != QLatin1String("57"))
        throw RecusaXml(
            QStringLiteral("O XML é um documento de modelo %1: esta importação aceita apenas CT-e modelo 57.")
                .arg(modelo.isEmpty() ? QStringLiteral("não informado") : modelo));
    // Versions are compared as text: "4.0" does not match "4.00".
    if (!versoes.contains(m_versao))
        throw RecusaXml(
            QStringLiteral("Versão de XML não suportada! %1 do layout %2! Versão do documento: %3")
                .arg(VersoesPermitidas(versoes), nfe ? QStringLiteral("da NFe") : QStringLiteral("do CTe"),
                     m_versao));

    if (Id().isEmpty())
        FaltaGrupo(nfe ? "infNFe Id" : "infCte Id");
    if (Texto(ide, {nfe ? "nNF" : "nCT"}).isEmpty())
        FaltaGrupo(nfe ? "ide/nNF" : "ide/nCT");
    const pugi::xml_node emitente = Filho(m_info, "emit");
    if (!emitente)
        FaltaGrupo(nfe ? "infNFe/emit" : "infCte/emit");
    // Only the element's presence is required here; an empty vNF passes and is later read as 0.
    if (nfe && !Existe(m_info, {"total", "ICMSTot", "vNF"}))
        FaltaGrupo("total/ICMSTot/vNF");
    if (!nfe && !Existe(m_info, {"vPrest", "vTPrest"}))
        FaltaGrupo("vPrest/vTPrest");
    const QString cnpj = Texto(emitente, {"CNPJ"});
    // An issuer without a CNPJ passes, since an NF-e issuer may be identified by a CPF; a CNPJ
    // that is present must be valid.
    if (!cnpj.isEmpty() && !xelpa::CnpjValido(cnpj))
        throw RecusaXml(QStringLiteral("O CNPJ do emitente no XML (%1) não é válido.").arg(cnpj));
}

DocumentoXml::~DocumentoXml() = default;

QString DocumentoXml::Id() const {
    return QString::fromUtf8(m_info.attribute("Id").value()).trimmed();
}

QString DocumentoXml::Chave() const {
    const QString id = Id();
    // 47 characters are a prefix of three, such as "NFe", and the key of 44. An Id of another
    // length is returned whole, so this result does not prove a valid key; ChaveAcessoValida tests
    // that.
    return id.size() == 47 ? id.mid(3) : id;
}

} // namespace xml_import
