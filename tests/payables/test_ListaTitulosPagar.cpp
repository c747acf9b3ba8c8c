// The payable list as a clerk works it on the demo installation: the search with its operators,
// the status filters, the colours, the picture at the office size, the delete with its audit line,
// the editor's hook and the cheque request.
#include "framework/U_Preview.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/ui/DBLookupComboBox.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

using payables::CorTitulo;
using payables::TF_Titulo_Pagar;

// The list with the editor's hook recorded instead of shown.
class ListaDeTeste : public TF_Titulo_Pagar {
public:
    // One recorded call of the hook: `ativa` is true when the editor would open for changes and
    // false for viewing only, and `novo` is true for a new payable. The fields keep the parameter
    // order, because the hook fills them by position.
    struct Chamada {
        bool ativa;
        bool novo;
    };
    QList<Chamada> chamadas;
    // What the hook answers, standing for whether the user saved. It starts false, as if the
    // editor was left without saving. A test sets it to true to reach the audit line that follows
    // a save.
    bool grava = false;

protected:
    // Replaces the modal editor, so a click on alter or new returns at once and the test can read
    // the arguments in `chamadas`.
    bool mostraEditor(bool ativaOuDesativa, bool novo) override {
        chamadas << Chamada{ativaOuDesativa, novo};
        return grava;
    }
};

