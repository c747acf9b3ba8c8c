// The traceability export: orders taking part by their own client or their head office, the XML
// text (golden file) and its storage, the calls of a stand-in library loaded from the configured
// path, FALHA replies, the failure notice, and the library's refusals.
#include "integrations/rastreabilidade/U_IntegracaoSafeTrace.h"
#include "platform/core/Exception.h"
#include "platform/os/Settings.h"
#include "support/BancoLigado.h"
#include "support/DbFixture.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace safetrace_teste {
namespace {

constexpr core::Chave kRomaneio{99200};
constexpr int kEmpresa = 9903;

// Compares byte for byte. A golden file that cannot be opened counts as empty, so a built text
// then differs and is written out, ready to be read beside the golden one. The failure is not
// fatal: the calling test goes on.
void ComoGolden(const QByteArray& texto, const QString& nome) {
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/integrations_rastreabilidade/") + nome);
    const QByteArray golden = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (texto == golden)
        return;
    QFile saida(testsupport::TestOutputPath(QStringLiteral("integrations_rastreabilidade"), nome));
    if (saida.open(QIODevice::WriteOnly))
        saida.write(texto);
    ADD_FAILURE() << "the text differs from " << nome.toStdString() << "; it was written to "
                  << saida.fileName().toStdString();
}

// The slaughter side. Order 99301's first box comes from production table 99901, whose deboning
// weighing 99941 took in the two quarters of animal 17. Order 99302's box comes from table 99902,
// whose weighing 99942 took in lot 99953: a lot with no slaughter register, made by table 99901, so
// its entries are table 99901's.
const char* const kAbate = R"(
INSERT INTO xelpa_pec.lote_abate (id_lote_abate, data, sequencia) VALUES (99971, '2026-02-07 10:00:00', 8);
INSERT INTO xelpa_pec.qualidade_carcaca (id_qualidade_carcaca, descricao) VALUES (99991, 'MEDIANA');
INSERT INTO xelpa_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cnpj_propriedade, cep, nirf, numero_car)
VALUES (99985, 99986, 'FAZENDA BOA VISTA', NULL, '79000-000', '1234567', 'MS-5002801-ABC');
INSERT INTO xelpa_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES (99986, 'JOAO PECUARISTA', '123.456.789-09');
INSERT INTO xelpa_fin.cidade (id_cidade, descricao, uf, latitude, longitude) VALUES (99989, 'CAMPO GRANDE', 'MS', -20.4697, -54.6201);
INSERT INTO xelpa_fin.cep (cep, codigo_cidade) VALUES ('79000-000', 99989);
INSERT INTO xelpa_pec.ordem_compra_gado (id_ordem_compra_gado, id_propriedade_rural) VALUES (99981, 99985);
INSERT INTO xelpa_pec.grupo_especie (id_grupo_especie, descricao) VALUES (99988, 'BOVINO');
INSERT INTO xelpa_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_grupo_especie) VALUES (99987, 99981, 99988);
INSERT INTO xelpa_pec.gta (id_recebimento_gado, numero) VALUES (99987, '000123'), (99987, '000124');
INSERT INTO xelpa_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado, numero_nota_fiscal_produtor)
VALUES (99982, 99981, 4455), (99983, 99981, 4456);
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, cgc, uf, cidade, sif) VALUES (99990, 'ABATEDOURO', '22.333.444/0001-55', 'MS', 'CAMPO GRANDE', '4321');
INSERT INTO xelpa_pec.registro_abate (id_registro_abate, sequencia_abate, sexo, numero_dentes, id_lote_abate,
                                      id_ordem_compra_gado, id_qualidade_carcaca, codigo_empresa_abate)
