// The billing-date guard, the printer choice, the e-mail lines and the NF-e lookups.
#include "edocs/tx2/DataFaturamento.h"
#include "edocs/tx2/DocumentosNFe.h"
#include "edocs/tx2/LinhasEmail.h"
#include "edocs/tx2/TextoTX2.h"

#include "FixtureNFe.h"

#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace edocs::tx2;

namespace {
// Seeds the billing-date control of company 8801 with four consecutive days in different states:
// 10/03 is 'A', 11/03 'F', 12/03 'P' and 13/03 NULL. The tests also rely on what is absent: 14/03
// has no row here, and neither has company 8802.
class DataFaturamentoTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the statements below would still run against a database that was not set up.
        if (IsSkipped())
            return;
        // The inserts, and the DROP TABLE of the manifest test, run inside this transaction, which
        // no test here commits. PostgreSQL's DDL is transactional too.
        Sql(QStringLiteral("BEGIN"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.controle_data_faturamento (data_faturamento, codigo_empresa, situacao) "
            "VALUES ('2026-03-10', 8801, 'A'), ('2026-03-11', 8801, 'F'), ('2026-03-12', 8801, 'P'), "
            "('2026-03-13', 8801, NULL)"));
    }
};
} // namespace

// The guard answers with the refusal text itself, and an empty string means the note may go on.
// The first two cases pass, and the second shows that a time after the exit date does not matter.
TEST_F(DataFaturamentoTest, UmaNotaContraADataDoFaturamento) {
    // Expected in four cases: state 'P', a NULL state, a day without a row, and an open day of
    // another company. A day has to be 'A' for its own company.
    const QString naoAberta = u"Operação não permitida! A Data de Faturamento escolhida não foi aberta! "_qs;
    struct Caso {
        const char* faturamento;
        const char* saida;
        qint64 empresa;
        // Empty when the note is accepted. QString's == treats null and empty alike, so QString()
        // matches either.
        QString recusa;
    } casos[] = {
        {"10/03/2026", "10/03/2026", 8801, QString()},
        {"10/03/2026", "10/03/2026 17:45:00", 8801, QString()},
        {"11/03/2026", "11/03/2026", 8801,
         u"Operação não permitida! A Data de Faturamento escolhida está Fechada! "_qs},
        {"12/03/2026", "12/03/2026", 8801, naoAberta},
        {"13/03/2026", "13/03/2026", 8801, naoAberta},
        {"14/03/2026", "14/03/2026", 8801, naoAberta},
        {"10/03/2026", "10/03/2026", 8802, naoAberta},
        {"10/03/2026", "09/03/2026", 8801,
         u"Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na "
         u"tela "
         "principal! (Data Saída Nota: 09/03/2026 Data de Faturamento: 10/03/2026)"_qs},
        {"10/03/2026", "11/03/2026", 8801,
         u"A Data Movimento 11/03/2026 maior que a Data do Faturamento 10/03/2026"_qs},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.faturamento) + " " + c.saida);
        // The last two cases use the open day 10/03, so the exit date alone decides. 09/03 is
        // earlier and gets the message quoting both dates; 11/03 is later and gets the "maior que"
        // message, although 11/03 is itself a closed day in the control.
        EXPECT_EQ(
            validarDataFaturamentoNota(Db(), QLatin1String(c.faturamento), QLatin1String(c.saida), c.empresa),
            c.recusa);
    }
}

TEST_F(DataFaturamentoTest, RomaneioSoComAChaveLigadaESoEmEmissaoNormal) {
    db::Query romaneio(nullptr, &Db());
    // The ORDER BY fixes the path through the rows: 09/03 with form 5, then 10/03 08:00 and 11/03
    // with form 1. The 09/03 row would be refused for its date if it were checked, so the message
    // about 11/03 proves that it was passed over.
    romaneio.SQL().SetText(QStringLiteral("SELECT f FORMA_EMISSAO, d::timestamp(0) DATA_SAIDA_ENTRADA FROM "
                                          "(VALUES (5, '2026-03-09'), (1, '2026-03-10 08:00'), "
                                          "(1, '2026-03-11')) t (f, d) ORDER BY d"));
    romaneio.Open();
    // Off (its value after creation): nothing is checked.
    EXPECT_EQ(validarDataFaturamentoRomaneio(Db(), 0, QStringLiteral("10/03/2026"), 8801, romaneio),
              QString());
    // On: the contingency row is skipped, the first normal one passes, the next one stops.
    EXPECT_EQ(validarDataFaturamentoRomaneio(Db(), 1, QStringLiteral("10/03/2026"), 8801, romaneio),
              u"A Data Movimento 11/03/2026 maior que a Data do Faturamento 10/03/2026"_qs);
    // A manifest issued all in contingency passes without reading the control.
    Sql(QStringLiteral("DROP TABLE xelpa_fis.controle_data_faturamento CASCADE"));
    db::Query contingencia(nullptr, &Db());
    // The row carries the current time, so its date would normally clash with 10/03/2026. With the
    // control table dropped, a query on it would raise an SQL error; an empty answer therefore
    // means that neither was consulted.
    contingencia.SQL().SetText(
        QStringLiteral("SELECT 4 FORMA_EMISSAO, localtimestamp(0) DATA_SAIDA_ENTRADA"));
    contingencia.Open();
    EXPECT_EQ(validarDataFaturamentoRomaneio(Db(), 1, QStringLiteral("10/03/2026"), 8801, contingencia),
              QString());
}