// Helpers shared by the list tests. The usual order is to insert the payables, open the list with
// Abre, narrow it with Pesquisa to a number prefix that belongs to the test, and then read the
// keys with Chaves.
class ListaTitulosPagarTest : public registro::DemoTest {
protected:
    // A payable of company 1 of the demo's first supplier, open, due in `dias` days.
    int NovoTitulo(const QString& numero, const QString& valor, int dias = 10, const char* origem = "D") {
        // The key is drawn from the sequence before the insert, so it can be both written into the
        // row and returned to the test.
        const int chave = Conta("SELECT nextval('xelpa_fin.sq_titulo_pagar')");
        // The two-argument arg() fills %2 and %3 in one pass, being the lowest markers left after
        // %1. `dias` then takes %4 and `origem` takes %5, although %5 stands earlier in the text.
        // `valor` goes in as a bare SQL number and so needs a decimal point, and a negative `dias`
        // gives a due date in the past.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
                "codigo_empresa_local, codigo_fornecedor, sequencial_especie_titulo, numero_titulo, "
                "origem, codigo_indice, valor, data_emissao, data_vencimento_original, data_vencimento, "
                "usuario_criacao) SELECT %1, 1, 1, min(codigo_fornecedor), 1, '%2', '%5', 1, %3, "
                "current_date, current_date + %4, current_date + %4, 'XELPA_DEMO' FROM xelpa_mat.fornecedor")
                .arg(chave)
                .arg(numero, valor)
                .arg(dias)
                .arg(QLatin1String(origem)));
        return chave;
    }
    // The session is set before the form is built, so the list opens as the demo user of company
    // 1. Rows inserted before this call are there for its first query.
    std::unique_ptr<ListaDeTeste> Abre() {
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        auto lista = std::make_unique<ListaDeTeste>();
        lista->show();
        return lista;
    }
    // Drives a search through the form's own controls. `campo` is the index in the field box, the
    // same number the SQL carries in its CRITERIO marker. The operator is chosen after
    // ComboBox1Change, because the operators depend on the field and a later field change could
    // replace the choice.
    static void Pesquisa(TF_Titulo_Pagar& l, int campo, const QString& operador, const QString& texto) {
        l.ComboBox1->setCurrentIndex(campo);
        l.ComboBox1Change();
        l.ComboBox2->setCurrentText(operador);
        l.Word_Search->setText(texto);
        l.B_Pesquisa->click();
    }
    // Collects the keys by walking the list's own dataset, so it moves the current row. A closed
    // query and a query without rows both give an empty set, which is why a test that cares about
    // the difference checks Active() itself.
    static QSet<int> Chaves(TF_Titulo_Pagar& l) {
        QSet<int> chaves;
        db::Query& q = *l.Q_TituloPagar;
        if (!q.Active())
            return chaves;
        for (q.First(); !q.Eof(); q.Next())
            chaves << q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsInteger();
        // Back to the first row, so that the caller doesn't go on with a dataset standing at its
        // end.
        q.First();
        return chaves;
    }
    // Finds the grid row by key, since the tests make no assumption about the sort order. It
    // returns -1 when the payable is not listed.
    static int Linha(TF_Titulo_Pagar& l, int chave) {
        for (int r = 0; r < l.DBGrid1->model()->rowCount(); ++r)
            if (l.DBGrid1->Value(r, QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).toInt() == chave)
                return r;
        return -1;
    }
    // The rows of the keys selected, the first one current.
    static void Seleciona(TF_Titulo_Pagar& l, const QList<int>& chaves) {
        QItemSelectionModel& s = *l.DBGrid1->selectionModel();
        s.clearSelection();
        for (int i = 0; i < chaves.size(); ++i) {
            const int linha = Linha(l, chaves[i]);
            // An ASSERT in a helper ends the helper and not the calling test. A key that is not
            // listed therefore leaves the selection incomplete, with the failure already recorded.
            ASSERT_GE(linha, 0) << chaves[i];
            // The current cell is set just for the first key and before its row is selected. In a
            // Qt view, setting the current index can replace the selection, so doing it for later
            // keys could drop the rows already added.
            const QModelIndex idx = l.DBGrid1->model()->index(linha, 0);
            if (i == 0)
                l.DBGrid1->setCurrentIndex(idx);
            s.select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};

// The three values stand around the limit of 100, and 40 also tells a numeric comparison from a
// textual one: as text, "40.00" sorts after "100" and `<` would miss it. The X in front of the
// third number separates "Contendo" from "Iniciado".
TEST_F(ListaTitulosPagarTest, SearchesBindTheValueAndSetTheOperatorOnceOnTheFieldsLine) {
    const int quarenta = NovoTitulo(QStringLiteral("LST-0001"), QStringLiteral("40.00"));
    const int quaseCem = NovoTitulo(QStringLiteral("LST-0002"), QStringLiteral("99.99"));
    const int cem = NovoTitulo(QStringLiteral("XLST-0003"), QStringLiteral("100.00"));
    auto lista = Abre();
    ASSERT_TRUE(lista->Q_TituloPagar->Active());
    EXPECT_EQ(lista->Combo_Empresa->currentText(), QStringLiteral("<Todas>"));
    EXPECT_TRUE(Chaves(*lista).contains(cem)) << "the open payables of every company";

    // One search: the field index, the operator as shown in the box, the text as typed, and the
    // exact set of keys that must come back.
    struct Caso {
        int campo;
        const char* operador;
        QString texto;
        QSet<int> esperadas;
    };
    // Field 9 is the value, 0 the number and 1 the key. Values are typed with a decimal comma, and
    // "lst-000" in lower case must find the numbers in upper case. The exact sets for `<` also
    // rely on the demo having no other open payable below 100. The text with quotes is compared as
    // one plain number, which no payable has.
    const Caso casos[] = {
        {9, "<", QStringLiteral("100"), {quarenta, quaseCem}},
        {9, "<=", QStringLiteral("99,99"), {quarenta, quaseCem}},
        {9, ">=", QStringLiteral("99,99"), {}}, // checked below: holds the 100 but not the 40
        {0, "Contendo", QStringLiteral("lst-000"), {quarenta, quaseCem, cem}},
        {0, "Iniciado", QStringLiteral("LST-"), {quarenta, quaseCem}},
        {0, "Finalizado", QStringLiteral("0003"), {cem}},
        {0, "=", QStringLiteral("LST-0002"), {quaseCem}},
        {1, "=", QString::number(cem), {cem}},
        {0, "Contendo", QStringLiteral("x' OR '1'='1"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.campo).arg(QLatin1String(c.operador), c.texto).toStdString());
        Pesquisa(*lista, c.campo, QLatin1String(c.operador), c.texto);
        const QSet<int> achadas = Chaves(*lista);
        // The operator is wrapped in a QByteArray because == between two char pointers would
        // compare addresses. Here just membership is tested, since the demo's own payables of
        // 99,99 or more are found as well.
        if (c.campo == 9 && QByteArray(c.operador) == ">=") {
            EXPECT_TRUE(achadas.contains(cem));
            EXPECT_FALSE(achadas.contains(quarenta));
        } else {
            EXPECT_EQ(achadas, c.esperadas);
        }
    }

    // "Valor" "<" 100, then "Contendo" on the number: LIKE on the number's line only, the value's
    // line as written; reopening by the company box keeps one operator per line.
    Pesquisa(*lista, 9, QStringLiteral("<"), QStringLiteral("100"));
    Pesquisa(*lista, 0, QStringLiteral("Contendo"), QStringLiteral("LST-000"));
    // Each reopening works on the SQL left by the one before. Calling it twice shows that
    // operators don't pile up on a line that was already rewritten.
    lista->Combo_EmpresaCloseUp();
    lista->Combo_EmpresaCloseUp();
    // The payable of 100 is back in the result, so the earlier "Valor < 100" no longer restricts
    // the list.
    EXPECT_EQ(Chaves(*lista), (QSet<int>{quarenta, quaseCem, cem}));
    const QString sql = lista->Q_TituloPagar->SQL().Text();
    // The criteria are told apart by the marker on their own line of the SQL, its two digits being
    // the field index. The text is split into lines so that an operator placed on the wrong
    // criterion is noticed.
    for (const QString& linha : sql.split(QLatin1Char('\n'))) {
        if (linha.contains(QLatin1String("/*CRITERIO-00("))) {
            EXPECT_TRUE(linha.contains(QLatin1String("T.NUMERO_TITULO LIKE CAST(:NUMERO_TITULO")))
                << linha.toStdString();
        }
        if (linha.contains(QLatin1String("/*CRITERIO-09("))) {
            EXPECT_TRUE(linha.contains(QLatin1String("T.VALOR = CAST("))) << linha.toStdString();
        }
    }
    EXPECT_EQ(sql.count(QLatin1String(" LIKE ")), 1) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QLatin1String("LST-000"))) << "the typed value is bound";

    // The operator of a line set again is the same text, whatever it had.
    for (const char* op : {"<=", "<>", "Contendo", ">", "="}) {
        // Applies the operator once to the original text and then again to its own result. An
        // operator added rather than replaced would show here, for instance "<=" growing on the
        // second pass.
        const QString uma = payables::AplicaOperadorPesquisa(
            lista->sql_titulo_pagar, QStringLiteral("CRITERIO-09"), QLatin1String(op));
        EXPECT_EQ(payables::AplicaOperadorPesquisa(uma, QStringLiteral("CRITERIO-09"), QLatin1String(op)),
                  uma)
            << op;
    }
    // The first entry of each operator list differs by field: equality for the value, "Contendo"
    // for the number.
    EXPECT_EQ(payables::OperadoresDoCampo(9).first(), QStringLiteral("="));
    EXPECT_EQ(payables::OperadoresDoCampo(0).first(), QStringLiteral("Contendo"));
}

