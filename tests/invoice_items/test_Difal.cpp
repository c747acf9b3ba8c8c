// The differential rate: the DIFAL tab's split over fixed package results, the method lookup's
// ranking, the package stand-ins and the item routines over a dataset row.
#include "TransacaoDb.h"
#include "invoice_items/DiferencialAliquota.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/Decimals.h"

#include <gtest/gtest.h>

using namespace invoice_items;
using core::Decimal;
using testsupport::D;
using Efeito = ResultadoDifal::Efeito;

namespace {

// The package's base and value fixed by the test; remembers what it was asked.
class FonteFixa : public FonteDifal {
public:
    // Handed back unchanged by Base and Valor, so a test sets both before calling. Whatever a
    // result holds beyond them was worked out by the calculation itself.
    Decimal base, valor;
    // Only Base fills these, and each call overwrites the last, so they describe the latest base
    // request.
    Decimal pedidoDiferencial, pedidoOrigem, pedidoInterno;
    Decimal Base(const QString&, const Decimal&, const Decimal& diferencial, const Decimal& origem,
                 const Decimal& interno) override {
        pedidoDiferencial = diferencial;
        pedidoOrigem = origem;
        pedidoInterno = interno;
        return base;
    }
    Decimal Valor(const QString&, const Decimal&, const Decimal&, const Decimal&, const Decimal&,
                  const Decimal&) override {
        return valor;
    }
};

// A null pointer becomes an empty QVariant, the form of a field not informed. That keeps it apart
// from "0", which arrives as a real Decimal; the split table uses both forms for the share.
QVariant V(const char* d) {
    return d ? QVariant::fromValue(D(d)) : QVariant();
}

// One row of the split table. Rates are text so that nullptr can say "not informed"; mercadoria
// and the amounts go straight to D and need real text.
struct CasoDifal {
    const char* nome;
    const char* metodo;
    const char *destino, *interestadual, *reducao, *partilha, *pobreza;
    const char* mercadoria;
    // What FonteFixa answers. In the rows marked Calculado, "0" here beside non-zero expected
    // amounts shows that the package's answer was not used.
    const char *pacoteBase, *pacoteValor;
    Efeito efeito;
    const char *baseDestino, *inicio, *destinoValor, *valorPobreza;
    // nullptr expects an empty message and no focus on the destination rate; a pointer expects
    // that exact text together with the focus.
    const QString* mensagem;
};

// Worked figures for B 1000, destination 18 and interstate 12. Double with poverty 2: (1000 - 120)
// / (1 - 0.20) = 1100; 20 % of it less 120 is 100, of which 20 goes to the poverty fund and 80 to
// the destination. Double with reduction 10: 880 / 0.82 = 1073.17, less 10 % = 965.85; 18 % of it
// less 120 is 53.85. Single with share 60: of the package's 60, 36 goes to the destination and 24
// stays at the origin. Single with reduction 10 and poverty 2: the fund gets 2 % of 900 = 18 and
// the destination 60 - 18 = 42.
TEST(CalculaDifal, DivideODiferencialEntreOrigemDestinoEFundoDePobreza) {
    const QString* nada = nullptr;
    const CasoDifal casos[] = {
        // B 1000 throughout.
        {"dupla com pobreza", "D", "18", "12", nullptr, "100", "2", "1000", "0", "0", Efeito::Calculado,
         "1100.00", "0.00", "80.00", "20.00", nada},
        {"partilha vazia vale 100", "D", "18", "12", nullptr, nullptr, "2", "1000", "0", "0",
         Efeito::Calculado, "1100.00", "0.00", "80.00", "20.00", nada},
        {"partilha 0 vale 100", "D", "18", "12", nullptr, "0", "2", "1000", "0", "0", Efeito::Calculado,
         "1100.00", "0.00", "80.00", "20.00", nada},
        {"dupla sem reducao nem pobreza: a do pacote", "D", "18", "12", nullptr, "100", nullptr, "1000",
         "1073.17", "73.17", Efeito::Calculado, "1073.17", "0.00", "73.17", "0.00", nada},
        {"metodo vazio e dupla", "", "18", "12", "10", "100", nullptr, "1000", "0", "0", Efeito::Calculado,
         "965.85", "0.00", "53.85", "0.00", nada},
        {"unica do pacote", "U", "18", "12", nullptr, "100", nullptr, "1000", "1000", "60", Efeito::Calculado,
         "1000", "0.00", "60.00", "0.00", nada},
        {"unica com partilha 60", "U", "18", "12", nullptr, "60", nullptr, "1000", "1000", "60",
         Efeito::Calculado, "1000", "24.00", "36.00", "0.00", nada},
        {"unica com reducao e pobreza", "U", "18", "12", "10", "100", "2", "1000", "1000", "60",
         Efeito::Calculado, "1000", "0.00", "42.00", "18.00", nada},
        {"mercadoria 0 mantem", "D", "18", "12", nullptr, "100", "2", "0", "0", "0", Efeito::Mantido, "0",
         "0", "0", "0", nada},
        {"sem aliquota de destino avisa", "D", nullptr, "12", nullptr, "100", "2", "1000", "0", "0",
         Efeito::Zerado, "0", "0", "0", "0", &kMsgAliquotaDestinoNaoInformada},
        {"sem interestadual zera calado", "D", "18", nullptr, nullptr, "100", "2", "1000", "0", "0",
         Efeito::Zerado, "0", "0", "0", "0", nada},
        {"destino 100 recusa", "D", "100", "12", nullptr, "100", "2", "1000", "0", "0", Efeito::Recusado, "0",
         "0", "0", "0", &kMsgAliquotaDestinoIntegral},
        {"destino acima de 100 recusa", "D", "120", "12", "5", "100", nullptr, "1000", "0", "0",
         Efeito::Recusado, "0", "0", "0", "0", &kMsgAliquotaDestinoIntegral},
    };
    for (const CasoDifal& c : casos) {
        SCOPED_TRACE(c.nome);
        FonteFixa fonte;
        fonte.base = D(c.pacoteBase);
        fonte.valor = D(c.pacoteValor);
        // Filled by position. The last five members all take a QVariant, so swapping two of them
        // still compiles and only shows up as wrong amounts.
        EntradaDifal e{QString::fromLatin1(c.metodo),
                       D("1000"),
                       D(c.mercadoria),
                       V(c.destino),
                       V(c.interestadual),
                       V(c.reducao),
                       V(c.partilha),
                       V(c.pobreza)};
        const ResultadoDifal r = CalculaDifal(e, fonte);
        EXPECT_EQ(r.efeito, c.efeito);
        // A null share and a zero share both come back as 100. This is checked on every row, so it
        // also holds where the calculation is kept, zeroed or refused.
        EXPECT_EQ(r.partilha, c.partilha && !D(c.partilha).IsZero() ? D(c.partilha) : Decimal(100));
        EXPECT_EQ(r.baseDestino, D(c.baseDestino));
        EXPECT_EQ(r.valorInicio, D(c.inicio));
        EXPECT_EQ(r.valorDestino, D(c.destinoValor));
        EXPECT_EQ(r.valorPobreza, D(c.valorPobreza));
        EXPECT_EQ(r.mensagem, c.mensagem ? *c.mensagem : QString());
        // The focus goes with the message: the missing destination rate and the two refusals have
        // both, while the missing interstate rate zeroes without either.
        EXPECT_EQ(r.focaDestino, c.mensagem != nullptr);
    }
}

// The result is ignored; what counts is what the package was asked for. With 18 and 12 the
// differential must arrive as 6, beside the two rates it came from. Reduction, share and poverty
// stay null.
TEST(CalculaDifal, PedeAoPacoteABaseDoDiferencialEntreDestinoEInterestadual) {
    FonteFixa fonte;
    CalculaDifal({QStringLiteral("U"), 1000, 1000, V("18"), V("12"), {}, {}, {}}, fonte);
    EXPECT_EQ(fonte.pedidoDiferencial, 6);
    EXPECT_EQ(fonte.pedidoOrigem, 12);
    EXPECT_EQ(fonte.pedidoInterno, 18);
}

// The order of the rates does not matter: 12 against 17.5 gives 5.5, not -5.5. A null destination
// counts as 0, so against 12 the answer is 12.
TEST(CalculaDiferencialAliquota, DiferencaAbsolutaComNuloComoZero) {
    EXPECT_EQ(CalculaDiferencialAliquota(V("18"), V("12")), 6);
    EXPECT_EQ(CalculaDiferencialAliquota(V("12"), V("17.5")), D("5.5"));
    EXPECT_EQ(CalculaDiferencialAliquota(QVariant(), V("12")), 12);
}

// The tab over an item row: a refusal keeps the stored results, the method is written on every path.
TEST(CalculaDifalItem, GravaOsResultadosEORecusadoMantemOsValores) {
    db::MemDataSet ds;
    for (const char* campo :
         {"FORMA_CALCULO_DIFAL", "CODIGO_SITUACAO_TRIBUTARIA", "CODIGO_MATERIAL", "ID_CLASSIFICACAO_FISCAL",
          "CODIGO_NATUREZA_OPERACAO", "BASE_CALCULO_ICMS", "VALOR_MERCADORIA", "DIFAL_ALIQUOTA_ICMS_DESTINO",
          "DIFAL_ALIQUOTA_INTERESTADUAL", "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "DIFAL_PERCENTUAL_PARTILHA",
          "DIFAL_PERCENTUAL_POBREZA", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO",
          "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA"}) {
        // The "CODIGO_SIT" prefix is long enough to leave CODIGO_MATERIAL and
        // CODIGO_NATUREZA_OPERACAO among the numeric fields; only the method and the tax situation
        // are strings.
        const bool texto =
            QByteArray(campo).startsWith("FORMA") || QByteArray(campo).startsWith("CODIGO_SIT");
        ds.AddField(QLatin1String(campo), texto ? db::FieldType::String : db::FieldType::BCD, texto ? 3 : 0);
    }
    ds.Open();
    ds.Append();
    // Writes to the appended row, so it is usable only after Append.
    const auto grava = [&](const char* c, const char* v) {
        ds.FieldByName(QLatin1String(c)).SetValue(V(v));
    };
    const auto le = [&](const char* c) {
        return ds.FieldByName(QLatin1String(c)).AsBCD();
    };
    ds.FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).SetAsString(QStringLiteral("D"));
    grava("BASE_CALCULO_ICMS", "1000");
    grava("VALOR_MERCADORIA", "1000");
    grava("DIFAL_ALIQUOTA_ICMS_DESTINO", "18");
    grava("DIFAL_ALIQUOTA_INTERESTADUAL", "12");
    // The share is left unset on purpose: the 100 read back below can then only have been written
    // by the routine.
    grava("DIFAL_PERCENTUAL_POBREZA", "2");
    NotaDifal nota;
    nota.solicitaBoletimOcorrencia = true; // the item's own method, no lookup
    FonteFixa fonte;
    CalculaDifalItem(ds, nota, fonte);
    EXPECT_EQ(le("DIFAL_PERCENTUAL_PARTILHA"), 100);
    EXPECT_EQ(le("DIFAL_BASE_ICMS_DESTINO"), D("1100.00"));
    EXPECT_EQ(le("DIFAL_VALOR_ICMS_DESTINO"), D("80.00"));
    EXPECT_EQ(le("DIFAL_VALOR_COMBATE_POBREZA"), D("20.00"));
    EXPECT_EQ(le("DIFAL_VALOR_ICMS_INICIO"), 0);

