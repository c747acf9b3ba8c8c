// The cost distribution of a payable on the demo installation: the sum check, the rights, the lock
// on the lines of invoices that keep their distribution, the unified chart's cost object, the
// lines made by the database kept pending until the editor's save, and the tab and line dialog as
// a clerk sees them.
#include "payables/PortaEditorNota.h"
#include "payables/Titulo_Pagar_Detalhe/AbaCustoTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/DistribuicaoTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using payables::AbaCustoTituloPagar;
using payables::AcaoDistribuicao;
using payables::ConfereRateio;
using payables::ContextoEditorTitulo;
using payables::DistribuicaoTituloPagar;
using payables::RecusaTitulo;

// Amounts are written as text, so no double literal stands between a cent in a test and the
// Decimal that is compared.
core::Decimal Dec(const char* texto) {
    return core::Decimal::FromString(texto);
}

// Each row gives the payable's value, the sum of its lines and the expected refusal. Against
// 100.00, sums of 100.004 and 99.996 both read 100.00 with two decimals and pass, while 99.99 is a
// cent off and is refused. The message names the sum first, although the call takes the value
// first.
TEST(ConfereRateioTest, TheLinesAddUpWhenBothReadTheSameWithTwoDecimals) {
    struct Caso {
        const char* valor;
        const char* soma;
        const char* recusa; // "" passes
    };
    const Caso casos[] = {
        {"100.00", "100.00", ""},
        {"100.00", "100.004", ""},
        {"100.00", "99.996", ""},
        {"100.00", "99.99",
         "O total do rateio custo ( 99,99 ) não confere com o \r\nvalor do título ( 100,00 ) !"},
        {"100.00", "100.01",
         "O total do rateio custo ( 100,01 ) não confere com o \r\nvalor do título ( 100,00 ) !"},
        {"1234567.89", "0",
         "O total do rateio custo ( 0,00 ) não confere com o \r\nvalor do título ( 1.234.567,89 ) !"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ConfereRateio(Dec(c.valor), Dec(c.soma)), QString::fromUtf8(c.recusa))
            << c.valor << " / " << c.soma;
}

// The refusal of running `acao`, "" when it passes.
QString RecusaDe(const std::function<void()>& acao) {
    // Only RecusaTitulo counts as a refusal. Any other exception leaves this helper and fails the
    // test, so a broken query cannot be mistaken for a pass. A refusal with an empty message would
    // read as a pass, however.
    try {
        acao();
    } catch (const RecusaTitulo& r) {
        return r.Message();
    }
    return {};
}

// Compared as a whole text, so the tests can tell the invoice's refusal from a refusal made for
// another reason.
const QString kRecusaDaNota = QStringLiteral(
    "Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de "
    "Entrada, é necessário ajustar a Distribuição Financeira da Nota!");

// The tests share one payable, its list form and the tab opened on it. Settings and rights are
// changed first and Abre is called afterwards, because opening reads part of the configuration.
// Linhas(), Dist() and Titulo() may be used only once the forms exist.
class DistribuicaoTituloPagarTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // query below would still run.
        if (IsSkipped())
            return;
        // Takes the lowest key among the open invoice payables of company 1 with at least two
        // distribution lines. Two are needed because tests compare the first line with the last
        // and delete one while another stays.
        m_titulo = Conta(QStringLiteral(
            "SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t"
            "  JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = t.sequencial_nota_entrada"
            " WHERE t.origem = 'M' AND n.origem = 'M' AND t.data_baixa IS NULL AND t.codigo_empresa = 1"
            "   AND (SELECT count(*) FROM xelpa_fin.custo_titulo_pagar c"
            "         WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar) >= 2"));
        ASSERT_GT(m_titulo, 0);
    }
    void TearDown() override {
        // The tab goes first. It is a child of the page, so destroying the page earlier would
        // delete the tab and leave m_aba to delete it a second time. The list outlives both
        // because the context they were given points to it.
        m_aba.reset();
        m_pagina.reset();
        m_lista.reset();
        DemoTest::TearDown();
    }

    // The payable open as the editor opens it: the list form on it, in edit, and the tab.
    void Abre(int titulo, bool edita = true) {
        // An ASSERT in this helper ends only the helper, not the test that called it. To open
        // again within one test, reset m_aba first.
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        m_lista = std::make_unique<payables::TF_Titulo_Pagar>();
        m_lista->AbreTitulo(titulo);
        ASSERT_FALSE(m_lista->Q_TituloPagar->IsEmpty());
        if (edita)
            m_lista->Q_TituloPagar->Edit();
        // The context keeps plain pointers to the list and, below, to the page. The fixture owns
        // both, so they must stay alive as long as the tab uses them.
        contexto.lista = m_lista.get();
        contexto.AtivaOuDesativa = true;
        // Read from the database at each opening, so a test that changes plano_contas_unificado
        // must do so before it calls Abre.
        contexto.plano_contas_unificado =
            Scalar("SELECT plano_contas_unificado FROM xelpa.config_xelpa").toInt();
        m_pagina = std::make_unique<QWidget>();
        m_pagina->setLayout(new QVBoxLayout);
        contexto.editor = m_pagina.get();
        m_aba = std::make_unique<AbaCustoTituloPagar>(contexto, m_pagina.get());
        m_pagina->layout()->addWidget(m_aba.get());
        m_aba->Abre();
    }
    // The reference belongs to the current tab and is no longer valid once m_aba is reset or
    // replaced.
    DistribuicaoTituloPagar& Dist() { return m_aba->Distribuicao(); }
    db::Query& Linhas() { return *Dist().Q_Custo_Titulo_Pagar; }
    db::DataSet& Titulo() { return *m_lista->Q_TituloPagar; }
    // The payable's lines as stored: key, commitment, cost object, value.
    QString Guardadas(int titulo) {
        // Queries the table rather than the tab's dataset, so pending changes do not appear. A
        // line with key 7, commitment 31106, cost object 2 and value 50.00 reads 7:31106:2:50.00.
        // The order by key makes two readings comparable, and a line without a cost object shows 0
        // instead of turning its whole text into NULL.
        return Scalar(
            QStringLiteral("SELECT string_agg(id_custo_titulo_pagar || ':' || codigo_empenho || ':' ||"
                           " coalesce(codigo_objeto_custo, 0) || ':' || valor, ';'"
                           " ORDER BY id_custo_titulo_pagar) FROM xelpa_fin.custo_titulo_pagar"
                           " WHERE sequencial_titulo_pagar = %1")
                .arg(titulo));
    }
    QString ValorGuardado(int titulo) {
        // Returned as text, which is enough to see that nothing changed. A comparison with a
        // computed amount has to parse it first, since the number of decimals may differ.
        return Scalar(
            QStringLiteral("SELECT valor FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = %1")
                .arg(titulo));
    }
    // The invoice of the payable entered on the day the setting names (`dias` after it).
    void DataDaNota(int titulo, int dias) {
        // Returns to the user that logged in before writing the setting. This matters from the
        // second round of a loop on, when the Sessao call of the previous Abre has already taken
        // place.
        Sql("RESET SESSION AUTHORIZATION");
        // The value is an SQL expression, so the database works out the date from the invoice
        // itself. The cast drops the time of day: with `dias` 0 the setting is the entry day, with
        // 1 the day after, with -30 thirty days before.
        Config(QStringLiteral("data_sistema_custo_ne"),
               QStringLiteral(
                   "(SELECT CAST(n.data_entrada AS date) + %1 FROM xelpa_mat.nota_entrada n JOIN"
                   " xelpa_fin.titulo_pagar t ON t.sequencial_nota_entrada = n.sequencial_nota_entrada"
                   " WHERE t.sequencial_titulo_pagar = %2)")
                   .arg(dias)
                   .arg(titulo));
    }

    ContextoEditorTitulo contexto;
    int m_titulo = 0;
    // Declared in this order so that implicit destruction, which runs backwards, also removes the
    // tab, then the page, then the list.
    std::unique_ptr<payables::TF_Titulo_Pagar> m_lista;
    std::unique_ptr<QWidget> m_pagina;
    std::unique_ptr<AbaCustoTituloPagar> m_aba;
};

