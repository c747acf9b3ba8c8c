// The bank pages' launch-form tables and the headless layout that turns them into control states.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeiauteModalidade.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/FormasLancamento.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeiauteModalidade_p.h"

#include <QStringList>

#include <initializer_list>

namespace banking {

namespace {

using namespace leiaute_detalhe;

// ------------------------------------------------------------------ Banco do Brasil

const TabelaBanco& tabelaBrasil() {
    // The lambda runs once, on the first call, and the static keeps its result, so the returned
    // reference stays valid for the rest of the program and later calls cost nothing. The table is
    // const: what depends on the row, such as PAGAMENTO_FGTS, cannot be put in here and is handled
    // by LeiauteModalidade after the rule is applied.
    static const TabelaBanco t = [] {
        // Bank, agency and account fields are switched as one group, because most launch forms
        // need them all. "10" disables the whole group, and "02" leaves just the bank code
        // enabled.
        const Nomes conta{QStringLiteral("dbeCodBancoForn"), QStringLiteral("dbAgFornBB"),
                          QStringLiteral("dbDigAgFornBB"), QStringLiteral("dbCcFornBB"),
                          QStringLiteral("dbDigCcFornBB")};
        // "02" enables the bank code and disables these four others. Taking the code out of the
        // list keeps the same control from being named as both enabled and disabled in one rule.
        const Nomes contaSemBanco = sem(conta, QStringLiteral("dbeCodBancoForn"));
        // Service type item 1 is turned off by "05" alone; the other rules and the fallback enable
        // it.
        const Nomes item1 = itens("rgTipoServicoBB", {1});
        // The bank slip service group is disabled just for "30" and "31". Since every other entry
        // enables it again, moving from "30" to "01" does not leave it locked.
        const Nomes dup{QStringLiteral("rgTipoServicoDupBB")};
        const Nomes fav{QStringLiteral("pnlFavorecidoBB"), QStringLiteral("pnlDadosFavorecidoBB")};
        // "04" is the one form that hides this panel. The tax rules also show it, through
        // mostraTrib16 or their own lists.
        const Nomes tipo{QStringLiteral("pnlTipoServPagBB")};
        // The FGTS checkbox is shown for "11" alone, so a new rule must put it in its hidden list
        // or it keeps the state that the earlier form gave it.
        const Nomes fgts{QStringLiteral("ckPagFGTSBB")};
        const QString cc = QStringLiteral("TabCreditoCCBB"), trib = QStringLiteral("TabTributoBB");
        // Hidden by "16" and "17" as it stands. It includes both favoured party panels, which
        // matters beyond the screen: on a new row aplicaPadroes clears the party's name and
        // document when their panels are hidden.
        const Nomes ocultaTrib16 = fav +
                                   Nomes{QStringLiteral("pnlFGTSBB"),
                                         QStringLiteral("pnlParcelaTributoBB"),
                                         QStringLiteral("pnlReceitaTributoBB"),
                                         QStringLiteral("pnlIeTributoBB"),
                                         QStringLiteral("pnlDividaAtivaTributoBB"),
                                         QStringLiteral("pnlTipoServicoTributoBB")} +
                                   fgts;
        // This list and ocultaTrib16 share no name. "18" shows one panel more, the revenue one, so
        // it adds that name here and takes it out of the hidden list; changing one list without
        // the other would give the panel two contradictory states.
        const Nomes mostraTrib16{QStringLiteral("pnlDataExercicioBB"),
                                 QStringLiteral("pnlValorOutrasEntidadesBB"),
                                 QStringLiteral("pnlTipoServPagBB")};
        // Pairs the label with its caption. The texts hold accented letters and the "°" sign, so
        // they are read as UTF-8; a Latin-1 reading would garble them. The date mask depends on
        // the bank as well as the code: "18" reads MMAAAA here and DDMMAAAA in the Santander
        // table.
        const auto exercicio = [](const char* s) {
            return std::vector<std::pair<QString, QString>>{
                {QStringLiteral("lblExercicioBB"), QString::fromUtf8(s)}};
        };
        TabelaBanco b;
        b.controle = QStringLiteral("pgFormaLancBB");
        // The sub-pages that the rules below choose from. A rule that names a new sub-page needs
        // its name in this list as well.
        b.subPaginas = {cc, QStringLiteral("TabDupBancariaBB"), trib};
        // Codes are text with a leading zero, so "01" and "1" are different keys, and no code
        // occurs in two rules. The designated initialisers must keep the order in which the
        // members of the rule are declared, and a member left out keeps its default. "11", "30"
        // and "31" use the bank slip sub-page and are the ones that set grade.
        b.regras = {
            {.codigos = {QStringLiteral("01"), QStringLiteral("03")},
             .subPagina = cc,
             .mostra = fav + tipo,
             .oculta = fgts,
             .habilita = conta + item1 + dup},
            {.codigos = {QStringLiteral("02")},
             .subPagina = cc,
             .mostra = fav + tipo,
             .oculta = fgts,
             .habilita = Nomes{QStringLiteral("dbeCodBancoForn")} + item1 + dup,
             .desabilita = contaSemBanco},
            {.codigos = {QStringLiteral("04")},
             .subPagina = cc,
             .mostra = fav,
             .oculta = tipo + fgts,
             .habilita = conta + item1 + dup},
            {.codigos = {QStringLiteral("05")},
             .subPagina = cc,
             .mostra = fav + tipo,
             .oculta = fgts,
             .habilita = conta + dup,
             .desabilita = item1},
            {.codigos = {QStringLiteral("10")},
             .subPagina = cc,
             .mostra = fav + tipo,
             .oculta = fgts,
             .habilita = item1 + dup,
             .desabilita = conta},
            // "11": the FGTS panel and FINALIDADE_DOC follow PAGAMENTO_FGTS (below).
            {.codigos = {QStringLiteral("11")},
             .subPagina = QStringLiteral("TabDupBancariaBB"),
             .mostra = Nomes{QStringLiteral("pnlFavorecidoBB")} + tipo + fgts,
             .oculta = {QStringLiteral("pnlDadosFavorecidoBB"), QStringLiteral("pnlDataExercicioBB"),
                        QStringLiteral("pnlParcelaTributoBB"), QStringLiteral("pnlReceitaTributoBB"),
                        QStringLiteral("pnlValorOutrasEntidadesBB"), QStringLiteral("pnlIeTributoBB"),
                        QStringLiteral("pnlDividaAtivaTributoBB"), QStringLiteral("pnlTipoServicoTributoBB")},
             .habilita = conta + item1 + dup,
             .grade = true},
            {.codigos = {QStringLiteral("16")},
             .subPagina = trib,
             .mostra = mostraTrib16,
             .oculta = ocultaTrib16,
             .habilita = conta + item1 + dup,
             .legendas = exercicio("Exercício (DDMMAAAA)")},
            {.codigos = {QStringLiteral("17")},
             .subPagina = trib,
             .mostra = mostraTrib16,
             .oculta = ocultaTrib16,
             .habilita = conta + item1 + dup,
             .legendas = exercicio("Exercício (MMAAAA)")},
            {.codigos = {QStringLiteral("18")},
             .subPagina = trib,
             .mostra = mostraTrib16 + Nomes{QStringLiteral("pnlReceitaTributoBB")},
             .oculta = sem(ocultaTrib16, QStringLiteral("pnlReceitaTributoBB")),
             .habilita = conta + item1 + dup,
             .legendas = exercicio("Exercício (MMAAAA)")},
            {.codigos = {QStringLiteral("21")},
             .subPagina = trib,
             .mostra = {QStringLiteral("pnlDataExercicioBB"), QStringLiteral("pnlIeTributoBB"),
                        QStringLiteral("pnlTipoServPagBB")},
             .oculta =
                 fav +
                 Nomes{QStringLiteral("pnlFGTSBB"), QStringLiteral("pnlParcelaTributoBB"),
                       QStringLiteral("pnlReceitaTributoBB"), QStringLiteral("pnlValorOutrasEntidadesBB"),
                       QStringLiteral("pnlDividaAtivaTributoBB"), QStringLiteral("pnlTipoServicoTributoBB")} +
                 fgts,
             .habilita = conta + item1 + dup,
             .legendas = exercicio("Exercício (MMAAAA) / N° Parcela")},
            {.codigos = {QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("24")},
             .subPagina = trib,
             .mostra = {QStringLiteral("pnlDataExercicioBB"), QStringLiteral("pnlParcelaTributoBB"),
                        QStringLiteral("pnlValorOutrasEntidadesBB"), QStringLiteral("pnlIeTributoBB"),
                        QStringLiteral("pnlDividaAtivaTributoBB"), QStringLiteral("pnlTipoServPagBB")},
             .oculta = fav +
                       Nomes{QStringLiteral("pnlFGTSBB"), QStringLiteral("pnlReceitaTributoBB"),
                             QStringLiteral("pnlTipoServicoTributoBB")} +
                       fgts,
             .habilita = conta + item1 + dup,
             .legendas = exercicio("Exercício (MMAAAA)")},
            {.codigos = {QStringLiteral("30"), QStringLiteral("31")},
             .subPagina = QStringLiteral("TabDupBancariaBB"),
             .mostra = fav + tipo,
             .oculta = fgts,
             .habilita = conta + item1,
             .desabilita = dup,
             .grade = true},
        };
        // This entry lists no codes and no sub-page. It still shows the service type panel, hides
        // the FGTS checkbox and enables the account fields, the state that most of the rules above
        // share.
        b.outra = {.mostra = tipo, .oculta = fgts, .habilita = conta + item1 + dup};
        return b;
    }();
    return t;
}

// ------------------------------------------------------------------ Santander

const TabelaBanco& tabelaSantander() {
    static const TabelaBanco t = [] {
        // The bank code field and its search button go together, so that a locked code cannot be
        // changed through the search. "01" disables the pair; every other entry of this table
        // enables it.
        const Nomes banco{QStringLiteral("dbeCodBancoFornSantander"), QStringLiteral("psqBancoSantander1")};
        const Nomes fav{QStringLiteral("pnlFavorecidoSantander"),
                        QStringLiteral("pnlDadosFavorecidoSantander")};
        // LeiauteModalidade hides this panel before any table is applied, so a form that needs it
        // has to show it: "01", "03", "05", "10" and "20" do. "35" uses the same credit sub-page
        // but hides it.
        const Nomes obs{QStringLiteral("pnlObservacao")};
        const Nomes serv{QStringLiteral("pnlTipoServicoSantander")};
        // Account type and clearing house are wanted for "03" alone. The other credit forms share
        // its sub-page, so they hide the two panels explicitly.
        const Nomes contaCamara{QStringLiteral("pnlTipoContaSantander"),
                                QStringLiteral("pnlCamaraCompensacaoSantander")};
        const Nomes fgts{QStringLiteral("pnlFGTSSantander")};
        const QString cc = QStringLiteral("TabCreditoCCSantander"),
                      trib = QStringLiteral("TabTributoSantander");
        // Caption for the sub-page of the tax forms paid without a bar code: "16" to "18" and "22"
        // to "27". Every rule of this table sets legendaSubPagina, to this text or to a null
        // QString, while the tables of the other banks leave the member alone. Keep that up in a
        // new rule here.
        const QString semCodigo = QStringLiteral("Tributos e Impostos SEM código de barras - ");
        // "16" and "17" show the same panels and differ in their caption and in the reference
        // field. "18" adds the revenue panel to this list and removes it from oculta16.
        const Nomes mostra16{QStringLiteral("pnlDataExercicioSantander"),
                             QStringLiteral("pnlValorOutrasEntidadesSantander"),
                             QStringLiteral("pnlTipoServicoTributoSantander")};
        const Nomes oculta16 =
            fav + fgts +
            Nomes{QStringLiteral("pnlParcelaTributoSantander"), QStringLiteral("pnlReceitaTributoSantander"),
                  QStringLiteral("pnlIeTributoSantander"), QStringLiteral("pnlDividaAtivaTributoSantander")} +
            obs;
        // The label and its field are switched together: "16" enables them and "17" disables them.
        // "18" mentions neither, so its rule leaves their enabled state alone.
        const Nomes referencia{QStringLiteral("lblReferenciaTributoSantander"),
                               QStringLiteral("dbeReferenciaTributoSantander")};
        // Same pairing as in the Banco do Brasil table, but the captions of this page put the date
        // mask in quotation marks, so the texts cannot be shared between the two.
        const auto exercicio = [](const char* s) {
            return std::vector<std::pair<QString, QString>>{
                {QStringLiteral("lblExercicioSantander"), QString::fromUtf8(s)}};
        };
        TabelaBanco b;
        b.controle = QStringLiteral("pgFormaLancSantander");
        // Five sub-pages: vehicle tax and bar code payments have pages of their own here, where
        // the Banco do Brasil table has three and sends "11" to the bank slip page.
        b.subPaginas = {cc, QStringLiteral("TabDupBancariaSantander"), trib,
                        QStringLiteral("TabIpvaSantander"),
                        QStringLiteral("TabContasTributosComCodigoBarrasSantander")};
        // The rules for "01", "03", "05", "10", "20" and "35" use one credit sub-page and differ
        // in the panels on it, so each states the account type and clearing house panels either
        // way. "11" is the one rule that sets tributo; it also sets grade, as do "30" and "31".
        b.regras = {
            {.codigos = {QStringLiteral("01")},
             .subPagina = cc,
             .mostra = fav + serv + obs,
             .oculta = fgts + contaCamara,
             .desabilita = banco,
             .legendaSubPagina = QString()},
            {.codigos = {QStringLiteral("03")},
             .subPagina = cc,
             .mostra = fav + contaCamara + serv + obs,
             .oculta = fgts,
             .habilita = banco,
             .legendaSubPagina = QString()},
            {.codigos = {QStringLiteral("05"), QStringLiteral("10")},
             .subPagina = cc,
             .mostra = fav + serv + obs,
             .oculta = fgts + contaCamara,
             .habilita = banco,
             .legendaSubPagina = QString()},
            {.codigos = {QStringLiteral("20")},
             .subPagina = cc,
             .mostra = fav + serv + obs,
             .oculta = contaCamara,
             .habilita = banco,
             .legendaSubPagina = QString()},
            {.codigos = {QStringLiteral("35")},
             .subPagina = cc,
             .mostra = fav + serv,
             .oculta = contaCamara + obs,
             .habilita = banco,
             .legendaSubPagina = QString()},
            {.codigos = {QStringLiteral("11")},
             .subPagina = QStringLiteral("TabContasTributosComCodigoBarrasSantander"),
             .mostra = fav,
             .oculta = obs,
             .habilita = banco,
             .grade = true,
             .tributo = QStringLiteral("B"),
             .legendaSubPagina = QString()},
            {.codigos = {QStringLiteral("16")},
             .subPagina = trib,
             .mostra = mostra16,
             .oculta = oculta16,
             .habilita = referencia + banco,
             .legendas = exercicio("Exercício (\"DDMMAAAA\")"),
             .legendaSubPagina = semCodigo},
            {.codigos = {QStringLiteral("17")},
             .subPagina = trib,
             .mostra = mostra16,
             .oculta = oculta16,
             .habilita = banco,
             .desabilita = referencia,
             .legendas = exercicio("Exercício (\"MMAAAA\")"),
             .legendaSubPagina = semCodigo},
            {.codigos = {QStringLiteral("18")},
             .subPagina = trib,
             .mostra = mostra16 + Nomes{QStringLiteral("pnlReceitaTributoSantander")},
             .oculta = sem(oculta16, QStringLiteral("pnlReceitaTributoSantander")),
             .habilita = banco,
             .legendas = exercicio("Exercício (\"DDMMAAAA\")"),
             .legendaSubPagina = semCodigo},
            {.codigos = {QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("24")},
             .subPagina = trib,
             .mostra = {QStringLiteral("pnlDataExercicioSantander"),
                        QStringLiteral("pnlParcelaTributoSantander"), QStringLiteral("pnlIeTributoSantander"),
                        QStringLiteral("pnlDividaAtivaTributoSantander"),
                        QStringLiteral("pnlTipoServicoTributoSantander")},
             .oculta = fav + fgts +
                       Nomes{QStringLiteral("pnlReceitaTributoSantander"),
                             QStringLiteral("pnlValorOutrasEntidadesSantander")} +
                       obs,
             .habilita = banco,
             .legendas = exercicio("Exercício (\"MMAAAA\")"),
             .legendaSubPagina = semCodigo},
            {.codigos = {QStringLiteral("25"), QStringLiteral("26"), QStringLiteral("27")},
             .subPagina = QStringLiteral("TabIpvaSantander"),
             .oculta = fav + obs,
             .habilita = banco,
             .legendaSubPagina = semCodigo},
            {.codigos = {QStringLiteral("30"), QStringLiteral("31")},
             .subPagina = QStringLiteral("TabDupBancariaSantander"),
             .mostra = fav,
             .oculta = obs,
             .habilita = banco,
             .grade = true,
             .legendaSubPagina = QString()},
        };
        // With no sub-page and no codes, this entry does just two things: it hides the observation
        // panel and unlocks the bank code pair, which "01" may have left disabled.
        b.outra = {.oculta = obs, .habilita = banco};
        return b;
    }();
    return t;
}

// ------------------------------------------------------------------ Bradesco PAGFOR

const TabelaBanco& tabelaBradesco() {
    static const TabelaBanco t = [] {
        // The page control is listed as a control to be shown, besides being the controle of this
        // table. "01" is the one rule that does not list it.
        const Nomes pc{QStringLiteral("PageControl2")};
        const QString cc = QStringLiteral("TabSheet_cc"), doc = QStringLiteral("TabSheet_doc");
        // Here the caption belongs to a sub-page and not to a label, so the caller passes the page
        // name. This is what tells apart the forms that share a page: "03", "07" and "08" all open
        // TabSheet_doc, and "01" and "05" both open TabSheet_cc. A new rule on a shared page needs
        // its own caption, or the last form's text stays there.
        const auto legenda = [](const QString& pagina, const char* s) {
            return std::vector<std::pair<QString, QString>>{{pagina, QString::fromUtf8(s)}};
        };
        TabelaBanco b;
        b.controle = QStringLiteral("PageControl2");
        b.subPaginas = {cc, doc, QStringLiteral("TabSheet_terceiro"), QStringLiteral("TabSheet_ChequeOp"),
                        QStringLiteral("TabDDA")};
        // "31" differs from the others: its sub-page is made visible without becoming the active
        // one, and TabDDA is left in the state it had. "02" and "31" set no caption, since no
        // other rule uses their sub-pages.
        b.regras = {
            {.codigos = {QStringLiteral("01")},
             .subPagina = cc,
             .legendas = legenda(cc, "Crédito em Conta Corrente")},
            {.codigos = {QStringLiteral("05")},
             .subPagina = cc,
             .mostra = pc,
             .legendas = legenda(cc, "Crédito em Conta Corrente Real Time")},
            {.codigos = {QStringLiteral("03")},
             .subPagina = doc,
             .mostra = pc,
             .legendas = legenda(doc, "DOC - Documento de Ordem de Crédito")},
            {.codigos = {QStringLiteral("07")},
             .subPagina = doc,
             .mostra = pc,
             .legendas = legenda(doc, "TED CIP")},
            {.codigos = {QStringLiteral("08")},
             .subPagina = doc,
             .mostra = pc,
             .legendas = legenda(doc, "TED STR")},
            {.codigos = {QStringLiteral("02")},
             .subPagina = QStringLiteral("TabSheet_ChequeOp"),
             .mostra = pc},
            // "30": the extra DDA panel follows the favoured party's bank (below).
            {.codigos = {QStringLiteral("30")},
             .subPagina = QStringLiteral("TabDDA"),
             .mostra = pc,
             .legendas = legenda(QStringLiteral("TabDDA"), "Rastreamento de Titulos (DDA)")},
            {.codigos = {QStringLiteral("31")},
             .subPagina = QStringLiteral("TabSheet_terceiro"),
             .ativa = false,
             .preservadas = {QStringLiteral("TabDDA")},
             .mostra = pc},
        };
        // This table sets no fallback entry, so outra keeps its default value, and no control is
        // named for a code outside the eight rules.
        return b;
    }();
    return t;
}

// ------------------------------------------------------------------ Itaú and CNAB 240 Bradesco

// Itaú and CNAB 240 Bradesco share their shape; only the names and a few codes differ.
struct NomesPagina {
    // Both instances of this struct are filled by position. Most members are plain strings, so
    // swapping two values, or inserting a member in the middle, still compiles and makes the table
    // drive the wrong controls.
    const char* sufixo; // "Itau" or "Bradesco"
    // Full names, not prefixes: they do not all follow from the suffix. The PIX page is "tbPIX"
    // for one bank and "TabPix" for the other, and the vehicle tax page of the second is
    // "TabIpvaBradeco". They have to match the control names letter for letter.
    QString controle, credito, dup, tributo, ipva, pix;
    // The eight names built by contaDe, enabled or disabled as one group by the rules.
    Nomes conta;
    QString codigoPagamento; // the payment-code panel
    // Key type, key text and QR code text. "45" enables the first two and disables the third; "47"
    // does the reverse.
    QString chave, memoChave, memoQr, grupoPix;
    int itemPix;      // the PIX group's item set for "45" and "47"
    QString valorPix; // its value
};

// Builds the names of the four agency and account fields and of their four labels, so that a label
// is greyed out with its field. With "Itau" the first is "dbAgFornItau" and the last
// "lblDigContaFornItau".
Nomes contaDe(const char* s) {
    Nomes n;
    for (const char* c : {"dbAgForn", "dbDigAgForn", "dbCcForn", "dbDigCcForn", "lblAgForn", "lblDigAgForn",
                          "lblContaForn", "lblDigContaForn"})
        n << QLatin1String(c) + QLatin1String(s);
    return n;
}

// Joins a control name from its two halves: "rgTipoServico" and "Itau" give "rgTipoServicoItau".
// Both are read as Latin-1, which is enough for ASCII names but not for captions.
QString nome(const char* prefixo, const char* sufixo) {
    return QLatin1String(prefixo) + QLatin1String(sufixo);
}

// Builds the whole table for one of the two banks. The rules pushed outside the branch are common
// to both; itau selects the codes that differ, the extra sub-page and the sub-pages to preserve.
// It returns a fresh table by value on each call, so its two callers keep the result in a static.
// The flag has to agree with the page passed in.
TabelaBanco tabelaComPix(const NomesPagina& p, bool itau) {
    const QString rg = nome("rgTipoServico", p.sufixo), rgDup = nome("rgTipoServicoDup", p.sufixo);
    // The item helpers take a const char*, so the Latin-1 copies are held in named variables that
    // outlive every use below. The lambdas capture them by reference and are not used after this
    // function returns.
    const QByteArray rgA = rg.toLatin1(), rgDupA = rgDup.toLatin1();
    const auto rgI = [&](std::initializer_list<int> n) {
        return itens(rgA.constData(), n);
    };
    const auto dupI = [&](std::initializer_list<int> n) {
        return itens(rgDupA.constData(), n);
    };
    const Nomes todosDup = dupI({1, 2, 3});
    const Nomes todos = faixa(rgA.constData(), 1, 9);
    const Nomes fav{nome("pnlFavorecido", p.sufixo), nome("pnlDadosFavorecido", p.sufixo)};
    // The favoured party's name and data panels are also needed apart: the tax forms show the name
    // and hide the data. On a new Itaú row this makes aplicaPadroes keep the name and clear the
    // document.
    const Nomes soNome{nome("pnlFavorecido", p.sufixo)};
    const Nomes soDados{nome("pnlDadosFavorecido", p.sufixo)};
    // "30" and "31" show the payer panel, while "13", "19" and "28", which use the same sub-page,
    // hide it.
    const Nomes pagador = itau ? Nomes{QStringLiteral("pnlPagadorItau")} : Nomes{};
    // Payment code and reference number belong to "16" alone among the tax forms; "17", "18" and
    // "22" hide them.
    const Nomes ref{p.codigoPagamento, nome("pnlNumReferencia", p.sufixo)};
    // Each name is wrapped in a list of its own so that the shown and hidden sets can be put
    // together with +. Where a single name is needed, as for "18", front() takes it out again.
    const Nomes parcela{nome("pnlParcelaTributo", p.sufixo)}, receita{nome("pnlReceitaTributo", p.sufixo)},
        ie{nome("pnlIeTributo", p.sufixo)}, divida{nome("pnlDividaAtivaTributo", p.sufixo)},
        honorario{nome("pnlHonorario", p.sufixo)}, outras{nome("pnlValorOutrasEntidades", p.sufixo)},
        exercicioP{nome("pnlDataExercicio", p.sufixo)}, servTrib{nome("pnlTipoServicoTributo", p.sufixo)};
    const QString lblEx = nome("lblExercicio", p.sufixo);
    // Captions go through UTF-8 because of their accents; the label name comes from the suffix and
    // is the same for every tax rule of the page.
    const auto ex = [&](const char* s) {
        return std::vector<std::pair<QString, QString>>{{lblEx, QString::fromUtf8(s)}};
    };
    // The complement of item4 within items 1 to 9. The two are used as a pair, one enabled and the
    // other disabled; a change to one has to be made in the other.
    const Nomes sem4 = rgI({1, 2, 3, 5, 6, 7, 8, 9});
    const Nomes item4 = rgI({4});
    // For Itaú the tax rules leave the credit sub-page as it was instead of deciding its state.
    // The other bank gets an empty list, so nothing is preserved there.
    const Nomes preservaTrib = itau ? Nomes{p.credito} : Nomes{};
    // Shown and hidden sets for "16" divide eleven tax panels between them, with none left out and
    // none named twice. The later tax rules keep this split and just move panels across.
    const Nomes mostra16 = soNome + exercicioP + outras + ref + servTrib;
    const Nomes oculta16 = soDados + parcela + receita + ie + divida + honorario;
    const Nomes mostra17 = soNome + exercicioP + outras + servTrib;
    // "17" is "16" with the payment code and reference panels moved from shown to hidden, hence
    // mostra17 without ref and oculta17 with it.
    const Nomes oculta17 = oculta16 + ref;
    const auto cod = [](std::initializer_list<const char*> cs) {
        Nomes n;
        for (const char* c : cs)
            n << QLatin1String(c);
        return n;
    };
    TabelaBanco b;
    b.controle = p.controle;
    b.subPaginas = {p.credito, p.dup, p.tributo, p.ipva};
    // The bar code page exists for Bradesco alone, where "11" uses it. It goes in before the PIX
    // page, which ends the list for both banks, giving six sub-pages against five for Itaú.
    if (!itau)
        b.subPaginas << QStringLiteral("TabContasTributosComCodigoBarras");
    b.subPaginas << p.pix;
    // A short name for the vector inside b, not a copy: the rules pushed through it are part of
    // the table returned at the end.
    std::vector<Regra>& r = b.regras;
    // Ordinary credit: the account fields are open and every service type but item 4 may be
    // chosen. None of the bank slip items applies.
    r.push_back({.codigos = cod({"01", "03", "41"}),
                 .subPagina = p.credito,
                 .mostra = fav,
                 .habilita = p.conta + sem4,
                 .desabilita = item4 + todosDup});
    // Same page and service types as the rule before, but the account group is disabled.
    r.push_back({.codigos = cod({"02", "10"}),
                 .subPagina = p.credito,
                 .mostra = fav,
                 .habilita = sem4,
                 .desabilita = p.conta + item4 + todosDup});
    // Narrower than the rule for "01": items 1, 3, 6 and 9 are enabled and the remaining five are
    // listed as disabled.
    r.push_back({.codigos = cod({"05"}),
                 .subPagina = p.credito,
                 .mostra = fav,
                 .habilita = p.conta + rgI({1, 3, 6, 9}),
                 .desabilita = rgI({2, 4, 5, 7, 8}) + todosDup});
    // The same code can mean different states for the two banks, which is why these rules are not
    // shared. "06" opens the credit sub-page for Itaú with items 3 and 9, but for Bradesco it
    // names no sub-page and enables item 9 alone. "13" and "28" open the bank slip sub-page for
    // Itaú only.
    if (itau) {
        r.push_back({.codigos = cod({"06", "07", "43"}),
                     .subPagina = p.credito,
                     .mostra = fav,
                     .habilita = p.conta + rgI({3, 9}),
                     .desabilita = rgI({1, 2, 4, 5, 6, 7, 8}) + todosDup});
        r.push_back({.codigos = cod({"60"}),
                     .subPagina = p.credito,
                     .mostra = fav,
                     .habilita = p.conta + rgI({5}),
                     .desabilita = rgI({1, 2, 3, 4, 6, 7, 8, 9}) + todosDup});
        r.push_back({.codigos = cod({"13"}),
                     .subPagina = p.dup,
                     .mostra = fav,
                     .oculta = pagador,
                     .habilita = p.conta + rgI({3, 9}) + dupI({1, 2}),
                     .desabilita = rgI({1, 2, 4, 5, 6, 7, 8}) + dupI({3}),
                     .grade = true});
        // Swaps the choice made for "13": there items 3 and 9 with bank slip items 1 and 2 are
        // enabled, here item 4 with bank slip item 3.
        r.push_back({.codigos = cod({"19", "28"}),
                     .subPagina = p.dup,
                     .mostra = fav,
                     .oculta = pagador,
                     .habilita = p.conta + item4 + dupI({3}),
                     .desabilita = sem4 + dupI({1, 2}),
                     .grade = true});
        r.push_back({.codigos = cod({"30", "31"}),
                     .subPagina = p.dup,
                     .mostra = fav + pagador,
                     .habilita = p.conta + rgI({3, 9}) + dupI({1, 2}),
                     .desabilita = rgI({1, 2, 4, 5, 6, 7, 8}) + dupI({3}),
                     .grade = true});
        // No sub-page, no panels: this rule sets nothing but the enabled states of the account
        // fields and service items.
        r.push_back(
            {.codigos = cod({"21", "29"}), .habilita = p.conta + item4, .desabilita = sem4 + todosDup});
    } else {
        // The same controls and items as "60" in the Itaú branch, under a different code.
        r.push_back({.codigos = cod({"04"}),
                     .subPagina = p.credito,
                     .mostra = fav,
                     .habilita = p.conta + rgI({5}),
                     .desabilita = rgI({1, 2, 3, 4, 6, 7, 8, 9}) + todosDup});
        r.push_back({.codigos = cod({"43"}),
                     .subPagina = p.credito,
                     .mostra = fav,
                     .habilita = p.conta + rgI({3, 9}),
                     .desabilita = rgI({1, 2, 4, 5, 6, 7, 8}) + todosDup});
        // A bar code payment has no service type, so all twelve items are disabled. This is the
        // one rule of the two banks that sets tributo. Unlike the Santander rule for "11", it does
        // not set grade.
        r.push_back({.codigos = cod({"11"}),
                     .subPagina = QStringLiteral("TabContasTributosComCodigoBarras"),
                     .mostra = fav,
                     .habilita = p.conta,
                     .desabilita = todos + todosDup,
                     .tributo = QStringLiteral("B")});
        r.push_back({.codigos = cod({"19"}),
                     .subPagina = p.dup,
                     .mostra = fav,
                     .habilita = p.conta + item4 + dupI({3}),
                     .desabilita = sem4 + dupI({1, 2}),
                     .grade = true});
        r.push_back({.codigos = cod({"30", "31"}),
                     .subPagina = p.dup,
                     .mostra = fav,
                     .habilita = p.conta + rgI({3, 9}) + dupI({1, 2}),
                     .desabilita = rgI({1, 2, 4, 5, 6, 7, 8}) + dupI({3}),
                     .grade = true});
        // Item 9 is enabled and the range 1 to 8 disabled, so the two still cover the whole group.
        r.push_back({.codigos = cod({"06"}),
                     .habilita = p.conta + rgI({9}),
                     .desabilita = faixa(rgA.constData(), 1, 8) + todosDup});
        r.push_back(
            {.codigos = cod({"13"}), .habilita = p.conta + dupI({2}), .desabilita = todos + dupI({1, 3})});
        r.push_back({.codigos = cod({"21"}), .habilita = p.conta + item4, .desabilita = sem4 + todosDup});
        r.push_back(
            {.codigos = cod({"28"}), .habilita = p.conta + dupI({3}), .desabilita = todos + dupI({1, 2})});
    }
    // Shared by both banks, as are all rules from here on. Service type is narrowed to item 4, and
    // the caption asks for a full date, where "17" and "22" ask for month and year.
    r.push_back({.codigos = cod({"16"}),
                 .subPagina = p.tributo,
                 .preservadas = preservaTrib,
                 .mostra = mostra16,
                 .oculta = oculta16,
                 .habilita = p.conta + item4,
                 .desabilita = sem4 + todosDup,
                 .legendas = ex("Exercício (DDMMAAAA)")});
    r.push_back({.codigos = cod({"17"}),
                 .subPagina = p.tributo,
                 .preservadas = preservaTrib,
                 .mostra = mostra17,
                 .oculta = oculta17,
                 .habilita = p.conta + item4,
                 .desabilita = sem4 + todosDup,
                 .legendas = ex("Exercício (MMAAAA)")});
    // Built from "17" by moving one panel: revenue is added to the shown set and taken out of the
    // hidden one. The caption goes back to the full date used by "16".
    r.push_back({.codigos = cod({"18"}),
                 .subPagina = p.tributo,
                 .preservadas = preservaTrib,
                 .mostra = mostra17 + receita,
                 .oculta = sem(oculta17, receita.front()),
                 .habilita = p.conta + item4,
                 .desabilita = sem4 + todosDup,
                 .legendas = ex("Exercício (DDMMAAAA)")});
    // Almost the mirror of "16": instalment, state registration, active debt and fee panels are
    // shown, and revenue, other entities, payment code and reference are hidden.
    r.push_back({.codigos = cod({"22"}),
                 .subPagina = p.tributo,
                 .preservadas = preservaTrib,
                 .mostra = soNome + exercicioP + parcela + ie + divida + honorario + servTrib,
                 .oculta = soDados + receita + outras + ref,
                 .habilita = p.conta + item4,
                 .desabilita = sem4 + todosDup,
                 .legendas = ex("Exercício (MMAAAA)")});
    // Vehicle tax has its own sub-page, so it names no tax panels and no caption. It still shows
    // the party's name and hides the party's data, as the tax rules do.
    r.push_back({.codigos = cod({"25", "27"}),
                 .subPagina = p.ipva,
                 .mostra = soNome,
                 .oculta = soDados,
                 .habilita = p.conta + item4,
                 .desabilita = sem4 + todosDup});
    // PIX: the PIX sub-page made visible, not active; Itaú keeps its credit sub-page as it was.
    const Nomes preservaPix = itau ? Nomes{p.credito} : Nomes{};
    // Payment by key: the key type and key text are open and the QR code text is locked. All
    // service type items are disabled; LeiauteModalidade writes FINALIDADE_DOC itself for "45" and
    // "47".
    r.push_back({.codigos = cod({"45"}),
                 .subPagina = p.pix,
                 .ativa = false,
                 .preservadas = preservaPix,
                 .habilita = p.conta + Nomes{p.chave, p.memoChave},
                 .desabilita = Nomes{p.memoQr} + todos + todosDup});
    // Payment by QR code, the exact opposite of "45" for the three PIX fields and the same in
    // everything else.
    r.push_back({.codigos = cod({"47"}),
                 .subPagina = p.pix,
                 .ativa = false,
                 .preservadas = preservaPix,
                 .habilita = p.conta + Nomes{p.memoQr},
                 .desabilita = Nomes{p.chave, p.memoChave} + todos + todosDup});
    // Opens the account fields and locks all twelve service items, without choosing a sub-page or
    // touching a panel.
    b.outra = {.habilita = p.conta, .desabilita = todos + todosDup};
    return b;
}

const NomesPagina& paginaItau() {
    // The values follow the member order of NomesPagina. Built on first use and then shared by the
    // table builder and by LeiauteModalidade, which reads valorPix from it.
    static const NomesPagina p{"Itau",
                               QStringLiteral("pgFormaLancItau"),
                               QStringLiteral("TabCreditoCCItau"),
                               QStringLiteral("TabDupBancariaItau"),
                               QStringLiteral("TabTributoItau"),
                               QStringLiteral("TabIpvaItau"),
                               QStringLiteral("tbPIX"),
                               contaDe("Itau"),
                               QStringLiteral("pnlCodigoPagamento"),
                               QStringLiteral("cxTipoChave"),
                               QStringLiteral("memoChave"),
                               QStringLiteral("memoQRCode"),
                               QStringLiteral("cxDBRG_itau_pix"),
                               3,
                               QStringLiteral("20")};
    return p;
}

const NomesPagina& paginaBradescoCnab240() {
    // Counterpart of paginaItau. The payment code panel carries the suffix here and not there, one
    // more reason why the names are written out in full.
    static const NomesPagina p{"Bradesco",
                               QStringLiteral("pgFormaLancBradesco"),
                               QStringLiteral("TabCreditoCCBradesco"),
                               QStringLiteral("TabDupBancariaBradesco"),
                               QStringLiteral("TabTributoBradesco"),
                               QStringLiteral("TabIpvaBradeco"),
                               QStringLiteral("TabPix"),
                               contaDe("Bradesco"),
                               QStringLiteral("pnlCodigoPagamentoBradesco"),
                               QStringLiteral("cxDBRG_tipo_chave_pix"),
                               QStringLiteral("DBM_chave_pix"),
                               QStringLiteral("DBM_pix_qrcode"),
                               QStringLiteral("cxDBRG_tipo_do_pagamento"),
                               1,
                               QStringLiteral("01")};
    return p;
}

const TabelaBanco& tabelaItau() {
    // The builder does a good deal of string work, and the layout asks for this table on each run,
    // so it is built once and kept. The true flag belongs with paginaItau.
    static const TabelaBanco t = tabelaComPix(paginaItau(), true);
    return t;
}

const TabelaBanco& tabelaBradescoCnab240() {
    // Kept like the Itaú table, with the flag false. It serves bank 237 under the "CNAB 240"
    // layout; for other layouts that bank uses tabelaBradesco.
    static const TabelaBanco t = tabelaComPix(paginaBradescoCnab240(), false);
    return t;
}

// ------------------------------------------------------------------ Banco Real

const TabelaBanco& tabelaReal() {
    static const TabelaBanco t = [] {
        // The account group is split in two because the forms need the halves separately: "01"
        // locks the bank and opens the account, while "02" and "10" open the bank and lock the
        // account.
        const Nomes banco{QStringLiteral("dbeCodBancoFornReal"), QStringLiteral("psqBancoReal1")};
        const Nomes cc{QStringLiteral("dbCcFornReal"), QStringLiteral("dbDigCcFornReal")};
        const Nomes conta = banco + cc;
        // Disabled for "30" and "31" alone, and enabled again by every other entry.
        const Nomes dup{QStringLiteral("rgTipoServicoDupReal")};
        const Nomes fav{QStringLiteral("pnlFavorecidoReal"), QStringLiteral("pnlDadosFavorecidoReal")};
        // Shown by every entry except "27", which hides it. A new rule should state it too, or
        // coming from "27" would leave it hidden.
        const Nomes ipva{QStringLiteral("pnlParcelaIpvaReal")};
        const Nomes ck{QStringLiteral("ckPagFGTSReal")};
        // Shared by "01", "02", "03" and "10". Some names on this page, such as pnlDataExercicio
        // and lblExercicio, carry no bank suffix, so names here cannot be derived from one.
        const Nomes oculta01 = Nomes{QStringLiteral("pnlDataExercicio"), QStringLiteral("pnlFGTSReal")} + ck;
        const QString credito = QStringLiteral("TabCreditoCCReal"), trib = QStringLiteral("TabTributoReal");
        // As on the Santander page, "16" enables the reference label and field, "17" disables
        // them, and "18" says nothing about them.
        const Nomes ref{QStringLiteral("lblReferenciaTributo"), QStringLiteral("dbeReferenciaTributo")};
        // Includes the instalment panel, so that "16", "17" and "18" keep to the rule that all
        // forms but "27" show it.
        const Nomes mostra16 =
            Nomes{QStringLiteral("pnlDataExercicio"), QStringLiteral("pnlValorOutrasEntidadesReal"),
                  QStringLiteral("pnlTipoServicoTributoReal")} +
            ipva;
        // Holds no name from mostra16. "18" takes the revenue panel out of it before showing that
        // panel.
        const Nomes oculta16 =
            fav +
            Nomes{QStringLiteral("pnlFGTSReal"), QStringLiteral("pnlParcelaTributoReal"),
                  QStringLiteral("pnlReceitaTributoReal"), QStringLiteral("pnlIeTributoReal"),
                  QStringLiteral("pnlDividaAtivaTributoReal")} +
            ck;
        const auto ex = [](const char* s) {
            return std::vector<std::pair<QString, QString>>{
                {QStringLiteral("lblExercicio"), QString::fromUtf8(s)}};
        };
        TabelaBanco b;
        b.controle = QStringLiteral("pgFormaLancReal");
        b.subPaginas = {credito, QStringLiteral("TabDupBancariaReal"), trib, QStringLiteral("TabIpvaReal")};
        // "20", "41" and "43" hide just the FGTS checkbox, not the whole of oculta01. "19" shares
        // the tax sub-page but leaves no date panel visible, so it sets no caption. "11", "30" and
        // "31" set grade.
        b.regras = {
            {.codigos = {QStringLiteral("01")},
             .subPagina = credito,
             .mostra = fav + ipva,
             .oculta = oculta01,
             .habilita = cc + dup,
             .desabilita = banco},
            {.codigos = {QStringLiteral("02"), QStringLiteral("10")},
             .subPagina = credito,
             .mostra = fav + ipva,
             .oculta = oculta01,
             .habilita = banco + dup,
             .desabilita = cc},
            {.codigos = {QStringLiteral("03")},
             .subPagina = credito,
             .mostra = fav + ipva,
             .oculta = oculta01,
             .habilita = conta + dup},
            {.codigos = {QStringLiteral("20"), QStringLiteral("41"), QStringLiteral("43")},
             .subPagina = credito,
             .mostra = fav + ipva,
             .oculta = ck,
             .habilita = conta + dup},
            // "11": the FGTS panel and FINALIDADE_DOC follow PAGAMENTO_FGTS (below).
            {.codigos = {QStringLiteral("11")},
             .subPagina = QStringLiteral("TabDupBancariaReal"),
             .mostra = Nomes{QStringLiteral("pnlFavorecidoReal")} + ipva + ck,
             .oculta = {QStringLiteral("pnlDadosFavorecidoReal"), QStringLiteral("pnlDataExercicio"),
                        QStringLiteral("pnlParcelaTributoReal"), QStringLiteral("pnlReceitaTributoReal"),
                        QStringLiteral("pnlValorOutrasEntidadesReal"), QStringLiteral("pnlIeTributoReal"),
                        QStringLiteral("pnlDividaAtivaTributoReal"),
                        QStringLiteral("pnlTipoServicoTributoReal")},
             .habilita = conta + dup,
             .grade = true},
            {.codigos = {QStringLiteral("16")},
             .subPagina = trib,
             .mostra = mostra16,
             .oculta = oculta16,
             .habilita = ref + conta + dup,
             .legendas = ex("Exercício (\"DDMMAAAA\")")},
            {.codigos = {QStringLiteral("17")},
             .subPagina = trib,
             .mostra = mostra16,
             .oculta = oculta16,
             .habilita = conta + dup,
             .desabilita = ref,
             .legendas = ex("Exercício (\"MMAAAA\")")},
            {.codigos = {QStringLiteral("18")},
             .subPagina = trib,
             .mostra = mostra16 + Nomes{QStringLiteral("pnlReceitaTributoReal")},
             .oculta = sem(oculta16, QStringLiteral("pnlReceitaTributoReal")),
             .habilita = conta + dup,
             .legendas = ex("Exercício (\"DDMMAAAA\")")},
            {.codigos = {QStringLiteral("19")},
             .subPagina = trib,
             .mostra = Nomes{QStringLiteral("pnlTipoServicoTributoReal")} + ipva,
             .oculta =
                 fav +
                 Nomes{QStringLiteral("pnlFGTSReal"), QStringLiteral("pnlDataExercicio"),
                       QStringLiteral("pnlParcelaTributoReal"), QStringLiteral("pnlReceitaTributoReal"),
                       QStringLiteral("pnlValorOutrasEntidadesReal"), QStringLiteral("pnlIeTributoReal"),
                       QStringLiteral("pnlDividaAtivaTributoReal")} +
                 ck,
             .habilita = conta + dup},
            {.codigos = {QStringLiteral("22"), QStringLiteral("23"), QStringLiteral("24")},
             .subPagina = trib,
             .mostra = Nomes{QStringLiteral("pnlDataExercicio"), QStringLiteral("pnlParcelaTributoReal"),
                             QStringLiteral("pnlIeTributoReal"), QStringLiteral("pnlDividaAtivaTributoReal"),
                             QStringLiteral("pnlTipoServicoTributoReal")} +
                       ipva,
             .oculta = fav +
                       Nomes{QStringLiteral("pnlFGTSReal"), QStringLiteral("pnlReceitaTributoReal"),
                             QStringLiteral("pnlValorOutrasEntidadesReal")} +
                       ck,
             .habilita = conta + dup,
             .legendas = ex("Exercício (\"MMAAAA\")")},
            {.codigos = {QStringLiteral("25"), QStringLiteral("26")},
             .subPagina = QStringLiteral("TabIpvaReal"),
             .mostra = ipva,
             .oculta = fav + ck,
             .habilita = conta + dup},
            {.codigos = {QStringLiteral("27")},
             .subPagina = QStringLiteral("TabIpvaReal"),
             .oculta = fav + ipva + ck,
             .habilita = conta + dup},
            {.codigos = {QStringLiteral("30"), QStringLiteral("31")},
             .subPagina = QStringLiteral("TabDupBancariaReal"),
             .mostra = fav + ipva,
             .oculta = ck,
             .habilita = conta,
             .desabilita = dup,
             .grade = true},
        };
        // Keeps what nearly all forms have in common: instalment panel shown, FGTS checkbox
        // hidden, account and bank slip service group enabled.
        b.outra = {.mostra = ipva, .oculta = ck, .habilita = conta + dup};
        return b;
    }();
    return t;
}

// ------------------------------------------------------------------ Unibanco

const TabelaBanco& tabelaUnibanco() {
    static const TabelaBanco t = [] {
        const Nomes fav{QStringLiteral("pnlFavorecidoUnb"), QStringLiteral("pnlDadosFavorecidoUnb")};
        // The credit and bank slip forms hide these two controls, which the tax forms "05" and
        // "07" show: the revenue panel for "05", the payment code search for "07".
        const Nomes oculta01{QStringLiteral("pnlReceitaTributoUnb"), QStringLiteral("psqCodPagGPSUnb")};
        // Item 3 of the clearing house group is enabled by "01" and disabled by every other entry.
        const Nomes ted = itens("rgCamaraCompensacaoUnb", {3});
        // The service types are split at 4: "01" and "02" open items 1 to 4, "04" opens 5 and 6,
        // and the other entries lock all six. Each entry names both halves, so none is left over
        // from the previous form.
        const Nomes s14 = itens("rgTipoServicoUnb", {1, 2, 3, 4});
        const Nomes s56 = itens("rgTipoServicoUnb", {5, 6});
        // Locked for "05", open for "06" and "07". The credit rules do not mention it.
        const Nomes ref{QStringLiteral("lblReferenciaTributoUnb"), QStringLiteral("dbeReferenciaTributoUnb")};
        const QString credito = QStringLiteral("TabCreditoCCUnb"), trib = QStringLiteral("TabTributoUnb");
        // The panels common to the three tax forms. The favoured party's name stays visible in
        // them while the data panel is hidden, unlike the tax forms of Banco do Brasil, Santander
        // and Real, which hide both.
        const Nomes base{QStringLiteral("pnlFavorecidoUnb"), QStringLiteral("pnlDataExercicioUnb"),
                         QStringLiteral("pnlValorOutrasEntidadesUnb"),
                         QStringLiteral("pnlTipoServicoTributoUnb")};
        // Written for "05", which shows the revenue panel. "06" hides that panel too and so adds
        // it. "07" shows two controls from this list and therefore spells out its own hidden list.
        const Nomes oculta05{
            QStringLiteral("pnlDadosFavorecidoUnb"),    QStringLiteral("pnlFGTSUnb"),
            QStringLiteral("pnlParcelaTributoUnb"),     QStringLiteral("pnlIeTributoUnb"),
            QStringLiteral("pnlDividaAtivaTributoUnb"), QStringLiteral("pnlTipoDocumentoTribUnb"),
            QStringLiteral("psqCodPagGPSUnb")};
        // The masks of this page put the year first: AAAAMMDD for "05" and "06", AAAAMM for "07".
        const auto ex = [](const char* s) {
            return std::vector<std::pair<QString, QString>>{
                {QStringLiteral("lblExercicioUnb"), QString::fromUtf8(s)}};
        };
        TabelaBanco b;
        b.controle = QStringLiteral("pgFormaLancUnb");
        b.subPaginas = {credito, QStringLiteral("TabDupBancariaUnb"), trib};
        b.regras = {
            {.codigos = {QStringLiteral("01")},
             .subPagina = credito,
             .mostra = fav,
             .oculta = oculta01,
             .habilita = ted + s14,
             .desabilita = s56},
            {.codigos = {QStringLiteral("02")},
             .subPagina = credito,
             .mostra = fav,
             .oculta = oculta01,
             .habilita = s14,
             .desabilita = ted + s56},
            {.codigos = {QStringLiteral("03")},
             .subPagina = credito,
             .mostra = fav,
             .oculta = oculta01,
             .desabilita = ted + s14 + s56},
            {.codigos = {QStringLiteral("04")},
             .subPagina = credito,
             .mostra = fav,
             .oculta = oculta01,
             .habilita = s56,
             .desabilita = ted + s14},
            {.codigos = {QStringLiteral("05")},
             .subPagina = trib,
             .mostra = base + Nomes{QStringLiteral("pnlReceitaTributoUnb")},
             .oculta = oculta05,
             .desabilita = ref + ted + s14 + s56,
             .legendas = ex("Exercício (AAAAMMDD)")},
            {.codigos = {QStringLiteral("06")},
             .subPagina = trib,
             .mostra = base,
             .oculta = oculta05 + Nomes{QStringLiteral("pnlReceitaTributoUnb")},
             .habilita = ref,
             .desabilita = ted + s14 + s56,
             .legendas = ex("Exercício (AAAAMMDD)")},
            {.codigos = {QStringLiteral("07")},
             .subPagina = trib,
             .mostra =
                 base + Nomes{QStringLiteral("pnlTipoDocumentoTribUnb"), QStringLiteral("psqCodPagGPSUnb")},
             .oculta = {QStringLiteral("pnlDadosFavorecidoUnb"), QStringLiteral("pnlFGTSUnb"),
                        QStringLiteral("pnlParcelaTributoUnb"), QStringLiteral("pnlIeTributoUnb"),
                        QStringLiteral("pnlDividaAtivaTributoUnb"), QStringLiteral("pnlReceitaTributoUnb")},
             .habilita = ref,
             .desabilita = ted + s14 + s56,
             .legendas = ex("Exercício (AAAAMM)")},
            {.codigos = {QStringLiteral("30"), QStringLiteral("31")},
             .subPagina = QStringLiteral("TabDupBancariaUnb"),
             .mostra = fav,
             .oculta = oculta01,
             .desabilita = ted + s14 + s56,
             .grade = true},
        };
        // Locks the clearing house item and all service types, and hides what the credit forms
        // hide; no sub-page is chosen.
        b.outra = {.oculta = oculta01, .desabilita = ted + s14 + s56};
        return b;
    }();
    return t;
}

// ------------------------------------------------------------------ Citibank

const TabelaBanco& tabelaCitibank() {
    static const TabelaBanco t = [] {
        const Nomes fav{QStringLiteral("pnlFavorecidoCtb"), QStringLiteral("pnlDadosFavorecidoCtb")};
        // The branch panel is shown for "073" alone; every other entry hides it, so it does not
        // linger after that form.
        const Nomes filial{QStringLiteral("pnlFilialCCCtb")};
        TabelaBanco b;
        b.controle = QStringLiteral("pgFormaLancCtb");
        b.subPaginas = {QStringLiteral("TabCreditoCCCtb"), QStringLiteral("TabDupBancariaCtb")};
        // Codes have three digits on this page, and they are compared as text like the two-digit
        // ones. The table switches no enabled states, just sub-pages and panels.
        b.regras = {
            {.codigos = {QStringLiteral("071"), QStringLiteral("072"), QStringLiteral("083")},
             .subPagina = QStringLiteral("TabCreditoCCCtb"),
             .mostra = fav,
             .oculta = filial},
            {.codigos = {QStringLiteral("073")},
             .subPagina = QStringLiteral("TabCreditoCCCtb"),
             .mostra = fav + filial},
            {.codigos = {QStringLiteral("081")},
             .subPagina = QStringLiteral("TabDupBancariaCtb"),
             .mostra = fav,
             .oculta = filial,
             .grade = true},
        };
        b.outra = {.oculta = filial};
        return b;
    }();
    return t;
}

// ------------------------------------------------------------------ the layout

bool fgtsMarcado(const QVariant& v) {
    return !vazio(v) && v.toDouble() != 0;
}

// The name and data panels whose hiding clears the favoured party of a new row.
std::pair<QString, QString> paineisDoFavorecido(int banco, bool cnab240) {
    // Where a page has one panel for both, its name is returned twice, so hiding it clears name
    // and document together. That also holds for 237 under CNAB 240: with its tax forms the data
    // panel is hidden, which clears the name too. A bank not listed gives two empty names, which
    // the caller takes as nothing to clear.
    switch (banco) {
    case 1:
        return {QStringLiteral("pnlFavorecidoBB"), QStringLiteral("pnlDadosFavorecidoBB")};
    case 33:
        return {QStringLiteral("pnlFavorecidoSantander"), QStringLiteral("pnlDadosFavorecidoSantander")};
    case 41:
        return {QStringLiteral("PnlBanrisulFavorecido"), QStringLiteral("PnlBanrisulFavorecido")};
    case 237:
        return cnab240 ? std::pair{QStringLiteral("pnlDadosFavorecidoBradesco"),
                                   QStringLiteral("pnlDadosFavorecidoBradesco")}
                       : std::pair{QStringLiteral("TabBradesco"), QStringLiteral("TabBradesco")};
    case 341:
        return {QStringLiteral("pnlFavorecidoItau"), QStringLiteral("pnlDadosFavorecidoItau")};
    case 356:
        return {QStringLiteral("pnlFavorecidoReal"), QStringLiteral("pnlDadosFavorecidoReal")};
    case 399:
        return {QStringLiteral("TabHSBC"), QStringLiteral("TabHSBC")};
    case 409:
        return {QStringLiteral("pnlFavorecidoUnb"), QStringLiteral("pnlDadosFavorecidoUnb")};
    case 422:
        return {QStringLiteral("PnlSafraFavorecido"), QStringLiteral("PnlSafraFavorecido")};
    case 637:
        return {QStringLiteral("pnlSofisaFavorecido"), QStringLiteral("pnlSofisaFavorecido")};
    case 745:
        return {QStringLiteral("pnlFavorecidoCtb"), QStringLiteral("pnlDadosFavorecidoCtb")};
    case 756:
        return {QStringLiteral("PnlFavorecidoCPF_CNPJSicoob"), QStringLiteral("PnlFavorecidoCPF_CNPJSicoob")};
    default:
        return {};
    }
}

bool algumVisivel(const Montagem& m, std::initializer_list<const char*> nomes) {
    // Stops at the first visible name; an empty list gives false. The bank of the row plays no
    // part in the test.
    for (const char* n : nomes)
        if (m.visivel(QLatin1String(n)))
            return true;
    return false;
}

// The favoured party, payer and drawer of the row. `novos`: the defaults of a new row apply.
void aplicaPadroes(Montagem& m, const EntradaLeiaute& e, bool novos) {
    // Reads the field anew at each use. The steps below depend on their order: the favoured party
    // is filled first, the drawer is copied from it, and clearing comes last.
    const auto L = [&](const char* c) {
        return m.linha(QLatin1String(c));
    };
    // Fills the name just when it is empty, so a typed name is kept. One visible panel from the
    // list is enough, which means that the table has to be applied before this function runs.
    if (novos && vazio(L("RAZAO_SOCIAL_FAVORECIDO")) &&
        algumVisivel(m, {"pnlFavorecidoBradesco", "pnlFavorecidoBB", "pnlFavorecidoReal",
                         "pnlFavorecidoSantander", "pnlFavorecidoUnb", "pnlFavorecidoCtb",
                         "PnlFavorecidoSicoob", "TabBradesco", "TabBradescoCNAB240", "TabHSBC"}))
        m.escreve("RAZAO_SOCIAL_FAVORECIDO", m.titulo("RAZAO_SOCIAL_FORNECEDOR"));
    // The payer and drawer are the Itaú page's: a row of another bank never takes them, though the
    // Itaú panel stays visible on its hidden page.
    const bool itau = e.banco == 341 && m.visivel(QStringLiteral("pnlFavorecidoItau"));
    if (itau) {
        // The company lookup is optional and may also find nothing; both cases give nullopt and
        // skip the payer. It is called for Itaú rows alone, so other banks do not pay for it. This
        // block does not depend on novos: existing rows with empty fields are completed as well.
        const auto empresa = e.empresaLocal ? e.empresaLocal() : std::nullopt;
        // The drawer defaults to the favoured party, so this must follow the step that may have
        // filled that name. Moved above it, a new row would copy an empty name.
        if (vazio(L("RAZAO_SOCIAL_SACADOR")))
            m.escreve("RAZAO_SOCIAL_SACADOR", L("RAZAO_SOCIAL_FAVORECIDO"));
        // The payer's name decides for all three fields: if it is empty, type and document are
        // replaced too, and if it is present, neither is touched.
        if (empresa && vazio(L("RAZAO_SOCIAL_PAGADOR"))) {
            // A column missing from the company record yields a null value, which is then written,
            // instead of ending the whole step.
            const auto valor = [&](const char* c) {
                auto it = empresa->find(QLatin1String(c));
                return it == empresa->end() ? QVariant() : it->second;
            };
            m.escreve("RAZAO_SOCIAL_PAGADOR", valor("razao_social"));
            m.escreve("TIPO_PESSOA_PAGADOR", valor("tipo_pessoa"));
            m.escreve("CNPJ_CPF_PAGADOR", valor("cgc"));
        }
    }
    // The list differs from the one for the name, as several pages have a separate data panel.
    // With Banco do Brasil and "11", the name panel is shown and the data panel hidden, so the
    // name can be filled here while the document does not qualify through that page.
    if (novos && vazio(L("CNPJ_CPF_FAVORECIDO")) &&
        algumVisivel(m, {"TabHSBC", "TabBradesco", "pnlDadosFavorecidoBB", "pnlDadosFavorecidoReal",
                         "pnlDadosFavorecidoUnb", "pnlDadosFavorecidoCtb", "pnlFavorecidoSantander",
                         "pnlFavorecidoBradesco", "PnlFavorecidoSicoob"})) {
        // Person type and document number are written as a pair throughout this function, since
        // the number is read according to the type.
        m.escreve("TIPO_PESSOA_FAVORECIDO", m.titulo("TIPO_PESSOA_FORNECEDOR"));
        m.escreve("CNPJ_CPF_FAVORECIDO", m.titulo("CGC_FORNECEDOR"));
    }
    // Same idea as for the drawer's name, and placed here because the document of the favoured
    // party may have been filled just above.
    if (itau && vazio(L("CNPJ_CPF_SACADOR"))) {
        m.escreve("TIPO_PESSOA_SACADOR", L("TIPO_PESSOA_FAVORECIDO"));
        m.escreve("CNPJ_CPF_SACADOR", L("CNPJ_CPF_FAVORECIDO"));
    }
    // Everything below overwrites or clears fields without regard to what the user typed, so it is
    // limited to a new row whose code has changed.
    if (!novos)
        return;
    const QVariant favorecido = m.titulo("CODIGO_FAVORECIDO");
    // A title with its own favoured party, meaning a code that is neither empty nor zero, replaces
    // the supplier's data set above. These writes do not test for empty fields. A code that is not
    // a number converts to 0 and is treated as absent.
    if (!vazio(favorecido) && favorecido.toLongLong() != 0) {
        const QVariant cgc = m.titulo("CGC_FAVORECIDO");
        m.escreve("TIPO_PESSOA_FAVORECIDO", m.titulo("TIPO_PESSOA_FORNECEDOR"));
        // A missing document is written as null, not as empty text, and a present one is stored as
        // a string whatever type the title holds.
        m.escreve("CNPJ_CPF_FAVORECIDO", vazio(cgc) ? QVariant() : QVariant(cgc.toString()));
        // Bank, agency, account and both check digits are replaced together, so the row cannot end
        // up with one party's account number and another's bank.
        m.escreve("CODIGO_BANCO_FORNECEDOR", m.titulo("CODIGO_BANCO_FAVORECIDO_CCE"));
        m.escreve("CODIGO_AGENCIA_FORNECEDOR", m.titulo("AGENCIA_FAVORECIDO_CCE"));
        m.escreve("CONTA_CORRENTE_FORNECEDOR", m.titulo("CONTA_FAVORECIDO_CCE"));
        m.escreve("DIGITO_AGENCIA_FORNECEDOR", m.titulo("DIGITO_AGENCIA_CCE"));
        m.escreve("DIGITO_CONTA_FORNECEDOR", m.titulo("DIGITO_CONTA_FAVORECIDO_CCE"));
        m.escreve("RAZAO_SOCIAL_FAVORECIDO", m.titulo("RAZAO_FAVORECIDO"));
    }
    // Comes last so that it also removes what the steps above have written. For example, a new
    // Banco do Brasil row with "16" hides both panels, so a name and document filled from the
    // title end up null and no invisible party is saved with the tax payment.
    const auto [painelNome, painelDados] =
        paineisDoFavorecido(e.banco, e.leiaute == QLatin1String("CNAB 240"));
    if (painelNome.isEmpty())
        return;
    // Name and document are judged by their own panels, so one can be cleared and the other kept.
    // Fields that are already empty are skipped, which avoids writes that change nothing.
    if (!vazio(L("RAZAO_SOCIAL_FAVORECIDO")) && !m.visivel(painelNome))
        m.escreve("RAZAO_SOCIAL_FAVORECIDO", QVariant());
    if (!vazio(L("CNPJ_CPF_FAVORECIDO")) && !m.visivel(painelDados)) {
        m.escreve("TIPO_PESSOA_FAVORECIDO", QVariant());
        m.escreve("CNPJ_CPF_FAVORECIDO", QVariant());
    }
}

} // namespace

bool BancoComListas(int banco) {
    // These four codes must match the cases in LeiauteModalidade that call LeiauteListas. A bank
    // present in one place and not in the other would either lose its applied code or have it set
    // in two places.
    return banco == 41 || banco == 422 || banco == 637 || banco == 756;
}

void GuardaEstados(EstadosControles& guardados, const EstadosControles& novos) {
    // Merges property by property. If a control was stored with a caption and the new state
    // carries visibility alone, the caption survives and the visibility is replaced. Controls that
    // do not occur in the new states are left as they are, and unknown ones are added.
    for (const auto& [nome, estado] : novos) {
        EstadoControle& g = guardados[nome];
        if (estado.visivel)
            g.visivel = estado.visivel;
        if (estado.habilitado)
            g.habilitado = estado.habilitado;
        if (estado.legenda)
            g.legenda = estado.legenda;
        if (estado.editavel)
            g.editavel = estado.editavel;
        if (estado.tamanhoMaximo)
            g.tamanhoMaximo = estado.tamanhoMaximo;
    }
}

Leiaute LeiauteModalidade(const EntradaLeiaute& e) {
    // Collects control states and field writes for one run, starting from the input. The steps are
    // fixed: starting states, the bank's table, the exceptions that depend on the row, and then
    // the party defaults, which look at the resulting visibility.
    Montagem m(e);
    // Both start hidden for every bank. This has to come before the table, because the rules that
    // need them, such as "45" for Bradesco or "01" for Santander, show them again.
    m.define(QStringLiteral("TabPix"), false);
    m.define(QStringLiteral("pnlObservacao"), false);
    const QString codigo = m.linha(QStringLiteral("MODALIDADE_PAGAMENTO")).toString();
    // Defaults for a new row are due when the code changes during insertion. Going from "01" to
    // "11" gives true; running the layout again with "11" as the previous code gives false, so
    // fields edited in between are not overwritten.
    const bool novos = e.insercao && codigo != e.codigoAnterior;
    // An exact, case-sensitive comparison. Any other text selects the PAGFOR table for bank 237.
    const bool cnab240 = e.leiaute == QLatin1String("CNAB 240");
    const auto fgts = fgtsMarcado(m.linha(QStringLiteral("PAGAMENTO_FGTS")));
    switch (e.banco) {
    case 1: {
        // The table sets the fixed part first; the code after it adds what depends on the row and
        // may overrule it.
        m.aplica(tabelaBrasil(), m.regra(tabelaBrasil(), codigo));
        if (codigo == QLatin1String("11")) {
            // The panel follows the checkbox value of the row. Unmarked, the purpose is set to
            // "98"; marked, it is left alone for the user to choose. This happens on every run
            // with "11", not just for new rows.
            m.define(QStringLiteral("pnlFGTSBB"), fgts);
            if (!fgts)
                m.escreve("FINALIDADE_DOC", QStringLiteral("98"));
        }
        break;
    }
    case 33: {
        // The outer page control is set here for Santander alone among the banks handled in this
        // switch.
        m.resultado.ativas.emplace_back(QStringLiteral("PageControl1"), QStringLiteral("TabSantander"));
        m.aplica(tabelaSantander(), m.regra(tabelaSantander(), codigo));
        // No FGTS condition here: "11" writes the purpose on every run, for existing rows too.
        if (codigo == QLatin1String("11"))
            m.escreve("FINALIDADE_DOC", QStringLiteral("98"));
        break;
    }
    case 341:
    case 237: {
        // Bank 237 has two unrelated pages. Without CNAB 240 it uses its own table and leaves the
        // switch at the break below; with it, it goes on to the code shared with Itaú.
        if (e.banco == 237 && !cnab240) {
            m.aplica(tabelaBradesco(), m.regra(tabelaBradesco(), codigo));
            // These two defaults are limited to new rows with a changed code, so a document type
            // or free field chosen later is kept.
            if (novos && codigo == QLatin1String("01"))
                m.escreve("TIPO_DOCUMENTO", QStringLiteral("05"));
            if (novos && codigo == QLatin1String("07"))
                m.escreve("CAMPO_LIVRE", QStringLiteral("C"));
            if (codigo == QLatin1String("30")) {
                const QVariant banco = m.linha(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
                // Shown just when a bank is given and it is not 237 itself: 341 shows the panel,
                // while 237 or an empty field hides it. It is evaluated on every run, because the
                // bank can change while the code stays "30".
                m.define(QStringLiteral("Panel14"), !vazio(banco) && banco.toLongLong() != 237);
            }
            break;
        }
        const bool itau = e.banco == 341;
        const TabelaBanco& t = itau ? tabelaItau() : tabelaBradescoCnab240();
        m.aplica(t, m.regra(t, codigo));
        // Both PIX codes get the same value, which depends on the bank: "20" for Itaú and "01" for
        // Bradesco. It is written on each run, whether the row is new or not.
        if (codigo == QLatin1String("45") || codigo == QLatin1String("47")) {
            // Setting the data-bound PIX purpose group's item writes its value.
            m.escreve("FINALIDADE_DOC", (itau ? paginaItau() : paginaBradescoCnab240()).valorPix);
        }
        break;
    }
    case 356:
        m.aplica(tabelaReal(), m.regra(tabelaReal(), codigo));
        // Same treatment as for Banco do Brasil, with this page's own panel.
        if (codigo == QLatin1String("11")) {
            m.define(QStringLiteral("pnlFGTSReal"), fgts);
            if (!fgts)
                m.escreve("FINALIDADE_DOC", QStringLiteral("98"));
        }
        break;
    case 409:
        m.aplica(tabelaUnibanco(), m.regra(tabelaUnibanco(), codigo));
        break;
    case 745:
        m.aplica(tabelaCitibank(), m.regra(tabelaCitibank(), codigo));
        break;
    // These banks have no table above. Their whole layout, including the applied code, comes from
    // LeiauteListas; the party defaults below still apply to them.
    case 41:
    case 422:
    case 637:
    case 756:
        LeiauteListas(m, e, codigo);
        break;
    default:
        break;
    }
    // Must follow the switch, since it decides by which panels are visible. It also runs for a
    // bank without a case, where just the starting states apply.
    aplicaPadroes(m, e, novos);
    // The list-driven pages set the code themselves, for the launch forms they prepare.
    if (!BancoComListas(e.banco))
        m.resultado.codigoAplicado = e.insercao ? codigo : e.codigoAnterior;
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // result would be copied.
    return std::move(m.resultado);
}

std::vector<std::pair<QString, QVariant>> EscritasModalidadeBrasil(int banco, bool insercao, int item) {
    // The order of the list matters, because a field can occur twice and the later write has to
    // win. Inserting with item 3 yields FINALIDADE_DOC "20" and then "30". Applied in another
    // order, or with the first value kept, the general default would replace the specific one.
    std::vector<std::pair<QString, QVariant>> w;
    if (banco != 1)
        return w;
    const auto escreve = [&](const char* c, const QVariant& v) {
        w.emplace_back(QLatin1String(c), v);
    };
    // These resets come before the item is checked, so they are returned even when no launch form
    // is selected.
    escreve("CODIGO_PARAMETRO_PAG_INSS", QVariant());
    escreve("ID_PARAMETRO_PAGAMENTO_INSS", QVariant());
    if (insercao) {
        escreve("TIPO_PESSOA_FAVORECIDO", QStringLiteral("F"));
        escreve("FINALIDADE_DOC", QStringLiteral("20"));
    }
    const std::vector<FormaLancamento>& formas = FormasLancamento(1);
    // An item of -1 or beyond the list returns the resets, plus the insertion defaults, without a
    // launch form. The check also protects the index used right after it.
    if (item < 0 || item >= static_cast<int>(formas.size()))
        return w;
    // The code is taken from the list by position, and the switch below works on that same
    // position, not on the code. Reordering the Banco do Brasil launch forms means renumbering its
    // cases.
    escreve("MODALIDADE_PAGAMENTO", formas[static_cast<std::size_t>(item)].codigo);
    // Used by the first four items, which clear the contributor. The later ones leave both fields
    // alone.
    const auto semContribuinte = [&] {
        escreve("TIPO_CONTRIBUINTE", QVariant());
        escreve("ID_CONTRIBUINTE", QVariant());
    };
    switch (item) {
    case 0:
        // The first form fixes the bank to 1, the bank this function serves.
        escreve("CODIGO_BANCO_FORNECEDOR", 1);
        semContribuinte();
        break;
    case 1:
        // Account number and digit are reset while bank and agency stay, which is close to the
        // "02" rule of the table, where the account fields are locked and the bank code is open.
        escreve("CONTA_CORRENTE_FORNECEDOR", QString(""));
        escreve("DIGITO_CONTA_FORNECEDOR", QString(""));
        semContribuinte();
        break;
    case 2:
        semContribuinte();
        break;
    case 3:
        // Written for existing rows too, and after the insertion default, which it replaces.
        escreve("FINALIDADE_DOC", QStringLiteral("30"));
        semContribuinte();
        break;
    case 4:
        if (insercao)
            escreve("FINALIDADE_DOC", QStringLiteral("20"));
        break;
    case 5:
        // Clears the whole destination, credit bank included, for a form that does not pay into an
        // account.
        for (const char* c :
             {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR",
              "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
            escreve(c, QVariant());
        break;
    default:
        // Items from 6 up change nothing further on an existing row. When inserting, the purpose
        // becomes "98", overriding the "20" from above, and item 11 also gets its revenue code and
        // a zero accumulated gross revenue.
        if (insercao) {
            escreve("FINALIDADE_DOC", QStringLiteral("98"));
            if (item == 11) {
                escreve("CODIGO_RECEITA_TRIBUTO", QStringLiteral("6106"));
                escreve("VALOR_RECEITA_BRUTA_ACUMULADA", 0);
            }
        }
        break;
    }
    return w;
}

} // namespace banking
