// The freight letter of the trip page on the demo installation: first prints recorded, the reprint
// with and without the second-copy permission, the notices by CIOT, the carrier's header rule, the
// letter number and the inbound invoices generated from the letters.
#include "edocs/cte/CartaFrete.h"
#include "edocs/eDoc/U_eDoc.h"

#include "edocs_envio/SimuladoDemo.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

constexpr qint64 kImpressa = 920201; // its letter was printed before
constexpr qint64 kNova = 920202;     // in contingency, still in processing

// What one output of the letter showed.
struct Saida {
    bool imprimir = false;
    // Letter numbers of all the rows in one output, since several letters can go out in a single
    // report.
    QStringList numeros;
    QString contrato;
    bool contratoVisivel = true;
    bool cabecalhoVisivel = true;
    QStringList memo1;
    bool semValor = false;
    // Taken from the first row only.
    QString saldo;
};

// Finds a report item by name. The cast is unchecked, so T has to be the item's real class or a
// base of it, and the name must exist in the layout because the callers use the pointer at once.
template <class T> T* achado(report::Report& r, const QString& nome) {
    return static_cast<T*>(TF_eDoc::itemCartaFrete(r, nome));
}

class CartaFreteTest : public edocstest::SimuladoDemoTest {
protected:
    void SetUp() override {
        SimuladoDemoTest::SetUp();
        if (IsSkipped())
            return;
        // Authorised, in normal mode and numbered 234, which together with series 1 gives letter
        // number 1234.
        Sql(QStringLiteral(
                "UPDATE xelpa_fis.cte SET situacao = 'A', forma_emissao = 1, numero_documento = 234 "
                "WHERE id_cte = %1")
                .arg(kImpressa));
        Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'P', forma_emissao = 5 WHERE id_cte = %1")
                .arg(kNova));
        Sql(QStringLiteral("INSERT INTO xelpa_fis.cte_carta_frete (sequencial_carta_frete, id_cte, "
                           "total_subcontratacao) "
                           "VALUES (929301, %1, 1000), (929302, %2, 500)")
                .arg(kImpressa)
                .arg(kNova));
        // These amounts enter the balance checked later: 500 - 11 - 50 = 439. The CIOT number
        // selects the contract wording for this letter only.
        Sql(QStringLiteral(
                "UPDATE xelpa_fis.cte_viagem_pedido SET registro_ciot = '123456789012', valor_pedagio = 50, "
                "valor_inss = 11 WHERE id_cte = %1")
                .arg(kNova));
        // A row in this table is what marks letter 929301 as already printed; 929302 has none and
        // so counts as new.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.cte_carta_frete_emissao (id_cte_carta_frete_emissao, id_cte_carta_frete, "
            "usuario, data) VALUES (929401, 929301, 'OUTRO', localtimestamp(0))"));
    }
    void Abre(TF_eDoc& form) {
        // The selection list is emptied first, or trips left by earlier use would be opened along
        // with these two.
        xelpa::LimpaClausulaIn(14);
        for (qint64 viagem : {920101, 920102})
            xelpa::InsereClausulaIn(14, double(viagem));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(form.preparaViagem());
        form.show();
        db::Query& lista = *form.Q_Viagem;
        for (lista.First(); !lista.Eof(); lista.Next()) {
            lista.Edit();
            lista.FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
            lista.Post();
        }
        // Takes the place of the real preview or printer. Everything is copied out during the
        // call, so no test depends on the report still existing afterwards.
        form.saidaCartaFrete = [this](report::Report& r, bool imprimir) {
            Saida s;
            s.imprimir = imprimir;
            r.DataSet->First();
            s.saldo = r.DataSet->FieldByName(QStringLiteral("SALDO_RECEBER")).AsString();
            for (; !r.DataSet->Eof(); r.DataSet->Next())
                s.numeros << r.DataSet->FieldByName(QStringLiteral("NUMERO_CARTA_FRETE")).AsString();
            s.contrato = achado<report::Label>(r, QStringLiteral("pplblcontrato"))->Caption;
            // The "visible" fields of Saida hold the item's Enabled flag, which is how the report
            // switches an item off.
            s.contratoVisivel = achado<report::Label>(r, QStringLiteral("pplblcontrato"))->Enabled;
            s.cabecalhoVisivel = achado<report::Printable>(r, QStringLiteral("ppLogoEmpresa"))->Enabled;
            s.memo1 = achado<report::Memo>(r, QStringLiteral("ppMemo1"))->Lines;
            s.semValor = achado<report::Label>(r, QStringLiteral("pplblSemValor2"))->Enabled;
            saidas << s;
        };
    }
    // Counts the recorded prints of a letter; for 929301 the count already starts at 1 because of
    // the row from SetUp.
    int Registros(int carta) {
        return Conta(
            QStringLiteral(
                "SELECT count(*) FROM xelpa_fis.cte_carta_frete_emissao WHERE id_cte_carta_frete = %1")
                .arg(carta));
    }
    // The permission is the mere presence of the user's row; without this call the tests run
    // without it.
    void Permite() {
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.parametros_usuario_2via (usuario) VALUES (trim(upper(session_user)))"));
    }

    QList<Saida> saidas;
};

} // namespace

