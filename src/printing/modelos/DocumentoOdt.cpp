/*
 * Fills and reads ODT packages in memory. PreencheOdt opens the zip through Pacote, parses each
 * text part, lets percorre hand every paragraph to preencheParagrafo, puts the changed XML back
 * and returns the new package from Fecha. TextoOdt takes the same path but only collects text.
 * Paragraphs nested in others are handled on their own: the helpers that gather a paragraph's text
 * stop at them, and percorre reaches them by descending. Invalid packages or XML end in the
 * exception of naoOdt.
 */
#include "printing/modelos/DocumentoOdt.h"

#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/text/Numbers.h"

#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <zip.h>

namespace printing::modelos {

namespace {

constexpr char kTipoOdt[] = "application/vnd.oasis.opendocument.text";
// The parts of the package that hold text: the body, and the page styles with headers and footers.
constexpr const char* kPartes[] = {"content.xml", "styles.xml"};

[[noreturn]] void naoOdt() {
    throw core::Exception(QStringLiteral("O arquivo do modelo não é um documento de texto ODT válido."));
}

struct ZipSourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using Fonte = std::unique_ptr<zip_source_t, ZipSourceFree>;

// An archive read from memory; its changes are written back into the same source at Fecha.
class Pacote {
public:
    // Keeps its own QByteArray because libzip reads straight from the buffer and does not copy it.
    explicit Pacote(const QByteArray& bytes)
        : m_bytes(bytes) {
        zip_error_t erro;
        zip_error_init(&erro);
        m_fonte.reset(zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &erro));
        zip_error_fini(&erro);
        if (!m_fonte)
            naoOdt();
        // The archive takes over one reference to the source and drops it in zip_close; this
        // second one keeps the source alive for Fecha to read the result.
        zip_source_keep(m_fonte.get());
        m_zip = zip_open_from_source(m_fonte.get(), 0, nullptr);
        if (!m_zip)
            naoOdt();
    }
    // Without a successful Fecha the pending changes are dropped, and the handle is released here.
    ~Pacote() {
        if (m_zip)
            zip_discard(m_zip);
    }
    Pacote(const Pacote&) = delete;
    Pacote& operator=(const Pacote&) = delete;

