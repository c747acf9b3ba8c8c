// The continuous-form layouts (OndraselKettimar and the Cordaine Continuo, Sephory and Calvenor):
// their pages and call lists against goldens, the item lines of a page and the breaks with the
// carried totals, the observations kept with the last item, the stub line, the plant dispatch of
// companies 4 and 5, and what a failure or a closed preview leaves: nothing delivered, no mark.

#include "NotaDeTeste.h"

#include "platform/text/Format.h"
#include "printing/ExportacoesImpressao.h"
#include "printing/ImprimeNotaEntradaCordaineCalvenor.h"
#include "printing/ImprimeNotaEntradaCordaineContinuo.h"
#include "printing/ImprimeNotaEntradaCordaineMordale.h"
#include "printing/ImprimeNotaEntradaCordaineSephory.h"
#include "printing/ImprimeNotaEntradaCordaineTarnwold.h"
#include "printing/ImprimeNotaEntradaOndraselKettimar.h"

using notateste::kNota;

namespace {

struct Layout {
    const char* golden;
    const char* exportacao;
    printing::RotinaImpressao rotina;
    int primeiraLinha; // the first item line of a page
    int porPagina;     // item lines of a page
    int colunaDescricao;
    int linhaTotais; // the line of the first totals box
    int colunaTotais;
};
const Layout kLayouts[] = {
    {"ondrasel_kettimar", "ex_ImpressaoNotaEntradaOndraselKettimar",
     &printing::ImprimeNotaEntradaOndraselKettimar, 24, 32, 11, 59, 17},
    {"cordaine_continuo", "ex_imprime_nota_entrada_cordaine_continuo",
     &printing::ImprimeNotaEntradaCordaineContinuo, 28, 25, 14, 57, 17},
    {"cordaine_sephory", "ex_imprime_nota_entrada_cordaine_sephory",
     &printing::ImprimeNotaEntradaCordaineSephory, 28, 24, 10, 53, 18},
    {"cordaine_calvenor", "ex_imprime_nota_entrada_cordaine_calvenor",
     &printing::ImprimeNotaEntradaCordaineCalvenor, 26, 25, 14, 52, 19},
};

class FormularioContinuoTest : public notateste::PaginaUnicaTest {
protected:
    int Paginas() const { return int(impressora.UltimoDocumento()->paginas.size()); }
    // The lines of one page (1-based: the list's first entry is empty).
    QStringList Pagina(int pagina) const {
        pageprinter::Documento uma = *impressora.UltimoDocumento();
        uma.paginas = {uma.paginas.at(pagina)};
        return QStringList{QString()} + QString::fromUtf8(pageprinter::PaginasTexto(uma)).split(u'\n');
    }
    void SemObservacoes() { Observacoes(QStringLiteral("NULL")); }
};

// The carried-total lines as printed from column 10.
QString ATransportar(const QString& total) {
    return QString(9, u' ') + QStringLiteral("A TRANSPORTAR....           ") + total;
}
QString DeTransporte(const QString& total) {
    return QString(9, u' ') + QStringLiteral("DE TRANSPORTE....           ") + total;
}

} // namespace

TEST_F(FormularioContinuoTest, PagesAndCallListsMatchTheirGoldens) {
    // One item more than a page holds: the carry-forward line and the asterisks on the first page,
    // the brought-forward line, the last item and the observations on the second.
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.golden);
        SoItens(l.porPagina + 1);
        Desmarca();
        printing::ExecutaExportacao(QLatin1String(l.exportacao), nullptr, &impressora, core::Chave(kNota));
        ASSERT_EQ(Paginas(), 2);
        Goldens(QLatin1String(l.golden), true);
        EXPECT_EQ(Marca(), QStringLiteral("I"));
    }
}

