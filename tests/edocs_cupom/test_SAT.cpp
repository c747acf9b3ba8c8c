// The SAT coupon through the stand-in's SAT service: the client's checks, the reply layouts, the
// SAT TX2, send, query, cancellation and printing, and two clients alive at once.
#include "CupomFixture.h"

#include "edocs/SimuladoNoLoopback.h"
#include "edocs/cupom/ConsultasCupom.h"
#include "edocs/cupom/SAT.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QTemporaryDir>

using namespace edocs::cupom;
using cupomteste::CupomTest;

namespace {

// Runs TSAT, and CupomEDoc on top of it, against a loopback peer that plays the SAT service. SetUp
// writes coupon 801 with all its parameters and points the point of sale at the peer's port; a
// test then builds a client, calls it, and checks the result, the coupon's columns and the
// requests the peer received. Clients are built after the rows are changed, because the
// constructor already checks them. mensagem turns a thrown error into its text and gives "(sem
// falha)" when nothing is thrown, so a missing failure shows up as a text mismatch.
QString mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return TextoDoErro(e);
    }
    return QStringLiteral("(sem falha)");
}

} // namespace

// Coupon 801 of point of sale 1, to be issued through the SAT service of the loopback peer.
class SATTest : public CupomTest {
protected:
    void SetUp() override {
        CupomTest::SetUp();
        // A skip raised in the base SetUp only returns from that function; without this test the
        // statements below would still run.
        if (IsSkipped())
            return;
        // The rows satisfy the constructor's checks, so a test can take away one value at a time.
        // The coupon starts in D, with the anonymous cpf. Cash is stored as 8.50 and the change as
        // 1.50, so the SAT text must show 8.50 + 1.50 = 10.00 for cash, while the card stays at
        // 3.00. The port is filled in at run time from the peer.
        Varios(QStringLiteral(
                   "UPDATE xelpa_pdv.pdv SET sat_ip = '127.0.0.1', sat_porta = %1, sat_serie = '900001234', "
                   "sat_versao = '0.08', sat_sign_ac = 'SGR-SAT SISTEMA DE GESTAO', nfce_impressora = NULL;"
                   "UPDATE xelpa_pdv.parametros SET sat_delimitador = '|', cnpj_software_house = "
                   "'11222333000181', "
                   "identificacao_ambiente_nfce = 2;"
                   "UPDATE xelpa_pdv.empresa SET inscricao_estadual = '123.456.789.012' WHERE codigo_empresa "
                   "= 9901;"
                   "INSERT INTO xelpa_pdv.parametro_empresa (codigo_empresa, sat_id_modelo_documento) VALUES "
                   "(9901, 59);"
                   "INSERT INTO xelpa_pdv.forma_pagamento (codigo_forma_pgto, codigo_forma_pgto_sefaz, "
                   "descricao, ativo) "
                   "VALUES ('01', '01', 'Dinheiro', 1), ('04', '04', 'Débito', 1);"
                   "INSERT INTO xelpa_pdv.cliente (codigo_cliente, nome, endereco, numero, bairro, cidade, "
                   "uf) VALUES "
                   "(77, 'José da Silva', 'Rua Um', NULL, 'Centro', 'SAO PAULO', 'SP');"
                   "INSERT INTO xelpa_pdv.cupom (id_cupom, numero_cupom, situacao, codigo_empresa, "
                   "sequencial_pdv, cpf, "
                   "valor_troco) VALUES (801, 55, 'D', 9901, 1, '00000000000', 1.50);"
                   "INSERT INTO xelpa_pdv.cupom_item (id_cupom, numero_item, codigo_produto, descricao, ncm, "
                   "cfop, unidade, "
                   "quantidade, valor_unitario, valor_total, origem, icms_cst, aliquota_icms, pis_cst, "
                   "cofins_cst, "
                   "valor_tributos) VALUES (801, 1, '10', 'Ação nº 5', '02013000', '5102', 'KG', 1, 10, 10, "
                   "0, '000', 18, "
                   "'49', '49', 1.20);"
                   "INSERT INTO xelpa_pdv.cupom_recebimento (id_cupom, sequencia, origem, codigo_forma_pgto, "
                   "valor) VALUES "
                   "(801, 1, 'M', '01', 8.50), (801, 2, 'M', '04', 3.00)")
                   .arg(peer.Port()));
        edocstest::Serve(peer, simulado);
    }