    // The entry's bytes; false when the package has no such entry.
    bool Le(const char* nome, QByteArray& dados) const {
        const zip_int64_t i = zip_name_locate(m_zip, nome, 0);
        if (i < 0)
            return false;
        zip_stat_t st;
        zip_stat_init(&st);
        // The size must be known, as it sets the length of the buffer and of the read.
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            naoOdt();
        zip_file_t* f = zip_fopen_index(m_zip, zip_uint64_t(i), 0);
        if (!f)
            naoOdt();
        dados.resize(qsizetype(st.size));
        const zip_int64_t lidos = zip_fread(f, dados.data(), st.size);
        zip_fclose(f);
        // A short read counts as an invalid document, so callers never work on half a part.
        if (lidos != zip_int64_t(st.size))
            naoOdt();
        return true;
    }
    // Replaces an entry that Le has already found; the index is not checked again here.
    void Troca(const char* nome, QByteArray dados) {
        const zip_int64_t i = zip_name_locate(m_zip, nome, 0);
        // libzip reads these bytes only when the archive is closed, so they are kept in m_novos
        // until then.
        m_novos.push_back(std::move(dados));
        zip_source_t* s =
            zip_source_buffer(m_zip, m_novos.back().constData(), zip_uint64_t(m_novos.back().size()), 0);
        if (!s || zip_file_replace(m_zip, zip_uint64_t(i), s, 0) != 0) {
            // libzip takes ownership of the source only when the replacement succeeds; after a
            // failure it is still ours to free.
            if (s)
                zip_source_free(s);
            naoOdt();
        }
        zip_set_file_compression(m_zip, zip_uint64_t(i), ZIP_CM_DEFLATE, 0);
    }
    // Writes the changes and answers the new package.
    QByteArray Fecha() {
        if (zip_close(m_zip) != 0)
            naoOdt();
        // A successful close has freed the handle, so the destructor must not discard it again.
        m_zip = nullptr;
        zip_source_t* s = m_fonte.get();
        QByteArray r;
        if (zip_source_open(s) != 0)
            naoOdt();
        char bloco[65536];
        zip_int64_t n;
        while ((n = zip_source_read(s, bloco, sizeof bloco)) > 0)
            r.append(bloco, qsizetype(n));
        zip_source_close(s);
        return r;
    }

private:
    // Declared before m_fonte so that it is destroyed after the source that points into it.
    QByteArray m_bytes;
    Fonte m_fonte;
    zip_t* m_zip = nullptr;
    std::list<QByteArray> m_novos;
};

// Paragraphs and headings are recognised by the literal "text:" prefix, since pugixml does not
// resolve namespaces.
bool ehParagrafo(const pugi::xml_node& n) {
    const char* nome = n.name();
    return std::strcmp(nome, "text:p") == 0 || std::strcmp(nome, "text:h") == 0;
}

// The text runs of a paragraph, nested paragraphs (notes, frames) left to themselves.
void runs(const pugi::xml_node& no, std::vector<pugi::xml_node>& r) {
    // Descends into spans and other inline elements and collects their text in reading order.
    for (pugi::xml_node f = no.first_child(); f; f = f.next_sibling()) {
        if (f.type() == pugi::node_pcdata)
            r.push_back(f);
        else if (f.type() == pugi::node_element && !ehParagrafo(f))
            runs(f, r);
    }
}

// A value's line breaks become the document's line breaks.
void quebraLinhas(pugi::xml_node run) {
    // XML text would not show a newline as a break, so "A\nB" becomes the run "A", a
    // text:line-break element and a new run "B".
    QString texto = QString::fromUtf8(run.value());
    if (!texto.contains(QLatin1Char('\n')))
        return;
    texto.remove(QLatin1Char('\r'));
    const QStringList partes = texto.split(QLatin1Char('\n'));
    pugi::xml_node pai = run.parent();
    run.set_value(partes.first().toUtf8().constData());
    // Moves along with each inserted node, so the parts keep their order.
    pugi::xml_node depois = run;
    for (qsizetype i = 1; i < partes.size(); ++i) {
        depois = pai.insert_child_after(QByteArrayLiteral("text:line-break").constData(), depois);
        depois = pai.insert_child_after(pugi::node_pcdata, depois);
        depois.set_value(partes[i].toUtf8().constData());
    }
}

void preencheParagrafo(pugi::xml_node p, const CamposDocumento& campos) {
    std::vector<pugi::xml_node> nos;
    runs(p, nos);
    if (nos.empty())
        return;
    std::vector<QString> textos;
    // The work is done on copies, one per run, and written to the XML only at the end.
    for (const auto& n : nos)
        textos.push_back(QString::fromUtf8(n.value()));
    bool trocou = false;
    qsizetype pos = 0;
    for (;;) {
        // Joined again on each pass because a replacement shifts the offsets; inicio[k] is where
        // run k starts in the joined text.
        QString todo;
        std::vector<qsizetype> inicio;
        for (const QString& t : textos) {
            inicio.push_back(todo.size());
            todo += t;
        }
        const qsizetype a = todo.indexOf(QLatin1String("<<"), pos);
        if (a < 0)
            break;
        const qsizetype b = todo.indexOf(QLatin1String(">>"), a + 2);
        if (b < 0)
            break;
        const QString nome = todo.mid(a + 2, b - a - 2);
        const QString* valor = nullptr;
        for (const auto& [campo, texto] : campos)
            if (campo == nome) {
                valor = &texto;
                break;
            }
        // No field fits, so the search moves on by one character. In "<<<NOME>>" the first try
        // reads "<NOME", and the next finds "NOME".
        if (!valor || nome.contains(QLatin1Char('<'))) {
            pos = a + 1;
            continue;
        }
        const qsizetype fim = b + 2;
        // Finds the run holding a position: the last one that starts at or before it, which also
        // passes over empty runs.
        auto noDe = [&](qsizetype at) {
            size_t k = 0;
            while (k + 1 < inicio.size() && inicio[k + 1] <= at)
                ++k;
            return k;
        };
        const size_t i = noDe(a);
        const size_t j = noDe(fim - 1);
        // Taken before textos[i] is overwritten, since both may be the same run. Example with NOME
        // = "Ana": the runs "Sr. <<NO" and "ME>>, ok" give a = 4, fim = 12 and a second run
        // starting at 8; they become "Sr. Ana" and ", ok".
        const QString cauda = textos[j].mid(fim - inicio[j]);
        textos[i] = textos[i].left(a - inicio[i]) + *valor + (i == j ? cauda : QString());
        for (size_t k = i + 1; k < j; ++k)
            textos[k].clear();
        if (j != i)
            textos[j] = cauda;
        // Continues after the inserted value, so markers inside a value are not expanded and the
        // loop cannot feed itself.
        pos = a + valor->size();
        trocou = true;
    }
    if (!trocou)
        return;
    for (size_t k = 0; k < nos.size(); ++k) {
        nos[k].set_value(textos[k].toUtf8().constData());
        quebraLinhas(nos[k]);
    }
}

void percorre(pugi::xml_node no, const std::function<void(pugi::xml_node)>& paragrafo) {
    for (pugi::xml_node f = no.first_child(); f; f = f.next_sibling()) {
        if (f.type() != pugi::node_element)
            continue;
        if (ehParagrafo(f))
            paragrafo(f);
        // Descends into paragraphs as well, to reach those inside notes and frames.
        percorre(f, paragrafo);
    }
}

pugi::xml_document leXml(const QByteArray& dados) {
    pugi::xml_document doc;
    // Whitespace-only text is kept; by default pugixml drops it, and a space standing alone
    // between two spans would vanish.
    if (!doc.load_buffer(dados.constData(), size_t(dados.size()),
                         pugi::parse_default | pugi::parse_ws_pcdata))
        naoOdt();
    return doc;
}

// Rebuilds the visible text: ODF writes repeated spaces, tabs and line breaks as elements. A
// text:s with text:c="3" gives three spaces, and one without a count gives one.
QString textoDoParagrafo(const pugi::xml_node& p) {
    QString r;
    for (pugi::xml_node f = p.first_child(); f; f = f.next_sibling()) {
        if (f.type() == pugi::node_pcdata)
            r += QString::fromUtf8(f.value());
        else if (f.type() == pugi::node_element && !ehParagrafo(f)) {
            if (std::strcmp(f.name(), "text:s") == 0)
                r += QString(qMax(1, f.attribute("text:c").as_int(1)), QLatin1Char(' '));
            else if (std::strcmp(f.name(), "text:tab") == 0)
                r += QLatin1Char('\t');
            else if (std::strcmp(f.name(), "text:line-break") == 0)
                r += QLatin1Char('\n');
            else
                r += textoDoParagrafo(f);
        }
    }
    return r;
}

} // namespace

