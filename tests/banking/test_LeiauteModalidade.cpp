// The launch-form layout of the modality editor's bank pages, over the headless layout function:
// sub-pages, panels, enabled items, captions and the row's writes for each bank, the
// favoured-party defaults of a new row, and the Banco do Brasil selector's writes.
#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeiauteModalidade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using banking::EntradaLeiaute;
using banking::Leiaute;
using Valores = std::map<QString, QVariant>;

// A row on `banco` with the launch-form code `codigo`, laid out over the controls `estados`
// hold (as earlier layouts left them).
struct Linha {
    // The tests fill these fields with designated initializers, which C++ accepts only in
    // declaration order, so a field moved above another breaks the tests that name both.
    int banco = 1;
    QString leiaute{};
    Valores linha{};
    Valores titulo{};
    // True stands for a new row and false for one being edited; several banks write defaults only
    // for a new row.
    bool insercao = false;
    // Starts empty and is replaced after each Roda by the code the layout reports as applied, so a
    // second run on the same Linha can be recognised as a repeat.
    QString codigoAnterior{};
    QString texto{};
    // Builds up over the runs: a control that one layout leaves alone keeps the state an earlier
    // layout gave it, and visivelAgora answers from here.
    banking::EstadosControles estados{};
    std::map<QString, int> itens{}; // the item each radio group shows
    Valores fornecedor{};           // the payable's supplier

    // Copies the fields into the layout's input, runs it, then applies the result to this Linha.
    // The writes go into the row only after the layout has returned, so during a run the readers
    // still see the row as it was before. Calling Roda several times on one Linha therefore plays
    // a sequence of page changes, while a fresh Linha starts with no history.
    Leiaute Roda() {
        EntradaLeiaute e;
        e.banco = banco;
        e.leiaute = leiaute;
        e.insercao = insercao;
        e.codigoAnterior = codigoAnterior;
        e.textoSeletor = texto;
        // The inner lambda holds a reference to the map passed in, which is a member of this Linha
        // and outlives the call; taking `v` by value here would leave it pointing at a dead copy.
        // A column missing from the map reads as a null QVariant, the same as a column that holds
        // null.
        const auto leitor = [](const Valores& v) {
            return [&v](const QString& c) {
                const auto it = v.find(c);
                return it == v.end() ? QVariant() : it->second;
            };
        };
        e.linha = leitor(linha);
        e.titulo = leitor(titulo);
        e.fornecedor = leitor(fornecedor);
        // A group the test did not put in `itens` answers -1, so that it can be told from one
        // showing its first item, 0.
        e.itemEscolhido = [this](const QString& g) {
            const auto it = itens.find(g);
            return it == itens.end() ? -1 : it->second;
        };
        // A control no earlier layout touched, or one whose state says nothing on visibility,
        // counts as not visible.
        e.visivelAgora = [this](const QString& n) {
            const auto it = estados.find(n);
            return it != estados.end() && it->second.visivel.value_or(false);
        };
        Leiaute l = banking::LeiauteModalidade(e);
        // The controls keep what the layout set and the row takes its writes, as in the editor.
        banking::GuardaEstados(estados, l.estados);
        // Applied in list order, so when a column is written twice the later value stays, which is
        // also the one Escrita returns.
        for (const auto& [c, v] : l.escritas)
            linha[c] = v;
        // The next run gets this as its previous code. It may be empty, as the Sofisa tests check,
        // and then the next run starts as if no code had been applied.
        codigoAnterior = l.codigoAplicado;
        return l;
    }
    // Puts the code in the row before the run, as if the user had chosen it. The code stays there,
    // so a later Roda() without an argument repeats it.
    Leiaute Roda(const char* codigo) {
        linha[QStringLiteral("MODALIDADE_PAGAMENTO")] = QLatin1String(codigo);
        return Roda();
    }
    // Reads the row as it stands after the runs. A column never written and one written as null
    // both come back null; use Escrita where that difference matters.
    QVariant Valor(const char* c) const {
        const auto it = linha.find(QLatin1String(c));
        return it == linha.end() ? QVariant() : it->second;
    }
};

// Gives nullopt both when the layout does not mention the control and when it mentions it without
// setting visibility. The tests rely on this: EXPECT_EQ(..., false) demands that the layout hides
// the control, while EXPECT_FALSE(...) passes only when the layout left its visibility alone,
// because it tests whether the optional is set.
std::optional<bool> Visivel(const Leiaute& l, const char* n) {
    const auto it = l.estados.find(QLatin1String(n));
    return it == l.estados.end() ? std::nullopt : it->second.visivel;
}
// Follows the same three-way rule as Visivel, for the enabled flag. A name such as
// "rgTipoServicoBB.1" asks for a single item of a radio group.
std::optional<bool> Habilitado(const Leiaute& l, const char* n) {
    const auto it = l.estados.find(QLatin1String(n));
    return it == l.estados.end() ? std::nullopt : it->second.habilitado;
}
// A control without a new caption gives an empty string, so this cannot tell a caption left alone
// from one set to empty.
QString Legenda(const Leiaute& l, const char* n) {
    const auto it = l.estados.find(QLatin1String(n));
    return it == l.estados.end() ? QString() : it->second.legenda.value_or(QString());
}
// The value last written into the column; nullopt when not written.
std::optional<QVariant> Escrita(const Leiaute& l, const char* c) {
    // The outer optional says whether the column was written and the QVariant inside may itself be
    // null, so a column cleared by the layout differs from one it left alone. The loop does not
    // stop at the first match because a later write replaces an earlier one.
    std::optional<QVariant> v;
    for (const auto& [coluna, valor] : l.escritas)
        if (coluna == QLatin1String(c))
            v = valor;
    return v;
}
// Renders each activated sub-page as "page control/sub-page" in the order the layout lists them,
// so the comparisons check the order too.
QStringList Ativas(const Leiaute& l) {
    QStringList a;
    for (const auto& [pc, p] : l.ativas)
        a << pc + QLatin1Char('/') + p;
    return a;
}

