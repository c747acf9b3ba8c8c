// The register's list form driven as a user would, on the demo installation: the switch of the
// unified screen, the opening list, the search bar, the state boxes, New, Delete and a picture.
#include "support/DemoFixture.h"

#include "framework/EntryGridBase.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo_p.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace xelpa;
using testsupport::Clica;
using testsupport::Digita;

namespace registro {
namespace {

// Fixture of the register's list tests. Abre, Chaves, Scalar, dialogs and modals come from the
// base; this class adds a helper that picks a search field and one that reads a value back from
// the database.
class ListaTest : public DemoTest {
protected:
    // Chooses a search field as the user does (the list's close-up rule runs).
    static void Campo(TF_Nota_Entrada_Novo& form, const QString& campo, const QString& operador = {}) {
        // QComboBox emits activated for a user's choice, not for setCurrentText, so the signal is
        // sent by hand to run the form's handler. The operator is set after that, so whatever the
        // handler does to the operators cannot undo the caller's choice; an empty one leaves what
        // the handler left.
        form.ComboCampo->setCurrentText(campo);
        emit form.ComboCampo->activated(form.ComboCampo->currentIndex());
        if (!operador.isEmpty())
            form.ComboOperador->setCurrentText(operador);
    }
    // Asks the database for the value that follows the form's life: the first test reads 1 while
    // an enabled form is open and 0 once it is gone.
    QString SuprimentoDaSessao() { return Scalar("SELECT xelpa_mat_pkg_nota_entrada.get_nota_suprimento()"); }
};

// Opens the form once per setting value. Only "0" closes the register; a missing value (NULL)
// counts as on, just as "1" does.
TEST_F(ListaTest, TheUnifiedScreenSwitchOnlyAZeroTurnsTheRegisterOff) {
    struct Caso {
        const char* valor;
        bool ativa;
    };
    for (const Caso c : {Caso{"0", false}, Caso{"NULL", true}, Caso{"1", true}}) {
        SCOPED_TRACE(c.valor);
        Config(QStringLiteral("ativa_nota_entrada_unificada"), QLatin1String(c.valor));
        // The message comes up while the form opens, so it has to be expected before Abre is
        // called. The enabled cases register no message.
        if (!c.ativa)
            dialogs.Expect(
                QStringLiteral("É necessário configurar o sistema para ativar a utilização da tela! Ative o "
                               "parâmetro \"Ativa Nota de Entrada Unificada\" nas Configurações do "
                               "Sistema!"));
        auto form = Abre();
        // Runs the event loop for a moment, so that work the form has queued while opening is done
        // before its visibility is read.
        QTest::qWait(20);
        EXPECT_EQ(form->isVisible(), c.ativa);
        EXPECT_EQ(form->vAtivaCadNotaEntrada, c.ativa);
        EXPECT_EQ(form->Q_Nota_Entrada->Active(), c.ativa) << "the show logic runs only when enabled";
        // A form that is switched off must leave the session's value at 0, not set it and then
        // take it back later.
        EXPECT_EQ(SuprimentoDaSessao(), c.ativa ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(F_Nota_Entrada_Detalhe_Novo != nullptr, c.ativa);
        if (!c.ativa) {
            // Its commands do nothing (there is no editor to open) until it closes.
            form->B_NovoClick();
            form->B_AlteraClick();
            form->B_ExcluiClick();
        }
        // Destroying the form is what returns the session's value to 0. Without this check a value
        // left at 1 would carry over into whatever the session does next.
        form.reset();
        EXPECT_EQ(SuprimentoDaSessao(), QStringLiteral("0"));
    }
}

// Compares the list the form opens with, before any search, against a count made directly on the
// table, then checks single invoices that stand for one rule each.
TEST_F(ListaTest, TheOpeningListShowsTheCompanysOpenInvoicesOfTheLast60DaysInTheirColours) {
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    auto form = Abre();
    db::Query& q = *form->Q_Nota_Entrada;
    const QList<int> chaves = Chaves(q);
    // The same choice in plain SQL: company 1, the states whose boxes start checked, no write-off
    // date for the divergence, and the last 60 days. It counts from current_date, so the expected
    // number moves with the day the test runs. Scalar gives text, hence the conversion of the size
    // below.
    const QString esperadas = Scalar(
        "SELECT count(*) FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 1 AND situacao IN "
        "('A','D','V','O','L') AND data_baixa_divergencia IS NULL AND data_entrada >= current_date - 60 "
        "AND sequencial_categoria_entrada <> 14");
    EXPECT_EQ(QString::number(chaves.size()), esperadas);
    EXPECT_TRUE(chaves.contains(1));  // open
    EXPECT_TRUE(chaves.contains(4));  // waiting for analysis: the console is on in the demo
    EXPECT_FALSE(chaves.contains(7)); // cancelled: its box is unchecked
    EXPECT_FALSE(chaves.contains(2)); // company 2
    EXPECT_EQ(form->CkbAbertas->text(), QStringLiteral("Abertas"));
    EXPECT_EQ(form->ChkAnalisado->text(), QStringLiteral("Analisadas"));
    // Each row takes the colour of its state's box.
    ui::DBGrid& grid = *form->view_NotasEntrada;
    // The position in the key list is used as the grid's row, which holds because Chaves gives the
    // keys in the order of the rows. indexOf gives -1 for a missing key, and the assertion stops
    // the test before that reaches the model.
    const int linha = int(chaves.indexOf(1));
    ASSERT_GE(linha, 0);
    EXPECT_EQ(grid.model()->index(linha, 0).data(Qt::ForegroundRole).value<QColor>(), QColor("darkgreen"));
    EXPECT_EQ(grid.ColumnCaption(grid.ColumnByField(QStringLiteral("DESC_SITUACAO"))),
              QStringLiteral("Situação"));
}

// Key 0 in the company box means all companies. That is a valid choice for listing, but a new
// invoice needs one definite company.
TEST_F(ListaTest, AllCompaniesListButRefuseNew) {
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    auto form = Abre();
    form->Combo_Empresa->SetKeyValue(0);
    // Setting the key does not count as a user's choice, so activated is emitted by hand to make
    // the form list again.
    emit form->Combo_Empresa->activated(form->Combo_Empresa->currentIndex());
    QSet<int> empresas;
    db::Query& q = *form->Q_Nota_Entrada;
    // The keys are collected once, before the loop starts, so moving the query's cursor with
    // Locate inside the loop does not disturb the iteration.
    for (const int chave : Chaves(q)) {
        ASSERT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), chave));
        empresas.insert(q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger());
    }
    // The set drops repeats, so equality asks for two things: at least one invoice from each of
    // the three companies, and none from another one.
    EXPECT_EQ(empresas, (QSet<int>{1, 2, 3})) << "company 4 is not the demo user's";

