// The occurrences of a payable over the demo: the dialog's complement by type, the rights (in the
// client and again in the table's trigger), the delete rules (newest first for updating types,
// the fixed-day rule's and the logistics screen's occurrences kept), and the reload of the payable
// after an occurrence, which writes nothing.
#include "payables/Titulo_Pagar_Detalhe/AbaOcorrencias.h"
#include "payables/Titulo_Pagar_Detalhe/RecarregaTituloPagar.h"
#include "payables/Titulo_Pagar_Ocorrencias/OcorrenciasTituloPagar.h"
#include "payables/Titulo_Pagar_Ocorrencias/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class OcorrenciasTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped())
            return;
        // The catalogue, written by the owner: a date that updates the payable, the title number
        // that updates it, a note that does not, and a type for another user only.
        Sql(QStringLiteral("INSERT INTO xelpa_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, "
                           "complemento, tipo_complemento,"
                           " campo_modificacao, atualiza_titulo) VALUES"
                           " (9001, 'PRORROGAÇÃO DE VENCIMENTO', 1, 'D', NULL, 1),"
                           " (9002, 'ALTERAÇÃO DO NÚMERO DO TÍTULO', 1, 'C', 'U', 1),"
                           " (9003, 'INSTRUÇÃO AO BANCO', 0, NULL, NULL, 0),"
                           " (9004, 'BAIXA POR ACORDO', 0, NULL, NULL, 0)"));
        Sql(QStringLiteral("INSERT INTO xelpa_fin.ocorrencia_pagar_usuario VALUES (9004, 'XELPA')"));
        chave = Conta(QStringLiteral("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar "
                                     "WHERE codigo_empresa = 1 AND data_baixa IS NULL AND origem = 'M'"));
        ASSERT_GT(chave, 0);
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        lista = std::make_unique<payables::TF_Titulo_Pagar>();
        lista->AbreTitulo(chave);
        ASSERT_FALSE(lista->Q_TituloPagar->IsEmpty());
        contexto.lista = lista.get();
        contexto.AtivaOuDesativa = true;
        aba = std::make_unique<payables::AbaOcorrencias>(contexto);
        aba->Abre();
    }
    void TearDown() override {
        aba.reset();
        lista.reset();
        DemoTest::TearDown();
    }
    // An occurrence stored as another screen would, created `horas` hours ago; the observation,
    // invoice and origin as SQL.
    int Ocorrencia(int tipo, int horas, const QString& observacao = QStringLiteral("NULL"),
                   const QString& nota = QStringLiteral("NULL"),
                   const QString& origem = QStringLiteral("NULL")) {
        const int id = Conta(QStringLiteral("SELECT nextval('xelpa_fin.sq_historico_ocorrencia')"));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar,"
                " sequencial_titulo_pagar, data, usuario, complemento, observacao, data_criacao,"
                " sequencial_nota_entrada, origem) VALUES (%1, %2, %3, current_date, 'XELPA_DEMO', '.', %4,"
                " localtimestamp(0) - interval '%5 hours', %6, %7)")
                .arg(id)
                .arg(tipo)
                .arg(chave)
                .arg(observacao)
                .arg(horas)
                .arg(nota, origem));
        return id;
    }
    int Existe(int id) {
        return Conta(
            QStringLiteral(
                "SELECT count(*) FROM xelpa_fin.historico_ocorrencia WHERE id_historico_ocorrencia = %1")
                .arg(id));
    }
    // Deletes the occurrence `id` through the tab, the question answered Yes.
    void Exclui(int id, const QString& recusa = {}) {
        aba->Abre();
        db::Query& q = *aba->Ocorrencias().Q_HistoricoOcorrencia;
        ASSERT_TRUE(q.Locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), id)) << id;
        dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
        if (!recusa.isEmpty())
            dialogs.Expect(recusa);
        testsupport::Clica(*aba, QStringLiteral("b_del_ocorrencia"));
    }

    int chave = 0;
    payables::ContextoEditorTitulo contexto;
    std::unique_ptr<payables::TF_Titulo_Pagar> lista;
    std::unique_ptr<payables::AbaOcorrencias> aba;
};

