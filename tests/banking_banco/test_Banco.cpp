// The bank registry as a clerk keeps it on the demo installation: a new bank's defaults and its first
// remittance number, the editing lock of a bank in slip homologation, the pictures of the list and of
// the editor at the office size.
#include "banking/Banco/RegrasBanco.h"
#include "banking/Banco/U_Banco.h"
#include "banking/Banco/U_Banco_Detalhe.h"
#include "banking/Banco/U_Detalhe_Banco_Cheque.h"
#include "framework/U_PesquisaGlobal.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using banking::TF_Banco;
using banking::TF_Banco_Detalhe;
using testsupport::Clica;
using testsupport::Digita;

// Shared steps for the registry tests. A test keeps the list that Abre returns and reaches the
// editor through Altera or the list's own button. Results are then read back from the table with
// Banco, so a check covers what was saved and not just what the form shows. The drivers capture
// locals by reference and work on the list's dataset, so the list has to outlive them.
class BancoTest : public registro::DemoTest {
protected:
    // The session comes before the list, which needs it in place when it is built. The caller owns
    // the form; dropping the pointer early would leave Altera working on a dead list.
    std::unique_ptr<TF_Banco> Abre() {
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        auto lista = std::make_unique<TF_Banco>();
        lista->show();
        return lista;
    }
    // A failed ASSERT returns from this helper only, not from the test that called it; the code in
    // the message tells which bank was not found.
    static void Posiciona(TF_Banco& l, int codigo) {
        ASSERT_TRUE(l.Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), codigo)) << codigo;
    }
    // Opens the editor on the bank `codigo` as the list's "Altera" does.
    void Altera(TF_Banco& l, int codigo, const std::function<void(TF_Banco_Detalhe&)>& driver) {
        // The editor works on the list's current row, so the cursor has to stand on the bank
        // before the button is clicked.
        Posiciona(l, codigo);
        // The driver is registered before the click, because the dialog opens inside the click.
        // When Altera returns, the driver has done its work and the table can be checked.
        modals.Drive(QStringLiteral("F_Banco_Detalhe"),
                     [&](QDialog& d) { driver(static_cast<TF_Banco_Detalhe&>(d)); });
        l.B_Altera->click();
    }
    // Joins the asked columns with a bar. concat_ws skips nulls without leaving a gap (a, null, b
    // gives "a|b"), so a column that may be null needs a coalesce in `colunas`. The text goes into
    // the SQL as it stands, so expressions work too, but it must hold no percent sign followed by
    // a digit, which the second arg would take for a place marker.
    QString Banco(int codigo, const QString& colunas) {
        return Scalar(QStringLiteral("SELECT concat_ws('|', %1) FROM xelpa_fin.banco WHERE codigo_banco = %2")
                          .arg(colunas)
                          .arg(codigo));
    }
};