VALUES (99961, 17, 'M', 4, 99971, 99981, 99991, 99990);
INSERT INTO xelpa_pec.carcaca_pesagem (id_registro_abate, peso1, peso2) VALUES (99961, 140.5, 1139.25);
INSERT INTO xelpa_pcp.tabela_pcp (id_tabela_pcp) VALUES (99901), (99902);
INSERT INTO xelpa_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp) VALUES (99911, 99901), (99912, 99902);
INSERT INTO xelpa_pcp.familia (codigo_familia, descricao) VALUES (99931, 'TRASEIRO');
INSERT INTO xelpa_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_familia) VALUES (99921, 99901, 99931), (99922, 99902, NULL);
INSERT INTO xelpa_pec.pesagem_desossa (id_pesagem_desossa, data_movimento, id_ordem_producao)
VALUES (99941, '2026-02-09 05:00:00', 99921), (99942, '2026-02-11 05:30:00', 99922);
UPDATE xelpa_pcp.lote_entrada SET id_item_tabela_pcp = 99911 WHERE numero_caixa = 123456789012;
UPDATE xelpa_pcp.lote_entrada SET id_item_tabela_pcp = 99912 WHERE numero_caixa = 99733;
INSERT INTO xelpa_pcp.lote_entrada (numero_caixa, codigo_sif, id_pesagem_desossa, id_item_tabela_pcp)
VALUES (99951, '1234', 99941, NULL), (99952, '1234', 99941, NULL), (99953, '1234', 99942, 99911);
INSERT INTO xelpa_pcp.quarteio (numero_caixa, banda, id_registro_abate) VALUES (99951, '1', 99961), (99952, '2', 99961);
)";

struct Chamada {
    QString cabecalho; // url|usuario|senha
    QString xml;
};

// Gives each test its own settings folder and call folder, then the base rows. Exporta runs the
// export, Chamadas tells what left and Situacao what was recorded. Environment variables belong to
// the whole process, so what one test sets has to be undone or reset for the next.
class SafeTraceTest : public testsupport::DbTest {
protected:
    SafeTraceTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base's SetUp returns from that function alone; without this check the rest
        // would go on without what the base did not set up.
        if (IsSkipped())
            return;
        ASSERT_TRUE(config.isValid() && chamadas.isValid());
        // Changed before Biblioteca writes the library's path, so that the setting goes to the
        // temporary folder and not to the user's own. The old value is kept for TearDown.
        xdgAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("SAFETRACE_SIMULADO_PASTA", chamadas.path().toUtf8());
        qunsetenv("SAFETRACE_SIMULADO_RESPOSTA");
        Biblioteca(QStringLiteral(SAFETRACE_SIMULADO));
        // Client 99411 is active. Client 99412 is not, but its cgc_matriz, 55.666.777/0001-00, is
        // the cgc of 99411, so order 99302 takes part through the head office. Client 99413 has
        // neither, so 99303 stays out. Order 99304 has an active client and no items. Box number
        // 123456789012 is beyond 32 bits, so a narrower type would not hold it. The user and the
        // password have blanks around them, which must be gone when they reach the library.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_ven.parametros (codigo_empresa, integra_safe_trace, url_safe_trace, usuario_safe_trace,
                                  senha_safe_trace, destinatario_safe_trace, id_auto_texto_safe_trace)
VALUES (9903, 1, 'https://rastreio.exemplo/ws', ' usuario.st ', ' S3nh4 ', 'qualidade@exemplo.com.br', 99801);
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, cgc, sif) VALUES (9903, 'FRIGORIFICO', '11.222.333/0001-81', '1234');
INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, cgc_matriz, ativo_safe_trace)
VALUES (99411, 'REDE MATRIZ', '55.666.777/0001-00', NULL, 1),
       (99412, 'REDE FILIAL', '55.666.777/0002-91', '55.666.777/0001-00', 0),
       (99413, 'OUTRO', '88.999.000/0001-11', NULL, 0);
INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (99200, 9903);
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, sequencial_romaneio)
VALUES (99301, 9903, 99411, 99200), (99302, 9903, 99412, 99200), (99303, 9903, 99413, 99200),
       (99304, 9903, 99411, 99200);
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, situacao, sequencial_pedido)
VALUES (99601, 5001, 'I', 99301), (99602, 5002, 'C', 99301), (99603, 5003, 'I', 99302);
INSERT INTO xelpa_ven.produto (sequencial_produto, descricao, codigo_barra)
VALUES (99701, 'PICANHA BOVINA RESFRIADA EMBALADA A VACUO', '7890000000017'), (99702, 'COSTELA', '17890000000024');
INSERT INTO xelpa_ven.produto_ean (sequencial_produto, codigo_ean, padrao, codigo_empresa)
VALUES (99701, '7891111111115', '13', 9903), (99701, '7892222222222', '14', 9903);
INSERT INTO xelpa_ven.item_recepcao_produto (id_item_recepcao_produto, data_abate, sif) VALUES (99751, '2026-01-20 00:00:00', '777');
INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto)
VALUES (99721, 99301, 99701), (99722, 99301, 99702), (99723, 99302, 99702);
INSERT INTO xelpa_pcp.lote_entrada (numero_caixa, codigo_sif, data_producao, data_abate, id_pallet_expedicao)
VALUES (123456789012, '1234', '2026-02-10 06:30:00', '2026-02-08 00:00:00', 55),
       (99732, NULL, '2026-02-11 07:00:00', NULL, NULL), (99733, '1234', '2026-02-12 08:00:00', NULL, 56);