TEST_F(DistribuicaoTituloPagarTest, WithoutTheEmployeesRightEveryActionIsRefusedNamingIt) {
    Sql("UPDATE xelpa_rh.funcionario SET permite_excluir_distrib_fin = 0 WHERE username = 'XELPA_DEMO'");
    Abre(m_titulo);
    // A second distribution over the same context, built with false, throws its refusal, so
    // RecusaDe can read the text. The tab's own object answers with a dialog instead, as the
    // button loop below checks.
    DistribuicaoTituloPagar headless(contexto, false);
    for (auto [acao, palavra] :
         {std::pair{AcaoDistribuicao::Adicionar, "adicionar"},
          std::pair{AcaoDistribuicao::Alterar, "alterar"}, std::pair{AcaoDistribuicao::Excluir, "excluir"}})
        EXPECT_EQ(RecusaDe([&] { headless.VerificaPermissaoDistribuicao(acao); }),
                  QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira !")
                      .arg(QLatin1String(palavra)));

    // On screen the tab's buttons show it and open nothing.
    const int antes = Linhas().RecordCount();
    for (auto [botao, palavra] : {std::pair{"b_adiciona", "adicionar"}, std::pair{"b_modifica", "alterar"},
                                  std::pair{"b_exclui", "excluir"}}) {
        // Registered before the click, because the message appears while the click is still being
        // handled.
        dialogs.Expect(QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira !")
                           .arg(QLatin1String(palavra)));
        testsupport::Clica(*m_aba, QLatin1String(botao));
    }
    // The count shows that no line was added or deleted, and Alterada that no change is waiting to
    // be saved either.
    EXPECT_EQ(Linhas().RecordCount(), antes);
    EXPECT_FALSE(Dist().Alterada());
}