TEST_F(FormularioContinuoTest, AFullPageGoesOnWithTheCarriedTotal) {
    // The fixture's three items are 1.234,50; each further item is 1,00.
    SemObservacoes();
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.golden);
        const int ultimaLinha = l.primeiraLinha + l.porPagina - 1;

        SoItens(l.porPagina); // a full page and no more
        l.rotina(nullptr, impressora, core::Chave(kNota));
        ASSERT_EQ(Paginas(), 1);
        QStringList p1 = Pagina(0);
        EXPECT_EQ(p1[ultimaLinha].mid(l.colunaDescricao - 1, 16), QStringLiteral("ZZ ITEM DE TESTE"));
        EXPECT_EQ(p1[ultimaLinha + 1], QString());
        EXPECT_NE(p1[l.linhaTotais].mid(l.colunaTotais - 1, 8), QString(8, u'*')); // the real totals

        SoItens(l.porPagina + 1);
        l.rotina(nullptr, impressora, core::Chave(kNota));
        ASSERT_EQ(Paginas(), 2);
        p1 = Pagina(0);
        const QStringList p2 = Pagina(1);
        const QString total = text::FormatFloat(QStringLiteral("##,###,##0.00"),
                                                core::Decimal::FromString(QStringLiteral("1231.50")) +
                                                    core::Decimal(l.porPagina));
        EXPECT_EQ(p1[ultimaLinha + 1], ATransportar(total));
        EXPECT_EQ(p1[l.linhaTotais].mid(l.colunaTotais - 1, 8), QString(8, u'*'));
        EXPECT_EQ(p2[l.primeiraLinha], DeTransporte(total));
        EXPECT_EQ(p2[l.primeiraLinha + 1].mid(l.colunaDescricao - 1, 16), QStringLiteral("ZZ ITEM DE TESTE"));
        EXPECT_EQ(p2[l.primeiraLinha + 2], QString());
        EXPECT_NE(p2[l.linhaTotais].mid(l.colunaTotais - 1, 8), QString(8, u'*'));
        // Every page repeats the header.
        EXPECT_TRUE(p2.join(u'\n').contains(QStringLiteral("ACOUGUE BOI BOM LTDA")));

        // A continued page holds the brought-forward line and one item less than the first.
        SoItens(2 * l.porPagina - 1);
        l.rotina(nullptr, impressora, core::Chave(kNota));
        EXPECT_EQ(Paginas(), 2);
        SoItens(2 * l.porPagina);
        l.rotina(nullptr, impressora, core::Chave(kNota));
        EXPECT_EQ(Paginas(), 3);
    }
}

TEST_F(FormularioContinuoTest, TheLastItemMovesWithTheObservations) {
    // An observation of 200 characters is two lines of 130.
    Observacoes(QStringLiteral("repeat('a', 130) || repeat('b', 70)"));
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.golden);
        const int colunaObservacao = QLatin1String(l.golden) == QLatin1String("cordaine_sephory") ? 10 : 11;

        // Two lines below the last item still fit on the page.
        SoItens(l.porPagina - 2);
        l.rotina(nullptr, impressora, core::Chave(kNota));
        ASSERT_EQ(Paginas(), 1);
        QStringList p1 = Pagina(0);
        const int ultimoItem = l.primeiraLinha + l.porPagina - 3;
        EXPECT_EQ(p1[ultimoItem + 1], QString(colunaObservacao - 1, u' ') + QString(130, u'a'));
        EXPECT_EQ(p1[ultimoItem + 2], QString(colunaObservacao - 1, u' ') + QString(70, u'b'));

        // One item more: the last item and both lines go on to the next page.
        SoItens(l.porPagina - 1);
        l.rotina(nullptr, impressora, core::Chave(kNota));
        ASSERT_EQ(Paginas(), 2);
        p1 = Pagina(0);
        const QStringList p2 = Pagina(1);
        EXPECT_TRUE(p1[ultimoItem + 1].startsWith(ATransportar({})));
        EXPECT_FALSE(p1.join(u'\n').contains(QStringLiteral("aaaa")));
        EXPECT_TRUE(p2[l.primeiraLinha].startsWith(DeTransporte({})));
        EXPECT_EQ(p2[l.primeiraLinha + 1].mid(l.colunaDescricao - 1, 16), QStringLiteral("ZZ ITEM DE TESTE"));
        EXPECT_EQ(p2[l.primeiraLinha + 2].trimmed(), QString(130, u'a'));
        EXPECT_EQ(p2[l.primeiraLinha + 3].trimmed(), QString(70, u'b'));
    }
}

