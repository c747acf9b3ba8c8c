// Entry tax rule lookups over fixtures that show each level of the three ladders.
#include "TransacaoDb.h"
#include "invoice_items/RegrasImpostoEntradaLote.h"
#include "invoice_items/U_RegraImpostoEntrada.h"
#include "support/DbFixture.h"
#include "support/Decimals.h"

#include <QLoggingCategory>
#include <functional>
#include <gtest/gtest.h>

using namespace invoice_items;

namespace {

// Drives the rule lookups for ICMS, IPI and PIS/COFINS against rule rows that each test inserts
// through the Regras fixture. A lookup walks levels from the most specific keys to the most
// general and returns the first matching rule's whole row, whose first value is the rule's
// identifier, or 0 when no level matches. The first tests fix that order, the validity dates and
// the column positions one tax at a time. The later ones take these one-item lookups as the
// reference for the reads that fetch three taxes or many classifications at once. Captura and
// g_avisos collect the warnings of reads that fail.
const QDateTime kEntrada(QDate(2024, 3, 10), QTime(15, 30));

// Rule rows are inserted inside a transaction the fixture rolls back.
class Regras : public invoice_items_test::TransacaoDb {
protected:
    // ICMS rule `id` of category 9001, SC -> PR, with the three keys given as SQL literals.
    void Icms(int id, const char* natureza, const char* enquadramento, const char* classificacao,
              const char* inicio = "NULL", const char* fim = "NULL", int categoria = 9001,
              const char* origem = "'SC'") {
        // The keys and dates are pasted in as SQL text, so NULL goes in bare and a date or state
        // brings its own quotes. The two numbers fill %1 and %2; the last call fills %3 to %8
        // together, so its arguments must stay in the order of the columns. The fixed '000' and
        // 17.5 are what the column position test looks for.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms,"
                " sequencial_categoria_entrada, uf_origem, uf_destino, natureza_estabelecimento,"
                " enquadramento_estabelecimento, id_classificacao_fiscal, data_inicial, data_final,"
                " codigo_situacao_tributaria, aliquota_icms_interno)"
                " VALUES (%1, %2, %3, 'PR', %4, %5, %6, %7, %8, '000', 17.5)")
                .arg(id)
                .arg(categoria)
                .arg(QString::fromLatin1(origem), QString::fromLatin1(natureza),
                     QString::fromLatin1(enquadramento), QString::fromLatin1(classificacao),
                     QString::fromLatin1(inicio), QString::fromLatin1(fim)));
    }
    void Ipi(int id, const char* classificacao, const char* entidade) {
        Sql(QStringLiteral("INSERT INTO xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi,"
                           " sequencial_categoria_entrada, id_classificacao_fiscal, id_entidade, debita_ipi)"
                           " VALUES (%1, 9001, %2, %3, 1)")
                .arg(id)
                .arg(QString::fromLatin1(classificacao), QString::fromLatin1(entidade)));
    }
    void PisCofins(int id, const char* classificacao, const char* enquadramento, const char* entidade) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins,"
                " sequencial_categoria_entrada, id_classificacao_fiscal, enquadramento_estabelecimento,"
                " id_entidade, credita_cofins) VALUES (%1, 9001, %2, %3, %4, 1)")
                .arg(id)
                .arg(QString::fromLatin1(classificacao), QString::fromLatin1(enquadramento),
                     QString::fromLatin1(entidade)));
    }
    void Apaga(const char* tabela, const char* chave, int id) {
        Sql(QStringLiteral("DELETE FROM xelpa_fis.%1 WHERE %2 = %3")
                .arg(QString::fromLatin1(tabela), QString::fromLatin1(chave))
                .arg(id));
    }

    // The keys of the lookups of many classifications: category 9001, SC -> PR, natureza 2,
    // enquadramento 5, entity 300.
    static ChavesRegraEntrada Chaves() {
        // The one-item lookups in the tests below repeat these values as literals; change both
        // together, or the batch and the single lookups are no longer asked the same question.
        ChavesRegraEntrada chaves;
        chaves.categoria = 9001;
        chaves.ufOrigem = QStringLiteral("SC");
        chaves.ufDestino = QStringLiteral("PR");
        chaves.natureza = 2;
        chaves.enquadramento = 5;
        chaves.entidade = 300;
        chaves.dataEntrada = kEntrada;
        return chaves;
    }
    // "classification:rule" for each classification.
    static QString Primeiros(const RegrasPorClassificacao& r) {
        // A row without a rule prints as 0, since value(0) of an empty list is an invalid variant
        // and converts to 0. The expected texts list the classifications in ascending order, so
        // the order of iteration matters too.
        QStringList t;
        for (const auto& [c, linha] : r)
            t << QStringLiteral("%1:%2").arg(c).arg(linha.value(0).toInt());
        return t.join(u' ');
    }
    // A rule's whole row as text (a Null column marked).
    static std::string Texto(const TRetornaRegra& r) {
        // The mark keeps a Null column apart from an empty text, which would otherwise print
        // alike.
        QStringList t;
        for (const QVariant& v : r)
            t << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
        return t.join(u'|').toStdString();
    }

    static int RegraIcms(qint64 natureza, qint64 enquadramento, qint64 classificacao,
                         const QDateTime& entrada = kEntrada, const QString& origem = QStringLiteral("SC")) {
        // The list starts with a leftover text: a rule's identifier comes out of first() just when
        // the lookup replaces the old contents instead of appending to them.
        TRetornaRegra r{QStringLiteral("lixo")};
        BuscaRegraICMS(9001, origem, QStringLiteral("PR"), natureza, enquadramento, classificacao, entrada,
                       r);
        return r.first().toInt();
    }
    static int RegraIpi(qint64 classificacao, qint64 entidade) {
        // The list starts empty, and first() may not be called on an empty list, so the lookup has
        // to leave at least one value even when it finds no rule.
        TRetornaRegra r;
        BuscaRegraIPI(9001, classificacao, entidade, kEntrada, r);
        return r.first().toInt();
    }
    static int RegraPisCofins(qint64 classificacao, qint64 enquadramento, qint64 entidade) {
        TRetornaRegra r;
        BuscaRegraPISCOFINS(9001, classificacao, enquadramento, entidade, kEntrada, r);
        return r.first().toInt();
    }
};

} // namespace