    // Only the destination rate changes. The row still holds 1100.00 and 80.00 from the first
    // call, so finding them again proves that the refusal wrote no zeros over them.
    grava("DIFAL_ALIQUOTA_ICMS_DESTINO", "100");
    const ResultadoDifal r = CalculaDifalItem(ds, nota, fonte);
    EXPECT_EQ(r.efeito, Efeito::Recusado);
    EXPECT_EQ(le("DIFAL_BASE_ICMS_DESTINO"), D("1100.00")) << "a refusal keeps the results";
    EXPECT_EQ(le("DIFAL_VALOR_ICMS_DESTINO"), D("80.00"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).AsString(), QStringLiteral("D"));
}

// --- Database: the method lookup, the package stand-ins and the company switch

const QDateTime kEntrada(QDate(2025, 6, 10), QTime(9, 0));

// Seeds one category, classification and material plus two suppliers, for tests that then add
// rules or change switches through Sql.
class DifalBanco : public invoice_items_test::TransacaoDb {
protected:
    // The seed starts neutral: the classification carries 'D' but its exception flag is 0, and no
    // rule exists. Automatic taxes begin on 2025-01-01, before kEntrada, so rules count until a
    // test clears that date.
    DifalBanco()
        : TransacaoDb(QStringLiteral(
              "INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao)"
              " VALUES (7701, 'Uso e consumo');"
              "INSERT INTO xelpa_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm,"
              " possui_excecao_regra_difal, forma_calculo_difal) VALUES (7711, '01012100', 0, 'D');"
              "INSERT INTO xelpa_mat.material (codigo_material, nome, id_classificacao_fiscal)"
              " VALUES (7721, 'Luva nitrílica', 7711);"
              "INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, forma_calculo_difal)"
              " VALUES (7731, 'Fornecedor D', 'D'), (7732, 'Fornecedor sem forma', NULL);"
              "UPDATE xelpa.config_xelpa SET ativa_nota_entrada_unificada = 1,"
              " inicio_imposto_entrada_auto = '2025-01-01'")) {}