TEST_F(DistribuicaoTituloPagarTest, AnApprovedPayableNeedsTheRightToChangeItsDistribution) {
    Config(QStringLiteral("aprovacao_pagamento"), QStringLiteral("1"));
    Sql("UPDATE xelpa_rh.funcionario SET alterar_distribuicao = 0 WHERE username = 'XELPA_DEMO'");
    Abre(m_titulo);
    DistribuicaoTituloPagar headless(contexto, false);
    // Set on the record in edit and never saved. That the answer differs between "A" and "N" shows
    // that the check reads the open record, not the stored row.
    Titulo().FieldByName(QStringLiteral("SITUACAO_APROVACAO")).SetAsString(QStringLiteral("A"));
    EXPECT_EQ(RecusaDe([&] { headless.VerificaPermissaoDistribuicao(AcaoDistribuicao::Excluir); }),
              QStringLiteral("Usuário não possui permissão para excluir a Distribuição Financeira de Títulos "
                             "Aprovados ou Vistados !"));
    Titulo().FieldByName(QStringLiteral("SITUACAO_APROVACAO")).SetAsString(QStringLiteral("N"));
    EXPECT_EQ(RecusaDe([&] { headless.VerificaPermissaoDistribuicao(AcaoDistribuicao::Excluir); }),
              QString());
}