CamposDocumento CamposDaLinha(const db::DataSet& dados) {
    CamposDocumento r;
    for (int i = 0; i < dados.FieldCount(); ++i) {
        const db::Field& f = dados.Fields(i);
        // Upper case matters because markers are compared exactly: a column "cliente" fills
        // <<CLIENTE>> but not <<cliente>>.
        r.emplace_back(f.FieldName().toUpper(), TextoDoCampo(f));
    }
    return r;
}

QString TextoDoCampo(const db::Field& f) {
    if (f.IsNull())
        return {};
    switch (f.DataType()) {
    case db::FieldType::BCD:
    case db::FieldType::Float:
        return text::DecimalToStrBR(f.AsBCD());
    case db::FieldType::Date:
        return f.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::DateTime: {
        const QDateTime t = f.AsDateTime();
        // A time of exactly midnight is taken as a date without time.
        return t.time() == QTime(0, 0) ? t.date().toString(QStringLiteral("dd/MM/yyyy"))
                                       : t.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default:
        return f.AsString();
    }
}

bool EhOdt(const QByteArray& bytes) {
    // Bytes that are no zip make Pacote throw, which here simply means no ODT.
    try {
        Pacote pacote(bytes);
        QByteArray tipo;
        return pacote.Le("mimetype", tipo) && tipo.trimmed() == kTipoOdt;
    } catch (const core::Exception&) {
        return false;
    }
}

QByteArray PreencheOdt(const QByteArray& odt, const CamposDocumento& campos) {
    if (!EhOdt(odt))
        naoOdt();
    Pacote pacote(odt);
    for (const char* parte : kPartes) {
        QByteArray dados;
        // A part that the package lacks is skipped, not treated as an error.
        if (!pacote.Le(parte, dados))
            continue;
        pugi::xml_document doc = leXml(dados);
        percorre(doc, [&](pugi::xml_node p) { preencheParagrafo(p, campos); });
        std::ostringstream saida;
        // Raw output adds no indentation; inside paragraphs, added whitespace would become part of
        // the text.
        doc.save(saida, "", pugi::format_raw, pugi::encoding_utf8);
        pacote.Troca(parte, QByteArray::fromStdString(saida.str()));
    }
    return pacote.Fecha();
}

QStringList TextoOdt(const QByteArray& odt) {
    if (!EhOdt(odt))
        naoOdt();
    Pacote pacote(odt);
    QStringList r;
    for (const char* parte : kPartes) {
        QByteArray dados;
        if (!pacote.Le(parte, dados))
            continue;
        pugi::xml_document doc = leXml(dados);
        percorre(doc, [&](pugi::xml_node p) { r << textoDoParagrafo(p); });
    }
    return r;
}

} // namespace printing::modelos