TEST_F(BancoTest, ANewBankStartsWithItsDefaultsAndItsFirstRemittanceIsNeverBelowOne) {
    auto lista = Abre();
    ASSERT_GE(lista->Q_Banco->RecordCount(), 12);
    // Registered directly and not through Altera, since a new bank has no row to stand on; the
    // click on B_Novo further down runs it.
    modals.Drive(QStringLiteral("F_Banco_Detalhe"), [&](QDialog& d) {
        auto& e = static_cast<TF_Banco_Detalhe&>(d);
        db::DataSet& b = *lista->Q_Banco;
        // In the insert state the row lives in the dataset alone, so the defaults are read from
        // there before anything is saved.
        EXPECT_EQ(b.State(), db::DataSetState::Insert);
        EXPECT_EQ(b.FieldByName(QStringLiteral("LEIAUTE_PAGFOR")).AsString(), QStringLiteral("CNAB 240"));
        EXPECT_EQ(b.FieldByName(QStringLiteral("DESCRICAO_VENCIMENTO")).AsString(),
                  QStringLiteral("BOM PARA "));
        EXPECT_EQ(b.FieldByName(QStringLiteral("ANO_QUANTIDADE_CASAS")).AsInteger(), 4);
        EXPECT_EQ(b.FieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR")).AsInteger(), 1);
        // These positions start at zero, while the two due-date positions checked next start null.
        // The difference lasts into the table, where the query below turns the null into -1.
        for (const char* c :
             {"LINHA_VALOR", "COLUNA_EXTENSO2", "COLUNA_ANO_CHEQUE3", "LARGURA", "BANCO_CORRESPONDENTE"})
            EXPECT_EQ(b.FieldByName(QLatin1String(c)).AsString(), QStringLiteral("0")) << c;
        EXPECT_TRUE(b.FieldByName(QStringLiteral("LINHA_VENCIMENTO")).IsNull());
        EXPECT_TRUE(b.FieldByName(QStringLiteral("COLUNA_VENCIMENTO")).IsNull());
        // A new bank is never locked.
        EXPECT_FALSE(e.DBEdit1->isReadOnly());
        EXPECT_TRUE(e.DBCheckBox1->isEnabled());
        // Checks the box as well as the field: the default must also reach the control the clerk
        // sees.
        EXPECT_EQ(e.cxDBComboBox1->currentText(), QStringLiteral("CNAB 240"));
        // The code goes in before the name. Leaving the code box with a code no stored bank has
        // empties the name, so a name typed first would be lost.
        Digita(e, QStringLiteral("DBEdit1"), QStringLiteral("9901"));
        Digita(e, QStringLiteral("DBEdit2"), QStringLiteral("BANCO DE TESTE"));
        Digita(e, QStringLiteral("edtNumeroInicialRemessa"), QStringLiteral("0"));
        Clica(e, QStringLiteral("B_Grava"));
    });
    lista->B_Novo->click();
    // The '#' makes the trailing blank of "BOM PARA " visible, and -1 stands for a null that
    // concat_ws would drop. The remittance number typed as 0 arrives as 1. The last two values, B
    // and T, are defaults too: the driver never types them.
    EXPECT_EQ(
        Banco(9901, QStringLiteral(
                        "nome, numero_inicial_remessa_pagfor, leiaute_pagfor, descricao_vencimento || '#', "
                        "ano_quantidade_casas, coalesce(linha_vencimento, -1), tipo_numeracao_boleto, "
                        "numero_documento_boleto")),
        QStringLiteral("BANCO DE TESTE|1|CNAB 240|BOM PARA #|4|-1|B|T"));

    // A number typed as zero, below zero or left empty is stored as 1; another number as typed.
    const struct {
        const char* digitado;
        const char* gravado;
    } casos[] = {{"-5", "1"}, {"", "1"}, {"0", "1"}, {"7", "7"}};
    // Each pass opens the editor again on the row the pass before saved. The 7 shows that a typed
    // number does get through, so the 1 of the other cases comes from the rule and not from a box
    // that is never written.
    for (const auto& caso : casos) {
        Altera(*lista, 9901, [&](TF_Banco_Detalhe& e) {
            Digita(e, QStringLiteral("edtNumeroInicialRemessa"), QLatin1String(caso.digitado));
            Clica(e, QStringLiteral("B_Grava"));
        });
        EXPECT_EQ(Banco(9901, QStringLiteral("numero_inicial_remessa_pagfor")), QLatin1String(caso.gravado))
            << caso.digitado;
    }
}

TEST_F(BancoTest, AnEditKeepsTheColumnsTheRegistryDoesNotEditAndAChangedCodeUpdatesTheOldRow) {
    // Sets three columns to values easy to recognise, before the list opens and reads them. An
    // update that wrote blanks or defaults over columns the editor does not handle would show at
    // once.
    Sql("UPDATE xelpa_fin.banco SET coluna_data_cheque3 = 17, taxa = 2.75, numero_boleto = 555 WHERE "
        "codigo_banco = 756");
    auto lista = Abre();
    Altera(*lista, 756, [&](TF_Banco_Detalhe& e) {
        Digita(e, QStringLiteral("DBEdit3"), QStringLiteral("www.sicoob.coop.br"));
        Clica(e, QStringLiteral("B_Grava"));
    });
    EXPECT_EQ(Banco(756, QStringLiteral("home_page, coluna_data_cheque3, taxa, numero_boleto")),
              QStringLiteral("www.sicoob.coop.br|17|2.75|555"));
    // Here the key itself changes. The update has to look for the row under its old code, 756;
    // looking for 9756 would match nothing.
    Altera(*lista, 756, [&](TF_Banco_Detalhe& e) {
        // A code no stored bank has empties the name as the box is left: the clerk types it again.
        Digita(e, QStringLiteral("DBEdit1"), QStringLiteral("9756"));
        Digita(e, QStringLiteral("DBEdit2"), QStringLiteral("BANCO COOPERATIVO SICOOB S.A."));
        Clica(e, QStringLiteral("B_Grava"));
    });
    // No row under 756, and the 17 set at the start found under 9756, together prove that the old
    // row was changed and not a second one inserted.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.banco WHERE codigo_banco = 756")), 0);
    EXPECT_EQ(Banco(9756, QStringLiteral("nome, coluna_data_cheque3")),
              QStringLiteral("BANCO COOPERATIVO SICOOB S.A.|17"));
}

TEST_F(BancoTest, LeavingTheCodeBoxRereadsNameAndHomePageOfTheStoredBank) {
    auto lista = Abre();
    Altera(*lista, 756, [&](TF_Banco_Detalhe& e) {
        db::DataSet& b = *lista->Q_Banco;
        // The fields are set in the dataset and the exit handler is called by hand, so the reread
        // is tested without depending on focus. The name being edited must give way to the stored
        // name of bank 237.
        b.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("NOME EM EDIÇÃO"));
        b.FieldByName(QStringLiteral("CODIGO_BANCO")).SetAsInteger(237);
        e.DBEdit1Exit();
        EXPECT_EQ(b.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("BANCO BRADESCO S.A."));
        EXPECT_EQ(b.FieldByName(QStringLiteral("HOME_PAGE")).AsString(),
                  QStringLiteral("www.bradesco.com.br"));
        // With a code no bank has, both fields must become null; keeping Bradesco's name and page
        // would attach them to the wrong code.
        b.FieldByName(QStringLiteral("CODIGO_BANCO")).SetAsInteger(98765);
        e.DBEdit1Exit();
        EXPECT_TRUE(b.FieldByName(QStringLiteral("NOME")).IsNull());
        EXPECT_TRUE(b.FieldByName(QStringLiteral("HOME_PAGE")).IsNull());
        // The answer is queued before the click, because the question comes up inside it. "No"
        // drops the edits, so bank 756 keeps its stored name, as the last check shows.
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        Clica(e, QStringLiteral("B_Sair"));
    });
    EXPECT_EQ(Banco(756, QStringLiteral("nome")), QStringLiteral("BANCO COOPERATIVO SICOOB S.A."));
}