    // New is refused before any record is started: the query is still in Browse afterwards, and
    // the company box has left "all" for company 1.
    dialogs.Expect(QStringLiteral("Empresa não foi selecionada."));
    Clica(*form, QStringLiteral("B_Novo"));
    EXPECT_EQ(dialogs.Messages().last().caption, QStringLiteral("Informação"));
    EXPECT_EQ(form->EmpresaSelecionada().valor(), 1) << "back to the session's company";
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
}

// Searches by access key for an invoice that the opening list cannot hold, first with the whole
// key and then with its beginning.
TEST_F(ListaTest, AKeySearchFindsTheInvoiceInAnyStateAndPeriod) {
    // Picks a closed invoice older than 90 days, so both its state and its date keep it out of the
    // opening list. Key and access key come back as one text joined by ';'. ORDER BY with LIMIT 1
    // makes the choice repeatable, though it sorts that text and not the number.
    const QString sql =
        "SELECT sequencial_nota_entrada || ';' || chave_acesso_nfe FROM xelpa_mat.nota_entrada "
        "WHERE codigo_empresa = 1 AND situacao = 'F' AND data_entrada < current_date - 90 "
        "AND chave_acesso_nfe IS NOT NULL ORDER BY 1 LIMIT 1";
    const QStringList antiga = Scalar(sql).split(QLatin1Char(';'));
    // An answer without the separator splits into a single piece, so this stops the test before
    // antiga[1] is read out of range.
    ASSERT_EQ(antiga.size(), 2) << "the demo has closed NF-e of months ago";
    const QString chave = antiga[1];
    auto form = Abre();
    ASSERT_FALSE(Chaves(*form->Q_Nota_Entrada).contains(antiga[0].toInt()));

    Campo(*form, QStringLiteral("Chave de Acesso"));
    // Typed with the separators of the printed key.
    Digita(*form, QStringLiteral("Word_Search"),
           chave.left(2) + QLatin1Char('-') + chave.mid(2, 4) + QLatin1Char('.') + chave.mid(6));
    // Checked before the search is clicked: typing the key is already enough to disable the state
    // boxes and the period, since neither limits a search by key.
    EXPECT_FALSE(form->CkbAbertas->isEnabled());
    EXPECT_FALSE(form->DataInicialEd->isEnabled());
    Clica(*form, QStringLiteral("btnLocaliza"));
    // The whole list is compared, so the separators must have been dropped from the typed key and
    // nothing else may be listed beside the one invoice.
    EXPECT_EQ(Chaves(*form->Q_Nota_Entrada), QList<int>{antiga[0].toInt()});

    // "Iniciado" with the first digits finds it too, and a cleared text gives the boxes back.
    form->ComboOperador->setCurrentText(QStringLiteral("Iniciado"));
    Digita(*form, QStringLiteral("Word_Search"), chave.left(40));
    Clica(*form, QStringLiteral("btnLocaliza"));
    // An access key has 44 digits, so 40 leave the last four open. Other invoices could share that
    // beginning, hence contains and not equality.
    EXPECT_TRUE(Chaves(*form->Q_Nota_Entrada).contains(antiga[0].toInt()));
    form->Word_Search->clear();
    // No search is clicked here: emptying the text alone enables the boxes again.
    EXPECT_TRUE(form->CkbAbertas->isEnabled());
}

