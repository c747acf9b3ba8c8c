// The payable's data engine on the demo installation, as the demo user works: the defaults of a new
// payable (with and without the invoice editor), the checks before a post, the emission window,
// the opening by key, the editing lock and the delete rules.
#include "payables/MotorTituloPagar.h"
#include "payables/PortaEditorNota.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/core/Decimal.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"

#include <gtest/gtest.h>

namespace {

using payables::Alteracao;
using payables::FiltroTitulos;
using payables::MotorTituloPagar;
using payables::RecusaTitulo;

// Sets up the demo user's permissions and offers the payables and invoices that the engine tests
// need. The engine is mostly driven without a form: open by key or filter, change the dataset,
// then post, save or delete and compare the refusal.
class MotorTituloPagarTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        // Allows the demo user every species, adding just the rows that are not there yet. Without
        // an allowed species the user sees no payables, and nearly every test here would find an
        // empty dataset.
        Sql("INSERT INTO xelpa_fin.especie_titulo_usuario (id_especie_titulo, usuario)"
            " SELECT e.sequencial_especie_titulo, 'XELPA_DEMO' FROM xelpa_fin.especie_titulo e"
            " WHERE NOT EXISTS (SELECT 1 FROM xelpa_fin.especie_titulo_usuario u"
            " WHERE u.id_especie_titulo = e.sequencial_especie_titulo AND u.usuario = 'XELPA_DEMO')");
    }
    // The port is set for the whole process and holds a raw pointer to the fixture's query. It is
    // emptied here, before the fixture is destroyed, so that the next test starts without an
    // invoice editor.
    void TearDown() override {
        payables::DefinePortaEditorNota({});
        DemoTest::TearDown();
    }

    // Starts the demo user's session in the given company. Rows prepared with direct SQL are
    // mostly written before this call, or after the authorization has been reset.
    void ComoUsuario(double empresa = 1) { Sessao(empresa, QStringLiteral("XELPA_DEMO")); }

    // The invoice header the invoice editor would be editing, through the port.
    void EditorDaNota(const QString& select) {
        m_nota = std::make_unique<db::Query>();
        m_nota->SQL().SetText(select);
        m_nota->Open();
        ASSERT_FALSE(m_nota->IsEmpty());
        // The port hands out a plain pointer while `m_nota` keeps the ownership. The query must
        // therefore stay alive and open for as long as an engine may ask for the invoice.
        payables::DefinePortaEditorNota({[nota = m_nota.get()] {
            return static_cast<db::DataSet*>(nota);
        }});
    }
    // Builds the query that plays the invoice header. The new payable takes its defaults from
    // these columns, so a column dropped here would be missing for the engine.
    static QString CabecalhoDaNota(int sequencial) {
        return QStringLiteral(
                   "SELECT SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, CODIGO_CLIENTE,"
                   " DATA_ENTRADA, VALOR_TOTAL, NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, ESPECIE"
                   " FROM XELPA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
            .arg(sequencial);
    }
    // An open invoice of a supplier of the company.
    int NotaAberta(int empresa) {
        // Demands a supplier and a value above zero, so that the resulting payable can pass the
        // engine's checks. The lowest key is taken to get the same invoice on each run.
        return Conta(QStringLiteral(
                         "SELECT min(sequencial_nota_entrada) FROM xelpa_mat.nota_entrada WHERE situacao = "
                         "'A' AND codigo_fornecedor IS NOT NULL AND valor_total > 0 AND codigo_empresa = %1")
                         .arg(empresa));
    }
    // A payable of the company, open or settled.
    int Titulo(int empresa, bool liquidado) {
        // The %2 marker turns the condition round: it becomes "IS NOT NULL" for a settled payable,
        // or "IS  NULL", with a harmless double space, for an open one.
        return Conta(QStringLiteral("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar WHERE "
                                    "codigo_empresa = %1 AND data_baixa IS %2 NULL")
                         .arg(empresa)
                         .arg(liquidado ? QStringLiteral("NOT") : QString()));
    }
    // A new payable of origin `origem` of company 1, with an approval-history row of type `historico`.
    int NovoTitulo(const char* origem, const char* historico) {
        // The key also goes into the number, since arg() replaces each occurrence of %1: key 57
        // gives the number "T-57".
        const int chave = Conta("SELECT nextval('xelpa_fin.sq_titulo_pagar')");
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
                "codigo_empresa_local, codigo_fornecedor, sequencial_especie_titulo, numero_titulo, "
                "origem, codigo_indice, valor, data_emissao, data_vencimento) SELECT %1, 1, 1, "
                "min(codigo_fornecedor), 1, 'T-%1', '%2', 1, 100.00, current_date, current_date + 10 "
                "FROM xelpa_mat.fornecedor")
                .arg(chave)
                .arg(QLatin1String(origem)));
        // An empty `historico` means no approval history at all, so the row is inserted only when
        // the string has a first character.
        if (*historico)
            Sql(QStringLiteral("INSERT INTO xelpa_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, "
                               "sequencial_titulo_pagar, tipo, usuario, data) SELECT "
                               "coalesce(max(id_titulo_pagar_aprovacao), 0) + 1, "
                               "%1, '%2', 'XELPA', localtimestamp(0) FROM xelpa_fin.titulo_pagar_aprovacao")
                    .arg(chave)
                    .arg(QLatin1String(historico)));
        return chave;
    }
    // Returns the field by reference, so the tests both read and set values on the engine's
    // current row through it.
    static db::Field& Campo(MotorTituloPagar& m, const char* nome) {
        return m.Q_TituloPagar->FieldByName(QLatin1String(nome));
    }
    // The refusal of running `acao`, "" when it passes.
    static QString Recusa(const std::function<void()>& acao) {
        // Only a RecusaTitulo is turned into its message. Any other exception, such as a database
        // error, passes through and fails the test. The null string returned on success compares
        // equal to "".
        try {
            acao();
        } catch (const RecusaTitulo& r) {
            return r.Message();
        }
        return {};
    }