    // Fixes the SP to PR route, the material, the category and the classification to the seeded
    // rows, leaving only supplier and nature to vary. Rules added by Regra use the same route and
    // category, so they can match.
    QString Metodo(qint64 fornecedor, qint64 natureza = 0) {
        return BuscaFormaCalculoDifal(QStringLiteral("000"), QStringLiteral("SP"), QStringLiteral("PR"),
                                      fornecedor, 7721, 7701, natureza, 0, 7711, 2556, kEntrada);
    }
    // A nature of "0" also leaves the classification NULL, giving a rule that informs neither key;
    // any other nature informs both, with 7711. The two are inserted unquoted so that NULL stays
    // an SQL NULL, while the method is quoted.
    void Regra(int id, const char* natureza, const char* forma) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms,"
                " sequencial_categoria_entrada, uf_origem, uf_destino, natureza_estabelecimento,"
                " id_classificacao_fiscal, difal_forma_calculo) VALUES (%1, 7701, 'SP', 'PR', %2, %3, '%4')")
                .arg(id)
                .arg(QLatin1String(natureza), QLatin1String(natureza[0] == '0' ? "NULL" : "7711"),
                     QLatin1String(forma)));
    }
};

// The steps build on each other: every rule and update stays in force for the lines after it, so
// their order matters.
TEST_F(DifalBanco, MetodoPelaRegraDepoisExcecaoDepoisFornecedor) {
    // Supplier 9999 has no row, which gives "U"; supplier 7732 has a row with a NULL method, which
    // gives an empty string. The classification's 'D' does not count in either, its flag being 0.
    EXPECT_EQ(Metodo(9999), QStringLiteral("U")) << "nothing decides";
    EXPECT_EQ(Metodo(7732), QString()) << "a supplier without method";
    EXPECT_EQ(Metodo(7731), QStringLiteral("D"));
    // The method turns to 'U' along with the flag, because 'D' would equal supplier 7731's own and
    // hide which of the two decided.
    Sql(QStringLiteral("UPDATE xelpa_fis.classificacao_fiscal SET possui_excecao_regra_difal = 1,"
                       " forma_calculo_difal = 'U' WHERE id_classificacao_fiscal = 7711"));
    EXPECT_EQ(Metodo(7731), QStringLiteral("U")) << "the classification's exception beats the supplier";
    Regra(7741, "0", "D");
    EXPECT_EQ(Metodo(7731), QStringLiteral("D")) << "a rule that informs no key beats the exception";
    Regra(7742, "2", "U");
    EXPECT_EQ(Metodo(7731, 2), QStringLiteral("U")) << "the rule informing more keys first";
    // Nature 3 rules out 7742 but not 7741, whose nature is 0, so the answer falls back to 'D'.
    EXPECT_EQ(Metodo(7731, 3), QStringLiteral("D")) << "a rule of another nature is out";
    Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET inicio_imposto_entrada_auto = NULL"));
    EXPECT_EQ(Metodo(7731, 2), QStringLiteral("U")) << "without automatic taxes the exception decides";
    // Rule 7742 and the exception both say 'U' for nature 2. Turning the classification to 'D'
    // parts them: the answer follows it, so the rule no longer takes part.
    Sql(QStringLiteral("UPDATE xelpa_fis.classificacao_fiscal SET forma_calculo_difal = 'D'"));
    EXPECT_EQ(Metodo(7731, 2), QStringLiteral("D"));
}

