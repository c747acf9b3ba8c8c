// Which controls of the payable editor may be changed: the rules as a table over origin, approval
// state, the approval switch, a closed invoice and replication; their application to a form by
// object name; and the situation read from the demo database for a payable with a payment.
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/ControlesTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "support/DemoFixture.h"

#include <QAction>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using payables::ControlesTitulo;
using payables::ModoTitulo;
using payables::RegrasControlesTitulo;
using payables::SituacaoTitulo;

// The state a control ends with: 1 enabled, 0 disabled, -1 no rule named it.
int Habilitado(const ControlesTitulo& c, const char* nome) {
    const auto it = c.estados.find(QLatin1String(nome));
    if (it == c.estados.end() || !it->second.habilitado)
        return -1;
    return *it->second.habilitado ? 1 : 0;
}
int Visivel(const ControlesTitulo& c, const char* nome) {
    const auto it = c.estados.find(QLatin1String(nome));
    if (it == c.estados.end() || !it->second.visivel)
        return -1;
    return *it->second.visivel ? 1 : 0;
}
bool SomenteLeitura(const ControlesTitulo& c, const char* nome) {
    const auto it = c.estados.find(QLatin1String(nome));
    return it != c.estados.end() && it->second.somenteLeitura.value_or(false);
}

struct Caso {
    const char* nome;
    const char* origem;
    const char* aprovacao;
    bool chaveAprovacao;
    bool notaFechada;
    bool replicacao;
    // Expected: species, number, value, supplier, currency, company enabled; TabSheet6 shown; the
    // areas locked (-1 where no rule names the control).
    int especie, numero, valor, fornecedor, moeda, empresa, aba;
    bool bloqueado;
};

class RegrasControlesTest : public ::testing::TestWithParam<Caso> {};

TEST_P(RegrasControlesTest, GivesTheStatesOfTheTable) {
    const Caso& k = GetParam();
    SituacaoTitulo s;
    s.origem = QLatin1String(k.origem);
    s.situacaoAprovacao = QLatin1String(k.aprovacao);
    s.aprovacaoPagamento = k.chaveAprovacao;
    s.notaEntradaFechada = k.notaFechada;
    s.replicacaoDados = k.replicacao;
    const ControlesTitulo c = RegrasControlesTitulo(s);
    EXPECT_EQ(Habilitado(c, "DBEdit15"), k.especie);
    EXPECT_EQ(Habilitado(c, "DBEdit1"), k.numero);
    EXPECT_EQ(Habilitado(c, "DBEdit7"), k.valor);
    EXPECT_EQ(Habilitado(c, "DBEdit2"), k.fornecedor);
    EXPECT_EQ(Habilitado(c, "DBEdit4"), k.moeda);
    EXPECT_EQ(Habilitado(c, "DBEdit20"), k.empresa);
    EXPECT_EQ(Visivel(c, "TabSheet6"), k.aba);
    EXPECT_EQ(!c.bloqueados.empty(), k.bloqueado);
}