private:
    // Owns the query behind the port; TearDown must empty the port before this is destroyed.
    std::unique_ptr<db::Query> m_nota;
};

TEST_F(MotorTituloPagarTest, ANewPayableWithTheInvoiceEditorOpenTakesTheInvoice) {
    // The invoice belongs to company 2 while the session is in company 1, so the test can tell
    // which of them the payable takes.
    const int nota = NotaAberta(2);
    ASSERT_GT(nota, 0);
    ComoUsuario(1);
    EditorDaNota(CabecalhoDaNota(nota));
    MotorTituloPagar motor(false);
    // Key 1 merely serves to get the dataset open. The Insert that follows adds a new row, and
    // that is what sets the defaults.
    motor.AbreTitulo(1);
    motor.Q_TituloPagar->Insert();

    const QString n = QString::number(nota);
    EXPECT_EQ(Campo(motor, "SEQUENCIAL_NOTA_ENTRADA").AsInteger(), nota);
    EXPECT_EQ(Campo(motor, "CODIGO_EMPRESA").AsInteger(), 2) << "the invoice's company, not the session's";
    EXPECT_EQ(
        Campo(motor, "CODIGO_FORNECEDOR").AsString(),
        Scalar("SELECT codigo_fornecedor FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = " + n));
    // Compared as decimals, not as text, so a different number of trailing zeros makes no
    // difference.
    EXPECT_EQ(Campo(motor, "VALOR").AsBCD(),
              core::Decimal::FromString(Scalar(
                  "SELECT valor_total FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = " + n)));
    const QString numero =
        Scalar("SELECT nota_entrada FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = " + n);
    // The invoice's number goes into both the payable's number and its number at the bank.
    EXPECT_EQ(Campo(motor, "NUMERO_TITULO").AsString(), numero);
    EXPECT_EQ(Campo(motor, "NUMERO_TITULO_BANCO").AsString(), numero);
    EXPECT_EQ(Campo(motor, "ORIGEM").AsString(), "M");
    // The supplier's name is no column of the invoice query. It must have been looked up from the
    // supplier's code.
    EXPECT_EQ(Campo(motor, "RAZAO_SOCIAL_FORNECEDOR").AsString(),
              Scalar("SELECT f.razao_social FROM xelpa_mat.nota_entrada n JOIN xelpa_mat.fornecedor f USING "
                     "(codigo_fornecedor) WHERE n.sequencial_nota_entrada = " +
                     n));
    EXPECT_FALSE(Campo(motor, "CODIGO_ESPECIE").AsString().isEmpty());
    EXPECT_EQ(Campo(motor, "DATA_EMISSAO").AsDate(), QDate::currentDate()) << "until the caller sets it";

    // It passes every check and is written as the row holds it.
    motor.GravaTitulo();
    const QString chave = Campo(motor, "SEQUENCIAL_TITULO_PAGAR").AsString();
    // concat_ws leaves out NULL values, so a column that was not written shortens the string and
    // breaks the comparison. The closing "t" is PostgreSQL's text for true and says that the
    // creation date was filled.
    EXPECT_EQ(
        Scalar("SELECT concat_ws('|', codigo_empresa, origem, numero_titulo, sequencial_nota_entrada, "
               "modalidade_pagamento, multa, tipo_desconto, usuario_criacao, data_criacao IS NOT NULL) FROM "
               "xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = " +
               chave),
        QStringLiteral("2|M|%1|%2|00|0.00|P|XELPA_DEMO|t").arg(numero, n));
}

