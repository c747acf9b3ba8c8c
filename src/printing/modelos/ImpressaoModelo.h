#pragma once
// The roads of a document template: a report template to the preview, the printer or a PDF file,
// and a word-processor document filled once per master row, shown, printed or converted to PDF
// through the word processor (ProcessadorTexto). The print dialog and the screenless entries
// call these with the parameter values; the messages are the system's.

#include "printing/modelos/ModeloDocumento.h"

#include <QStringList>

class QWidget;

namespace printing::modelos {

enum class Estrada { Visualiza, Imprime };

inline const QString kProcessoConcluido = QStringLiteral("Processo Concluído!");
inline const QString kSemProcessador =
    QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!\r"
                   "Verifique a instalação do Microsoft Office ou OpenOffice");
inline const QString kModeloInacessivel =
    QStringLiteral("Não foi possível acessar o modelo do OpenOffice.\r\nVerifique se existe layout do modelo "
                   "cadastrado ou se o mesmo não está sendo visualizado!");
inline const QString kProblemasModelo =
    QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!");

// Writes a document's bytes, replacing the file; raises with a message.
void GravaArquivo(const QString& arquivo, const QByteArray& bytes);

// The folder where the documents of the templates are written.
QString PastaDocumentos();

// The documents of one run of a word-processor template, written into `pasta`: the template's own
// file when it has no master query; otherwise one filled copy per row of each master query, in
// order (the template's base name followed by the document's number, 0 first). A master query
// without rows gives none.
QStringList GeraDocumentosTexto(const Modelo& modelo, DadosModelo& dados, const QString& pasta);

// Views or prints the allowed template `id` with the panel's values: "R" through the report
// engine, any other type through the word processor. Failures are shown, never raised.
void ExecutaModelo(qint64 id, const ValoresParametros& valores, Estrada estrada, QWidget* parent = nullptr);

// A report template's report over the data of a run: to the preview, or to the printer (asked for
// when `pergunta`, else the default printer). Raises with a message.
void EstradaRelatorio(const Modelo& modelo, DadosModelo& dados, Estrada estrada, bool pergunta = true);

// PDF files of the template: one for a report template, one per document of a word-processor one.
// Raises with a message; for callers without a screen.
QStringList PdfsDoModelo(qint64 id, const ValoresParametros& valores, const QString& pasta);

// The screenless entries: the values handed in by name are kept only for the template's visible
// parameters that have an input (names of no parameter are ignored), as the panel would take
// them; then the template's road. A template the user may not use is refused with the panel's
// warning.
void VisualizaDocumentoSemTela(qint64 id, const ValoresParametros& params, QWidget* parent = nullptr);
void ImprimeDocumentoSemTela(qint64 id, const ValoresParametros& params, QWidget* parent = nullptr);
// The values of `params` that the panel of the template would take.
ValoresParametros ValoresDoPainel(qint64 id, const ValoresParametros& params);

inline const QString kDocumentoNaoLocalizado =
    QStringLiteral("Atenção! Documento não localizado. Por favor verifique.");

} // namespace printing::modelos
