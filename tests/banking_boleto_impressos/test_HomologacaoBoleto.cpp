// The slip homologation record: the snapshot's positions and labels, the comparison table, the
// scrambled record while the account is being certified, the divergences once certified (kept per
// session), and the divergence report as a picture (build/test-output/banking/homologacao.png).

#include "banking/boleto/HomologacaoBoleto.h"

#include "framework/Perguntador.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/text/Embaralha.h"
#include "support/DemoFixture.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

namespace {

using boleto::DivergenciaHomologacao;

// The notices a check gives, kept.
class PerguntadorAnota : public xelpa::PerguntadorSemTela {
public:
    // Title and text are joined without a separator, which is why the expected notices read like
    // ".:: Erro ::.Houve".
    void Informa(const QString& texto, const QString& titulo, unsigned) override { avisos << titulo + texto; }
    QStringList avisos;
};

// A slip print row with a text in every column the snapshot reads.
boleto::FonteHomologacao Fonte() {
    boleto::FonteHomologacao f;
    const char* const colunas[] = {"NUMERO_DOCUMENTO_BOLETO",
                                   "IMPRESSAO_VENCIMENTO_FAT",
                                   "COMPLEMENTO_CEDENTE",
                                   "VALOR_MINIMO_BOLETO",
                                   "NAO_EMITE_BOLETO_FATURAMENTO",
                                   "TAXA_ADICIONAL",
                                   "PERCENTUAL_MORA_DIARIA",
                                   "LOCAL_PAGAMENTO",
                                   "CARTEIRA",
                                   "CARTEIRA_IMPRESSAO",
                                   "ESPECIE_BOLETO",
                                   "NOME_CEDENTE",
                                   "IMPRIME_ENDERECO_CEDENTE",
                                   "ENDERECO_CEDENTE",
                                   "IMPRIME_SACADOR_AVALISTA",
                                   "USO_BANCO_COBRANCA",
                                   "IMPRIME_DIGITO_VERIFICADOR",
                                   "NOSSO_NUMERO_REGRA_PADRAO",
                                   "ACEITE_COBRANCA",
                                   "CODIGO_CEDENTE_FORMATADO",
                                   "CODIGO_CEDENTE",
                                   "DIGITO_CEDENTE",
                                   "CODIGO_EMPRESA_BANCO",
                                   "IDENTIFICACAO_EMPRESA_COBRANCA",
                                   "CONTA_CORRENTE_DEFAULT",
                                   "DIGITO_CONTA_CORRENTE_DEFAULT",
                                   "TIPO_CONTA",
                                   "TIPO_IDENTIFICADOR_BOLETO",
                                   "COBRANCA_REGISTRADA",
                                   "TIPO_COBRANCA_CARTEIRA",
                                   "CIP",
                                   "BOLETO_RESPONSABILIDADE",
                                   "DIAS_PROTESTO",
                                   "CODIGO_CONVENIO_PAGAMENTO",
                                   "LINHA_DIGITAVEL_RECIB_PAGADOR",
                                   "OPERACAO_DAYCOVAL",
                                   "CODIGO_CEDENTE_DAYCOVAL",
                                   "DIGITO_CEDENTE_DAYCOVAL",
                                   "NOME_BENEFICIARIO",
                                   "BANCO_CORRESPONDENTE",
                                   "NOSSO_NUMERO_INI",
                                   "NOSSO_NUMERO_FIM",
                                   "PREFIXO_BOLETO",
                                   "QUANTIDADE_RESTA_MSG",
                                   "FLAG_MENSAGEM"};
    // Each text is derived from its own column name, so two positions that changed places would be
    // visible. None contains '|', which would shift every position after it.
    for (const char* c : colunas)
        f.laser.Define(QString::fromUtf8(c), QStringLiteral("v-") + QString::fromUtf8(c).toLower());
    // Set as a decimal because the snapshot has to write it as the plain text "2", which the tests
    // expect at position 28.
    f.laser.Define(QStringLiteral("MULTA"), QVariant::fromValue(core::Decimal(2)));
    f.laser.Define(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"), 1);
    // With no correspondent account the homologation row is looked up for the default account 1. A
    // value here takes precedence, which the last test uses to reach an account without a row.
    f.laser.Define(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"), QVariant());
    // This species and the title below match the rows that the database fixture inserts; another
    // number would find no homologation row.
    f.laser.Define(QStringLiteral("ID_ESPECIE_COBRANCA"), 980101);
    f.laser.Define(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 980101);
    f.parametrosFinanceiros.Define(QStringLiteral("IMPRIME_COMPROVANTE_ENTREGA"), 1);
    f.parametros.Define(QStringLiteral("DESCONTO_ABATIMENTO_BOLETO"), 0);
    f.observacao = QStringLiteral("Não receber após o vencimento.");
    f.postoAgencia = QStringLiteral("Posto Centro");
    // These parts are already joined by the snapshot's own separator, so each becomes a position
    // of its own. Changing the second from 5 to 6 is reported as the default agency digit, and
    // changing the fifth as the correspondent account.
    f.dadosAgencia = QStringLiteral("0719|5|3344|1|55667|8");
    return f;
}

TEST(HomologacaoBoleto, TheSnapshotHas58LabelledPositionsAndTheComparisonStaysWithinBothLists) {
    const QStringList rotulos = boleto::RotulosHomologacao();
    ASSERT_EQ(rotulos.size(), 58);
    EXPECT_EQ(rotulos[28], QStringLiteral("Multa"));
    // This label stands at two positions, 44 and 50, so a label does not identify a position;
    // comparisons have to go by index.
    EXPECT_EQ(rotulos[44], QStringLiteral("Conta Correspondente"));
    EXPECT_EQ(rotulos[50], QStringLiteral("Conta Correspondente"));
    const QString chave = boleto::MontarChaveHomologacao(Fonte());
    const QStringList antes = xelpa::SeparaTexto(chave, QStringLiteral("|"));
    // The snapshot must split into as many parts as there are labels, because the comparison pairs
    // them by index. It also guards the indexed reads that follow.
    ASSERT_EQ(antes.size(), 58);
    EXPECT_EQ(antes[28], QStringLiteral("2"));
    EXPECT_EQ(antes[42], QStringLiteral("Não receber após o vencimento."));

    // A case applies one change to a fresh source and lists the complete result expected, so it
    // also fails when an untouched field is reported.
    struct Caso {
        const char* oQue;
        std::function<void(boleto::FonteHomologacao&)> muda;
        std::vector<DivergenciaHomologacao> esperadas;
    };
    // In the last case "A|B" splits into two parts, so there are 59 instead of 58. Pairing by
    // index would then report every shifted field, so a single row about the count is given
    // instead. Its numbers are the last indexes, 57 and 58, not the lengths.
    const std::vector<Caso> casos = {
        {"unchanged", [](auto&) {}, {}},
        {"the fine 2 to 3",
         [](auto& f) { f.laser.Define(QStringLiteral("MULTA"), QVariant::fromValue(core::Decimal(3))); },
         {{QStringLiteral("Multa"), QStringLiteral("2"), QStringLiteral("3")}}},
        {"a default agency digit",
         [](auto& f) { f.dadosAgencia = QStringLiteral("0719|6|3344|1|55667|8"); },
         {{QStringLiteral("Dígito Agência Default"), QStringLiteral("5"), QStringLiteral("6")}}},
        {"the correspondent account",
         [](auto& f) { f.dadosAgencia = QStringLiteral("0719|5|3344|1|99999|8"); },
         {{QStringLiteral("Conta Correspondente"), QStringLiteral("55667"), QStringLiteral("99999")}}},
        {"a '|' in a setting",
         [](auto& f) { f.observacao = QStringLiteral("A|B"); },
         {{QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE"), QStringLiteral("57"),
           QStringLiteral("58")}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        boleto::FonteHomologacao f = Fonte();
        c.muda(f);
        EXPECT_EQ(boleto::CompararCamposHomologacao(
                      antes, xelpa::SeparaTexto(boleto::MontarChaveHomologacao(f), QStringLiteral("|"))),
                  c.esperadas);
    }
    // Equal lists shorter than the labels, and longer ones, are compared within both.
    EXPECT_EQ(boleto::CompararCamposHomologacao({QStringLiteral("a"), QStringLiteral("b")},
                                                {QStringLiteral("a"), QStringLiteral("c")}),
              (std::vector<DivergenciaHomologacao>{{rotulos[1], QStringLiteral("b"), QStringLiteral("c")}}));
    // Both lists have 59 entries and differ at index 58 alone, one past the last label. There is
    // no label to report it under, so the comparison must end at the labels and not read beyond
    // them.
    QStringList longa = antes, longaMudada = antes;
    longa << QStringLiteral("x");
    longaMudada << QStringLiteral("y");
    EXPECT_TRUE(boleto::CompararCamposHomologacao(longa, longaMudada).empty()) << "positions beyond 57";
}

TEST(HomologacaoBoleto, TheScramblingIsReversibleHexadecimal) {
    using text::EmbaralhaTexto;
    using text::ModoEmbaralha;
    // The samples cover empty fields, a letter outside ASCII, the empty text and a run of equal
    // letters. An empty text has to stay empty in both directions.
    for (const QString& t : {QStringLiteral("a|b||Não receber|"), QString(), QStringLiteral("aaaaaaaa")}) {
        const QString e = EmbaralhaTexto(ModoEmbaralha::Embaralha, t);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(e).hasMatch()) << e.toStdString();
        EXPECT_EQ(EmbaralhaTexto(ModoEmbaralha::Desembaralha, e), t);
        // The round trip must also work with a key other than the default, given the same for both
        // directions.
        EXPECT_EQ(EmbaralhaTexto(ModoEmbaralha::Desembaralha,
                                 EmbaralhaTexto(ModoEmbaralha::Embaralha, t, "k"), "k"),
                  t);
    }
    // Equal letters must not give equal digits, so the first two pairs of digits are compared: the
    // result depends on the position as well as on the letter.
    EXPECT_NE(EmbaralhaTexto(ModoEmbaralha::Embaralha, QStringLiteral("aaaa")).mid(0, 2),
              EmbaralhaTexto(ModoEmbaralha::Embaralha, QStringLiteral("aaaa")).mid(2, 2));
    // Input that is not hexadecimal yields an empty text rather than an error or a partial result.
    EXPECT_EQ(EmbaralhaTexto(ModoEmbaralha::Desembaralha, QStringLiteral("not hex")), QString());
}

class HomologacaoBancoTest : public registro::DemoTest {
protected:
    // Inserts the row that makes a check possible at all: account 1 with species 980101, the pair
    // Fonte points to. A null homologado means that the account is still being certified.
    void SetUp() override {
        DemoTest::SetUp();
        for (
            const char* sql :
            {R"(INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, descricao, tipo)
                 VALUES (980101, 'Cobrança Simples', 'BL'))",
             R"(INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, numero_titulo, valor,
                                                      id_especie_cobranca)
                 VALUES (980101, 1, '7001-1', 250.00, 980101))",
             R"(INSERT INTO xelpa_fin.homologacao_boleto (id_homologacao_boleto, homologado, id_especie_cobranca,
                                                          sequencial_conta_corrente)
                 VALUES (980101, NULL, 980101, 1))"})
            Sql(QString::fromUtf8(sql));
        Sessao(1, QStringLiteral("XELPA_DEMO"));
    }
    // Counts the rows of all sessions, unlike ExisteDivergenciaHomologacao, which answers for the
    // current one.
    int Divergencias() { return Conta("SELECT count(*) FROM xelpa_fin.divergencia_homologacao_boleto"); }
    // The first argument goes into the SQL as it stands, so callers pass NULL or a quoted "'1'";
    // the version gets its quotes here. The stored snapshot is left alone, so a test can certify
    // the account and compare against what was recorded before.
    void Homologa(const char* homologado, const char* versao = "1") {
        Sql("RESET SESSION AUTHORIZATION");
        Sql(QStringLiteral(
                "UPDATE xelpa_fin.homologacao_boleto SET homologado = %1, versao_chave_boleto = '%2' "
                "WHERE id_homologacao_boleto = 980101")
                .arg(QString::fromUtf8(homologado), QString::fromUtf8(versao)));
        Sessao(1, QStringLiteral("XELPA_DEMO"));
    }
    PerguntadorAnota aviso;
};

TEST_F(HomologacaoBancoTest, BeingCertifiedRecordsEachPrintThenCertifiedListsWhatChanged) {
    // Being certified: each print records its snapshot over the last and a history row.
    boleto::ValidarHomologacaoBoleto(Fonte(), true, aviso);
    // The second print differs from the first in its note, so the stored snapshot shows which of
    // the two was kept.
    boleto::FonteHomologacao segunda = Fonte();
    segunda.observacao = QStringLiteral("Segunda");
    boleto::ValidarHomologacaoBoleto(segunda, true, aviso);
    // The notice comes at every print while the account is being certified, hence the same text
    // twice.
    EXPECT_EQ(aviso.avisos,
              QStringList(2, QStringLiteral(".:: Advertência ::.ATENÇÃO! Conta Corrente em Homologação!")));
    const QString gravada = Scalar("SELECT chave_boleto FROM xelpa_fin.homologacao_boleto WHERE "
                                   "id_homologacao_boleto = 980101");
    EXPECT_FALSE(gravada.contains(QLatin1Char('|'))) << "stored scrambled";
    // Unscrambling gives back the second snapshot exactly, so the later print has replaced the
    // earlier one and nothing was lost in storage.
    EXPECT_EQ(text::EmbaralhaTexto(text::ModoEmbaralha::Desembaralha, gravada),
              boleto::MontarChaveHomologacao(segunda));
    // Recording a print turns the null homologado into 0, and the account still counts as being
    // certified. The user is stored in lower case although the session was opened in capitals.
    EXPECT_EQ(Scalar("SELECT homologado || ' ' || versao_chave_boleto || ' ' || usuario_chave_boleto FROM "
                     "xelpa_fin.homologacao_boleto WHERE id_homologacao_boleto = 980101"),
              QStringLiteral("0 1 xelpa_demo"));
    // The homologation row is overwritten, but the history gains a row per print: two prints, two
    // rows, both for the same title.
    EXPECT_EQ(Scalar("SELECT count(*) || ' ' || min(tipo) || ' ' || min(sequencial_titulo_receber) FROM "
                     "xelpa_fin.historico_homologacao WHERE sequencial_conta_corrente = 1"),
              QStringLiteral("2 B 980101"));
    // While being certified the second print is recorded and not compared, so its different note
    // leaves no divergence.
    EXPECT_EQ(Divergencias(), 0);

    // Certified: unchanged settings give nothing; the fine from 2 to 3 gives one row.
    Homologa("'1'");
    // Drops the notices of the certifying phase, so the empty list checked further down speaks for
    // the certified checks alone.
    aviso.avisos.clear();
    boleto::ValidarHomologacaoBoleto(segunda, true, aviso);
    EXPECT_FALSE(boleto::ExisteDivergenciaHomologacao());
    // The snapshot on record still has a fine of 2, so this one change must give exactly one
    // divergence, from 2 to 3.
    segunda.laser.Define(QStringLiteral("MULTA"), QVariant::fromValue(core::Decimal(3)));
    // Another clerk's list is not wiped by this check.
    Sql("RESET SESSION AUTHORIZATION");
    Sql("INSERT INTO xelpa_fin.divergencia_homologacao_boleto (sessao, campo_alterado) VALUES ('outra', "
        "'Carteira')");
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    boleto::ValidarHomologacaoBoleto(segunda, true, aviso);
    EXPECT_TRUE(boleto::ExisteDivergenciaHomologacao());
    EXPECT_EQ(
        Scalar(
            "SELECT string_agg(campo_alterado || ':' || valor_antigo || '>' || valor_novo || ':' || "
            "sequencial_titulo_receber, ',') FROM xelpa_fin.divergencia_homologacao_boleto WHERE sessao <> "
            "'outra'"),
        QStringLiteral("Multa:2>3:980101"));
    // A check replaces the rows of its own session and must leave the others in place; deleting
    // without the session filter would empty a list that another clerk is working with.
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa_fin.divergencia_homologacao_boleto WHERE sessao = 'outra'"),
              1);
    EXPECT_TRUE(aviso.avisos.isEmpty());

