/*
 * Collects texts placed by line and column into a document held in memory and, when it is closed,
 * turns that document into a text file, a PDF, painted pages or raw printer bytes. Abrir starts an
 * empty document, ImpF appends to its last page, and Fechar takes it out of m_aberto, works out
 * its margin and passes it to entrega, which branches on Destino. Nothing leaves the object before
 * Fechar, so errors while texts are being placed cost no paper. Calls that need an open document
 * throw when m_aberto is empty.
 */
#include "RDprint.h"

#include "platform/core/Exception.h"
#include "platform/ui/ModalRunner.h"

#include "ui_TRDprintSetup.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QMetaClassInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>

namespace pageprinter {

TRDprint::TRDprint(QObject* parent)
    : QObject(parent) {
    setObjectName(QStringLiteral("RDprint"));
}

TRDprint::~TRDprint() = default;

// The new document replaces one that is still open, whose texts are dropped. It starts with one
// page because ImpF writes to paginas.back(), which needs a page to exist.
void TRDprint::Abrir() {
    Documento doc;
    doc.fonte = FonteTamanhoPadrao;
    doc.colunas = TamanhoQteColunas;
    doc.linhas = TamanhoQteLinhas;
    doc.espacamento = TamanhoQteLPP;
    doc.paginas.emplace_back();
    m_aberto = std::move(doc);
}

void TRDprint::Imp(int linha, int coluna, const QString& texto) {
    ImpF(linha, coluna, texto, normal);
}

void TRDprint::ImpF(int linha, int coluna, const QString& texto, Fontes fontes) {
    if (!m_aberto)
        throw core::Exception(QStringLiteral("Nenhum documento aberto na impressora."));
    // The range is checked before the empty text is skipped, so an empty text at a bad position
    // throws as well. Lines and columns count from 1: on a page of 66 lines, 66 passes and 67
    // throws.
    if (linha < 1 || linha > m_aberto->linhas || coluna < 1)
        throw core::Exception(
            QStringLiteral("Texto \"%1\" fora da página: linha %2, coluna %3 (página de %4 linhas).")
                .arg(texto)
                .arg(linha)
                .arg(coluna)
                .arg(m_aberto->linhas));
    if (texto.isEmpty())
        return;
    m_aberto->paginas.back().textos.push_back(Texto{linha, coluna, texto, fontes});
}

void TRDprint::Novapagina() {
    if (!m_aberto)
        throw core::Exception(QStringLiteral("Nenhum documento aberto na impressora."));
    m_aberto->paginas.emplace_back();
}

bool TRDprint::Setup() {
    QDialog dialogo(m_janela);
    Ui::TRDprintSetup tela;
    tela.setupUi(&dialogo);
    tela.Botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    tela.Botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancela"));
    tela.CbImpressora->addItems(QPrinterInfo::availablePrinterNames());
    tela.CbImpressora->setCurrentText(Impressora.isEmpty() ? QPrinterInfo::defaultPrinterName() : Impressora);
    tela.SpCopias->setValue(std::max(Copias, 1));
    // The margin is read back from the control, which may round it or limit it to its own range.
    // Comparing with the value read back keeps such rounding from passing for a change made by the
    // user.
    tela.SpMargem->setValue(MargemEsquerdaEfetivaMm());
    const double margemMostrada = tela.SpMargem->value();
    if (ui::ShowModal(&dialogo) != QDialog::Accepted)
        return false;
    Impressora = tela.CbImpressora->currentText().trimmed();
    Copias = tela.SpCopias->value();
    // A margin left as shown keeps following the destination's default.
    if (tela.SpMargem->value() != margemMostrada)
        MargemEsquerdaMm = tela.SpMargem->value();
    return true;
}

double TRDprint::MargemEsquerdaEfetivaMm() const {
    // Zero is a margin set on purpose; just a negative value asks for the destination's default.
    if (MargemEsquerdaMm >= 0)
        return MargemEsquerdaMm;
    const bool spooler = Destino == Saida::Impressora && (UsaGerenciadorImpr || OpcoesPreview.Preview);
    return spooler ? kMargemEsquerdaSpoolerMm : 0;
}

bool TRDprint::Fechar() {
    if (!m_aberto)
        throw core::Exception(QStringLiteral("Nenhum documento aberto na impressora."));
    // The document is moved out before delivery, so it is closed whatever comes next: after an
    // exception or a refused preview, a new Abrir is needed. m_ultimo and m_entregues change only
    // once delivery has succeeded.
    Documento doc = std::move(*m_aberto);
    m_aberto.reset();
    // Novapagina after the last page leaves an empty page that is no part of the document.
    if (doc.paginas.size() > 1 && doc.paginas.back().textos.empty())
        doc.paginas.pop_back();
    // Documento holds the margin in inches: 5 mm becomes about 0.197.
    doc.margemEsquerda = Destino == Saida::Texto ? 0 : MargemEsquerdaEfetivaMm() / 25.4;
    if (!entrega(doc))
        return false;
    m_ultimo = std::move(doc);
    ++m_entregues;
    return true;
}

void TRDprint::Descartar() {
    m_aberto.reset();
}

// Failures throw; false means that the user closed the preview without printing.
bool TRDprint::entrega(const Documento& doc) {
    switch (Destino) {
    case Saida::Memoria:
        return true;
    case Saida::Texto: {
        // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
        // leaves an existing file as it was.
        QSaveFile arquivo(Arquivo);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(PaginasTexto(doc)) < 0 || !arquivo.commit())
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(Arquivo));
        return true;
    }
    case Saida::Pdf:
        GravaPdf(doc, Arquivo);
        return true;
    case Saida::Impressora:
        if (UsaGerenciadorImpr || OpcoesPreview.Preview)
            return imprimeNoSpooler(doc);
        enviaBruto(doc);
        return true;
    }
    return false;
}