// The entries hold id, number, state, issue mode and whether the letter was printed. 1 is
// authorised, so it is new; 2 is P in mode 1 and only gives a notice; 3 is also P but in mode 5,
// so it is new; 4 was printed before and goes to the reprints.
TEST(SepararCartasFrete, NormalModeNeedsAuthorisationContingencyPrintsInAnyState) {
    const cte::SeparacaoCartaFrete s =
        cte::separarCartasFrete({{core::Chave(1), QStringLiteral("10"), QStringLiteral("A"), 1, false},
                                 {core::Chave(2), QStringLiteral("11"), QStringLiteral("P"), 1, false},
                                 {core::Chave(3), QStringLiteral("12"), QStringLiteral("P"), 5, false},
                                 {core::Chave(4), QStringLiteral("13"), QStringLiteral("A"), 1, true}});
    EXPECT_EQ(s.novas, (QList<core::Chave>{core::Chave(1), core::Chave(3)}));
    EXPECT_EQ(s.reimpressas, (QList<core::Chave>{core::Chave(4)}));
    EXPECT_EQ(
        s.avisos,
        (QStringList{QStringLiteral("O CT-e 11 Não esta com situação Autorizada! Por favor Verifique.")}));
}

TEST(AvisosCartaFrete, NoticesAndHeaderByCiot) {
    const cte::AvisosCartaFrete ciot = cte::avisosCartaFrete(QStringLiteral("999"));
    EXPECT_EQ(ciot.memo3, (QStringList{QStringLiteral("A T E N Ç Ã O"),
                                       QStringLiteral("NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS"),
                                       QStringLiteral("REGISTRO NO CIOT: 999")}));
    // With a CIOT number both memos carry the same notice; without one they differ.
    EXPECT_EQ(ciot.memo1, ciot.memo3);
    EXPECT_EQ(ciot.contrato, u"CONTRATO DE TRANSPORTES");
    EXPECT_EQ(ciot.label278, u"RODOVIÁRIO DE BENS");
    const cte::AvisosCartaFrete sem = cte::avisosCartaFrete(QString());
    EXPECT_EQ(sem.memo3.value(1), u"VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS");
    EXPECT_EQ(sem.memo1.value(2), u"PLACA E DADOS DO MOTORISTA");
    EXPECT_EQ(sem.memo2, (QStringList{QStringLiteral("A T E N Ç Ã O"),
                                      QStringLiteral("NÃO VALE PARA RECEBIMENTO DE FRETE")}));
    EXPECT_EQ(sem.contrato, u"CARTA FRETE");
    EXPECT_TRUE(sem.label278.isEmpty());

    // When the rule is off, "alterado" is false and the layout stays as it is. When it is on, the
    // title is hidden in both cases, and the header is hidden only without a CIOT number.
    EXPECT_FALSE(cte::cabecalhoCartaFrete(false, QString()).alterado);
    const cte::CabecalhoCartaFrete semCiot = cte::cabecalhoCartaFrete(true, QString());
    EXPECT_FALSE(semCiot.cabecalhoVisivel);
    EXPECT_FALSE(semCiot.tituloVisivel);
    const cte::CabecalhoCartaFrete comCiot = cte::cabecalhoCartaFrete(true, QStringLiteral("1"));
    EXPECT_TRUE(comCiot.cabecalhoVisivel);
    EXPECT_FALSE(comCiot.tituloVisivel);
}