TEST_F(ListaTitulosPagarTest, StatusFiltersAndAKeySearchKeepThem) {
    // Takes a settled payable from the demo data, because NovoTitulo creates only open ones.
    const QString liquidado = Scalar("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar "
                                     "WHERE codigo_empresa = 1 AND data_baixa IS NOT NULL");
    auto lista = Abre();
    // A search by the exact key still obeys the status boxes, so the settled payable is not found
    // at first.
    Pesquisa(*lista, 1, QStringLiteral("="), liquidado);
    EXPECT_TRUE(lista->Q_TituloPagar->IsEmpty()) << "a settled payable while only \"Abertos\" is checked";
    // CheckBox2 lets the settled payables in. The key typed before is still in the search box, so
    // pressing search again must give that one payable.
    lista->CheckBox2->click();
    lista->B_Pesquisa->click();
    EXPECT_EQ(Chaves(*lista), (QSet<int>{liquidado.toInt()}));

    // "PagFor" checks the open and overdue ones and clears the settled; "Liquidados" clears it.
    lista->CheckBox4->click();
    // CheckBox1 stands for the open payables, CheckBox3 for the overdue ones and CheckBox2 for the
    // settled ones.
    EXPECT_TRUE(lista->CheckBox1->isChecked() && lista->CheckBox3->isChecked());
    EXPECT_FALSE(lista->CheckBox2->isChecked());
    lista->CheckBox2->click();
    EXPECT_FALSE(lista->CheckBox4->isChecked());
}