// Each filter shape is a statement of its own, kept prepared: searches one after another with other
// companies, state boxes and periods list exactly the invoices the register's full statement lists
// for the same choices.
TEST_F(ListaTest, EachFilterShapeListsWhatTheFullStatementLists) {
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    auto form = Abre();
    struct Caso {
        // 0 stands for all companies.
        int empresa;
        const char* marcadas; // the boxes checked, by state letter
        int dias;             // the period: the last days
    };
    // The first and the last case are the same on purpose: the statement of that shape is used
    // again after others have run, and must not keep their values. Between them come all
    // companies, all eight letters at once, and no box at all.
    const Caso casos[] = {{
                              1,
                              "ADVOL",
                              60,
                          },
                          {1, "F", 365},
                          {0, "ADVOL", 60},
                          {2, "CR", 3650},
                          {1, "ADFVCROL", 120},
                          {1, "", 60},
                          {1, "ADVOL", 60}};
    // Two empty lists are equal too, so the rows are added up to prove that the comparisons had
    // something to compare.
    qsizetype listou = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(c.empresa)
                         .arg(QLatin1String(c.marcadas))
                         .arg(c.dias)
                         .toStdString());
        // Ties each state letter of the table to its box on the form. The flags further down tie
        // the same letters to the parameters of the full statement, so both sides are driven by
        // one string.
        const std::pair<const char*, QCheckBox*> caixas[] = {
            {"A", form->CkbAbertas},     {"D", form->CkbDivergentes}, {"F", form->CkbFechadas},
            {"V", form->CkbAdvertencia}, {"C", form->CkbCanceladas},  {"R", form->CkbDenegadas},
            {"O", form->ChkAgAnalise},   {"L", form->ChkAnalisado}};
        form->Combo_Empresa->SetKeyValue(c.empresa);
        const QDate hoje = QDate::currentDate();
        form->DataInicialEd->setDate(hoje.addDays(-c.dias));
        form->DataFinalEd->setDate(hoje);
        // Sets all eight boxes in every case, so nothing stays checked from the case before. "CR",
        // for example, checks CkbCanceladas and CkbDenegadas and unchecks the other six.
        for (const auto& [letra, caixa] : caixas)
            caixa->setChecked(QByteArray(c.marcadas).contains(letra));
        Clica(*form, QStringLiteral("btnLocaliza"));
        const QList<int> listadas = Chaves(*form->Q_Nota_Entrada);

        // A query of its own, so the reference result shares neither parameters nor prepared
        // statement with the form's query.
        db::Query completo;
        completo.SQL().SetText(form->SQLOriginalNotaEntrada);
        completo.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(c.empresa);
        // The invoice key is left null, so it does not narrow the rows. A null has no value to
        // show its type, so the type is stated separately.
        completo.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Clear();
        completo.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetDataType(db::ParamType::Float);
        // No access key is searched and the date filter is not waived, which leaves company,
        // period and state flags to decide the rows.
        completo.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(0);
        completo.ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).SetAsInteger(0);
        completo.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDate(hoje.addDays(-c.dias));
        completo.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDate(hoje);
        const std::pair<const char*, const char*> flags[] = {
            {"ABERTA", "A"},    {"DIVERGENTE", "D"}, {"FECHADA", "F"},    {"ADVERTENCIA", "V"},
            {"CANCELADA", "C"}, {"DENEGADA", "R"},   {"AG_ANALISE", "O"}, {"ANALISADO", "L"}};
        // The full statement takes one S/N flag per state. For "F" only FECHADA gets S; for the
        // empty string all eight get N.
        for (const auto& [nome, letra] : flags)
            completo.ParamByName(QLatin1String(nome))
                .SetAsString(QByteArray(c.marcadas).contains(letra) ? QStringLiteral("S")
                                                                    : QStringLiteral("N"));
        completo.Open();
        const QList<int> esperadas = Chaves(completo);
        // List equality covers the order as well, so the form's statement must sort the rows as
        // the full one does.
        EXPECT_EQ(listadas, esperadas);
        listou += listadas.size();
    }
    EXPECT_GT(listou, 0) << "the demo lists invoices for these choices";
}

