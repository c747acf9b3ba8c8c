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
#include "platform/pageprinter/ImpressoraPaginas.h"

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace pageprinter {

// The page settings and the printing calls are those of ImpressoraPaginas, the interface through
// which the layouts reach the caller's object.
class TRDprint : public QObject, public ImpressoraPaginas {
    Q_OBJECT
    Q_INTERFACES(pageprinter::ImpressoraPaginas)

public:
    enum class Saida { Impressora, Texto, Pdf, Memoria };

    explicit TRDprint(QObject* parent = nullptr);
    ~TRDprint() override;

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

    void Abrir() override;
    void Imp(int linha, int coluna, const QString& texto) override;
    void ImpF(int linha, int coluna, const QString& texto, Fontes fontes) override;
    void Novapagina() override;
    // The set-up dialog (printer or queue, copies, left margin).
    bool Setup() override;
    bool Fechar() override;
    void Descartar() override;

    bool Aberto() const { return m_aberto.has_value(); }
    // Documents delivered by this object, and the last one.
    int Entregues() const { return m_entregues; }
    const Documento* UltimoDocumento() const { return m_ultimo ? &*m_ultimo : nullptr; }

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
