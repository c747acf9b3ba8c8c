// The one-page layouts Lutebrin, Pemrose, Wendrix, Tolvane and Quenby: pages and call lists against
// goldens, company 3 handed to Velquist, limits, the client and carrier taken from the calling
// register, the type mark by the sales parameters and the zeros Quenby prints.

#include "NotaDeTeste.h"

#include "printing/ExportacoesImpressao.h"
#include "printing/ImprimeNotaEntradaLutebrin.h"
#include "printing/ImprimeNotaEntradaPemrose.h"
#include "printing/ImprimeNotaEntradaQuenby.h"
#include "printing/ImprimeNotaEntradaTolvane.h"
#include "printing/ImprimeNotaEntradaVelquist.h"
#include "printing/ImprimeNotaEntradaWendrix.h"
#include "printing/NumeracaoNotaPropria.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"

using notateste::kNota;

namespace {

class LayoutsUmaPaginaTest : public notateste::PaginaUnicaTest {
protected:
    // Quenby's set-up dialog at the start of every print, confirmed.
    void SetupDeQuenby() {
        modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) { d.accept(); });
    }
};

} // namespace

TEST_F(LayoutsUmaPaginaTest, PagesAndCallListsMatchTheirGoldens) {
    const char* nomes[] = {"lutebrin", "pemrose", "wendrix", "tolvane", "quenby"};
    for (const char* nome : nomes) {
        SCOPED_TRACE(nome);
        Desmarca();
        const QString exportacao = QLatin1String(nome) == QLatin1String("pemrose")
                                       ? QStringLiteral("ex_ImprimeNotaEntradaPemrose")
                                       : QStringLiteral("ex_imprime_nota_entrada_") + QLatin1String(nome);
        if (QLatin1String(nome) == QLatin1String("quenby"))
            SetupDeQuenby();
        printing::ExecutaExportacao(exportacao, nullptr, &impressora, core::Chave(kNota));
        Goldens(QLatin1String(nome));
        EXPECT_EQ(Marca(), QStringLiteral("I"));
    }
}

TEST_F(LayoutsUmaPaginaTest, ACancelledSetupDialogPrintsAndMarksNothing) {
    // Every layout that shows the printer's set-up dialog, on a printer object that has not shown
    // it yet; Quenby's dialog at the start of the print is cancelled too. The self-numbering
    // layouts are the list's (their set-up: Vastrel's tests); Pollenar shows none.
    const QStringList semSetup{QStringLiteral("ex_imprime_nota_entrada_yselmor"),
                               QStringLiteral("ex_ImprimeNotaEntradaYselmorNovo"),
                               QStringLiteral("ex_imprime_nota_entrada_vastrel"),
                               QStringLiteral("ex_imprime_nota_entrada_pollenar")};
    for (const printing::ExportacaoImpressao& e : printing::TabelaExportacoes()) {
        // The guides and certificates print from their own dialog.
        if (semSetup.contains(e.exportacao) || e.tipo != printing::TipoImpressao::NotaEntrada)
            continue;
        SCOPED_TRACE(e.exportacao.toStdString());
        Desmarca();
        impressora.Tag = 0;
        modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) { d.reject(); });
        EXPECT_THROW(printing::ExecutaExportacao(e.exportacao, nullptr, &impressora, core::Chave(kNota)),
                     core::EAbort);
        EXPECT_EQ(impressora.Entregues(), 0);
        EXPECT_FALSE(impressora.Aberto());
        EXPECT_TRUE(Marca().isEmpty());
        EXPECT_EQ(impressora.Tag, 0); // the next print asks again
    }
    // Quenby's second dialog (the object's first), cancelled after the first was confirmed.
    modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) { d.accept(); });
    modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) { d.reject(); });
    EXPECT_THROW(printing::ImprimeNotaEntradaQuenby(nullptr, impressora, core::Chave(kNota)), core::EAbort);
    EXPECT_EQ(impressora.Entregues(), 0);
    EXPECT_TRUE(Marca().isEmpty());
}

