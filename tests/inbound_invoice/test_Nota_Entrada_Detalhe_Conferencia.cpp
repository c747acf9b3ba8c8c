/*
 * Sets up invoice rows for the tests by SQL and opens and leaves the editor on them. NovaNota
 * returns the key that the other helpers take, so it runs first; Titulo also reads that header row
 * to fill its own. Scripts of several statements go through Comandos, which cuts them up and
 * passes each piece to Sql. Arguments are pasted into the statement text as they are, so a quote
 * inside one must already be doubled.
 */
#include "test_Nota_Entrada_Detalhe_Conferencia.h"

#include "platform/ui/ScriptedDialogs.h"

#include <QDialog>
#include <QToolButton>
#include <gtest/gtest.h>

namespace conferencia {

// The key is drawn before the script runs because the header, its items and the caller all need
// the same value.
int ConferenciaTest::NovaNota(const QString& situacao) {
    const int chave = Scalar(QStringLiteral("SELECT nextval('xelpa_mat.sq_nota_entrada')")).toInt();
    // Copying through a temporary table carries over the columns not named here. nextval runs once
    // per item row, so the items get keys of their own, and key 1234 gives invoice number 601234.
    // Each DROP frees the name copia for the second copy and for the next call.
    Comandos(QStringLiteral(R"(
CREATE TEMP TABLE copia AS SELECT * FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 8;
UPDATE copia SET sequencial_nota_entrada = %1, situacao = '%2', nota_entrada = 600000 + %1,
       chave_acesso_nfe = NULL, id_nota_fiscal = NULL, data_baixa_divergencia = NULL,
       usuario_baixa_divergencia = NULL, justificativa_baixa_divergen = NULL, importada = 0, origem = 'M',
       importacao_tramonel_api = NULL, data_emissao = coalesce(data_emissao, data_entrada);
INSERT INTO xelpa_mat.nota_entrada SELECT * FROM copia;
DROP TABLE copia;
CREATE TEMP TABLE copia AS SELECT * FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = 8;
UPDATE copia SET sequencial_item_entrada = nextval('xelpa_mat.sq_item_entrada'), sequencial_nota_entrada = %1;
INSERT INTO xelpa_mat.item_entrada SELECT * FROM copia;
DROP TABLE copia)")
                 .arg(chave)
                 .arg(situacao));
    return chave;
}

// The argument origem lands in the column tipo_divergencia. The three strings go into one arg
// call, so a percent sign inside one is not taken for a place marker.
void ConferenciaTest::Divergencia(int nota, const char* tipo, const char* situacao, const char* origem) {
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, "
            "sequencial_nota_entrada, tipo, situacao, tipo_divergencia, descricao, valor_a, valor_b) "
            "VALUES (nextval('xelpa_mat.sq_nota_entrada_divergencia'), %1, '%2', '%3', '%4', "
            "'Preço unitário difere da ordem de compra', 10.50, 12.00)")
            .arg(nota)
            .arg(QLatin1String(tipo), QLatin1String(situacao), QLatin1String(origem)));
}

int ConferenciaTest::Titulo(int nota, const QString& origem, const QString& valor) {
    // The key is the highest one plus one, and 1 on an empty table.
    const int chave =
        Scalar(QStringLiteral(
                   "SELECT coalesce(max(sequencial_titulo_pagar), 0) + 1 FROM xelpa_fin.titulo_pagar"))
            .toInt();
    // Company, supplier and issue date come from the invoice, so an unknown nota inserts no row
    // although a key is still returned. Invoice 8 with key 15 gets the number '8/15'. valor is
    // pasted unquoted and must be a number with a decimal point.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
            "codigo_fornecedor, sequencial_nota_entrada, numero_titulo, origem, valor, data_emissao, "
            "data_vencimento, codigo_indice) SELECT %1, n.codigo_empresa, n.codigo_fornecedor, %2, "
            "'%2/' || %1, '%3', %4, n.data_emissao, date '2026-12-30', 1 FROM xelpa_mat.nota_entrada n "
            "WHERE n.sequencial_nota_entrada = %2")
            .arg(chave)
            .arg(nota)
            .arg(origem, valor));
    return chave;
}

// Only a bare $$ protects semicolons, so a quoted text in the script must not contain one.
void ConferenciaTest::Comandos(const QString& sql) {
    QString atual;
    bool corpo = false;
    for (int i = 0; i < sql.size(); ++i) {
        if (sql.mid(i, 2) == QLatin1String("$$")) {
            corpo = !corpo;
            atual += QStringLiteral("$$");
            // Skips the second dollar sign, which would otherwise be appended once more.
            ++i;
            continue;
        }
        if (sql[i] == QLatin1Char(';') && !corpo) {
            if (!atual.trimmed().isEmpty())
                Sql(atual);
            atual.clear();
            continue;
        }
        atual += sql[i];
    }
    // The last statement needs no closing semicolon; the script of RecusaNoServidor ends without
    // one.
    if (!atual.trimmed().isEmpty())
        Sql(atual);
}

// The condition is joined with AND, so one that contains OR needs its own parentheses. The message
// is a RAISE format, where a literal percent sign must be doubled.
void ConferenciaTest::RecusaNoServidor(const char* nome, int nota, const char* condicao,
                                       const char* mensagem) {
    Comandos(QStringLiteral(R"(
CREATE FUNCTION public.%1() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF %3 AND NEW.sequencial_nota_entrada = %2 THEN
    RAISE EXCEPTION '%4';
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER %1 BEFORE UPDATE ON xelpa_mat.nota_entrada FOR EACH ROW EXECUTE FUNCTION public.%1())")
                 .arg(QLatin1String(nome))
                 .arg(nota)
                 .arg(QString::fromUtf8(condicao), QString::fromUtf8(mensagem)));
}

// coluna is pasted as SQL, so an expression over the header row works as well as a name.
QString ConferenciaTest::Coluna(int nota, const char* coluna) {
    return Scalar(QStringLiteral("SELECT %1 FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %2")
                      .arg(QLatin1String(coluna))
                      .arg(nota));
}

testsupport::RowPicture ConferenciaTest::Foto() {
    return testsupport::RowPicture(
        {QStringLiteral("xelpa_mat.nota_entrada"), QStringLiteral("xelpa_mat.nota_entrada_divergencia"),
         QStringLiteral("xelpa_mat.aprovacao_divergencia_workflow"),
         QStringLiteral("xelpa_ven.lote_devolucao"), QStringLiteral("xelpa_ven.recepcao_produto"),
         QStringLiteral("xelpa_fin.titulo_pagar"), QStringLiteral("xelpa_nfe.historico_manifesto"),
         QStringLiteral("xelpa_mat.integracao_saida")});
}

void ConferenciaTest::Altera(int nota, const std::function<void()>& driver) {
    EditorDemoTest::Altera(nota, [&](QDialog&) { driver(); });
}

// The question comes up during the click, so its answer is queued first, and only when there are
// changes to ask about.
void ConferenciaTest::Sai() {
    if (lista->Q_Nota_Entrada->Modified())
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
    editor->B_Sair->click();
}

} // namespace conferencia
