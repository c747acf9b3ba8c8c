/*
 * Prepares a complete trip for tests of the "X" layout and plays the provider it is sent to. SetUp
 * writes the manifest with everything the form reads from it, and points the API at the loopback
 * peer. A test gives the replies by path with `Responde`, gets a loaded and authenticated form
 * from `Form()`, and runs an action. It then picks the requests out with `Pedidos` and compares
 * their bodies, read by `Corpo`, with the expected ones from `Dourado`.
 */
#pragma once
// A company of the routing provider ("X") with its API and every resource against a loopback peer
// that answers each address from a table; a manifest with two orders (one to a delivery place),
// their authorised NF-e of three items each, a CT-e on the first, a vehicle of a known type and
// owner, and the orders' items.

#include "PeerDeTabela.h"
#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "support/DbFixture.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace ravex_teste {

// The SQL in `SetUp` repeats these ids as plain numbers; keep the two in step.
inline constexpr int kEmpresa = 9901;
inline constexpr int kApi = 991;
inline constexpr int kRomaneio = 99100;
// Loads second (`ordem_carregamento` 2) and has no delivery place of its own, so the customer's
// address is the one at hand. Two of its three items are the same product, 99001, which makes
// matching items by product alone ambiguous.
inline constexpr int kPedido1 = 99201;
// Loads first although its id is higher, so sorting by id and sorting by loading order give
// different results. It goes to delivery place 99501, and its customer has no district or
// telephone.
inline constexpr int kPedido2 = 99202;

class RavexTest : public testsupport::DbTest {
protected:
    // Must come before `SetUp`, where the base prepares the database, hence the constructor.
    RavexTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        // The base may have skipped the test, and its return doesn't end this function.
        if (IsSkipped())
            return;
        // The stored token is valid for one hour from the insert, so a test need not log in first.
        // Some records already carry the provider's id (both customers, the truck type, the owner,
        // product P-200) and others have none (the customer type, both vehicles, product P-100),
        // so both the known and the unknown case can be tried. CT-e 99511 has state 'A' and
        // belongs to the first order; 99512 has state 'C' and is tied to the second.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (9901, 'FRIGORIFICO RAVEX');
INSERT INTO xelpa_ven.parametros (codigo_empresa, layout_integracao, id_api_ravex, id_empresa_ravex, id_embarcador_ravex)
VALUES (9901, 'X', 991, 'UN-7', 'EMB-3');
INSERT INTO xelpa_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, token, validade_token)
VALUES (991, 'Ravex', '%1/rv/', 'usuario.rv', 'senha-rv', 'tok-RV', localtimestamp(0) + interval '1 hour');
INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
VALUES (99101, 991, 'Authenticate', 'token'),
       (99102, 991, 'localizarViagemFaturadaIdentificador', 'viagens/identificador/'),
       (99103, 991, 'enviarViagemFaturada', 'viagens'),
       (99104, 991, 'localizarEntrega', 'viagens/:id_viagem_monitoramento/entregas/:id_integracao_ravex_pedido'),
       (99105, 991, 'enviarEntregas', 'viagens/:id_viagem_monitoramento/entregas'),
       (99106, 991, 'enviarNotasFiscais', 'viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas'),
       (99107, 991, 'enviarItensNotasFiscais',
        'viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas/:id_integracao_monitoramento_nota/itens'),
       (99108, 991, 'cancelarViagemFaturada', 'viagens/:id_viagem_monitoramento/cancelar'),
       (99109, 991, 'enviarTipoVeiculo', 'tiposveiculo'),
       (99110, 991, 'localizarTransportadora', 'transportadoras/'),
       (99111, 991, 'enviarVeiculo', 'veiculos'),
       (99112, 991, 'alterarVeiculo', 'veiculos/'),
       (99113, 991, 'enviarGrupoReferencia', 'grupos'),
       (99114, 991, 'obterEstado', 'estados?sigla=:sigla&pais=:pais'),
       (99115, 991, 'obterCidade', 'estados/:estadoId/cidades?nome=:nome'),
       (99116, 991, 'enviarPontoReferencia', 'pontos'),
       (99117, 991, 'enviarProdutos', 'produtos'),
       (99118, 991, 'enviarPedido', 'pedidos'),
       (99119, 991, 'enviarItensPedido', 'pedidos/:id_pedido/itens');