TEST_F(DistribuicaoTituloPagarTest, InvoiceLinesFromTheBoundaryDayOnAreNeitherAddedNorDeletedNorRedirected) {
    struct Caso {
        int dias; // the setting this many days after the invoice's entry
        bool travada;
    };
    // The lock holds when the invoice was entered on or after the day in the setting. Offset 0 is
    // that very day and locks, -30 puts the setting well before the entry and locks, and 1 puts it
    // a day after the entry and leaves the lines free.
    for (const Caso c : {Caso{0, true}, Caso{-30, true}, Caso{1, false}}) {
        DataDaNota(m_titulo, c.dias);
        Abre(m_titulo);
        DistribuicaoTituloPagar linhas(contexto, false);
        linhas.Abre();
        db::Query& q = *linhas.Q_Custo_Titulo_Pagar;
        ASSERT_GE(q.RecordCount(), 2);
        EXPECT_EQ(linhas.DistribuicaoPelaNota(), c.travada) << c.dias;

        // Value, observation and history change.
        q.First();
        q.Edit();
        // Taking 1 from a line leaves the distribution short of the payable's value, and the post
        // must still pass: the total is not checked line by line.
        q.FieldByName(QStringLiteral("VALOR"))
            .SetAsBCD(q.FieldByName(QStringLiteral("VALOR")).AsBCD() - Dec("1"));
        q.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("ajuste"));
        EXPECT_EQ(RecusaDe([&] { q.Post(); }), QString()) << c.dias;

        // Another commitment (the next line's) is refused while the invoice keeps the distribution.
        q.Last();
        // Commitment and cost object are copied together, so the changed line receives a pair that
        // already exists on another line.
        const QVariant outro = q.FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value();
        const QVariant outroObjeto = q.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value();
        q.First();
        q.Edit();
        q.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(outro);
        q.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(outroObjeto);
        const QString mudanca = RecusaDe([&] { q.Post(); });
        // When the lines are free, another rule may still refuse this change, so only the
        // invoice's message is ruled out. The delete and the append below must then pass with no
        // message at all.
        if (c.travada)
            EXPECT_EQ(mudanca, kRecusaDaNota) << c.dias;
        else
            EXPECT_NE(mudanca, kRecusaDaNota) << c.dias;
        // A refused post leaves the record in edit. It is cancelled so that the delete below
        // starts from a line at rest.
        if (q.State() != db::DataSetState::Browse)
            q.Cancel();

        EXPECT_EQ(RecusaDe([&] { q.Delete(); }), c.travada ? kRecusaDaNota : QString()) << c.dias;
        q.Append();
        q.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(outro);
        q.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(outroObjeto);
        const QString nova = RecusaDe([&] { q.Post(); });
        if (c.travada)
            EXPECT_EQ(nova, kRecusaDaNota) << c.dias;
        else
            EXPECT_EQ(nova, QString()) << c.dias;
        // The next Abre replaces the page, which would delete this tab as its child while m_aba
        // still owned it.
        m_aba.reset();
    }
}

TEST_F(DistribuicaoTituloPagarTest, ANewLineProposesWhatIsLeftToDistribute) {
    // Without a date in the setting the invoice does not lock the lines, so the delete below is
    // accepted.
    Config(QStringLiteral("data_sistema_custo_ne"), QStringLiteral("NULL"));
    Abre(m_titulo);
    db::Query& q = Linhas();
    q.First();
    const core::Decimal primeira = q.FieldByName(QStringLiteral("VALOR")).AsBCD();
    q.Delete();
    q.Append();
    // Holds because the stored lines add up to the payable's value. With lines of 60 and 40 on a
    // payable of 100, deleting the 60 leaves 100 - 40 = 60, which the new line proposes.
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).AsBCD(), primeira);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsInteger(), m_titulo);
    q.Cancel();
}

