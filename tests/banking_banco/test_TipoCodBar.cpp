// Bar-code types and their field maps, their copy to another bank and the statement description
// mapping, driven through the bank editor on the demo installation.
#include "banking/Banco/RegrasBanco.h"
#include "banking/Banco/U_Banco.h"
#include "banking/Banco/U_Banco_Detalhe.h"
#include "banking/Banco/U_Banco_Detalhe_Extrato_Bancario.h"
#include "banking/Banco/U_Config_Boleto.h"
#include "banking/Banco/U_Copia_Config_Boleto.h"
#include "banking/Banco/U_TipoCodBar.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"

#include <gtest/gtest.h>

namespace {

using banking::TF_Banco;
using banking::TF_Banco_Detalhe;
using testsupport::Clica;
using testsupport::Digita;

const QString kPadraoDuplicado =
    QStringLiteral("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco.");

// Keeps one bank list open for the whole test. NoBanco opens the editor on the bar-code page, and
// the tests script the dialogs nested in it, each registered before the click that opens it. Tipo
// and Campos read the tables directly, so the checks do not lean on the datasets under test.
class TipoCodBarTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here;
        // otherwise the list would be opened without the installation it needs.
        if (IsSkipped())
            return;
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        lista = std::make_unique<TF_Banco>();
        lista->show();
    }
    void TearDown() override {
        // The form goes before the base tears down what the form works on. After a skipped SetUp
        // the pointer is still null and the reset does nothing.
        lista.reset();
        DemoTest::TearDown();
    }
    // The bank editor on bank `codigo`; `driver` works in it and leaves it.
    void NoBanco(int codigo, const std::function<void(TF_Banco_Detalhe&)>& driver) {
        // If the bank is missing, the helper returns here, before a driver is registered and
        // before the editor opens.
        ASSERT_TRUE(lista->Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), codigo));
        modals.Drive(QStringLiteral("F_Banco_Detalhe"), [&](QDialog& d) {
            auto& e = static_cast<TF_Banco_Detalhe&>(d);
            e.PageControl1->SetActivePage(e.TabTipoCodBar);
            driver(e);
            // A driver may already have closed the editor; B_Sair is clicked only when it is still
            // open, so that the click on B_Altera can return.
            if (e.isVisible())
                Clica(e, QStringLiteral("B_Sair"));
        });
        lista->B_Altera->click();
    }
    // Finds the id by bank and description, so the tests do not depend on fixed ids. The
    // description is placed between quotes in the SQL and must hold no apostrophe.
    int Tipo(int banco, const QString& descricao) {
        return Conta(
            QStringLiteral("SELECT id_tipo_codbar FROM xelpa_fin.tipo_codbar WHERE codigo_banco = %1 "
                           "AND descricao = '%2'")
                .arg(banco)
                .arg(descricao));
    }
    int Campos(int tipo) {
        return Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.config_boleto WHERE id_tipo_codbar = %1")
                         .arg(tipo));
    }
    // The editor's buttons act on the current row of Q_TipoCodBar, so each modify, delete or copy
    // needs this first.
    static void Seleciona(TF_Banco_Detalhe& e, int tipo) {
        ASSERT_TRUE(e.Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), tipo));
    }

    std::unique_ptr<TF_Banco> lista;
};