// The table of rules is in ladder order. All three keys equal comes first, then the
// classification, the enquadramento and the natureza are given up in turn, then two at a time, and
// the last rule names none of them. NULL and 0 are mixed on purpose in the open keys, because both
// mean that the rule does not restrict that key.
TEST_F(Regras, IcmsEscadaDoMaisEspecificoAoGeral) {
    // One rule per level for natureza 2, enquadramento 5, classification 77, plus rows that no
    // level reaches: another category, other states, another natureza, an expired rule.
    const struct {
        int id;
        const char *natureza, *enquadramento, *classificacao;
    } niveis[] = {
        {101, "2", "5", "77"},    {102, "2", "5", "NULL"},       {103, "2", "NULL", "77"},
        {104, "NULL", "5", "77"}, {105, "2", "0", "0"},          {106, "0", "NULL", "77"},
        {107, "NULL", "5", "0"},  {108, "NULL", "NULL", "NULL"},
    };
    for (const auto& n : niveis)
        Icms(n.id, n.natureza, n.enquadramento, n.classificacao);
    // Each of these four rows would match at level 1 but for one key: the category, the origin
    // state, the natureza, or an end date one day before the entry.
    Icms(201, "2", "5", "77", "NULL", "NULL", 9002);
    Icms(202, "2", "5", "77", "NULL", "NULL", 9001, "'RS'");
    Icms(203, "3", "5", "77");
    Icms(204, "2", "5", "77", "NULL", "'2024-03-09 23:59:59'");

    // All the rules are present at the start, so each round must find the best one left; deleting
    // it uncovers the next level.
    for (const auto& n : niveis) {
        EXPECT_EQ(RegraIcms(2, 5, 77), n.id) << "level of rule " << n.id;
        Apaga("parametro_imp_ent_icms", "id_parametro_imp_ent_icms", n.id);
    }
    EXPECT_EQ(RegraIcms(2, 5, 77), 0) << "the remaining rows match no level";
}

TEST_F(Regras, IcmsNivel2AntesDoNivel8) {
    // The general rule goes in first, so the order of insertion cannot be what decides.
    // Classification 4242 is named by no rule and falls to level 2, still ahead of level 8.
    Icms(8, "NULL", "NULL", "NULL");
    Icms(2, "2", "5", "NULL");
    EXPECT_EQ(RegraIcms(2, 5, 4242), 2);
}