// Edited payables (AtivaOuDesativa True), no payment.
const Caso kCasos[] = {
    // Without the approval switch the approval state changes nothing: the edit keeps the currency
    // and the company, and leaves species, value and supplier as the form has them.
    {"DespesaSemChave", "D", "A", false, false, false, -1, 1, -1, -1, 1, 1, -1, false},
    // Pending approval: the header may change.
    {"DespesaPendente", "D", "N", true, false, false, 1, 1, 1, 1, 1, 1, 0, false},
    {"NotaPendente", "M", "N", true, false, false, 1, 1, 1, 0, 1, 0, 1, false},
    // Approved: only the number (the edit opens the currency again).
    {"DespesaAprovada", "D", "A", true, false, false, 0, 1, 0, 0, 1, 1, 1, false},
    {"DespesaVistada", "D", "V", true, false, false, 0, 1, 0, 0, 1, 1, 1, false},
    // An approved forecast keeps species, number and value.
    {"PrevisaoAprovada", "P", "A", true, false, false, 1, 1, 1, -1, 1, 1, 0, false},
    // Replication locks the company of a stored payable, whatever the approval.
    {"DespesaReplicada", "D", "N", true, false, true, 1, 1, 1, 1, 1, 0, 0, false},
    {"DespesaReplicadaSemChave", "D", "", false, false, true, -1, 1, -1, -1, 1, 0, -1, false},
    // A closed invoice locks both areas: no rule reopens the header.
    {"NotaFechada", "M", "A", true, true, false, -1, -1, -1, 0, -1, 0, 1, true},
    {"NotaFechadaSemChave", "M", "", false, true, true, -1, -1, -1, 0, -1, 0, -1, true},
    // An advance keeps its supplier; a payroll payable keeps everything.
    {"Adiantamento", "A", "N", true, false, false, 1, 1, 1, 0, 1, 1, 1, false},
    {"Folha", "L", "N", true, false, false, 0, 0, 0, 0, 0, 0, 0, false},
    {"Contrato", "T", "A", true, false, false, 0, 1, 0, 0, 1, 1, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Casos, RegrasControlesTest, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nome); });

// Over every combination of origin, approval state, switch, closed invoice and replication: what
// must hold whatever the other inputs are.
TEST(RegrasControles, HoldOverEveryCombination) {
    for (const char* origem : {"M", "T", "A", "D", "P", "O", "L"})
        for (const char* aprovacao : {"", "N", "V", "A", "R"})
            for (bool chave : {false, true})
                for (bool fechada : {false, true})
                    for (bool replicacao : {false, true})
                        for (ModoTitulo modo : {ModoTitulo::Edicao, ModoTitulo::Insercao})
                            for (bool baixas : {false, true}) {
                                SituacaoTitulo s;
                                s.modo = modo;
                                s.origem = QLatin1String(origem);
                                s.situacaoAprovacao = QLatin1String(aprovacao);
                                s.aprovacaoPagamento = chave;
                                s.notaEntradaFechada = fechada;
                                s.replicacaoDados = replicacao;
                                s.temBaixas = baixas;
                                const ControlesTitulo c = RegrasControlesTitulo(s);
                                const std::string caso =
                                    std::string(origem) + "/" + aprovacao + "/" + (chave ? "chave" : "-") +
                                    (fechada ? "/fechada" : "") + (replicacao ? "/replicacao" : "") +
                                    (modo == ModoTitulo::Insercao ? "/novo" : "") + (baixas ? "/baixas" : "");
                                SCOPED_TRACE(caso);
                                // A payable with payments never changes its currency.
                                if (baixas) {
                                    EXPECT_NE(Habilitado(c, "DBEdit4"), 1);
                                }
                                // A closed invoice: the areas are locked, only the two "Modifica"
                                // buttons are opened again.
                                EXPECT_EQ(!c.bloqueados.empty(), fechada);
                                if (fechada) {
                                    EXPECT_EQ(Habilitado(c, "b_modifica"), 1);
                                    EXPECT_EQ(Habilitado(c, "SpeedButton2"), 1);
                                    // A forecast pending or vistado may still become an expense.
                                    if (std::string(origem) != "P") {
                                        EXPECT_EQ(Habilitado(c, "b_adiciona"), 0);
                                    }
                                    EXPECT_EQ(Habilitado(c, "SpeedButton3"), 0);
                                    EXPECT_EQ(Habilitado(c, "b_parcela"), 0);
                                    EXPECT_NE(Habilitado(c, "TessumDBCalcEdit4"), 1);
                                }
                                // The company of a stored payable under replication stays locked;
                                // a new one is writable unless its origin or invoice fixes it.
                                if (replicacao && modo == ModoTitulo::Edicao) {
                                    EXPECT_NE(Habilitado(c, "DBEdit20"), 1);
                                }
                                if (modo == ModoTitulo::Insercao && !fechada &&
                                    std::string("ML").find(origem) == std::string::npos) {
                                    EXPECT_EQ(Habilitado(c, "DBEdit20"), 1);
                                    EXPECT_FALSE(SomenteLeitura(c, "DBEdit20"));
                                }
                                // The advance item is never offered; conversion only to a conversion.
                                EXPECT_NE(Habilitado(c, "RG_Origem_2"), 1);
                                if (std::string(origem) != "O") {
                                    EXPECT_NE(Habilitado(c, "RG_Origem_5"), 1);
                                }
                                // A payroll payable: the electronic-payment memo stays writable.
                                if (std::string(origem) == "L" && !fechada) {
                                    EXPECT_EQ(Habilitado(c, "DBEdit1"), 0);
                                    EXPECT_EQ(Habilitado(c, "DBDateEdit3"), 0);
                                    EXPECT_FALSE(SomenteLeitura(c, "edmObservacaoPagEletronico"));
                                }
                            }
}

