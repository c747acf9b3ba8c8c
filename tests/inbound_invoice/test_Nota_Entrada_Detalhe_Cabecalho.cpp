// The invoice header's rules, driven as the importers drive them, without showing the editor (the
// header record in insert or edit state, the exits called directly), and through the search
// dialogs where the user chooses: the category exit, the parties, the model and series, the
// transport tab, the reception and the commission closings. One picture of the header.
#include "support/DemoFixture.h"

#include "framework/U_PesquisaGlobal5.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace xelpa;
using testsupport::Clica;

namespace {

// Each test follows one path: put the header record in insert or edit, write fields through Campo,
// call the editor's exit method by hand, then read the fields and widget states back. Writing to a
// field does not leave an edit, so nothing here counts on an exit running by itself.
class CabecalhoTest : public registro::EditorDemoTest {
protected:
    // A test may end, or stop at a failed ASSERT, with the header still in insert or edit. The
    // pending record is dropped before the base fixture takes its turn. The order of the
    // conditions matters: lista may be null, and the state is asked only of an open dataset.
    void TearDown() override {
        if (lista && lista->Q_Nota_Entrada->Active() &&
            lista->Q_Nota_Entrada->State() != db::DataSetState::Browse)
            lista->Q_Nota_Entrada->Cancel();
        EditorDemoTest::TearDown();
    }

    db::Field& Campo(const char* nome) { return lista->Q_Nota_Entrada->FieldByName(QLatin1String(nome)); }
    // Null and empty text both come back as an empty string, which keeps the comparisons short. A
    // test that must tell a cleared field from an empty one asks Campo(...).IsNull() instead.
    QString Texto(const char* nome) { return Campo(nome).IsNull() ? QString() : Campo(nome).AsString(); }

    // A new invoice in insert state, as the register's new action leaves it.
    void Nova() {
        // A test that calls this in a loop cancels the record at the end of each round, so that
        // the next Insert starts from a header that is not being edited.
        Posiciona(*lista, 1);
        lista->Q_Nota_Entrada->Insert();
    }

    // An existing invoice in edit state, with the values the editor captures when it is shown.
    void Edita(int nota) {
        Posiciona(*lista, nota);
        lista->Q_Nota_Entrada->Edit();
        // These are the values later changes are measured against, so they are read after Edit and
        // before the test touches a field. The model goes through Texto, where null becomes empty
        // text, while the category and the parties keep their raw value.
        editor->v_codigo_modelo_documento_old = Texto("CODIGO_MODELO_DOCUMENTO");
        editor->v_sequencial_categoria_entrada_old = Campo("SEQUENCIAL_CATEGORIA_ENTRADA").Value();
        editor->v_codigo_fornecedor_old = Campo("CODIGO_FORNECEDOR").Value();
        editor->v_codigo_cliente_old = Campo("CODIGO_CLIENTE").Value();
        editor->vCGCFornecedorold = Texto("CODIGO_FORNECEDOR");
        editor->V_Carrega_CPF_CNPJ = true;
    }