TEST(LeiauteModalidade, BancoDoBrasilSlipOfTaxesFollowsTheFgtsBox) {
    // A `finalidade` of nullopt expects no write to the column at all, not a write of null.
    struct Caso {
        QVariant fgts;
        bool painel;
        std::optional<QVariant> finalidade;
    };
    // A null FGTS box must behave like 0: both hide the FGTS panel and write "98" as the purpose.
    // Only 1 shows the panel, and it leaves the purpose unwritten.
    for (const Caso& c : {Caso{1, true, std::nullopt}, Caso{0, false, QStringLiteral("98")},
                          Caso{QVariant(), false, QStringLiteral("98")}}) {
        SCOPED_TRACE(c.fgts.toString().toStdString());
        Linha r{.banco = 1, .linha = {{QStringLiteral("PAGAMENTO_FGTS"), c.fgts}}};
        const Leiaute l = r.Roda("11");
        // Comparing the optional with a plain bool also fails on nullopt, so the panel has to be
        // shown or hidden outright in each case.
        EXPECT_EQ(Visivel(l, "pnlFGTSBB"), c.painel);
        EXPECT_EQ(Visivel(l, "ckPagFGTSBB"), true);
        EXPECT_EQ(Visivel(l, "pnlDadosFavorecidoBB"), false);
        EXPECT_EQ(Escrita(l, "FINALIDADE_DOC"), c.finalidade);
        EXPECT_EQ(Ativas(l), QStringList{QStringLiteral("pgFormaLancBB/TabDupBancariaBB")});
        EXPECT_EQ(Visivel(l, "TabTributoBB"), false);
        EXPECT_TRUE(l.montaGradeBoleto);
    }
    // Administrative credit: the bank stays, the branch and account are closed.
    Linha r{.banco = 1};
    // `l` keeps the result of "02" while the last check runs "21" on the same row, so the enabled
    // states and the caption below come from two different layouts.
    const Leiaute l = r.Roda("02");
    EXPECT_EQ(Habilitado(l, "dbeCodBancoForn"), true);
    EXPECT_EQ(Habilitado(l, "dbCcFornBB"), false);
    EXPECT_EQ(Habilitado(l, "rgTipoServicoBB.1"), true);
    EXPECT_EQ(Legenda(r.Roda("21"), "lblExercicioBB"), QStringLiteral("Exercício (MMAAAA) / N° Parcela"));
}

TEST(LeiauteModalidade, SantanderTaxCaptionTakesTheSelectorsTextOrTheDescription) {
    const QString prefixo = QStringLiteral("Tributos e Impostos SEM código de barras - ");
    // Both sources of the caption are filled here, so the first check shows that the selector's
    // text wins over the row's description.
    Linha r{.banco = 33,
            .linha = {{QStringLiteral("DESCRICAO_MODALIDADE"), QStringLiteral("Tributo - DARF Normal")}},
            .texto = QStringLiteral("DARF do selector")};
    Leiaute l = r.Roda("16");
    EXPECT_EQ(Legenda(l, "TabTributoSantander"), prefixo + QStringLiteral("DARF do selector"));
    EXPECT_EQ(Legenda(l, "lblExercicioSantander"), QStringLiteral("Exercício (\"DDMMAAAA\")"));
    EXPECT_EQ(Ativas(l), (QStringList{QStringLiteral("PageControl1/TabSantander"),
                                      QStringLiteral("pgFormaLancSantander/TabTributoSantander")}));
    EXPECT_EQ(Habilitado(l, "dbeReferenciaTributoSantander"), true);
    // With the selector's text gone, the same code is run again and the caption must fall back to
    // DESCRICAO_MODALIDADE. This also shows that a repeated code still gets its captions worked
    // out.
    r.texto.clear();
    l = r.Roda("16");
    EXPECT_EQ(Legenda(l, "TabTributoSantander"), prefixo + QStringLiteral("Tributo - DARF Normal"));
    // Of the two tax codes, "16" opens the reference field and "17" closes it again on the same
    // row.
    EXPECT_EQ(Habilitado(r.Roda("17"), "dbeReferenciaTributoSantander"), false);
    // The observation panel shows for the credit codes only.
    EXPECT_EQ(Visivel(r.Roda("01"), "pnlObservacao"), true);
    EXPECT_EQ(Visivel(r.Roda("35"), "pnlObservacao"), false);
    l = r.Roda("11");
    // "B" is the value expected for Santander's "11"; the SICOOB test below shows the same field
    // also taking "L", depending on a radio group.
    EXPECT_EQ(l.alternaTributo, QStringLiteral("B"));
    EXPECT_EQ(Escrita(l, "FINALIDADE_DOC"), QVariant(QStringLiteral("98")));
}