// Checks that what the user types reaches the database as a parameter's value: refused if it does
// not suit the field, otherwise normalised and bound to FILTRO_1.
TEST_F(ListaTest, SearchTextsAreValuesNeverSql) {
    auto form = Abre();
    db::Query& q = *form->Q_Nota_Entrada;

    // A letter where a number is searched.
    Campo(*form, QStringLiteral("Documento"));
    // Documento is searched as a number, so "12A" is turned down with a message that names the
    // field.
    Digita(*form, QStringLiteral("Word_Search"), QStringLiteral("12A"));
    dialogs.Expect(QStringLiteral("Conteúdo digitado é inválido para pesquisar o campo \"Documento\"."));
    Clica(*form, QStringLiteral("btnLocaliza"));
    EXPECT_EQ(dialogs.Messages().last().caption, QStringLiteral("Informação"));

    struct Caso {
        const char* campo;
        const char* operador;
        const char* texto;
        const char* valor; // what the condition is given
        const char* sql;   // the rows it must find, by the same condition in plain SQL
    };
    // The typed text is adapted to its field. With Contendo, "pereira" is upper-cased and wrapped
    // to %PEREIRA%; the CNPJ 11.222.333/0001-81 loses its punctuation and becomes 11222333000181.
    // The text with a quote and OR 1=1 is searched literally, so it must find nothing, while
    // Documento >= 0 must keep every listed invoice.
    const Caso casos[] = {
        {"Nome Emitente", "Contendo", "pereira", "%PEREIRA%",
         "upper(coalesce(f.razao_social, c.razao_social)) LIKE '%PEREIRA%'"},
        {"Nome Emitente", "Contendo", "D'OESTE' OR 1=1 --", "%D'OESTE' OR 1=1 --%", "false"},
        {"CPF/CNPJ Emitente", "=", "11.222.333/0001-81", "11222333000181",
         "coalesce(f.cgc, c.cgc) = '11222333000181'"},
        {"Código Emitente", "=", "113", "113", "coalesce(n.codigo_fornecedor, n.codigo_cliente) = 113"},
        {"Documento", ">=", "0", "0", "true"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        Campo(*form, QString::fromUtf8(c.campo), QLatin1String(c.operador));
        Digita(*form, QStringLiteral("Word_Search"), QString::fromUtf8(c.texto));
        Clica(*form, QStringLiteral("btnLocaliza"));
        EXPECT_TRUE(q.SQL().Text().contains(QStringLiteral(":FILTRO_1")));
        // Says something only for the D'OESTE case, where the typed words must show up in the
        // parameter and not in the statement.
        EXPECT_FALSE(q.SQL().Text().contains(QStringLiteral("OESTE")));
        EXPECT_EQ(q.ParamByName(QStringLiteral("FILTRO_1")).AsString(), QString::fromUtf8(c.valor));
        // Counts under the form's default choices plus the case's own condition. Both joins are
        // outer ones because an invoice's emitter is either a supplier or a customer; coalesce
        // takes the supplier's data first and the customer's when there is none.
        const QString esperadas = Scalar(
            QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada n "
                           "LEFT JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor "
                           "LEFT JOIN xelpa_fin.cliente c ON c.codigo_cliente = n.codigo_cliente "
                           "WHERE n.codigo_empresa = 1 AND n.situacao IN ('A','D','V','O','L') "
                           "AND n.data_baixa_divergencia IS NULL AND n.data_entrada >= current_date - 60 "
                           "AND n.sequencial_categoria_entrada <> 16 AND NOT EXISTS (SELECT 1 FROM "
                           "xelpa_ven.devolucao_cliente d WHERE d.sequencial_nota_entrada = "
                           "n.sequencial_nota_entrada) AND ") +
            QLatin1String(c.sql));
        EXPECT_EQ(QString::number(Chaves(q).size()), esperadas);
    }
    // Each search starts from the kept text: the conditions never pile up.
    EXPECT_EQ(q.SQL().Text().count(QStringLiteral(":FILTRO_1")), 1);
}