TEST_F(MotorTituloPagarTest, ALoosePayableTakesTheSessionsCompanyAndTheUsersFirstSpecies) {
    // Company 3 is used so that a fixed default of 1 could not pass by chance. No invoice port is
    // set in this test, so nothing but the session can supply the company.
    ComoUsuario(3);
    MotorTituloPagar motor(false);
    motor.AbreTitulo(1);
    motor.Q_TituloPagar->Insert();
    EXPECT_EQ(Campo(motor, "CODIGO_EMPRESA").AsInteger(), 3);
    EXPECT_EQ(Campo(motor, "CODIGO_EMPRESA_LOCAL").AsInteger(), 3);
    EXPECT_EQ(Campo(motor, "ORIGEM").AsString(), "D");
    EXPECT_EQ(Campo(motor, "MODALIDADE_PAGAMENTO").AsString(), "00");
    EXPECT_EQ(Campo(motor, "TIPO_DESCONTO").AsString(), "P");
    // The description follows from the discount type: "P" is shown as "%".
    EXPECT_EQ(Campo(motor, "DESC_TIPO_DESCONTO").AsString(), "%");
    EXPECT_EQ(Campo(motor, "VALOR").AsBCD(), core::Decimal());
    EXPECT_TRUE(Campo(motor, "SEQUENCIAL_NOTA_ENTRADA").IsNull());
    // The comparison needs no filter by user, because SetUp has allowed the demo user every
    // species.
    EXPECT_EQ(
        Campo(motor, "CODIGO_ESPECIE").AsString(),
        Scalar(
            "SELECT codigo_especie FROM xelpa_fin.especie_titulo ORDER BY sequencial_especie_titulo LIMIT 1"))
        << "neither DUP nor TIT in the demo: the allowed species of lowest key";
    EXPECT_EQ(Campo(motor, "CODIGO_INDICE").AsInteger(), 1);
}