TEST_F(FormularioContinuoTest, TheStubLineCarriesTheNumberOnEveryPageAndTheTotalOnTheLast) {
    SoItens(33);
    printing::ImprimeNotaEntradaOndraselKettimar(nullptr, impressora, core::Chave(kNota));
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(Pagina(0)[83], QString(146, u' ') + QStringLiteral("004567"));
    const QString stub = Pagina(1)[83];
    EXPECT_EQ(stub.mid(34, 65).trimmed(), QStringLiteral("Cliente:  00008765 - ACOUGUE BOI BOM LTDA"));
    EXPECT_EQ(stub.mid(99),
              QStringLiteral("Valor Total: 1.300,00").leftJustified(47) + QStringLiteral("004567"));
    // The client's text is cut to 60 characters, the label included.
    Sql(QStringLiteral("UPDATE xelpa_ven.entidade SET nome = repeat('N', 70) WHERE id_entidade = 91002"));
    printing::ImprimeNotaEntradaOndraselKettimar(nullptr, impressora, core::Chave(kNota));
    EXPECT_EQ(Pagina(1)[83].mid(34, 65),
              QStringLiteral("Cliente:  00008765 - ").leftJustified(60, u'N') + QString(5, u' '));

    // Without items: the header, the totals and the stub, no item line and no observation.
    SoItens(0);
    printing::ImprimeNotaEntradaOndraselKettimar(nullptr, impressora, core::Chave(kNota));
    ASSERT_EQ(Paginas(), 1);
    const QStringList p = Pagina(0);
    for (int linha = 24; linha <= 56; ++linha)
        EXPECT_EQ(p[linha], QString()) << linha;
    EXPECT_EQ(p[59].mid(144), QStringLiteral("  1.234,50"));
    EXPECT_TRUE(p[83].contains(QStringLiteral("Valor Total: 1.300,00")));
}

TEST_F(FormularioContinuoTest, CompaniesFourAndFivePrintThroughTheirPlantsLayouts) {
    printing::ImprimeNotaEntradaCordaineTarnwold(nullptr, impressora, core::Chave(kNota));
    const QByteArray tarnwold = Chamadas();
    printing::ImprimeNotaEntradaCordaineMordale(nullptr, impressora, core::Chave(kNota));
    const QByteArray mordale = Chamadas();
    auto semHora = [](const QByteArray& b) {
        return QString::fromUtf8(b).replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")), {});
    };

    const struct {
        int empresa;
        const QByteArray& chamadas;
    } casos[] = {{4, tarnwold}, {5, mordale}};
    for (const auto& c : casos) {
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET codigo_empresa = %1").arg(c.empresa));
        for (const Layout& l : kLayouts) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(l.golden)).arg(c.empresa).toStdString());
            Desmarca();
            const int antes = impressora.Entregues();
            if (QLatin1String(l.golden) == QLatin1String("ondrasel_kettimar")) {
                // This form has no plants of its own: it prints every company itself.
                l.rotina(nullptr, impressora, core::Chave(kNota));
                EXPECT_EQ(impressora.UltimoDocumento()->colunas, 165);
            } else {
                EXPECT_THROW(printing::ExecutaExportacao(QLatin1String(l.exportacao), nullptr, &impressora,
                                                         core::Chave(kNota)),
                             core::EAbort);
                EXPECT_EQ(semHora(Chamadas()), semHora(c.chamadas));
            }
            EXPECT_EQ(impressora.Entregues(), antes + 1); // printed once
            EXPECT_EQ(Marca(), QStringLiteral("I"));
        }
    }
}

TEST_F(FormularioContinuoTest, AFailureDiscardsThePagesAndLeavesTheInvoiceUnmarked) {
    // A failure once every page of a long invoice was composed (the printer's set-up dialog, shown
    // before the delivery, fails): none of the pages reaches the printer.
    SoItens(70);
    impressora.Tag = 0;
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.golden);
        Desmarca();
        modals.Drive(QStringLiteral("RDprintSetup"),
                     [](QDialog&) { throw core::Exception(QStringLiteral("Impressora indisponível.")); });
        EXPECT_THROW(l.rotina(nullptr, impressora, core::Chave(kNota)), core::Exception);
        EXPECT_EQ(impressora.Entregues(), 0);
        EXPECT_FALSE(impressora.Aberto());
        EXPECT_TRUE(Marca().isEmpty());
    }

    // The items cannot be read once the header was placed: nothing reaches the printer, no set-up
    // dialog is shown for a print that failed, and the invoice stays unmarked.
    Sql(QStringLiteral("ALTER TABLE xelpa_mat.item_entrada RENAME COLUMN detalhes TO detalhes_fora"));
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.golden);
        EXPECT_THROW(l.rotina(nullptr, impressora, core::Chave(kNota)), core::Exception);
        EXPECT_EQ(impressora.Entregues(), 0);
        EXPECT_FALSE(impressora.Aberto());
        EXPECT_TRUE(Marca().isEmpty());
    }
    EXPECT_EQ(impressora.Tag, 0);
}

