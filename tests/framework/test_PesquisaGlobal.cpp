// The search dialogs and the multi-select lookup, driven as a user would: typed search values are
// bound (never text of the statement), columns are found by the server's own names, a single hit
// chooses its row, the title sort keeps the search condition.
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/FormDriver.h"
#include "support/ScriptedDbTest.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;
using testsupport::Clica;
using testsupport::Digita;

namespace {

// Suppliers as the demo shows them: quoted captions, an upper-case alias and an unquoted column.
const QString kFornecedores = QStringLiteral(
    "SELECT codigo \"Código\", nome \"Razão Social\", uf \"UF\", ativo FROM tst_pesquisa ORDER BY codigo");

class PesquisaTest : public testsupport::ScriptedDbTest {
protected:
    void SetUp() override {
        ScriptedDbTest::SetUp();
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_pesquisa");
        Sql("CREATE TABLE tst_pesquisa (codigo numeric(6) primary key, nome varchar(60), uf varchar(2), "
            "ativo numeric(1))");
        // The later tests lean on these rows: "boa" occurs in 1 and 5, "agro" in 2 and 6, the
        // doubled quote stores O'Brien with a single one, and 4 and 6 are inactive.
        Sql("INSERT INTO tst_pesquisa VALUES (1, 'Frigorífico Boa Carne Ltda', 'SP', 1), "
            "(2, 'Agropecuária Vale Verde', 'MG', 1), (3, 'O''Brien Transportes', 'PR', 1), "
            "(4, 'Granja Santa Luzia', 'SC', 0), (5, 'Fazenda Boa Esperança', 'GO', 1), "
            "(6, 'Cooperativa Agroindustrial Sul', 'RS', 0)");
    }

    // Chooses column, operator and case, types the text and searches with the dialog's button.
    template <class Dialogo>
    static void Pesquisa(Dialogo& f, const QString& coluna, const QString& operador, const QString& texto,
                         QRadioButton* caixa, const QString& botao) {
        // findText gives -1 for an unknown caption and the box goes blank, which the ASSERT below
        // catches. An ASSERT here leaves only Pesquisa, not the calling test.
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(coluna));
        ASSERT_EQ(f.ComboBox1->currentText(), coluna);
        f.ComboBox2->setCurrentIndex(f.ComboBox2->findText(operador));
        ASSERT_EQ(f.ComboBox2->currentText(), operador);
        caixa->setChecked(true);
        Digita(f, QStringLiteral("Word_Search"), texto);
        Clica(f, botao);
    }
    static QStringList Coluna(db::Query& q, int field) {
        QStringList v;
        // LoadedRowCount covers only the rows read so far, so the rest is fetched first. field
        // counts from zero, unlike the column numbers given to Open.
        q.FetchAll();
        for (int r = 0; r < q.LoadedRowCount(); ++r)
            v << q.RowValue(r, field).toString();
        return v;
    }
    static void Foto(QWidget& form, const QString& name) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(testsupport::TestOutputPath(QStringLiteral("framework"), name)));
    }
};

TEST(Predicado, KeepsTheValueOutOfTheStatementText) {
    struct Caso {
        QString operador;
        QString valor;
        QString texto;
        QString ligado;
    };
    const Caso casos[] = {
        {"Contendo", " boi ", "LIKE :VALOR_PESQUISA ", "%boi%"},
        {"Iniciado", "boi", "LIKE :VALOR_PESQUISA ", "boi%"},
        {"Finalizado", "boi", "LIKE :VALOR_PESQUISA ", "%boi"},
        {"=", "O'Brien", "= :VALOR_PESQUISA ", "O'Brien"},
        {"<=", "10", "<= :VALOR_PESQUISA ", "10"},
        {"<>", "x' OR '1'='1", "<> :VALOR_PESQUISA ", "x' OR '1'='1"},
    };
    // Both dialogs must build the same pair. For Contendo and " boi " the text is "LIKE
    // :VALOR_PESQUISA " and the bound value is "%boi%": the blanks are trimmed before the
    // wildcards go round. The operator shapes the text, the typed value only the parameter.
    for (const Caso& c : casos) {
        const Comparacao dois = TF_PesquisaGlobal2::Predicado(c.operador, c.valor);
        const Comparacao cinco = TF_PesquisaGlobal5Report::Predicado(c.operador, c.valor);
        EXPECT_EQ(dois.texto, c.texto);
        EXPECT_EQ(dois.valor, c.ligado);
        EXPECT_EQ(cinco.texto, dois.texto);
        EXPECT_EQ(cinco.valor, dois.valor);
    }
    // An operator is never free text.
    EXPECT_THROW(TF_PesquisaGlobal5::Predicado("= 1 OR 1 =", "1"), core::Exception);
}

