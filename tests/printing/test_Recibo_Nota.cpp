// The materials receipt from the register's receipt button: the password confirmation and the
// printer question first (either cancelled prints nothing), then the landscape receipt read back
// from its PDF: the orders, their approvers and executors, the receiver, the items with both
// quantities, and the same lists again, not doubled, on a later page.

#include "printing/U_Relatorio_Recibo_Nota.h"

#include "framework/U_Login_Confirmacao.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"
#include "support/TestOutput.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the register's receipt button and compares the printed PDF with rows the fixture put in
// the database. SetUp builds one invoice, three purchase orders with their approvers and buyers,
// and opens the register last; a test then decides whether to link the orders through
// EntregaOrdens. Recibo selects the invoice, answers the confirmation and clicks, so the
// PdfPrinter must exist before it is called. Entre cuts the text between two headings out of a
// page for the comparisons.
class ReciboTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        nota = NovaNota(NotaAbertaComItens(), QStringLiteral("A"));
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET codigo_fornecedor = (SELECT min(codigo_fornecedor) "
                "FROM xelpa_mat.fornecedor), codigo_cliente = NULL WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.item_entrada SET quantidade_und = 12.5, quantidade_conferida = 12 "
                "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        // Two approvers that are database users, one that is not.
        const qint64 pid = QCoreApplication::applicationPid();
        // PostgreSQL roles belong to the whole server, not to one database, so the process id
        // keeps simultaneous runs apart. The DROP clears a role left behind by a broken run that
        // had the same id.
        for (const char* sufixo : {"a", "b"}) {
            const QString role = QStringLiteral("tst_aprova_%1_%2").arg(pid).arg(QLatin1String(sufixo));
            Sql(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
            Sql(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
            roles << role;
        }
        // The roles are created in lower case and listed in upper case. For process 123 the
        // expected text is "TST_APROVA_123_A; TST_APROVA_123_B;".
        aprovadores = QStringLiteral("%1; %2;").arg(roles[0].toUpper(), roles[1].toUpper());
        // Orders 12 and 13 of 2024 differ in tipo_alcada and in sequencial_alcada. Order 7/2023 is
        // not linked to the invoice by any test, so nothing of it may reach the receipt.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, codigo_empresa, "
            "tipo_alcada, sequencial_alcada) VALUES (2024, 12, 1, 'N', 9101), (2024, 13, 1, 'E', 9102), "
            "(2023, 7, 1, 'N', 9101)"));
        // The first role stands under both 9101 and 9102, yet the expected list names it once.
        // FANTASMA has no database role, so it must be left out.
        Sql(QStringLiteral("INSERT INTO xelpa_mat.usuario_alcada VALUES (9101, '%1'), (9101, 'FANTASMA'), "
                           "(9102, '%1')")
                .arg(roles[0].toUpper()));
        // The second role is found only in this table, under 9102, so it reaches the list only if
        // the 'E' order 13 is looked up here.
        Sql(QStringLiteral("INSERT INTO xelpa_mat.usuario_alcada_especial VALUES (9102, '%1'), (9101, '%2')")
                .arg(roles[1].toUpper(), QStringLiteral("NAO_E_DESTA")));
        // The linked orders have COMPRADOR.UM twice, COMPRADOR.DOIS once and one NULL. The receipt
        // must reduce them to "COMPRADOR.DOIS; COMPRADOR.UM;", sorted, without repeats or an empty
        // name. OUTRO belongs to 7/2023 and must not appear.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, "
            "usuario) "
            "VALUES (990001, 2024, 12, 'COMPRADOR.UM'), (990002, 2024, 13, 'COMPRADOR.DOIS'), "
            "(990003, 2024, 13, 'COMPRADOR.UM'), (990004, 2024, 13, NULL), (990005, 2023, 7, 'OUTRO')"));
        lista = Abre(false);
    }
    void TearDown() override {
        lista.reset();
        DemoTest::TearDown();
        for (const QString& role : roles)
            testsupport::ExecSql(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }
    // Kept out of SetUp so that a test can also print without orders. Order 13 is inserted before
    // 12, so the expected "12/2024; 13/2024;" cannot come from the insertion order.
    void EntregaOrdens() {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.ordem_compra_entregue VALUES (%1, 2024, 13), (%1, 2024, 12)")
                .arg(nota));
    }
    // The receipt button; the confirmation answers as `usuario` with the right password, or is
    // cancelled when `usuario` is empty.
    void Recibo(const QString& usuario) {
        Posiciona(*lista, nota);
        modals.Drive(QStringLiteral("F_Login_Confirmacao"), [this, usuario](QDialog& d) {
            auto& login = static_cast<xelpa::TF_Login_Confirmacao&>(d);
            EXPECT_FALSE(login.Usuario->isEnabled());
            EXPECT_EQ(login.Usuario->text(), Scalar(QStringLiteral("SELECT upper(session_user)")));
            if (usuario.isEmpty()) {
                login.SetModalResult(ui::mrCancel);
                return;
            }
            // Sets the result of a successful login directly, with no password typed. This name,
            // not the session user shown in the field, is what the receipt must print as receiver.
            login.conectou = true;
            login.current_user = usuario;
            login.SetModalResult(ui::mrOk);
        });
        testsupport::Clica(*lista, QStringLiteral("b_recibo"));
    }
    // The words of a page from `de` up to the word before `ate`.
    static QString Entre(const testsupport::PdfPage& p, const QString& de, const QString& ate) {
        const QString texto = p.text();
        const qsizetype inicio = texto.indexOf(de);
        // A missing heading gives a text that matches no expected value. An empty string would
        // hide it, since the test without orders expects empty lists.
        if (inicio < 0)
            return QStringLiteral("<%1 não está na página>").arg(de);
        // Searched only after `de`, so an earlier occurrence of `ate` is not taken. From "O.C.:
        // 12/2024; 13/2024; Autorizante" the result is "12/2024; 13/2024;".
        const qsizetype fim = texto.indexOf(ate, inicio + de.size());
        return texto.mid(inicio + de.size(), fim - inicio - de.size()).trimmed();
    }

    int nota = 0;
    QStringList roles;
    QString aprovadores;
    std::unique_ptr<xelpa::TF_Nota_Entrada_Novo> lista;
    QTemporaryDir pasta;
};

} // namespace