TEST_F(ListaTitulosPagarTest, RowsAreRedWhenOverdueAndOpenBlueWhenOpenAndNotYetDue) {
    const QDate hoje = QDate::currentDate();
    struct Caso {
        QVariant vencimento;
        QVariant baixa;
        CorTitulo cor;
    };
    // Today is passed in, which fixes the boundary: due yesterday and open is red, while due today
    // is not yet overdue and is blue. A settlement date takes away the colour whatever the due
    // date, even when that date has passed.
    const Caso casos[] = {
        {hoje.addDays(-1), {}, CorTitulo::Vermelho}, {hoje, {}, CorTitulo::Azul},
        {hoje.addDays(30), {}, CorTitulo::Azul},     {hoje.addDays(-1), hoje.addDays(-2), CorTitulo::Padrao},
        {hoje.addDays(5), hoje, CorTitulo::Padrao},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(payables::CorDoTitulo(c.vencimento, c.baixa, hoje), c.cor)
            << c.vencimento.toString().toStdString();

    // The grid paints them so.
    const int ontem = NovoTitulo(QStringLiteral("COR-ONTEM"), QStringLiteral("10.00"), -1);
    // Zero days puts the due date on today itself, the first day that must still be blue.
    const int hojeMesmo = NovoTitulo(QStringLiteral("COR-HOJE"), QStringLiteral("10.00"), 0);
    auto lista = Abre();
    // The overdue box is off when the list opens. It is checked here so that the payable due
    // yesterday is listed next to the one due today.
    lista->CheckBox3->click();
    Pesquisa(*lista, 0, QStringLiteral("Iniciado"), QStringLiteral("COR-"));
    ASSERT_EQ(Chaves(*lista), (QSet<int>{ontem, hojeMesmo}));
    const int coluna = lista->DBGrid1->ColumnByField(QStringLiteral("NUMERO_TITULO"));
    // Reads the colour from the model's foreground role, which the view uses to paint the text.
    // The row is looked up by key on each call.
    auto cor = [&](int chave) {
        return lista->DBGrid1->model()
            ->index(Linha(*lista, chave), coluna)
            .data(Qt::ForegroundRole)
            .value<QBrush>()
            .color();
    };
    EXPECT_EQ(cor(ontem), QColor(Qt::red));
    EXPECT_EQ(cor(hojeMesmo), QColor(Qt::blue));
}

TEST_F(ListaTitulosPagarTest, ThePictureAtTheOfficeSizeShowsEveryColumnWithItsTitleAndMask) {
    auto lista = Abre();
    // Settled and overdue payables are added to the open ones to fill the grid. The assertion on
    // more than 100 rows makes sure that the picture shows a list under real load.
    lista->CheckBox2->click();
    lista->CheckBox3->click();
    lista->B_Pesquisa->click();
    ASSERT_GT(lista->Q_TituloPagar->RecordCount(), 100);
    EXPECT_LE(lista->width(), 1366);
    // The height is measured with the window frame, since title bar and borders take part of the
    // 768 pixels too.
    EXPECT_LE(lista->frameGeometry().height(), 768);
    ui::DBGrid& g = *lista->DBGrid1;
    const QStringList titulos{QStringLiteral("Empresa"), QStringLiteral("Chave"),
                              QStringLiteral("Vencimento"), QStringLiteral("Valor Atualizado"),
                              QStringLiteral("No. Frigorífico Cliente")};
    for (const QString& t : titulos) {
        bool achou = false;
        for (int c = 0; c < g.ColumnCount(); ++c)
            achou = achou || g.ColumnCaption(c) == t;
        EXPECT_TRUE(achou) << t.toStdString();
    }
    // An underscore in a caption means that a raw column name is showing where a title belongs.
    for (int c = 0; c < g.ColumnCount(); ++c)
        EXPECT_FALSE(g.ColumnCaption(c).contains(QLatin1Char('_'))) << g.ColumnCaption(c).toStdString();
    const int valor = g.ColumnByField(QStringLiteral("VALOR"));
    const QString texto = g.model()->index(0, valor).data().toString();
    // Checks the mask on the first row by position: the third character from the end must be the
    // comma, as in "1.234,66", whose last three characters are ",66". That means exactly two
    // decimals.
    EXPECT_TRUE(texto.contains(QLatin1Char(',')) && texto.right(3).startsWith(QLatin1Char(',')))
        << texto.toStdString();
    EXPECT_TRUE(testsupport::SavePicture(*lista, QStringLiteral("payables"),
                                         QStringLiteral("lista_titulos_pagar_1366x768.png")));
}

TEST_F(ListaTitulosPagarTest, DeleteWritesItsAuditLineOnlyWhenThePayableGoes) {
    const int avulso = NovoTitulo(QStringLiteral("DEL-0001"), QStringLiteral("321.00"));
    // Origin "M" marks a payable that comes from an invoice, which the list must refuse to delete.
    // The other one keeps the default "D".
    const int daNota = NovoTitulo(QStringLiteral("DEL-0002"), QStringLiteral("10.00"), 10, "M");
    auto lista = Abre();
    Pesquisa(*lista, 0, QStringLiteral("Iniciado"), QStringLiteral("DEL-"));
    ASSERT_EQ(Chaves(*lista).size(), 2);

    ASSERT_TRUE(lista->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), daNota));
    // Both dialogs are announced before the click, in the order they appear: the question is
    // answered with yes first, and the refusal comes after it. The origin is thus checked only
    // once the user has confirmed.
    dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes)
        .ExpectContaining(QStringLiteral("Só é permitido excluir Títulos de Origem Notas de Entrada"));
    lista->B_Exclui->click();

    ASSERT_TRUE(lista->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), avulso));
    dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
    lista->B_Exclui->click();
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();

    // One of the two rows must remain. The count doesn't tell which, but the audit text below
    // names DEL-0001 as the one deleted.
    EXPECT_EQ(
        Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar IN (%1, %2)")
                  .arg(avulso)
                  .arg(daNota)),
        1);
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Leaves the demo user's role and goes back to the connection's own before the log is read.
    Sql("RESET SESSION AUTHORIZATION");
    // All log lines about the two payables are joined into one string, so equality also proves
    // that the refused delete wrote none. Amounts appear with a decimal comma, 321.00 as 321,00,
    // and the missing settlement date leaves "Baixa: " empty.
    EXPECT_EQ(
        Scalar("SELECT string_agg(form || '|' || action || '|' || observacao, ';') FROM xelpa.log_xelpa "
               "WHERE observacao LIKE '%DEL-%'"),
        QStringLiteral("F_Titulo_Pagar|Excluir|Número: DEL-0001; Emissao: %1; Vencimento: %2; Valor: 321,00; "
                       "Baixa: ; Valor Pago: 0,00")
            .arg(hoje, QDate::currentDate().addDays(10).toString(QStringLiteral("dd/MM/yyyy"))));
    // No audit text may be left pending, or it could end up in the line of a later action.
    EXPECT_TRUE(lista->Log_Xelpa.isEmpty());
}