TEST_F(TipoCodBarTest, ASecondDefaultTypeOfABankIsRefusedAndMovingTheDefaultTakesTwoSaves) {
    const int padrao = Tipo(237, QStringLiteral("BOLETO PADRÃO FEBRABAN"));
    const int outro = Tipo(237, QStringLiteral("CARTEIRA E NOSSO NÚMERO"));
    // Opens the type, sets its default mark and saves. `recusa` is the message expected when the
    // save must be refused; null means it must go through.
    auto marcaPadrao = [&](TF_Banco_Detalhe& e, int tipo, bool marca, const QString* recusa) {
        Seleciona(e, tipo);
        modals.Drive(QStringLiteral("F_TipoCodBar"), [&](QDialog& d) {
            auto& t = static_cast<banking::TF_TipoCodBar&>(d);
            // Clicks only when the mark differs, since a click toggles it: clicking a box already
            // in the wanted state would undo it.
            if (t.Chk_Padrao->isChecked() != marca)
                t.Chk_Padrao->click();
            if (recusa)
                dialogs.Expect(*recusa);
            Clica(t, QStringLiteral("B_Grava"));
            if (recusa) {
                EXPECT_TRUE(t.isVisible()) << "the refused type stays in its editor";
                // The refused change is still pending in the editor, so leaving asks about it;
                // "No" drops it and the stored row stays as it was.
                dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                Clica(t, QStringLiteral("B_Sair"));
            }
        });
        Clica(e, QStringLiteral("bt_ModificaTpCodBar"));
    };
    NoBanco(237, [&](TF_Banco_Detalhe& e) {
        // The bank's present default is still marked, so a second one is refused, and the query
        // that follows finds the stored mark still 0.
        marcaPadrao(e, outro, true, &kPadraoDuplicado);
        EXPECT_EQ(Conta(QStringLiteral(
                            "SELECT codigo_barra_padrao FROM xelpa_fin.tipo_codbar WHERE id_tipo_codbar = %1")
                            .arg(outro)),
                  0);
        // The old default has to be cleared and saved first, which leaves the bank with no default
        // for a moment. Only then is the new one accepted.
        marcaPadrao(e, padrao, false, nullptr);
        marcaPadrao(e, outro, true, nullptr);
    });
    // string_agg lists every default of the bank, so a second one would show as "a,b" and fail the
    // comparison.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(id_tipo_codbar::text, ',') FROM xelpa_fin.tipo_codbar "
                                    "WHERE codigo_banco = 237 AND codigo_barra_padrao = 1")),
              QString::number(outro));
    // The database holds the rule for every writer too.
    EXPECT_FALSE(banking::ExisteOutroTipoPadrao(237, outro));
    // The type passed in is left out of the search. `outro` is now the only default, so it finds
    // no other, while `padrao` finds `outro`.
    EXPECT_TRUE(banking::ExisteOutroTipoPadrao(237, padrao));
}

TEST_F(TipoCodBarTest, AFieldNameMustBeAModalityColumnExactlyAsTheCatalogueNamesIt) {
    // The comparison is exact: a change of case, a trailing blank or an empty name is enough to
    // refuse. Text with quotes or a semicolon is compared as one whole name, which no column has.
    const struct {
        QString nome;
        bool valido;
    } casos[] = {
        {QStringLiteral("NOSSO_NUMERO"), true},
        {QStringLiteral("VALOR_DOCUMENTO"), true},
        {QStringLiteral("nosso_numero"), false},
        {QStringLiteral("Nosso_Numero"), false},
        {QStringLiteral("NOSSO_NUMERO "), false},
        {QStringLiteral("NAO_EXISTE"), false},
        {QString(), false},
        {QStringLiteral("X' OR '1'='1"), false},
        {QStringLiteral("CODIGO_BANCO; DROP TABLE xelpa_fin.config_boleto"), false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(banking::NomeCampoValido(c.nome), c.valido) << c.nome.toStdString();

    // Through the editors: a name in lower case is refused before the row is posted, a valid one
    // takes the next order and becomes the description.
    const int tipo = Tipo(341, QStringLiteral("CARTEIRA E NOSSO NÚMERO"));
    NoBanco(341, [&](TF_Banco_Detalhe& e) {
        Seleciona(e, tipo);
        modals.Drive(QStringLiteral("F_TipoCodBar"), [&](QDialog& d) {
            auto& t = static_cast<banking::TF_TipoCodBar&>(d);
            EXPECT_EQ(t.Q_Config_Boleto->RecordCount(), 2);
            modals.Drive(QStringLiteral("F_Config_Boleto"), [&](QDialog& c) {
                auto& f = static_cast<banking::TF_Config_Boleto&>(c);
                db::DataSet& q = *t.Q_Config_Boleto;
                // The type already has two fields, so the new one is offered order 3.
                EXPECT_EQ(q.FieldByName(QStringLiteral("ORDEM")).AsInteger(), 3);
                EXPECT_EQ(q.FieldByName(QStringLiteral("TIPO")).AsInteger(), 0);
                // The value goes straight into the dataset and the exit handler is called by hand.
                // A refused name must not be copied, so the description stays null.
                q.FieldByName(QStringLiteral("NOME_CAMPO")).SetAsString(QStringLiteral("moeda"));
                dialogs.Expect(QStringLiteral("Nome de Campo Inválido!"));
                f.DBEdit2Exit();
                EXPECT_TRUE(q.FieldByName(QStringLiteral("DESCRICAO")).IsNull());
                // Saving with the focus still in the box: the box's exit tells it, the post refuses it.
                f.DBEdit2->setFocus();
                dialogs.Expect(QStringLiteral("Nome de Campo Inválido!"));
                dialogs.Expect(QStringLiteral("Nome de Campo Inválido!"));
                Clica(f, QStringLiteral("B_Grava"));
                EXPECT_TRUE(f.isVisible());
                // The same row is corrected in the open editor. This time the exit handler accepts
                // the name and copies it into the empty description.
                q.FieldByName(QStringLiteral("NOME_CAMPO")).SetAsString(QStringLiteral("MOEDA"));
                f.DBEdit2Exit();
                EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("MOEDA"));
                q.FieldByName(QStringLiteral("POSICAO")).SetAsInteger(4);
                q.FieldByName(QStringLiteral("TAMANHO")).SetAsInteger(1);
                Clica(f, QStringLiteral("B_Grava"));
            });
            Clica(t, QStringLiteral("bt_Adiciona"));
            // The field row was saved by its own editor and is already in the type's list, so the
            // type can be left without a save.
            EXPECT_EQ(t.Q_Config_Boleto->RecordCount(), 3);
            Clica(t, QStringLiteral("B_Sair"));
        });
        Clica(e, QStringLiteral("bt_ModificaTpCodBar"));
    });
    // The bank code 341 is stored although the driver never fills it in.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT concat_ws('|', ordem, nome_campo, descricao, codigo_banco) "
                         "FROM xelpa_fin.config_boleto WHERE id_tipo_codbar = %1 AND nome_campo = 'MOEDA'")
                         .arg(tipo)),
              QStringLiteral("3|MOEDA|MOEDA|341"));
    // lower() catches every spelling of the name and the second condition leaves out the right
    // one, so a refused "moeda" that had slipped into the table would be counted.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.config_boleto WHERE lower(nome_campo) = 'moeda' "
                             "AND nome_campo <> 'MOEDA'")),
        0);
}