TEST_F(ReciboTest, TheReceiptListsOrdersApproversExecutorsReceiverAndItems) {
    EntregaOrdens();
    const QString arquivo = pasta.filePath(QStringLiteral("recibo.pdf"));
    testsupport::PdfPrinter impressora({arquivo});
    Recibo(QStringLiteral("RECEBEDOR"));
    EXPECT_EQ(impressora.Count(), 1);
    const std::vector<testsupport::PdfPage> paginas = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    const testsupport::PdfPage& p = paginas[0];
    EXPECT_TRUE(p.landscape());
    EXPECT_TRUE(p.text().startsWith(QStringLiteral("Recibo Materiais"))) << p.text().toStdString();
    EXPECT_EQ(p.after(QStringLiteral("Nota:")),
              Scalar(QStringLiteral("SELECT nota_entrada FROM xelpa_mat.nota_entrada WHERE "
                                    "sequencial_nota_entrada = %1")
                         .arg(nota)));
    EXPECT_EQ(Entre(p, QStringLiteral("O.C.:"), QStringLiteral("Autorizante")),
              QStringLiteral("12/2024; 13/2024;"));
    EXPECT_EQ(Entre(p, QStringLiteral("Autorizante Compra:"), QStringLiteral("Executor")), aprovadores);
    EXPECT_EQ(Entre(p, QStringLiteral("Executor Compra:"), QStringLiteral("Receptor")),
              QStringLiteral("COMPRADOR.DOIS; COMPRADOR.UM;"));
    EXPECT_EQ(Entre(p, QStringLiteral("Receptor Compra:"), QStringLiteral("Itens")),
              QStringLiteral("RECEBEDOR"));
    // Every item once, by material name, with the quantity on the invoice and the one counted.
    const QString nomes = Scalar(QStringLiteral("SELECT string_agg(m.nome, '|' ORDER BY m.nome, "
                                                "i.sequencial_item_entrada) FROM xelpa_mat.item_entrada i "
                                                "JOIN xelpa_mat.material m ON m.codigo_material = "
                                                "i.codigo_material WHERE i.sequencial_nota_entrada = %1")
                                     .arg(nota));
    const QString itens = Entre(p, QStringLiteral("Qtd. Conferida"), QStringLiteral("XELPA"));
    // Moves past each name found, so two items of the same material must match two separate
    // places, in the query's order.
    qsizetype depois = 0;
    for (const QString& nome : nomes.split(u'|')) {
        const qsizetype em = itens.indexOf(nome + u' ', depois);
        ASSERT_GE(em, 0) << nome.toStdString() << "\n" << itens.toStdString();
        EXPECT_TRUE(itens.mid(em + nome.size()).contains(QStringLiteral("12,50 12,00")))
            << itens.toStdString();
        depois = em + nome.size();
    }
    // The loop accepts the quantities anywhere after the name; this count ties them to the rows.
    // Three items give two separators, so the pair must stand there three times.
    EXPECT_EQ(itens.count(QStringLiteral("12,50 12,00")), nomes.count(u'|') + 1);

    // A picture of the page, as the receipt is laid out.
    printing::TF_Relatorio_Recibo_Nota relatorio;
    relatorio.Abre(nota);
    // No confirmation runs for this picture, so the receiver is filled in by hand, before the
    // pages are prepared.
    relatorio.QRLabel22.Caption = QStringLiteral("RECEBEDOR");
    report::PreparedReport preparado(relatorio);
    EXPECT_TRUE(preparado.PageImage(0, 110).save(
        testsupport::TestOutputPath(QStringLiteral("printing"), QStringLiteral("recibo_materiais.png"))));
}