// Follows the search button beside the text box into the general search dialog and back, without
// running the list's own search.
TEST_F(ListaTest, TheEmitterSearchPutsTheChosenSupplierInTheSearchText) {
    TF_PesquisaGlobal5Report pesquisa;
    // The form reaches the dialog through this global pointer, which here points to a local
    // object. It is set back to null further down, before that object goes out of scope, so later
    // tests do not find a dangling pointer.
    F_PesquisaGlobal5Report = &pesquisa;
    auto form = Abre();
    Campo(*form, QStringLiteral("Código Emitente"));
    EXPECT_TRUE(form->btnPesquisaEmitente->isVisible());
    const QString codigo = Scalar("SELECT min(codigo_fornecedor) FROM xelpa_mat.fornecedor");
    // The steps are registered before the click because the dialog is modal: the click does not
    // return until it closes, so the steps have to run from within it.
    modals.Drive(QStringLiteral("F_PesquisaGlobal5Report"), [&](QDialog&) {
        Digita(pesquisa, QStringLiteral("Word_Search"), codigo);
        pesquisa.ComboBox1->setCurrentIndex(0);
        pesquisa.ComboBox2->setCurrentText(QStringLiteral("="));
        Clica(pesquisa, QStringLiteral("B_Localiza"));
        if (pesquisa.isVisible()) // one hit closes the dialog by itself
            Clica(pesquisa, QStringLiteral("B_OK"));
    });
    Clica(*form, QStringLiteral("btnPesquisaEmitente"));
    F_PesquisaGlobal5Report = nullptr;
    // Both halves of the choice come back: the code into the search text and the supplier's name
    // into the label.
    EXPECT_EQ(form->Word_Search->text(), codigo);
    EXPECT_EQ(
        form->lbEmitente->text(),
        Scalar(QStringLiteral("SELECT razao_social FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = ") +
               codigo));
}