TEST_F(MotorTituloPagarTest, AClientPartyInvoiceIsRefusedAndNothingIsWritten) {
    const int nota = NotaAberta(1);
    // Counted before the demo user's session starts and again after the authorization is reset, so
    // the user's own view of the table does not affect the comparison.
    const QString antes = Scalar("SELECT count(*) FROM xelpa_fin.titulo_pagar");
    ComoUsuario(1);
    // Takes a real invoice but replaces the supplier by NULL and puts in a client, all inside the
    // SELECT. No invoice has to be changed for this.
    EditorDaNota(
        QStringLiteral("SELECT n.SEQUENCIAL_NOTA_ENTRADA, n.CODIGO_EMPRESA, CAST(NULL AS NUMERIC) AS "
                       "CODIGO_FORNECEDOR, (SELECT min(codigo_cliente) FROM xelpa_fin.cliente) AS "
                       "CODIGO_CLIENTE, n.DATA_ENTRADA, n.VALOR_TOTAL, n.NOTA_ENTRADA, "
                       "n.SEQUENCIAL_CATEGORIA_ENTRADA, n.ESPECIE FROM XELPA_MAT.NOTA_ENTRADA n WHERE "
                       "n.SEQUENCIAL_NOTA_ENTRADA = %1")
            .arg(nota));
    MotorTituloPagar motor(false);
    motor.AbreTitulo(1);
    motor.Q_TituloPagar->Insert();
    EXPECT_FALSE(Campo(motor, "CODIGO_CLIENTE").IsNull()) << "shown";
    EXPECT_TRUE(Campo(motor, "RAZAO_SOCIAL_FORNECEDOR").IsNull());
    Campo(motor, "NUMERO_TITULO").SetAsString(QStringLiteral("DIGITADO-1"));

    EXPECT_EQ(Recusa([&] { motor.GravaTitulo(); }), "Fornecedor inexistente ou inativo!");
    // The dataset stays in insert state after the refusal, so the user can correct the row and
    // save again.
    EXPECT_EQ(motor.Q_TituloPagar->State(), db::DataSetState::Insert);
    EXPECT_EQ(Campo(motor, "NUMERO_TITULO").AsString(), "DIGITADO-1") << "what was typed stays";
    Sql("RESET SESSION AUTHORIZATION");
    EXPECT_EQ(Scalar("SELECT count(*) FROM xelpa_fin.titulo_pagar"), antes);
}

TEST_F(MotorTituloPagarTest, AUserWithNoAllowedSpeciesSeesNoPayables) {
    ComoUsuario(1);
    {
        // The first half is the control: it proves that the demo user does see payables, so the
        // empty result further down can only come from the deleted permissions.
        MotorTituloPagar motor(false);
        motor.AbreTitulos(FiltroTitulos{});
        ASSERT_FALSE(motor.Q_TituloPagar->IsEmpty()) << "with species the demo user sees payables";
    }
    // The permissions are removed under the connection's own role. The demo session is then
    // started afresh and a new engine built, so nothing read earlier plays a part.
    Sql("RESET SESSION AUTHORIZATION");
    Sql("DELETE FROM xelpa_fin.especie_titulo_usuario WHERE usuario = 'XELPA_DEMO'");
    ComoUsuario(1);
    MotorTituloPagar motor(false);
    motor.AbreTitulos(FiltroTitulos{});
    EXPECT_TRUE(motor.Q_TituloPagar->IsEmpty());
    motor.Q_TituloPagar->Insert();
    // Without a permitted species the new row gets key 0 and an empty code, and the insert itself
    // does not fail.
    EXPECT_EQ(Campo(motor, "SEQUENCIAL_ESPECIE_TITULO").AsInteger(), 0);
    EXPECT_EQ(Campo(motor, "CODIGO_ESPECIE").AsString(), "");
}

TEST_F(MotorTituloPagarTest, OpeningByKeyShowsThatPayableWhateverTheStatusFilters) {
    const int liquidado = Titulo(1, true);
    ASSERT_GT(liquidado, 0);
    ComoUsuario(1);
    MotorTituloPagar motor(false);
    FiltroTitulos abertos;
    // With settled and overdue payables switched off, the settled payable is first shown to be
    // absent. This proves that the filter works before the key is added to it.
    abertos.liquidado = false;
    abertos.vencido = false;
    motor.AbreTitulos(abertos);
    EXPECT_FALSE(motor.Q_TituloPagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), liquidado));
    // The same filter is used again with its status flags unchanged. Only the key is new, so
    // finding the payable proves that the key takes precedence over them.
    abertos.chave = core::Chave(liquidado);
    motor.AbreTitulos(abertos);
    ASSERT_EQ(motor.Q_TituloPagar->RecordCount(), 1);
    EXPECT_EQ(Campo(motor, "SEQUENCIAL_TITULO_PAGAR").AsInteger(), liquidado);
    // A settled payable has nothing left open, so its open value is zero.
    EXPECT_EQ(Campo(motor, "VALOR_ABERTO").AsBCD(), core::Decimal());
}