TEST_F(BancoTest, TheIspbBoxTakesDigitsOnlyUpToEight) {
    auto lista = Abre();
    Altera(*lista, 1, [&](TF_Banco_Detalhe& e) {
        e.PageControl1->SetActivePage(e.TabPagamentoEletronico);
        Digita(e, QStringLiteral("edtCodigoISPB"), QStringLiteral("12ab345678901"));
        // Letters are dropped before the length is counted: "12ab345678901" becomes 12345678901
        // and then its first eight digits, 12345678. Cutting to eight characters first would give
        // "12ab3456" and leave only 123456.
        EXPECT_EQ(e.edtCodigoISPB->text(), QStringLiteral("12345678"));
        Clica(e, QStringLiteral("B_Grava"));
    });
    EXPECT_EQ(Banco(1, QStringLiteral("codigo_ispb")), QStringLiteral("12345678"));
}

TEST_F(BancoTest, ABankInSlipHomologationLocksCodeNameAndCorrespondentFlagOnly) {
    // Bank 33's account has a homologation record; bank 341's account is its correspondent.
    Sql("INSERT INTO xelpa_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia, nome) VALUES "
        "(9001, 33, '1001', 'AG SANTANDER'), (9002, 341, '2002', 'AG ITAU')");
    // Account 9101 of bank 33 names account 9102 of bank 341 as its correspondent. That link is
    // the only thing tying bank 341 to the homologation record below.
    Sql("INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, numero_conta, "
        "nome, "
        "seq_conta_correspondente) VALUES (9102, 9002, '22', 'ITAU', NULL), (9101, 9001, '11', 'SANTANDER', "
        "9102)");
    Sql("INSERT INTO xelpa_fin.homologacao_boleto (id_homologacao_boleto, homologado, "
        "sequencial_conta_corrente) "
        "VALUES (9201, 'S', 9101)");
    // Bank 33 is locked through its own account, 341 through the correspondent link; 237 and 1
    // have neither and stay open.
    const struct {
        int banco;
        bool travado;
    } casos[] = {{33, true}, {341, true}, {237, false}, {1, false}};
    auto lista = Abre();
    for (const auto& caso : casos) {
        // The rule is asked on its own first, then the editor. If only the second part fails, the
        // fault lies in how the form applies the lock.
        EXPECT_EQ(banking::BancoEmHomologacao(caso.banco), caso.travado) << caso.banco;
        Altera(*lista, caso.banco, [&](TF_Banco_Detalhe& e) {
            EXPECT_EQ(e.DBEdit1->isReadOnly(), caso.travado) << caso.banco;
            EXPECT_EQ(e.DBEdit2->isReadOnly(), caso.travado) << caso.banco;
            EXPECT_EQ(e.DBCheckBox1->isEnabled(), !caso.travado) << caso.banco;
            // Everything else stays editable.
            EXPECT_FALSE(e.DBEdit3->isReadOnly()) << caso.banco;
            EXPECT_FALSE(e.DBEdit9->isReadOnly()) << caso.banco;
            EXPECT_FALSE(e.DBEdit15->isReadOnly()) << caso.banco;
            EXPECT_TRUE(e.b_valor->isEnabled()) << caso.banco;
            EXPECT_TRUE(e.bt_AdicionaTpCodBar->isEnabled()) << caso.banco;
            // Nothing was edited, so the editor closes without asking to save and no answer is
            // queued.
            Clica(e, QStringLiteral("B_Sair"));
        });
    }
}