TEST_F(PesquisaTest, Global5SingleHitChoosesItsRowAtOnce) {
    TF_PesquisaGlobal5 f;
    modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [&](QDialog&) {
        EXPECT_TRUE(f.Word_Search->hasFocus());
        EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("Razão Social"));
        EXPECT_FALSE(f.B_Localiza->isEnabled()); // nothing typed yet
        Foto(f, QStringLiteral("F_PesquisaGlobal5.png"));
        // Two hits stay on the first; the quote of the typed text is searched for as a quote.
        Pesquisa(f, QStringLiteral("Razão Social"), QStringLiteral("Contendo"), QStringLiteral("boa"),
                 f.RadioMaiuscula, QStringLiteral("B_Localiza"));
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"1", "5"}));
        // The only match is row 3, so the search itself chooses it and closes the dialog; no click
        // on an OK button follows.
        Pesquisa(f, QStringLiteral("Razão Social"), QStringLiteral("Iniciado"), QStringLiteral("o'brien"),
                 f.RadioMaiuscula, QStringLiteral("B_Localiza"));
        EXPECT_FALSE(f.isVisible());
    });
    // The numbers count from 1: column 1 is returned, column 2 is preselected for searching, and 3
    // is the operator's place in this dialog's list, Contendo. The row found has codigo 3.
    EXPECT_EQ(f.Open(kFornecedores, 1, 2, 3, pgWordSearch).toString(), QStringLiteral("3"));
    EXPECT_FALSE(f.Query->Active());
    // The statement text stays readable after the query is closed, and the typed value must not be
    // part of it in upper or lower case.
    EXPECT_FALSE(f.Query->SQL().Text().contains(QStringLiteral("BRIEN"), Qt::CaseInsensitive));
}

TEST_F(PesquisaTest, TypedQuotesAndSqlAreOnlyEverComparedWith) {
    TF_PesquisaGlobal2 f;
    modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog&) {
        struct Caso {
            QString operador;
            QString texto;
            QStringList codigos;
        };
        // Spliced into the statement, the second text would match all six rows; bound, it is
        // compared as a name and finds none.
        const Caso casos[] = {
            {"=", "O'Brien Transportes", {"3"}},
            {"=", "x' OR '1'='1", {}},
            {"Contendo", "'; DROP TABLE tst_pesquisa; --", {}},
            {"Finalizado", "'", {}},
        };
        // Global2 stays open on a single hit, as the first case has, so several searches run in
        // one showing and B_Cancela has to end it. An open query after each search shows that the
        // quotes did not break the statement.
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto.toStdString());
            Pesquisa(f, QStringLiteral("Razão Social"), c.operador, c.texto, f.RadioIdentico,
                     QStringLiteral("B_Pesquisa"));
            EXPECT_TRUE(f.Query->Active());
            EXPECT_EQ(Coluna(*f.Query, 0), c.codigos);
        }
        Foto(f, QStringLiteral("F_PesquisaGlobal2.png"));
        Clica(f, QStringLiteral("B_Cancela"));
    });
    EXPECT_FALSE(f.Open(kFornecedores, 1, 2, 1, pgWordSearch).isValid());
    EXPECT_EQ(Scalar("SELECT count(*) FROM tst_pesquisa"), QStringLiteral("6"));
}