TEST_F(TipoCodBarTest, DeletingATypeAsksOnceAndTakesTheTypeAndItsMapTogether) {
    const int tipo = Tipo(237, QStringLiteral("CARTEIRA E NOSSO NÚMERO"));
    // The question comes up because the type has fields; the two rows counted here are the ones
    // that must stay or go with it.
    ASSERT_EQ(Campos(tipo), 2);
    const QString pergunta = QStringLiteral(
        "Existem registros de campos para esse tipo de CodBar.\nDeseja excluir eles para poder continuar?");
    NoBanco(237, [&](TF_Banco_Detalhe& e) {
        // No: nothing goes.
        Seleciona(e, tipo);
        dialogs.Expect(pergunta, ui::mrNo);
        Clica(e, QStringLiteral("bt_ExcluirTpCodBar"));
        // The recorded messages add up over the whole test, so this absolute count holds only
        // here, after the first question.
        EXPECT_EQ(dialogs.Messages().size(), 1);
        EXPECT_EQ(Campos(tipo), 2);
        EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.tipo_codbar WHERE id_tipo_codbar = %1")
                            .arg(tipo)),
                  1);
    });
    // A delete of the type that fails leaves its map: both go in one unit of work or neither.
    NoBanco(237, [&](TF_Banco_Detalhe& e) {
        Seleciona(e, tipo);
        db::UpdateSql& upd = *e.Q_TipoCodBar->UpdateObject();
        // The delete statement is kept so that it can be put back after the forced failure, before
        // the dataset is used again.
        const QString exclui = upd.DeleteSQL.Text();
        // The division by zero makes the database refuse the delete of the type, the step that
        // must take the removal of the map back with it.
        upd.DeleteSQL.SetText(
            QStringLiteral("DELETE FROM xelpa_fin.tipo_codbar WHERE id_tipo_codbar = 1 / 0"));
        // Called directly and not through the button, so no question is asked and the exception
        // reaches the test.
        EXPECT_THROW(banking::ExcluiTipoCodBar(*e.Q_TipoCodBar), core::Exception);
        upd.DeleteSQL.SetText(exclui);
        // Both rows are still there, so the map's removal did not outlive the failed delete.
        EXPECT_EQ(Campos(tipo), 2);
        EXPECT_TRUE(e.Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), tipo))
            << "the type is back in the list";
    });
    // Yes: one question, the type and its two rows gone.
    NoBanco(237, [&](TF_Banco_Detalhe& e) {
        Seleciona(e, tipo);
        // Counted afresh because the question answered "No" earlier is still in the list; exactly
        // one more may be added.
        const auto antes = dialogs.Messages().size();
        dialogs.Expect(pergunta, ui::mrYes);
        Clica(e, QStringLiteral("bt_ExcluirTpCodBar"));
        EXPECT_EQ(dialogs.Messages().size(), antes + 1);
        EXPECT_FALSE(e.Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), tipo));
    });
    EXPECT_EQ(Campos(tipo), 0);
    EXPECT_EQ(
        Conta(
            QStringLiteral("SELECT count(*) FROM xelpa_fin.tipo_codbar WHERE id_tipo_codbar = %1").arg(tipo)),
        0);
}