bool TRDprint::imprimeNoSpooler(const Documento& doc) {
    QPrinter impressora(QPrinter::HighResolution);
    if (!Impressora.isEmpty())
        impressora.setPrinterName(Impressora);
    impressora.setCopyCount(std::max(Copias, 1));
    impressora.setFullPage(true);
    impressora.setPageSize(QPageSize(QSizeF(doc.Largura(), doc.Altura()), QPageSize::Inch,
                                     QStringLiteral("Formulário"), QPageSize::ExactMatch));
    if (OpcoesPreview.Preview) {
        QPrintPreviewDialog preview(&impressora, m_janela);
        preview.setObjectName(QStringLiteral("RDprintPreview"));
        // The dialog asks for painting again whenever it needs the pages, so the handler paints
        // from the unchanged document. Capturing it by reference holds because ShowModal returns
        // before doc goes out of scope.
        connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                [&doc](QPrinter* p) { PintaDocumento(*p, doc); });
        // The preview prints through its own print button, which accepts it; closed, it printed nothing.
        return ui::ShowModal(&preview) == QDialog::Accepted;
    }
    PintaDocumento(impressora, doc);
    return true;
}

void TRDprint::enviaBruto(const Documento& doc) {
    QStringList argumentos{QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-n"),
                           QString::number(std::max(Copias, 1))};
    if (!Impressora.isEmpty())
        argumentos << QStringLiteral("-d") << Impressora;
    QProcess lp;
    lp.start(QStringLiteral("lp"), argumentos);
    QString erro;
    if (!lp.waitForStarted(10000))
        erro = lp.errorString();
    else {
        lp.write(EscP(doc));
        // lp reads the document from its standard input and needs the end of input to finish;
        // without this the wait below would run to its limit of 60 seconds.
        lp.closeWriteChannel();
        if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
            erro = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
    }
    if (!erro.isNull())
        throw core::Exception(QStringLiteral("Não foi possível enviar o documento à impressora %1.\n%2")
                                  .arg(Impressora.isEmpty() ? QStringLiteral("padrão") : Impressora, erro));
}

} // namespace pageprinter
