#pragma once
// The page printer as a layout sees it: the page settings and the calls of the character-grid
// printer (TRDprint). Declared once here, so that the host's printer object serves the module's
// layouts: the host and the module each link their own copy of TRDprint, and a layout reaches the
// caller's object only through this interface, found with qobject_cast by the interface's id.
// The id carries the interface's version: raise it whenever a member here changes, so that a
// module and a host built from different versions refuse each other's object rather than misread
// it.

#include "platform/pageprinter/Documento.h"

#include <QObject>
#include <QString>

namespace pageprinter {

class ImpressoraPaginas {
public:
    virtual ~ImpressoraPaginas() = default;

    // Page settings, read by Abrir.
    Tamanho FonteTamanhoPadrao = Tamanho::S10cpp;
    int TamanhoQteColunas = 80;
    int TamanhoQteLinhas = 66;
    Espacamento TamanhoQteLPP = Espacamento::Seis;
    // Print through the operating system's spooler (painted pages) instead of raw bytes.
    bool UsaGerenciadorImpr = false;
    struct {
        bool Preview = false;
    } OpcoesPreview;
    // The caller's free integer (the layouts remember the set-up dialog in it).
    int Tag = 0;

    // Begins a document with the current settings (an open one is discarded).
    virtual void Abrir() = 0;
    // Puts a text at a line and column (from 1) of the current page.
    virtual void Imp(int linha, int coluna, const QString& texto) = 0;
    virtual void ImpF(int linha, int coluna, const QString& texto, Fontes fontes) = 0;
    // Ends the current page and starts the next; the last page left empty is not printed.
    virtual void Novapagina() = 0;
    // The set-up dialog; false when cancelled, which changes nothing.
    virtual bool Setup() = 0;
    // Ends the document and delivers it; false when the user closed the preview without printing
    // (nothing was delivered). Raises when delivery fails (the document is dropped).
    virtual bool Fechar() = 0;
    // Drops the open document without delivering anything.
    virtual void Descartar() = 0;

    // The caller's printer object as a page printer, or null when it is none (or of another
    // version of this interface).
    static ImpressoraPaginas* DoChamador(QObject* objeto);

protected:
    ImpressoraPaginas() = default;
    ImpressoraPaginas(const ImpressoraPaginas&) = default;
    ImpressoraPaginas& operator=(const ImpressoraPaginas&) = default;
};

} // namespace pageprinter

#define XELPA_IMPRESSORA_PAGINAS_IID "xelpa.pageprinter.ImpressoraPaginas/4"
Q_DECLARE_INTERFACE(pageprinter::ImpressoraPaginas, XELPA_IMPRESSORA_PAGINAS_IID)

namespace pageprinter {

inline ImpressoraPaginas* ImpressoraPaginas::DoChamador(QObject* objeto) {
    return qobject_cast<ImpressoraPaginas*>(objeto);
}

} // namespace pageprinter