// Both functions return the printer's name, or an empty string when no specific printer applies.
// In the first one index 0 gives an empty name even though the box shows a text, while -1 takes
// that text as it stands.
TEST(ImpressoraEdoc, EscolhaDaImpressora) {
    EXPECT_EQ(impressoraSelecionadaEdoc(true, 2, QStringLiteral("EXPEDICAO")), u"EXPEDICAO");
    EXPECT_EQ(impressoraSelecionadaEdoc(true, 0, QStringLiteral("Impressora Padrão eDoc")), QString());
    EXPECT_EQ(impressoraSelecionadaEdoc(false, 2, QStringLiteral("EXPEDICAO")), QString());
    // Nothing chosen: what is typed in the box, possibly nothing.
    EXPECT_EQ(impressoraSelecionadaEdoc(true, -1, QStringLiteral("DIGITADA")), u"DIGITADA");
    EXPECT_EQ(impressoraSelecionadaEdoc(true, -1, QString()), QString());

    // This call is the one combination that yields the saved name. The three calls after it change
    // one argument at a time, and any single change is enough to empty the result.
    EXPECT_EQ(impressoraEdocDaPreferencia(true, 1, QStringLiteral("SALVA"), false), u"SALVA");
    EXPECT_EQ(impressoraEdocDaPreferencia(true, 1, QStringLiteral("SALVA"), true), QString());
    EXPECT_EQ(impressoraEdocDaPreferencia(true, 0, QStringLiteral("SALVA"), false), QString());
    EXPECT_EQ(impressoraEdocDaPreferencia(false, 1, QStringLiteral("SALVA"), false), QString());
}

TEST(LinhasEmail, DestinatarioTransportadoraOuNenhum) {
    // Builds the lines for a recipient list and a carrier list, with the document number fixed at
    // 1234 so that the closing lines are the same in all the cases.
    const auto nfe = [](const char* d, const char* t) {
        TextoTX2 l;
        montarTagsEmailNFe(l, EmailsNFe{QLatin1String(d), QLatin1String(t), u"1234"_qs});
        return l.Linhas();
    };
    // These lines follow the addresses whenever there is at least one. The space at the end of the
    // Texto line is part of the expected output.
    const QStringList fim{u"Assunto=NOTA FISCAL ELETRÔNICA : 1234"_qs,
                          u"Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica "_qs,
                          u"AnexaPDF=1"_qs};
    EXPECT_EQ(nfe("a@x.com,b@x.com", "t@y.com"),
              QStringList({u"EmailDestinatario=a@x.com,b@x.com"_qs, u"EmailCCo=t@y.com"_qs}) + fim);
    EXPECT_EQ(nfe("a@x.com", ""), QStringList{u"EmailDestinatario=a@x.com"_qs} + fim);
    // With no recipient the carrier moves up to EmailDestinatario, and no EmailCCo line is
    // written.
    EXPECT_EQ(nfe("", "t@y.com"), QStringList{u"EmailDestinatario=t@y.com"_qs} + fim);
    // Blanks count as no address, and then the subject, text and attachment lines are left out as
    // well.
    EXPECT_EQ(nfe("  ", ""), QStringList());

    TextoTX2 s;
    montarTagsEmailNFSe(s, EmailsNFe{u"a@x.com,b@x.com"_qs, u"t@y.com,u@y.com"_qs, u"77"_qs});
    EXPECT_EQ(s.Linhas(),
              (QStringList{u"EmailDestinatario=a@x.com;b@x.com"_qs, u"EmailCCo=t@y.com;u@y.com"_qs,
                           u"Assunto=NOTA FISCAL DE SERVICO ELETRONICA : 77"_qs,
                           u"Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica "_qs}));
}

namespace {
// Adds nothing to the NF-e fixture; it gives this file's test a suite name of its own.
class EmailsNFeTest : public tx2test::NFeTest {};
} // namespace

TEST_F(EmailsNFeTest, EmailsEConsultasDaNota) {
    const EmailsNFe e = buscarEmailsNFe(Db(), core::Chave(tx2test::kNota));
    // Several addresses of one party come back in a single string, joined by commas, which is the
    // form the e-mail lines take as input.
    EXPECT_EQ(e.destinatario, u"fiscal@cliente.com.br,compras@cliente.com.br");
    EXPECT_EQ(e.transportadora, u"cte@rapidos.com.br");
    EXPECT_EQ(e.numeroDocumento, u"1234");
    EXPECT_EQ(retornaModeloNFe(Db(), core::Chave(tx2test::kNota)), u"55");
    EXPECT_EQ(retornaTipoDocumentoNFe(Db(), core::Chave(tx2test::kNota)), 1);
    EXPECT_EQ(retornaEmpresaNFe(Db(), core::Chave(tx2test::kNota)), 8801);
    // Clears the model of all the notes in the table. The lookup still answers 55, so that is its
    // value for a note without a model.
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET id_modelo_documento_efd = NULL"));
    EXPECT_EQ(retornaModeloNFe(Db(), core::Chave(tx2test::kNota)), u"55");
    // Without any billing address the block has no e-mail line.
    Sql(QStringLiteral("DELETE FROM xelpa_ven.entidade_email"));
    const QStringList linhas = Monta();
    EXPECT_EQ(linhas.filter(QRegularExpression(QStringLiteral("^(Email|Assunto|Texto|AnexaPDF)"))),
              QStringList());
    // The block still ends with its closing line, so leaving the e-mail lines out does not cut it
    // short.
    EXPECT_EQ(linhas.last(), kSalvar);
}