TEST_F(Regras, IcmsNaturezaNulaOuZero) {
    // Item of natureza 0. The competitor (natureza 0, no enquadramento, classification 77) sits at
    // level 3: a rule reached at level 1 beats it, one reached only at level 4 does not.
    const struct {
        const char* natureza;
        int esperada;
    } casos[] = {
        {"NULL", 2}, // null natureza: only levels 4, 6, 7, 8 -> level 4, after the competitor
        {"0", 1},    // 0: also levels 1, 2, 3, 5 -> level 1
    };
    for (const auto& c : casos) {
        Icms(1, c.natureza, "5", "77");
        Icms(2, "0", "NULL", "77");
        EXPECT_EQ(RegraIcms(0, 5, 77), c.esperada) << c.natureza;
        // The next case inserts identifiers 1 and 2 again, so the table is emptied.
        Sql(QStringLiteral("DELETE FROM xelpa_fis.parametro_imp_ent_icms"));
    }
}

TEST_F(Regras, ValidadeComparaSoADataDoDia) {
    // The hours are chosen to give the wrong answer if they counted. An end at 00:00:00 still
    // covers an entry at 23:59:59 of the same day, and a start at 12:00 covers an entry at 08:00.
    // In the last two cases the dates are one day apart, and the rule is out although just a
    // second separates the two times.
    const struct {
        const char *inicio, *fim;
        QDateTime entrada;
        bool dentro;
    } casos[] = {
        {"NULL", "NULL", kEntrada, true},
        {"NULL", "'2024-03-10 00:00:00'", QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)), true},
        {"'2024-03-10 23:59:59'", "NULL", QDateTime(QDate(2024, 3, 10), QTime(0, 0)), true},
        {"'2024-03-10 12:00:00'", "'2024-03-10 12:00:00'", QDateTime(QDate(2024, 3, 10), QTime(8, 0)), true},
        {"NULL", "'2024-03-09 23:59:59'", QDateTime(QDate(2024, 3, 10), QTime(0, 0)), false},
        {"'2024-03-11 00:00:00'", "NULL", QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)), false},
    };
    for (const auto& c : casos) {
        Icms(7, "2", "5", "77", c.inicio, c.fim);
        EXPECT_EQ(RegraIcms(2, 5, 77, c.entrada), c.dentro ? 7 : 0) << c.inicio << " " << c.fim;
        Apaga("parametro_imp_ent_icms", "id_parametro_imp_ent_icms", 7);
    }
}

