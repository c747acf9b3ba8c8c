/*
 * Lets a test build document templates in the database and watch what would be opened or printed,
 * with no word processor running. SetUp starts a transaction and inserts two document groups, each
 * with a folder and a user entry; the test then adds a template and ties queries and parameters to
 * it by its id. A ProcessadorDeTeste takes the installed processor's place for as long as it
 * lives, and the test reads its lists afterwards.
 */
#pragma once
// The fixture of the template tests: a template folder that the test's login user may use, rows
// of the template tables made by the test, and a word processor that records what it is given.

#include "printing/modelos/ProcessadorTexto.h"

#include "OdtDeTeste.h"
#include "support/DbFixture.h"

#include <QDir>
#include <QTemporaryDir>

namespace testmodelos {

using namespace printing::modelos;

// Records what the roads hand to the word processor.
class ProcessadorDeTeste : public ProcessadorTexto {
public:
    // Keeps the processor it replaces so that the destructor can put it back. If several are alive
    // at once, they must go in the reverse order of their creation.
    ProcessadorDeTeste() { m_anterior = Instala(this); }
    ~ProcessadorDeTeste() override { Instala(m_anterior); }
    bool Disponivel() const override { return disponivel; }
    void Abre(const QStringList& d) override { abertos << d; }
    // The documents of all calls run together in one list, while the queue is added once per call:
    // printing two documents at once gives two entries in impressos and one in filas, so the two
    // lists do not match by index.
    void Imprime(const QStringList& d, const QString& fila, int) override {
        impressos << d;
        filas << fila;
    }
    bool disponivel = true;
    QStringList abertos, impressos, filas;

private:
    ProcessadorTexto* m_anterior;
};

// Parametro writes for this template only and Consulta does so by default, so a test that uses
// them creates its template under this id.
constexpr qint64 kModelo = 880001;

class ModeloDocumentoTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // Nothing of a test is committed: every unit of work takes a savepoint of this transaction.
        Db().StartTransaction();
        Sql("INSERT INTO xelpa.grupo_documento (id_grupo_documento) VALUES (880001), (880002)");
        Sql("INSERT INTO xelpa.grupo_documento_pasta (id_grupo_documento_pasta, id_grupo_documento)"
            " VALUES (880001, 880001), (880002, 880002)");
        // The first group goes to whichever role the tests connect as, written in capitals; the
        // second is entered under '%' and not under a name.
        Sql("INSERT INTO xelpa.grupo_documento_usuario (id_grupo_documento, usuario)"
            " VALUES (880001, upper(session_user)), (880002, '%')");
        QDir(pasta.path()).mkpath(QStringLiteral("."));
    }
    // The content travels as base64 because a document is binary and could not stand in an SQL
    // text literal as it is.
    void Modelo(qint64 id, const QString& tipo, const QString& arquivo, const QByteArray& conteudo,
                int pastaModelo = 880001) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa.modelo_documento (id_modelo_documento, descricao, tipo, nome_arquivo,"
                " modelo, id_grupo_documento_pasta) VALUES (%1, 'Modelo %1', '%2', '%3', decode('%4', "
                "'base64'), %5)")
                .arg(id)
                .arg(tipo, arquivo, QString::fromLatin1(conteudo.toBase64()))
                .arg(pastaModelo));
    }
    // Quotes in the query are doubled to fit the literal, so ='A' is sent as =''A''. The master
    // goes in without quotes: it is either the word NULL or the id of another query.
    void Consulta(qint64 idq, const QString& nome, const QString& sql, const QString& master = "NULL",
                  int pesquisa = 0, qint64 modelo = kModelo) {
        QString texto = sql;
        texto.replace("'", "''");
        Sql(QStringLiteral(
                "INSERT INTO xelpa.modelo_documento_query (id_modelo_documento_query, id_modelo_documento,"
                " nome, comando_sql, id_query_master, pesquisa) VALUES (%1, %2, '%3', '%4', %5, %6)")
                .arg(idq)
                .arg(modelo)
                .arg(nome, texto, master)
                .arg(pesquisa));
    }
    void Parametro(const QString& nome, const QString& tipo, const QString& padrao, int ordem,
                   int interno = 0) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa.modelo_documento_parametro (id_modelo_documento, nome, label, tipo,"
                " valor_default, tamanho, ordem, pesquisa_descricao, parametro_interno)"
                " VALUES (%1, '%2', '%2:', '%3', '%4', 120, %5, 0, %6)")
                .arg(kModelo)
                .arg(nome, tipo, padrao)
                .arg(ordem)
                .arg(interno));
    }
    // The VALOR field is cut in two by a span, "<<VAL" inside and "OR>>" outside, so it is found
    // only by code that joins the pieces of a paragraph. NOME also stands in the page header,
    // which is kept in styles.xml and not in content.xml.
    QByteArray OdtContrato() {
        return testmodelos::Odt(
            "<text:p>Contrato de &lt;&lt;NOME&gt;&gt;</text:p>"
            "<text:p>Valor: <text:span>&lt;&lt;VAL</text:span>OR&gt;&gt; em &lt;&lt;DATA&gt;&gt;</text:p>",
            "Contrato &lt;&lt;NOME&gt;&gt;");
    }
    QTemporaryDir pasta;
};

} // namespace testmodelos