    // Sets the category and runs its exit, the pair of steps a user performs by typing the code
    // and leaving the edit.
    void Categoria(int categoria) {
        Campo("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(categoria);
        editor->DBEdit28Exit();
    }

    int NotaDaCategoria(int categoria) {
        // min makes the pick repeatable when a category has several invoices. The aggregate gives
        // a row even when there are none, and that row holds null.
        return Scalar(QStringLiteral("SELECT min(sequencial_nota_entrada) FROM xelpa_mat.nota_entrada "
                                     "WHERE sequencial_categoria_entrada = %1")
                          .arg(categoria))
            .toInt();
    }

    // isVisibleTo tells whether the widget would be visible if the editor were shown, so it works
    // with the editor closed. It also answers false for a widget on a tab page that is not
    // current, and such widgets need isHidden instead.
    bool Visivel(QWidget* w) { return w->isVisibleTo(editor); }
    bool Aba(ui::PageControl* pc, QWidget* page) { return pc->TabVisible(page); }
};

// --- the category exit

TEST_F(CabecalhoTest, TheCategoryShapesTheNewInvoice) {
    // Each case copies a demo category, changes the copy with the column assignments in flags, and
    // checks the result in confere. The lambdas capture the fixture, so they read the same record
    // the loop has just prepared.
    struct Caso {
        const char* nome;
        int modelo;        // demo category copied
        const char* flags; // changes of the copy
        std::function<void()> confere;
    };
    const Caso casos[] = {
        {"a return takes a client", 11, "devolucao = 1",
         [this] {
             EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                       QStringLiteral("Cliente"));
             // The same edit serves both kinds of party: the category exit binds it to another
             // column instead of swapping widgets. The checks therefore look at DataField as well
             // as at the label.
             EXPECT_EQ(editor->DBEdit1->DataField(), QStringLiteral("CODIGO_CLIENTE"));
             EXPECT_EQ(editor->DBEdtCNPJPessoa->DataField(), QStringLiteral("CGC_CLIENTE"));
             // The loop filled the supplier with 101 before the exit, so a null here shows that
             // the exit cleared it.
             EXPECT_TRUE(Campo("CODIGO_FORNECEDOR").IsNull());
         }},
        {"a purchase takes a supplier", 4, "devolucao = 0",
         [this] {
             EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                       QStringLiteral("Fornecedor"));
             EXPECT_EQ(editor->DBEdit1->DataField(), QStringLiteral("CODIGO_FORNECEDOR"));
             EXPECT_TRUE(Campo("CODIGO_CLIENTE").IsNull());
         }},
        {"fixed-asset credit zeroes the totals and locks payables", 7, "credito_icms_ativo_permanente = 1",
         [this] {
             for (const char* c :
                  {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"}) {
                 SCOPED_TRACE(c);
                 EXPECT_TRUE(Campo(c).AsBCD().IsZero());
             }
             EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("DBEdit7"))->isEnabled());
             EXPECT_FALSE(editor->b_add_vencimento->isEnabled());
             // Only the value edit and the add button are locked; the payables grid itself stays
             // enabled.
             EXPECT_TRUE(editor->grd_Titulo_Pagar->isEnabled());
         }},
        {"a new NF-e is of species NFe and origin M", 4, "id_modelo_documento_efd = 4",
         [this] {
             // The flag holds the id of the model, 4, while the header shows its code, 55. The
             // exit has to translate one into the other.
             EXPECT_EQ(Texto("CODIGO_MODELO_DOCUMENTO"), QStringLiteral("55"));
             EXPECT_EQ(Texto("ESPECIE"), QStringLiteral("NFe"));
             EXPECT_EQ(Texto("ORIGEM"), QStringLiteral("M"));
         }},
        {"no book and no debit account hide the taxes tab", 6, "livro_fiscal = 0, conta_debito = 0",
         [this] {
             EXPECT_FALSE(Aba(editor->PageControl1, editor->TabSheetImpostos));
         }},
        {"a debit account alone shows only the other taxes", 6, "livro_fiscal = 0, conta_debito = 1",
         [this] {
             EXPECT_TRUE(Aba(editor->PageControl1, editor->TabSheetImpostos));
             // isHidden reads the widget's own flag and ignores its parents. Visivel would answer
             // false for both groups on a page that is not current, and could not tell the hidden
             // one from the other.
             EXPECT_TRUE(editor->GrIcmsIpi->isHidden()); // on a tab page not shown
             EXPECT_FALSE(editor->findChild<QGroupBox*>(QStringLiteral("GrOutrosImpostos"))->isHidden());
         }},
        {"occurrence reports and cattle orders end with the cattle orders", 1,
         "solicitar_boletim_ocorrencia = 1, exige_ordem_compra_animais = 1",
         [this] {
             // Both flags are set and the cattle orders win: their group is the one left visible,
             // and the occurrence report request goes back to 0 although the category asked for
             // it.
             EXPECT_TRUE(Visivel(editor->groupOrdemCompraAnimais));
             EXPECT_FALSE(Visivel(editor->GroupBox6));
             EXPECT_FALSE(Visivel(editor->GroupBox1));
             EXPECT_EQ(editor->solicita_boletim_ocorrencia, 0);
         }},
        {"a CT-e carries the transport tab and its freight type", 9, "tipo_frete = 'F'",
         [this] {
             EXPECT_EQ(Texto("CODIGO_MODELO_DOCUMENTO"), QStringLiteral("57"));
             EXPECT_TRUE(Aba(editor->PageControl2, editor->tbsTransporte));
             EXPECT_TRUE(Visivel(editor->pnlPageControl2));
             EXPECT_EQ(Texto("TIPO_FRETE"), QStringLiteral("F"));
             // The category dictates the freight type, here F, so the lookup that would change it
             // is disabled.
             EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("DBLookupComboBox2"))->isEnabled());
         }},
        {"a complement category shows the origin and keeps its number empty", 4, "nota_complemento = 1",
         [this] {
             EXPECT_TRUE(Visivel(editor->dbNFOrigem));
             EXPECT_TRUE(Campo("NOTA_COMPLEMENTO").IsNull());
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case gets its own category, so the flags of one case cannot leak into the next.
        const int categoria = NovaCategoria(c.modelo, QLatin1String(c.flags));
        Nova();
        // Both parties are filled on purpose. The exit must keep the one the category calls for
        // and clear the other, which an empty record could not show.
        Campo("CODIGO_FORNECEDOR").SetAsInteger(101);
        Campo("CODIGO_CLIENTE").SetAsInteger(1);
        Categoria(categoria);
        // The checks run while the record is still in insert, since the Cancel that follows throws
        // its values away.
        c.confere();
        lista->Q_Nota_Entrada->Cancel();
    }
}