TEST_F(DistribuicaoTituloPagarTest,
       TheUnifiedChartFillsAndLocksTheOnlyCostObjectAndClearsItWithoutACostCentre) {
    // Must come before Abre, which copies this flag into the context given to the tab.
    Config(QStringLiteral("plano_contas_unificado"), QStringLiteral("1"));
    Config(QStringLiteral("data_sistema_custo_ne"), QStringLiteral("NULL"));
    // 31103 has a cost centre and one cost object (4); 31109 loses its cost centre.
    Sql("UPDATE xelpa_fis.conta_contabil SET possui_centro_custo = 0 WHERE conta = '31109'");
    Abre(m_titulo);
    auto* dialogo = m_aba->F_Titulo_Pagar_Detalhe_Custo();
    struct Caso {
        const char* conta;
        const char* objeto; // "" none
        bool livre;
    };
    for (const Caso c : {Caso{"31103", "4", false}, Caso{"31109", "", false}, Caso{"31106", "", true}}) {
        // The callback is registered before the click on b_adiciona, since that click opens the
        // modal dialog and returns only after it closes.
        modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](QDialog&) {
            // Object 13 is typed first so that the effect of the account can be seen: it becomes 4
            // for 31103 and is emptied for 31109 and 31106. Only 31106 leaves the field open for
            // another choice.
            testsupport::Digita(*dialogo, QStringLiteral("DBEdit2"), QStringLiteral("13"));
            testsupport::Digita(*dialogo, QStringLiteral("DBEdit3"), QLatin1String(c.conta));
            // Moving the focus takes it off the account field, and processEvents lets whatever
            // that sets off finish before the checks.
            dialogo->DBMemo1->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(dialogo->DBEdit2->text(), QLatin1String(c.objeto)) << c.conta;
            EXPECT_EQ(dialogo->DBEdit2->isReadOnly(), !c.livre) << c.conta;
            EXPECT_EQ(dialogo->b_objeto->isEnabled(), c.livre) << c.conta;
            EXPECT_EQ(dialogo->Label_Empenho->text(), QStringLiteral("Conta Contábil"));
            // Answering No drops the typed line, so the next account starts from a new one.
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            testsupport::Clica(*dialogo, QStringLiteral("B_Sair"));
        });
        testsupport::Clica(*m_aba, QStringLiteral("b_adiciona"));
    }
    // This test does not show the page itself, so the question is whether the panel would be
    // visible along with it.
    EXPECT_TRUE(m_aba->Panel12->isVisibleTo(m_pagina.get()));
    EXPECT_EQ(m_aba->DBGrid1->ColumnCaption(2), QStringLiteral("Conta Contábil"));
}

TEST_F(DistribuicaoTituloPagarTest, ARegenerationIsPendingAndDroppingItLeavesTheDatabaseAsItWas) {
    Abre(m_titulo);
    const QString linhas = Guardadas(m_titulo);
    const QString valor = ValorGuardado(m_titulo);
    db::Field& v = Titulo().FieldByName(QStringLiteral("VALOR"));
    v.SetAsBCD(v.AsBCD() + Dec("10.00"));
    m_aba->GeraCustoTituloPagar();

    // The lines follow the new value, in the pending changes only.
    core::Decimal soma;
    // Walks the pending lines, not the stored ones. Their sum has to equal the raised value
    // exactly, while the two SQL readings below still give the old state.
    for (Linhas().First(); !Linhas().Eof(); Linhas().Next())
        soma = soma + Linhas().FieldByName(QStringLiteral("VALOR")).AsBCD();
    EXPECT_EQ(soma, v.AsBCD());
    EXPECT_TRUE(m_aba->Alterada());
    EXPECT_EQ(Guardadas(m_titulo), linhas);
    EXPECT_EQ(ValorGuardado(m_titulo), valor);

    // "No" on close.
    m_aba->Cancela();
    // The lines and the payable's value sit in separate datasets, so cancelling the tab does not
    // undo the raised value. The payable has to be cancelled as well.
    Titulo().Cancel();
    Titulo().CancelUpdates();
    EXPECT_FALSE(m_aba->Alterada());
    EXPECT_EQ(Guardadas(m_titulo), linhas);
    EXPECT_EQ(ValorGuardado(m_titulo), valor);
}

