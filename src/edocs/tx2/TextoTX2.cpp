/*
 * Turns rows of open queries into lines of text and gathers them in the order of the calls, since
 * the list is shared by the writing methods and nothing sorts it afterwards. Rows pass from the
 * block methods through Tags to Campo, where the rule for Null and empty values is applied once
 * for them. The free functions then work on finished lists: they join them into the stored text,
 * wrap them into a numbered batch, or save them on the document's row.
 */
#include "edocs/tx2/TextoTX2.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Linhas.h"

#include <QCryptographicHash>

#include <exception>

namespace edocs::tx2 {

namespace {
const QString kCRLF = QStringLiteral("\r\n");
}

// The caller tells "no line" from "empty value" by isNull, so a null string and an empty one must
// stay distinct here.
QString ValorTX2(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull())
        return {};
    const QString texto = text::JuntaLinhas(valor.toString());
    // An empty (or all-blank) text is still a value: "NAME=".
    return texto.isNull() ? QStringLiteral("") : texto;
}

void TextoTX2::Campo(const QString& nome, const QVariant& valor) {
    const QString texto = ValorTX2(valor);
    if (!texto.isNull())
        m_linhas.append(nome + QLatin1Char('=') + texto);
}

void TextoTX2::Tags(const db::DataSet& consulta) {
    Tags(consulta, {});
}

void TextoTX2::Tags(const db::DataSet& consulta, const QStringList& grafias) {
    const int colunas = consulta.FieldCount();
    if (colunas < 2)
        return;
    // Stops before the last column: a row of A, B and ID yields lines for A and B. Null is tested
    // on the field, because Campo receives just the string made from it.
    for (int i = 0; i < colunas - 1; ++i) {
        const db::Field& campo = consulta.Fields(i);
        if (campo.IsNull())
            continue;
        QString nome = campo.FieldName();
        for (const QString& grafia : grafias)
            if (grafia.compare(nome, Qt::CaseInsensitive) == 0) {
                nome = grafia;
                break;
            }
        Campo(nome, campo.AsString());
    }
}

void TextoTX2::Bloco(const QString& abre, const QString& fecha, const db::DataSet& consulta) {
    Bloco(abre, fecha, consulta, {});
}

// The markers are written even when the row yields no field, so a row of Nulls leaves an empty
// pair.
void TextoTX2::Bloco(const QString& abre, const QString& fecha, const db::DataSet& consulta,
                     const QStringList& grafias) {
    Linha(abre);
    Tags(consulta, grafias);
    Linha(fecha);
}

int TextoTX2::Blocos(const QString& abre, const QString& fecha, db::DataSet& consulta) {
    return Blocos(abre, fecha, consulta, {});
}

// Moves the query's cursor and leaves it past the last row. An empty query writes no markers and
// gives 0.
int TextoTX2::Blocos(const QString& abre, const QString& fecha, db::DataSet& consulta,
                     const QStringList& grafias) {
    int linhas = 0;
    for (consulta.First(); !consulta.Eof(); consulta.Next(), ++linhas)
        Bloco(abre, fecha, consulta, grafias);
    return linhas;
}

int TextoTX2::Partes(const QString& grupo, db::DataSet& consulta) {
    return Blocos(IncluirParte(grupo), SalvarParte(grupo), consulta);
}

int TextoTX2::IndiceDoCampo(const QString& nome) const {
    // The equals sign belongs to the prefix, so that a name does not match a longer one that
    // begins with it.
    const QString prefixo = nome + QLatin1Char('=');
    for (int i = 0; i < m_linhas.size(); ++i)
        if (m_linhas.at(i).startsWith(prefixo, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString TextoTX2::ValorDoCampo(const QString& nome) const {
    const int i = IndiceDoCampo(nome);
    // Skips the name and the equals sign: for "indIntermed_B25c=1" the name has 16 characters, so
    // the value starts at position 17.
    return i < 0 ? QString() : m_linhas.at(i).mid(nome.size() + 1);
}

QString TextoTX2::Texto() const {
    return TextoDasLinhas(m_linhas);
}

QString TextoDasLinhas(const QStringList& linhas) {
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + kCRLF;
    return texto;
}

// PostgreSQL does not take back a nextval on rollback, so numbers may have gaps and a call spends
// one even if the batch is never sent.
qint64 ProximoNumeroLote(db::Connection& conexao, const QString& sequencia) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(QStringLiteral("SELECT nextval(CAST(:SEQUENCIA AS regclass)) NUMERO"));
    q.ParamByName(QStringLiteral("SEQUENCIA")).SetAsString(sequencia);
    q.Open();
    return q.FieldByName(QStringLiteral("NUMERO")).AsLargeInt();
}

// The new text replaces the whole column. Because exceptions end here as false, a caller that
// needs the text stored must test the result.
bool GuardaArquivoTX2(db::Connection& conexao, ArquivoTX2 onde, core::Chave id, const QStringList& linhas) {
    try {
        db::UnitOfWork unidade(conexao);
        db::Query q(nullptr, &conexao);
        q.SQL().SetText(onde == ArquivoTX2::CTe
                            ? QStringLiteral("UPDATE XELPA_FIS.CTE SET ARQUIVO_TX2 = :TX2 WHERE ID_CTE = :ID")
                        : onde == ArquivoTX2::Cupom
                            ? QStringLiteral("UPDATE XELPA_PDV.CUPOM SET TXT2 = :TX2 WHERE ID_CUPOM = :ID")
                            : QStringLiteral("UPDATE XELPA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = :TX2 "
                                             "WHERE ID_NOTA_FISCAL = :ID"));
        q.ParamByName(QStringLiteral("TX2")).SetAsString(TextoDasLinhas(linhas));
        q.ParamByName(QStringLiteral("ID")).SetAsChave(id);
        q.ExecSQL();
        unidade.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString HashCSRT(const QString& csrt, const QString& chave) {
    if (csrt.isEmpty())
        return {};
    // The access key is trimmed but the code is not, so a blank around the code changes the hash.
    // Base64 is taken over the 20 raw bytes, not over their hexadecimal form, which gives 28
    // characters.
    const QByteArray dados = (csrt + chave.trimmed()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha1).toBase64());
}

// Blocks are copied unchanged, so they must already carry their markers. Two blocks of 3 lines
// with ignorarModo give 2 + 6 + 1 = 9 lines.
QStringList LinhasDoLote(qint64 numero, const std::vector<QStringList>& blocos, bool ignorarModo) {
    QStringList linhas{QStringLiteral("NumLote=") + QString::number(numero), QStringLiteral("Formato=tx2")};
    for (const QStringList& bloco : blocos)
        linhas.append(bloco);
    if (ignorarModo)
        linhas.append(QStringLiteral("ignorarmodo=true"));
    return linhas;
}

} // namespace edocs::tx2