TEST_F(CabecalhoTest, OwnNumberingLocksTheFieldsAndLeavesTheNumberToTheSave) {
    // An outbound invoice numbered high in the series: no number is made up from it.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.parametros SET controla_numeracao_nota = 1, serie_materia_prima = '2', "
        "especie_materia_prima = 'NFe' WHERE codigo_empresa = 1"));
    // travado drives two expectations: whether the five edits are locked, and which series is
    // expected. With utiliza_nfe at 1, category 12 gets origin D and locked fields; with 0 the
    // same category gets origin M and open fields.
    struct Caso {
        const char* nome;
        int utilizaNfe;
        int categoria; // 12 return printed by the company, 13 own NF-e entry
        const char* origem;
        bool travado;
    };
    const Caso casos[] = {{"own NF-e of an entry", 1, 13, "D", true},
                          {"own NF-e of a return", 1, 12, "D", true},
                          {"a return numbered by the company", 0, 12, "M", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        lista->utiliza_nfe = c.utilizaNfe;
        Nova();
        Categoria(c.categoria);
        EXPECT_EQ(Texto("ORIGEM"), QLatin1String(c.origem));
        // Series 2 is the serie_materia_prima written to the parameters above, and it is expected
        // only in the locked cases. The unlocked return has series 1.
        EXPECT_EQ(Texto("SERIE"), c.travado ? QStringLiteral("2") : QStringLiteral("1"));
        EXPECT_TRUE(Campo("NOTA_ENTRADA").IsNull());
        // The element type is spelled out so that edits of different classes can share one list
        // through their common base.
        for (QWidget* w : std::initializer_list<QWidget*>{editor->DBEdit2, editor->DBEdit3, editor->DBEdit4,
                                                          editor->DBEdit25, editor->DBEdit30})
            EXPECT_EQ(w->isEnabled(), !c.travado) << w->objectName().toStdString();
        lista->Q_Nota_Entrada->Cancel();
    }
    // A number the user typed stays.
    lista->utiliza_nfe = 0;
    // Same category and setting as the last case above, but with the number filled before the exit
    // runs. The record stays in insert and TearDown cancels it.
    Nova();
    Campo("NOTA_ENTRADA").SetAsInteger(4321);
    Categoria(12);
    EXPECT_EQ(Campo("NOTA_ENTRADA").AsInteger(), 4321);
}