// The setting decides whether the two analysis boxes are shown, not whether their states are
// listed.
TEST_F(ListaTest, TheConsoleSettingShowsTheAnalysisBoxes) {
    for (const int console : {1, 0}) {
        SCOPED_TRACE(console);
        // Written before the form opens, and a new form is opened on each pass, so each one starts
        // with its own value of the setting.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada_parametros SET utiliza_console_divergencia = %1 "
                           "WHERE codigo_empresa = 1")
                .arg(console));
        auto form = Abre();
        EXPECT_EQ(form->ChkAgAnalise->isVisible(), console == 1);
        EXPECT_EQ(form->ChkAnalisado->isVisible(), console == 1);
        EXPECT_TRUE(form->ChkAgAnalise->isChecked());
        EXPECT_EQ(Chaves(*form->Q_Nota_Entrada).contains(4), true) << "checked boxes count even when hidden";
    }
}

// A delivered purchase order, another invoice that apportions its freight to the invoice or
// references it, or another module's money document that names its payable refuses the delete;
// else the invoice goes with everything that is its own.
TEST_F(ListaTest, DeleteIsRefusedForAnInvoiceWithADeliveredPurchaseOrder) {
    // Sets up three invoices. Invoice 1 has a delivered purchase order. Invoice 4 receives freight
    // from invoice 1. Invoice 10 has rows of its own, links pointing out to invoice 1, and payable
    // 990101, which a trip advance names. The payable is inserted before the advance that refers
    // to it.
    for (const char* sql :
         {"INSERT INTO xelpa_mat.ordem_compra_entregue (sequencial_nota_entrada, ano_ordem_compra, "
          "numero_ordem_compra) VALUES (1, 2026, 1)",
          "INSERT INTO xelpa_mat.frete_nota_entrada (sequencial_frete_nota_entrada, sequencial_nota_frete, "
          "sequencial_nota_entrada) VALUES (990001, 1, 4), (990002, 10, 1)",
          "INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, "
          "sequencial_nota_entrada) "
          "VALUES (990001, 10)",
          "INSERT INTO xelpa_mat.nota_entrada_anexos (id_nota_entrada_anexos, sequencial_nota_entrada) "
          "VALUES (990001, 10)",
          "INSERT INTO xelpa_mat.nota_entrada_documentos (id_nota_entrada_documentos, "
          "sequencial_nota_entrada, "
          "nota_entrada_relacionada) VALUES (990001, 10, 1)",
          "INSERT INTO xelpa_mat.nota_entrada_ordem_compra_gado (id_nota_entrada_ord_comp_gado, "
          "sequencial_nota_entrada) VALUES (990001, 10)",
          "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
          "sequencial_nota_entrada, "
          "numero_titulo, valor) VALUES (990101, 1, 10, 'NT-990101', 10)",
          "INSERT INTO xelpa_ven.adiantamento_viagem (sequencial_titulo_pagar) VALUES (990101)"})
        Sql(QString::fromUtf8(sql));
    Sql("UPDATE xelpa_mat.nota_entrada_parametros SET utiliza_console_divergencia = 1 WHERE codigo_empresa = "
        "1");
    // The refusal for invoice 4 names the invoice that points to it by its document number, not by
    // its key, so the number is looked up here.
    const QString numero1 =
        Scalar("SELECT nota_entrada FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 1");
    auto form = Abre();
    db::Query& q = *form->Q_Nota_Entrada;
    struct Caso {
        int nota;
        QString recusa;              // empty: deleted
        const char* antes = nullptr; // run first
    };
    // The order matters. Invoice 10 is first refused because of the advance and then deleted once
    // its antes statement has removed it. Its freight and document links to invoice 1 do not hold
    // it back: a link blocks the invoice it points to, not the one that owns it.
    const Caso casos[] = {
        {1, QStringLiteral("NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A "
                           "ORDEM DE COMPRA ANTES DE EXCLUIR A NOTA")},
        {4,
         QStringLiteral("NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE A NOTA %1 A REFERENCIA OU RATEIA FRETE PARA "
                        "ELA. EXCLUA O VÍNCULO ANTES DE EXCLUIR A NOTA")
             .arg(numero1)},
        // Its payable is named by a trip advance, until the advance lets it go.
        {10, QStringLiteral(
                 "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE O TÍTULO NT-990101 ESTÁ VINCULADO A: Adiantamento "
                 "de Viagem. EXCLUA O VÍNCULO ANTES DE EXCLUIR A NOTA")},
        {10, {}, "DELETE FROM xelpa_ven.adiantamento_viagem WHERE sequencial_titulo_pagar = 990101"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        if (c.antes)
            Sql(QString::fromUtf8(c.antes));
        // Delete works on the current row, so the invoice is located first. If that failed, the
        // click would go for another invoice, hence an assertion that ends the test.
        ASSERT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), c.nota));
        // The question is answered with yes in every case, so a refusal comes as a second message
        // after the user has confirmed.
        dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
        if (!c.recusa.isEmpty())
            dialogs.Expect(c.recusa);
        Clica(*form, QStringLiteral("B_Exclui"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE "
                                        "sequencial_nota_entrada = %1")
                             .arg(c.nota)),
                  c.recusa.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    }
    // Invoice 10's own rows went with it, its apportionment to invoice 1 too.
    EXPECT_EQ(
        Scalar("SELECT (SELECT count(*) FROM xelpa_mat.nota_entrada_divergencia WHERE "
               "id_nota_entrada_divergencia = 990001)"
               " + (SELECT count(*) FROM xelpa_mat.nota_entrada_anexos WHERE id_nota_entrada_anexos = 990001)"
               " + (SELECT count(*) FROM xelpa_mat.nota_entrada_documentos WHERE id_nota_entrada_documentos "
               "= 990001)"
               " + (SELECT count(*) FROM xelpa_mat.nota_entrada_ordem_compra_gado WHERE "
               "id_nota_entrada_ord_comp_gado = 990001)"
               " + (SELECT count(*) FROM xelpa_mat.frete_nota_entrada WHERE sequencial_frete_nota_entrada = "
               "990002)"),
        QStringLiteral("0"));
}