TEST_F(CartaFreteTest, NewLetterPrintedAndRecordedPrintedOneReprintedWithoutValue) {
    TF_eDoc form;
    Abre(form);
    // No second-copy permission: the reprint carries "Sem Valor" and records nothing.
    form.imprimeCartaFrete(true);
    // New letters and reprints go out as two separate reports, the new ones first.
    ASSERT_EQ(saidas.size(), 2);
    EXPECT_TRUE(saidas[0].imprimir);
    EXPECT_EQ(saidas[0].numeros, (QStringList{QStringLiteral("0000000001102")}));
    EXPECT_FALSE(saidas[0].semValor);
    EXPECT_EQ(saidas[0].contrato, u"CONTRATO DE TRANSPORTES");
    EXPECT_EQ(saidas[0].memo1.value(2), u"REGISTRO NO CIOT: 123456789012");
    // Series 1, number 234.
    EXPECT_EQ(saidas[1].numeros, (QStringList{QStringLiteral("0000000001234")}));
    EXPECT_TRUE(saidas[1].semValor);
    EXPECT_EQ(saidas[1].contrato, u"CARTA FRETE");
    // The new letter went from 0 to 1. The other keeps only the row from SetUp, because its
    // reprint was not recorded.
    EXPECT_EQ(Registros(929302), 1);
    EXPECT_EQ(Registros(929301), 1);
    // Compares the user as well, since the rows inserted by the tests carry another name.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT usuario = trim(upper(session_user)) FROM xelpa_fis.cte_carta_frete_emissao "
                  "WHERE id_cte_carta_frete = 929302")),
              u"t");
    // 500 less the INSS (11) and the toll (50).
    EXPECT_EQ(saidas[0].saldo, u"439");
    EXPECT_TRUE(form.btnImprime->isEnabled());
}

TEST_F(CartaFreteTest, ReprintWithPermissionAsksAndRecordsOnlyOutOfDraftMode) {
    Permite();
    TF_eDoc form;
    Abre(form);
    // Gives the second letter an earlier print too, so both are reprints and come out in one
    // report.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.cte_carta_frete_emissao (id_cte_carta_frete_emissao, id_cte_carta_frete, "
        "usuario, data) VALUES (929402, 929302, 'OUTRO', localtimestamp(0))"));
    QStringList perguntas;
    bool rascunho = true;
    bool sim = true;
    // Stands in for the question to the user: r returns the choice of draft and the result is yes
    // or no. The flags are captured by reference, so the test can change the answer between
    // prints.
    form.respostaReimpressaoCartaFrete = [&](const QString& numeros, bool& r) {
        perguntas << numeros;
        r = rascunho;
        return sim;
    };
    form.imprimeCartaFrete(false);
    EXPECT_EQ(perguntas, (QStringList{QStringLiteral("1102, 1234")}));
    ASSERT_EQ(saidas.size(), 1);
    EXPECT_TRUE(saidas[0].semValor);
    EXPECT_FALSE(saidas[0].imprimir);
    // A draft is marked "Sem Valor" and leaves the count at the two rows inserted beforehand.
    EXPECT_EQ(Registros(929301) + Registros(929302), 2);

    rascunho = false;
    form.imprimeCartaFrete(false);
    ASSERT_EQ(saidas.size(), 2);
    EXPECT_FALSE(saidas[1].semValor);
    // Out of draft mode each of the two letters gets one more record, 2 + 2 = 4.
    EXPECT_EQ(Registros(929301) + Registros(929302), 4);

    sim = false;
    form.imprimeCartaFrete(false);
    // Answering no produces neither an output nor a record.
    EXPECT_EQ(saidas.size(), 2);
    EXPECT_EQ(Registros(929301) + Registros(929302), 4);
}