TEST_F(MotorTituloPagarTest, TheDueDateLimitIsExactAtItsBoundary) {
    Sql("UPDATE xelpa_fin.parametros SET dias_vencimento_futuro_pagar = 30 WHERE codigo_empresa = 1");
    const int nota = NotaAberta(1);
    ComoUsuario(1);
    EditorDaNota(CabecalhoDaNota(nota));
    MotorTituloPagar motor(false);
    bool comDistribuicao = true;
    // The hook captures the variable by reference, so the test can take the cost lines away later
    // without building another engine.
    motor.editor.temDistribuicao = [&comDistribuicao] {
        return comDistribuicao;
    };
    motor.AbreTitulo(1);
    db::Query& q = *motor.Q_TituloPagar;
    q.Insert();
    // From 1 March, 31 March is exactly 30 days away and still accepted. 1 April is 31 days away
    // and must be refused.
    Campo(motor, "DATA_EMISSAO").SetAsDate(QDate(2025, 3, 1));
    Campo(motor, "DATA_VENCIMENTO").SetAsDate(QDate(2025, 3, 31));
    EXPECT_EQ(Recusa([&] { q.Post(); }), "") << "30 days";
    // The successful post ended the insert, so the row has to be put into edit state before the
    // next date is set.
    q.Edit();
    Campo(motor, "DATA_VENCIMENTO").SetAsDate(QDate(2025, 4, 1));
    // Caught by hand because Recusa returns only the message, and here the kind of dialog is
    // checked as well.
    try {
        q.Post();
        ADD_FAILURE() << "31 days passed";
    } catch (const RecusaTitulo& r) {
        EXPECT_EQ(r.Message(), "Data vencimento maior que 30 dias!");
        EXPECT_EQ(r.tipo, ui::mtInformation);
    }
    comDistribuicao = false;
    // The refused post left the row in edit state with 1 April still in it. The same data is
    // simply posted again, and the only thing that has changed is the missing cost lines.
    EXPECT_EQ(Recusa([&] { q.Post(); }), "") << "without cost lines the window is not checked";
}

TEST_F(MotorTituloPagarTest, TheEmissionWindowOfALoosePayableIsExactAtBothEnds) {
    // Deleted first, so that exactly one row with this name exists whether or not the demo already
    // had one. The window is then five days back.
    Sql("DELETE FROM xelpa_fis.parametro_contabil WHERE nome = 'p$dias_emissao_titulo_avulso'");
    Sql("INSERT INTO xelpa_fis.parametro_contabil (nome, valor_n) VALUES ('p$dias_emissao_titulo_avulso', "
        "5)");
    ComoUsuario(1);
    MotorTituloPagar motor(false);
    int desabilitada = 0;
    // Counts the calls instead of disabling a control, as there is no form in this test.
    motor.editor.desabilitaDataEmissao = [&desabilitada] {
        ++desabilitada;
    };
    motor.AbreTitulo(1);
    db::Query& q = *motor.Q_TituloPagar;
    q.Insert();
    ASSERT_TRUE(motor.habilitarDataEmissao(q));
    const QDate hoje = QDate::currentDate();
    const QString janela = QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre %1 e %2")
                               .arg(hoje.addDays(-5).toString(QStringLiteral("dd/MM/yyyy")),
                                    hoje.toString(QStringLiteral("dd/MM/yyyy")));
    struct Caso {
        int dias;
        bool aceita;
    } casos[] = {{-6, false}, {-5, true}, {0, true}, {1, false}};
    // The window runs from five days ago to today, both ends included: -5 and 0 pass, while -6 and
    // 1 are refused with the same text. ValidaDataEmissao either returns true or throws, so the
    // inner expectation counts only for the accepted dates.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dias);
        Campo(motor, "DATA_EMISSAO").SetAsDate(hoje.addDays(c.dias));
        EXPECT_EQ(Recusa([&] { EXPECT_TRUE(motor.ValidaDataEmissao(q)); }), c.aceita ? QString() : janela);
    }
    // Two of the four dates are accepted, -5 and 0, which gives the two calls. A refused date must
    // leave the field enabled.
    EXPECT_EQ(desabilitada, 2) << "the field is disabled once the date is within the window";

    // With origin "M" even a date 60 days back passes, far outside the five days allowed to a
    // loose payable.
    Campo(motor, "ORIGEM").SetAsString(QStringLiteral("M"));
    Campo(motor, "DATA_EMISSAO").SetAsDate(hoje.addDays(-60));
    EXPECT_FALSE(motor.habilitarDataEmissao(q));
    EXPECT_TRUE(motor.ValidaDataEmissao(q)) << "an invoice's payable is never checked";
}