TEST_F(TipoCodBarTest, ACopyToAnUnknownBankKeepsTheDialogOpenAndToAValidBankCopiesTheWholeMap) {
    const int origem = Tipo(237, QStringLiteral("BOLETO PADRÃO FEBRABAN"));
    ASSERT_EQ(Campos(origem), 11);
    // Taken before the copy, to show that the refused attempt adds no type and the accepted one
    // adds exactly one.
    const int tiposAntes = Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.tipo_codbar"));
    NoBanco(237, [&](TF_Banco_Detalhe& e) {
        Seleciona(e, origem);
        modals.Drive(QStringLiteral("F_Copia_Config_Boleto"), [&](QDialog& d) {
            auto& c = static_cast<banking::TF_Copia_Config_Boleto&>(d);
            EXPECT_EQ(c.L_BancoOrigem->text(), QStringLiteral("237 - BANCO BRADESCO S.A."));
            EXPECT_EQ(c.L_TipoCodBarOrigem->text(),
                      QString::number(origem) + QStringLiteral(" - BOLETO PADRÃO FEBRABAN"));
            Digita(c, QStringLiteral("edtBanco"), QStringLiteral("9999"));
            dialogs.Expect(
                QStringLiteral("Banco Destino informado (9999) não encontrado !\nInforme um Banco válido!"));
            Clica(c, QStringLiteral("B_OK"));
            EXPECT_TRUE(c.isVisible());
            // The result is still 0, so the dialog has not been accepted: the clerk can correct
            // the bank and press OK again.
            EXPECT_EQ(c.result(), 0);
            EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.tipo_codbar")), tiposAntes);
            Digita(c, QStringLiteral("edtBanco"), QStringLiteral("756"));
            // The exit handler looks up the destination's name; it is called by hand so that the
            // label can be checked before OK.
            c.edtBancoExit();
            EXPECT_EQ(c.L_BancoDestino->text(), QStringLiteral("BANCO COOPERATIVO SICOOB S.A."));
            Clica(c, QStringLiteral("B_OK"));
        });
        Clica(e, QStringLiteral("b_copiaTpCodBar"));
        // After the copy the list still stands on the source type, not on the new one, which
        // belongs to another bank.
        EXPECT_EQ(e.Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR")).AsInteger(), origem);
    });
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.tipo_codbar")), tiposAntes + 1);
    // The copy is the newest type of bank 756, so it is found by the highest id.
    const int copia = Conta(
        QStringLiteral("SELECT max(id_tipo_codbar) FROM xelpa_fin.tipo_codbar WHERE codigo_banco = 756"));
    // The description is copied but the default mark is not. The source is the default of bank
    // 237, and bank 756 has a default of its own, so keeping the mark would give it two.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', descricao, coalesce(codigo_barra_padrao, 0)) "
                                    "FROM xelpa_fin.tipo_codbar WHERE id_tipo_codbar = %1")
                         .arg(copia)),
              QStringLiteral("BOLETO PADRÃO FEBRABAN|0"));
    // Every row of the source, with the destination bank.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) || '|' || count(*) FILTER (WHERE codigo_banco = 756) "
                                    "FROM xelpa_fin.config_boleto WHERE id_tipo_codbar = %1")
                         .arg(copia)),
              QStringLiteral("11|11"));
    // Folds the whole map into one text, ordered by type and order, so that a single comparison
    // finds a missing, moved or resized field. The bank code is left out because it is meant to
    // differ.
    const QString mapa =
        QStringLiteral("SELECT string_agg(concat_ws(':', tipo, ordem, nome_campo, posicao, tamanho), ',' "
                       "ORDER BY tipo, ordem) FROM xelpa_fin.config_boleto WHERE id_tipo_codbar = %1");
    EXPECT_EQ(Scalar(mapa.arg(copia)), Scalar(mapa.arg(origem)));
    // The destination's own default is untouched.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.tipo_codbar WHERE codigo_banco = 756 "
                                   "AND codigo_barra_padrao = 1")),
              1);
}

