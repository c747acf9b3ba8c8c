/*
 * Loads two receivable titles with their bank account, an invoice and an order into a transaction,
 * and builds the client and datasets that the tests hand to the slip functions. SetUp has to run
 * first, because the queries select the ids it inserts. Titulos mixes stored columns with typed
 * literals, and Observacao looks at the current row of that dataset whenever it opens. The titles
 * dataset must therefore outlive the observation query and stand on the wanted title at that
 * moment.
 */
#include "RegistroFixture.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"

namespace registro {

void RegistroTest::SetUp() {
    DbTest::SetUp();
    // This return ends just this SetUp, so a derived SetUp has to test IsSkipped again before
    // running its own SQL.
    if (IsSkipped())
        return;
    Db().StartTransaction(); // the fixture rolls the rows back
    // The flag 1 makes Observacao return the text instead of NULL, and 'PA' is the remittance type
    // the tests later find on a registered title. The text deliberately ends without a full stop:
    // MensagensBoleto gives no message for what follows the last one.
    Sql("INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, numero_conta, digito, "
        "observacao_boleto, utiliza_observacao_boleto, tipo_remessa) VALUES (990011, '12345', '6', "
        "'Nota <numero nota>, pedido <numero pedido>. Cliente <codigo cliente>, agente <codigo agente>."
        "<valor abatimento>. Multa de R$ <valor_multa>. <dias protesto>. Não receber após 30 dias do "
        "vencimento. Texto depois do último ponto', 1, 'PA')");
    // The two rows differ on purpose: 990101 has a representative and a fine, 990102 has NULL in
    // both. They share account 990011.
    Sql("INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, "
        "codigo_representante, "
        "numero_titulo, numero_titulo_banco, data_emissao, data_vencimento, valor, multa, "
        "seq_conta_corrente_default) "
        "VALUES (990101, 15, 7, '4321/1', '00042', '2026-12-01', '2026-12-31', 1234.50, 2, 990011), "
        "(990102, 16, NULL, '4321/2', '00043', '2026-12-01', '2027-01-31', 10, NULL, 990011)");
    Sql("INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida) VALUES (990201, 5501)");
    Sql("INSERT INTO xelpa_ven.pedido (sequencial_pedido, numero_pedido) VALUES (990301, 777)");
    Sql("INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, "
        "sequencial_nota_saida, "
        "sequencial_pedido) VALUES (990101, 990201, 990301)");
}

boleto::ClientePlugBoleto RegistroTest::Cliente() const {
    boleto::ConfiguracaoPlugBoleto c;
    c.UrlBasePlugBoleto = peer.Url();
    c.UrlBaseImpressaoPlugBoleto = peer.UrlImpressao();
    c.CnpjSoftwareHousePlugBoleto = "11222333000181";
    c.TokenSoftwareHousePlugBoleto = kToken;
    c.CnpjCedentePlugBoleto = "44555666000199";
    // The default print wait is 6000 ms, so these values keep the tests quick.
    c.esperaPdf = std::chrono::milliseconds(5);
    c.esperaImpressao = std::chrono::milliseconds(5);
    c.tempoLimite = std::chrono::milliseconds(5000);
    return boleto::ClientePlugBoleto(c);
}

std::unique_ptr<db::Query> RegistroTest::Titulos() {
    // The casts matter because the field conversion depends on the column type. The fine date is
    // the due date plus one day, so 2026-12-31 gives 2027-01-01. The ORDER BY fixes which title is
    // sent first, and the tests match requests and replies by that order.
    return xelpa::AbreConsulta(QStringLiteral(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO_BANCO, T.SEQ_CONTA_CORRENTE_DEFAULT, "
        "'PAGÁVEL EM QUALQUER BANCO'::varchar LOCAL_PAGAMENTO, C.NUMERO_CONTA CONTA_CORRENTE_DEFAULT, "
        "C.DIGITO DIGITO_CONTA_CORRENTE_DEFAULT, 321::numeric(12) ID_ESPECIE_COBRANCA, 237::numeric(12) "
        "CODIGO_BANCO, "
        "'12.345.678/0001-95'::varchar CNPJ_CLIENTE, 'financeiro@cliente.com.br'::varchar EMAIL_FINANCEIRO, "
        "'100'::varchar ENDERECO_NUMERO_PLUGBOLETO, 'Centro'::varchar BAIRRO, '89800-000'::varchar CEP, "
        "'Chapecó'::varchar CIDADE, 'Sala 2'::varchar COMPLEMENTO_CEDENTE, 'Rua das Palmeiras'::varchar "
        "ENDERECO, "
        "'Brasil'::varchar SacadoEnderecoPais, 'SC'::varchar UF, "
        "CASE WHEN T.SEQUENCIAL_TITULO_RECEBER = 990101 THEN 'ÁGUA Frigorífico Ltda' ELSE 'ÉGUA \"Sul\" "
        "Ltda' END "
        "NOME_CLIENTE, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.NUMERO_TITULO, T.VALOR, 'N'::varchar "
        "ACEITE_COBRANCA, "
        "'DM'::varchar TituloDocEspecie, NULL::timestamp DATA_DESCONTO, 0::numeric(15,2) DESCONTO, "
        "'2'::varchar TituloCodigoMulta, T.DATA_VENCIMENTO + interval '1 day' TituloDataMulta, T.MULTA, "
        "'1'::varchar TituloCodProtesto, 5::numeric(4) DIAS_PROTESTO, 12.5::numeric(15,2) "
        "DESCONTO_ABATIMENTO, "
        "2.5::numeric(15,2) VALOR_MULTA "
        "FROM XELPA_FIN.TITULO_RECEBER T JOIN XELPA_FIN.CONTA_CORRENTE C "
        "ON C.SEQUENCIAL_CONTA_CORRENTE = T.SEQ_CONTA_CORRENTE_DEFAULT "
        "WHERE T.SEQUENCIAL_TITULO_RECEBER IN (990101, 990102) ORDER BY T.SEQUENCIAL_TITULO_RECEBER"));
}

std::unique_ptr<db::Query> RegistroTest::Observacao(db::DataSet& titulos) {
    auto q = xelpa::NovaConsulta(QStringLiteral(
        "SELECT CASE WHEN UTILIZA_OBSERVACAO_BOLETO = 1 THEN OBSERVACAO_BOLETO END OBSERVACAO_BOLETO "
        "FROM XELPA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA"));
    // Binding at open time rather than here lets one query serve successive titles. The handler
    // keeps a reference to the titles dataset, and the cast holds because it is attached to a
    // Query.
    q->BeforeOpen += [&titulos](db::DataSet& ds) {
        static_cast<db::Query&>(ds)
            .ParamByName(QStringLiteral("CONTA"))
            .SetValue(titulos.FieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).Value());
    };
    return q;
}

std::unique_ptr<db::Query> RegistroTest::Solicitados() {
    return xelpa::AbreConsulta(QStringLiteral(
        "SELECT SEQUENCIAL_TITULO_RECEBER, VALOR, ID_INTEGRACAO_PLUGBOLETO FROM XELPA_FIN.TITULO_RECEBER "
        "WHERE SEQUENCIAL_TITULO_RECEBER IN (990101, 990102, 990103) ORDER BY SEQUENCIAL_TITULO_RECEBER"));
}

} // namespace registro