TEST_F(PesquisaTest, ColumnsAreFoundByTheServersOwnNames) {
    TF_PesquisaGlobal2 f;
    modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog&) {
        struct Caso {
            QString coluna;
            QString operador;
            QString texto;
            QRadioButton* caixa;
            QStringList codigos;
        };
        // "granja" finds "Granja Santa Luzia" when case is ignored and nothing when it must be
        // identical. "> 4" compared as numbers gives 5 and 6; Contendo needs text, so the code is
        // matched as "5".
        const Caso casos[] = {
            // A quoted caption with accents and blanks.
            {"Razão Social", "Iniciado", "granja", f.RadioMinuscula, {"4"}},
            {"Razão Social", "Iniciado", "granja", f.RadioIdentico, {}},
            // A quoted upper-case alias and an unquoted column, both reported in upper case.
            {"UF", "=", "pr", f.RadioMaiuscula, {"3"}},
            {"ATIVO", "=", "0", f.RadioIdentico, {"4", "6"}},
            // Numbers: compared as numbers when identical, by their text otherwise.
            {"Código", ">", "4", f.RadioIdentico, {"5", "6"}},
            {"Código", "Contendo", "5", f.RadioMaiuscula, {"5"}},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(
                (c.coluna + QLatin1Char(' ') + c.operador + QLatin1Char(' ') + c.texto).toStdString());
            Pesquisa(f, c.coluna, c.operador, c.texto, c.caixa, QStringLiteral("B_Pesquisa"));
            EXPECT_EQ(Coluna(*f.Query, 0), c.codigos);
        }
        // A value the column's type cannot take is the database's error; the dialog stays open.
        dialogs.ExpectContaining(QStringLiteral("numeric"));
        // "abc" is compared as identical, so the column keeps its numeric type and the server
        // cannot convert the value.
        Pesquisa(f, QStringLiteral("Código"), QStringLiteral("="), QStringLiteral("abc"), f.RadioIdentico,
                 QStringLiteral("B_Pesquisa"));
        EXPECT_TRUE(f.isVisible());
        Clica(f, QStringLiteral("B_Cancela"));
    });
    f.Open(kFornecedores, 1, 2, 1, pgWordSearch);
}

TEST_F(PesquisaTest, DefaultOperatorCountsInEachDialogsOwnList) {
    struct Caso {
        bool cinco;
        int operador;
        QString esperado;
    };
    // Operators count from 1, but the lists differ: 3 is Finalizado in Global2 and Contendo in
    // Global5, 1 is Contendo and Iniciado. A number taken from a call of one dialog means
    // something else in the other.
    const Caso casos[] = {
        {false, 3, "Finalizado"}, {true, 3, "Contendo"}, {false, 1, "Contendo"},
        {true, 1, "Iniciado"},    {false, 9, "<>"},      {true, 4, "="},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operador);
        std::unique_ptr<PesquisaColunaBase> f;
        if (c.cinco)
            f = std::make_unique<TF_PesquisaGlobal5>();
        else
            f = std::make_unique<TF_PesquisaGlobal2>();
        modals.Drive([&](QDialog&) {
            EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->currentText(), c.esperado);
            EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->currentText(),
                      QStringLiteral("UF"));
            QTest::keyClick(f->findChild<ui::DBGrid*>(QStringLiteral("DBGrid1")), Qt::Key_Escape);
        });
        const QVariant v =
            c.cinco
                ? static_cast<TF_PesquisaGlobal5&>(*f).Open(kFornecedores, 1, 3, c.operador, pgWordSearch)
                : static_cast<TF_PesquisaGlobal2&>(*f).Open(kFornecedores, 1, 3, c.operador, pgWordSearch);
        EXPECT_FALSE(v.isValid()); // Esc cancels
        EXPECT_FALSE(f->Query->Active());
    }
}

