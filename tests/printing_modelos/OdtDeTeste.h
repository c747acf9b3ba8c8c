/*
 * Builds an ODT file wholly in memory and returns its bytes. The XML parts are put together as
 * text around the caller's body and header, packed by libzip into a growing buffer, and read back
 * from that buffer once the archive is closed.
 */
#pragma once
// Small ODT documents made in the test: a body of paragraphs given as ODT XML and a page header.

#include <QByteArray>
#include <QString>
#include <zip.h>

namespace testmodelos {

// Both texts go into the XML as they are, so the caller escapes them: a field <<NOME>> is given as
// &lt;&lt;NOME&gt;&gt;. Without a header text the page gets an empty header paragraph.
inline QByteArray Odt(const QString& corpo, const QString& cabecalho = {}) {
    // Shared by content and styles; a prefix used in the body must be declared here or the XML is
    // not well formed.
    const QByteArray ns =
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\"";
    const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + ns +
                               "><office:body><office:text>" + corpo.toUtf8() +
                               "</office:text></office:body></office:document-content>";
    // The master page finds its measures through the name pm1, which must be the same in both
    // places.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles " + ns +
        "><office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
        "fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" "
        "fo:margin-left=\"2cm\" fo:margin-right=\"2cm\"/></style:page-layout></office:automatic-styles>"
        "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">"
        "<style:header><text:p>" +
        cabecalho.toUtf8() +
        "</text:p></style:header></style:master-page></office:master-styles></office:document-styles>";
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
    // Closing the archive gives up its hold on the source; this extra reference keeps the buffer
    // alive for reading afterwards.
    zip_source_keep(fonte);
    zip_t* z = zip_open_from_source(fonte, ZIP_TRUNCATE, &erro);
    const QByteArray mimetype = "application/vnd.oasis.opendocument.text";
    // libzip does not copy the bytes, it reads them at zip_close, so the arrays passed in must
    // live until then.
    auto add = [&](const char* nome, const QByteArray& dados, bool guardado) {
        zip_source_t* s = zip_source_buffer(z, dados.constData(), zip_uint64_t(dados.size()), 0);
        const zip_int64_t i = zip_file_add(z, nome, s, ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, zip_uint64_t(i), guardado ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    };
    // ODF wants the mimetype entry first and uncompressed, so that the file type can be read at a
    // fixed place.
    add("mimetype", mimetype, true);
    add("content.xml", content, false);
    add("styles.xml", styles, false);
    add("META-INF/manifest.xml", manifest, false);
    // The archive is written only here; before this the buffer has nothing to read.
    zip_close(z);
    QByteArray r;
    zip_source_open(fonte);
    char bloco[4096];
    zip_int64_t n;
    // Reads until the end (0) or an error (negative): 10000 bytes come as 4096, 4096 and 1808.
    while ((n = zip_source_read(fonte, bloco, sizeof bloco)) > 0)
        r.append(bloco, qsizetype(n));
    zip_source_close(fonte);
    zip_source_free(fonte);
    zip_error_fini(&erro);
    return r;
}

} // namespace testmodelos