INSERT INTO xelpa_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, peso, id_item_recepcao_produto)
VALUES (99741, 99721, 123456789012, 1234.5, NULL), (99742, 99722, 99732, 18.25, 99751), (99743, 99723, 99733, 7, NULL);
)"));
    }

    void TearDown() override {
        qputenv("XDG_CONFIG_HOME", xdgAntes);
        DbTest::TearDown();
    }

    void Biblioteca(const QString& caminho) {
        os::Settings().WriteString(rastreabilidade::kChaveBibliotecaSafeTrace, caminho);
    }

    QList<Chamada> Chamadas() const {
        QList<Chamada> lista;
        for (int i = 1;; ++i) {
            QFile f(chamadas.filePath(QStringLiteral("chamada_%1.txt").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                return lista;
            // Latin-1 turns each byte into one character, so nothing received is lost in decoding.
            // The cut is at the first line feed; the XML's own line breaks stay in the second
            // part.
            const QString texto = QString::fromLatin1(f.readAll());
            lista.append({texto.section(QLatin1Char('\n'), 0, 0), texto.section(QLatin1Char('\n'), 1)});
        }
    }

    // The export's error text; empty when it completed.
    QString Exporta(QString xml = QString()) {
        // An empty text has the export build the messages anew; a given one makes it use the
        // stored texts. An exception outside core::Exception is not turned into text and fails the
        // test.
        try {
            rastreabilidade::EnviarRomaneioSafeTrace(xml, true, kRomaneio, kEmpresa);
            return {};
        } catch (const core::Exception& e) {
            return e.Message();
        }
    }

    // One text for both facts: "E true" is a load marked sent with a send date, "P false" a
    // pending one without a date.
    QString Situacao() {
        return Scalar(QStringLiteral("SELECT coalesce(situacao, '<nulo>') || ' ' || (data_envio IS NOT NULL) "
                                     "FROM xelpa_ven.safetrace WHERE sequencial_romaneio = 99200"));
    }

    // Removed with the fixture object, which gtest makes anew for each test, so the call files are
    // numbered from 1 again.
    QTemporaryDir config;
    QTemporaryDir chamadas;
    QByteArray xdgAntes;
};

TEST_F(SafeTraceTest, ExportsEveryTakingPartOrderAndStoresItsXml) {
    EXPECT_EQ(Exporta(), QString());
    // The order of the head office's branch is built and sent like the others; the inactive
    // client's is not.
    const QList<Chamada> c = Chamadas();
    // Orders 99301, 99302 and 99304, in this order. It is an ASSERT, since the lines below index
    // up to 2.
    ASSERT_EQ(c.size(), 3);
    for (const Chamada& x : c)
        EXPECT_EQ(x.cabecalho, QStringLiteral("https://rastreio.exemplo/ws|usuario.st|S3nh4"));
    const QString xml99301 = Scalar(
        QStringLiteral("SELECT xml_remessa FROM xelpa_ven.safetrace_pedido WHERE sequencial_pedido = 99301"));
    EXPECT_EQ(c[0].xml, xml99301);
    ComoGolden(xml99301.toUtf8(), QStringLiteral("pedido_99301.xml"));
    EXPECT_TRUE(c[1].xml.contains(QStringLiteral("<numeroPedido>99302</numeroPedido>")));
    // An order without boxes: empty boxes, no entries, no protein type.
    EXPECT_TRUE(
        c[2].xml.contains(QStringLiteral("<pedido><tipoProteina/><numeroPedido>99304</numeroPedido>")));
    EXPECT_TRUE(c[2].xml.contains(QStringLiteral("<entradas/><caixas/></pedido>")));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.safetrace_pedido")), 3);
    // The load keeps the text of its last order's message: the orders' list.
    const QString declaracao = QStringLiteral("<?xml version=\"1.0\"?>\r\n");
    const QString xml99304 = Scalar(
        QStringLiteral("SELECT xml_remessa FROM xelpa_ven.safetrace_pedido WHERE sequencial_pedido = 99304"));
    // The expected text is made from 99304's own: the declaration is cut off at the front and the
    // final line break, two characters, at the back. The rest goes between the list's tags, with
    // the declaration and the line break put around them again.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT xml_remessa FROM xelpa_ven.safetrace")),
              declaracao + QStringLiteral("<pedidos>") + xml99304.mid(declaracao.size()).chopped(2) +
                  QStringLiteral("</pedidos>\r\n"));
    EXPECT_EQ(Situacao(), QStringLiteral("E true"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao")), 0);

    // A second run overwrites the stored texts.
    EXPECT_EQ(Exporta(), QString());
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.safetrace_pedido")), 3);
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.safetrace")), 1);
}

// With slaughter registers each order lists the carcass quarters behind its boxes' production
// tables, and a box's slaughter date and inspection number are its lot's own.
TEST_F(SafeTraceTest, TheEntriesAreTheQuartersBehindTheBoxes) {
    // Loaded after SetUp's rows, as its updates tie two boxes already there, 123456789012 and
    // 99733, to the production tables.
    testsupport::ExecSql(QString::fromUtf8(kAbate));
    EXPECT_EQ(Exporta(), QString());
    const QList<Chamada> c = Chamadas();
    ASSERT_EQ(c.size(), 3);
    ComoGolden(c[0].xml.toUtf8(), QStringLiteral("pedido_99301_entradas.xml"));
    // Order 99302's lot without a slaughter register was made by table 99901: its entries are that
    // table's quarters, under that table and its weighing.
    EXPECT_EQ(c[1].xml.count(QStringLiteral("<entrada><codigoArquivo>1</codigoArquivo><numeroPedido>99901<")),
              2);
    // Date and lot are those of weighing 99941, not of 99942, which belongs to the box's own
    // table.
    EXPECT_TRUE(c[1].xml.contains(QStringLiteral("<dataDesossa>2026-02-09 05:00:00 UTC</dataDesossa>"
                                                 "<loteDesossa>99941</loteDesossa>")));
    EXPECT_TRUE(
        c[1].xml.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\r\n<pedido><tipoProteina>BOVINO<")));
}

TEST_F(SafeTraceTest, SettingsThatStopTheExport) {
    // One assignment in the company's parameters and the error it must bring; an empty error means
    // that the export ends without complaint.
    struct Caso {
        const char* ajuste;
        QString erro;
    };
    // Switching the integration off, by 0 or by null, is no error. The other rows each break one
    // needed value with an empty text, blanks or null, and these count as not set.
    const Caso casos[] = {
        {"integra_safe_trace = 0", QString()},
        {"integra_safe_trace = NULL", QString()},
        {"url_safe_trace = ''", QStringLiteral("URL do webservice não está parametrizado!")},
        {"usuario_safe_trace = '  '", QStringLiteral("O Usuário do webservice não está parametrizado!")},
        {"senha_safe_trace = NULL", QStringLiteral("A Senha do webservice não está parametrizado!")},
        {"destinatario_safe_trace = ''", QStringLiteral("O email do destinatário de Notificação em caso de "
                                                        "falha de envio/estrutura não está parametrizado!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ajuste);
        Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET %1 WHERE codigo_empresa = 9903")
                .arg(QLatin1String(c.ajuste)));
        EXPECT_EQ(Exporta(), c.erro);
        // Puts the values back after each case, so the next one fails for its own reason.
        // Otherwise two would be missing at once and the error would depend on which is checked
        // first.
        Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET integra_safe_trace = 1, url_safe_trace = 'u', "
                           "usuario_safe_trace = 'u', senha_safe_trace = 'p', destinatario_safe_trace = 'd' "
                           "WHERE codigo_empresa = 9903"));
    }
    // Checked once for all the cases: none sent anything or left a row for the load, so the
    // settings are judged before the load is recorded.
    EXPECT_TRUE(Chamadas().isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.safetrace")), 0);
}

// "falha" in any letter case is a failure: the load becomes "P", the notice is queued with the
// default subject and message (the template does not exist) and the rest is not tried.
TEST_F(SafeTraceTest, AFailureReplyMarksTheLoadPendingAndQueuesTheNotice) {
    qputenv("SAFETRACE_SIMULADO_RESPOSTA", "Erro: falha de estrutura");
    EXPECT_EQ(Exporta(),
              QStringLiteral("Falha no envio do XML. Erro: Erro: falha de estrutura Pedido: 99301"));
    EXPECT_EQ(Chamadas().size(), 1);
    EXPECT_EQ(Situacao(), QStringLiteral("P false"));
    // The parts are joined with ||, so a null in one of them would make the whole text null and
    // fail the check. The key is the load's generated id, hence the query inside the expected
    // text.
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT assunto || '|' || mensagem || '|' || destinatario || '|' || tabela || '|' || "
            "chave || '|' || codigo_empresa || '|' || tipo || '|' || enviado FROM xelpa.notificacao")),
        QStringLiteral(
            "Falha envio/estrutura Integração Safe Trace|Falha ao enviar o XML de Integração Safe Trace "
            "para o romanenio 99200.Erro: falha de estrutura|qualidade@exemplo.com.br|"
            "XELPA_VEN.SAFETRACE|%1|9903|E|0")
            .arg(Scalar(QStringLiteral("SELECT id_safetrace FROM xelpa_ven.safetrace"))));
}