const QString kOrdem = QStringLiteral(
    "Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser "
    "excluídas de acordo com a ordem de criação das mesmas, a última criada deverá ser a primeira a ser "
    "excluída.");

TEST_F(OcorrenciasTest, UpdatingOccurrencesAreDeletedNewestFirst) {
    const int a = Ocorrencia(9001, 3);
    const int nota = Ocorrencia(9003, 4);
    const int b = Ocorrencia(9002, 1);
    Exclui(a, kOrdem);
    EXPECT_EQ(Existe(a), 1) << "the older updating occurrence stays while the newer exists";
    // The table refuses it too, whatever the client.
    EXPECT_ANY_THROW(
        Sql(QStringLiteral("DELETE FROM xelpa_fin.historico_ocorrencia WHERE id_historico_ocorrencia = %1")
                .arg(a)));
    // A type that does not update the payable goes in any order.
    Exclui(nota);
    EXPECT_EQ(Existe(nota), 0);
    Exclui(b);
    EXPECT_EQ(Existe(b), 0);
    Exclui(a);
    EXPECT_EQ(Existe(a), 0);
    EXPECT_FALSE(lista->Q_TituloPagar->UpdatesPending());
}

TEST_F(OcorrenciasTest, OccurrencesOfOtherScreensAndUsersWithoutTheRightStay) {
    const QString nota = QString::number(Conta(QStringLiteral("SELECT min(sequencial_nota_entrada) FROM "
                                                              "xelpa_mat.nota_entrada")));
    const int cvf =
        Ocorrencia(9003, 2, QStringLiteral("'(CVF) vencimento em dia fixo'"), nota, QStringLiteral("'A'"));
    Exclui(cvf,
           QStringLiteral("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de "
                          "Vencimento em dias Fixo. Por favor verifique."));
    EXPECT_EQ(Existe(cvf), 1);

    const int logistica = Ocorrencia(9003, 2);
    Sql(QStringLiteral("INSERT INTO xelpa_fin.ocorrencia_logistica VALUES (77, %1)").arg(logistica));
    aba->Abre();
    ASSERT_TRUE(aba->Ocorrencias().Q_HistoricoOcorrencia->Locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"),
                                                                 logistica));
    dialogs.Expect(
        QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (77). Por "
                       "favor, efetue a exclusão pela tela de Ocorrência de Logística."));
    testsupport::Clica(*aba, QStringLiteral("b_del_ocorrencia"));
    EXPECT_EQ(Existe(logistica), 1);

    // Without the delete flag nothing is deleted, neither here nor straight in the table.
    const int livre = Ocorrencia(9003, 1);
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    Sql(QStringLiteral(
        "UPDATE xelpa_rh.funcionario SET permite_excluir_ocorrencia = 0 WHERE username = 'XELPA_DEMO'"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    aba->Abre();
    ASSERT_TRUE(
        aba->Ocorrencias().Q_HistoricoOcorrencia->Locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), livre));
    dialogs.Expect(QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"));
    testsupport::Clica(*aba, QStringLiteral("b_del_ocorrencia"));
    EXPECT_ANY_THROW(
        Sql(QStringLiteral("DELETE FROM xelpa_fin.historico_ocorrencia WHERE id_historico_ocorrencia = %1")
                .arg(livre)));
    EXPECT_EQ(Existe(livre), 1);
}