TEST_F(CabecalhoTest, TheCategoryExitLeavesAnUnchangedInvoiceUnchanged) {
    const int nota = NovaNota(NotaDaCategoria(9), QStringLiteral("A"), false);
    Edita(nota);
    // The exit runs twice because the second run starts from whatever state the first left behind.
    // An exit that wrote to the record would make passing through the edit count as a change to
    // the invoice.
    editor->DBEdit28Exit();
    editor->DBEdit28Exit();
    EXPECT_FALSE(lista->Q_Nota_Entrada->Modified());
}

// --- model and series

TEST_F(CabecalhoTest, LeavingATransportModelClearsItsFreightAndComingBackAppliesTheCategory) {
    const int categoria = NovaCategoria(9, QStringLiteral("tipo_frete = 'F'"));
    const int nota = NovaNota(NotaDaCategoria(9), QStringLiteral("A"), false);
    Sql(QStringLiteral("INSERT INTO xelpa_mat.modalidade_transporte VALUES (77, 'ROD', 'Rodoviário', 1)"));
    // The invoice stores freight C while its category says F, so each later check shows where the
    // value came from: C is the stored one, F the category's.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1, tipo_frete = 'C', "
            "id_modalidade_transporte = 77 WHERE sequencial_nota_entrada = %2")
            .arg(categoria)
            .arg(nota));
    // Comes after the update, so the category and model captured as old values are the ones now
    // stored.
    Edita(nota);
    editor->DBEdit28Exit();
    ASSERT_TRUE(Aba(editor->PageControl2, editor->tbsTransporte));
    // The stored freight type stays while the category and model are those stored.
    EXPECT_EQ(Texto("TIPO_FRETE"), QStringLiteral("C"));

    Campo("CODIGO_MODELO_DOCUMENTO").SetAsString(QStringLiteral("55"));
    editor->DBEdtModeloDocumentoExit();
    EXPECT_FALSE(Aba(editor->PageControl2, editor->tbsTransporte));
    // Leaving the transport model clears the modality's code and description along with its id, so
    // that no part of it stays behind on a header without a transport tab.
    for (const char* c : {"TIPO_FRETE", "CODIGO_MODALIDADE_TRANSPORTE", "ID_MODALIDADE_TRANSPORTE",
                          "DESCRICAO_MODALIDADE_TRANSP"})
        EXPECT_TRUE(Campo(c).IsNull()) << c;

    // Going 57, 55, 57 does not restore the stored C. The exit applies the category again, and the
    // freight type becomes F.
    Campo("CODIGO_MODELO_DOCUMENTO").SetAsString(QStringLiteral("57"));
    editor->DBEdtModeloDocumentoExit();
    EXPECT_TRUE(Aba(editor->PageControl2, editor->tbsTransporte));
    EXPECT_EQ(Texto("TIPO_FRETE"), QStringLiteral("F"));

    // An unknown model is refused and empties its description.
    Campo("CODIGO_MODELO_DOCUMENTO").SetAsString(QStringLiteral("99"));
    // The expected message is registered before the call, because the exit shows it and then
    // raises EAbort before returning.
    dialogs.Expect(QStringLiteral("Modelo do Documento inválido ou não cadastrado!"));
    EXPECT_THROW(editor->DBEdtModeloDocumentoExit(), core::EAbort);
    EXPECT_TRUE(Campo("ID_MODELO_DOCUMENTO_EFD").IsNull());
}

TEST_F(CabecalhoTest, TheSeriesTakesTheModelsFormat) {
    struct Caso {
        const char* modelo;
        const char* digitada;
        const char* gravada;
    };
    // 01 formats "000", 55 formats "999", 1A has no format.
    const Caso casos[] = {{"01", "1", "001"}, {"01", "12", "012"}, {"55", "001", "1"}, {"1A", "1", "1"}};
    // One inserted record serves all the rows. The model's own exit is never called, so the series
    // exit has to take the format from the model code in the record at that moment, which is why
    // the model is set before the series.
    Nova();
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.modelo << " " << c.digitada);
        Campo("CODIGO_MODELO_DOCUMENTO").SetAsString(QLatin1String(c.modelo));
        Campo("SERIE").SetAsString(QLatin1String(c.digitada));
        editor->DBEdit3Exit();
        EXPECT_EQ(Texto("SERIE"), QLatin1String(c.gravada));
    }
}

