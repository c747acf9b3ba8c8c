#pragma once
// The records of one NF-e in the pipe-delimited TXT import layout (schema 1.10 generation) and the
// file that holds a run's documents. Headless: the values come from the datasets of the origin's
// text sources, each field named by its column alias; the sources do all formatting, and the
// writer only places the values and chooses the records and groups.
//
// A record is its tag, each field followed by "|", then one carriage return; there is no line feed
// anywhere. The file is "NOTA FISCAL|" + count + "|" + CR and the documents' texts, in Windows-1252.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace db {
class DataSet;
}

namespace edocs {

// The longest extra observation text of a document (written at the end of record Z).
inline constexpr int kTamanhoObservacaoNFe = 4344;

// One document to write: the header row (its current record) and the datasets opened for it.
struct DocumentoNFe {
    const db::DataSet* nf = nullptr;      // Q_NF, on the document's row
    db::DataSet* itens = nullptr;         // Q_NFItem of the document, every row an item group
    db::DataSet* referenciadas = nullptr; // Q_NF_Referenciadas (origins "A", "DE", "DS"), or null
    db::DataSet* titulos = nullptr;       // Q_Titulo (origins "F", "A"), or null
    QString origem;                       // "F", "A", "DE", "DS", "FE", "ES", "EC"
    qint64 numero = 0;                    // the NF-e number of record B
    QString observacao;                   // the extra observation text (at most kTamanhoObservacaoNFe)
};

// What writing one document leaves besides its text.
struct TextoDocumentoNFe {
    QString texto;    // the records, accents taken out (TiraAcentos)
    QString romaneio; // "(Romaneio_n)" for origin "F", else empty: part of the file name
};

// The records A to Z of one document. An ICMS, PIS or COFINS situation code that the layout's
// tables do not list is written with the fields of the group the source chose for it (the tag
// "06" takes the origin and the code, like 40; "04" takes the code, like 07), so every record is
// terminated.
TextoDocumentoNFe MontaRegistrosNFe(const DocumentoNFe& documento);

// The stored text of one document: a one-document file, "NOTA FISCAL|1|" + CR + the text.
QString TextoArmazenadoNFe(const QString& textoDocumento);

// The file's text: "NOTA FISCAL|" + count + "|" + CR + the documents' texts, in Windows-1252.
QByteArray ConteudoArquivoNFe(int quantidade, const QString& textos);

// "NFe_" + lowest + "-" + highest + "_" + user + "_" + DDMMYYYYHHMMSS + romaneio + ".txt", the
// characters \ / : * ? " < > | taken out of the user and the romaneio text.
QString NomeArquivoNFe(qint64 menor, qint64 maior, const QString& usuario, const QDateTime& quando,
                       const QString& romaneio);

// Writes `conteudo` as the file `nome` in `pasta`: into a new file beside it, moved into place only
// once complete, so a failure leaves the old file (or none) and no half file. A failure raises
// " - Erro ao salvar o arquivo: " + name + CR + "Verifique se o caminho " + folder + " está
// acessível." + CR + the system's message. Returns the path written.
QString GravaArquivoNFe(const QString& pasta, const QString& nome, const QByteArray& conteudo);

} // namespace edocs