TEST_F(ListaTitulosPagarTest, AlterOpensTheEditorEditableOrViewOnlyAndAuditsASave) {
    const int aberto = NovoTitulo(QStringLiteral("ALT-0001"), QStringLiteral("55.00"));
    const int aprovado = NovoTitulo(QStringLiteral("ALT-0002"), QStringLiteral("66.00"));
    // Adds an approval of type 'A'. The new id is the highest one plus 1, and coalesce makes it 1
    // when the table is empty.
    Sql(QStringLiteral("INSERT INTO xelpa_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, "
                       "sequencial_titulo_pagar, tipo, usuario, data) SELECT "
                       "coalesce(max(id_titulo_pagar_aprovacao), 0) "
                       "+ 1, %1, 'A', 'XELPA', localtimestamp(0) FROM xelpa_fin.titulo_pagar_aprovacao")
            .arg(aprovado));
    // With this parameter at 0, an approval locks the payable. With 1, approved payables could be
    // edited and the first call below would be recorded as editable.
    Sql("UPDATE xelpa_fin.parametros SET altera_titulo_pagar = 0 WHERE codigo_empresa = 1");
    auto lista = Abre();
    Pesquisa(*lista, 0, QStringLiteral("Iniciado"), QStringLiteral("ALT-"));

    ASSERT_TRUE(lista->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), aprovado));
    lista->B_Altera->click();
    ASSERT_EQ(lista->chamadas.size(), 1);
    EXPECT_FALSE(lista->chamadas[0].ativa) << "an approved payable is shown only";

    // From here on the hook reports a save, which is what makes the list write its audit line.
    lista->grava = true;
    ASSERT_TRUE(lista->Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), aberto));
    // The double click must take the same path as the alter button used above.
    lista->DBGrid1DblClick();
    ASSERT_EQ(lista->chamadas.size(), 2);
    EXPECT_TRUE(lista->chamadas[1].ativa);
    EXPECT_FALSE(lista->chamadas[1].novo);
    Sql("RESET SESSION AUTHORIZATION");
    // The semicolon in the pattern ends the key, so key 12 does not also match the lines of key
    // 123.
    EXPECT_EQ(
        Scalar("SELECT action || '|' || observacao FROM xelpa.log_xelpa WHERE observacao LIKE 'Chave: " +
               QString::number(aberto) + ";%'"),
        QStringLiteral(
            "Alterar|Chave: %1; Emissao: %2; Vencimento: %3; Valor: 55,00; Baixa: ; Valor Pago: 0,00; "
            "Local de cobrança: 1")
            .arg(aberto)
            .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                 QDate::currentDate().addDays(10).toString(QStringLiteral("dd/MM/yyyy"))));

    lista->B_Novo->click();
    ASSERT_EQ(lista->chamadas.size(), 3);
    EXPECT_TRUE(lista->chamadas[2].ativa && lista->chamadas[2].novo);
}

