/*
 * Prepares a database for tests that post JSON documents to a loopback HTTP server and then check
 * what was recorded. SetUp registers one API and one resource whose address points at the peer; a
 * test calls the connection, then reads back the log rows and the resource's last message. The
 * fixture counts and updates whole tables, so it runs in a database of its own.
 */
#pragma once
// A database of its own with the webhooks API configured against a loopback peer, and readers of
// the integration log.

#include "support/DbFixture.h"
#include "support/LoopbackHttp.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace integracoes_teste {

inline const QString kSenha = QStringLiteral("s3nh4-Secreta");
inline const QString kServico = QStringLiteral("webhooks/reclassificacao");

// One row of the integration log.
struct LinhaLog {
    QString identificador, chave, situacao, envio, retorno, mensagem;
    int pendente = -1;
    QString resolvidaPor;
    QString id;
};

class IntegracaoTest : public testsupport::DbTest {
protected:
    IntegracaoTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        // A skip raised inside the base SetUp only leaves that function, so it has to be checked
        // here before any SQL runs.
        if (IsSkipped())
            return;
        // The blanks around user and password are deliberate: the header test expects the
        // credentials without them.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) "
                "VALUES (901, 'TramonelWebhooks', '%1/', ' usuario.api ', ' %2 ')")
                .arg(peer.Url(), kSenha));
        // The stored_procedure column holds the service path, which is what a request's service is
        // matched against for logging.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, "
                "nome_recurso, stored_procedure) VALUES (911, 901, 'Reclassificacao', '%1')")
                .arg(kServico));
    }

    // The log rows, oldest first.
    QList<LinhaLog> Log() {
        QList<LinhaLog> linhas;
        const int n = Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.integracao_log"));
        for (int i = 0; i < n; ++i) {
            // NULL is read as an empty string. The column name is pasted into the SQL, so pass
            // only literals.
            auto campo = [&](const char* coluna) {
                return Scalar(
                    QStringLiteral("SELECT coalesce(CAST(%1 AS text), '') FROM xelpa_mat.integracao_log "
                                   "ORDER BY id_integracao_log OFFSET %2 LIMIT 1")
                        .arg(QLatin1String(coluna))
                        .arg(i));
            };
            LinhaLog l;
            l.id = campo("id_integracao_log");
            l.identificador = campo("identificador");
            l.chave = campo("chave");
            l.situacao = campo("situacao");
            l.envio = campo("json_envio");
            l.retorno = campo("json_retorno");
            l.mensagem = campo("mensagem_retorno");
            // An empty value also turns into 0 here.
            l.pendente = campo("resolve_integracao").toInt();
            l.resolvidaPor = campo("id_resolve_integracao");
            linhas << l;
        }
        return linhas;
    }

    QString UltimaMensagem() {
        return Scalar(QStringLiteral("SELECT ultima_mensagem FROM xelpa_mat.integracao_recurso "
                                     "WHERE id_integracao_recurso = 911"));
    }

    testsupport::LoopbackHttpServer peer;
};

} // namespace integracoes_teste