INSERT INTO xelpa_fin.tipo_cliente (sequencial_tipo_cliente, descricao, id_integracao_ravex)
VALUES (99401, 'SUPERMERCADO', NULL);
INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, inscricao_estadual, e_mail, endereco, numero, bairro,
                               cidade, uf, cep, latitude, longitude, sequencial_tipo_cliente, id_integracao_ravex, fone)
VALUES (99301, 'MERCADO UM', '11.111.111/0001-11', '111', 'um@mercado', 'RUA A', '10', 'CENTRO', 'São José dos Campos',
        'SP', '12.345-678', '-23.1', '-45.8', 99401, 'PR-1', '(12) 3333-4444'),
       (99302, 'MERCADO DOIS', '22.222.222/0001-22', '222', 'dois@mercado', 'RUA B', '', NULL, 'CAMPINAS', 'SP',
        '13000-000', '-22.9', '-47.0', 99401, 'PR-2', NULL);
INSERT INTO xelpa_fin.local_entrega (sequencial_local_entrega, endereco, numero, bairro, cidade, uf, cep, latitude,
                                     longitude)
VALUES (99501, 'AV DO DEPOSITO', '500', 'DISTRITO', 'Ribeirão Preto', 'SP', '14000-100', '-21.2', '-47.8');
INSERT INTO xelpa_fro.tipo_frota (codigo_tipo, descricao, capacidade_m3, capacidade_kg, id_integracao_ravex)
VALUES (99801, 'TRUCK', 45.5, 12000, 'TV-1');
INSERT INTO xelpa_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf, id_integracao_ravex)
VALUES (99901, 'TRANSPORTES SUL', '12.345.678/0001-90', 'TR-1');
INSERT INTO xelpa_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo, codigo_empresa, tipo_rodado, tara_kg,
                                   numero_patrimonio, codigo_tipo, codigo_proprietario, id_integracao_ravex)
VALUES (99701, 'RVX1A23', 'A', 9901, '02', 7250.5, 'FROTA-9', 99801, 99901, NULL),
       (99702, 'RVX9Z99', 'A', 9901, '01', 8100, 'FROTA-8', 99801, 99901, NULL);
INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, placa_veiculo, data_saida, km_final,
                                situacao, transbordo_carga)
VALUES (99100, 9901, 99701, 'RVX1A23', '2026-03-02 08:00:00', 350.5, 'A', 0);
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, sequencial_romaneio, ordem_carregamento,
                              sequencial_local_entrega, data_emissao, data_entrega, valor, observacao)
VALUES (99201, 9901, 99301, 99100, 2, NULL, '2026-03-01 10:00:00', '2026-03-03 00:00:00', 1500.75, 'ENTREGAR CEDO'),
       (99202, 9901, 99302, 99100, 1, 99501, '2026-03-01 11:00:00', '2026-03-04 00:00:00', 320, NULL);
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, descricao, unidade_medida_indea, peso_liquido,
                               peso_bruto, tipo_unidade, id_integracao_ravex)
VALUES (99001, 'P-100', 'PICANHA', 'KG', 1.2, 1.5, 'K', NULL),
       (99002, 'P-200', 'COSTELA CX', 'CX', 10, 10.75, 'U', 'PD-2');
INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   valor_unitario, peso_medio_estoque, expedido)
VALUES (99211, 99201, 99001, 30.5, 45.9, NULL, 0),
       (99212, 99201, 99002, 4, 120.25, 9.5, 0),
       (99213, 99201, 99001, 2, 45.9, NULL, 0),
       (99221, 99202, 99002, 2, 118, NULL, 0);
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, numero_documento, serie, situacao, peso_bruto, peso_liquido, valor_total,
                                   quantidade_volumes)
VALUES (99411, 1001, '1', 'A', 12.5, 11.25, 1000.1, 10), (99412, 1002, '1', 'A', 30, 28, 640, 3);
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_romaneio, sequencial_pedido,
                                  id_nota_fiscal, peso_bruto, peso_liquido, valor_total, quantidade_volumes)
VALUES (99311, 9901, 99100, 99201, 99411, 12.5, 11.25, 1000.1, 10),
       (99312, 9901, 99100, 99202, 99412, 30, 28, 640, 3);
INSERT INTO xelpa_nfe.item_nota (id_item_nota, id_nota_fiscal, codigo_produto, descricao, unidade_medida, quantidade,
                                 quantidade_volumes, valor_unitario)