TEST_F(CabecalhoTest, ThePrintedInvoiceGetsNoTypedKey) {
    struct Caso {
        int imprime;
        int modeloId;
        bool digitada;
    };
    // The key can be typed only when both conditions hold: the invoice is not printed here and the
    // model id is 4. The second case breaks the first condition, the third case the second one.
    for (const Caso c : {Caso{0, 4, true}, Caso{1, 4, false}, Caso{0, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.imprime << " " << c.modeloId);
        Nova();
        Campo("IMPRIME_NOTA").SetAsInteger(c.imprime);
        Campo("ID_MODELO_DOCUMENTO_EFD").SetAsInteger(c.modeloId);
        editor->ExibeChaveAcesso();
        EXPECT_EQ(editor->DBEdit_ChaveAcessoNFe->isEnabled(), c.digitada);
        lista->Q_Nota_Entrada->Cancel();
    }
}

// --- parties

TEST_F(CabecalhoTest, ASharedCnpjAsksWhichSupplierAndCancelKeepsOnlyTheCnpj) {
    const QString cnpj =
        Scalar(QStringLiteral("SELECT cgc FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = 101"));
    // Supplier 9101 copies the CNPJ and the entity of 101, so a search by that CNPJ finds two
    // suppliers and the exit cannot choose alone.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade) "
        "SELECT 9101, 'Filial Oeste', cgc, 'MS', id_entidade FROM xelpa_mat.fornecedor "
        "WHERE codigo_fornecedor = 101"));
    struct Caso {
        bool escolhe;
        const char* codigo;
        const char* nome;
    };
    // Choosing fills code and name from the picked row. Cancelling leaves both empty, and in
    // either case the CNPJ stays as typed.
    for (const Caso c : {Caso{true, "9101", "Filial Oeste"}, Caso{false, "", ""}}) {
        SCOPED_TRACE(c.escolhe);
        Nova();
        // No category exit runs in this test, so the party side is set directly before the
        // supplier's CNPJ is used.
        editor->HabilitaFornecedorOuCliente(0);
        Campo("CGC_FORNECEDOR").SetAsString(cnpj);
        // Starts at 0 and is filled only inside the dialog. The later check for 2 therefore also
        // fails if the search never opened.
        int linhas = 0;
        // The handler is registered first because the exit opens the search modally and does not
        // return until the dialog closes.
        modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [&](QDialog& f) {
            auto& pesquisa = static_cast<TF_PesquisaGlobal5&>(f);
            linhas = pesquisa.Query->RecordCount();
            if (c.escolhe) {
                pesquisa.Query->Locate(QStringLiteral("Código"), 9101);
                Clica(f, QStringLiteral("B_OK"));
            } else {
                Clica(f, QStringLiteral("B_Cancela"));
            }
        });
        // The exit is called without the edit ever having the focus, so ctrl is pointed at it by
        // hand.
        editor->ctrl = editor->DBEdtCNPJPessoa;
        editor->DBEdtCNPJPessoaExit();
        EXPECT_EQ(linhas, 2);
        EXPECT_EQ(Texto("CODIGO_FORNECEDOR"), QLatin1String(c.codigo));
        EXPECT_EQ(Texto("RAZAO_SOCIAL_FORNECEDOR"), QLatin1String(c.nome));
        EXPECT_EQ(Texto("CGC_FORNECEDOR"), cnpj);
        lista->Q_Nota_Entrada->Cancel();
    }
}