// The parameter id_auto_texto_safe_trace points to 99801, a template that SetUp does not create.
// Here it exists: its tag becomes 99200, the reply is put after the message, and the sender comes
// from the template's process, 99811.
TEST_F(SafeTraceTest, TheNoticeFollowsTheCompanysTemplate) {
    testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa.processo_notificacao (id_processo_notificacao, remetente_default) VALUES (99811, 'nao-responda@exemplo.com.br');
INSERT INTO xelpa.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao)
VALUES (99801, 'Rastreio recusado', 'O romaneio <sequencial_romaneio> voltou: ', 99811);
)"));
    qputenv("SAFETRACE_SIMULADO_RESPOSTA", "FALHA");
    EXPECT_FALSE(Exporta().isEmpty());
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT assunto || '|' || mensagem || '|' || remetente || '|' || "
                              "id_processo_notificacao FROM xelpa.notificacao")),
        QStringLiteral("Rastreio recusado|O romaneio 99200 voltou: FALHA|nao-responda@exemplo.com.br|99811"));
}

TEST_F(SafeTraceTest, ABarCodeThatIsNoNumberStopsTheBuild) {
    // The load starts at E, so P at the end shows that a failed build changes a row already there.
    Sql(QStringLiteral("INSERT INTO xelpa_ven.safetrace (id_safetrace, sequencial_romaneio, situacao) VALUES "
                       "(1, 99200, 'E')"));
    Sql(QStringLiteral("UPDATE xelpa_ven.produto_ean SET codigo_ean = '78911X1111115' WHERE padrao = '13'"));
    // No order number follows the message, unlike after a refused send, since the build stops
    // before the first order goes out.
    EXPECT_EQ(Exporta(),
              QStringLiteral("Falha no envio do XML. Erro: Erro na geração dos dados de Integração Safe "
                             "Trace: O código de barras \"78911X1111115\" não é um número."));
    EXPECT_TRUE(Chamadas().isEmpty());
    EXPECT_EQ(Situacao(), QStringLiteral("P false"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao")), 1);
}

// The library comes from the one configured absolute path; each refusal is told clearly and
// nothing is sent.
TEST_F(SafeTraceTest, TheLibraryIsLoadedOnlyFromItsConfiguredPath) {
    const QString ausente = chamadas.filePath(QStringLiteral("nada/DLLSafeTrace.so"));
    struct Caso {
        QString caminho, erro;
    };
    // Four refusals: nothing configured, an absolute path with no file, a bare name, and a library
    // that loads but lacks envioXML. A bare name has to be refused before loading, because the
    // system's loader would look for it in its own search folders and might find another library.
    const Caso casos[] = {
        {QString(), QStringLiteral("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.")},
        {ausente, QStringLiteral("DLLSafeTrace não localizada em %1! Por favor verifique.").arg(ausente)},
        {QStringLiteral("libsafetrace_simulado.so"),
         QStringLiteral(
             "O caminho da biblioteca DLLSafeTrace deve ser absoluto: libsafetrace_simulado.so. Por favor "
             "verifique.")},
        {QStringLiteral(SAFETRACE_SEM_SIMBOLO),
         QStringLiteral("A biblioteca %1 não tem a função envioXML. Por favor verifique.")
             .arg(SAFETRACE_SEM_SIMBOLO)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho.toStdString());
        Biblioteca(c.caminho);
        EXPECT_EQ(Exporta(), QStringLiteral("Falha no envio do XML. Erro: ") + c.erro);
        // The load is recorded as pending even when no library could be used, whereas missing
        // settings leave no row at all.
        EXPECT_EQ(Situacao(), QStringLiteral("P false"));
    }
    EXPECT_TRUE(Chamadas().isEmpty());
}

// A quarter received from another unit has its slaughter data in that unit's database: they are
// read through the unit's link when the installation lists it, and the build stops otherwise.
TEST_F(SafeTraceTest, TheQuartersOfAnotherUnitAreReadThroughItsListedLink) {
    testsupport::BancoLigado sul(
        QStringLiteral("_sul"),
        QStringLiteral("SELECT xelpa.liga_unidade('unidade_sul', $1, $2, $3, $4, $5)"),
        QStringLiteral("unidade_sul"));
    testsupport::ExecSql(QString::fromUtf8(kAbate));
    // Ids 88961, 88981 and 88985 are put into the other database alone, so their data can reach
    // the XML only through the link.
    sul.Sql(QStringLiteral(R"(
INSERT INTO xelpa_pec.propriedade_rural (id_propriedade_rural, descricao, cnpj_propriedade, nirf)
VALUES (88985, 'FAZENDA DO SUL', '33.444.555/0001-66', '7654321');
INSERT INTO xelpa_pec.ordem_compra_gado (id_ordem_compra_gado, id_propriedade_rural) VALUES (88981, 88985);
INSERT INTO xelpa_pec.registro_abate (id_registro_abate, sequencia_abate, sexo, numero_dentes, id_ordem_compra_gado)
VALUES (88961, 31, 'F', 2, 88981);
)"));
    // Box 99954 joins weighing 99941 and so adds a quarter to table 99901. Its slaughter register,
    // 88961, is not in this database; the way to it goes from the box to company 9950 in
    // consistencia_item_recepcao, and from that company to the link name in unidade.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_pcp.lote_entrada (numero_caixa, codigo_sif, id_pesagem_desossa) VALUES "
        "(99954, '1234', 99941)"));
    Sql(QStringLiteral("INSERT INTO xelpa_pcp.quarteio (numero_caixa, banda, id_registro_abate) VALUES "
                       "(99954, '1', 88961)"));
    Sql(QStringLiteral("INSERT INTO xelpa_ven.consistencia_item_recepcao (id_consistencia_item_recepcao, "
                       "numero_caixa, codigo_empresa_origem) VALUES (99995, 99954, 9950)"));
    // The name is stored in capitals with blanks around it, and the refusal below quotes it as
    // unidade_sul: it is trimmed and lowered before it is judged.
    Sql(QStringLiteral("INSERT INTO xelpa.unidade (dblink, codigo_empresa) VALUES (' UNIDADE_SUL ', 9950)"));
    Sql(QStringLiteral("INSERT INTO xelpa_ven.safetrace (id_safetrace, sequencial_romaneio, situacao) VALUES "
                       "(1, 99200, 'E')"));
    const QString recusa = QStringLiteral("Falha no envio do XML. Erro: Erro na geração dos dados de "
                                          "Integração Safe Trace: A ligação de banco de "
                                          "dados \"%1\" da unidade de origem não é permitida para a "
                                          "integração Safe Trace. Por favor verifique.");
    struct Caso {
        const char* ligacao;
        const char* permitidas;
        QString erro;
    };
    // An empty list allows nothing. A name with a semicolon is refused although the list holds the
    // very same text, so being listed is not enough. The last case matches "Unidade_Sul" despite
    // the blank after the comma and the different letter case.
    const Caso casos[] = {
        {" UNIDADE_SUL ", "", recusa.arg(QStringLiteral("unidade_sul"))},
        {"unidade_sul;drop", "unidade_sul;drop", recusa.arg(QStringLiteral("unidade_sul;drop"))},
        {" UNIDADE_SUL ", "outra, Unidade_Sul", QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ligacao);
        Sql(QStringLiteral("UPDATE xelpa.unidade SET dblink = '%1' WHERE codigo_empresa = 9950")
                .arg(QLatin1String(c.ligacao)));
        os::Settings().WriteString(rastreabilidade::kChaveLigacoesSafeTrace, QString::fromUtf8(c.permitidas));
        EXPECT_EQ(Exporta(), c.erro);
        // The third case takes the load from P, left by the second, to E: a pending load can be
        // exported again.
        EXPECT_EQ(Situacao(), c.erro.isEmpty() ? QStringLiteral("E true") : QStringLiteral("P false"));
    }
    const QList<Chamada> enviadas = Chamadas();
    ASSERT_EQ(enviadas.size(), 3) << "only the listed link sends";
    // The unit's animal beside this database's two quarters.
    EXPECT_EQ(enviadas[0].xml.count(QStringLiteral("<entrada>")), 3);
    EXPECT_TRUE(
        enviadas[0].xml.contains(QStringLiteral("<sequencialAbateLote>31</sequencialAbateLote><sexo>F</"
                                                "sexo><idBanda>1</idBanda><qtdeDentes>2</qtdeDentes>")));
    // The stored 33.444.555/0001-66 goes out as digits alone. The unit's property has no entity,
    // and its description appears as the company name too.
    EXPECT_TRUE(enviadas[0].xml.contains(QStringLiteral(
        "<nomePropriedade>FAZENDA DO SUL</nomePropriedade><razaoSocialPropriedade>FAZENDA DO SUL"
        "</razaoSocialPropriedade><cnpjPropriedade>33444555000166</cnpjPropriedade>")));
    EXPECT_TRUE(
        enviadas[0].xml.contains(QStringLiteral("<nomePropriedade>FAZENDA BOA VISTA</nomePropriedade>")));
}

// A load whose orders had nothing to send (the stored texts are not rebuilt when a text is given,
// and none was stored) is not marked sent.
TEST_F(SafeTraceTest, ALoadIsMarkedSentOnlyWhenSomethingWasSent) {
    Sql(QStringLiteral("INSERT INTO xelpa_ven.safetrace (id_safetrace, sequencial_romaneio, situacao) VALUES "
                       "(1, 99200, 'P')"));
    // The given text is not sent itself. With no order text stored there is nothing to send, and
    // that is no error, so the load's status is what shows it.
    EXPECT_EQ(Exporta(QStringLiteral("<dado/>")), QString());
    EXPECT_TRUE(Chamadas().isEmpty());
    EXPECT_EQ(Situacao(), QStringLiteral("P false"));
}

} // namespace
} // namespace safetrace_teste