TEST_F(Regras, IcmsDevolveALinhaInteiraNaOrdemDasPosicoes) {
    Icms(31, "2", "5", "77", "'2024-01-01 00:00:00'");
    TRetornaRegra r;
    BuscaRegraICMS(9001, QStringLiteral("SC"), QStringLiteral("PR"), 2, 5, 77, kEntrada, r);
    // Readers take the columns by position, so the count and the places are part of the contract:
    // a column added or moved in the query shifts them. The size is asserted first because at()
    // needs an index within the list.
    ASSERT_EQ(r.size(), 28);
    EXPECT_TRUE(RegraEncontrada(r));
    EXPECT_EQ(r.at(0).toInt(), 31);
    EXPECT_EQ(r.at(2).toString(), QStringLiteral("SC"));
    EXPECT_EQ(r.at(6).toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(r.at(7).isValid()) << "a null column is Null";
    EXPECT_EQ(r.at(9).toString(), QStringLiteral("000"));
    EXPECT_EQ(core::DecimalFromVariant(r.at(27)), testsupport::D("17.5"));

    // An empty state never matches.
    EXPECT_EQ(RegraIcms(2, 5, 77, kEntrada, QString()), 0);
}

TEST_F(Regras, IpiEscadaEOutraEntidade) {
    // Rule 1 names entity 300, yet entity 400 gets it too, because level 2 looks at the
    // classification and not at the entity. Once rule 2 names entity 400 it wins at level 1.
    // Classification 88 is in no rule and falls to the general rule 3.
    Ipi(1, "77", "300");
    Ipi(3, "NULL", "NULL");
    EXPECT_EQ(RegraIpi(77, 300), 1);
    EXPECT_EQ(RegraIpi(77, 400), 1) << "level 2 for an entity without a rule of its own";
    EXPECT_EQ(RegraIpi(88, 400), 3);
    Ipi(2, "77", "400");
    EXPECT_EQ(RegraIpi(77, 400), 2) << "its own rule, level 1";

    TRetornaRegra r;
    BuscaRegraIPI(9001, 77, 300, kEntrada, r);
    ASSERT_EQ(r.size(), 14);
    EXPECT_EQ(r.at(13).toInt(), 1);
}

TEST_F(Regras, PisCofinsEscada) {
    // Levels 1 to 3 compare the enquadramento or the entity. Rules 4 and 5 carry 9 and 999, which
    // the item does not have, and are still found: level 4 looks at the classification alone, and
    // level 5 takes a rule without classification whatever its other keys are.
    const struct {
        int id;
        const char *classificacao, *enquadramento, *entidade;
    } niveis[] = {
        {1, "77", "5", "300"}, {2, "77", "5", "NULL"},  {3, "77", "NULL", "300"},
        {4, "77", "9", "999"}, {5, "NULL", "9", "999"},
    };
    for (const auto& n : niveis)
        PisCofins(n.id, n.classificacao, n.enquadramento, n.entidade);
    for (const auto& n : niveis) {
        EXPECT_EQ(RegraPisCofins(77, 5, 300), n.id) << "level of rule " << n.id;
        Apaga("parametro_imp_ent_piscofins", "id_parametro_imp_ent_piscofins", n.id);
    }
    EXPECT_EQ(RegraPisCofins(77, 5, 300), 0);

    // The loop above deleted this rule, so it is inserted again to check the 19 positions; the
    // last one holds the credita_cofins set by the fixture.
    PisCofins(1, "77", "5", "300");
    TRetornaRegra r;
    BuscaRegraPISCOFINS(9001, 77, 5, 300, kEntrada, r);
    ASSERT_EQ(r.size(), 19);
    EXPECT_EQ(r.at(18).toInt(), 1);
}

TEST_F(Regras, PisCofinsEnquadramentoZeroEEntidadeZero) {
    // Framing 0 matches a rule framing of null or 0 at level 1: the rule beats a level-2 rival.
    for (const char* enquadramento : {"NULL", "0"}) {
        // The null case is the telling one: if a null did not count as equal to the item's 0, this
        // rule would be reached at level 3 and rule 2, with framing 0 and no entity, would win at
        // level 2.
        PisCofins(1, "77", enquadramento, "300");
        PisCofins(2, "77", "0", "NULL");
        EXPECT_EQ(RegraPisCofins(77, 0, 300), 1) << enquadramento;
        Sql(QStringLiteral("DELETE FROM xelpa_fis.parametro_imp_ent_piscofins"));
    }
    // Entity 0: a rule for no entity (null or 0) is reached at level 1, before a level-3 rival.
    for (const char* entidade : {"NULL", "0"}) {
        PisCofins(1, "77", "5", entidade);
        // The rival matches the item's entity 0 but has no framing for the item's 5, which puts it
        // at level 3.
        PisCofins(3, "77", "NULL", "0");
        EXPECT_EQ(RegraPisCofins(77, 5, 0), 1) << entidade;
        Sql(QStringLiteral("DELETE FROM xelpa_fis.parametro_imp_ent_piscofins"));
    }
}

namespace {

// A Qt message handler is a plain function and cannot capture a test's locals, so the warnings go
// to this shared list. A test that reads it clears it first, or it would count the warnings of an
// earlier test.
QStringList g_avisos;
void Captura(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    // Messages of other types are dropped while this handler is installed. The category is kept in
    // front of the text so that a test can check where the warning came from.
    if (tipo == QtWarningMsg)
        g_avisos << QString::fromLatin1(contexto.category) + QStringLiteral(": ") + texto;
}

} // namespace

TEST_F(Regras, TabelaAusenteDaSemRegraERegistraNoLog) {
    // One arg() call fills both places of %1, so each table keeps its name with _fora added and
    // the lookups no longer find it.
    for (const char* tabela :
         {"parametro_imp_ent_icms", "parametro_imp_ent_ipi", "parametro_imp_ent_piscofins"})
        Sql(QStringLiteral("ALTER TABLE xelpa_fis.%1 RENAME TO %1_fora").arg(QString::fromLatin1(tabela)));
    g_avisos.clear();
    // The results are stored first and checked after the earlier handler is back. An ASSERT that
    // leaves the test early therefore cannot leave Captura installed for the tests that follow.
    const QtMessageHandler anterior = qInstallMessageHandler(Captura);
    const int icms = RegraIcms(2, 5, 77);
    const int ipi = RegraIpi(77, 300);
    const int pis = RegraPisCofins(77, 5, 300);
    qInstallMessageHandler(anterior);
    EXPECT_EQ(icms, 0);
    EXPECT_EQ(ipi, 0);
    EXPECT_EQ(pis, 0);
    // One warning for each lookup, in the order of the calls, which is why the first is the ICMS
    // one.
    ASSERT_EQ(g_avisos.size(), 3) << g_avisos.join(u'\n').toStdString();
    EXPECT_TRUE(g_avisos.at(0).startsWith(
        QStringLiteral("xelpa.invoice_items.regra_imposto_entrada: BuscaRegraICMS")))
        << g_avisos.at(0).toStdString();
    EXPECT_TRUE(g_avisos.at(0).contains(QStringLiteral("parametro_imp_ent_icms")))
        << g_avisos.at(0).toStdString();
}

TEST_F(Regras, ChaveGeralEInicio) {
    // The template's configuration row has no start date.
    EXPECT_FALSE(VerificaImpostoEntradaAutomatico());
    // With the row present but its start empty, the value read is this date, not Null, so a caller
    // cannot tell that no start is set by testing for Null.
    EXPECT_EQ(InicioImpostoEntradaAutomatico().toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    // There is no separate flag here: filling in the start date is what turns the switch on.
    Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET inicio_imposto_entrada_auto = '2024-02-01 10:00:00'"));
    EXPECT_TRUE(VerificaImpostoEntradaAutomatico());
    EXPECT_EQ(InicioImpostoEntradaAutomatico().toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(10, 0)));

    Sql(QStringLiteral("DELETE FROM xelpa.config_xelpa"));
    EXPECT_FALSE(VerificaImpostoEntradaAutomatico());
    EXPECT_FALSE(InicioImpostoEntradaAutomatico().isValid()) << "Null without a configuration row";
}

// The three taxes read together give each classification the rule each tax's own read gives, the
// whole row the one-item lookup gives (a classification named by a rule or not); when one tax's
// table is missing, that tax alone has no rule (and is logged) and the others are read.
TEST_F(Regras, AsTresRegrasLidasJuntasSaoAsDeCadaLeitura) {
    // For ICMS, 77 and 99 get their own rules 11 and 13 at level 1, while 0 and 88 fall to rule 12
    // at level 2. For IPI just 77 is named, so the other three get the general rule 22. PIS/COFINS
    // has no general rule, so all but 77 end with 0.
    Icms(11, "2", "5", "77");
    Icms(12, "2", "5", "NULL");
    Icms(13, "2", "5", "99");
    Ipi(21, "77", "300");
    Ipi(22, "NULL", "NULL");
    PisCofins(31, "77", "5", "300");
    const ChavesRegraEntrada chaves = Chaves();
    // 77 and 99 have rules of their own, 0 and 88 only the rules for every classification.
    const std::set<qint64> classificacoes{0, 77, 88, 99};
    const auto primeiros = &Primeiros;

    const RegrasEntradaLote juntas = BuscaRegrasEntrada(chaves, classificacoes);
    EXPECT_EQ(juntas.icms, BuscaRegrasICMS(chaves, classificacoes));
    EXPECT_EQ(juntas.ipi, BuscaRegrasIPI(chaves, classificacoes));
    EXPECT_EQ(juntas.pisCofins, BuscaRegrasPISCOFINS(chaves, classificacoes));
    EXPECT_EQ(primeiros(juntas.icms), QStringLiteral("0:12 77:11 88:12 99:13"));
    EXPECT_EQ(primeiros(juntas.ipi), QStringLiteral("0:22 77:21 88:22 99:22"));
    EXPECT_EQ(primeiros(juntas.pisCofins), QStringLiteral("0:0 77:31 88:0 99:0"));
    // Each classification's rule is the whole row the one-item lookup gives.
    for (const qint64 c : classificacoes) {
        SCOPED_TRACE(c);
        TRetornaRegra icms, ipi, pisCofins;
        BuscaRegraICMS(9001, QStringLiteral("SC"), QStringLiteral("PR"), 2, 5, c, kEntrada, icms);
        BuscaRegraIPI(9001, c, 300, kEntrada, ipi);
        BuscaRegraPISCOFINS(9001, c, 5, 300, kEntrada, pisCofins);
        const auto texto = &Texto;
        // Whole rows are compared when the lookup found a rule. Without one, the comparison of
        // identifiers below still requires 0 on both sides. at() also requires the batch to hold
        // an entry for a classification that has no rule.
        if (icms.value(0).toInt() != 0) {
            EXPECT_EQ(texto(juntas.icms.at(c)), texto(icms));
        }
        if (ipi.value(0).toInt() != 0) {
            EXPECT_EQ(texto(juntas.ipi.at(c)), texto(ipi));
        }
        if (pisCofins.value(0).toInt() != 0) {
            EXPECT_EQ(texto(juntas.pisCofins.at(c)), texto(pisCofins));
        }
        EXPECT_EQ(juntas.icms.at(c).value(0).toInt(), icms.value(0).toInt());
        EXPECT_EQ(juntas.ipi.at(c).value(0).toInt(), ipi.value(0).toInt());
        EXPECT_EQ(juntas.pisCofins.at(c).value(0).toInt(), pisCofins.value(0).toInt());
    }

    // The table is renamed after the complete read was checked, so the same rules and keys serve
    // both halves and the IPI table is the sole difference.
    Sql(QStringLiteral("ALTER TABLE xelpa_fis.parametro_imp_ent_ipi RENAME TO parametro_imp_ent_ipi_fora"));
    g_avisos.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(Captura);
    const RegrasEntradaLote semIpi = BuscaRegrasEntrada(chaves, classificacoes);
    qInstallMessageHandler(anterior);
    EXPECT_EQ(primeiros(semIpi.icms), QStringLiteral("0:12 77:11 88:12 99:13"));
    EXPECT_EQ(primeiros(semIpi.ipi), QStringLiteral("0:0 77:0 88:0 99:0"));
    EXPECT_EQ(primeiros(semIpi.pisCofins), QStringLiteral("0:0 77:31 88:0 99:0"));
    // Four classifications give a single warning: the tax is read once for all of them, not once
    // for each. It names the batch function, BuscaRegrasIPI.
    ASSERT_EQ(g_avisos.size(), 1) << g_avisos.join(u'\n').toStdString();
    EXPECT_TRUE(g_avisos.at(0).contains(QStringLiteral("BuscaRegrasIPI"))) << g_avisos.at(0).toStdString();
}

// One item's three rules sent together are the three lookups' own results, whole; when one tax's
// table is missing, that tax alone has no rule (and is logged) and the others are found.
TEST_F(Regras, AsTresRegrasDeUmItemLidasJuntasSaoAsDeCadaBusca) {
    Icms(11, "2", "5", "77");
    Icms(12, "2", "5", "NULL");
    Ipi(21, "77", "300");
    PisCofins(31, "77", "5", "300");
    // 77 is named by a rule of each tax. 88 has just the ICMS rule 12 to fall to and nothing for
    // the other two, so the joint read is checked with a mixed result as well.
    for (const qint64 c : {77, 88}) {
        SCOPED_TRACE(c);
        // The inner braces follow the field order of the keys: category, origin, destination,
        // natureza, enquadramento, entity, date. Three integers stand side by side, so a swap
        // would compile and ask for another rule.
        const RegrasItemEntrada juntas =
            BuscaRegrasItem({{9001, QStringLiteral("SC"), QStringLiteral("PR"), 2, 5, 300, kEntrada}, c});
        TRetornaRegra icms, ipi, pisCofins;
        BuscaRegraICMS(9001, QStringLiteral("SC"), QStringLiteral("PR"), 2, 5, c, kEntrada, icms);
        BuscaRegraIPI(9001, c, 300, kEntrada, ipi);
        BuscaRegraPISCOFINS(9001, c, 5, 300, kEntrada, pisCofins);
        EXPECT_EQ(Texto(juntas.icms), Texto(icms));
        EXPECT_EQ(Texto(juntas.ipi), Texto(ipi));
        EXPECT_EQ(Texto(juntas.pisCofins), Texto(pisCofins));
        EXPECT_EQ(juntas.icms.value(0).toInt(), c == 77 ? 11 : 12);
        EXPECT_EQ(RegraEncontrada(juntas.ipi), c == 77);
        EXPECT_EQ(RegraEncontrada(juntas.pisCofins), c == 77);
    }

    Sql(QStringLiteral("ALTER TABLE xelpa_fis.parametro_imp_ent_ipi RENAME TO parametro_imp_ent_ipi_fora"));
    g_avisos.clear();
    const QtMessageHandler anterior = qInstallMessageHandler(Captura);
    const RegrasItemEntrada semIpi =
        BuscaRegrasItem({{9001, QStringLiteral("SC"), QStringLiteral("PR"), 2, 5, 300, kEntrada}, 77});
    qInstallMessageHandler(anterior);
    EXPECT_EQ(semIpi.icms.value(0).toInt(), 11);
    EXPECT_FALSE(RegraEncontrada(semIpi.ipi));
    EXPECT_EQ(semIpi.pisCofins.value(0).toInt(), 31);
    ASSERT_EQ(g_avisos.size(), 1) << g_avisos.join(u'\n').toStdString();
    // The warning carries the name of the one-item lookup, BuscaRegraIPI, although the read was a
    // joint one.
    EXPECT_TRUE(g_avisos.at(0).contains(QStringLiteral("BuscaRegraIPI"))) << g_avisos.at(0).toStdString();
}

// The statement of an item's three rules is kept on the connection: after one of its reads failed
// (a table missing) it reads the rules again as the lookups alone give them.
TEST_F(Regras, AsTresRegrasDeUmItemVoltamAposUmaLeituraQueFalhou) {
    Icms(11, "2", "5", "77");
    Ipi(21, "77", "300");
    PisCofins(31, "77", "5", "300");
    const ChavesRegraItem chaves{{9001, QStringLiteral("SC"), QStringLiteral("PR"), 2, 5, 300, kEntrada}, 77};
    Sql(QStringLiteral("ALTER TABLE xelpa_fis.parametro_imp_ent_ipi RENAME TO parametro_imp_ent_ipi_fora"));
    // The warnings are not examined here; the handler keeps the expected one away from the earlier
    // handler.
    const QtMessageHandler anterior = qInstallMessageHandler(Captura);
    const RegrasItemEntrada semIpi = BuscaRegrasItem(chaves);
    qInstallMessageHandler(anterior);
    EXPECT_FALSE(RegraEncontrada(semIpi.ipi));
    Sql(QStringLiteral("ALTER TABLE xelpa_fis.parametro_imp_ent_ipi_fora RENAME TO parametro_imp_ent_ipi"));

    // Two rounds: the first follows the failed read directly, the second follows one that worked,
    // so the statement must be usable again after either. Rule 21 shows that the IPI part is
    // really found again and not just equal to an empty result.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        const RegrasItemEntrada juntas = BuscaRegrasItem(chaves);
        TRetornaRegra icms, ipi, pisCofins;
        BuscaRegraICMS(9001, QStringLiteral("SC"), QStringLiteral("PR"), 2, 5, 77, kEntrada, icms);
        BuscaRegraIPI(9001, 77, 300, kEntrada, ipi);
        BuscaRegraPISCOFINS(9001, 77, 5, 300, kEntrada, pisCofins);
        EXPECT_EQ(Texto(juntas.icms), Texto(icms));
        EXPECT_EQ(Texto(juntas.ipi), Texto(ipi));
        EXPECT_EQ(Texto(juntas.pisCofins), Texto(pisCofins));
        EXPECT_EQ(juntas.ipi.value(0).toInt(), 21);
    }
}

