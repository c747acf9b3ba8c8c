// The delivery receipts of the console: the choice dialog, the chunks of 13 items with the totals on
// the last one and two copies each, the stub list, and the documents refused while the others are
// still produced.
#include "edocs/ConsoleSimuladoTest.h"
#include "edocs/eDoc/U_eDoc_Impressao_Comprovantes.h"
#include "edocs/eDoc/U_eDoc_Impressao_Recibos.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/report/Render.h"
#include "support/TestOutput.h"

using namespace edocs;
using namespace edocstest;

namespace {

class ComprovantesTest : public ConsoleSimuladoTest {
protected:
    void SetUp() override {
        ConsoleSimuladoTest::SetUp();
        // The base SetUp may have skipped the test, and the inserts below must not run then.
        if (IsSkipped())
            return;
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES "
            "(77, 77, 'Frigorífico Alfa', '11.222.333/0001-81')"));
        // Creates 27 items of 10 KG at 2.50, which is 25.00 each and 675.00 in all. The total
        // expected in the report's footer comes from these numbers.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.item_nota (id_item_nota, id_nota_fiscal, codigo_produto, descricao, "
            "unidade_medida, quantidade, quantidade_volumes, valor_unitario) "
            "SELECT 880100 + g, 8801, 'P' || g, 'Corte bovino ' || g, 'KG', 10, 1, 2.5 "
            "FROM generate_series(1, 27) g"));
        // Links NF-e 8801 to invoice number 1234 and 8802 to 1235. The refusal messages name a
        // document by that invoice number, so 1235 there means 8802.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, codigo_empresa, "
            "id_nota_fiscal, sequencial_pedido) VALUES (55001, 1234, 9901, 8801, 4455), "
            "(55002, 1235, 9901, 8802, 4456)"));
    }
    // Ticks these NF-e as the page would.
    static db::Query& Seleciona(TF_eDoc& form, std::initializer_list<int> ids) {
        // The selection query reads its ids from list 1. The list is emptied first so that ids
        // from an earlier call do not stay selected, and the query is closed and reopened to pick
        // up the new ones. The reference returned is the form's own query.
        xelpa::LimpaClausulaIn(1);
        for (int id : ids)
            xelpa::InsereClausulaIn(1, id);
        form.Q_NFeSelecionada->Close();
        form.Q_NFeSelecionada->Open();
        return *form.Q_NFeSelecionada;
    }
    // The options dialog answered with these boxes and the view (or print) button.
    void Escolhe(bool comprovante, bool canhotos, bool visualiza) {
        // The options are captured by value because the driver runs when the dialog opens, after
        // this method has returned. Call it before the action that opens the dialog.
        modals.Drive(QStringLiteral("F_eDoc_Impressao_Comprovantes"), [=](QDialog& d) {
            auto& f = static_cast<TF_eDoc_Impressao_Comprovantes&>(d);
            f.cbxComprovanteEntrega->setChecked(comprovante);
            f.cbxRelacaoCanhotos->setChecked(canhotos);
            (visualiza ? f.B_Visualiza : f.B_Imprime)->click();
        });
    }
    void Captura(TF_eDoc& form) {
        // Takes the place of the form's report output and records what would have been shown or
        // printed. The pages are rendered to images inside the callback, so nothing kept
        // afterwards depends on the report still existing.
        form.mostraRelatorioEdoc = [this](report::Report& r, bool imprimir) {
            nomes << r.Name;
            imprime << imprimir;
            report::PreparedReport paginas(r);
            QList<QImage> p;
            for (int i = 0; i < paginas.PageCount(); ++i)
                p << paginas.PageImage(i, 110);
            paginasDe << p;
        };
    }

    // The three lists grow together, one entry per report. A test that clears only `nomes` breaks
    // that match and has to read the others from their end.
    QStringList nomes;
    QList<bool> imprime;
    QList<QList<QImage>> paginasDe;
};

} // namespace