TEST_F(LayoutsUmaPaginaTest, CompanyThreeComesOutAsVelquistAndIsMarkedOnce) {
    printing::ImprimeNotaEntradaVelquist(nullptr, impressora, core::Chave(kNota));
    const QByteArray velquist = pageprinter::PaginasTexto(*impressora.UltimoDocumento());
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET codigo_empresa = 3, uso_interno = NULL"));
    ContaMarcas();
    int marcas = 0;
    for (const char* exportacao : {"ex_imprime_nota_entrada_lutebrin", "ex_ImprimeNotaEntradaPemrose"}) {
        SCOPED_TRACE(exportacao);
        const int antes = impressora.Entregues();
        EXPECT_THROW(
            printing::ExecutaExportacao(QLatin1String(exportacao), nullptr, &impressora, core::Chave(kNota)),
            core::EAbort);
        EXPECT_EQ(impressora.Entregues(), antes + 1);
        EXPECT_EQ(pageprinter::PaginasTexto(*impressora.UltimoDocumento()), velquist);
        EXPECT_EQ(Marcas(), ++marcas);
    }
    // Refused by Velquist: nothing printed or marked, and still the silent abort.
    SoItens(21);
    dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
    EXPECT_THROW(printing::ImprimeNotaEntradaLutebrin(nullptr, impressora, core::Chave(kNota)), core::EAbort);
    EXPECT_EQ(Marcas(), marcas);
}

TEST_F(LayoutsUmaPaginaTest, LutebrinAndPemroseCountItemsAndObservationPieces) {
    const struct {
        printing::RotinaImpressao rotina;
        int itens;
        const char* observacoes;
        bool imprime;
    } casos[] = {
        {&printing::ImprimeNotaEntradaLutebrin, 20, "NULL", true},
        {&printing::ImprimeNotaEntradaLutebrin, 20, "'x'", false},
        {&printing::ImprimeNotaEntradaPemrose, 20, "NULL", true},
        {&printing::ImprimeNotaEntradaPemrose, 18, "repeat('x', 267)", false},
        {&printing::ImprimeNotaEntradaPemrose, 17, "repeat('x', 267)", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.itens).arg(QLatin1String(c.observacoes)).toStdString());
        SoItens(c.itens);
        Observacoes(QLatin1String(c.observacoes));
        Desmarca();
        if (c.imprime) {
            c.rotina(nullptr, impressora, core::Chave(kNota));
            EXPECT_EQ(Marca(), QStringLiteral("I"));
            continue;
        }
        dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
        EXPECT_THROW(c.rotina(nullptr, impressora, core::Chave(kNota)), core::EAbort);
        EXPECT_TRUE(Marca().isEmpty());
    }
}

TEST_F(LayoutsUmaPaginaTest, LutebrinLeavesALineBetweenItemsAndObservations) {
    SoItens(9);
    Observacoes(QStringLiteral("repeat('o', 140)"));
    printing::ImprimeNotaEntradaLutebrin(nullptr, impressora, core::Chave(kNota));
    const QStringList linhas = Linhas();
    EXPECT_TRUE(linhas[29].startsWith(QString(11, u' ') + QStringLiteral("91003")));
    EXPECT_TRUE(linhas[37].startsWith(QString(11, u' ') + QStringLiteral("91004")));
    EXPECT_EQ(linhas[38], QString());
    EXPECT_EQ(linhas[39], QString(21, u' ') + QString(133, u'o'));
    EXPECT_EQ(linhas[40], QString(21, u' ') + QString(7, u'o'));
}