TEST(LeiauteModalidade, ANewRowTakesTheSupplierWhereThePageShowsItsPanels) {
    // CODIGO_FAVORECIDO of 0 means the payable names no separate favoured party, so the supplier's
    // own name and tax id are used. These columns are handed over as the payable's (`titulo`), not
    // through the `fornecedor` reader.
    const Valores fornecedor{{QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("Frigorífico Sul")},
                             {QStringLiteral("TIPO_PESSOA_FORNECEDOR"), QStringLiteral("J")},
                             {QStringLiteral("CGC_FORNECEDOR"), QStringLiteral("12345678000199")},
                             {QStringLiteral("CODIGO_FAVORECIDO"), 0}};
    // A credit shows both favoured panels: name and tax id from the supplier.
    Linha credito{.banco = 33, .titulo = fornecedor, .insercao = true};
    credito.Roda("01");
    EXPECT_EQ(credito.Valor("RAZAO_SOCIAL_FAVORECIDO"), QVariant(QStringLiteral("Frigorífico Sul")));
    EXPECT_EQ(credito.Valor("CNPJ_CPF_FAVORECIDO"), QVariant(QStringLiteral("12345678000199")));
    // IPVA hides both: a new row ends with neither.
    Linha ipva{.banco = 33, .titulo = fornecedor, .insercao = true};
    // The supplier's data is present in the payable here too, so null columns show that hidden
    // panels keep it out of the row, not that there was nothing to copy.
    ipva.Roda("25");
    EXPECT_TRUE(ipva.Valor("RAZAO_SOCIAL_FAVORECIDO").isNull());
    EXPECT_TRUE(ipva.Valor("CNPJ_CPF_FAVORECIDO").isNull());
    EXPECT_TRUE(ipva.Valor("TIPO_PESSOA_FAVORECIDO").isNull());
    // A row being edited keeps what it holds.
    Linha editada{.banco = 33,
                  .linha = {{QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"), QStringLiteral("Outro")}},
                  .titulo = fornecedor};
    // This tests for the absence of a write, which is stricter than comparing the value: writing
    // "Outro" back over itself would fail as well.
    EXPECT_FALSE(Escrita(editada.Roda("25"), "RAZAO_SOCIAL_FAVORECIDO"));

    // A payable with a favoured party gives that party's name, tax id and account.
    Valores favorecido = fornecedor;
    // Assigned with [] because the key is already in the copied map, and the insert that follows
    // leaves existing keys as they are. Any non-zero code would do as the sign of a favoured
    // party; 77 is just a sample.
    favorecido[QStringLiteral("CODIGO_FAVORECIDO")] = 77;
    favorecido.insert({{QStringLiteral("CGC_FAVORECIDO"), 98765432000155.0},
                       {QStringLiteral("RAZAO_FAVORECIDO"), QStringLiteral("Cooperativa Norte")},
                       {QStringLiteral("CODIGO_BANCO_FAVORECIDO_CCE"), 341},
                       {QStringLiteral("AGENCIA_FAVORECIDO_CCE"), QStringLiteral("0457")},
                       {QStringLiteral("DIGITO_AGENCIA_CCE"), QStringLiteral("1")},
                       {QStringLiteral("CONTA_FAVORECIDO_CCE"), QStringLiteral("99881")},
                       {QStringLiteral("DIGITO_CONTA_FAVORECIDO_CCE"), QStringLiteral("7")}});
    Linha comFavorecido{.banco = 1, .titulo = favorecido, .insercao = true};
    // Name and tax id come from the favoured party's own columns, and the bank and account from
    // those ending in _CCE, which land in the row's ..._FORNECEDOR columns: 341 becomes
    // CODIGO_BANCO_FORNECEDOR and "99881" becomes CONTA_CORRENTE_FORNECEDOR.
    comFavorecido.Roda("03");
    EXPECT_EQ(comFavorecido.Valor("RAZAO_SOCIAL_FAVORECIDO"), QVariant(QStringLiteral("Cooperativa Norte")));
    // The tax id goes in as a double, which holds 14 digits exactly because they are below 2^53.
    // It must come out as plain digits, with no exponent and no decimal part, so the text is what
    // is compared.
    EXPECT_EQ(comFavorecido.Valor("CNPJ_CPF_FAVORECIDO").toString(), QStringLiteral("98765432000155"));
    EXPECT_EQ(comFavorecido.Valor("CODIGO_BANCO_FORNECEDOR"), QVariant(341));
    EXPECT_EQ(comFavorecido.Valor("CONTA_CORRENTE_FORNECEDOR"), QVariant(QStringLiteral("99881")));
    EXPECT_EQ(comFavorecido.Valor("DIGITO_CONTA_FORNECEDOR"), QVariant(QStringLiteral("7")));
}

TEST(LeiauteModalidade, ARerunOfTheSameCodeKeepsWhatTheUserTyped) {
    const Valores favorecido{{QStringLiteral("CODIGO_FAVORECIDO"), 77},
                             {QStringLiteral("RAZAO_FAVORECIDO"), QStringLiteral("Cooperativa Norte")},
                             {QStringLiteral("CONTA_FAVORECIDO_CCE"), QStringLiteral("99881")}};
    Linha r{.banco = 1, .titulo = favorecido, .insercao = true};
    // The first run on a new row writes the defaults, and Roda then remembers the applied code,
    // which is what the repeated run below depends on.
    r.Roda("01");
    EXPECT_EQ(r.Valor("CONTA_CORRENTE_FORNECEDOR"), QVariant(QStringLiteral("99881")));
    // The user corrects the account and empties the tax id; the page is chosen again.
    r.linha[QStringLiteral("CONTA_CORRENTE_FORNECEDOR")] = QStringLiteral("12345");
    r.linha[QStringLiteral("CNPJ_CPF_FAVORECIDO")] = QVariant();
    // Called without a code, so the row still holds "01", equal to the remembered one. The layout
    // must then write nothing at all, or the corrected account would return to "99881".
    const Leiaute l = r.Roda();
    EXPECT_TRUE(l.escritas.empty());
    EXPECT_EQ(r.Valor("CONTA_CORRENTE_FORNECEDOR"), QVariant(QStringLiteral("12345")));
    // A new code lays the defaults out again.
    r.Roda("03");
    // The typed "12345" is lost on purpose here: changing to "03" takes the account from the
    // favoured party again.
    EXPECT_EQ(r.Valor("CONTA_CORRENTE_FORNECEDOR"), QVariant(QStringLiteral("99881")));
}

TEST(LeiauteModalidade, BradescoPagforThirdPartyAndDdaSheets) {
    Linha r{.banco = 237, .leiaute = QStringLiteral("PAGFOR")};
    Leiaute l = r.Roda("31");
    EXPECT_EQ(Visivel(l, "TabSheet_terceiro"), true);
    // The third-party sheet is shown, yet the layout does not ask for it to be made the active
    // one.
    EXPECT_TRUE(l.ativas.empty());
    EXPECT_EQ(Visivel(l, "TabSheet_cc"), false);
    EXPECT_EQ(Visivel(l, "TabSheet_ChequeOp"), false);
    // Unlike the two sheets above, which must be hidden outright, TabDDA must not have its
    // visibility set by "31".
    EXPECT_FALSE(Visivel(l, "TabDDA"));
    EXPECT_EQ(Visivel(l, "PageControl2"), true);
    // Panel14 depends on the payee's bank: 1 shows it, while 237, the paying bank itself, and a
    // null bank both hide it.
    for (const auto& [banco, painel] :
         std::vector<std::pair<QVariant, bool>>{{1, true}, {237, false}, {{}, false}}) {
        SCOPED_TRACE(banco.toString().toStdString());
        r.linha[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = banco;
        // The code is "30" on all three passes and only the bank column changes, so the panel has
        // to follow the row's data and not just a change of code.
        l = r.Roda("30");
        EXPECT_EQ(Visivel(l, "Panel14"), painel);
        EXPECT_EQ(Ativas(l), QStringList{QStringLiteral("PageControl2/TabDDA")});
        EXPECT_EQ(Legenda(l, "TabDDA"), QStringLiteral("Rastreamento de Titulos (DDA)"));
    }
    // A new TED CIP takes its free field once.
    Linha ted{.banco = 237, .leiaute = QStringLiteral("PAGFOR"), .insercao = true};
    EXPECT_EQ(Escrita(ted.Roda("07"), "CAMPO_LIVRE"), QVariant(QStringLiteral("C")));
}

TEST(LeiauteModalidade, ItauTaxKeepsTheCreditSubPageAndPixWritesItsPurpose) {
    Linha r{.banco = 341};
    Leiaute l = r.Roda("01");
    EXPECT_EQ(Ativas(l), QStringList{QStringLiteral("pgFormaLancItau/TabCreditoCCItau")});
    // Runs on the same Linha as "01", so the credit sub-page is already visible when the tax
    // layout is applied.
    l = r.Roda("16");
    EXPECT_EQ(Ativas(l), QStringList{QStringLiteral("pgFormaLancItau/TabTributoItau")});
    EXPECT_FALSE(Visivel(l, "TabCreditoCCItau"));
    // "16" says nothing about the credit sub-page, so the state kept from "01" still has it
    // visible. Reading `l` alone would miss that; the accumulated states show what the editor
    // would display.
    EXPECT_EQ(r.estados[QStringLiteral("TabCreditoCCItau")].visivel, true);
    EXPECT_EQ(Visivel(l, "pnlValorOutrasEntidadesItau"), true);
    EXPECT_EQ(Visivel(r.Roda("22"), "pnlValorOutrasEntidadesItau"), false);

    // The PIX purpose depends on the bank: "20" here, "01" for Bradesco's CNAB 240 below. In both
    // cases the PIX sub-page is shown without being made active.
    l = r.Roda("45");
    EXPECT_EQ(Escrita(l, "FINALIDADE_DOC"), QVariant(QStringLiteral("20")));
    EXPECT_EQ(Visivel(l, "tbPIX"), true);
    EXPECT_TRUE(l.ativas.empty());
    // The two PIX codes swap their input: "45" opens the key and closes the QR code, while "47"
    // opens the QR code.
    EXPECT_EQ(Habilitado(l, "memoQRCode"), false);
    EXPECT_EQ(Habilitado(l, "memoChave"), true);
    EXPECT_EQ(Visivel(l, "TabTributoItau"), false);
    EXPECT_EQ(Habilitado(r.Roda("47"), "memoQRCode"), true);

    Linha b{.banco = 237, .leiaute = QStringLiteral("CNAB 240")};
    l = b.Roda("45");
    EXPECT_EQ(Escrita(l, "FINALIDADE_DOC"), QVariant(QStringLiteral("01")));
    EXPECT_TRUE(l.ativas.empty());
    // Each of these sub-pages must be hidden by the layout itself; one left unmentioned would give
    // nullopt and fail.
    for (const char* s : {"TabCreditoCCBradesco", "TabDupBancariaBradesco", "TabTributoBradesco",
                          "TabIpvaBradeco", "TabContasTributosComCodigoBarras"})
        EXPECT_EQ(Visivel(l, s), false) << s;
    EXPECT_EQ(Visivel(l, "TabPix"), true);
    // Every other code hides the PIX sub-page again; "21" and "28" touch no other sub-page.
    for (const char* c : {"21", "28"}) {
        // The row comes from "45", where the PIX sub-page was shown, so it has to be hidden
        // explicitly or it would stay on screen.
        l = b.Roda(c);
        EXPECT_EQ(Visivel(l, "TabPix"), false);
        EXPECT_FALSE(Visivel(l, "TabCreditoCCBradesco"));
        EXPECT_TRUE(l.ativas.empty());
    }
}

TEST(LeiauteModalidade, ServiceTypeItemsFollowTheLaunchForm) {
    struct Caso {
        int banco;
        const char* leiaute;
        const char* codigo;
        const char* grupo;
        std::set<int> habilitados; // of items 1-9; the others disabled
    };
    // An empty set still demands that items 1 to 9 are disabled; it does not mean that the group
    // is left alone.
    const Caso casos[] = {
        {341, "", "05", "rgTipoServicoItau", {1, 3, 6, 9}},
        {341, "", "60", "rgTipoServicoItau", {5}},
        {341, "", "16", "rgTipoServicoItau", {4}},
        {341, "", "99", "rgTipoServicoItau", {}},
        {237, "CNAB 240", "04", "rgTipoServicoBradesco", {5}},
        {237, "CNAB 240", "06", "rgTipoServicoBradesco", {9}},
        {237, "CNAB 240", "43", "rgTipoServicoBradesco", {3, 9}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.grupo) + " " + c.codigo);
        // A new Linha for each case, so no item enabled by the previous code can carry over.
        Linha r{.banco = c.banco, .leiaute = QLatin1String(c.leiaute)};
        const Leiaute l = r.Roda(c.codigo);
        // Each item needs an explicit state. For Itaú "60", whose set is {5}, the loop expects
        // true for rgTipoServicoItau.5 and false for the other eight; an item the layout skipped
        // would give nullopt and fail either way.
        for (int i = 1; i <= 9; ++i) {
            const QByteArray n = QByteArray(c.grupo) + '.' + QByteArray::number(i);
            EXPECT_EQ(Habilitado(l, n.constData()), c.habilitados.count(i) > 0) << n.constData();
        }
        // Items 10 and after keep their state.
        EXPECT_FALSE(Habilitado(l, (QByteArray(c.grupo) + ".10").constData()));
    }
    // Slips use a group of their own, rgTipoServicoDupItau, so "13" is checked apart from the
    // table.
    Linha r{.banco = 341};
    const Leiaute l = r.Roda("13");
    EXPECT_EQ(Habilitado(l, "rgTipoServicoDupItau.1"), true);
    EXPECT_EQ(Habilitado(l, "rgTipoServicoDupItau.3"), false);
    EXPECT_EQ(Visivel(l, "pnlPagadorItau"), false);
}

TEST(LeiauteModalidade, ACodeOutsideTheTableChangesOnlyTheAnyOtherControls) {
    struct Caso {
        int banco;
        const char* leiaute;
        std::set<QString> controles;
    };
    // The two controls that all five banks in this test set even for a code they do not know. Each
    // case adds its bank's own to them.
    const auto base = std::set<QString>{QStringLiteral("TabPix"), QStringLiteral("pnlObservacao")};
    // Copies the base set before adding names, so one case does not affect the next. Naming a base
    // control again, as Santander does with pnlObservacao, changes nothing in a set.
    const auto com = [&](std::initializer_list<const char*> n) {
        std::set<QString> s = base;
        for (const char* c : n)
            s.insert(QLatin1String(c));
        return s;
    };
    const Caso casos[] = {
        {1, "",
         com({"pnlTipoServPagBB", "ckPagFGTSBB", "dbeCodBancoForn", "dbAgFornBB", "dbDigAgFornBB",
              "dbCcFornBB", "dbDigCcFornBB", "rgTipoServicoBB.1", "rgTipoServicoDupBB"})},
        {33, "", com({"pnlObservacao", "dbeCodBancoFornSantander", "psqBancoSantander1"})},
        {237, "PAGFOR", base},
        {745, "", com({"pnlFilialCCCtb"})},
        {399, "", base},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        Linha r{.banco = c.banco, .leiaute = QLatin1String(c.leiaute)};
        const Leiaute l = r.Roda("99");
        // Compares the complete set of names the layout touched, so a control added or dropped for
        // unknown codes fails here, whatever state it is given.
        std::set<QString> nomes;
        for (const auto& [n, s] : l.estados)
            nomes.insert(n);
        EXPECT_EQ(nomes, c.controles);
        EXPECT_TRUE(l.escritas.empty());
        EXPECT_FALSE(l.montaGradeBoleto);
        // Santander still makes one page active for an unknown code; the other banks activate
        // none.
        EXPECT_EQ(l.ativas.size(), c.banco == 33 ? 1u : 0u);
    }
}

TEST(LeiauteModalidade, BancoDoBrasilSelectorWritesTheCodeAndItsDefaults) {
    // Folds the list of writes into a map, the last write to a column winning. The map is
    // changeable because [] is used on it below, and [] adds a null entry for a missing column;
    // count is therefore what tells "not written" from "written as null".
    const auto escritas = [](int banco, bool insercao, int item) {
        std::map<QString, QVariant> m;
        for (const auto& [c, v] : banking::EscritasModalidadeBrasil(banco, insercao, item))
            m[c] = v;
        return m;
    };
    // Item 11 on a new row gives "18" with its revenue code "6106" and purpose "98". The person
    // type "F" is expected because the row is new; the existing row below gets none.
    auto w = escritas(1, true, 11);
    EXPECT_EQ(w[QStringLiteral("MODALIDADE_PAGAMENTO")], QVariant(QStringLiteral("18")));
    EXPECT_EQ(w[QStringLiteral("CODIGO_RECEITA_TRIBUTO")], QVariant(QStringLiteral("6106")));
    EXPECT_EQ(w[QStringLiteral("FINALIDADE_DOC")], QVariant(QStringLiteral("98")));
    EXPECT_EQ(w[QStringLiteral("TIPO_PESSOA_FAVORECIDO")], QVariant(QStringLiteral("F")));
    w = escritas(1, false, 3);
    EXPECT_EQ(w[QStringLiteral("MODALIDADE_PAGAMENTO")], QVariant(QStringLiteral("04")));
    EXPECT_EQ(w[QStringLiteral("FINALIDADE_DOC")], QVariant(QStringLiteral("30")));
    EXPECT_FALSE(w.count(QStringLiteral("TIPO_PESSOA_FAVORECIDO")));
    w = escritas(1, false, 5);
    EXPECT_EQ(w[QStringLiteral("MODALIDADE_PAGAMENTO")], QVariant(QStringLiteral("10")));
    // count comes first and stops the expression when the column is missing, before [] could add
    // the null that would make the second half pass.
    EXPECT_TRUE(w.count(QStringLiteral("CONTA_CORRENTE_FORNECEDOR")) &&
                w[QStringLiteral("CONTA_CORRENTE_FORNECEDOR")].isNull());
    // With no item chosen (-1) the payment code must not be written, so the row keeps the one it
    // has.
    EXPECT_FALSE(escritas(1, false, -1).count(QStringLiteral("MODALIDADE_PAGAMENTO")));
    // The selector belongs to bank 1: for another bank it writes nothing, even with a new row and
    // a valid item.
    EXPECT_TRUE(banking::EscritasModalidadeBrasil(33, true, 0).empty());
}

// The columns a row's preparation writes (after the layout's own writes).
std::set<QString> EscritasDaLinha(const Leiaute& l) {
    std::set<QString> c;
    // When no row preparation ran, inicioLinha is the largest size_t, so the loop body never runs
    // and the set is empty.
    for (std::size_t i = l.inicioLinha; i < l.escritas.size(); ++i)
        c.insert(l.escritas[i].first);
    return c;
}
// Tells whether the layout asks for this control's text to be cleared. That is separate from the
// column writes, which the tests check with Escrita.
bool Limpa(const Leiaute& l, const char* n) {
    return std::find(l.limpaTextos.begin(), l.limpaTextos.end(), QLatin1String(n)) != l.limpaTextos.end();
}

// Banrisul: a new row going from a slip to a credit loses its bar-code type and labels, one going
// from another credit keeps them; the clearing house follows the launch form.
TEST(LeiauteListas, BanrisulCreditRowsAfterSlipsAndOtherCredits) {
    Linha r{.banco = 41, .insercao = true};
    r.linha[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = 237;
    r.linha[QStringLiteral("ID_TIPO_CODBAR")] = 7;
    Leiaute l = r.Roda("30");
    EXPECT_EQ(Ativas(l), QStringList{QStringLiteral("pgcBanrisulTipoDocumentos/tabBanrisulTT")});
    EXPECT_TRUE(l.montaGradeBoleto);
    EXPECT_EQ(l.saidas, std::vector<QString>{QStringLiteral("edtBanrisulBancoFornecedorTT")});
    // Compared as text, here and below, so the checks hold whether the layout stores the value as
    // a number or as a string.
    EXPECT_EQ(r.Valor("FINALIDADE_DOC").toString(), QStringLiteral("3"));
    EXPECT_EQ(r.Valor("TIPO_PESSOA_FAVORECIDO").toString(), QStringLiteral("F"));
    // Set to 7 again so that the null found after "01" can only come from this change of code and
    // not from the slip's run.
    r.linha[QStringLiteral("ID_TIPO_CODBAR")] = 7;
    l = r.Roda("01");
    // Expects a write whose value is null. A missing write would be nullopt and would not compare
    // equal.
    EXPECT_EQ(Escrita(l, "ID_TIPO_CODBAR"), std::optional<QVariant>(QVariant()));
    EXPECT_TRUE(Limpa(l, "LblBancoFornBanrisul"));
    EXPECT_TRUE(Limpa(l, "LblTipoCodigoBarraBanrisul"));
    EXPECT_TRUE(Limpa(l, "edtBanrisulCodBarraTT"));
    EXPECT_TRUE(l.fechaGrade);
    EXPECT_EQ(r.Valor("FINALIDADE_TED").toString(), QStringLiteral("5"));
    // Banrisul fills the service defaults only where they are empty: the slip's "3" stays.
    EXPECT_EQ(r.Valor("FINALIDADE_DOC").toString(), QStringLiteral("3"));
    EXPECT_EQ(r.Valor("COMP_TIPO_SERVICO").toString(), QStringLiteral("01"));
    EXPECT_TRUE(r.Valor("CODIGO_COMPENSACAO").isNull());
    EXPECT_EQ(Habilitado(l, "rgpBanrisulCamaraCompensacao"), true);
    EXPECT_TRUE(l.cliqueTipoChave);

    // A fresh row, so that its history is credit to credit ("03", then "01") with no slip before
    // it.
    Linha c{.banco = 41, .insercao = true};
    c.linha[QStringLiteral("ID_TIPO_CODBAR")] = 7;
    l = c.Roda("03");
    // The clearing house depends on the code: "03" takes "700" and "10" below takes "018", while
    // "01" above leaves it null.
    EXPECT_EQ(c.Valor("CODIGO_COMPENSACAO").toString(), QStringLiteral("700"));
    l = c.Roda("01");
    EXPECT_FALSE(Escrita(l, "ID_TIPO_CODBAR"));
    EXPECT_FALSE(Limpa(l, "LblBancoFornBanrisul"));
    EXPECT_FALSE(Limpa(l, "LblTipoCodigoBarraBanrisul"));
    EXPECT_EQ(c.Valor("ID_TIPO_CODBAR").toInt(), 7);

    // "10": the layout enables the clearing house, the row's preparation fixes it to TED.
    l = c.Roda("10");
    EXPECT_EQ(c.Valor("CODIGO_COMPENSACAO").toString(), QStringLiteral("018"));
    // The result holds only the final state of the group, so the row's preparation has to have the
    // last word over the layout's own enabling.
    EXPECT_EQ(Habilitado(l, "rgpBanrisulCamaraCompensacao"), false);

    // A row being changed is only laid out: its columns stay.
    Linha e{.banco = 41};
    e.linha[QStringLiteral("FINALIDADE_TED")] = QStringLiteral("9");
    l = e.Roda("01");
    // The largest size_t is the mark that no row preparation ran, which is why EscritasDaLinha
    // finds nothing for such a row.
    EXPECT_EQ(l.inicioLinha, static_cast<std::size_t>(-1));
    EXPECT_EQ(e.Valor("FINALIDADE_TED").toString(), QStringLiteral("9"));
    EXPECT_EQ(Ativas(l), QStringList{QStringLiteral("pgcBanrisulTipoDocumentos/tabBanrisulContaCorrente")});
}

// Banrisul PIX transfer on a new row: the account goes, the key comes from the supplier.
TEST(LeiauteListas, BanrisulPixTransferTakesTheSuppliersKey) {
    Linha r{.banco = 41, .insercao = true};
    r.linha[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = 41;
    r.linha[QStringLiteral("CONTA_CORRENTE_FORNECEDOR")] = QStringLiteral("01234");
    // The row starts with key type "02" and the supplier has "04", so the check below can tell
    // whose key was taken.
    r.linha[QStringLiteral("TIPO_CHAVE")] = QStringLiteral("02");
    r.fornecedor[QStringLiteral("TIPO_CHAVE")] = QStringLiteral("04");
    r.fornecedor[QStringLiteral("CHAVE_PIX")] = QStringLiteral("CHAVE-DO-FORNECEDOR");
    const Leiaute l = r.Roda("45");
    EXPECT_TRUE(r.Valor("CODIGO_BANCO_FORNECEDOR").isNull());
    EXPECT_TRUE(r.Valor("CONTA_CORRENTE_FORNECEDOR").isNull());
    EXPECT_EQ(r.Valor("TIPO_CHAVE").toString(), QStringLiteral("04"));
    EXPECT_EQ(r.Valor("CHAVE_PIX").toString(), QStringLiteral("CHAVE-DO-FORNECEDOR"));
    EXPECT_EQ(r.Valor("CODIGO_COMPENSACAO").toString(), QStringLiteral("009"));
    EXPECT_EQ(Habilitado(l, "pnlBanrisulPix"), true);
    // The layout locks the clearing house; a new row's preparation opens it again.
    EXPECT_EQ(Habilitado(l, "rgpBanrisulCamaraCompensacao"), true);
    Linha e{.banco = 41};
    EXPECT_EQ(Habilitado(e.Roda("45"), "rgpBanrisulCamaraCompensacao"), false);
    EXPECT_TRUE(l.cliqueTipoChaveLinha);
    // A supplier without a key leaves both empty.
    Linha s{.banco = 41, .insercao = true};
    s.Roda("45");
    // Comparing the text accepts both null and an empty string, since a null QVariant converts to
    // an empty QString.
    EXPECT_EQ(s.Valor("TIPO_CHAVE").toString(), QString());
    EXPECT_EQ(s.Valor("CHAVE_PIX").toString(), QString());
}

// Sofisa "04" shows the credit sub-page, but the row gets only the common writes; tax codes set
// the exercise and the reference controls; PIX codes enable the key or the QR code.
TEST(LeiauteListas, SofisaCreditTaxAndPixSubPages) {
    Linha r{.banco = 637, .insercao = true};
    r.linha[QStringLiteral("CODIGO_BANCO_FORNECEDOR")] = 0;
    Leiaute l = r.Roda("04");
    EXPECT_EQ(Ativas(l), QStringList{QStringLiteral("pgcSofisaTipoDocumentos/tabSofisaContaCorrente")});
    EXPECT_EQ(Visivel(l, "tabSofisaContaCorrente"), true);
    // Compares the exact set, so an extra column written by the preparation for "04" fails just as
    // a missing one does.
    EXPECT_EQ(EscritasDaLinha(l), (std::set<QString>{QStringLiteral("TIPO_PESSOA_FAVORECIDO"),
                                                     QStringLiteral("TIPO_CONTRIBUINTE"),
                                                     QStringLiteral("CODIGO_BANCO_FORNECEDOR")}));
    // Roda passes this empty code on as the previous one, so running the same Sofisa code again
    // would not look like a repeat.
    EXPECT_TRUE(l.codigoAplicado.isEmpty());

    // The maximum length follows from the date format in the caption: DDMMAAAA takes 8 characters
    // and MMAAAA takes 6. Only "16" also shows the payment code control.
    struct {
        const char* codigo;
        bool referencia;
        const char* exercicio;
        int tamanho;
    } const tributos[] = {{"16", true, "Exercício (DDMMAAAA)", 8},
                          {"17", false, "Exercício (MMAAAA)", 6},
                          {"18", false, "Exercício (DDMMAAAA)", 8},
                          {"27", false, "Exercício (MMAAAA)", 6}};
    for (const auto& t : tributos) {
        Linha x{.banco = 637};
        l = x.Roda(t.codigo);
        EXPECT_EQ(Ativas(l), QStringList{QStringLiteral("pgcSofisaTipoDocumentos/tabSofisaTributo")})
            << t.codigo;
        EXPECT_EQ(Visivel(l, "pnlSofisaFavorecido"), false) << t.codigo;
        EXPECT_EQ(Visivel(l, "edtSofisaTributoCodPagamento"), t.referencia) << t.codigo;
        // The expected caption is a UTF-8 literal with an accented letter; QLatin1String would
        // read its two bytes as two characters.
        EXPECT_EQ(Legenda(l, "LblExercicioSofisa"), QString::fromUtf8(t.exercicio)) << t.codigo;
        EXPECT_EQ(l.estados.at(QStringLiteral("edtExercicioSofisa")).tamanhoMaximo, t.tamanho) << t.codigo;
    }
    Linha p{.banco = 637, .insercao = true};
    // A key left over from an earlier choice: "47" works with the QR code, so the key column must
    // be emptied as well as its edit disabled.
    p.linha[QStringLiteral("CHAVE_PIX")] = QStringLiteral("X");
    l = p.Roda("47");
    EXPECT_EQ(Habilitado(l, "edt_sofisa_pix_qrcode"), true);
    EXPECT_EQ(Habilitado(l, "edt_Sofisa_chave_pix"), false);
    EXPECT_EQ(p.Valor("FINALIDADE_DOC").toString(), QStringLiteral("01"));
    EXPECT_TRUE(p.Valor("CHAVE_PIX").isNull());
    EXPECT_TRUE(l.codigoAplicado.isEmpty());
}

// Safra: a cashier's cheque has no clearing house; a DOC shows it again with "DOC" chosen.
TEST(LeiauteListas, SafraChequeHidesTheClearingHouse) {
    Linha r{.banco = 422};
    Leiaute l = r.Roda("CHQ");
    EXPECT_EQ(Visivel(l, "pnlSafraCamaraCompensacao"), false);
    EXPECT_EQ(Legenda(l, "tabSafraContaCorrente"), QStringLiteral("Cheque Administrativo"));
    EXPECT_FALSE(Escrita(l, "CODIGO_COMPENSACAO"));
    // Runs on the row the cheque left behind. The panel hidden and the caption changed by "CHQ"
    // have to be set back explicitly, since controls keep their last state.
    l = r.Roda("DOC");
    EXPECT_EQ(Visivel(l, "pnlSafraCamaraCompensacao"), true);
    // This row is not a new one, yet the clearing house and document type are written. The code is
    // set to "01" and the group then disabled, so the user sees the choice but cannot change it.
    EXPECT_EQ(r.Valor("CODIGO_COMPENSACAO").toString(), QStringLiteral("01"));
    EXPECT_EQ(Habilitado(l, "rgpSafraCamaraCompensacao"), false);
    EXPECT_EQ(Legenda(l, "tabSafraContaCorrente"), QStringLiteral("DOC / TED / Crédito em Conta"));
    EXPECT_EQ(r.Valor("TIPO_DOCUMENTO").toString(), QStringLiteral("OUT"));
    l = r.Roda("COB");
    EXPECT_EQ(Legenda(l, "tabSafraTitulo"), QStringLiteral("Liquidação de cobrança"));
    EXPECT_TRUE(l.montaGradeBoleto);
}

// SICOOB: an existing credit row loses its clearing house and keeps the group enabled; the
// utility and tax sub-page follows its layout group; an unknown code shows only the header.
TEST(LeiauteListas, SicoobClearingHouseTaxLayoutAndUnknownCodes) {
    Linha r{.banco = 756};
    // Starts with a clearing house already chosen, so the null after "01" proves that it was
    // cleared and not merely absent.
    r.linha[QStringLiteral("CODIGO_COMPENSACAO")] = QStringLiteral("700");
    Leiaute l = r.Roda("01");
    EXPECT_TRUE(r.Valor("CODIGO_COMPENSACAO").isNull());
    EXPECT_EQ(Habilitado(l, "cxDBRadioGroup28"), true);
    l = r.Roda("41");
    EXPECT_EQ(r.Valor("CODIGO_COMPENSACAO").toString(), QStringLiteral("018"));
    // The item shown by the layout group decides the tax sub-page's variant: item 1 gives "L" and
    // item 0 gives "B", with the same code "11" in the row.
    r.itens[QStringLiteral("RdGTipoLayoutTributosSicoob")] = 1;
    l = r.Roda("11");
    EXPECT_EQ(l.alternaTributo, QStringLiteral("L"));
    r.itens[QStringLiteral("RdGTipoLayoutTributosSicoob")] = 0;
    EXPECT_EQ(r.Roda("11").alternaTributo, QStringLiteral("B"));
    // An empty code hides the whole page control, but the favoured party's header panel must still
    // be shown and no sub-page activated.
    l = r.Roda("");
    EXPECT_EQ(Visivel(l, "PgCSicoob"), false);
    EXPECT_EQ(Visivel(l, "PnlFavorecidoCPF_CNPJSicoob"), true);
    EXPECT_TRUE(l.ativas.empty());
}

} // namespace