// Takes one invoice through creation and change. The editor works on the list's own query, so the
// test fills the record through that query's fields while the editor is open.
TEST_F(ListaTest, NewAndChangeGoThroughTheEditorIntoTheTable) {
    auto form = Abre();
    db::Query& q = *form->Q_Nota_Entrada;
    form->Combo_Empresa->SetKeyValue(2);
    // Looks the field up on each call, so it refers to the query's current record, be it the one
    // being inserted or the one being edited.
    auto campo = [&q](const char* name) -> db::Field& {
        return q.FieldByName(QLatin1String(name));
    };
    // Filled from inside the editor's steps. The key is already assigned when the insert begins,
    // before saving, and a value still at 0 after the click shows that the steps did not run or no
    // key was given.
    int chave = 0;
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& editor) {
        EXPECT_EQ(q.State(), db::DataSetState::Insert);
        chave = campo("SEQUENCIAL_NOTA_ENTRADA").AsInteger();
        campo("CODIGO_FORNECEDOR").SetAsInteger(114);
        F_Nota_Entrada_Detalhe_Novo->DBEdit1->setText(QStringLiteral("114"));
        campo("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(8);
        PreencheNotaDeServicos(q, 99001);
        Clica(editor, QStringLiteral("B_Grava"));
    });
    Clica(*form, QStringLiteral("B_Novo"));
    ASSERT_GT(chave, 0);
    const QString linha =
        QStringLiteral("FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1").arg(chave);
    // Saving an invoice without divergences closes it.
    EXPECT_EQ(Scalar("SELECT codigo_empresa || ' ' || situacao || ' ' || valor_total " + linha),
              QStringLiteral("2 F 980.10"));
    // Read after the editor has closed: the form object stays alive between its modal runs.
    EXPECT_FALSE(F_Nota_Entrada_Detalhe_Novo->b_empresa->isEnabled()) << "a saved invoice keeps its company";

    // A double click changes the current invoice.
    F_Nota_Entrada_Novo->notaGeradaPorImportacao = true;
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& editor) {
        EXPECT_EQ(q.State(), db::DataSetState::Edit);
        // The flag was set to true by hand just before, so false here proves that opening by
        // double click clears it and the invoice is not treated as an imported one.
        EXPECT_FALSE(F_Nota_Entrada_Novo->notaGeradaPorImportacao);
        campo("OBSERVACOES").SetAsString(QStringLiteral("conferida com o contrato"));
        Clica(editor, QStringLiteral("B_Grava"));
    });
    // The current index is still on the invoice just saved. The SQL check that follows looks for
    // the text under that invoice's key, so a change made to another row would fail.
    emit form->view_NotasEntrada->doubleClicked(form->view_NotasEntrada->currentIndex());
    EXPECT_EQ(Scalar("SELECT observacoes " + linha), QStringLiteral("conferida com o contrato"));
}