TEST(RegrasControles, ViewOnlyLocksTheHeaderAndTheMemos) {
    SituacaoTitulo s;
    s.modo = ModoTitulo::Consulta;
    s.ativaOuDesativa = false;
    s.origem = QStringLiteral("D");
    s.situacaoAprovacao = QStringLiteral("A");
    s.aprovacaoPagamento = true;
    s.alterarDistribuicao = true;
    ControlesTitulo c = RegrasControlesTitulo(s);
    for (const char* n :
         {"DBEdit1", "DBEdit4", "DBEdit7", "DBEdit15", "DBEdit2", "DBDateEdit3", "B_Novo", "Novo1"})
        EXPECT_EQ(Habilitado(c, n), 0) << n;
    EXPECT_TRUE(SomenteLeitura(c, "edmObservacao"));
    // The user's right keeps the distribution open on an approved payable.
    EXPECT_TRUE(c.alteraDistribuicao);
    EXPECT_EQ(Habilitado(c, "b_adiciona"), 1);
    s.alterarDistribuicao = false;
    c = RegrasControlesTitulo(s);
    EXPECT_FALSE(c.alteraDistribuicao);
    EXPECT_EQ(Habilitado(c, "b_adiciona"), 0);
}

TEST(RegrasControles, AForecastMayBecomeAnExpenseOnly) {
    SituacaoTitulo s;
    s.origem = QStringLiteral("P");
    s.situacaoAprovacao = QStringLiteral("V");
    const ControlesTitulo c = RegrasControlesTitulo(s);
    EXPECT_EQ(Habilitado(c, "RG_Origem"), 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Habilitado(c, QStringLiteral("RG_Origem_%1").arg(i).toLatin1().constData()), i == 3 ? 1 : 0)
            << i;
}

TEST(RegrasControles, TheEmissionDateFollowsTheListForm) {
    EXPECT_EQ(*payables::RegrasDataEmissao(true).at(QStringLiteral("DBDateEdit1")).habilitado, true);
    EXPECT_EQ(*payables::RegrasDataEmissao(false).at(QStringLiteral("DBDateEdit1")).habilitado, false);
    SituacaoTitulo s;
    s.habilitaDataEmissao = true;
    EXPECT_EQ(Habilitado(RegrasControlesTitulo(s), "DBDateEdit1"), 1);
}