    // The report of the session's divergences.
    auto divergencias = boleto::AbreDivergenciasHomologacao();
    // The table holds two rows at this point, one of them from the session 'outra', so a count of
    // one shows that the query filters by session.
    ASSERT_EQ(divergencias->RecordCount(), 1);
    auto relatorio = boleto::CriaRelatorioDivergenciaHomologacao(*divergencias);
    const QString pdf =
        testsupport::TestOutputPath(QStringLiteral("banking"), QStringLiteral("homologacao.pdf"));
    ASSERT_EQ(report::PrintToPdf(*relatorio, pdf), 1);
    const QString texto = testsupport::ReadPdf(pdf).at(0).text();
    // The divergence row holds the field and its two values; the account, bank and species
    // descriptions have to be fetched from their own tables. "Cobrança Simples" is the species
    // inserted by SetUp.
    for (const char* esperado : {"Divergências Homologação Boleto", "Multa", "0048213-7 - CONTA MOVIMENTO",
                                 "1 - BANCO DO BRASIL S.A.", "980101 - Cobrança Simples", "Usuário:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    report::PreparedReport paginas(*relatorio);
    EXPECT_TRUE(paginas.PageImage(0, 110).save(
        testsupport::TestOutputPath(QStringLiteral("banking"), QStringLiteral("homologacao.png"))));

    // A certified account with no snapshot recorded: the lists' lengths differ.
    Sql("RESET SESSION AUTHORIZATION");
    Sql("UPDATE xelpa_fin.homologacao_boleto SET chave_boleto = NULL WHERE id_homologacao_boleto = 980101");
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    boleto::ValidarHomologacaoBoleto(segunda, true, aviso);
    // The earlier row about the fine is gone, since each check starts the session's list anew. An
    // absent snapshot counts as 0 and the current one as its last index, 57, so the row reads 0>57
    // and no field is compared.
    EXPECT_EQ(Scalar("SELECT string_agg(valor_antigo || '>' || valor_novo, ',') FROM "
                     "xelpa_fin.divergencia_homologacao_boleto WHERE sessao <> 'outra'"),
              QStringLiteral("0>57"));
    // Unlike a changed field, which is listed silently, a changed number of parts also raises an
    // error notice.
    EXPECT_EQ(aviso.avisos,
              QStringList(QStringLiteral(
                  ".:: Erro ::.Houve Alteração na quantidade de registro que compõem a chave de "
                  "homologação!")));
}

TEST_F(HomologacaoBancoTest, OtherVersionsAndAccountsWithoutARowAreNotChecked) {
    // Still being certified, but under key version 2: the check stamps the date on the row while
    // the key stays empty.
    Homologa("NULL", "2");
    boleto::ValidarHomologacaoBoleto(Fonte(), true, aviso);
    EXPECT_EQ(Scalar("SELECT coalesce(chave_boleto, '<null>') || ' ' || versao_chave_boleto || ' ' || "
                     "(data_chave_boleto IS NOT NULL) FROM xelpa_fin.homologacao_boleto WHERE "
                     "id_homologacao_boleto = 980101"),
              QStringLiteral("<null> 2 true"))
        << "version 2 records no key (an empty text is stored as Null)";
    // Certified under version 2 with a changed fine: under version 1 this would give a divergence,
    // here the comparison is skipped.
    Homologa("'1'", "2");
    boleto::FonteHomologacao mudada = Fonte();
    mudada.laser.Define(QStringLiteral("MULTA"), QVariant::fromValue(core::Decimal(3)));
    boleto::ValidarHomologacaoBoleto(mudada, true, aviso);
    EXPECT_EQ(Divergencias(), 0) << "nor compared";

    mudada.laser.Define(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"), 2); // an account without a row
    // Puts the row of account 1 back to version 1 and to being certified, so a check that wrongly
    // fell back to the default account would add history and a notice.
    Homologa("NULL");
    // Counted now and compared later, instead of expecting zero, so the result does not depend on
    // what the checks above may have written.
    const int historico = Conta("SELECT count(*) FROM xelpa_fin.historico_homologacao");
    aviso.avisos.clear();
    boleto::ValidarHomologacaoBoleto(mudada, true, aviso);
    // Called with the flag both ways: without a homologation row neither call may record history
    // or give a notice.
    boleto::ValidarHomologacaoBoleto(mudada, false, aviso);
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa_fin.historico_homologacao"), historico);
    EXPECT_TRUE(aviso.avisos.isEmpty());
}

} // namespace