TEST_F(ComprovantesTest, VinteESeteItensDaoTresPartesComOsTotaisNaTerceira) {
    TF_eDoc form;
    Seleciona(form, {8801});
    const auto quebras = AbreQuebrasComprovante(13);
    // 27 items in chunks of 13 make 3 parts (13, 13 and 1), and two copies of each give 6 records.
    ASSERT_EQ(quebras->RecordCount(), 6);
    QStringList lidas;
    for (quebras->First(); !quebras->Eof(); quebras->Next())
        lidas << QStringLiteral("%1/%2:%3-%4 via %5")
                     .arg(quebras->FieldByName(QStringLiteral("QUEBRA")).AsInteger())
                     .arg(quebras->FieldByName(QStringLiteral("QUEBRA_FINAL")).AsInteger())
                     .arg(quebras->FieldByName(QStringLiteral("INICIO_SELECAO")).AsInteger())
                     .arg(quebras->FieldByName(QStringLiteral("FIM_SELECAO")).AsInteger())
                     .arg(quebras->FieldByName(QStringLiteral("VIA")).AsInteger());
    // The range of the last part is nominal: it runs to 39 although the items end at 27, so it
    // holds a single item. The two copies of a part follow each other.
    EXPECT_EQ(lidas, (QStringList{"1/3:1-13 via 1", "1/3:1-13 via 2", "2/3:14-26 via 1", "2/3:14-26 via 2",
                                  "3/3:27-39 via 1", "3/3:27-39 via 2"}));

    // The report: the dots on the first two chunks, the totals and the receipt on the third.
    auto relatorio = CriaComprovanteEntrega(*quebras);
    QStringList rodapes, vias;
    report::Band* rodape = relatorio->Groups().front()->Footer();
    report::Band* cabecalho = relatorio->Groups().front()->Header();
    // The handlers are attached before the PreparedReport is built, because building it is what
    // prints the bands. Each printed footer adds one entry, left empty when no enabled label
    // starts with "Valor Total".
    rodape->AfterPrint += [&](report::Band& b) {
        QString t;
        for (const auto& p : b.Printables())
            if (p->Enabled)
                if (auto* l = dynamic_cast<report::Label*>(p.get());
                    l && l->Caption.startsWith(u"Valor Total"))
                    t = l->Caption;
        rodapes << t;
    };
    cabecalho->AfterPrint += [&](report::Band& b) {
        for (const auto& p : b.Printables())
            if (auto* l = dynamic_cast<report::Label*>(p.get()); l && l->Caption.endsWith(u"Via"))
                vias << l->Caption;
    };
    report::PreparedReport paginas(*relatorio);
    // The four empty entries are the two copies of parts 1 and 2. The total appears in both copies
    // of part 3 and covers all 27 items: 27 x 25.00 = 675.00.
    EXPECT_EQ(rodapes, (QStringList{"", "", "", "", "Valor Total: 675,00", "Valor Total: 675,00"}));
    EXPECT_EQ(vias, (QStringList{"1a. Via", "2a. Via", "1a. Via", "2a. Via", "1a. Via", "2a. Via"}));
    ASSERT_GE(paginas.PageCount(), 3);
    EXPECT_TRUE(paginas.PageImage(paginas.PageCount() - 1, 110)
                    .save(testsupport::TestOutputPath(QStringLiteral("edocs_impressao"),
                                                      QStringLiteral("comprovante_entrega_3de3.png"))));
    EXPECT_TRUE(paginas.PageImage(0, 110).save(testsupport::TestOutputPath(
        QStringLiteral("edocs_impressao"), QStringLiteral("comprovante_entrega_1de3.png"))));
}