// A column of texts without a declared length (a category's description) shows them whole, as
// wide as its widest value; the search's reopened list keeps that.
TEST_F(PesquisaTest, Global5ColumnsAreAsWideAsWhatTheyShow) {
    TF_PesquisaGlobal5 f;
    const auto confere = [&] {
        const int nome = f.DBGrid1->ColumnByField(QStringLiteral("NOME"));
        ASSERT_GE(nome, 0);
        // Row 6 has the longest name. Its width is measured in the grid's own font, and the column
        // may be wider because of cell padding.
        const int largura =
            f.DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("Cooperativa Agroindustrial Sul"));
        EXPECT_GE(f.DBGrid1->columnWidth(nome), largura);
    };
    modals.Drive([&](QDialog&) {
        confere();
        Pesquisa(f, QStringLiteral("NOME"), QStringLiteral("Contendo"), QStringLiteral("sul"),
                 f.RadioMaiuscula, QStringLiteral("B_Localiza"));
        confere();
        f.B_Cancela->click();
    });
    // The cast to text drops the length of varchar(60), so the grid cannot derive a width from the
    // type and has to go by the values.
    f.Open(QStringLiteral("SELECT codigo, nome::text AS nome FROM tst_pesquisa ORDER BY codigo"), 1, 2, 1,
           pgWordSearch);
}

TEST_F(PesquisaTest, Global5HidesRowidAndNeverOffersIt) {
    TF_PesquisaGlobal5 f;
    modals.Drive([&](QDialog&) {
        // DefaultField counts ROWID among the statement's columns.
        EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("NOME"));
        QStringList oferecidas;
        for (int i = 0; i < f.ComboBox1->count(); ++i)
            oferecidas << f.ComboBox1->itemText(i);
        EXPECT_EQ(oferecidas, (QStringList{"CODIGO", "NOME"}));
        const int rowid = f.DBGrid1->ColumnByField(QStringLiteral("ROWID"));
        ASSERT_GE(rowid, 0);
        EXPECT_TRUE(f.DBGrid1->isColumnHidden(rowid));
        EXPECT_FALSE(f.DBGrid1->isColumnHidden(f.DBGrid1->ColumnByField(QStringLiteral("NOME"))));
        // Still hidden after a search reopened the query; Enter in the grid chooses the row.
        Pesquisa(f, QStringLiteral("NOME"), QStringLiteral("Contendo"), QStringLiteral("agro"),
                 f.RadioMaiuscula, QStringLiteral("B_Localiza"));
        EXPECT_TRUE(f.DBGrid1->isColumnHidden(f.DBGrid1->ColumnByField(QStringLiteral("ROWID"))));
        // "agro" has two hits, 2 and 6, so the dialog stays open. The last row is made current and
        // Enter returns its codigo, 6.
        f.Query->Last();
        f.DBGrid1->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    });
    // The column numbers include rowid: 2 is codigo, the result, and 3 is nome, the preselected
    // search column. The unquoted names come back in upper case, hence ROWID and NOME.
    EXPECT_EQ(
        f.Open(QStringLiteral("SELECT ctid::text AS rowid, codigo, nome FROM tst_pesquisa ORDER BY codigo"),
               2, 3, 3, pgWordSearch)
            .toString(),
        QStringLiteral("6"));
}

TEST_F(PesquisaTest, TitleClickSortKeepsTheSearchCondition) {
    TF_PesquisaGlobal5 f;
    modals.Drive([&](QDialog&) {
        Pesquisa(f, QStringLiteral("Razão Social"), QStringLiteral("Contendo"), QStringLiteral("boa"),
                 f.RadioMaiuscula, QStringLiteral("B_Localiza"));
        // The signal is emitted directly with the column's index. Ascending order puts Fazenda (5)
        // before Frigorífico (1), and having just these two rows shows that the condition is still
        // there.
        emit f.DBGrid1->titleClicked(f.DBGrid1->ColumnByField(QStringLiteral("Razão Social")));
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"5", "1"}));
        emit f.DBGrid1->titleClicked(f.DBGrid1->ColumnByField(QStringLiteral("UF")));
        EXPECT_EQ(Coluna(*f.Query, 2), (QStringList{"GO", "SP"}));
        // The second title click replaces the earlier ORDER BY rather than adding to it, and the
        // column goes in as a quoted name.
        EXPECT_TRUE(f.Query->SQL().Text().endsWith(QStringLiteral("ORDER BY \"UF\"\n")));
        // Sorted by UF, the GO row is first and current, so B_OK returns its second column.
        Clica(f, QStringLiteral("B_OK"));
    });
    // The caller's order column is quoted as a name.
    EXPECT_EQ(f.Open(kFornecedores, 2, 2, 3, pgWordSearch, QStringLiteral(" Razão Social ")),
              QVariant(QStringLiteral("Fazenda Boa Esperança")));
}

