/*
 * Gives SOAP trip tests a seeded database, a reply builder and a golden-file comparison. SetUp
 * freezes the clock in the shared options object and inserts rows whose web_service_url points at
 * the fixture's own loopback peer, so code that reads its address from parametros ends up calling
 * that peer. Replies built with RetornoSoap can be served by the peer, request texts go through
 * ComoGolden, and Coluna reads back what was written to the load. TearDown puts the shared options
 * back, because they outlive each test.
 */
#pragma once
// A database of its own with one company of the trip service's layout against a loopback SOAP
// peer, and a load with two delivery places' worth of orders: two orders at one place, one order
// without a place, one order without a representative and one whose invoice is not issued.

#include "integrations/viagemsoap/U_IntegracaoMonitoramento.h"
#include "support/DbFixture.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace viagemsoap_teste {

// The SQL in SetUp, the reply in RetornoSoap and the query in Coluna spell 9901 and 99100 as
// literals, so changing kEmpresa or kRomaneio means changing those texts too. Only kSenha is
// passed into the SQL as an argument.
inline constexpr int kEmpresa = 9901;
inline constexpr int kRomaneio = 99100;
inline const QString kSenha = QStringLiteral("S3nh4-Viagem");

// The text equals the golden file of tests/data/integrations_soap; a different text is written to
// the test output to be looked at.
inline void ComoGolden(const QByteArray& texto, const QString& nome) {
    // The directory is compiled in through XELPA_SOURCE_DIR, so the lookup does not depend on the
    // working directory of the test run.
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/integrations_soap/") + nome);
    // A golden that cannot be opened counts as empty, so a new non-empty text fails once and is
    // left in the output directory. The file is opened without text mode, which makes the
    // comparison byte for byte, line endings included.
    const QByteArray golden = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (texto == golden)
        return;
    QFile saida(testsupport::TestOutputPath(QStringLiteral("integrations_soap"), nome));
    if (saida.open(QIODevice::WriteOnly))
        saida.write(texto);
    // ADD_FAILURE is not fatal: the test goes on after a mismatch, and its later checks still
    // report.
    ADD_FAILURE() << "the text differs from " << nome.toStdString() << "; it was written to "
                  << saida.fileName().toStdString();
}

// A reply envelope of the trip service.
inline QByteArray RetornoSoap(const QString& operacao, qint64 id, const QString& mensagem) {
    // The chained arg calls fill the lowest marker first, so operacao replaces all four %1 before
    // id and mensagem are placed. Since mensagem goes in last, a percent sign with a digit in it
    // is not taken for a marker. It is inserted without escaping, so characters such as & must
    // already be written as XML entities.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>
<%1Response xmlns="urn:sivira"><%1Result><Id>%2</Id><Mensagem>%3</Mensagem><Identificador>99100</Identificador>
</%1Result></%1Response></soap:Body></soap:Envelope>)")
        .arg(operacao)
        .arg(id)
        .arg(mensagem)
        .toUtf8();
}

// GoogleTest builds a new object for each test, so every test gets its own peer and runs SetUp
// again.
class ViagemSoapTest : public testsupport::DbTest {
protected:
    // The choice of database is made in the constructor, which runs before SetUp, where
    // DbTest::SetUp does its work and the rows are inserted.
    ViagemSoapTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this override has to stop
        // by itself; otherwise it would run the inserts of a skipped test.
        if (IsSkipped())
            return;
        // A fixed time of 2026-03-01 10:00 keeps texts that carry the current time identical from
        // run to run, which a golden comparison needs.
        viagemsoap::OpcoesViagem().agora = [] {
            return QDateTime(QDate(2026, 3, 1), QTime(10, 0));
        };
        // The two values are filled in by one arg call, so a marker-like sequence inside the URL
        // or password is not replaced again. Orders 99201 and 99202 have different clients but
        // share place 99301; 99203 belongs to client 99402, which has no coordinates. Invoice
        // 99605 is the only one with situacao 'C'. Names such as 'VENDEDOR <UM> & CIA' hold
        // characters that XML requires to be escaped.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_ven.parametros (codigo_empresa, utiliza_monitoramento_viagem, layout_integracao, web_service_url,
                                  web_service_usuario, web_service_senha, codigo_cancelamento, tipo_monitoramento,
                                  temperatura_minima, temperatura_maxima)
VALUES (9901, 1, 'R', '%1/Sivira.asmx', 'usuario.sivira', '%2', 'ANOM-7', 'F', -18, 4);
INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, codigo_municipio_ibge) VALUES (99801, 'CHAPECO', 'SC', 4204202);
INSERT INTO xelpa_fin.cep (cep, codigo_cidade) VALUES ('89800-000', 99801);
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, cgc, cep) VALUES (9901, 'FRIGORIFICO', '11.222.333/0001-81', '89800-000');
INSERT INTO xelpa_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (99901, 'OESTE & SERRA');
INSERT INTO xelpa_ven.entidade (id_entidade, nome, fone) VALUES (99951, 'JOAO MOTORISTA', '(49) 99999-0000');
INSERT INTO xelpa_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES (99961, 'JOAO MOTORISTA', 99951);
INSERT INTO xelpa_pec.pesagem (id_pesagem, peso_bruto) VALUES (99971, 12345.6789);
INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_transportadora, sequencial_regiao_venda,
                                codigo_motorista, placa_veiculo, id_pesagem, possui_romaneio_transbordo, status_monitoramento)