TEST_F(BancoTest, AChequePositionTypedAndLeftWithTheLeaveButtonLandsInTheBank) {
    auto lista = Abre();
    Altera(*lista, 237, [&](TF_Banco_Detalhe& e) {
        e.PageControl1->SetActivePage(e.TabCheque);
        modals.Drive(QStringLiteral("F_Detalhe_Banco_Cheque_Ano"), [&](QDialog& d) {
            auto& p = static_cast<banking::PosicaoCheque&>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhes do Ano..."));
            // isVisibleTo asks whether the box would show once its dialog does, so the check does
            // not depend on the dialog's own state on screen.
            EXPECT_TRUE(p.cmbQtdCaracteres->isVisibleTo(&d));
            p.cmbQtdCaracteres->setCurrentIndex(1);
            // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so
            // it is emitted by hand to run what hangs on it. Index 1 is the two-digit year, saved
            // as ano_quantidade_casas 2.
            emit p.cmbQtdCaracteres->activated(1);
            Digita(d, QStringLiteral("SpinEditColuna"), QStringLiteral("71"));
            // Still in the box: the leave button writes it.
            Clica(d, QStringLiteral("B_Sair"));
        });
        e.b_ano->click();
        modals.Drive(QStringLiteral("F_Detalhe_Banco_Cheque_Vencimento"), [&](QDialog& d) {
            Digita(d, QStringLiteral("SpinEditLinha"), QStringLiteral("3"));
            Digita(d, QStringLiteral("DBEditDescricao"), QStringLiteral("PRE-DATADO "));
            Clica(d, QStringLiteral("B_Sair"));
        });
        e.btVencimento->click();
        // Both small dialogs write into the bank row being edited; this one save stores the year
        // and the due-date positions together.
        Clica(e, QStringLiteral("B_Grava"));
    });
    EXPECT_EQ(Banco(237, QStringLiteral(
                             "coluna_ano, ano_quantidade_casas, linha_vencimento, descricao_vencimento")),
              QStringLiteral("71|2|3|PRE-DATADO "));
}