TEST_F(FormularioContinuoTest, APreviewClosedWithoutPrintingMarksNothing) {
    // The caller's printer shows the preview first: closed, nothing was delivered; printed from
    // the preview, the invoice is marked.
    impressora.Destino = pageprinter::TRDprint::Saida::Impressora;
    impressora.OpcoesPreview.Preview = true;
    for (const bool imprime : {false, true}) {
        SCOPED_TRACE(imprime);
        Desmarca();
        modals.Drive(QStringLiteral("RDprintPreview"), [imprime](QDialog& preview) {
            if (imprime)
                preview.accept();
            else
                preview.reject();
        });
        printing::ImprimeNotaEntradaCordaineContinuo(nullptr, impressora, core::Chave(kNota));
        EXPECT_EQ(impressora.Entregues(), imprime ? 1 : 0);
        EXPECT_FALSE(impressora.Aberto());
        EXPECT_EQ(Marca(), imprime ? QStringLiteral("I") : QString());
    }
}

TEST_F(FormularioContinuoTest, AFailedCompanyReadIsReportedAndThePrintGoesOn) {
    // The invoice's first read fails (a row policy that refuses it once, under a role that
    // policies bind); the print goes on without a company, so company 4 is no longer sent to its plant.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET codigo_empresa = 4"));
    Sql(QStringLiteral("DO $$ BEGIN CREATE ROLE impressao_teste NOLOGIN; "
                       "EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
    // The application's role: its rights and its row policies, the policy of this test added.
    Sql(QStringLiteral("GRANT xelpa_user TO impressao_teste"));
    Sql(QStringLiteral("CREATE SEQUENCE public.leituras_nota START 2"));
    Sql(QStringLiteral("GRANT ALL ON SEQUENCE public.leituras_nota TO impressao_teste"));
    Sql(QStringLiteral(
        "CREATE FUNCTION public.recusa_primeira_leitura() RETURNS boolean LANGUAGE plpgsql AS $$ "
        "BEGIN IF nextval('public.leituras_nota') = 1 THEN RAISE EXCEPTION 'leitura recusada'; "
        "END IF; RETURN true; END $$"));
    Sql(QStringLiteral("ALTER TABLE xelpa_mat.nota_entrada ENABLE ROW LEVEL SECURITY"));
    Sql(QStringLiteral(
        "CREATE POLICY uma_recusa ON xelpa_mat.nota_entrada USING (public.recusa_primeira_leitura())"));
    Sql(QStringLiteral("SET ROLE impressao_teste"));

    for (const char* nome : {"cordaine_continuo", "ondrasel_kettimar"}) {
        SCOPED_TRACE(nome);
        const Layout& l = *std::find_if(std::begin(kLayouts), std::end(kLayouts), [&](const Layout& x) {
            return QLatin1String(x.golden) == QLatin1String(nome);
        });
        Desmarca();
        Sql(QStringLiteral("SELECT setval('public.leituras_nota', 1, false)"));
        dialogs.Expect(QStringLiteral("Nota Fiscal não encontrada para impressão."),
                       [](const ui::Message& m) {
                           EXPECT_EQ(m.caption, QStringLiteral(".:: Advertência ::."));
                           return int(ui::mrOk);
                       });
        l.rotina(nullptr, impressora, core::Chave(kNota));
        EXPECT_EQ(impressora.UltimoDocumento()->colunas,
                  QLatin1String(nome) == QLatin1String("cordaine_continuo") ? 160 : 165);
        EXPECT_EQ(Marca(), QStringLiteral("I"));
    }
}