VALUES (99100, 9901, 99981, 99901, 99961, 'ABC1D23', 99971, 0, 'P');
INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, endereco, numero, bairro, cidade, latitude, longitude)
VALUES (99401, 'MERCADO UM', '01.111.111/0001-11', 'RUA A', '10', 'CENTRO', 'XANXERE', -26.87, -52.4),
       (99402, 'MERCADO DOIS', '02.222.222/0001-22', 'RUA B', '20', 'NORTE', 'CONCORDIA', NULL, NULL),
       (99403, 'MERCADO TRES', '03.333.333/0001-33', 'RUA C', '30', 'SUL', 'JOACABA', -27.1, -51.5);
INSERT INTO xelpa_fin.local_entrega (sequencial_local_entrega, codigo_local, endereco, numero, bairro, cidade, latitude, longitude)
VALUES (99301, 301, 'AVENIDA DEPOSITO', '1000', 'DISTRITO', 'CHAPECO', -27.09876543, -52.61234567);
INSERT INTO xelpa_fin.representante (codigo_representante, razao_social, fone, e_mail)
VALUES (99501, 'VENDEDOR <UM> & CIA', '(49) 3333-0000', 'vendedor@exemplo.com.br');
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante, sequencial_romaneio,
                              sequencial_local_entrega, ordem_carregamento, data_entrega)
VALUES (99201, 9901, 99401, 99501, 99100, 99301, 2, '2026-03-05 08:00:00'),
       (99202, 9901, 99402, 99501, 99100, 99301, 5, NULL),
       (99203, 9901, 99402, 99501, 99100, NULL, 3, '2026-03-04 14:30:00'),
       (99204, 9901, 99403, NULL, 99100, NULL, 4, NULL),
       (99205, 9901, 99401, 99501, 99100, NULL, 1, NULL);
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, serie, data_saida, situacao, sequencial_romaneio,
                                  sequencial_pedido, valor_total, peso_bruto, peso_liquido, observacoes_corpo,
                                  observacoes_adicionais)
VALUES (99601, 1001, '1', '2026-03-03 07:00:00', 'I', 99100, 99201, 1500.25, 520.5, 500, 'CORPO', 'ADICIONAL'),
       (99602, 1002, '1', '2026-03-03 07:00:00', 'I', 99100, 99202, 999.99, 100.04, 98, NULL, NULL),
       (99603, 1003, '2', '2026-03-03 07:00:00', 'I', 99100, 99203, 10, 1, 1, 'X', NULL),
       (99604, 1004, '1', '2026-03-03 07:00:00', 'I', 99100, 99204, 20, 2, 2, NULL, NULL),
       (99605, 1005, '1', '2026-03-03 07:00:00', 'C', 99100, 99205, 30, 3, 3, NULL, NULL);
INSERT INTO xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('KG9', 'QUILO'), ('CX9', 'CAIXA');
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida, embalagem_individual,
                               embalagem_coletiva, tipo_classificacao)
VALUES (99701, 'P-701', 'PICANHA RESFRIADA', 'KG9', 1, 2, 'RES'), (99702, 'P-702', 'COSTELA', 'CX9', 1, 0, 'RES');
INSERT INTO xelpa_ven.embalagem (sequencial_produto, peso) VALUES (99702, 0.5);
INSERT INTO xelpa_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida, sequencial_produto, quantidade,
                                          valor_unitario, peso, codigo_unidade_medida, modo_embarque, quantidade_peso_bruto,
                                          quantidade_peso, quantidade_embalagem, tara_producao, quantidade_faturar)
VALUES (99711, 99601, 99701, 10, 45.1234567891, 300.125, NULL, 'B', 310, NULL, NULL, NULL, NULL),
       (99712, 99601, 99702, 4, 20, 200.375, 'KG9', 'Q', NULL, 200, 2, 0.25, 4),
       (99713, 99602, 99702, 1, 999.99, 100, NULL, 'B', 101, NULL, NULL, NULL, NULL);
INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto) VALUES (99721, 99201, 99701);
INSERT INTO xelpa_pcp.lote_entrada (numero_caixa, data_producao, data_validade, tara_total, quantidade)
VALUES (99731, '2026-02-10 00:00:00', '2026-04-10 00:00:00', 1.5, 2), (99732, '2026-02-12 00:00:00', '2026-04-12 00:00:00', NULL, 3);
INSERT INTO xelpa_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, peso)
VALUES (99741, 99721, 99731, 150), (99742, 99721, 99732, 150.5);
)")
                                 .arg(peer.Url(), kSenha));
    }

    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp as well; assigning default options is
        // harmless then, since the clock was not replaced.
        viagemsoap::OpcoesViagem() = viagemsoap::OpcoesViagemSoap();
        DbTest::TearDown();
    }

    // A null column comes back as '<nulo>', which keeps it apart from an empty text; the cast lets
    // the same coalesce serve numeric and date columns. The column name is pasted into the SQL as
    // it is, so pass a plain column name.
    QString Coluna(const char* coluna) {
        return Scalar(QStringLiteral("SELECT coalesce(CAST(%1 AS text), '<nulo>') FROM xelpa_ven.romaneio "
                                     "WHERE sequencial_romaneio = 99100")
                          .arg(QLatin1String(coluna)));
    }

    // As a member it is constructed before SetUp runs, so its Url is already known when the
    // parameters row is written.
    testsupport::LoopbackHttpServer peer;
};

} // namespace viagemsoap_teste