TEST_F(DistribuicaoTituloPagarTest, TheSaveWritesThePayableAndItsLinesTogetherAndARefusedSaveNeither) {
    Abre(m_titulo);
    const QString linhas = Guardadas(m_titulo);
    const QString valor = ValorGuardado(m_titulo);
    db::Field& v = Titulo().FieldByName(QStringLiteral("VALOR"));
    const core::Decimal novo = v.AsBCD() + Dec("10.00");
    v.SetAsBCD(novo);
    m_aba->GeraCustoTituloPagar();

    // Refused inside the save: the species requires the lines to add up, and a line lost a cent.
    Sql("UPDATE xelpa_fin.especie_titulo SET obrigatorio_rateio_custo_pagar = 1");
    Linhas().First();
    Linhas().Edit();
    // This refers to the dataset's field, not to one line's value, so it follows the current
    // record. That is why First() is called again before the cent is put back.
    db::Field& primeira = Linhas().FieldByName(QStringLiteral("VALOR"));
    primeira.SetAsBCD(primeira.AsBCD() - Dec("0.01"));
    Linhas().Post();
    // The expected text comes from ConfereRateio itself, because the amounts depend on the demo
    // payable.
    dialogs.Expect(ConfereRateio(novo, novo - Dec("0.01")));
    // The payable is written first, then its lines, and the total is checked last, inside the
    // unit. The exception from that check therefore takes back both writes, as the readings below
    // confirm.
    EXPECT_ANY_THROW(db::UnitOfWork::Run([&](db::UnitOfWork& unit) {
        unit.Apply(Titulo());
        m_aba->Grava();
        m_aba->Verifica_Rateio();
    }));
    EXPECT_EQ(Guardadas(m_titulo), linhas);
    EXPECT_EQ(ValorGuardado(m_titulo), valor);
    EXPECT_TRUE(m_aba->Alterada()) << "the refused save keeps what the clerk did";

    // The clerk puts the cent back and saves.
    Linhas().First();
    Linhas().Edit();
    primeira.SetAsBCD(primeira.AsBCD() + Dec("0.01"));
    Linhas().Post();
    db::UnitOfWork::Run([&](db::UnitOfWork& unit) {
        unit.Apply(Titulo());
        m_aba->Grava();
        m_aba->Verifica_Rateio();
    });
    // Parsed before comparing, so that a different number of decimals in the stored text does not
    // matter.
    EXPECT_EQ(Dec(ValorGuardado(m_titulo).toLatin1().constData()), novo);
    EXPECT_EQ(Dec(Scalar(QStringLiteral("SELECT sum(valor) FROM xelpa_fin.custo_titulo_pagar WHERE "
                                        "sequencial_titulo_pagar = %1")
                             .arg(m_titulo))
                      .toLatin1()
                      .constData()),
              novo);
    EXPECT_NE(Guardadas(m_titulo), linhas);
    EXPECT_FALSE(m_aba->Alterada());
}

TEST_F(DistribuicaoTituloPagarTest, TheDialogsSaveKeepsTheLinePendingAndRefusesAnEmptyCode) {
    Abre(m_titulo);
    const QString linhas = Guardadas(m_titulo);
    auto* dialogo = m_aba->F_Titulo_Pagar_Detalhe_Custo();
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](QDialog&) {
        testsupport::Digita(*dialogo, QStringLiteral("DBEdit1"), QStringLiteral("100,00"));
        // The clerk empties the code.
        testsupport::Digita(*dialogo, QStringLiteral("DBEdit3"), QString());
        QTest::keyClick(dialogo->DBEdit3, Qt::Key_Backspace);
        dialogs.Expect(QStringLiteral("Cadastre um empenho válido!"));
        // The refusal must leave the dialog open with the line still in edit, which is why leaving
        // it afterwards asks whether to save.
        testsupport::Clica(*dialogo, QStringLiteral("B_Grava"));
        EXPECT_TRUE(dialogo->isVisible()) << "the refused save keeps the dialog open";
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        testsupport::Clica(*dialogo, QStringLiteral("B_Sair"));
    });
    testsupport::Clica(*m_aba, QStringLiteral("b_modifica"));
    EXPECT_FALSE(m_aba->Alterada()) << "No drops that line's change";

    // The same dialog is driven again, this time with the code untouched. Its save closes it and
    // changes only the pending line: 100,00 typed with a comma becomes 100.00 in the dataset.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](QDialog&) {
        testsupport::Digita(*dialogo, QStringLiteral("DBEdit1"), QStringLiteral("100,00"));
        dialogo->DBMemo1->setFocus();
        QApplication::processEvents();
        testsupport::Clica(*dialogo, QStringLiteral("B_Grava"));
    });
    testsupport::Clica(*m_aba, QStringLiteral("b_modifica"));
    EXPECT_EQ(Linhas().FieldByName(QStringLiteral("VALOR")).AsBCD(), Dec("100.00"));
    EXPECT_TRUE(m_aba->Alterada());
    EXPECT_EQ(Guardadas(m_titulo), linhas) << "the line waits for the editor's save";
}