TEST_F(ReciboTest, ALaterPageShowsTheSameListsNotDoubled) {
    EntregaOrdens();
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
            "codigo_material, unidade_entrada, quantidade_und, quantidade_conferida) SELECT "
            "nextval('xelpa_mat.sq_item_entrada'), %1, (SELECT min(codigo_material) FROM "
            "xelpa_mat.material), 'UN', g, g FROM generate_series(1, 40) g")
            .arg(nota));
    const QString arquivo = pasta.filePath(QStringLiteral("recibo_longo.pdf"));
    testsupport::PdfPrinter impressora({arquivo});
    Recibo(QStringLiteral("RECEBEDOR"));
    const std::vector<testsupport::PdfPage> paginas = testsupport::ReadPdf(arquivo);
    ASSERT_GE(paginas.size(), 2u);
    // The first page is checked as well. A list filled again for the next page without being
    // emptied would read "12/2024; 13/2024; 12/2024; 13/2024;" there.
    for (std::size_t i = 0; i < paginas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Entre(paginas[i], QStringLiteral("O.C.:"), QStringLiteral("Autorizante")),
                  QStringLiteral("12/2024; 13/2024;"));
        EXPECT_EQ(Entre(paginas[i], QStringLiteral("Autorizante Compra:"), QStringLiteral("Executor")),
                  aprovadores);
        EXPECT_EQ(Entre(paginas[i], QStringLiteral("Executor Compra:"), QStringLiteral("Receptor")),
                  QStringLiteral("COMPRADOR.DOIS; COMPRADOR.UM;"));
        EXPECT_EQ(Entre(paginas[i], QStringLiteral("Receptor Compra:"), QStringLiteral("Itens")),
                  QStringLiteral("RECEBEDOR"));
    }
}

TEST_F(ReciboTest, WithoutOrdersTheListsStayEmptyAndNothingPrintsWhenCancelledOrWithoutItems) {
    const QString arquivo = pasta.filePath(QStringLiteral("sem_ordens.pdf"));
    testsupport::PdfPrinter impressora({arquivo});
    // A cancelled confirmation asks for no printer; a cancelled printer question prints nothing.
    Recibo(QString());
    EXPECT_EQ(impressora.Count(), 0);
    impressora.Cancel = true;
    Recibo(QStringLiteral("RECEBEDOR"));
    EXPECT_EQ(impressora.Count(), 0);
    // Two attempts but one entry: the printer was asked only after the accepted confirmation. The
    // entry is recorded although the question was cancelled, while Count stays at zero.
    EXPECT_EQ(impressora.PageCounts().size(), 1);
    EXPECT_FALSE(QFile::exists(arquivo));

    impressora.Cancel = false;
    Recibo(QStringLiteral("RECEBEDOR"));
    const std::vector<testsupport::PdfPage> paginas = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    for (const auto& [de, ate] :
         {std::pair{"O.C.:", "Autorizante"}, std::pair{"Autorizante Compra:", "Executor"},
          std::pair{"Executor Compra:", "Receptor"}})
        EXPECT_EQ(Entre(paginas[0], QLatin1String(de), QLatin1String(ate)), QString()) << de;

    // An invoice with no supplier's items has no receipt: nothing prints, and the clerk is told.
    QFile::remove(arquivo);
    // Only the supplier is removed; the item rows stay. The earlier PDF was deleted just above, so
    // its absence at the end speaks for this attempt alone.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET codigo_fornecedor = NULL WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    dialogs.Expect(QStringLiteral("A nota não possui itens de fornecedor para o recibo: nada foi impresso."));
    Recibo(QStringLiteral("RECEBEDOR"));
    EXPECT_FALSE(QFile::exists(arquivo));
}