// A form with some of the editor's controls: names it lacks are skipped, tab pages are hidden as
// tabs, the lock of a closed invoice leaves the "Modifica" buttons usable.
TEST(AplicaControles, SetsTheControlsFoundByName) {
    QWidget form;
    auto* panel = new QWidget(&form);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* moeda = new ui::DBEdit(panel);
    moeda->setObjectName(QStringLiteral("DBEdit4"));
    auto* origem = new ui::DBRadioGroup(panel);
    origem->setObjectName(QStringLiteral("RG_Origem"));
    origem->SetItems(
        {QStringLiteral("Notas de Entradas"), QStringLiteral("Contratos"), QStringLiteral("Adiantamento")},
        {QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("A")});
    auto* paginas = new QTabWidget(&form);
    paginas->setObjectName(QStringLiteral("PageControl1"));
    auto* nota = new QWidget;
    nota->setObjectName(QStringLiteral("TabSheet6"));
    paginas->addTab(new QWidget, QStringLiteral("Documento"));
    paginas->addTab(nota, QStringLiteral("Nota Entrada"));
    auto* modifica = new QToolButton(nota);
    modifica->setObjectName(QStringLiteral("b_modifica"));
    auto* adiciona = new QToolButton(nota);
    adiciona->setObjectName(QStringLiteral("b_adiciona"));
    auto* novo = new QAction(&form);
    novo->setObjectName(QStringLiteral("Novo1"));
    novo->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));

    SituacaoTitulo s;
    s.origem = QStringLiteral("T");
    s.temBaixas = true;
    payables::AplicaControles(form, RegrasControlesTitulo(s));
    EXPECT_FALSE(moeda->isEnabled());
    EXPECT_FALSE(origem->Button(2)->isEnabled());
    EXPECT_TRUE(origem->Button(1)->isEnabled());
    EXPECT_FALSE(novo->isVisible());
    EXPECT_TRUE(novo->shortcut().isEmpty());
    EXPECT_TRUE(paginas->isTabVisible(1));

    s.origem = QStringLiteral("D");
    s.situacaoAprovacao = QStringLiteral("N");
    s.aprovacaoPagamento = true;
    s.notaEntradaFechada = true;
    payables::AplicaControles(form, RegrasControlesTitulo(s));
    EXPECT_FALSE(paginas->isTabVisible(1));
    EXPECT_TRUE(moeda->isReadOnly());
    EXPECT_TRUE(modifica->isEnabled());
    EXPECT_FALSE(adiciona->isEnabled());
    // Colour by state: a locked field takes the button face.
    EXPECT_NE(moeda->palette().color(QPalette::Base), QColor(Qt::white));
}

class SituacaoTituloTest : public registro::DemoTest {};

// The situation read for a demo payable with a payment: the currency is locked by the rules.
TEST_F(SituacaoTituloTest, APayableWithAPaymentKeepsItsCurrency) {
    Config(QStringLiteral("aprovacao_pagamento"), QStringLiteral("1"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    const int pago =
        Conta("SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t"
              " WHERE t.data_baixa IS NULL AND t.codigo_empresa = 1 AND EXISTS (SELECT 1 FROM"
              " xelpa_fin.pagamento_titulo p WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar)");
    const int semPagamento =
        Conta("SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t"
              " WHERE t.data_baixa IS NULL AND t.codigo_empresa = 1 AND NOT EXISTS (SELECT 1"
              " FROM xelpa_fin.pagamento_titulo p"
              " WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar)");
    ASSERT_GT(pago, 0);
    ASSERT_GT(semPagamento, 0);
    for (const auto& [chave, baixas] : {std::pair{pago, true}, std::pair{semPagamento, false}}) {
        payables::TF_Titulo_Pagar lista;
        lista.AbreTitulo(chave);
        lista.Q_TituloPagar->Edit();
        payables::ContextoEditorTitulo contexto;
        contexto.lista = &lista;
        contexto.AtivaOuDesativa = true;
        const SituacaoTitulo s = payables::LeSituacaoTitulo(contexto);
        EXPECT_EQ(s.temBaixas, baixas) << chave;
        EXPECT_TRUE(s.aprovacaoPagamento);
        EXPECT_EQ(s.modo, ModoTitulo::Edicao);
        QWidget form;
        auto* moeda = new ui::DBEdit(&form);
        moeda->setObjectName(QStringLiteral("DBEdit4"));
        payables::AtivaDesativaControle(form, contexto);
        EXPECT_EQ(moeda->isEnabled(), !baixas) << chave;
        lista.Q_TituloPagar->Cancel();
    }
}

} // namespace