TEST_F(CabecalhoTest, AnotherSupplierEmptiesTheExpenseContract) {
    const int nota = NovaNota(NotaDaCategoria(4), QStringLiteral("A"), false);
    struct Caso {
        const char* nome;
        int fornecedor;
        bool limpa;
    };
    // A supplier of 0 means the field is left alone. The exit then sees the supplier Edita
    // captured and keeps the contract, while 102 differs from it and empties the contract's id,
    // number and value together.
    const Caso casos[] = {{"same supplier again", 0, false}, {"another supplier", 102, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Edita(nota);
        // Set after Edita, so these are pending values that the Cancel at the end of the round
        // discards.
        Campo("ID_CONTRATO").SetAsInteger(55);
        Campo("NUMERO_TITULO").SetAsString(QStringLiteral("C-1"));
        Campo("VALOR_TITULO").SetAsInteger(900);
        if (c.fornecedor)
            Campo("CODIGO_FORNECEDOR").SetAsInteger(c.fornecedor);
        editor->DBEdit1Exit();
        EXPECT_EQ(Campo("ID_CONTRATO").IsNull(), c.limpa);
        EXPECT_EQ(Campo("NUMERO_TITULO").IsNull(), c.limpa);
        EXPECT_EQ(Campo("VALOR_TITULO").IsNull(), c.limpa);
        if (c.fornecedor) {
            EXPECT_EQ(Texto("RAZAO_SOCIAL_FORNECEDOR"),
                      Scalar(QStringLiteral("SELECT razao_social FROM xelpa_mat.fornecedor "
                                            "WHERE codigo_fornecedor = %1")
                                 .arg(c.fornecedor)));
        }
        lista->Q_Nota_Entrada->Cancel();
    }
}

TEST_F(CabecalhoTest, AnInactiveSupplierIsRefusedWithItsFieldsEmpty) {
    Sql(QStringLiteral("UPDATE xelpa_ven.entidade SET ativa = 0 WHERE id_entidade = "
                       "(SELECT id_entidade FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = 102)"));
    Nova();
    // The refusal must leave nothing of the supplier behind: the code typed here is cleared
    // together with the name, and EAbort stops the caller.
    Campo("CODIGO_FORNECEDOR").SetAsInteger(102);
    dialogs.Expect(
        QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro "
                       "de Entidades! "));
    EXPECT_THROW(editor->DBEdit1Exit(), core::EAbort);
    EXPECT_TRUE(Campo("CODIGO_FORNECEDOR").IsNull());
    EXPECT_TRUE(Campo("RAZAO_SOCIAL_FORNECEDOR").IsNull());
}

// --- transport

TEST_F(CabecalhoTest, APartyThatIsACarrierIsProposedAsTheCarrier) {
    // The invoice's supplier is 101; 103 is a carrier itself, 102 is not; 111 is another carrier.
    struct Caso {
        // An invalid QVariant in atual or esperado stands for no carrier. resposta is the button
        // given to the question, and 0 registers no question at all.
        const char* nome;
        QVariant atual;
        int fornecedor;
        int resposta; // 0: no question expected
        QVariant esperado;
    };
    const Caso casos[] = {
        {"replaces the carrier when the user says so", 111, 103, ui::mrYes, 103},
        {"keeps the carrier when the user says no", 111, 103, ui::mrNo, 111},
        {"takes the carrier silently when none is set", QVariant(), 103, 0, 103},
        {"a party that is no carrier clears it", 111, 102, 0, QVariant()},
    };
    const int nota = NovaNota(NotaDaCategoria(9), QStringLiteral("A"), false);
    // Storing supplier 101 makes both 103 and 102 a real change of party in every case.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET codigo_fornecedor = 101, codigo_cliente = NULL "
                       "WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Edita(nota);
        editor->DBEdit28Exit();
        ASSERT_TRUE(Aba(editor->PageControl2, editor->tbsTransporte));
        // The carrier is set after the category exit, so what is checked at the end is the work of
        // the supplier exit alone.
        Campo("SEQUENCIAL_TRANSPORTADORA").SetValue(c.atual);
        Campo("CODIGO_FORNECEDOR").SetAsInteger(c.fornecedor);
        if (c.resposta)
            dialogs.Expect(QStringLiteral("Deseja alterar a Transportadora da aba de Transporte ?"),
                           c.resposta);
        editor->DBEdit1Exit();
        EXPECT_EQ(Texto("SEQUENCIAL_TRANSPORTADORA"),
                  c.esperado.isValid() ? c.esperado.toString() : QString());
        lista->Q_Nota_Entrada->Cancel();
    }
}