TEST_F(ListaTitulosPagarTest, TheListsAlterOpensThePayableEditorAndASaveThereIsAudited) {
    const int aberto = NovoTitulo(QStringLiteral("EDT-0001"), QStringLiteral("77.00"));
    // The session is set by hand because Abre would build the recording list. This test needs the
    // plain form, whose hook opens the real editor.
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    TF_Titulo_Pagar lista;
    lista.show();
    Pesquisa(lista, 0, QStringLiteral("Iniciado"), QStringLiteral("EDT-"));
    ASSERT_TRUE(lista.Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), aberto));

    // Left without a change: nothing saved, no audit line.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
        auto& editor = static_cast<payables::EditorTituloPagar&>(d);
        EXPECT_TRUE(editor.AtivaOuDesativa);
        // While the editor is open, the list's own dataset is in edit state, so the editor works
        // on the list's current row and not on a copy.
        EXPECT_EQ(lista.Q_TituloPagar->State(), db::DataSetState::Edit);
        editor.B_Sair->click();
    });
    // The callback had to be registered first, since this call comes back only after the editor
    // has been closed.
    lista.DBGrid1DblClick();
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa.log_xelpa WHERE observacao LIKE 'Chave: " +
                    QString::number(aberto) + ";%'"),
              0);

    // A new number typed and saved: the payable stored and the alter audited.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
        auto& editor = static_cast<payables::EditorTituloPagar&>(d);
        testsupport::MostraAtiva(d);
        testsupport::Digita(d, QStringLiteral("DBEdit1"), QStringLiteral("EDT-0002"));
        editor.B_Grava->click();
        // A successful save closes the editor by itself, with no click on the exit button.
        EXPECT_FALSE(d.isVisible());
    });
    lista.B_Altera->click();
    Sql("RESET SESSION AUTHORIZATION");
    EXPECT_EQ(Scalar("SELECT numero_titulo FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = " +
                     QString::number(aberto)),
              QStringLiteral("EDT-0002"));
    // Exactly one line after two openings: only the one that saved is audited.
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa.log_xelpa WHERE action = 'Alterar' AND observacao LIKE "
                    "'Chave: " +
                    QString::number(aberto) + ";%'"),
              1);
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ListaTitulosPagarTest, TheChequeRequestMarksThePayablesOnlyOnceItWasPrinted) {
    const int um = NovoTitulo(QStringLiteral("CHQ-0001"), QStringLiteral("150.00"));
    const int dois = NovoTitulo(QStringLiteral("CHQ-0002"), QStringLiteral("250.00"));
    auto lista = Abre();
    Pesquisa(*lista, 0, QStringLiteral("Iniciado"), QStringLiteral("CHQ-"));
    // This one selection serves all three attempts below, so neither the cancelled nor the failed
    // one may disturb it.
    Seleciona(*lista, {um, dois});
    const QString marcados =
        QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE pedido_cheque = 1 "
                       "AND sequencial_titulo_pagar IN (%1, %2)")
            .arg(um)
            .arg(dois);
    {
        // The printer question cancelled: nothing printed, nothing marked.
        testsupport::PdfPrinter impressora({testsupport::TestOutputPath("payables", "cheque_cancelado.pdf")});
        // Each test printer lives in its own block, so it is gone before the next attempt sets up
        // another.
        impressora.Cancel = true;
        lista->b_solicitacaoClick();
        EXPECT_EQ(Conta(marcados), 0);
    }
    {
        // A print that fails (no such folder): the payables stay to be requested again.
        testsupport::PdfPrinter impressora({QStringLiteral("/sem/pasta/solicitacao.pdf")});
        // The error of the printer must reach the caller. The mark has to be written after the
        // printing, or a failed print would leave payables marked with no request on paper.
        EXPECT_ANY_THROW(lista->b_solicitacaoClick());
        EXPECT_EQ(Conta(marcados), 0);
    }
    const QString arquivo = testsupport::TestOutputPath("payables", "solicitacao_cheque.pdf");
    testsupport::PdfPrinter impressora({arquivo});
    lista->b_solicitacaoClick();
    EXPECT_EQ(impressora.Count(), 1);
    // Only now, with a finished print, are both selected payables marked.
    EXPECT_EQ(Conta(marcados), 2);
    const auto paginas = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    const QString texto = paginas[0].text();
    EXPECT_TRUE(paginas[0].find(QStringLiteral("Cheque"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QLatin1String("CHQ-0001")) && texto.contains(QLatin1String("CHQ-0002")));
    EXPECT_TRUE(texto.contains(QLatin1String("250,00")));
}