TEST_F(DistribuicaoTituloPagarTest, TheLinesOfANewPayableTakeTheKeyItGetsAtItsPost) {
    const int nota =
        Conta("SELECT min(sequencial_nota_entrada) FROM xelpa_mat.nota_entrada WHERE situacao = 'A'"
              " AND codigo_fornecedor IS NOT NULL AND valor_total > 0 AND codigo_empresa = 2");
    ASSERT_GT(nota, 0);
    // Gives the user each species not already assigned. The NOT EXISTS keeps existing assignments
    // from being inserted twice.
    Sql("INSERT INTO xelpa_fin.especie_titulo_usuario (id_especie_titulo, usuario)"
        " SELECT e.sequencial_especie_titulo, 'XELPA_DEMO' FROM xelpa_fin.especie_titulo e"
        " WHERE NOT EXISTS (SELECT 1 FROM xelpa_fin.especie_titulo_usuario u"
        " WHERE u.id_especie_titulo = e.sequencial_especie_titulo AND u.usuario = 'XELPA_DEMO')");
    // The invoice leaves its payables' distribution free.
    Config(QStringLiteral("data_sistema_custo_ne"), QStringLiteral("NULL"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    db::Query cabecalho;
    cabecalho.SQL().SetText(
        QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                       " CODIGO_CLIENTE, DATA_ENTRADA, VALOR_TOTAL, NOTA_ENTRADA,"
                       " SEQUENCIAL_CATEGORIA_ENTRADA, ESPECIE FROM XELPA_MAT.NOTA_ENTRADA"
                       " WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
            .arg(nota));
    cabecalho.Open();
    // The lambda holds a reference to `cabecalho`, a local query, so it must not stay registered
    // after this test.
    payables::DefinePortaEditorNota({[&cabecalho] {
        return static_cast<db::DataSet*>(&cabecalho);
    }});
    // Clears the registration on every way out, including an ASSERT that returns early. Declared
    // after `cabecalho`, it is destroyed first, while the query still exists.
    struct Porta {
        ~Porta() { payables::DefinePortaEditorNota({}); }
    } porta;

    // The payable the invoice editor adds, with the tab open on it before its post.
    m_lista = std::make_unique<payables::TF_Titulo_Pagar>();
    m_lista->AbreTitulo(1);
    Titulo().Insert();
    Titulo()
        .FieldByName(QStringLiteral("DATA_VENCIMENTO"))
        .SetAsDateTime(QDateTime(QDate::currentDate().addDays(30), QTime(0, 0)));
    // The steps of Abre are repeated by hand because Abre opens a stored payable and edits it.
    // Here an inserted one, still without its final key, has to be current when the tab opens.
    contexto.lista = m_lista.get();
    contexto.AtivaOuDesativa = true;
    m_pagina = std::make_unique<QWidget>();
    contexto.editor = m_pagina.get();
    m_aba = std::make_unique<AbaCustoTituloPagar>(contexto, m_pagina.get());
    m_aba->Abre();
    db::Query& q = Linhas();
    q.Append();
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).AsBCD(),
              Titulo().FieldByName(QStringLiteral("VALOR")).AsBCD())
        << "a payable without lines proposes its whole value";
    q.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(31106);
    q.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetAsInteger(2);
    q.Post();

    // The key is given at the post.
    const int chave = Conta("SELECT nextval('xelpa_fin.sq_titulo_pagar')");
    Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetAsInteger(chave);
    db::UnitOfWork::Run([&](db::UnitOfWork& unit) {
        // The payable goes first, so that its row and key exist when Grava writes the lines that
        // refer to them.
        unit.Apply(Titulo());
        m_aba->Grava();
    });
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.custo_titulo_pagar WHERE "
                                   "sequencial_titulo_pagar = %1 AND codigo_empenho = 31106")
                        .arg(chave)),
              1);
    EXPECT_FALSE(m_aba->Alterada());
}