// The rules of many classifications read at once give each classification the row its one-item
// lookup gives, in each way a classification meets the rules: named by a rule or not, a rule for
// classification 0 against one for none (a classification 0 reaches the first at the levels of its
// own classification), a rule naming the classification that no level reaches, no rule for every
// classification, two rules on one level (the lower identifier).
TEST_F(Regras, VariasClassificacoesTemARegraDeCadaUma) {
    const struct {
        const char* caso;
        // The lambdas capture the fixture to call its insert helpers, so a plain function pointer
        // would not hold them.
        std::function<void()> regras;
        const char *icms, *ipi, *pisCofins; // "classification:rule" for 0, 77 and 88
    } casos[] = {
        {"two rules for every classification on one level",
         [&] {
             // The higher identifier is inserted first in each pair, so the lower one wins by its
             // value and not by its place in the table. The IPI and PIS/COFINS pairs also set a
             // null classification against 0, which for 77 and 88 share one level.
             Icms(41, "NULL", "NULL", "NULL");
             Icms(40, "NULL", "NULL", "NULL");
             Ipi(42, "NULL", "NULL");
             Ipi(41, "0", "NULL");
             PisCofins(44, "NULL", "5", "300");
             PisCofins(43, "0", "5", "300");
         },
         "0:40 77:40 88:40", "0:41 77:41 88:41", "0:43 77:43 88:43"},
        {"classification 0 against none",
         [&] {
             // For an item of classification 0, rule 53 names its own classification and wins at
             // level 1, although 52 is lower. For 77 and 88 the two rules are equal at level 2, so
             // the lower 52 wins. The other taxes follow the same pattern: 0 gets rule 3, 88 gets
             // the lower 2, and 77 gets its own rule 1, in IPI even though that rule names another
             // entity.
             Icms(53, "2", "5", "0");
             Icms(52, "2", "5", "NULL");
             Ipi(1, "77", "400");
             Ipi(3, "0", "NULL");
             Ipi(2, "NULL", "NULL");
             PisCofins(1, "77", "5", "300");
             PisCofins(3, "0", "9", "999");
             PisCofins(2, "NULL", "9", "999");
         },
         "0:53 77:52 88:52", "0:3 77:1 88:2", "0:3 77:1 88:2"},
        {"a rule of the classification that no level reaches",
         [&] {
             // Rule 61 names 77 but asks for natureza 3 while the item has 2, so 77 must fall to
             // rule 62 like the others: being named by some rule does not settle the matter. The
             // other two taxes get just a general rule, since their ladders have a level that
             // looks at the classification alone and would reach such a rule.
             Icms(61, "3", "5", "77");
             Icms(62, "NULL", "NULL", "NULL");
             Ipi(62, "NULL", "NULL");
             PisCofins(61, "NULL", "NULL", "NULL");
         },
         "0:62 77:62 88:62", "0:62 77:62 88:62", "0:61 77:61 88:61"},
        {"no rule for every classification",
         [&] {
             // Here 77 finds a rule in each tax, while 0 and 88 have nothing to fall to and must
             // still come back with 0.
             Icms(71, "2", "NULL", "77");
             Ipi(71, "77", "NULL");
             PisCofins(71, "77", "NULL", "300");
         },
         "0:0 77:71 88:0", "0:0 77:71 88:0", "0:0 77:71 88:0"},
        {"a rule for every classification on a higher level than the classification's own",
         [&] {
             // The natureza outranks the classification: rule 82 is reached at level 5 and rule 81
             // at level 6, so even 77 gets 82. A batch that preferred a classification's own rules
             // without comparing levels would give 81.
             Icms(81, "NULL", "NULL", "77");
             Icms(82, "2", "NULL", "NULL");
         },
         "0:82 77:82 88:82", "0:0 77:0 88:0", "0:0 77:0 88:0"},
    };
    const ChavesRegraEntrada chaves = Chaves();
    const std::set<qint64> classificacoes{0, 77, 88};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The cases reuse identifiers across the tables, and a rule left behind could win in the
        // next case, so all three are emptied even when a case fills just one.
        for (const char* tabela :
             {"parametro_imp_ent_icms", "parametro_imp_ent_ipi", "parametro_imp_ent_piscofins"})
            Sql(QStringLiteral("DELETE FROM xelpa_fis.%1").arg(QString::fromLatin1(tabela)));
        caso.regras();
        const RegrasEntradaLote juntas = BuscaRegrasEntrada(chaves, classificacoes);
        EXPECT_EQ(Primeiros(juntas.icms), QString::fromLatin1(caso.icms));
        EXPECT_EQ(Primeiros(juntas.ipi), QString::fromLatin1(caso.ipi));
        EXPECT_EQ(Primeiros(juntas.pisCofins), QString::fromLatin1(caso.pisCofins));
        for (const qint64 c : classificacoes) {
            SCOPED_TRACE(c);
            TRetornaRegra icms, ipi, pisCofins;
            BuscaRegraICMS(9001, QStringLiteral("SC"), QStringLiteral("PR"), 2, 5, c, kEntrada, icms);
            BuscaRegraIPI(9001, c, 300, kEntrada, ipi);
            BuscaRegraPISCOFINS(9001, c, 5, 300, kEntrada, pisCofins);
            // The rows are compared here without a test for a found rule, so the batch must also
            // give the same row as the lookup when there is none.
            EXPECT_EQ(Texto(juntas.icms.at(c)), Texto(icms));
            EXPECT_EQ(Texto(juntas.ipi.at(c)), Texto(ipi));
            EXPECT_EQ(Texto(juntas.pisCofins.at(c)), Texto(pisCofins));
        }
    }
}