TEST_F(ListaTitulosPagarTest, TheListReportListsTheRowsWithTheirTotals) {
    NovoTitulo(QStringLiteral("REL-0001"), QStringLiteral("1000.10"));
    NovoTitulo(QStringLiteral("REL-0002"), QStringLiteral("234.56"));
    auto lista = Abre();
    Pesquisa(*lista, 0, QStringLiteral("Iniciado"), QStringLiteral("REL-"));
    // The preview is driven by a callback registered before the print action, because the action
    // waits until the preview closes. The report is saved as PDF so that its text can be read
    // back.
    modals.Drive(QStringLiteral("F_Preview"), [](QDialog& d) {
        auto& p = static_cast<xelpa::TF_Preview&>(d);
        ASSERT_TRUE(p.Pages());
        const QString pdf = testsupport::TestOutputPath("payables", "listagem_titulos_pagar.pdf");
        p.Pages()->SaveToPdf(pdf);
        p.Pages()->PageImage(0, 110).save(
            testsupport::TestOutputPath("payables", "listagem_titulos_pagar.png"));
        const auto paginas = testsupport::ReadPdf(pdf);
        ASSERT_EQ(paginas.size(), 1u);
        const QString texto = paginas[0].text();
        // The expected total is the sum of the two rows: 1000.10 + 234.56 = 1234.66, printed as
        // 1.234,66. The filters and the user in the heading are checked too. The literals go
        // through fromUtf8 because some carry accents.
        for (const char* t : {"Listagem de Títulos a Pagar", "Abertos", "PagFor", "Empresa:", "<Todas>",
                              "REL-0001", "1.000,10", "234,56", "1.234,66", "Total", "Usuário: XELPA_DEMO"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        p.B_Sair->click();
    });
    lista->B_PrintClick();
    // Shows that the preview did open. Without this check, a report that never appeared would skip
    // the callback and all its expectations, and the test would pass.
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
}

} // namespace