TEST_F(ComprovantesTest, OsRecusadosSaoNomeadosEOsOutrosSaoProduzidos) {
    TF_eDoc form;
    Abre(form);
    Captura(form);
    // 8802 is in processing in normal mode: no receipt; 8801 is authorised.
    Escolhe(true, true, true);
    dialogs.Expect(
        QStringLiteral("Os Documentos 1235 não serão impressos pois não se encontram Autorizados, "
                       "Cancelados ou Denegados!\rOS outros Documentos Selecionados foram impressos!"));
    form.comprovantesDaSelecao(Seleciona(form, {8801, 8802}));
    EXPECT_EQ(nomes, (QStringList{"ppComprovante", "ppCanhotos"}));
    // False means the view button was used; the same flag is true when the print button is chosen.
    EXPECT_EQ(imprime, (QList<bool>{false, false}));
    // Only 8801's three chunks, two copies each.
    ASSERT_EQ(paginasDe.size(), 2);
    EXPECT_EQ(paginasDe[0].size(), 3);
    ASSERT_EQ(paginasDe[1].size(), 1);
    // List 13 is separate from list 1, which holds the selection. It must contain the accepted
    // 8801 exactly once.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 13 AND numero = 8801")),
        1);
    EXPECT_TRUE(paginasDe[1][0].save(testsupport::TestOutputPath(QStringLiteral("edocs_impressao"),
                                                                 QStringLiteral("relacao_canhotos.png"))));

    // A paper without fiscal value has its receipt though it is in processing.
    nomes.clear();
    Sql(QStringLiteral("INSERT INTO xelpa_ven.categoria_pedido (sequencial_categoria_pedido, "
                       "gera_doc_sem_validade_fiscal) VALUES (31, 1)"));
    // Moves the invoice of 8802 into the category without fiscal validity, which is enough to
    // exempt it from the refusal. No warning is expected in the next call.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.nota_saida SET sequencial_categoria_pedido = 31 WHERE id_nota_fiscal = 8802"));
    EXPECT_EQ(retornaDocSemValidadeFiscal(core::Chave(8802)), 1);
    EXPECT_EQ(retornaDocSemValidadeFiscal(core::Chave(8801)), 0);
    Escolhe(false, true, false);
    form.comprovantesDaSelecao(Seleciona(form, {8801, 8802}));
    EXPECT_EQ(nomes, QStringList{"ppCanhotos"});
    // `imprime` was not cleared along with `nomes`, so the newest entry is the one to check.
    EXPECT_EQ(imprime.last(), true);

    // Only refused ones: the warning alone, no dialog.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_saida SET sequencial_categoria_pedido = NULL"));
    // With the category removed, 8802 is refused again. No answer is scripted for the options
    // dialog, because with nothing left to print it does not open, and the message lacks the
    // sentence about the other documents.
    dialogs.Expect(QStringLiteral("Os Documentos 1235 não serão impressos pois não se encontram Autorizados, "
                                  "Cancelados ou Denegados!"));
    form.comprovantesDaSelecao(Seleciona(form, {8802}));
}

TEST_F(ComprovantesTest, ODialogoPedeUmaOpcaoECancelarNaoProduzNada) {
    TF_eDoc form;
    Abre(form);
    Captura(form);
    modals.Drive(QStringLiteral("F_eDoc_Impressao_Comprovantes"), [this](QDialog& d) {
        auto& f = static_cast<TF_eDoc_Impressao_Comprovantes&>(d);
        // Both boxes are cleared explicitly, so the case does not depend on how the dialog sets
        // them at first.
        f.cbxComprovanteEntrega->setChecked(false);
        f.cbxRelacaoCanhotos->setChecked(false);
        dialogs.Expect(QStringLiteral("Não foi selecionado uma opção para impressão!"));
        f.B_Visualiza->click();
        // The message does not close the dialog; the user can still choose an option or leave with
        // B_Sair.
        EXPECT_TRUE(f.isVisible());
        f.B_Sair->click();
    });
    form.comprovantesDaSelecao(Seleciona(form, {8801}));
    EXPECT_TRUE(nomes.isEmpty());
}