TEST_F(DistribuicaoTituloPagarTest, AnApportionmentTableFillsWhatIsLeftInThePendingLines) {
    Config(QStringLiteral("data_sistema_custo_ne"), QStringLiteral("NULL"));
    Sql("INSERT INTO xelpa_ger.tabela_rateio (id_tabela_rateio, descricao) VALUES (900, 'RATEIO "
        "MANUTENÇÃO')");
    // The two shares add up to exactly 100 but do not divide evenly: on 100.00 they come to
    // 33.333333 and 66.666667. The test thus also shows that rounding loses no cent of the total.
    Sql("INSERT INTO xelpa_ger.tabela_rateio_item (id_tabela_rateio_item, id_tabela_rateio, codigo_empenho,"
        " codigo_objeto_custo, percentual) VALUES (9001, 900, 31106, 2, 33.333333), (9002, 900, 31106, 9, "
        "66.666667)");
    Abre(m_titulo);
    const QString linhas = Guardadas(m_titulo);
    db::Query& q = Linhas();
    const int antes = q.RecordCount();
    // Removing each line leaves the payable's whole value to distribute, so the sum of the lines
    // made from the table can be compared with it directly.
    while (!q.IsEmpty())
        q.Delete();
    Dist().IncluiTabelaRateio(core::Chave(900));
    core::Decimal soma;
    for (q.First(); !q.Eof(); q.Next())
        soma = soma + q.FieldByName(QStringLiteral("VALOR")).AsBCD();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(soma, Titulo().FieldByName(QStringLiteral("VALOR")).AsBCD());
    EXPECT_EQ(Dist().ADistribuir(), core::Decimal());
    EXPECT_EQ(Guardadas(m_titulo), linhas) << "pending until the editor's save";
    m_aba->Cancela();
    // Cancelling removes the two new lines and also brings back those deleted above, which were
    // only pending.
    EXPECT_EQ(q.RecordCount(), antes);
    EXPECT_FALSE(m_aba->Alterada());
}

TEST_F(DistribuicaoTituloPagarTest, PicturesOfTheTabAndTheLineDialog) {
    Config(QStringLiteral("data_sistema_custo_ne"), QStringLiteral("NULL"));
    Abre(m_titulo);
    m_pagina->resize(1300, 520);
    testsupport::MostraAtiva(*m_pagina);
    // Checks only that the picture could be written. It is not compared with an earlier one.
    EXPECT_TRUE(testsupport::SavePicture(*m_pagina, QStringLiteral("payables"),
                                         QStringLiteral("aba_distribuicao_1366x768.png")));
    auto* dialogo = m_aba->F_Titulo_Pagar_Detalhe_Custo();
    // The picture has to be taken inside the callback, while the dialog is open. Nothing was
    // typed, so no question about saving is expected on leaving.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](QDialog&) {
        EXPECT_TRUE(testsupport::SavePicture(*dialogo, QStringLiteral("payables"),
                                             QStringLiteral("dialogo_custo_1366x768.png")));
        testsupport::Clica(*dialogo, QStringLiteral("B_Sair"));
    });
    testsupport::Clica(*m_aba, QStringLiteral("b_modifica"));
}

} // namespace