TEST_F(CabecalhoTest, TheTransportModalityDecidesThePlate) {
    Sql(QStringLiteral("INSERT INTO xelpa_mat.modalidade_transporte VALUES (77, 'ROD', 'Rodoviário', 1), "
                       "(78, 'AER', 'Aéreo', 0)"));
    Nova();
    auto* placa = editor->findChild<QWidget*>(QStringLiteral("DBEdit14"));
    // The order of the rows matters. AER hides the plate and ROD shows it; the empty code comes
    // last and expects it visible only because ROD left it so, while UTILIZA_PLACA still drops to
    // 0.
    struct Caso {
        const char* codigo;
        QVariant utilizaPlaca;
        bool placaVisivel;
    };
    // An emptied modality takes no plate but leaves the plate fields as they were.
    for (const Caso& c : {Caso{"AER", 0, false}, Caso{"ROD", 1, true}, Caso{"", 0, true}}) {
        SCOPED_TRACE(c.codigo);
        Campo("CODIGO_MODALIDADE_TRANSPORTE").SetAsString(QLatin1String(c.codigo));
        editor->DBEdit17Exit();
        EXPECT_EQ(Campo("UTILIZA_PLACA").AsInteger(), c.utilizaPlaca.toInt());
        EXPECT_EQ(!placa->isHidden(), c.placaVisivel);
    }
    // The last row emptied the code, and the exit must have emptied the id with it.
    EXPECT_TRUE(Campo("ID_MODALIDADE_TRANSPORTE").IsNull());
    Campo("CODIGO_MODALIDADE_TRANSPORTE").SetAsString(QStringLiteral("XYZ"));
    dialogs.Expect(QStringLiteral("Modalidade de Transporte não encontrada!"));
    EXPECT_THROW(editor->DBEdit17Exit(), core::EAbort);
}

// --- references

TEST_F(CabecalhoTest, AnInvoiceKeepsItsOwnReceptionButNotAnotherInvoicesOne) {
    const int nota = NovaNota(NotaDaCategoria(4), QStringLiteral("A"), false);
    const int outra = NovaNota(NotaDaCategoria(4), QStringLiteral("A"), false);
    // Both invoices get the same company and supplier, so the other invoice's reception cannot be
    // refused for belonging to a different supplier.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET codigo_empresa = 1, codigo_fornecedor = 101 "
                       "WHERE sequencial_nota_entrada IN (%1, %2)")
            .arg(nota)
            .arg(outra));
    // The invoice's own reception names the invoice's number and series.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, id_entidade, "
            "numero_nota_entrada, serie, data_recepcao) "
            "SELECT r, 1, (SELECT id_entidade FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = 101), "
            "n.nota_entrada, n.serie, current_date FROM xelpa_mat.nota_entrada n, "
            "(VALUES (%1, 7001), (%2, 7002)) v(s, r) WHERE n.sequencial_nota_entrada = v.s")
            .arg(nota)
            .arg(outra));
    // Links each invoice to its reception: 7001 to the one under edit, 7002 to the other.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET id_recepcao_produto = CASE sequencial_nota_entrada "
                       "WHEN %1 THEN 7001 ELSE 7002 END WHERE sequencial_nota_entrada IN (%1, %2)")
            .arg(nota)
            .arg(outra));
    Edita(nota);
    editor->DBEdit16Exit(); // its own: no message
    EXPECT_EQ(Campo("ID_RECEPCAO_PRODUTO").AsInteger(), 7001);
    // Reception 7002 exists and matches company and supplier, yet it is already taken by the other
    // invoice. It gets the not-found message and the field is emptied.
    Campo("ID_RECEPCAO_PRODUTO").SetAsInteger(7002);
    dialogs.Expect(QStringLiteral("Recepção do Produto não informada no Sistema!"));
    EXPECT_THROW(editor->DBEdit16Exit(), core::EAbort);
    EXPECT_TRUE(Campo("ID_RECEPCAO_PRODUTO").IsNull());
}