TEST_F(PesquisaTest, GlobalBindsWordSearchAndSortsKeepingItsConditionAndParameters) {
    TF_PesquisaGlobal f;
    f.Query->SQL().Add(QStringLiteral("SELECT codigo \"Código\", nome \"Nome\" FROM tst_pesquisa"));
    f.Query->SQL().Add(QStringLiteral(" WHERE upper(nome) LIKE :WordSearch AND ativo = :ATIVO"));
    f.Query->SQL().Add(QStringLiteral(" ORDER BY codigo"));
    // ATIVO is the caller's own parameter, bound once here; WordSearch is filled by the dialog.
    // Each search and sort reopens the statement and must keep the value 1.
    f.Query->ParamByName(QStringLiteral("ATIVO")).SetAsInteger(1);
    f.ResultField = 2;
    f.WordSearch = true;
    modals.Drive(QStringLiteral("F_PesquisaGlobal"), [&](QDialog&) {
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"1", "2", "3", "5"})); // an empty box finds all
        f.RadioButton2->setChecked(true);
        // The leading blank is trimmed and the text is raised to upper case, as the statement
        // compares upper(nome). Rows 1 and 5 begin with F.
        Digita(f, QStringLiteral("Word_Search"), QStringLiteral(" f"));
        QTest::keyClick(f.Word_Search, Qt::Key_Return); // searches and moves to the grid
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"1", "5"}));
        const int nome = f.DBGrid1->ColumnByField(QStringLiteral("Nome"));
        emit f.DBGrid1->titleClicked(nome);
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"5", "1"}));
        // A second click on the same title turns the order round: 5, 1 becomes 1, 5. The row of
        // Frigorífico is then first, and Enter returns its name.
        emit f.DBGrid1->titleClicked(nome);
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"1", "5"}));
        EXPECT_TRUE(f.Query->SQL().Text().contains(QStringLiteral("\"Nome\" DESC")));
        Foto(f, QStringLiteral("F_PesquisaGlobal.png"));
        QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(f.Open(), QVariant(QStringLiteral("Frigorífico Boa Carne Ltda")));
    // Read after the query has closed, so the values of the chosen row are kept apart from it. The
    // column number counts from 1.
    EXPECT_EQ(f.GetResults(1).toString(), QStringLiteral("1"));
    EXPECT_FALSE(f.Query->Active());

    // A sort the database refuses puts the statement from before back.
    f.Query->SQL().Clear();
    // PostgreSQL has no ordering operator for json, so ORDER BY on this column is refused by the
    // server.
    f.Query->SQL().Add(QStringLiteral("SELECT codigo \"Código\", '{}'::json \"J\" FROM tst_pesquisa"));
    f.Query->SQL().Add(QStringLiteral(" WHERE upper(nome) LIKE :WordSearch"));
    modals.Drive([&](QDialog&) {
        const QString antes = f.Query->SQL().Text();
        dialogs.Expect(QStringLiteral("Erro no filtro!"));
        emit f.DBGrid1->titleClicked(f.DBGrid1->ColumnByField(QStringLiteral("J")));
        EXPECT_EQ(f.Query->SQL().Text(), antes);
        // The query is open again on the old statement, not just its text restored: all six rows
        // can be read.
        EXPECT_EQ(Coluna(*f.Query, 0).size(), 6);
        Clica(f, QStringLiteral("B_Cancela"));
    });
    EXPECT_FALSE(f.Open().isValid());
    EXPECT_EQ(f.GetResults(1).toString(), QStringLiteral("1")); // the last chosen row stays
}