TEST_F(OcorrenciasTest, TheDialogAsksTheComplementTheTypeTakesAndStoresTheOccurrence) {
    auto* dialogo = aba->F_Titulo_Pagar_Detalhe_Ocorrencia();
    const QString numero = lista->Q_TituloPagar->FieldByName(QStringLiteral("NUMERO_TITULO")).AsString();
    const int antes = Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.historico_ocorrencia"));
    const int daLista = aba->Ocorrencias().Q_HistoricoOcorrencia->RecordCount();
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"), [&](QDialog&) {
        // A type the user may not use is refused on leaving its code.
        dialogs.Expect(QStringLiteral("Operação não permitida! Usuário: \"XELPA_DEMO\", não tem permissão na "
                                      "oocorrencia a pagar: \"BAIXA POR ACORDO\".  Por favor, verifique!"));
        testsupport::Digita(*dialogo, QStringLiteral("DBEdit1"), QStringLiteral("9004"));
        dialogo->DBMemo1->setFocus();
        QApplication::processEvents();
        // A type without complement stores "." and locks the edit.
        testsupport::Digita(*dialogo, QStringLiteral("DBEdit1"), QStringLiteral("9003"));
        dialogo->DBMemo1->setFocus();
        QApplication::processEvents();
        EXPECT_FALSE(dialogo->TessumMaskEdit1->isEnabled());
        EXPECT_EQ(dialogo->DBText1->text(), QStringLiteral("INSTRUÇÃO AO BANCO"));
        db::Query& q = *aba->Ocorrencias().Q_HistoricoOcorrencia;
        EXPECT_EQ(q.FieldByName(QStringLiteral("COMPLEMENTO")).AsString(), QStringLiteral("."));
        // The title-number type proposes the payable's number, which the clerk may overwrite.
        testsupport::Digita(*dialogo, QStringLiteral("DBEdit1"), QStringLiteral("9002"));
        dialogo->DBMemo1->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(dialogo->TessumMaskEdit1->isEnabled());
        EXPECT_EQ(dialogo->TessumMaskEdit1->text(), numero);
        dialogo->TessumMaskEdit1->setText(QStringLiteral("NOVO-1"));
        EXPECT_EQ(q.FieldByName(QStringLiteral("COMPLEMENTO")).AsString(), QStringLiteral("NOVO-1"));
        testsupport::Clica(*dialogo, QStringLiteral("B_Grava"));
    });
    testsupport::Clica(*aba, QStringLiteral("b_add_ocorrencia"));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.historico_ocorrencia")), antes + 1);
    EXPECT_EQ(
        Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_fin.historico_ocorrencia WHERE sequencial_titulo_pagar = %1"
                  " AND id_ocorrencia_pagar = 9002 AND complemento = 'NOVO-1'"
                  " AND usuario = 'XELPA_DEMO' AND data = current_date")
                  .arg(chave)),
        1);
    EXPECT_EQ(aba->Ocorrencias().Q_HistoricoOcorrencia->RecordCount(), daLista + 1);
    // The payable was read again and is back in edit, with nothing pending.
    EXPECT_EQ(lista->Q_TituloPagar->State(), db::DataSetState::Edit);
    EXPECT_FALSE(lista->Q_TituloPagar->UpdatesPending());

    // The table refuses a type the user may not use, whatever the client.
    EXPECT_ANY_THROW(Ocorrencia(9004, 0));
}

TEST_F(OcorrenciasTest, TheReloadBringsTheStoredPayableBackAndWritesNothing) {
    db::Query& t = *lista->Q_TituloPagar;
    const QString linha = QStringLiteral("SELECT t::text || xmin::text FROM xelpa_fin.titulo_pagar t "
                                         "WHERE sequencial_titulo_pagar = %1")
                              .arg(chave);
    // What the database does to the payable for an updating occurrence, behind the row read.
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET data_vencimento = DATE '2031-03-15', "
                       "numero_titulo_banco = 'BCO-9' "
                       "WHERE sequencial_titulo_pagar = %1")
            .arg(chave));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    const QString guardada = Scalar(linha);
    const int clausulas = Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in"));
    t.Edit();
    payables::RecarregaTituloPagar(contexto);
    EXPECT_EQ(t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).AsDateTime().date(), QDate(2031, 3, 15));
    EXPECT_EQ(t.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).AsString(), QStringLiteral("BCO-9"));
    EXPECT_EQ(t.State(), db::DataSetState::Browse);
    EXPECT_FALSE(t.UpdatesPending());
    // The value read is the stored one: an edit starts from it with nothing changed.
    EXPECT_EQ(t.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).OldValue().toString(),
              QStringLiteral("BCO-9"));
    EXPECT_EQ(Scalar(linha), guardada) << "the payable's row is not written";
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in")), clausulas);
}

} // namespace
