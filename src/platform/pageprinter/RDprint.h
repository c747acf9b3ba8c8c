#pragma once
// The character-grid page printer of the dot-matrix layouts (TRDprint). A layout sets the page
// (default size, columns, lines, lines an inch), opens a document (Abrir), places texts by line and
// column (Imp, ImpF), ends pages (Novapagina) and hands the document over (Fechar). Only Fechar
// delivers: a document that is discarded (Descartar, a new Abrir, the object's destruction)
// leaves nothing anywhere, so a refused print never reaches the fiscal stationery half done.
//
// Where Fechar delivers is the caller's choice (Destino): a text file, a PDF file, memory (tests),
// or a printer: through the spooler in a fixed-pitch font when UsaGerenciadorImpr is set (with the
// preview first when OpcoesPreview.Preview is set), else as raw ESC/P bytes to a CUPS queue. A
// preview that the user closes without printing delivers nothing, and Fechar says so.

#include "platform/pageprinter/Documento.h"

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace pageprinter {

class TRDprint : public QObject {
    Q_OBJECT
    // Raised when the object's layout changes: the module checks it on the caller's object.
    Q_CLASSINFO("InterfaceImpressora", "3")

public:
    enum class Saida { Impressora, Texto, Pdf, Memoria };

    explicit TRDprint(QObject* parent = nullptr);
    ~TRDprint() override;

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

    // Where Fechar delivers: the file of Texto and Pdf, the printer or queue of Impressora (empty:
    // the system's default printer).
    Saida Destino = Saida::Impressora;
    QString Arquivo;
    QString Impressora;
    int Copias = 1;
    // Blank paper left of column 1, in millimetres, on painted pages (PDF, preview, spooler) and raw
    // pages. Below 0, the default: kMargemEsquerdaSpoolerMm on a printer through the spooler, whose
    // printable area does not start at the paper's edge; none on a PDF file or a raw queue (a
    // dot-matrix printer starts at its own margin).
    double MargemEsquerdaMm = -1;
    static constexpr double kMargemEsquerdaSpoolerMm = 5;
    // The margin Fechar applies with the current destination, in millimetres.
    double MargemEsquerdaEfetivaMm() const;

    // Begins a document with the current settings (an open one is discarded).
    void Abrir();
    // Puts a text at a line and column (from 1) of the current page.
    void Imp(int linha, int coluna, const QString& texto);
    void ImpF(int linha, int coluna, const QString& texto, Fontes fontes);
    // Ends the current page and starts the next; the last page left empty is not printed.
    void Novapagina();
    // The set-up dialog (printer or queue, copies, left margin); false when cancelled, which changes
    // nothing.
    bool Setup();
    // Ends the document and delivers it; false when the user closed the preview without printing
    // (nothing was delivered). Raises when delivery fails (the document is dropped).
    bool Fechar();
    // Drops the open document without delivering anything.
    void Descartar();

    bool Aberto() const { return m_aberto.has_value(); }
    // Documents delivered by this object, and the last one.
    int Entregues() const { return m_entregues; }
    const Documento* UltimoDocumento() const { return m_ultimo ? &*m_ultimo : nullptr; }

    // The caller's printer object as a page printer, or null when it is none (or of another build:
    // the host and the module each hold this class, compiled from the same sources).
    static TRDprint* DoChamador(QObject* objeto);

    // The set-up dialog's parent.
    void SetJanela(QWidget* janela) { m_janela = janela; }

private:
    bool entrega(const Documento& doc);
    bool imprimeNoSpooler(const Documento& doc);
    void enviaBruto(const Documento& doc);

    std::optional<Documento> m_aberto;
    std::optional<Documento> m_ultimo;
    int m_entregues = 0;
    QWidget* m_janela = nullptr;
};

} // namespace pageprinter