TEST_F(PesquisaTest, AHundredThousandRowsOpenWithoutReadingThemAll) {
    TF_PesquisaGlobal5 f;
    modals.Drive([&](QDialog&) {
        // Rows are read in portions, so right after opening fewer than all are loaded and more can
        // be fetched. The search then runs on the server and need not read the rest.
        EXPECT_LT(f.Query->LoadedRowCount(), 100000);
        EXPECT_TRUE(f.Query->CanFetchMore());
        Pesquisa(f, QStringLiteral("N"), QStringLiteral("="), QStringLiteral("99999"), f.RadioIdentico,
                 QStringLiteral("B_Localiza"));
    });
    EXPECT_EQ(f.Open(QStringLiteral("SELECT g n, 'fornecedor ' || g nome FROM generate_series(1, 100000) g"),
                     2, 1, 4, pgWordSearch),
              QVariant(QStringLiteral("fornecedor 99999")));
}

TEST_F(PesquisaTest, PlainListHasNoSearchPanel) {
    TF_PesquisaGlobal5 f;
    modals.Drive([&](QDialog&) {
        EXPECT_FALSE(f.Panel1->isVisible());
        EXPECT_FALSE(f.Pesquisar1->isEnabled());
        EXPECT_TRUE(f.DBGrid1->hasFocus());
        // Locate moves the dataset and the grid follows, so currentIndex stands on the row of
        // codigo 4 when the double click is sent.
        f.Query->Locate(QStringLiteral("Código"), 4);
        emit f.DBGrid1->doubleClicked(f.DBGrid1->currentIndex());
    });
    EXPECT_EQ(f.Open(kFornecedores, 3, 1, 1, pgSingle), QVariant(QStringLiteral("SC")));
}

// ------------------------------------------------------------------ multi-select lookup

TEST_F(PesquisaTest, ReportFiltersActiveRowsFirstAndShowsInactiveInRed) {
    TF_PesquisaGlobal5Report f;
    f.parametrosPesquisa.Sql = kFornecedores;
    modals.Drive(QStringLiteral("F_PesquisaGlobal5Report"), [&](QDialog&) {
        EXPECT_TRUE(f.pnlAtivo->isVisible());
        EXPECT_FALSE(f.pnlMultiplasSelecao->isVisible());
        // Only active rows are listed at first, though the statement itself has no condition on
        // ativo.
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"1", "2", "3", "5"}));
        QStringList oferecidas;
        for (int i = 0; i < f.ComboBox1->count(); ++i)
            oferecidas << f.ComboBox1->itemText(i);
        // ativo is in the statement but steers the check boxes, so it is not offered as a search
        // column.
        EXPECT_EQ(oferecidas, (QStringList{"Código", "Razão Social", "UF"}));
        EXPECT_EQ(f.ComboBox2->currentText(), QStringLiteral("Contendo"));

        f.chkInativos->click();
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
        // Index 3 is the fourth row, codigo 4, which is inactive; the same column of row 0 is
        // active and serves as the counterpart.
        const QModelIndex granja = f.cxGrid1->Model().index(3, 1);
        EXPECT_EQ(f.cxGrid1->Model().data(granja, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_NE(f.cxGrid1->Model().data(granja.siblingAtRow(0), Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::red));
        Foto(f, QStringLiteral("F_PesquisaGlobal5Report.png"));

        f.chkAtivos->click();
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"4", "6"}));
        dialogs.Expect(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        f.chkInativos->click();
        EXPECT_EQ(Coluna(*f.Query, 0), (QStringList{"4", "6"}));
        Clica(f, QStringLiteral("B_Cancela"));
    });
    EXPECT_FALSE(f.Open().has_value());
    // Open puts the parameters back to their defaults even when cancelled, so a caller has to fill
    // them anew before each call.
    EXPECT_TRUE(f.parametrosPesquisa.Sql.isEmpty());
    EXPECT_EQ(f.parametrosPesquisa.DefaultOperator, 3);
}

