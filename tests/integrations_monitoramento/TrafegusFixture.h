/*
 * Seeds a database for two companies, points their API addresses at a loopback peer, and lets
 * tests drive the trip-monitoring form against both. The seed carries the peer's address, so the
 * peer has to be listening before SetUp runs. A test then registers answers, opens a form on a
 * company and manifest, acts on it, and reads the outcome from the form's memo, the peer's request
 * list and the manifest's stored state. The forms of one test share peer and database, so requests
 * add up across them and a later form sees what an earlier one stored.
 */
#pragma once
// A Trafegus company ("T") and a Pathfind company ("P") against one loopback peer that answers each
// path from a table. The Trafegus manifest has a driver, two assistants, a carrier, a vehicle and
// three orders (one to a delivery place, one abroad) with their outbound invoices and a CT-e; the
// Pathfind manifest has three routed orders, two of them on the same point of interest.

#include "PeerDeTabela.h"
#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "support/DbFixture.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace trafegus_teste {

// The SQL in SetUp writes these numbers as plain literals, so a change here needs the same change
// there. A number can serve in more than one table: 97201 is both an API resource and an order.
inline constexpr int kEmpresaTG = 9701;
inline constexpr int kEmpresaPF = 9702;
inline constexpr int kApiTG = 971;
inline constexpr int kApiPF = 972;
inline constexpr int kRomaneioTG = 97100;
inline constexpr int kRomaneioPF = 97900;

class TrafegusTest : public testsupport::DbTest {
protected:
    // GoogleTest builds the fixture before it calls SetUp, so the choice of database is already
    // made when DbTest::SetUp runs.
    TrafegusTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp ends only that function. Without this return the inserts below
        // would still run for a skipped test.
        if (IsSkipped())
            return;
        // Both %1 markers take the peer's address, and a request path is that base plus the
        // resource's stored_procedure: "/tg/" and "veiculo/" give "/tg/veiculo/". The Pathfind API
        // starts with a token valid for one more hour, so its tests see no authentication request,
        // while the Trafegus token is NULL. The plate is stored with a blank ('TGS 1B23') but
        // requested without it. All three Pathfind orders share route R-1. Some rows are there for
        // their odd values: overlong names and addresses, a client without a city code, an invoice
        // without a destination state.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, endereco, numero, bairro, cep, cidade, uf)
VALUES (9701, 'FRIGORIFICO TG LTDA', 'FRIGO TG', '55.555.555/0001-55', 'ROD BR 101 KM 5', 'S/N', 'INDUSTRIAL',
        '88000-000', 'ITAJAI', 'SC'),
       (9702, 'FRIGORIFICO PF LTDA', 'FRIGO PF', '66.666.666/0001-66', 'RUA P', '1', 'B', '1', 'C', 'PR');
INSERT INTO xelpa_ven.parametros (codigo_empresa, layout_integracao, id_api_carga_trafegus, codigo_pgr_padrao,
                                  id_api_carga_pathfind)
VALUES (9701, 'T', 971, 'PGR-7', NULL), (9702, 'P', NULL, NULL, 972);
INSERT INTO xelpa_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, token, validade_token, dominio)
VALUES (971, 'Trafegus', '%1/tg/', 'usuario.tg', 'senha-tg', NULL, NULL, '123'),
       (972, 'PathFind', '%1/pf/', 'usuario.pf', 'uuid-pf', 'tok-PF', localtimestamp(0) + interval '1 hour', 'OP-1');
INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
VALUES (97101, 971, 'Authenticate', 'login'), (97102, 971, 'BuscarVeiculo', 'veiculo/'),
       (97103, 971, 'EnviarVeiculo', 'veiculo'), (97104, 971, 'BuscarMotorista', 'motorista/'),
       (97105, 971, 'EnviarMotorista', 'motorista'), (97106, 971, 'BuscarAjudante', 'ajudante/'),
       (97107, 971, 'EnviarAjudante', 'ajudante'), (97108, 971, 'BuscarTransportador', 'transportador/'),
       (97109, 971, 'EnviarTransportador', 'transportador'), (97110, 971, 'InserirViagem', 'viagem'),
       (97111, 971, 'AtualizarViagem', 'viagem/:id_viagem/status'),
       (97112, 971, 'cancelarViagem', 'viagem/:id_viagem/status'),
       (97201, 972, 'Authenticate', 'auth'), (97202, 972, 'confirmarCarregamento', 'carregamento'),
       (97203, 972, 'consultarliberacaoViagem', 'rotas/:idRoute/liberar'),
       (97204, 972, 'liberarViagem', 'rotas/:idRoute/liberar'),
       (97205, 972, 'consultaliberacaoViagem', 'rotas/:idRoute/liberacao'),
       (97206, 972, 'reverterliberacaoViagem', 'rotas/:idRoute/reverter');