TEST_F(MotorTituloPagarTest, AFailedPostWritesNothingAndKeepsWhatWasTyped) {
    const int titulo = Titulo(1, false);
    const QString antes = Scalar(QStringLiteral("SELECT valor FROM xelpa_fin.titulo_pagar WHERE "
                                                "sequencial_titulo_pagar = %1")
                                     .arg(titulo));
    ComoUsuario(1);
    MotorTituloPagar motor(false);
    motor.AbreTitulo(titulo);
    motor.Q_TituloPagar->Edit();
    // The new value is valid in itself, and it is the discount that causes the refusal. If the
    // engine wrote part of the row before checking, the changed value would show up in the table.
    Campo(motor, "VALOR").SetAsBCD(core::Decimal::FromString(QStringLiteral("12.34")));
    Campo(motor, "DESCONTO").SetAsBCD(core::Decimal::FromString(QStringLiteral("5")));
    try {
        motor.GravaTitulo();
        ADD_FAILURE() << "a discount without its limit day passed";
    } catch (const RecusaTitulo& r) {
        EXPECT_EQ(r.Message(),
                  "Foi informado Desconto para este Título mas não foi informado a Data Limite do "
                  "Desconto. Por favor, verifique!");
        // The refusal also names the control to be focused, here the one for the missing date.
        EXPECT_EQ(r.foco, "DBDateEdit4");
    }
    EXPECT_EQ(motor.Q_TituloPagar->State(), db::DataSetState::Edit);
    EXPECT_EQ(Campo(motor, "VALOR").AsString(), "12.34");
    // Read from the table and not from the dataset, which still holds the 12.34 that was typed.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT valor FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = %1")
                   .arg(titulo)),
        antes);
}

// The dataset reads the whole observation: an update of another column writes back what it read.
TEST_F(MotorTituloPagarTest, ALongObservationSurvivesAnUpdateThatDidNotTouchIt) {
    const int titulo = Titulo(1, false);
    // The repeated text has 18 characters including the closing space, so 50 repetitions make 900.
    // An observation cut while reading would come back shorter after the save.
    Sql(QStringLiteral(
            "UPDATE xelpa_fin.titulo_pagar SET observacao = repeat('Observação longa. ', 50) WHERE "
            "sequencial_titulo_pagar = %1")
            .arg(titulo));
    ComoUsuario(1);
    MotorTituloPagar motor(false);
    motor.AbreTitulo(titulo);
    motor.Q_TituloPagar->Edit();
    Campo(motor, "NUMERO_TITULO_BANCO").SetAsString(QStringLiteral("778899"));
    motor.GravaTitulo();
    // length() counts characters and not bytes, so the accented letters don't change the 900. The
    // bank number proves that the update really took place.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT length(observacao) || '|' || numero_titulo_banco FROM "
                                    "xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = %1")
                         .arg(titulo)),
              "900|778899");
}

TEST_F(MotorTituloPagarTest, AnApprovalOrASettlementLocksTheEdit) {
    const int aprovado = NovoTitulo("D", "A");
    const int vistado = NovoTitulo("D", "V");
    const int livre = NovoTitulo("D", "");
    const int liquidado = Titulo(1, true);
    ComoUsuario(1);
    MotorTituloPagar motor(false);
    // Opens the payable by its key and asks whether it may be changed. AbreTitulo has to come
    // first, as IniciaAlteracao works on the current row.
    auto alteracao = [&motor](int chave) {
        motor.AbreTitulo(chave);
        return motor.IniciaAlteracao();
    };
    // An approval "A" and a "V" entry lock the payable alike. Both results rely on company 1 not
    // yet allowing changes to approved payables, which is switched on further down.
    EXPECT_EQ(alteracao(aprovado), Alteracao::SomenteLeitura);
    EXPECT_EQ(alteracao(vistado), Alteracao::SomenteLeitura);
    EXPECT_EQ(alteracao(livre), Alteracao::Editavel);
    EXPECT_EQ(alteracao(liquidado), Alteracao::SomenteLeitura);

    Sql("RESET SESSION AUTHORIZATION");
    // The parameter is changed under the connection's own role, and the session is then started
    // again before the engine is asked.
    Sql("UPDATE xelpa_fin.parametros SET altera_titulo_pagar = 1 WHERE codigo_empresa = 1");
    ComoUsuario(1);
    EXPECT_EQ(alteracao(aprovado), Alteracao::Editavel) << "the company allows changing approved payables";
    EXPECT_EQ(alteracao(liquidado), Alteracao::SomenteLeitura) << "never a settled one";
}