// The invoice commands work on the first tab only; the inbox and the Multi CT-e list are searched
// when they are shown.
TEST_F(ListaTest, TheOtherTabsDisableTheInvoiceCommands) {
    auto form = Abre();
    // Changing the current widget emits the tab control's currentChanged, as a click on the tab
    // does, so the form's own handler runs.
    form->pgPrincipal->setCurrentWidget(form->tsImportacaoXML);
    EXPECT_FALSE(form->B_Novo->isEnabled());
    EXPECT_FALSE(form->BtneDoc->isEnabled());
    EXPECT_TRUE(form->ImportacaoXml().Q_ImportaXML->Active());
    form->pgPrincipal->setCurrentWidget(form->tsMultiCTe);
    EXPECT_FALSE(form->B_Novo->isEnabled());
    EXPECT_TRUE(form->MultiCte().Q_MultiCTE->Active());
    // Going back must enable the commands again, since leaving the first tab disabled them.
    form->pgPrincipal->setCurrentWidget(form->tsNotasEntrada);
    EXPECT_TRUE(form->B_Novo->isEnabled());
}

// Saves a picture of the opened register for a person to look at; it is not compared with a
// reference image.
TEST_F(ListaTest, PictureOfTheRegisterOnTheDemo) {
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    auto form = Abre();
    // A fixed size keeps the pictures comparable between runs, and the wait lets layout and
    // painting settle before the grab.
    form->resize(1400, 760);
    QTest::qWait(50);
    // A picture of a nearly empty grid would show little, so more than 20 rows are required first.
    EXPECT_GT(form->Q_Nota_Entrada->RecordCount(), 20);
    const QString arquivo =
        testsupport::TestOutputPath(QStringLiteral("inbound_invoice"), QStringLiteral("register.png"));
    // save returns false when the file cannot be written, so a missing picture fails the test.
    ASSERT_TRUE(form->grab().save(arquivo));
}

} // namespace
} // namespace registro
