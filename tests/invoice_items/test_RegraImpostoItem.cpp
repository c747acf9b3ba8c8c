// The automatic entry tax rules on an item: whether they apply, what each rule writes and locks on
// a form of the rule-filled controls, the product entry's rule step with a missing rule or a
// failing handler, the rule viewer and the missing-rule notice.
#include "TransacaoDb.h"
#include "invoice_items/RegraImpostoItem.h"
#include "invoice_items/U_MsgRegraNaoLocalizada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBVerticalGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/Decimals.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace invoice_items;
using testsupport::D;

namespace {

// Same day as the '2025-03-01' literal in the RegraBanco seed. The tests without a database and
// those with one share this boundary, so change both together.
const QDate kInicio(2025, 3, 1);

// Calls the bare decision with its facts passed in, so no database is needed. The "no dia do
// início" row is the applying case and each refused row changes one fact of it. The start is
// inclusive: an entry on 2025-03-01 applies, one on 2025-02-28 does not.
TEST(AvaliaRegraImpostoItem, DevolucaoChaveEDataDeInicio) {
    struct Caso {
        const char* nome;
        int devolucao;
        bool automatico;
        QDate entrada;
        bool aplica;
    } casos[] = {
        {"devolução nunca", 1, true, kInicio.addDays(10), false},
        {"chave desligada", 0, false, kInicio.addDays(10), false},
        {"um dia antes do início", 0, true, kInicio.addDays(-1), false},
        {"no dia do início", 0, true, kInicio, true},
        {"depois do início", 0, true, kInicio.addDays(1), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The start carries a time and the entry is a plain date. Midnight keeps the same-day row
        // on the exact boundary.
        const DecisaoRegraImposto d =
            AvaliaRegraImpostoItem(c.devolucao, c.automatico, QDateTime(kInicio, QTime(0, 0)), c.entrada);
        EXPECT_EQ(d.aplica, c.aplica);
        // The button follows the decision in each row, so no case here offers it while the rules
        // are off.
        EXPECT_EQ(d.mostraBotao, c.aplica);
    }
}

// Seeds one purchase category (7801), one return category (7802) and the start date. TelasRegra
// builds on it and hangs its rule rows on category 7801.
class RegraBanco : public invoice_items_test::TransacaoDb {
protected:
    RegraBanco()
        : TransacaoDb(
              QStringLiteral("INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, "
                             "descricao, devolucao)"
                             " VALUES (7801, 'Compra', 0), (7802, 'Devolução de venda', 1);"
                             "UPDATE xelpa.config_xelpa SET inicio_imposto_entrada_auto = '2025-03-01'")) {}
};

// Checks the same decision with its facts read from the database. Category 7809 is not seeded,
// which makes it the case of a missing row.
TEST_F(RegraBanco, VerificaLeCategoriaChaveEInicio) {
    EXPECT_TRUE(VerificaRegraImpostoItem(7801, kInicio).aplica);
    EXPECT_FALSE(VerificaRegraImpostoItem(7801, kInicio.addDays(-1)).aplica);
    EXPECT_FALSE(VerificaRegraImpostoItem(7802, kInicio).aplica) << "a return category";
    EXPECT_TRUE(VerificaRegraImpostoItem(7809, kInicio).aplica) << "a category without row is no return";
    // Has to come after the other checks, which need the start date. The call that applied at the
    // top of the test now refuses, so a null start means the rules are off, not that they apply
    // from any date.
    Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET inicio_imposto_entrada_auto = NULL"));
    EXPECT_FALSE(VerificaRegraImpostoItem(7801, kInicio).aplica);
}

// --- A form holding every rule-filled control over an item row

class FormRegras {
public:
    // Parent of the controls and buttons created below, so it owns and frees them. Being declared
    // before the item, it is destroyed after it.
    QWidget form;
    db::MemDataSet item;

    // Builds controls and columns from the table CamposRegraImposto returns, so an entry added
    // there gets its control here without a change to the tests. Columns are added before the data
    // set is opened, and a row is appended last so that the rules have a record to write to.
    FormRegras() {
        for (const CampoRegra& c : CamposRegraImposto()) {
            const QString campo = QLatin1String(c.campo);
            // The column type is picked from the name. CODIGO_SITUACAO_TRIBUTARIA and
            // CODIGO_BASE_CREDITO become text of width 3, which keeps the zeros of "000" and "01".
            // CREDITA_ICMS contains "CREDITA", not "CREDITO", so it becomes a number like ICMS.
            const bool texto =
                campo.contains(QStringLiteral("SITUACAO")) || campo.contains(QStringLiteral("CREDITO"));
            item.AddField(campo, texto ? db::FieldType::String : db::FieldType::BCD, texto ? 3 : 0);
            // The cast gives both branches one type; a QCheckBox pointer and a DBEdit pointer have
            // no common type the conditional could choose.
            QWidget* w = c.caixa ? static_cast<QWidget*>(new QCheckBox(&form)) : new ui::DBEdit(&form);
            if (c.controle)
                w->setObjectName(QLatin1String(c.controle));
            // Set on check boxes too, which get no SetDataField call: the qobject_cast below
            // yields null for them.
            w->setProperty("dataField", campo);
            if (auto* e = qobject_cast<ui::DBEdit*>(w))
                e->SetDataField(campo);
            if (c.botao)
                (new QToolButton(&form))->setObjectName(QLatin1String(c.botao));
        }
        // Columns the rules write besides the fields of the table: the rule ids and the COFINS
        // code. They get no control here.
        for (const char* campo : {"ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_IPI",
                                  "ID_PARAMETRO_IMP_ENT_PISCOFINS", "SITUACAO_TRIBUTARIA_COFINS"})
            item.AddField(QLatin1String(campo), db::FieldType::String, 12);
        item.Open();
        item.Append();
    }
    // Gives null for a name no control has. The callers use the result at once, so a renamed
    // control crashes the test instead of failing an expectation.
    QWidget* W(const char* nome) { return form.findChild<QWidget*>(QLatin1String(nome)); }
    QVariant F(const char* campo) { return item.FieldByName(QLatin1String(campo)).Value(); }
    // Finds the control by its column instead of its object name. It looks at the first control of
    // the field and needs at least one to exist.
    bool Habilitado(const char* campo) {
        return ControlesDoCampo(&form, QLatin1String(campo)).front()->isEnabled();
    }
};

// The handlers the editor would run, recorded.
class EditorGravado : public EditorRegras {
public:
    // One entry per handler call, in call order, so the tests can check sequence as well as
    // presence.
    QStringList eventos;
    QString falhaEm; // a Sai of this field throws
    // Has an effect only when falhaEm matches: the exit then ends in core::Abort instead of an
    // exception with a text.
    bool abortaSilencioso = false;
    void Entra(const QString& c) override { eventos << QStringLiteral("entra ") + c; }
    void Sai(const QString& c) override {
        // Recorded before the throw, so a failing exit still shows up in the list.
        eventos << QStringLiteral("sai ") + c;
        if (c == falhaEm) {
            if (abortaSilencioso)
                core::Abort();
            // This text comes back as the second line of the error dialog that the failing-handler
            // test expects.
            throw core::Exception(QStringLiteral("campo inválido"));
        }
    }
    void FechaFormatoIcmsSt() override { eventos << QStringLiteral("formato"); }
    void ValorUnitario() override { eventos << QStringLiteral("custo"); }
    void MostraRegrasNaoLocalizadas(bool icms, bool ipi, bool pis) override {
        // Three digits in the order ICMS, IPI, PIS/COFINS, 1 for a missing rule. With just the IPI
        // rule missing the entry reads "aviso 010".
        eventos << QStringLiteral("aviso %1%2%3").arg(int(icms)).arg(int(ipi)).arg(int(pis));
    }
    void FocaProduto() override { eventos << QStringLiteral("produto"); }
};

// Rule rows as the lookups return them: the id first, the columns at their positions.
TRetornaRegra Linha(int colunas, std::initializer_list<std::pair<int, QVariant>> valores) {
    TRetornaRegra r(colunas);
    // Positions not listed keep their default value. Each position must be below colunas, as 27 is
    // in the 28-column ICMS row.
    for (const auto& [pos, v] : valores)
        r[pos] = v;
    return r;
}

// A found ICMS rule with id 501. Pass a null QVariant for a rule without CFOP; the default 1556
// gives one that fills it. Position 22 holds the ICMS credit (0), 23 the ICMS-ST credit (1) and 27
// the internal rate (18).
TRetornaRegra RegraIcms(QVariant cfop = 1556) {
    return Linha(28, {{0, 501},
                      {8, cfop},
                      {9, QStringLiteral("000")},
                      {10, QVariant::fromValue(D("12"))},
                      {11, QVariant()},
                      {22, 0},
                      {23, 1},
                      {24, QVariant()},
                      {25, QVariant()},
                      {26, QVariant()},
                      {27, QVariant::fromValue(D("18"))}});
}
TRetornaRegra RegraIpi() {
    return Linha(14, {{0, 601}, {5, QStringLiteral("03")}, {6, QVariant()}, {12, 1}});
}
// Position 8 holds a single situation code, "50", which the plan writes for PIS and for COFINS,
// while the rates have a position each: 1.65 at 9 and 7.6 at 10.
TRetornaRegra RegraPis() {
    return Linha(19, {{0, 701},
                      {6, QStringLiteral("01")},
                      {7, QStringLiteral("101")},
                      {8, QStringLiteral("50")},
                      {9, QVariant::fromValue(D("1.65"))},
                      {10, QVariant::fromValue(D("7.6"))},
                      {17, 1},
                      {18, 0}});
}

TEST(PlanoRegra, EscreveTravaEAbreComoARegraDiz) {
    FormRegras f;
    // Set beforehand, so the later check can tell a value left alone from one that was cleared.
    f.item.FieldByName(QStringLiteral("DIFERENCIAL_ALIQUOTA")).SetAsBCD(D("6"));
    // Locks the controls before the plan runs. A control found enabled afterwards was therefore
    // opened by the plan, and one found disabled was either left locked or locked again.
    BloqueiaCamposRegraImposto(&f.form);
    EditorGravado editor;
    AplicaPlanoRegra(PlanoRegraIcms(RegraIcms(QVariant())), &f.form, f.item, editor);

    EXPECT_TRUE(f.W("DBEdit18")->isEnabled()) << "a rule without CFOP leaves the CFOP open";
    EXPECT_TRUE(f.W("b_cfop")->isEnabled());
    EXPECT_FALSE(f.W("DBEdit20")->isEnabled());
    EXPECT_FALSE(f.W("b_STributaria")->isEnabled());
    EXPECT_EQ(f.F("CODIGO_SITUACAO_TRIBUTARIA").toString(), QStringLiteral("000"));
    EXPECT_EQ(f.F("ID_PARAMETRO_IMP_ENT_ICMS").toString(), QStringLiteral("501"));
    // Two values missing from the same rule act differently: the reduction is opened for typing,
    // while the differential below stays locked and keeps its 6.
    EXPECT_TRUE(f.W("DBEdit16")->isEnabled()) << "no reduction in the rule: open";
    EXPECT_FALSE(f.W("DBEdit45")->isEnabled()) << "no differential in the rule: stays locked";
    EXPECT_EQ(f.item.FieldByName(QStringLiteral("DIFERENCIAL_ALIQUOTA")).AsBCD(), 6) << "and keeps its value";
    EXPECT_EQ(f.item.FieldByName(QStringLiteral("ALIQUOTA_ICMS_INTERNO")).AsBCD(), 18);
    EXPECT_FALSE(f.W("DBEdit37")->isEnabled());
    EXPECT_EQ(f.F("CREDITA_ICMS").toInt(), 0) << "credita_icms 0 is written";
    EXPECT_FALSE(f.W("cbIcms")->isEnabled()) << "and its box stays locked";
    EXPECT_EQ(f.F("CREDITA_ICMS_ST").toInt(), 1);
    // The handlers run for the edits "set with handlers" only; one credit above 0 recomputes the cost.
    EXPECT_EQ(editor.eventos,
              QStringList({QStringLiteral("entra CODIGO_SITUACAO_TRIBUTARIA"),
                           QStringLiteral("sai CODIGO_SITUACAO_TRIBUTARIA"), QStringLiteral("entra ICMS"),
                           QStringLiteral("sai ICMS"), QStringLiteral("custo")}));

    // A fresh recorder, so that first() below is the first event of this plan. Form and item are
    // carried over, with the locks set at the start of the test.
    EditorGravado outro;
    AplicaPlanoRegra(PlanoRegraPisCofins(RegraPis()), &f.form, f.item, outro);
    EXPECT_EQ(f.F("SITUACAO_TRIBUTARIA_COFINS").toString(), QStringLiteral("50"))
        << "one code for both taxes";
    // The first event is an exit, so no entry handler ran before it, unlike the ICMS fields above,
    // which log "entra" and then "sai".
    EXPECT_EQ(outro.eventos.first(), QStringLiteral("sai CODIGO_BASE_CREDITO")) << "base set, then its exit";
    EXPECT_FALSE(f.W("b_base_credito")->isEnabled());
    EXPECT_FALSE(f.Habilitado("CREDITO_PRESUMIDO_PIS_COFINS")) << "never filled, stays locked";
}

// ICMS and PIS/COFINS are found and IPI is not. The lookups are replaced by lambdas that ignore
// the facts, which is why an empty set of facts is enough.
TEST(PassoRegra, RegraFaltandoMostraSoElaELimpaOQueFoiAplicado) {
    FormRegras f;
    EditorGravado editor;
    BuscaRegras busca;
    busca.icms = [](const FatosRegraItem&, TRetornaRegra& r) {
        r = RegraIcms();
    };
    busca.ipi = [](const FatosRegraItem&, TRetornaRegra& r) {
        // The step takes this result as "no rule". With RegraIpi in its place, the same call
        // further down ends in Aplicada.
        r = TRetornaRegra{0};
    };
    busca.pisCofins = [](const FatosRegraItem&, TRetornaRegra& r) {
        r = RegraPis();
    };
    EXPECT_EQ(AplicaRegrasImpostoItem({}, &f.form, f.item, editor, busca), PassoRegra::Faltou);
    EXPECT_TRUE(editor.eventos.contains(QStringLiteral("aviso 010")));
    EXPECT_EQ(editor.eventos.last(), QStringLiteral("produto"));
    EXPECT_TRUE(f.F("ICMS").isNull()) << "the ICMS already applied is cleared again";
    EXPECT_TRUE(f.F("CODIGO_NATUREZA_OPERACAO").isNull());
    // Clearing does not reach the rule id: 501 stays although the rate and CFOP of that rule are
    // null again.
    EXPECT_EQ(f.F("ID_PARAMETRO_IMP_ENT_ICMS").toString(), QStringLiteral("501"));
    // The emptied CFOP stays locked, so it cannot be typed by hand while a rule is missing.
    EXPECT_FALSE(f.W("DBEdit18")->isEnabled());

    // Just the IPI lookup changes. The second run starts from the same form and item, showing that
    // a step that failed for a missing rule can be repeated after the rule exists.
    busca.ipi = [](const FatosRegraItem&, TRetornaRegra& r) {
        r = RegraIpi();
    };
    EditorGravado todas;
    EXPECT_EQ(AplicaRegrasImpostoItem({}, &f.form, f.item, todas, busca), PassoRegra::Aplicada);
    EXPECT_FALSE(todas.eventos.contains(QStringLiteral("produto")));
}

// Each case makes the exit of one field throw, so the failure falls in the ICMS, IPI or PIS/COFINS
// rule in turn. The three differ in their message and in whether the focus returns to the product,
// which it does not for IPI.
TEST(PassoRegra, ErroAoAplicarAvisaLimpaEVoltaAoProdutoSalvoNoIpi) {
    struct Caso {
        const char* campo;
        const QString& mensagem;
        bool focaProduto;
    } casos[] = {{"ICMS", kMsgErroRegraIcms, true},
                 {"SITUACAO_TRIBUTARIA_IPI", kMsgErroRegraIpi, false},
                 {"SITUACAO_TRIBUTARIA_PIS", kMsgErroRegraPisCofins, true}};
    BuscaRegras busca;
    busca.icms = [](const FatosRegraItem&, TRetornaRegra& r) {
        r = RegraIcms();
    };
    busca.ipi = [](const FatosRegraItem&, TRetornaRegra& r) {
        r = RegraIpi();
    };
    busca.pisCofins = [](const FatosRegraItem&, TRetornaRegra& r) {
        r = RegraPis();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        // A new form per case, so values and locks of one failure cannot hide the result of the
        // next.
        FormRegras f;
        EditorGravado editor;
        editor.falhaEm = QLatin1String(c.campo);
        ui::ScriptedDialogs dialogs;
        // The dialog joins the message of the rule that failed and the text of the exception, with
        // a line break between them.
        dialogs.Expect(c.mensagem + QStringLiteral("\ncampo inválido"));
        EXPECT_EQ(AplicaRegrasImpostoItem({}, &f.form, f.item, editor, busca), PassoRegra::Erro);
        EXPECT_EQ(editor.eventos.contains(QStringLiteral("produto")), c.focaProduto);
        // Holds in the IPI and PIS/COFINS cases too, so a late failure also undoes the ICMS rule
        // applied before it.
        EXPECT_TRUE(f.F("ICMS").isNull());
        EXPECT_TRUE(dialogs.Verify().isEmpty());
    }
    // A handler that aborts silently has shown its own message: no second one.
    FormRegras f;
    EditorGravado editor;
    editor.falhaEm = QStringLiteral("ICMS");
    // Fails at the same field as the first case above, but through core::Abort. The result is
    // still Erro, so callers can't tell the two failures apart by the return value.
    editor.abortaSilencioso = true;
    EXPECT_EQ(AplicaRegrasImpostoItem({}, &f.form, f.item, editor, busca), PassoRegra::Erro);
}

// Status and type both have to allow the edit. Type 0 opens it under status "A" but not under "F"
// or "C", and under "A" the types 1 and -1 close it. An empty status does not block: type 2 is
// open there.
TEST(HabilitaIcmsDestacadoNfe, TipoESituacaoDaNota) {
    struct Caso {
        const char* situacao;
        int tipo;
        bool habilitado;
    } casos[] = {{"A", 1, false}, {"A", 0, true},  {"", 2, true},
                 {"F", 0, false}, {"C", 0, false}, {"A", -1, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.situacao) + " " + std::to_string(c.tipo));
        ui::DBEdit edit;
        HabilitaIcmsDestacadoNfe(&edit, QLatin1String(c.situacao), c.tipo);
        EXPECT_EQ(edit.isEnabled(), c.habilitado);
        // Both flags move together: a closed edit is disabled and read-only, an open one neither.
        EXPECT_EQ(edit.isReadOnly(), !c.habilitado);
    }
}

// --- The viewer and the notice

class TelasRegra : public RegraBanco {
protected:
    void SetUp() override {
        RegraBanco::SetUp();
        // A skip raised in the base SetUp returns from that function alone. Without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        // The rows hang together by id. The ICMS and IPI rules point to NCM 7811; the IPI and
        // PIS/COFINS rules point to entity 7831, which leads to the supplier's name. The viewer
        // test opens them by their own ids: 7841, 7851 and 7861.
        Varias(QStringLiteral(
            "INSERT INTO xelpa_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm) VALUES (7811, "
            "'02013000');"
            "INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade)"
            " VALUES (7821, 'Frigorífico Vale Verde', '12.345.678/0001-90', 7831);"
            "INSERT INTO xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, "
            "sequencial_categoria_entrada,"
            " uf_origem, uf_destino, natureza_estabelecimento, enquadramento_estabelecimento, "
            "id_classificacao_fiscal,"
            " data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, aliquota_reducao,"
            " aliquota_icms_interno, aliquota_diferencial, difal_forma_calculo)"
            " VALUES (7841, 7801, 'SP', 'PR', 2, 1, 7811, '2025-03-01', 2101, '020', 12, 33.33, 19.5, 7.5, "
            "'D');"
            "INSERT INTO xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, "
            "sequencial_categoria_entrada,"
            " id_entidade, codigo_situacao_tributaria, aliquota, id_classificacao_fiscal)"
            " VALUES (7851, 7801, 7831, '00', 5, 7811);"
            "INSERT INTO xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins,"
            " sequencial_categoria_entrada, enquadramento_estabelecimento, id_entidade, codigo_base_credito,"
            " codigo_tipo_credito, codigo_situacao_tributaria, aliquota_pis, aliquota_cofins)"
            " VALUES (7861, 7801, 1, 7831, '01', '101', '50', 1.65, 7.6)"));
    }
    // A handler has to be registered with Drive before the call that opens the dialog it serves.
    ui::ScriptedModals modals;
};

// Finds a row by its caption, so the checks don't depend on row order; the first match wins. A
// missing caption gives a visible marker, which can't be mistaken for a row with empty text.
QString Linha(ui::DBVerticalGrid* g, const QString& titulo) {
    for (int i = 0; i < g->RowCount(); ++i)
        if (g->Caption(i) == titulo)
            return g->DisplayText(i);
    return QStringLiteral("<sem linha>");
}

TEST_F(TelasRegra, VisualizadorMostraAsRegrasDosUltimosIds) {
    TF_Nota_Entrada_Detalhe_Item_RegrasImposto f;
    // Fixes the width the group boxes are checked against: (1100 - 100) / 3 gives 333 by integer
    // division.
    f.resize(1100, 720);
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](QDialog&) {
        EXPECT_EQ(f.GridICMS->RowCount(), 26);
        // The grid shows texts for stored codes: nature 2 reads "Fabricante", framing 1
        // "Consumidor" and calculation form 'D' the double-base text.
        EXPECT_EQ(Linha(f.GridICMS, QStringLiteral("Natureza")), QStringLiteral("Fabricante"));
        EXPECT_EQ(Linha(f.GridICMS, QStringLiteral("Enquadramento")), QStringLiteral("Consumidor"));
        EXPECT_EQ(Linha(f.GridICMS, QStringLiteral("NCM")), QStringLiteral("02013000"));
        EXPECT_EQ(Linha(f.GridICMS, QStringLiteral("Redução")), QStringLiteral("33,33"));
        EXPECT_EQ(Linha(f.GridICMS, QStringLiteral("Forma Cálculo")),
                  QStringLiteral("Base Dupla (Por Dentro)"));
        EXPECT_EQ(Linha(f.GridIPI, QStringLiteral("Razão Social")), QStringLiteral("Frigorífico Vale Verde"));
        // The same stored code 1 that reads "Consumidor" in the ICMS grid has another text here,
        // so the two grids can't share one list.
        EXPECT_EQ(Linha(f.GridPISCOFINS, QStringLiteral("Enquadramento")), QStringLiteral("Pessoa Jurídica"));
        // Stored as 7.6: the grid fills up to two decimals and uses the comma.
        EXPECT_EQ(Linha(f.GridPISCOFINS, QStringLiteral("Alíquota COFINS")), QStringLiteral("7,60"));
        EXPECT_EQ(f.GroupBoxICMS->width(), (f.width() - 100) / 3);
        EXPECT_EQ(f.GroupBoxPISCOFINS->width(), (f.width() - 100) / 3);
        EXPECT_TRUE(
            testsupport::SavePicture(f, QStringLiteral("invoice_items"),
                                     QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto.png")));
        testsupport::Clica(f, QStringLiteral("B_Sair"));
    });
    f.ChamaTela(core::Chave(7841), core::Chave(7851), core::Chave(7861));

    modals.Drive([&](QDialog&) {
        EXPECT_TRUE(f.Q_ICMS->IsEmpty()) << "no ICMS rule: an empty grid";
        EXPECT_EQ(Linha(f.GridIPI, QStringLiteral("Código Regra")), QStringLiteral("7851"));
        f.close();
    });
    // Runs on the form object that has just shown three rules, so the empty ICMS query also proves
    // that nothing is left from the first call. Key 0 stands for no rule.
    f.ChamaTela(core::Chave(0), core::Chave(7851), core::Chave(0));
    EXPECT_TRUE(modals.Verify().isEmpty());
}

TEST_F(TelasRegra, AvisoMostraSoOsGruposDasRegrasFaltando) {
    // Codes and names are handed over together. Material 7871 is not seeded, so its name can come
    // from here alone.
    DadosRegraNaoLocalizada dados;
    dados.dataEntrada = QDateTime(kInicio, QTime(0, 0));
    dados.categoria = 7801;
    dados.nomeCategoria = QStringLiteral("Compra");
    dados.material = 7871;
    dados.nomeMaterial = QStringLiteral("Carcaça bovina");
    dados.fornecedor = 7821;
    dados.razaoFornecedor = QStringLiteral("Frigorífico Vale Verde");
    dados.ufOrigem = QStringLiteral("SP");
    dados.ufDestino = QStringLiteral("PR");
    dados.ncm = QStringLiteral("02013000");
    dados.natureza = 2;
    dados.enquadramento = 1;

    modals.Drive(QStringLiteral("F_MsgRegraNaoLocalizada"), [&](QDialog& d) {
        auto& aviso = static_cast<TF_MsgRegraNaoLocalizada&>(d);
        // The global points to the notice while it is open and is null again once the call has
        // returned, as checked below.
        EXPECT_EQ(F_MsgRegraNaoLocalizada, &aviso);
        // Visibility is asked relative to the notice, so the answer reflects the group's own state
        // and not whether the window is on screen.
        EXPECT_FALSE(aviso.GroupBoxICMS->isVisibleTo(&aviso));
        EXPECT_TRUE(aviso.GroupBoxIPI->isVisibleTo(&aviso));
        EXPECT_FALSE(aviso.GroupBoxPISCOFINS->isVisibleTo(&aviso));
        EXPECT_TRUE(testsupport::SavePicture(aviso, QStringLiteral("invoice_items"),
                                             QStringLiteral("F_MsgRegraNaoLocalizada.png")));
        aviso.cxButton1->click();
    });
    // The flags run ICMS, IPI, PIS/COFINS, true for a missing rule.
    MostraRegraNaoLocalizada(nullptr, dados, false, true, false);
    EXPECT_EQ(F_MsgRegraNaoLocalizada, nullptr);

    // Only PIS/COFINS: its framing text shows; an unknown nature and framing leave the boxes empty.
    for (const auto& [natureza, enquadramento, texto] :
         {std::tuple{2, 1, QStringLiteral("Consumidor")}, std::tuple{0, 3, QString()}}) {
        // The other data stay as filled above. The pair 2 and 1 has texts, "Fabricante" and
        // "Consumidor"; 0 and 3 have none.
        dados.natureza = natureza;
        dados.enquadramento = enquadramento;
        // Structured bindings can't be captured by the default reference capture in C++17, so
        // texto and natureza are copied into captures of their own.
        modals.Drive([&, texto = texto, natureza = natureza](QDialog& d) {
            auto& aviso = static_cast<TF_MsgRegraNaoLocalizada&>(d);
            EXPECT_FALSE(aviso.GroupBoxICMS->isVisibleTo(&aviso));
            EXPECT_FALSE(aviso.GroupBoxIPI->isVisibleTo(&aviso));
            EXPECT_EQ(aviso.EdtEnquadramentoPISCOFINS->text(), texto);
            EXPECT_EQ(aviso.EdtNatureza->text(), natureza ? QStringLiteral("Fabricante") : QString());
            aviso.cxButton1->click();
        });
        MostraRegraNaoLocalizada(nullptr, dados, false, false, true);
    }
    // Covers the three notices of this test, the IPI one and both PIS/COFINS ones.
    EXPECT_TRUE(modals.Verify().isEmpty());
}

} // namespace