INSERT INTO xelpa_ven.entidade (id_entidade, nome, cpf_cnpj)
VALUES (97501, 'JOAO MOTORISTA', '111.222.333-44'), (97502, 'PEDRO AJUDANTE', '222.333.444-55'),
       (97503, 'PAULO AJUDANTE', '333.444.555-66'), (97504, 'TRANSPORTES NORTE', '77.777.777/0001-77');
INSERT INTO xelpa_rh.funcionario (codigo_funcionario, nome, id_entidade)
VALUES (97601, 'JOAO MOTORISTA', 97501), (97611, 'JOAO MOTORISTA (2)', 97501), (97602, 'PEDRO AJUDANTE', 97502),
       (97603, 'PAULO AJUDANTE', 97503);
INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, cgc, id_entidade)
VALUES (97801, 'TRANSPORTES NORTE', '77.777.777/0001-77', 97504);
INSERT INTO xelpa_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, ativo_inativo, codigo_empresa, tipo_rodado)
VALUES (97701, 'TGS 1B23', 'SC', 'A', 9701, '01'), (97702, 'PFD9X99', 'PR', 'A', 9702, '00');
INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge)
VALUES (97001, 'SÃO PAULO', 'SP', '3550308'), (97002, 'RIO DE JANEIRO', 'RJ', '3304557');
INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, nome_fantazia, cgc, endereco, numero, bairro, cidade,
                               codigo_cidade, uf, cep, latitude, longitude)
VALUES (97301, 'AÇOUGUE SÃO JOÃO LTDA', 'AÇOUGUE SÃO JOÃO DAS COUVES E CIA', '1', 'AVENIDA DOS ESTADOS UNIDOS DA AMÉRICA DO SUL E CONCEIÇÃO',
        '12345', 'JARDIM DAS FLORES DO CAMPO BELO NORTE', 'SÃO PAULO', 97001, 'SP', '01234-567', '-23.5505199', '-46.6333094'),
       (97302, 'MERCADO CARIOCA', 'MERCADO CARIOCA', '2', 'RUA X', '1', 'CENTRO', 'RIO', 97002, 'RJ', '20000-000', '-22.9',
        '-43.2'),
       (97303, 'IMPORTER INC', 'IMPORTER', '3', 'MAIN ST', '9', 'DOWNTOWN', 'MIAMI', NULL, 'EX', '', '25.7', '-80.1'),
       (97304, 'FRIGORIFICO TG LTDA', 'FRIGO TG', '55.555.555/0001-55', 'X', '1', 'X', 'ITAJAI', NULL, 'SC', '', '-26.9077',
        '-48.6619');
INSERT INTO xelpa_fin.local_entrega (sequencial_local_entrega, endereco, numero, bairro, cidade, codigo_cidade, uf, cep,
                                     latitude, longitude)
VALUES (97551, 'RUA DO DEPÓSITO', '77', 'PORTO', 'RIO', 97002, 'RJ', '20100-000', '-22.8999999999', '-43.19');
INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_motorista, codigo_entregador,
                                codigo_entregador2, codigo_veiculo, placa_veiculo, sequencial_transportadora,
                                polyline_roteirizador, status_monitoramento, situacao)
VALUES (97100, 9701, 97601, 97602, 97603, 97701, 'TGS 1B23', 97801, 'poly~line', NULL, 'A'),
       (97900, 9702, 97601, NULL, NULL, 97702, 'PFD9X99', NULL, NULL, NULL, 'A');
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, sequencial_romaneio, ordem_carregamento,
                              sequencial_local_entrega, rota_monitoramento_id, rota_monitoramento_poi)