TEST_F(LayoutsUmaPaginaTest, WendrixAndTolvaneItemLimits) {
    const struct {
        printing::RotinaImpressao rotina;
        int itens;
        bool imprime;
    } casos[] = {
        {&printing::ImprimeNotaEntradaWendrix, 11, true},
        {&printing::ImprimeNotaEntradaWendrix, 12, false},
        {&printing::ImprimeNotaEntradaTolvane, 20, true},
        {&printing::ImprimeNotaEntradaTolvane, 21, false},
    };
    // Observations are not counted as items.
    Observacoes(QStringLiteral("'primeira' || chr(10) || 'segunda'"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.itens);
        SoItens(c.itens);
        Desmarca();
        if (c.imprime) {
            c.rotina(nullptr, impressora, core::Chave(kNota));
            EXPECT_EQ(Marca(), QStringLiteral("I"));
            continue;
        }
        dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
        EXPECT_THROW(c.rotina(nullptr, impressora, core::Chave(kNota)), core::EAbort);
        EXPECT_TRUE(Marca().isEmpty());
    }
    // Wendrix: eleven items on lines 25 to 35, the observation's lines whole below them.
    SoItens(11);
    printing::ImprimeNotaEntradaWendrix(nullptr, impressora, core::Chave(kNota));
    const QStringList linhas = Linhas();
    EXPECT_FALSE(linhas[35].trimmed().isEmpty());
    EXPECT_EQ(linhas[36], QString(7, u' ') + QStringLiteral("primeira"));
    EXPECT_EQ(linhas[37], QString(7, u' ') + QStringLiteral("segunda"));
}

TEST_F(LayoutsUmaPaginaTest, ObservationLinesThatWouldReachTheTotalsAreRefused) {
    // Wendrix, 11 items (25 to 35): lines 36 to 46 are free for the observations, the totals on 47.
    SoItens(11);
    Observacoes(QStringLiteral("(SELECT string_agg('linha ' || g, chr(10)) FROM generate_series(1, 11) g)"));
    printing::ImprimeNotaEntradaWendrix(nullptr, impressora, core::Chave(kNota));
    EXPECT_EQ(Linhas()[46], QString(7, u' ') + QStringLiteral("linha 11"));
    Desmarca();
    Observacoes(QStringLiteral("(SELECT string_agg('linha ' || g, chr(10)) FROM generate_series(1, 12) g)"));
    dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
    EXPECT_THROW(printing::ImprimeNotaEntradaWendrix(nullptr, impressora, core::Chave(kNota)), core::EAbort);
    EXPECT_TRUE(Marca().isEmpty());
}

TEST_F(LayoutsUmaPaginaTest, ClientAndCarrierComeFromTheCallingRegistersRow) {
    // The calling list's current invoice row: another client, no carrier.
    struct Lista : QObject, printing::ListaEmImpressao {
        printing::NotaEmImpressao nota;
        printing::NotaEmImpressao& NotaImpressa() override { return nota; }
    } lista;
    auto* q = new db::Query(&lista);
    q->setObjectName(QStringLiteral("Q_Nota_Entrada"));
    lista.nota.Q_Nota_Entrada = q;
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, inscricao_estadual, "
        "cep, uf, cidade) VALUES (91002, 'IMPORTADORA DO EXTERIOR', '', 'ISENTO', '00000', 'EX', "
        "'MONTEVIDEU')"));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_transportadora = NULL"));
    q->SQL().Add(
        QStringLiteral("SELECT sequencial_nota_entrada, 91002 codigo_cliente, "
                       "CAST(NULL AS numeric) sequencial_transportadora FROM xelpa_mat.nota_entrada"));
    q->Open();

    // Without a carrier row 0 nothing is printed or marked, and the clerk is told why.
    for (auto* rotina : {&printing::ImprimeNotaEntradaTolvane, &printing::ImprimeNotaEntradaWendrix}) {
        dialogs.Expect(
            QStringLiteral("A nota 4567 não possui transportadora e não há transportadora de "
                           "código 0 cadastrada. Informe a transportadora da nota para imprimi-la."));
        EXPECT_THROW(rotina(&lista, impressora, core::Chave(kNota)), core::EAbort);
        EXPECT_EQ(impressora.Entregues(), 0);
        EXPECT_TRUE(Marca().isEmpty());
    }

    // With carrier row 0 it is the invoice's carrier; a client in "EX" prints no state,
    // registration or postal code.
    Sql(QStringLiteral("INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social) "
                       "VALUES (0, 'RETIRA NO LOCAL')"));
    printing::ImprimeNotaEntradaTolvane(&lista, impressora, core::Chave(kNota));
    const QStringList linhas = Linhas();
    EXPECT_EQ(linhas[15].left(24), QStringLiteral(" IMPORTADORA DO EXTERIOR"));
    EXPECT_EQ(linhas[17].mid(129).trimmed(), QStringLiteral("05/03/2026 14:30:00"));
    EXPECT_EQ(linhas[20], QStringLiteral(" MONTEVIDEU"));
    EXPECT_TRUE(linhas[67].startsWith(QStringLiteral(" RETIRA NO LOCAL")));
    EXPECT_EQ(Marca(), QStringLiteral("I"));

    // A caller that is not the register (the host), even one holding a query of that name: the
    // invoice's own client.
    printing::ImprimeNotaEntradaTolvane(nullptr, impressora, core::Chave(kNota));
    EXPECT_TRUE(Linhas()[15].startsWith(QStringLiteral(" ACOUGUE BOI BOM LTDA")));
    QObject outro;
    q->setParent(&outro);
    printing::ImprimeNotaEntradaTolvane(&outro, impressora, core::Chave(kNota));
    EXPECT_TRUE(Linhas()[15].startsWith(QStringLiteral(" ACOUGUE BOI BOM LTDA")));
    q->setParent(&lista);
}