VALUES (99421, 99411, 'P-100', 'PICANHA', 'KG', 8.5, 2, 45.9), (99422, 99411, 'P-200', 'COSTELA CX', 'CX', 2, 2, 120.25),
       (99423, 99411, 'P-100', 'PICANHA', 'KG', 1, 1, 45.9),
       (99431, 99412, 'P-200', 'COSTELA CX', 'CX', 1, 1, 118), (99432, 99412, 'P-200', 'COSTELA CX', 'CX', 1, 1, 118),
       (99433, 99412, 'P-100', 'PICANHA', 'KG', 2.25, 1, 46);
INSERT INTO xelpa_fis.cte (id_cte, numero_documento, situacao, data_emissao, valor_total_carga)
VALUES (99511, 555, 'A', '2026-03-02 07:30:00', 1640.1), (99512, 556, 'C', '2026-03-02 07:31:00', 9);
INSERT INTO xelpa_fis.cte_viagem (id_cte_viagem) VALUES (99611);
INSERT INTO xelpa_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte, id_cte_viagem, sequencial_nota_saida)
VALUES (99621, 99511, 99611, 99311), (99622, 99512, 99611, 99312);
)")
                                 .arg(peer.Url()));
    }

    // The answer to every request to the path (the query left out).
    void Responde(const QByteArray& caminho, int status, const QByteArray& corpo) {
        // The path is given from its leading slash and without the query: resource
        // 'estados?sigla=:sigla&pais=:pais' is answered under "/rv/estados". The HTTP method plays
        // no part, so a GET and a POST to one path share a reply. A second call for the same path
        // replaces the first.
        tabela.Responde(caminho, status, corpo);
    }

    // The form for the manifest, authenticated with the stored token.
    std::unique_ptr<integrations::TF_IntegracaoMonitoramentoViagens> Form() {
        // The order matters: `FormShow` loads by the company and the manifest set just before it,
        // and the authentication afterwards uses the form's `vIdApi`.
        auto f = std::make_unique<integrations::TF_IntegracaoMonitoramentoViagens>();
        f->vCodigoEmpresa = kEmpresa;
        f->vSequencialRomaneio = core::Chave(kRomaneio);
        f->FormShow();
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failure here the form is still handed out, and the test goes
        // on.
        EXPECT_TRUE(f->Autenticacao(f->vIdApi, QStringLiteral("Authenticate")));
        return f;
    }

    // Reads the form's log box as a list, leaving out empty lines, so a position in it counts
    // lines with text.
    static QStringList Linhas(const integrations::TF_IntegracaoMonitoramentoViagens& f) {
        return f.memoRetorno->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The requests whose path contains `parte`.
    QList<testsupport::PeerRequest> Pedidos(const QByteArray& parte) const {
        // Gives copies in the order of arrival. The match is on any part of the target, query
        // included, so a short fragment catches more than it seems to: "viagens" also finds the
        // requests for deliveries, notes and items below a trip.
        QList<testsupport::PeerRequest> r;
        for (const auto& p : peer.Requests())
            if (p.target.contains(parte))
                r << p;
        return r;
    }

    // The golden body of a member (tests/data/integrations_monitoramento/ravex_corpos.json).
    static integrations::Json Dourado(const char* membro) {
        // The path starts at the source tree given by the build, so the working directory of the
        // test run doesn't matter. If the file can't be opened, the check is noted and the parse
        // of the empty text then fails as well.
        QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/integrations_monitoramento/ravex_corpos.json"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const integrations::Json todos = integrations::Json::parse(f.readAll().toStdString());
        // `at` raises an error for a name that isn't in the file, so a misspelt member doesn't
        // pass as an empty body.
        return todos.at(membro);
    }

    // Expects JSON: a request without a body makes the parse throw, so use it on requests that
    // send one.
    static integrations::Json Corpo(const testsupport::PeerRequest& r) {
        return integrations::Json::parse(r.body.toStdString());
    }

    // Calls are told apart by path alone. A path with no reply set gets a 404 with a JSON body, so
    // a call the test did not foresee reaches the form as a failed answer.
    monitoramento_teste::PeerDeTabela tabela{
        [](const testsupport::PeerRequest& r) {
            // Cuts the target at the first '?'. `indexOf` gives -1 when there is none, and the
            // target is then taken whole: "/rv/estados?sigla=SP" becomes "/rv/estados", while
            // "/rv/viagens" stays as it is.
            return r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
        },
        {404, R"({"success":false,"message":"sem rota"})", {}, {}, false}};
    // Another name for the table's own server, not a second one. It has to stay below `tabela`,
    // since members are initialised in the order of their declaration.
    testsupport::LoopbackHttpServer& peer = tabela.peer;
};

} // namespace ravex_teste
