#pragma once
// The printout (DANFE) of an NF-e as the document manager renders it, for every importer screen:
// the manager is asked for the printout of the access key and answers with the address of the
// rendered PDF, which is downloaded into the temporary folder as <key>.pdf and opened with the
// desktop's PDF program.
//
// The key and the manager's answer are checked first: only a valid key is sent (44 characters,
// letters only where the issuer's CNPJ stands, its check digit; percent-encoded), the answer is
// followed only when it is an http or https address on the manager's own host without user
// information (its identification sent only to the manager's own scheme, host and port), and the
// download is kept only when it is a PDF. Nothing else is ever fetched, written
// or opened.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "platform/net/Http.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

namespace xml_import {

// The document manager the printout is asked from: its address (scheme, host and port) and the
// headers its requests carry (its identification).
struct GerenciadorDanfe {
    QString endereco;
    QList<net::HttpHeader> cabecalhos;

    // The manager of a company's settings: the shared client's address and identification cookie.
    static GerenciadorDanfe Do(const edocs::ParametrosManager& p);
};

// Both addresses name the same scheme, host and port (the client's own check).
using edocs::MesmaOrigem;

// The refusals' texts, as each importer screen words them. In `chaveInvalida` %1 is the key; in
// `enderecoAlheio` %1 is the manager's host and %2 the address answered (scheme, host and port).
struct TextosDanfe {
    QString chaveInvalida;
    QString enderecoAlheio;
    QString naoPdf;
};

class PreviaDanfe {
public:
    // The older importer screens' texts by default.
    explicit PreviaDanfe(GerenciadorDanfe gerenciador, TextosDanfe textos = TextosAnteriores());

    static TextosDanfe TextosAnteriores();

    // Asks the printout of the key, downloads it and returns the PDF file written (removed by no
    // one: the viewer may still read it). Raises core::Exception with the texts' message for a key
    // that is not one, an answer that is no address on the manager's host, a download that is not a
    // PDF; net::HttpError for a failed request.
    QString Baixa(const QString& chave) const;
    // Baixa, then `abre` opens the file.
    void Mostra(const QString& chave) const;

    std::chrono::milliseconds tempoLimite{30000};
    std::function<void()> aoEsperar; // runs while a reply is awaited
    // Where the file is written; the system's temporary folder when empty.
    QString pasta;
    // The download carries the manager's headers too when it is on the manager's own scheme, host
    // and port; else (and on another port or scheme of its host) none.
    bool identificaDownload = false;
    // Opens the written file; the desktop's program by default.
    std::function<bool(const QString& arquivo)> abre;

private:
    GerenciadorDanfe m_gerenciador;
    TextosDanfe m_textos;
};

} // namespace xml_import