TEST_F(MotorTituloPagarTest, WithTheApprovalWorkflowAnyHistoryForbidsTheDelete) {
    // Switches the approval workflow on, which makes the type of the history entry decide about
    // the delete.
    Config(QStringLiteral("APROVACAO_PAGAMENTO"), QStringLiteral("1"));
    struct Caso {
        const char* historico;
        const char* mensagem;
    } casos[] = {
        {"A", "Atenção! Não é permitido excluir um título já aprovado!"},
        {"V", "Atenção! Não é permitido excluir um título já vistado!"},
        {"R", "Atenção! Não é permitido excluir um título reprovado!"},
        {"", ""},
    };
    // Filled in the order of `casos`, so that one index serves both lists below. The payables get
    // origin "P", which the list may delete, so the origin check does not get in before the
    // history check.
    QList<int> chaves;
    for (const Caso& c : casos)
        chaves << NovoTitulo("P", c.historico);
    ComoUsuario(1);
    MotorTituloPagar motor(false);
    motor.v_origem = QStringLiteral("T"); // the list is shown
    for (int i = 0; i < chaves.size(); ++i) {
        SCOPED_TRACE(casos[i].historico);
        motor.AbreTitulo(chaves[i]);
        EXPECT_EQ(Recusa([&] { motor.ExcluiTitulo(); }), QString::fromUtf8(casos[i].mensagem));
        // A payable with history must still be there, and the one without must be gone. The delete
        // is checked in the table as well as by its message.
        EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE "
                                       "sequencial_titulo_pagar = %1")
                            .arg(chaves[i])),
                  *casos[i].historico ? 1 : 0);
    }
}

TEST_F(MotorTituloPagarTest, TheListDeletesOnlyItsOwnOriginsAndNobodyAPaidPayable) {
    // The payable of origin "M" is tried twice: refused while `v_origem` is "T", and deleted once
    // it is "O". The only difference between the two attempts is who asks.
    const int daNota = NovoTitulo("M", "");
    const int liquidado = Titulo(1, true);
    ComoUsuario(1);
    MotorTituloPagar motor(false);
    motor.v_origem = QStringLiteral("T");
    motor.AbreTitulo(daNota);
    EXPECT_EQ(
        Recusa([&] { motor.ExcluiTitulo(); }),
        "Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, Adiantamentos e "
        "Conversão por suas respectivas Telas!");
    motor.v_origem = QStringLiteral("O"); // the invoice editor deletes its own
    motor.AbreTitulo(liquidado);
    // The settled payable is tried with "O", where the origin is no obstacle, so the refusal can
    // only come from the settlement.
    EXPECT_EQ(Recusa([&] { motor.ExcluiTitulo(); }),
              "Atenção! Não é permitido excluir um título liquidado ou com pagamentos!");
    motor.AbreTitulo(daNota);
    EXPECT_EQ(Recusa([&] { motor.ExcluiTitulo(); }), "");
    // Only the settled payable is left of the two.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar IN "
                             "(%1, %2)")
                  .arg(daNota)
                  .arg(liquidado)),
        1);
}