// The single method takes 6 % of the base: 60.00 on 1000. With libera 1 the typed 800 replaces the
// base and the value becomes 48.00.
TEST_F(DifalBanco, PacoteDaBaseEDoValor) {
    struct Caso {
        const char* metodo;
        int libera;
        const char *baseDigitada, *base, *valor;
    } casos[] = {
        {"U", 0, "0", "1000.00", "60.00"},
        {"U", 1, "800", "800", "48.00"},
        {"D", 0, "0", "1073.17", "73.17"}, // (1000 - 120) / 0.82; 18 % of it less 120
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.metodo);
        // Both start at 1, a figure no case expects, so an output left unwritten fails. The value
        // is passed before the base, and as both are Decimal a swap would compile.
        Decimal valor = 1, base = 1;
        CalculaDiferencialAliquotaBaseValor(QLatin1String(c.metodo), valor, base, 1000, 6, 12, 18, c.libera,
                                            D(c.baseDigitada));
        EXPECT_EQ(base, D(c.base));
        EXPECT_EQ(valor, D(c.valor));
    }
}

// The first switch needs "57" and a note whose two states differ: 7751 goes from SP to PR, 7752
// stays in PR. An unknown note answers false.
TEST_F(DifalBanco, CteComDifalEMarcacaoAutomatica) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, uf, uf_destino)"
        " VALUES (7751, 1, 'SP', 'PR'), (7752, 1, 'PR', 'PR')"));
    EXPECT_TRUE(CteCalculaDifal(QStringLiteral("57"), 7751));
    EXPECT_FALSE(CteCalculaDifal(QStringLiteral("57"), 7752));
    EXPECT_FALSE(CteCalculaDifal(QStringLiteral("55"), 7751));
    EXPECT_FALSE(CteCalculaDifal(QStringLiteral("57"), 9999));

    // Company 7762 has a NULL mark and 7769 has no row at all; both must read as off.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.parametro_materiais (codigo_empresa, marcar_auto_nota_entrada_difal)"
        " VALUES (7761, 1), (7762, NULL)"));
    EXPECT_TRUE(MarcarAutoNotaEntradaDifal(7761));
    EXPECT_FALSE(MarcarAutoNotaEntradaDifal(7762));
    EXPECT_FALSE(MarcarAutoNotaEntradaDifal(7769));
}

} // namespace