TEST_F(CabecalhoTest, TheClosingLookupAndExitShareTheStartOfTheClosings) {
    // The closings start at 10:00 today; one closing at 08:00, one at 11:00, both calculated and
    // of the supplier's representative.
    Config(QStringLiteral("inicio_fechamento_comissao"), QStringLiteral("current_date + time '10:00'"));
    // The representative shares the entity of supplier 101, and that shared entity is what ties
    // the closings of agent 501 to the invoice's supplier.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.representante (codigo_representante, nome_fantasia, id_entidade) "
        "SELECT 501, 'Representante', id_entidade FROM xelpa_mat.fornecedor "
        "WHERE codigo_fornecedor = 101"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.conta_corrente_agente VALUES "
        "(801, 501, 100, current_date + time '08:00', 1), (802, 501, 200, current_date + time '11:00', 1)"));
    Nova();
    Campo("CODIGO_FORNECEDOR").SetAsInteger(101);
    // Set by hand, as no category exit runs in this test.
    editor->valida_comissao = true;

    QList<int> listadas;
    modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [&](QDialog& f) {
        auto& pesquisa = static_cast<TF_PesquisaGlobal5&>(f);
        // Collects the code of every row offered and then cancels, so the lookup leaves no choice
        // in the record for the exit checks below.
        pesquisa.Query->First();
        while (!pesquisa.Query->Eof()) {
            listadas << pesquisa.Query->FieldByName(QStringLiteral("Código Fechamento Comissão")).AsInteger();
            pesquisa.Query->Next();
        }
        Clica(f, QStringLiteral("B_Cancela"));
    });
    editor->SbtContaCorrenteClick();
    // The start is 10:00, so 802 at 11:00 is listed and 801 at 08:00 is not.
    EXPECT_EQ(listadas, QList<int>{802});

    struct Caso {
        int fechamento;
        bool aceito;
    };
    // The typed code goes through the same limit as the lookup: 802 is accepted and kept, 801 is
    // refused with a message and cleared.
    for (const Caso c : {Caso{802, true}, Caso{801, false}}) {
        SCOPED_TRACE(c.fechamento);
        Campo("ID_CONTA_CORRENTE_AGENTE").SetAsInteger(c.fechamento);
        if (c.aceito) {
            editor->DBContaCorrenteExit();
            EXPECT_EQ(Campo("ID_CONTA_CORRENTE_AGENTE").AsInteger(), c.fechamento);
        } else {
            dialogs.Expect(QStringLiteral("Comissão de Fechamento inválida ou não foi fechada a comissão!"));
            EXPECT_THROW(editor->DBContaCorrenteExit(), core::EAbort);
            EXPECT_TRUE(Campo("ID_CONTA_CORRENTE_AGENTE").IsNull());
        }
    }
}

// --- picture for review

TEST_F(CabecalhoTest, Picture) {
    const int nota = NovaNota(NotaDaCategoria(9), QStringLiteral("A"));
    Posiciona(*lista, nota);
    // Registered before AlteraRegistro, which opens the editor modally; the handler runs while it
    // is open.
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& f) {
        // Back to a normal window first, since a maximized one would not keep the fixed size that
        // gives the picture the same dimensions on each run.
        f.showNormal();
        f.resize(1500, 950);
        EXPECT_TRUE(Aba(editor->PageControl2, editor->tbsTransporte));
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_cabecalho.png")));
        // Leaves the editor so that the modal call ends and AlteraRegistro can return.
        editor->B_Sair->click();
    });
    editor->AlteraRegistro(*lista->Q_Nota_Entrada);
}

} // namespace