VALUES (97201, 9701, 97301, 97100, 1, NULL, NULL, NULL), (97202, 9701, 97302, 97100, 2, 97551, NULL, NULL),
       (97203, 9701, 97303, 97100, 3, NULL, NULL, NULL),
       (97901, 9702, 97301, 97900, 1, NULL, 'R-1', 'POI-1'), (97902, 9702, 97302, 97900, 2, NULL, 'R-1', 'POI-2'),
       (97903, 9702, 97303, 97900, 3, NULL, 'R-1', 'POI-1');
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, numero_documento, serie, situacao, valor_total)
VALUES (97411, 5001, '1', 'A', 1000.55), (97412, 5002, '1', 'A', 200);
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_romaneio, sequencial_pedido,
                                  id_nota_fiscal, valor_total, uf, uf_dest)
VALUES (97311, 9701, 97100, 97201, 97411, 1000.55, 'SC', 'SC'), (97312, 9701, 97100, 97202, 97412, 200, 'SC', NULL);
INSERT INTO xelpa_fis.cte (id_cte, numero_documento, situacao, valor_prestacao_servico_total)
VALUES (97511, 8001, 'A', 150.75);
INSERT INTO xelpa_fis.cte_viagem (id_cte_viagem) VALUES (97611);
INSERT INTO xelpa_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte, id_cte_viagem, sequencial_nota_saida)
VALUES (97621, 97511, 97611, 97311);
)")
                                 .arg(peer.Url()));
    }

    // The answer to "METHOD /path?query".
    void Responde(const QByteArray& pedido, int status, const QByteArray& corpo) {
        // The key must equal what the lambda of `tabela` builds, byte for byte, with the target
        // still percent-encoded ("%2F" for a slash). A test may call this again for a key to
        // change the answer between two clicks.
        tabela.Responde(pedido, status, corpo);
    }

    // Opens the form and authenticates it, for tests that call operations directly instead of
    // through the buttons. Company and manifest are set before FormShow, and vIdApi is read only
    // after it.
    std::unique_ptr<integrations::TF_IntegracaoMonitoramentoViagens> Form(int empresa, int romaneio) {
        auto f = std::make_unique<integrations::TF_IntegracaoMonitoramentoViagens>();
        f->vCodigoEmpresa = empresa;
        f->vSequencialRomaneio = core::Chave(romaneio);
        f->FormShow();
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. On a
        // failure the test is marked as failed but still gets its form.
        EXPECT_TRUE(f->Autenticacao(f->vIdApi, QStringLiteral("Authenticate")));
        return f;
    }

    // Empty lines are dropped, so a test about an empty line has to read memoRetorno itself.
    static QStringList Linhas(const integrations::TF_IntegracaoMonitoramentoViagens& f) {
        return f.memoRetorno->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Gives the requests in order of arrival, in the "METHOD /path" shape that Responde takes as
    // its key, so expected lists and registered answers can be compared by eye.
    QStringList Alvos() const {
        QStringList r;
        for (const auto& p : peer.Requests())
            r << QString::fromLatin1(p.method + ' ' + p.target);
        return r;
    }

    // NULL comes back as '<nulo>', which keeps a manifest that has no state apart from one whose
    // state is an empty string.
    QString Status(int romaneio) {
        return Scalar(
            QStringLiteral("SELECT coalesce(status_monitoramento, '<nulo>') FROM xelpa_ven.romaneio "
                           "WHERE sequencial_romaneio = %1")
                .arg(romaneio));
    }

    // Reads an expected payload from the source tree as raw bytes, without any newline or encoding
    // conversion. XELPA_SOURCE_DIR has to be a string literal, since it is joined to the path at
    // compile time.
    static QByteArray Dourado(const char* arquivo) {
        QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/integrations_monitoramento/") +
                QLatin1String(arquivo));
        // A file that can't be opened fails the test here, and the empty result then usually fails
        // the caller's comparison too.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The lambda turns a request into its table key, method and target with one blank between
    // them. The 599 reply goes in beside it, with a status that none of the registered answers in
    // these tests uses, so it can't be mistaken for one of them.
    monitoramento_teste::PeerDeTabela tabela{
        [](const testsupport::PeerRequest& r) { return r.method + ' ' + r.target; },
        {599, "sem rota", {}, {}, false}};
    // Must stay declared after `tabela`: members are initialised in declaration order, and this
    // reference binds to a part of that object.
    testsupport::LoopbackHttpServer& peer = tabela.peer;
};

} // namespace trafegus_teste