TEST_F(TipoCodBarTest, TheStatementMappingTakesOnlyAHistoryOfItsBoxKind) {
    // The check on its own, both boxes.
    const struct {
        // History 101 is a credit and 201 a debit; each is tried in both boxes, and 999 does not
        // exist. An empty message means the code is accepted.
        int codigo;
        banking::TipoHistorico tipo;
        const char* mensagem;
    } casos[] = {
        {101, banking::TipoHistorico::Credito, ""},
        {201, banking::TipoHistorico::Debito, ""},
        {201, banking::TipoHistorico::Credito, "Histórico Bancário não é do tipo 'Crédito'."},
        {101, banking::TipoHistorico::Debito, "Histórico Bancário não é do tipo 'Débito'."},
        {999, banking::TipoHistorico::Credito, "Histórico Bancário Inexistente."},
    };
    for (const auto& c : casos) {
        const auto r = banking::ChecaHistoricoBancario(c.codigo, c.tipo);
        // The messages have accented letters, so they are read as UTF-8; reading them as Latin-1
        // would break the comparison.
        EXPECT_EQ(r.mensagem, QString::fromUtf8(c.mensagem)) << c.codigo;
        EXPECT_EQ(r.aceito, !*c.mensagem) << c.codigo;
    }

    NoBanco(237, [&](TF_Banco_Detalhe& e) {
        e.PageControl1->SetActivePage(e.TabExtratoBancario);
        modals.Drive(QStringLiteral("F_Banco_Detalhe_Extrato_Bancario"), [&](QDialog& d) {
            auto& x = static_cast<banking::TF_Banco_Detalhe_Extrato_Bancario&>(d);
            // The new mapping is a row of the bank editor's own dataset, so the defaults are read
            // from `e` and not from the dialog.
            db::DataSet& q = *e.Q_HistConcBanco;
            EXPECT_EQ(q.FieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).AsInteger(), 0);
            EXPECT_EQ(q.FieldByName(QStringLiteral("ATUALIZA_EXTRATO")).AsInteger(), 1);
            EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger(), 237);
            EXPECT_TRUE(x.DBCheckBox1->isChecked());
            // A debit history in the credit box.
            q.FieldByName(QStringLiteral("CODIGO_HISTORICO_BANCARIO")).SetAsInteger(201);
            dialogs.Expect(QStringLiteral("Histórico Bancário não é do tipo 'Crédito'."));
            // The message tells the clerk what is wrong and the EAbort then stops the exit, so
            // both are expected: the queued dialog and the exception.
            EXPECT_THROW(x.DBEdit2Exit(), core::EAbort);
            // The same box is put right and left again: a credit history passes and its
            // description is looked up.
            q.FieldByName(QStringLiteral("CODIGO_HISTORICO_BANCARIO")).SetAsInteger(103);
            x.DBEdit2Exit();
            EXPECT_EQ(q.FieldByName(QStringLiteral("DESC_HIST_CRE")).AsString(),
                      QStringLiteral("LIQUIDAÇÃO DE COBRANÇA"));
            // And a credit history in the debit box.
            q.FieldByName(QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB")).SetAsInteger(101);
            dialogs.Expect(QStringLiteral("Histórico Bancário não é do tipo 'Débito'."));
            EXPECT_THROW(x.DBEdit3Exit(), core::EAbort);
            // The debit box may stay empty: leaving it with a null code brings neither a message
            // nor an abort.
            q.FieldByName(QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB")).Clear();
            x.DBEdit3Exit();
            // The description is required.
            dialogs.Expect(QStringLiteral("Campo descrição precisa ser preenchido."));
            Clica(x, QStringLiteral("B_Grava"));
            // The refused save keeps the dialog open with the row still in edit, so only the
            // description has to be added.
            EXPECT_TRUE(x.isVisible());
            Digita(x, QStringLiteral("DBEdit1"), QStringLiteral("cred cobranca"));
            Clica(x, QStringLiteral("B_Grava"));
        });
        Clica(e, QStringLiteral("b_adiciona"));
        // The description was typed as "cred cobranca" but is found in capitals, which is how it
        // is stored.
        EXPECT_TRUE(e.Q_HistConcBanco->Locate(QStringLiteral("HISTORICO_CORRESPONDENTE"),
                                              QStringLiteral("CRED COBRANCA")));
    });
    // The empty debit history is shown as -1; without the coalesce, concat_ws would drop it and
    // the values would read "0|103|1".
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT concat_ws('|', forma_busca_hist_bancario, codigo_historico_bancario, "
                              "coalesce(codigo_historico_bancario_deb, -1), atualiza_extrato) "
                              "FROM xelpa_fin.historico_conciliacao_extrato "
                              "WHERE codigo_banco = 237 AND historico_correspondente = 'CRED COBRANCA'")),
        QStringLiteral("0|103|-1|1"));
}

} // namespace