    // A member rather than a local of SetUp, so it is still there while the test body talks to the
    // peer.
    edocs::ManagerSimulado simulado;
};

TEST_F(SATTest, TheClientsChecksInOrder) {
    // NULL, an empty string and a single space all occur among the cases, since a blank parameter
    // must be refused like a missing one. The last two cases also set a real cpf and a customer,
    // as the address is asked only of a named buyer.
    struct Caso {
        const char* sql;
        const char* mensagem;
    } casos[] = {
        {"UPDATE xelpa_pdv.pdv SET sat_porta = NULL",
         "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
        {"UPDATE xelpa_pdv.parametros SET sat_delimitador = NULL",
         "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na "
         "xelpa_pdv.parametros campo sat_delimitador."},
        {"UPDATE xelpa_pdv.parametros SET cnpj_software_house = ' '",
         "O CNPJ da Software House não está parametrizado."},
        {"UPDATE xelpa_pdv.pdv SET sat_versao = NULL", "A versão do SAT utilizado não está parametrizada."},
        {"DELETE FROM xelpa_pdv.parametro_empresa",
         "O modelo de documento utilizado para o SAT não está parametrizado."},
        {"UPDATE xelpa_pdv.pdv SET sat_sign_ac = ''", "A assinatura do SAT não está parametrizada."},
        {"UPDATE xelpa_pdv.cupom SET cpf = '12345678909', codigo_cliente = 77, id_propriedade_rural = NULL; "
         "UPDATE xelpa_pdv.cliente SET uf = NULL",
         "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."},
        {"UPDATE xelpa_pdv.cupom SET cpf = '12345678909', codigo_cliente = 77; UPDATE xelpa_pdv.cliente SET "
         "bairro = ' '",
         "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro "
         "do "
         "cliente."},
    };
    for (const Caso& c : casos) {
        // Each case runs in a transaction that is rolled back, so it starts from the full rows of
        // SetUp with only its own gap. The client has to read through this same connection, or it
        // would not see the uncommitted change.
        Sql(QStringLiteral("BEGIN"));
        Varios(QString::fromUtf8(c.sql));
        // Building the client is enough to raise the message; no request is made by the test.
        EXPECT_EQ(mensagem([&] { TSAT sat(core::Chave(801), TTipoConexao::tcBDE, Db(), Db()); }),
                  QString::fromUtf8(c.mensagem))
            << c.sql;
        Sql(QStringLiteral("ROLLBACK"));
    }
    // The anonymous buyer is not asked for an address.
    Sql(QStringLiteral("UPDATE xelpa_pdv.cliente SET uf = NULL, bairro = NULL"));
    // The rollbacks have given the coupon its anonymous cpf back, so the blank uf and bairro do
    // not matter.
    EXPECT_NO_THROW(TSAT(core::Chave(801), TTipoConexao::tcBDE, Db(), Db()));
}

TEST_F(SATTest, TheReplyLayouts) {
    TSAT sat(core::Chave(801), TTipoConexao::tcBDE, Db(), Db());
    // The text is taken from the third field and comes back with a space in front.
    EXPECT_EQ(mensagem([&] { sat.VerificarExcecaoSAT(QStringLiteral("EXCEPTION|x|message text")); }),
              u" message text");
    EXPECT_NO_THROW(sat.VerificarExcecaoSAT(QStringLiteral("1|2|06000|ok|")));

    // The query reply by position: key first, status third, date fifth, time sixth, number seventh
    // and description tenth. The date arrives as 2024-05-31 and is held as 31/05/2024.
    sat.LerRetornoConsulta(QStringLiteral("111|x|06000|x|2024-05-31|10:15:00|123|x|x|ok|"));
    EXPECT_EQ(sat.chave(), u"111");
    EXPECT_EQ(sat.Stat(), u"06000");
    EXPECT_EQ(sat.DataEmissao(), u"31/05/2024");
    EXPECT_EQ(sat.HoraEmissao(), u"10:15:00");
    EXPECT_EQ(sat.numeroCupom(), u"123");
    EXPECT_EQ(sat.descricao(), u"ok");
    // A field is read only when a delimiter follows it.
    sat.LerRetornoConsulta(QStringLiteral("111|x|06000|x|2024-05-31|10:15:00|123|x|x|ok"));
    // The same client held "ok" from the call before, so the empty value also shows that an old
    // description is not carried over.
    EXPECT_EQ(sat.descricao(), u"");

    sat.LerRetornoEnvio(QStringLiteral("p1|k1|06000|Emitido|ok|"));
    EXPECT_EQ(sat.protocolo(), u"p1");
    EXPECT_EQ(sat.chave(), u"k1");
    // In a send reply the description is everything from the delimiter after the status on,
    // delimiters included, not just one field.
    EXPECT_EQ(sat.descricao(), u"|Emitido|ok|");
    // A cancellation reply has no key, so the status is the second field here and not the third as
    // in a send.
    sat.LerRetornoCancelamento(QStringLiteral("p2|07000|Cancelado|"));
    EXPECT_EQ(sat.Stat(), u"07000");
    EXPECT_EQ(sat.descricao(), u"|Cancelado|");
    // A reply without a single delimiter is reported as a mismatch between the two configured
    // delimiters, not read as empty fields.
    EXPECT_EQ(
        mensagem([&] { sat.LerRetornoEnvio(QStringLiteral("sem delimitador")); }),
        u"O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do "
        u"Delimitador configurado no NeverStop, por favor verifique.");
}

TEST_F(SATTest, TheSatText) {
    TSAT sat(core::Chave(801), TTipoConexao::tcBDE, Db(), Db());
    TNFCe cfe;
    cfe.id_NFCe = core::Chave(801);
    db::Query parametros(nullptr, &Db());
    // The caller opens the parameter query, here for company 9901, and GerarTX2Sat receives it
    // already open.
    AbreParametrosCupom(parametros, 9901, core::Chave(1));
    sat.GerarTX2Sat(0, cfe, parametros, nullptr);
    // A reference, not a copy: it follows cfe.NFCe, so these checks must come before the second
    // GerarTX2Sat call on the same cfe.
    const QStringList& l = cfe.NFCe;
    EXPECT_EQ(l.mid(0, 3), (QStringList{QStringLiteral("Formato=tx2"), QStringLiteral("IdIntegracao=801"),
                                        QStringLiteral("INCLUIR")}));
    // SetUp stores other numbers for the software house and the state registration; with
    // identificacao_ambiente_nfce = 2 the text carries these repeated-digit values instead.
    EXPECT_TRUE(l.contains(QStringLiteral("CNPJ_B11=22222222222222")));
    EXPECT_TRUE(l.contains(QStringLiteral("CNPJ_C02=11111111111111")));
    EXPECT_TRUE(l.contains(QStringLiteral("IE_C12=111111111111")));
    // Point of sale 1, padded with zeros to three digits.
    EXPECT_TRUE(l.contains(QStringLiteral("numeroCaixa_B14=001")));
    // The stored description is "Ação nº 5"; it goes out without accents and with a dot for the
    // ordinal sign.
    EXPECT_TRUE(l.contains(QStringLiteral("xProd_I04=Acao n. 5")));
    // The anonymous buyer: a blank tax id and no address ids.
    EXPECT_TRUE(l.contains(QStringLiteral("CPF_E03=")));
    EXPECT_TRUE(l.filter(QRegularExpression(QStringLiteral("_G0\\d="))).isEmpty())
        << l.join(u'\n').toStdString();
    // Cash with the change, then the debit card; the print form "E" without a printer names none.
    EXPECT_EQ(l.filter(QStringLiteral("vMP_WA04=")),
              (QStringList{QStringLiteral("vMP_WA04=10.00"), QStringLiteral("vMP_WA04=3.00")}));
    EXPECT_EQ(l.filter(QStringLiteral("Impressora")), QStringList());
    // SALVAR closes the record that INCLUIR opened on the third line, so nothing may follow it.
    EXPECT_EQ(l.last(), u"SALVAR");

    // A named buyer: the address with "S/N" for a missing number.
    Sql(QStringLiteral(
        "UPDATE xelpa_pdv.cupom SET cpf = '12345678909', codigo_cliente = 77 WHERE id_cupom = 801"));
    // The first client was built while the coupon was still anonymous, and the buyer is checked in
    // the constructor, so the changed coupon gets a client of its own.
    TSAT nomeado(core::Chave(801), TTipoConexao::tcBDE, Db(), Db());
    nomeado.GerarTX2Sat(0, cfe, parametros, nullptr);
    EXPECT_TRUE(cfe.NFCe.contains(QStringLiteral("CPF_E03=12345678909")));
    EXPECT_TRUE(cfe.NFCe.contains(QStringLiteral("XNOME_E04=Jose da Silva")));
    EXPECT_TRUE(cfe.NFCe.contains(QStringLiteral("nro_G03=S/N")));
    // The city is stored in capitals and goes out with only its initials in capitals.
    EXPECT_TRUE(cfe.NFCe.contains(QStringLiteral("xMun_G06=Sao Paulo")));
}

TEST_F(SATTest, SendQueryPrintAndCancelAtTheService) {
    TSAT sat(core::Chave(801), TTipoConexao::tcBDE, Db(), Db());
    TNFCe cfe;
    cfe.id_NFCe = core::Chave(801);
    db::Query parametros(nullptr, &Db());
    AbreParametrosCupom(parametros, 9901, core::Chave(1));
    // One call does the whole job: it stores the text, sends it, queries the coupon, updates the
    // row and prints, as the columns and the three requests below show.
    const TRetornoManager r = sat.enviarCFESat(0, cfe, parametros, nullptr);
    EXPECT_EQ(r.situacao, u"A");
    EXPECT_EQ(r.codigoRetorno, u"100");
    EXPECT_EQ(r.descricaoRetorno, u"Autorizado o uso da CFe pelo SAT.");
    EXPECT_EQ(r.chaveAcesso.size(), 44);
    EXPECT_EQ(Coluna("situacao", 801), u"A");
    EXPECT_EQ(Coluna("chave_acesso", 801), r.chaveAcesso);
    // The serial number of the equipment, sat_serie of the point of sale, ends up as the coupon's
    // series.
    EXPECT_EQ(Coluna("serie_nfe", 801), u"900001234");
    EXPECT_EQ(Coluna("data_autorizacao", 801), u"2024-01-02 10:00:00");
    EXPECT_TRUE(Coluna("txt2", 801).startsWith(u"Formato=tx2\r\nIdIntegracao=801\r\n"));
    // The send's body is the whole text encoded; the printout names no printer.
    const auto pedidos = peer.Requests();
    // The text is percent-encoded as a whole: "=" becomes %3D and the line break %0D%0A.
    EXPECT_TRUE(pedidos.at(0).body.startsWith("Formato%3Dtx2%0D%0AIdIntegracao%3D801"))
        << pedidos.at(0).body.toStdString();
    // The "=" inside the filter is encoded as well; left bare, it would not be told apart from the
    // query's own separators.
    EXPECT_EQ(pedidos.at(1).target,
              "/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao%3D801");
    EXPECT_TRUE(pedidos.at(2).target.endsWith("&Url=0&ModoImpressao=impressora&quantidade=1"))
        << pedidos.at(2).target.toStdString();

    // Printed through a PDF: the file is the key's, in the folder given.
    Sql(QStringLiteral("UPDATE xelpa_pdv.pdv SET forma_impressao = 'P'"));
    TSAT pdf(core::Chave(801), TTipoConexao::tcBDE, Db(), Db());
    // The folder is removed when this object goes out of scope, so the file has to be read before
    // the test ends.
    QTemporaryDir pasta;
    pdf.pastaTemporaria = pasta.path();
    QString impresso;
    // Takes the place of the printing and only records the path it is handed.
    pdf.imprimePdf = [&](const QString& arquivo) {
        impresso = arquivo;
    };
    pdf.ImprimirCFE(r.chaveAcesso);
    EXPECT_EQ(impresso, pasta.filePath(r.chaveAcesso + QStringLiteral(".pdf")));
    QFile f(impresso);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    // A key that is not 44 digits never names a file.
    EXPECT_THROW(pdf.ImprimirCFE(QStringLiteral("../") + r.chaveAcesso.left(41)), core::Exception);

    const TRetornoManager c = sat.CancelarCFESAT(r.chaveAcesso, QStringLiteral("não enviada"));
    EXPECT_EQ(c.situacao, u"C");
    // The body holds nothing but the key: the reason passed to CancelarCFESAT does not go to the
    // service.
    EXPECT_EQ(peer.Requests().last().body, "chavenota%3D" + r.chaveAcesso.toLatin1());
    // A refused cancellation does not throw here; it comes back with an empty situation and the
    // reason in descricaoRetorno.
    const TRetornoManager de_novo = sat.CancelarCFESAT(r.chaveAcesso, QString());
    EXPECT_EQ(de_novo.situacao, u"");
    // The status 07001 is followed by the description as LerRetornoCancelamento keeps it, with its
    // delimiters.
    EXPECT_EQ(de_novo.descricaoRetorno,
              u"\r Problema ao Cancelar CFe pelo SAT. \r07001: |Cupom já cancelado|");
    // The refusal leaves the first cancellation in place, both at the service and in the row.
    EXPECT_EQ(sat.ConsultarCFeSAT().situacao, u"C");
    EXPECT_EQ(Coluna("situacao", 801), u"C");
}

TEST_F(SATTest, ARefusedSendIsWrappedAndItsTextKept) {
    // Takes away the simulated service installed in SetUp, so that the replies given with Reply
    // are the ones that answer.
    peer.Handle({});
    peer.Reply(200, "9|k|06001|Codigo de ativacao invalido|");
    TSAT sat(core::Chave(801), TTipoConexao::tcBDE, Db(), Db());
    TNFCe cfe;
    cfe.id_NFCe = core::Chave(801);
    db::Query parametros(nullptr, &Db());
    AbreParametrosCupom(parametros, 9901, core::Chave(1));
    // Two prefixes stand in front of the raw reply, one for the send and one for the refusal,
    // joined by a bare carriage return.
    EXPECT_EQ(
        mensagem([&] { sat.enviarCFESat(0, cfe, parametros, nullptr); }),
        u"Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\rProblema ao Enviar CFe ao "
        u"SAT: 9|k|06001|Codigo de ativacao invalido|");
    // The refused coupon keeps the text that was sent and stays in the D it had from SetUp.
    EXPECT_FALSE(Coluna("txt2", 801).isEmpty());
    EXPECT_EQ(Coluna("situacao", 801), u"D");
    peer.Reply(200, "Nenhum registro foi encontrado");
    // This sentence has no delimiter either, yet it raises its own exception type, so a caller can
    // tell an unknown coupon from a reply it cannot read.
    EXPECT_THROW(sat.ConsultarCFeSAT(), TRegistroNaoEncontrado);
}

TEST_F(SATTest, TwoClientsAliveAtOnceShareNothing) {
    // Held by pointer so that it can be destroyed while the second client is still alive.
    auto primeiro = std::make_unique<TSAT>(core::Chave(801), TTipoConexao::tcBDE, Db(), Db());
    TSAT segundo(core::Chave(801), TTipoConexao::tcBDE, Db(), Db());
    // If the two shared a connection, a query or any state owned by the first, the calls below
    // would run on something already gone.
    primeiro.reset();
    // The second still reads, sends and queries with what it holds.
    TNFCe cfe;
    cfe.id_NFCe = core::Chave(801);
    db::Query parametros(nullptr, &Db());
    AbreParametrosCupom(parametros, 9901, core::Chave(1));
    EXPECT_EQ(segundo.enviarCFESat(0, cfe, parametros, nullptr).situacao, u"A");
    EXPECT_EQ(segundo.ConsultarCFeSAT().situacao, u"A");
}

TEST_F(SATTest, TheConsoleReSendsAnUnknownCouponAsSatAndCancelsIt) {
    Sql(QStringLiteral(
        "UPDATE xelpa_pdv.cupom SET situacao = 'P', criacao_data = localtimestamp - interval '1 day' "
        "WHERE id_cupom = 801"));
    CupomEDoc edoc;
    Configura(edoc);
    QStringList erros;
    // The list grows over all later calls, so the comparison with a single entry further down also
    // covers the resend.
    edoc.mostraErro = [&](const QString& e) {
        erros << e;
    };
    cupomteste::FitaGravada fita;
    // Unknown to the equipment and in P: back to D and sent as a SAT coupon, whatever kind was asked.
    EXPECT_TRUE(edoc.ReenviarCFe(core::Chave(801), &fita,
                                 edocs::TFormaEmissao{1, QStringLiteral("Normal"), QString()},
                                 QStringLiteral("CAIXA1"), TTipoEnvioNFCe::TeNFE));
    EXPECT_EQ(Coluna("situacao", 801), u"A");
    EXPECT_TRUE(fita.linhas.contains(QStringLiteral("      Autorizado o uso da CFe")));
    // The key is read back from the row because the coupon gets it only during the send; the
    // cancellations below need it.
    const QString chave = Coluna("chave_acesso", 801);

    // After the cash closing the equipment is never asked.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_pdv.fechamento (data_fechamento, sequencial_pdv) VALUES (localtimestamp, 1)"));
    // The count before the refused cancellation; finding it unchanged afterwards proves the
    // refusal was decided without the equipment.
    const int antes = peer.RequestCount();
    EXPECT_THROW(edoc.CancelarCFe(core::Chave(801), chave, QStringLiteral("Cliente desistiu"), &fita,
                                  QStringLiteral("CAIXA1"), TTipoEnvioNFCe::TeCFE),
                 core::EAbort);
    EXPECT_EQ(erros, QStringList{QStringLiteral(
                         "Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já "
                         "realizado.")});
    EXPECT_EQ(peer.RequestCount(), antes);
    EXPECT_EQ(Coluna("situacao", 801), u"A");

    // With the closing gone, the same call with the same arguments goes through, so the closing
    // was the only obstacle.
    Sql(QStringLiteral("DELETE FROM xelpa_pdv.fechamento"));
    edoc.CancelarCFe(core::Chave(801), chave, QStringLiteral("Cliente desistiu"), &fita,
                     QStringLiteral("CAIXA1"), TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(Coluna("situacao", 801), u"C");
    // The reason is kept on the coupon's own row.
    EXPECT_EQ(Coluna("cancelamento_motivo", 801), u"Cliente desistiu");
    // A second cancellation the equipment refuses only warns: the coupon is no longer authorised.
    QStringList avisos;
    // Set only now, so the list holds nothing but what the repeated cancellation says.
    edoc.avisa = [&](const QString& a) {
        avisos << a;
    };
    // Unlike the refusal after the cash closing, this one must return normally, since an exception
    // here would fail the test.
    edoc.CancelarCFe(core::Chave(801), chave, QStringLiteral("Outra vez"), &fita, QStringLiteral("CAIXA1"),
                     TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(avisos,
              QStringList{QStringLiteral("Atenção! Somente é permitido cancelar um CFe-SAT na situação "
                                         "\"Autorizada\"!")});
}
