#pragma once
// The word processor of the document templates: LibreOffice (Debian's writer package) run
// headless for the PDF of a filled document, CUPS (lp, lpstat) for its print and its queue, and
// the desktop's own program for viewing. Tests install a processor of their own.

#include <QString>
#include <QStringList>

namespace printing::modelos {

class ProcessadorTexto {
public:
    virtual ~ProcessadorTexto();
    // True when documents can be converted (soffice is installed).
    virtual bool Disponivel() const;
    // The PDF of a document, written beside it; raises with a message on failure.
    virtual QString ParaPdf(const QString& documento);
    // Shows the documents to the user.
    virtual void Abre(const QStringList& documentos);
    // Prints the documents on a CUPS queue and waits, 500 ms at a time, until the queue is empty.
    virtual void Imprime(const QStringList& documentos, const QString& fila, int copias);
    // Jobs waiting in a CUPS queue (0 when it cannot be read).
    virtual int TrabalhosNaFila(const QString& fila) const;

    // The processor in use; Instala(null) goes back to LibreOffice. Returns the previous one.
    static ProcessadorTexto& Atual();
    static ProcessadorTexto* Instala(ProcessadorTexto* processador);
};

} // namespace printing::modelos
