#pragma once
// The printout (DANFE) of an imported NF-e as the document manager renders it: the manager is asked
// for the printout of the access key and answers with the address of the rendered PDF, which is
// downloaded into a file of its own in the temporary folder and opened with the desktop's PDF
// program.
//
// The manager's answer is outside input: it is followed only when it is an http or https address
// on the manager's own host, and the download is kept only when it is a PDF. Nothing else is ever
// fetched or opened. The key sent is checked first (44 characters, letters only upper case).

#include "platform/net/Http.h"

#include <QList>
#include <QString>
#include <chrono>
#include <functional>

namespace xml_import {

// The document manager the printout is asked from: its address (scheme, host and port) and the
// headers its requests carry (its identification); the download of the PDF carries none of them.
struct GerenciadorDanfe {
    QString endereco;
    QList<net::HttpHeader> cabecalhos;
};

class PreviaDanfe {
public:
    explicit PreviaDanfe(GerenciadorDanfe gerenciador)
        : m_gerenciador(std::move(gerenciador)) {}

    // Asks the printout of the key, downloads it and returns the PDF file written (removed by no
    // one: the viewer may still read it). Raises core::Exception with the user's message for a key
    // that is not one, an answer that is no address on the manager's host, a download that is not a
    // PDF; net::HttpError for a failed request.
    QString Baixa(const QString& chave) const;
    // Baixa, then the desktop opens the file.
    void Mostra(const QString& chave) const;

    std::chrono::milliseconds tempoLimite{30000};
    std::function<void()> aoEsperar; // runs while a reply is awaited
    // Where the file is written; the system's temporary folder when empty.
    QString pasta;

private:
    GerenciadorDanfe m_gerenciador;
};

} // namespace xml_import
