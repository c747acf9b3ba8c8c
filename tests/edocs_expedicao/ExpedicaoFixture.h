/*
 * Seeds the rows an expedition send reads and gives tests the helpers to complete them. SetUp
 * inserts invoices, addresses and the e-mail text but no layout and no customer, so a test adds
 * those with Layout and Cliente before it runs the code under test. Registro supplies the log
 * callback, which fills linhas and cores for the test to check afterwards.
 */
#pragma once
// A database of its own (the notifications commit) with company 9901, its e-mail text and sender,
// customer entity 501 with two billing addresses, and invoices 7001 (number 123, "ABC", 12.50,
// net weight Null) and 7002 (number 124, a 12-character recipient name) for entity 501.

#include "edocs/expedicao/ArquivoExpedicao.h"
#include "support/DbFixture.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace expedicaoteste {

using edocs::expedicao::CorLog;

class ExpedicaoTest : public testsupport::DbTest {
protected:
    ExpedicaoTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, numero_documento, serie, nome_dest, "
            "data_emissao, data_saida_entrada, valor_total, peso_liquido, peso_bruto, codigo_empresa, "
            "id_entidade_dest) VALUES "
            "(7001, 123, '1', 'ABC', '2025-01-15 08:30:00', '2025-01-15 08:30:00', 12.5, NULL, 1234.5, 9901, "
            "501),"
            "(7002, 124, '1', 'ABCDEFGHIJKL', '2025-01-16', '2025-01-16 17:05:00', 7, 1, 2, 9901, 501)"));
        // Four rows give two recipients: row 3 repeats the address of row 2, and row 4 has type CO
        // instead of FA.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) "
            "VALUES (1, 501, 'FA', 'compras@cliente.com.br'), (2, 501, 'FA', "
            "'fiscal@cliente.com.br'), (3, 501, 'FA', 'fiscal@cliente.com.br'), (4, 501, 'CO', "
            "'outro@cliente.com.br')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa.processo_notificacao (id_processo_notificacao, remetente_default) "
            "VALUES (7, 'faturamento@frigorifico.com.br')"));
        // The tag is in lower case in the subject and upper case in the message, so a send has to
        // replace both spellings.
        Sql(QStringLiteral(
            "INSERT INTO xelpa.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao) "
            "VALUES (70, 'Expedição do pedido <numero_pedido>', 'Segue o arquivo do pedido "
            "<NUMERO_PEDIDO>.', 7)"));
        Sql(QStringLiteral("INSERT INTO xelpa_ven.parametros (codigo_empresa, id_auto_texto_exped_fat_email) "
                           "VALUES (9901, 70)"));
    }

    // A layout of a letter with its fields (column, format text), active and of the expedition kind.
    void Layout(int id, const QString& letra, const std::vector<std::pair<QString, QString>>& campos,
                int ativo = 1, int expedicao = 1) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_ven.layout_arquivo_exp_rec (id_layout_arquivo_exp_rec, formato, "
                "ativo, expedicao) VALUES (%1, '%2', %3, %4)")
                .arg(id)
                .arg(letra)
                .arg(ativo)
                .arg(expedicao));
        // The order follows the position in the vector, so the first pair given is column 1 of the
        // file.
        int ordem = 1;
        for (const auto& [campo, formato] : campos) {
            QString f = formato;
            // Doubles single quotes so that a format text containing one stays inside its SQL
            // literal.
            f.replace(QLatin1Char('\''), QStringLiteral("''"));
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_ven.layout_exp_rec_campos (id_layout_arquivo_exp_rec, campo, "
                    "formato, ordem) VALUES (%1, '%2', '%3', %4)")
                    .arg(id)
                    .arg(campo)
                    .arg(f)
                    .arg(ordem++));
        }
    }

    // The customer of entity 501 and its preference.
    void Cliente(int enviar, int idLayout) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fin.cliente (codigo_cliente, id_entidade, enviar_arquivo_expedicao_email, "
                "id_layout_arquivo_exp_rec) VALUES (801, 501, %1, %2)")
                .arg(enviar)
                .arg(idLayout));
    }

    // The callback captures this fixture, so it must not be called after the test object is gone.
    edocs::expedicao::Log Registro() {
        return [this](const QString& texto, CorLog cor) {
            linhas << texto;
            cores << cor;
        };
    }

    // Built in memory without reading the database, so an id with no invoice row can be passed
    // too. The order number 55 is what replaces the tag in the e-mail text.
    static edocs::expedicao::NotaExpedicao Nota(qint64 id, const QString& numero) {
        edocs::expedicao::NotaExpedicao n;
        n.idNotaFiscal = core::Chave(id);
        n.idEntidadeDest = core::Chave(501);
        n.codigoEmpresa = core::Chave(9901);
        n.numeroDocumento = numero;
        n.numeroPedido = QStringLiteral("55");
        return n;
    }

    // Filled in step with cores: entry n of one belongs to entry n of the other. Clear both if a
    // test matches them by index after a reset.
    QStringList linhas;
    QList<CorLog> cores;
};

} // namespace expedicaoteste