TEST_F(PesquisaTest, ReportReturnsEveryTickedRowInRowOrder) {
    // sel is the tick column. Field numbers leave it out: with DefaultField 1 the preselected
    // column is Código, and the results are codes too.
    const QString sql = QStringLiteral("SELECT '0' AS sel, codigo \"Código\", nome \"Razão Social\", ativo "
                                       "FROM tst_pesquisa ORDER BY codigo");
    TF_PesquisaGlobal5Report f;
    const auto abre = [&](int campo) {
        f.parametrosPesquisa.Sql = sql;
        f.parametrosPesquisa.utilizaMultiplasSelecao = true;
        f.parametrosPesquisa.DefaultField = campo;
        return f.Open();
    };
    const auto marca = [&](int row) {
        const QModelIndex sel = f.cxGrid1->Model().index(row, 0);
        f.cxGrid1->Model().setData(sel, Qt::Checked, Qt::CheckStateRole);
    };

    modals.Drive([&](QDialog&) {
        EXPECT_TRUE(f.pnlMultiplasSelecao->isVisible());
        EXPECT_TRUE(f.cxGrid1->Column(0).checkBox);
        EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("Código"));
        // Ticked out of order; the list shows the active codes 1, 2, 3, 5, so rows 3, 0 and 2 are
        // 5, 1 and 3. The result follows the rows, not the order of ticking.
        marca(3);
        marca(0);
        marca(2);
        Clica(f, QStringLiteral("B_OK"));
    });
    EXPECT_EQ(abre(1), (QStringList{"1", "3", "5"}));
    EXPECT_FALSE(f.parametrosPesquisa.utilizaMultiplasSelecao);

    // Select all, invert: nothing ticked; a double click ticks its row and chooses.
    modals.Drive([&](QDialog&) {
        Clica(f, QStringLiteral("b_SelecionarTodos"));
        Clica(f, QStringLiteral("b_InverterSelecao"));
        // SetRecNo counts from 1, so this is the row of code 2. With nothing ticked, the double
        // click supplies the only result.
        f.Query->SetRecNo(2);
        emit f.cxGrid1->doubleClicked(f.cxGrid1->currentIndex());
    });
    EXPECT_EQ(abre(1), (QStringList{"2"}));

    // One row found: chosen at once, ticked or not.
    modals.Drive([&](QDialog&) {
        Pesquisa(f, QStringLiteral("Razão Social"), QStringLiteral("Contendo"), QStringLiteral("o'brien"),
                 f.RadioMaiuscula, QStringLiteral("B_Localiza"));
    });
    EXPECT_EQ(abre(1), (QStringList{"3"}));

    // The text left in the search box filters at once when the dialog shows; a single hit closes
    // it as soon as it is up.
    modals.Drive([&](QDialog&) {
        EXPECT_EQ(f.Word_Search->text(), QStringLiteral("o'brien"));
        // The filter left over from the previous round runs from the event loop once the dialog is
        // shown, so pending events must be handled here for the single hit to close it.
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(abre(2), (QStringList{"3"}));
}

TEST_F(PesquisaTest, ReportShowsWhatWentWrongInsteadOfActingCancelled) {
    TF_PesquisaGlobal5Report f;
    f.parametrosPesquisa.Sql = QStringLiteral("SELECT codigo, nome FROM tabela_que_nao_existe");
    // Set to a value other than the default so that the reset after a failed Open can be seen.
    f.parametrosPesquisa.ResultField = 2;
    dialogs.ExpectContaining(QStringLiteral("tabela_que_nao_existe"));
    // ui::Run turns the exception into the scripted message and returns false; without it the
    // error would leave the test.
    EXPECT_FALSE(ui::Run([&] { f.Open(); }));
    EXPECT_TRUE(f.parametrosPesquisa.Sql.isEmpty());
    EXPECT_EQ(f.parametrosPesquisa.ResultField, 1);

    // An activity column the statement does not have is refused, not spliced.
    f.parametrosPesquisa.Sql = kFornecedores;
    // Placed before "= 1", this would read as ativo = 1 OR 1 = 1 and let every row through.
    f.parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ativo = 1 OR 1");
    EXPECT_THROW(f.Open(), core::Exception);
}

} // namespace
