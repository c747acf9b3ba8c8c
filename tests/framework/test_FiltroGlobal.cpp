// The filter builders: the criterion editor's wrapping, buttons and test, and the structured
// criteria's WHERE block. Typed values always reach the database as bound parameters.
#include "test_C_Amostra.h"

#include "framework/U_FiltroGlobal.h"
#include "framework/U_FiltroGlobal2.h"
#include "platform/ui/DBComboBox.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace amostra;
using namespace xelpa;

namespace {

TEST(FiltroGlobal, OrderListsTravelAsCommaText) {
    struct Caso {
        QStringList lista;
        QString texto;
    };
    // An entry is quoted when it holds a space, a comma or a quote, or is empty, and a quote
    // inside it is doubled. An empty list becomes an empty text, so a blank entry needs its own
    // pair of quotes to survive the way back.
    const Caso casos[] = {
        {{"NOME"}, "NOME"},
        {{"NOME desc", "VALOR"}, "\"NOME desc\",VALOR"},
        {{"a\"b"}, "\"a\"\"b\""},
        {{"x,y", ""}, "\"x,y\",\"\""},
        {{}, ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(ListaParaTextoVirgula(c.lista), c.texto);
        EXPECT_EQ(TextoVirgulaParaLista(c.texto), c.lista) << c.texto.toStdString();
    }
    // What the title-click sort remembers: one quoted name.
    EXPECT_EQ(TextoVirgulaParaLista("\"nome\""), QStringList{"nome"});
    // Outside quotes a space separates entries just as a comma does. That is why NOME desc has to
    // be quoted: bare, it would return as two entries.
    EXPECT_EQ(TextoVirgulaParaLista("A B, C"), (QStringList{"A", "B", "C"}));
}

TEST(FiltroGlobal, TypedDatesAreDayMonthYear) {
    EXPECT_EQ(LeDataDigitada("05/03/2024"), QDate(2024, 3, 5));
    EXPECT_EQ(LeDataDigitada(" 5/3/2024 "), QDate(2024, 3, 5));
    EXPECT_FALSE(LeDataDigitada("31/02/2024").isValid());
    EXPECT_FALSE(LeDataDigitada("2024-03-05").isValid());
    EXPECT_FALSE(LeDataDigitada("05/03/2024' or 1=1").isValid());
}

class FiltroTest : public AmostraTest {
protected:
    void SetUp() override {
        AmostraTest::SetUp();
        // A skip in the base SetUp does not leave this method, so without this test the query
        // would be opened all the same.
        if (IsSkipped())
            return;
        q = std::make_unique<db::Query>();
        q->SQL().Add(QStringLiteral("SELECT ID, NOME, VALOR, DATA FROM TST_MESTRE"));
        q->Open();
        base = q->SQL().Text();
    }
    void Responde(const QString& valor) {
        // Queues one answer, so it is called before the click that opens the box. valor is
        // captured by value because the callback runs after this method has returned.
        modals.Drive(QStringLiteral("InputBox"), [valor](QDialog& box) {
            // The session's captions, as on the message boxes.
            EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("Cancel"))->text(),
                      QStringLiteral("Cancela"));
            box.findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(valor);
            box.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
    }
    static void Escolhe(TF_FiltroGlobal& f, const QString& campo) {
        f.ListFieldWhere->setCurrentItem(f.ListFieldWhere->findItems(campo, Qt::MatchExactly).value(0));
    }

    std::unique_ptr<db::Query> q;
    QString base;
};

TEST_F(FiltroTest, HiddenRunWrapsTheBaseSqlWithCriterionExtraConditionAndOrder) {
    struct Caso {
        QString criterio;
        QString extra;
        QString ordem;
        QString esperado;
        int linhas;
    };
    // In the second case VALOR > 15 keeps two of the three rows and ID < 3 leaves one of them.
    // Each condition has its own brackets, so an OR typed inside one cannot change how the AND
    // joins them. A criterion of blanks counts as none.
    const QString wrap = QStringLiteral("SELECT * FROM ( ") + base + QStringLiteral(") X");
    const Caso casos[] = {
        {"", "", "", wrap, 3},
        {"VALOR > 15", "ID < 3", "", wrap + " where (VALOR > 15) AND (ID < 3)", 1},
        {"  ", "ID < 3", "", wrap + " where (ID < 3)", 2},
        {"VALOR > 15", "", "", wrap + " where (VALOR > 15)", 2},
        {"", "", "\"NOME desc\",ID", wrap + "/* Clausula ORDER BY */ order by \"nome\" desc,\"id\"", 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado.toStdString());
        TF_FiltroGlobal f;
        f.SQL_MAINTABLE = base;
        f.MemoWhere->setPlainText(c.criterio);
        f.CONDICAO_EXTRA = c.extra;
        f.SetOrdemTextoVirgula(c.ordem);
        // The true argument runs the builder without showing the dialog, so no Drive is queued.
        // The SQL is then executed as well, since matching text alone would not show that the
        // database accepts it.
        const QString sql = f.Filtro(*q, true);
        EXPECT_EQ(sql, c.esperado);
        db::Query check;
        check.SQL().Add(sql);
        check.Open();
        EXPECT_EQ(check.RecordCount(), c.linhas);
    }
}

TEST_F(FiltroTest, CriterionButtonsBuildBoundConditions) {
    TF_FiltroGlobal f;
    f.SQL_MAINTABLE = base;
    modals.Drive(QStringLiteral("F_FiltroGlobal"), [&](QDialog&) {
        // Without a field: the value is asked, then refused.
        Responde(QStringLiteral("1"));
        dialogs.Expect(QStringLiteral("Selecione um campo disponível!"));
        // This button asks for the value before it looks for a field, hence an answer and a
        // message are both queued. The next two refuse at once, without an input box.
        f.SpeedButton16->click();
        dialogs.Expect(QStringLiteral("Nenhum campo foi selecionado !"));
        f.SpeedButton11->click();
        dialogs.Expect(QStringLiteral("Selecione um campo disponível!"));
        f.SpeedButton12->click();
        EXPECT_EQ(f.MemoWhere->toPlainText(), QString());

        // An unreadable date is refused; an empty answer adds nothing.
        Escolhe(f, QStringLiteral("DATA"));
        Responde(QStringLiteral("31/02/2024"));
        dialogs.Expect(QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"));
        f.SpeedButton15->click();
        Responde(QString());
        f.SpeedButton15->click();
        EXPECT_EQ(f.MemoWhere->toPlainText(), QString());

        Responde(QStringLiteral("15/02/2024"));
        // Each condition button appends the quoted field, its operator and the next numbered
        // parameter, while the typed value goes to ValoresCriterio; connectives and brackets add
        // text only. The answer Br is trimmed and becomes %Br%. ID is a number, so it is cast to
        // VARCHAR for like to compare it with 1%.
        f.SpeedButton15->click(); // >=
        f.SpeedButton9->click();  // E
        f.SpeedButton4->click();  // (
        Escolhe(f, QStringLiteral("NOME"));
        Responde(QStringLiteral(" Br "));
        f.SpeedButton11->click(); // Contendo
        f.SpeedButton8->click();  // OU
        Escolhe(f, QStringLiteral("ID"));
        Responde(QStringLiteral("1"));
        f.SpeedButton7->click(); // Iniciado por, on a number
        f.SpeedButton5->click(); // )
        EXPECT_EQ(f.MemoWhere->toPlainText(),
                  QStringLiteral(
                      " \"data\" >= :FILTRO_1 AND  (  \"nome\" like :FILTRO_2 OR  CAST(\"id\" AS VARCHAR) "
                      "like :FILTRO_3 ) "));
        ASSERT_EQ(f.ValoresCriterio.size(), 3);
        EXPECT_EQ(f.ValoresCriterio[0].Valor.toDate(), QDate(2024, 2, 15));
        EXPECT_EQ(f.ValoresCriterio[1].Valor.toString(), QStringLiteral("%Br%"));
        EXPECT_EQ(f.ValoresCriterio[2].Valor.toString(), QStringLiteral("1%"));

        // Restaurar brings back the text the run started with.
        const QString valido = f.MemoWhere->toPlainText();
        // The run began with an empty memo, so that is what comes back. The values behind the
        // parameters are not dropped: putting the text back later is enough for the criterion to
        // run again.
        f.SpeedButton2->click();
        EXPECT_EQ(f.MemoWhere->toPlainText(), QString());

        // A criterion the database refuses keeps the dialog open.
        f.MemoWhere->setPlainText(valido + QStringLiteral(" AND AND"));
        dialogs.ExpectContaining(
            QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r"));
        f.B_OK->click();
        EXPECT_TRUE(f.isVisible());
        f.MemoWhere->setPlainText(valido);
        f.B_OK->click();
    });
    // Shows the dialog and so runs the callback above. The returned SQL holds parameter names, and
    // whoever executes it must bind the entries of ValoresCriterio by name, as the loop does.
    const QString sql = f.Filtro(*q, false);
    EXPECT_EQ(f.ValoresCriterio.size(), 3);
    db::Query check;
    check.SQL().Add(sql);
    for (const ParametroFiltro& p : f.ValoresCriterio) {
        check.ParamByName(p.Nome).SetValue(p.Valor);
        check.ParamByName(p.Nome).SetDataType(p.Tipo);
    }
    check.Open();
    QStringList nomes;
    for (; !check.Eof(); check.Next())
        nomes.append(check.FieldByName("NOME").AsString());
    nomes.sort();
    // Row 1 has an ID that fits 1%, but it fails the date condition. The brackets around the OR
    // keep it out; without them AND would bind tighter and let it in.
    EXPECT_EQ(nomes, (QStringList{"Bruno", "O'Brien"}));
}

TEST_F(FiltroTest, SortPageMovesEntriesBothWays) {
    TF_FiltroGlobal f;
    f.SetOrdemTextoVirgula(QStringLiteral("nome,\"VALOR desc\""));
    f.SQL_MAINTABLE = base;
    modals.Drive([&](QDialog&) {
        QStringList disponiveis;
        for (int i = 0; i < f.ListFieldOrder->count(); ++i)
            disponiveis.append(f.ListFieldOrder->item(i)->text());
        // NOME and VALOR are already in the order, so they are left out here, whatever their case
        // and with or without desc. DATA comes before ID although the query selects ID first.
        EXPECT_EQ(disponiveis, (QStringList{"DATA", "ID"}));
        f.ListFieldOrderSelect->setCurrentRow(1);
        f.B_Remove->click();
        EXPECT_EQ(f.OrdemTextoVirgula(), QStringLiteral("nome"));
        EXPECT_EQ(f.ListFieldOrder->count(), 3);
        f.B_adiciona->click(); // nothing selected there: nothing moves
        EXPECT_EQ(f.OrdemTextoVirgula(), QStringLiteral("nome"));
        f.B_Cancela->click();
    });
    EXPECT_EQ(f.Filtro(*q, false), q->SQL().Text());
}

class Filtro2Test : public FiltroTest {
protected:
    // googletest builds the fixture anew for each test, and the form with it. Within one test the
    // criteria rows survive from one run to the next, so old rows are deleted before others are
    // added.
    TF_FiltroGlobal2 f;
    void Linha(const QString& conector, const QString& campo, const QString& op, const QString& v1,
               const QString& v2 = {}) {
        f.Q_Criterio->Append();
        f.Q_Criterio->FieldByName("CONECTOR").SetAsString(conector);
        f.Q_Criterio->FieldByName("CAMPO").SetAsString(campo);
        f.Q_Criterio->FieldByName("OPERADOR").SetAsString(op);
        f.Q_Criterio->FieldByName("VALOR1").SetAsString(v1);
        f.Q_Criterio->FieldByName("VALOR2").SetAsString(v2);
        f.Q_Criterio->Post();
    }
    QStringList Ids() {
        QStringList out;
        // Reads q itself, because this Filtro changes the query it is given instead of returning
        // SQL. The ids are sorted as text to match the expected lists.
        for (q->First(); !q->Eof(); q->Next())
            out.append(q->FieldByName("ID").AsString());
        out.sort();
        return out;
    }
};

TEST_F(Filtro2Test, OperatorsBecomeBoundConditions) {
    struct Caso {
        QList<QStringList> linhas; // conector, campo, operador, valor1, valor2
        QStringList ids;
    };
    // In the second case the whole text is compared as one name and matches no row. ENTRE uses
    // both values, DENTRO splits a comma list, and OU widens the result: INICIADO A gives row 1
    // and FINALIZADO ien adds row 3.
    const Caso casos[] = {
        {{{"E", "NOME", "IGUAL", "O'Brien"}}, {"3"}},
        {{{"E", "NOME", "IGUAL", "x' OR '1'='1"}}, {}},
        {{{"E", "VALOR", "ENTRE", "15", "35"}}, {"2", "3"}},
        {{{"E", "ID", "DENTRO", "1, 3"}}, {"1", "3"}},
        {{{"E", "NOME", "INICIADO", "A"}, {"OU", "NOME", "FINALIZADO", "ien"}}, {"1", "3"}},
        {{{"E", "DATA", "MAIOR IGUAL", "15/02/2024"}, {"E", "VALOR", "MENOR", "25"}}, {"2"}},
        {{{"E", "NOME", "NULO", ""}}, {}},
        {{{"E", "ID", "DIFERENTE", "2"}, {"E", "VALOR", "MAIOR", "10"}}, {"1", "3"}},
    };
    q->Close();
    q->SQL().Add(QStringLiteral("/* Clausula WHERE */"));
    q->SQL().Add(QStringLiteral("/* Clausula ORDER BY */"));
    q->SQL().Add(QStringLiteral("ORDER BY ID"));
    q->Open();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linhas.first().join('|').toStdString());
        modals.Drive(QStringLiteral("F_FiltroGlobal2"), [&](QDialog&) {
            while (!f.Q_Criterio->IsEmpty())
                f.DBNavigator1_Delete->click();
            for (const QStringList& l : c.linhas)
                Linha(l[0], l[1], l[2], l[3], l.value(4));
            f.B_OK->click();
        });
        f.Filtro(*q);
        EXPECT_TRUE(f.OK);
        EXPECT_EQ(Ids(), c.ids);
        // The name goes in as a parameter value, so it does not show in the statement. The
        // unchanged tail shows that repeated runs replace the WHERE and leave the sort alone.
        EXPECT_FALSE(q->SQL().Text().contains(QStringLiteral("Brien")));
        EXPECT_TRUE(q->SQL().Text().endsWith(QStringLiteral("/* Clausula ORDER BY */\nORDER BY ID\n")));
    }
}

TEST_F(Filtro2Test, RefusedCriteriaLeaveTheQueryAsItWas) {
    // Its own WHERE without the marker: the new WHERE cannot follow it.
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("SELECT ID, NOME, VALOR, DATA FROM TST_MESTRE WHERE VALOR > 0"));
    q->Open();
    const QString antes = q->SQL().Text();
    modals.Drive(QStringLiteral("F_FiltroGlobal2"), [&](QDialog&) {
        Linha("E", "NOME", "IGUAL", "Ana");
        // The criterion itself is valid; it is the combined SQL that fails. Filtro then reports
        // it, leaves the old text in the query and OK false, so a caller has to read OK to know
        // whether the filter took.
        f.B_OK->click();
    });
    dialogs.Expect(QStringLiteral("Erro no Critério de Seleção!"));
    f.Filtro(*q);
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(q->SQL().Text(), antes);

    // An unreadable date ends the run after its message.
    modals.Drive(QStringLiteral("F_FiltroGlobal2"), [&](QDialog&) {
        f.DBNavigator1_Delete->click();
        Linha("E", "DATA", "IGUAL", "32/01/2024");
        f.B_OK->click();
    });
    dialogs.Expect(QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"));
    // Unlike the refused SQL, an unreadable date does not let Filtro return normally: the run is
    // broken off, and ui::Run reports that as false.
    EXPECT_FALSE(ui::Run([&] { f.Filtro(*q); }));
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(q->SQL().Text(), antes);

    // Cancelled: nothing.
    modals.Drive(QStringLiteral("F_FiltroGlobal2"), [&](QDialog&) { f.B_Cancela->click(); });
    f.Filtro(*q);
    EXPECT_FALSE(f.OK);
    EXPECT_EQ(q->SQL().Text(), antes);
}

TEST_F(Filtro2Test, OperatorChoiceClearsTheValuesItDoesNotUse) {
    modals.Drive(QStringLiteral("F_FiltroGlobal2"), [&](QDialog&) {
        f.DBNavigator1_Insert->click();
        EXPECT_EQ(f.DBComboBox1->currentText(), QStringLiteral("ID")); // the first field
        f.Q_Criterio->FieldByName("VALOR1").SetAsString(QStringLiteral("1"));
        f.Q_Criterio->FieldByName("VALOR2").SetAsString(QStringLiteral("2"));
        auto escolhe = [&](const QString& op) {
            const int i = f.DBComboBox2->findText(op);
            f.DBComboBox2->setCurrentIndex(i);
            // In Qt, setting the index from code does not emit activated, which is kept for the
            // user's own choice, so the signal is sent by hand to run the form's handler.
            emit f.DBComboBox2->activated(i);
        };
        escolhe(QStringLiteral("ENTRE"));
        EXPECT_EQ(f.Q_Criterio->FieldByName("VALOR2").AsString(), QStringLiteral("2"));
        f.DBEdit2->setFocus(Qt::OtherFocusReason);
        EXPECT_FALSE(f.DBEdit2->isReadOnly());
        escolhe(QStringLiteral("MAIOR"));
        EXPECT_EQ(f.Q_Criterio->FieldByName("VALOR1").AsString(), QStringLiteral("1"));
        EXPECT_TRUE(f.Q_Criterio->FieldByName("VALOR2").IsNull());
        // The focus leaves DBEdit2 and returns before the check, so that the edit is entered anew
        // under the operator just chosen. MAIOR uses one value, ENTRE both and NULO none.
        f.DBEdit1->setFocus(Qt::OtherFocusReason);
        f.DBEdit2->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(f.DBEdit2->isReadOnly());
        escolhe(QStringLiteral("NULO"));
        EXPECT_TRUE(f.Q_Criterio->FieldByName("VALOR1").IsNull());
        QTest::mouseClick(f.DBEdit1, Qt::LeftButton);
        EXPECT_TRUE(f.DBEdit1->isReadOnly());
        f.B_Cancela->click();
    });
    f.Filtro(*q);
}

} // namespace