TEST_F(CartaFreteTest, CarrierHeaderRuleAndNormalModeWarning) {
    // Back in normal mode without authorisation, this letter can only cause the notice expected
    // below.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'P', forma_emissao = 1 WHERE id_cte = %1")
            .arg(kImpressa));
    // The header rule applies when the configured carrier is the CT-e's issuer, so the issuer of
    // the new letter is set as the carrier.
    Sql(QStringLiteral(
            "UPDATE xelpa_ven.parametros SET retirar_cabecalho_carta_frete = 1, sequencial_transportadora = "
            "(SELECT emitente_id_entidade FROM xelpa_fis.cte WHERE id_cte = %1)")
            .arg(kNova));
    // Without a CIOT number the rule hides the logo as well as the title.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte_viagem_pedido SET registro_ciot = NULL WHERE id_cte = %1")
            .arg(kNova));
    TF_eDoc form;
    Abre(form);
    dialogs.Expect(QStringLiteral("O CT-e 234 Não esta com situação Autorizada! Por favor Verifique."),
                   ui::mrOk);
    form.imprimeCartaFrete(true);
    // One output only: the refused letter does not hold back the other.
    ASSERT_EQ(saidas.size(), 1);
    EXPECT_FALSE(saidas[0].cabecalhoVisivel);
    EXPECT_FALSE(saidas[0].contratoVisivel);
    EXPECT_EQ(Registros(929301), 1);
}

TEST_F(CartaFreteTest, InboundInvoicesFromTheLetters) {
    TF_eDoc form;
    Abre(form);
    // Datasets never opened count as empty.
    form.geraNotaEntradaCartaFrete();
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_mat.nota_entrada WHERE sequencial_carta_frete IS NOT NULL")),
              0);
    // Printing opens the datasets of new and reprinted letters that the generation reads, so it
    // has to come first.
    form.imprimeCartaFrete(true);
    form.geraNotaEntradaCartaFrete();
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(sequencial_carta_frete::text, ',' ORDER BY sequencial_carta_frete) "
                  "FROM xelpa_mat.nota_entrada WHERE sequencial_carta_frete IS NOT NULL")),
              u"929301,929302");
    // Generating again from the same letters adds nothing: a letter gets one invoice.
    form.geraNotaEntradaCartaFrete();
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_mat.nota_entrada WHERE sequencial_carta_frete IS NOT NULL")),
              2);
}

TEST_F(CartaFreteTest, FuelOrdersOfTheSelectedTrips) {
    TF_eDoc form;
    Abre(form);
    // The demo trips have no fuel orders yet, so a notice is expected in place of a report. It
    // must be announced before the call that shows it.
    dialogs.Expect(QStringLiteral("Não foi Encontrado Dados para a Impressão!"), ui::mrOk);
    form.previewAbastecimentoViagem(true);
    EXPECT_TRUE(saidas.isEmpty());

    // Orders 30, 10 and 50 are open. 20 has only a cancelling user and no date, which is enough to
    // count as cancelled; 40 already has an inbound invoice.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.cte_viagem_abastecimento (id_cte_viagem_abastecimento, id_cte_viagem, "
        "codigo_ordem_abastecimento, completar_tanque, quantidade, data_cancelamento, usuario_cancelamento, "
        "sequencial_nota_entrada) VALUES (929901, 920102, 30, 0, 250.5, NULL, NULL, NULL), "
        "(929902, 920102, 10, 1, NULL, NULL, NULL, NULL), (929903, 920102, 20, 0, 1, NULL, 'ANA', NULL), "
        "(929904, 920102, 40, 0, 1, NULL, NULL, 77), (929905, 920102, 50, 0, 80, NULL, NULL, NULL)"));
    QStringList linhas;
    // Replaces the output set in Abre, which looks for items of the freight letter's layout.
    form.saidaCartaFrete = [&](report::Report& r, bool) {
        for (r.DataSet->First(); !r.DataSet->Eof(); r.DataSet->Next())
            linhas << r.DataSet->FieldByName(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO")).AsString() + u' ' +
                          r.DataSet->FieldByName(QStringLiteral("QUANTIDADE")).AsString() + u' ' +
                          r.DataSet->FieldByName(QStringLiteral("PAG_PAR_IMPAR")).AsString();
        EXPECT_NE(TF_eDoc::itemCartaFrete(r, QStringLiteral("ppLinhaDivisoria")), nullptr);
    };
    // The orders come sorted by code, not by id. Order 10 shows the fill-up text in place of a
    // quantity, the others show two decimals, and the last value alternates 1, 0, 1 with the
    // position.
    form.previewAbastecimentoViagem(true);
    // Cancelled and purchased orders are left out.
    EXPECT_EQ(linhas,
              (QStringList{QStringLiteral("10 COMPLETAR O TANQUE 1"), QStringLiteral("30 250.50 LITROS 0"),
                           QStringLiteral("50 80.00 LITROS 1")}));
}