TEST_F(BancoTest, FinancialProductsAreOfferedOnlyWhenNotLinkedAndGoAtOnce) {
    auto lista = Abre();
    Altera(*lista, 1, [&](TF_Banco_Detalhe& e) {
        e.PageControl1->SetActivePage(e.TabProdutoFinanceiro);
        QStringList oferecidos;
        modals.Drive(QStringLiteral("F_PesquisaGlobal"), [&](QDialog& p) {
            db::Query& r = *static_cast<xelpa::TF_PesquisaGlobal&>(p).Query;
            // Walking the rows leaves the cursor at the end, so the Locate after the loop is
            // needed to put it on product 4 before OK takes the current row.
            for (r.First(); !r.Eof(); r.Next())
                oferecidos << r.Fields(0).AsString();
            r.Locate(QStringLiteral("Código"), 4);
            Clica(p, QStringLiteral("B_OK"));
        });
        Clica(e, QStringLiteral("SpeedButton2"));
        // Products 1 and 3 are already linked to bank 1, so the search must leave them out. The
        // order counts in this comparison as well.
        EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("5")}));
        // Read while the editor is still open and with no save made: the link is stored the moment
        // it is chosen. The delete below works the same way, so 1 and 3 plus 4 minus 1 leaves 3
        // and 4.
        EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.banco_produto_financeiro "
                                       "WHERE codigo_banco = 1 AND id_produto_financeiro = 4")),
                  1);
        ASSERT_TRUE(e.Q_ProdutoFinanceiro->Locate(QStringLiteral("ID_PRODUTO_FINANCEIRO"), 1));
        dialogs.Expect(QStringLiteral("Deseja excluir o registro ?"), ui::mrYes);
        Clica(e, QStringLiteral("SpeedButton4"));
        Clica(e, QStringLiteral("B_Sair"));
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(id_produto_financeiro::text, ',' ORDER BY 1) "
                                    "FROM xelpa_fin.banco_produto_financeiro WHERE codigo_banco = 1")),
              QStringLiteral("3,4"));
}

TEST_F(BancoTest, PicturesOfTheListAndTheEditorAtTheOfficeSize) {
    auto lista = Abre();
    // frameGeometry includes the title bar and borders, so the whole window has to fit the screen,
    // not just its contents.
    EXPECT_LE(lista->frameGeometry().width(), 1366);
    EXPECT_LE(lista->frameGeometry().height(), 768);
    EXPECT_TRUE(testsupport::SavePicture(*lista, QStringLiteral("banking"),
                                         QStringLiteral("lista_bancos_1366x768.png")));
    Altera(*lista, 237, [&](TF_Banco_Detalhe& e) {
        EXPECT_LE(e.frameGeometry().width(), 1366);
        EXPECT_LE(e.frameGeometry().height(), 768);
        const struct {
            QWidget* pagina;
            const char* arquivo;
        } paginas[] = {
            {e.TabPagamentoEletronico, "banco_detalhe_pagamento_1366x768.png"},
            {e.TabCheque, "banco_detalhe_cheque_1366x768.png"},
            {e.TabTipoCodBar, "banco_detalhe_tipos_codbar_1366x768.png"},
            {e.TabExtratoBancario, "banco_detalhe_extrato_1366x768.png"},
            {e.TabProdutoFinanceiro, "banco_detalhe_produtos_1366x768.png"},
        };
        for (const auto& p : paginas) {
            // The page is brought to the front before each picture, since the picture shows the
            // editor as it stands.
            e.PageControl1->SetActivePage(p.pagina);
            EXPECT_TRUE(testsupport::SavePicture(e, QStringLiteral("banking"), QLatin1String(p.arquivo)));
        }
        Clica(e, QStringLiteral("B_Sair"));
    });
}

} // namespace
