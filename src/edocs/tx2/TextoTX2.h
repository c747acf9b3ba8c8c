#pragma once
// The TX2 text the document manager takes: name=value lines framed by markers, and the batch
// around the documents. One writer for every document kind (NF-e, CT-e, MDF-e, NFC-e, RPS): a
// builder says which tag rows and markers go in which order; the writer alone knows the line rule.
//
// Line rule: a field is "NAME=value". A Null value writes no line; a value of blanks only writes
// "NAME=" and nothing after it; a value of several lines becomes one (each line trimmed, joined by
// one blank, the whole trimmed). No other formatting or escaping: the tag queries deliver every
// value in the layout's form. Every line of the text, the last included, ends with CR LF.

#include "platform/core/Chave.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {
class Connection;
class DataSet;
} // namespace db

namespace edocs::tx2 {

// Markers of a document, of an item, of a repeatable group and of a billing block.
inline const QString kIncluir = QStringLiteral("INCLUIR");
inline const QString kSalvar = QStringLiteral("SALVAR");
inline const QString kIncluirItem = QStringLiteral("INCLUIRITEM");
inline const QString kSalvarItem = QStringLiteral("SALVARITEM");
inline const QString kIncluirCobranca = QStringLiteral("INCLUIRCOBRANCA");
inline const QString kSalvarCobranca = QStringLiteral("SALVARCOBRANCA");
inline QString IncluirParte(const QString& grupo) {
    return QStringLiteral("INCLUIRPARTE=") + grupo;
}
inline QString SalvarParte(const QString& grupo) {
    return QStringLiteral("SALVARPARTE=") + grupo;
}

// The text of one value by the line rule; a null string for a Null value (no line).
QString ValorTX2(const QVariant& valor);

// The lines of one document (or of a batch) being built.
class TextoTX2 {
public:
    // A line as it stands: a marker, or a line a builder composes ("nDraw_I51=" + number).
    void Linha(const QString& linha) { m_linhas.append(linha); }
    // One field by the line rule.
    void Campo(const QString& nome, const QVariant& valor);
    // The current row of an open tag query: every column but the last (the query's key, which
    // never becomes a line), each named as the query reports it. A query of fewer than two columns
    // writes nothing.
    void Tags(const db::DataSet& consulta);
    // The same, each column named as spelt in `grafias` when one of them is its name but for
    // letter case: the database reports an all-lower-case name in upper case, and a layout whose
    // ids are in lower case (the CT-e's "versao_2") needs its own spelling back.
    void Tags(const db::DataSet& consulta, const QStringList& grafias);
    // The current row of `consulta` between two markers.
    void Bloco(const QString& abre, const QString& fecha, const db::DataSet& consulta);
    void Bloco(const QString& abre, const QString& fecha, const db::DataSet& consulta,
               const QStringList& grafias);
    // Every row of `consulta` from its first, each between INCLUIRPARTE=grupo and
    // SALVARPARTE=grupo; the number of rows.
    int Partes(const QString& grupo, db::DataSet& consulta);
    // Every row of `consulta` from its first, each between two markers; the number of rows.
    int Blocos(const QString& abre, const QString& fecha, db::DataSet& consulta);
    int Blocos(const QString& abre, const QString& fecha, db::DataSet& consulta, const QStringList& grafias);

    // The position of the first field line of that name (letter case ignored), or -1.
    int IndiceDoCampo(const QString& nome) const;
    // The value written in the first field line of that name; a null string when there is none.
    QString ValorDoCampo(const QString& nome) const;
    void Remove(int indice) { m_linhas.removeAt(indice); }

    const QStringList& Linhas() const { return m_linhas; }
    void Acrescenta(const QStringList& linhas) { m_linhas.append(linhas); }
    bool Vazio() const { return m_linhas.isEmpty(); }
    // Every line followed by CR LF.
    QString Texto() const;

private:
    QStringList m_linhas;
};

// Lines as TX2 text: every line followed by CR LF.
QString TextoDasLinhas(const QStringList& linhas);

// The next batch number of a document kind's sequence (the NF-e's by default).
qint64 ProximoNumeroLote(db::Connection& conexao,
                         const QString& sequencia = QStringLiteral("xelpa_nfe.sq_numero_lote"));

// Where a document's text is kept: XELPA_NFE.NOTA_FISCAL or XELPA_FIS.CTE, column ARQUIVO_TX2, or
// a point-of-sale coupon's XELPA_PDV.CUPOM.TXT2.
enum class ArquivoTX2 { NotaFiscal, CTe, Cupom };
// Stores the lines as TX2 text on the document's row, in a unit of work of its own (a savepoint
// inside the caller's). Never raises: a failed store leaves the old text and answers false.
bool GuardaArquivoTX2(db::Connection& conexao, ArquivoTX2 onde, core::Chave id, const QStringList& linhas);

// The technical responsible's hash: Base64 of the SHA-1 of the CSRT code followed by the access
// key (trimmed); empty without a code.
QString HashCSRT(const QString& csrt, const QString& chave);

// A batch: "NumLote=" + number, "Formato=tx2", the documents' blocks in order and, when one
// document is sent again on its own, a last line "ignorarmodo=true".
QStringList LinhasDoLote(qint64 numero, const std::vector<QStringList>& blocos, bool ignorarModo = false);

} // namespace edocs::tx2