// A payable that another module's money document names stays, by the engine's message and by the
// database's own reference; once the document lets it go, the payable can be deleted.
TEST_F(MotorTituloPagarTest, APayableThatAnotherMoneyDocumentNamesIsNotDeleted) {
    // One kind of document: `insere` ties it to the payable, `documento` is the name expected in
    // the refusal, and `solta` unties it again.
    struct Caso {
        const char* insere; // %1: the payable's key
        const char* documento;
        const char* solta;
    };
    // The documents refer to the payable in different ways. The exchange contract uses the
    // payable's key as its own id too, so it can be found again after its reference is set to
    // NULL. The last one names the payable in the advance column and leaves the other column
    // empty, so both columns have to be considered.
    const Caso casos[] = {
        {"INSERT INTO xelpa_ven.adiantamento_viagem (sequencial_titulo_pagar) VALUES (%1)",
         "Adiantamento de Viagem",
         "DELETE FROM xelpa_ven.adiantamento_viagem WHERE sequencial_titulo_pagar = %1"},
        {"INSERT INTO xelpa_fin.contrato_cambio (id_contrato_cambio, sequencial_titulo_pagar) VALUES (%1, "
         "%1)",
         "Contrato de Câmbio",
         "UPDATE xelpa_fin.contrato_cambio SET sequencial_titulo_pagar = NULL WHERE "
         "id_contrato_cambio = %1"},
        {"INSERT INTO xelpa_fin.pagamento_tit_com_adiantamento (sequencial_titulo_adiantamento, "
         "sequencial_titulo_pagar) VALUES (%1, NULL)",
         "Pagamento com Adiantamento",
         "DELETE FROM xelpa_fin.pagamento_tit_com_adiantamento WHERE sequencial_titulo_adiantamento = %1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento);
        // The round before ended in the demo user's session, so the role is reset before new rows
        // are written.
        Sql("RESET SESSION AUTHORIZATION");
        const int chave = NovoTitulo("P", "");
        Sql(QString::fromUtf8(c.insere).arg(chave));
        ComoUsuario(1);
        {
            MotorTituloPagar motor(false);
            motor.v_origem = QStringLiteral("O");
            motor.AbreTitulo(chave);
            EXPECT_EQ(Recusa([&] { motor.ExcluiTitulo(); }),
                      QStringLiteral("Atenção! Não é permitido excluir um título vinculado a: ") +
                          QString::fromUtf8(c.documento) + QStringLiteral("!"));
        }
        // Goes round the engine with a plain DELETE, which must fail on the reference held in the
        // database. The engine above is already gone by then, as it lived in its own block.
        EXPECT_ANY_THROW(
            Sql(QStringLiteral("DELETE FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = %1")
                    .arg(chave)))
            << "the database refuses it too";
        EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE "
                                       "sequencial_titulo_pagar = %1")
                            .arg(chave)),
                  1);
        Sql("RESET SESSION AUTHORIZATION");
        Sql(QString::fromUtf8(c.solta).arg(chave));
        ComoUsuario(1);
        // A new engine opens the payable again, so the delete is judged by the references as they
        // are now.
        MotorTituloPagar motor(false);
        motor.v_origem = QStringLiteral("O");
        motor.AbreTitulo(chave);
        EXPECT_EQ(Recusa([&] { motor.ExcluiTitulo(); }), "");
        // With the reference gone, the same delete that was refused before really removes the row.
        EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE "
                                       "sequencial_titulo_pagar = %1")
                            .arg(chave)),
                  0);
    }
}

// With a screen the refusal is shown once the unit of work has ended, and the action ends silently.
TEST_F(MotorTituloPagarTest, TheListFormShowsARefusalAndEndsTheAction) {
    const int daNota = NovoTitulo("M", "");
    ComoUsuario(1);
    // The form is never shown here: it is used directly as the engine, with the same members as in
    // the tests above.
    payables::TF_Titulo_Pagar lista;
    lista.v_origem = QStringLiteral("T");
    lista.AbreTitulo(daNota);
    dialogs.Expect(
        QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, "
                       "Adiantamentos e Conversão por suas respectivas Telas!"));
    // The form reports the refusal in a dialog and then throws EAbort in place of RecusaTitulo.
    // The caller is stopped, but there is no second message to show.
    EXPECT_THROW(lista.ExcluiTitulo(), core::EAbort);
    // The payable is still in the open dataset after the aborted delete.
    EXPECT_EQ(lista.Q_TituloPagar->RecordCount(), 1);
}

} // namespace