TEST_F(LayoutsUmaPaginaTest, QuenbyTypeMarkByTheSalesParameters) {
    const struct {
        const char* sql;
        bool marca;
    } casos[] = {
        {"UPDATE xelpa_ven.parametros SET imprime_tipo_nota = 2", true},
        {"UPDATE xelpa_ven.parametros SET imprime_tipo_nota = 3", true},
        {"UPDATE xelpa_ven.parametros SET imprime_tipo_nota = 1", false},
        {"UPDATE xelpa_ven.parametros SET imprime_tipo_nota = NULL", false},
        {"DELETE FROM xelpa_ven.parametros", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        Sql(QLatin1String(c.sql));
        SetupDeQuenby();
        printing::ImprimeNotaEntradaQuenby(nullptr, impressora, core::Chave(kNota));
        EXPECT_EQ(Linhas()[8].mid(118, 2), c.marca ? QStringLiteral("XX") : QString());
    }
}

TEST_F(LayoutsUmaPaginaTest, QuenbyPrintsZerosPayablesAndThirteenItems) {
    SetupDeQuenby();
    printing::ImprimeNotaEntradaQuenby(nullptr, impressora, core::Chave(kNota));
    QStringList linhas = Linhas();
    // Every payable on line 24, nothing between two.
    EXPECT_EQ(linhas[24],
              QString(8, u' ') + QStringLiteral("4567/1 - 01/04/2026 - 650,004567/2 - 01/05/2026 - 650,00"));
    // The item with quantity 0: zeros in its quantity, value and rate boxes.
    EXPECT_EQ(linhas[28].mid(109), QStringLiteral("000") + QString(9, u' ') + QStringLiteral("      0,00") +
                                       QString(16, u' ') + QStringLiteral("    221,75 0,00"));

    // Payables that pass the page's width continue on the next line, never off the paper.
    Titulos(7);
    SetupDeQuenby();
    printing::ImprimeNotaEntradaQuenby(nullptr, impressora, core::Chave(kNota));
    linhas = Linhas();
    EXPECT_LE(linhas[24].size(), 170);
    EXPECT_TRUE(linhas[25].startsWith(QString(8, u' ') + QStringLiteral("4567/")));
    EXPECT_TRUE(linhas[28].startsWith(QStringLiteral("     91003")));

    Titulos(0);
    SoItens(13);
    SetupDeQuenby();
    printing::ImprimeNotaEntradaQuenby(nullptr, impressora, core::Chave(kNota));
    linhas = Linhas();
    EXPECT_EQ(linhas[24], QString());
    EXPECT_TRUE(linhas[40].startsWith(QStringLiteral("     91004")));
    SoItens(14);
    Desmarca();
    SetupDeQuenby();
    dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
    EXPECT_THROW(printing::ImprimeNotaEntradaQuenby(nullptr, impressora, core::Chave(kNota)), core::EAbort);
    EXPECT_TRUE(Marca().isEmpty());
}
