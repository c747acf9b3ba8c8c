#include "framework/U_XELPA_Banco.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"

#include <functional>

using namespace xelpa;

namespace {

class BancoTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_busca");
        Sql("CREATE TABLE tst_busca (codigo numeric(12), nome varchar(30), obs varchar(30), ordem integer)");
        Sql("INSERT INTO tst_busca VALUES (1, 'primeiro', null, 1), (1, 'segundo', 'x', 2), (2, 'outro', "
            "null, 3)");
    }
};

// Tests that commit rows into the application's tables (configuration, audit log, employees,
// integrations): each works on a database of its own.
class BancoGravaTest : public BancoTest {
protected:
    BancoGravaTest() { UseOwnDatabase(); }
};

TEST_F(BancoTest, BuscaCampoReturnsFirstValueOrNull) {
    EXPECT_FALSE(BuscaCampo("tst_busca", "nome", "codigo", "", 99).isValid());
    // The key is bound as text; the server converts it for the numeric column.
    EXPECT_EQ(BuscaCampo("tst_busca", "nome", "codigo", "", 1.0).toString(), "primeiro");
    EXPECT_EQ(BuscaCampo("tst_busca", "nome", "codigo", "obs is not null", 1).toString(), "segundo");
    EXPECT_EQ(BuscaCampo("tst_busca", "count(*)", "codigo", "", "1").toInt(), 2);
    // A key that carries SQL is only a value.
    EXPECT_FALSE(BuscaCampo("tst_busca", "nome", "nome", "", "x' or '1'='1").isValid());
}

TEST_F(BancoTest, FilterValuesAreBound) {
    EXPECT_EQ(BuscaCampo("tst_busca", "nome", "codigo", "obs = :OBS", {{"OBS", "x"}}, 1).toString(),
              "segundo");
    EXPECT_EQ(
        BuscaCampo("tst_busca", "nome", "codigo", "ordem > :DE and ordem <= :ATE", {{"DE", 1}, {"ATE", 2}}, 1)
            .toString(),
        "segundo");
    // A value that carries SQL is only a value.
    EXPECT_FALSE(
        BuscaCampo("tst_busca", "nome", "codigo", "obs = :OBS", {{"OBS", "x' or '1'='1"}}, 1).isValid());
    // A join as the table list, its condition and a bound value as the filter.
    auto p = BuscaRegistro("tst_busca a, tst_busca b", "a.nome, b.nome seguinte", "a.codigo",
                           "b.ordem = a.ordem + :PASSO and a.obs is null", {{"PASSO", 1}}, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[0].AsString(), "primeiro");
    EXPECT_EQ((*p)[1].Name(), "SEGUINTE");
    EXPECT_EQ((*p)[1].AsString(), "segundo");

    // A value for a name the filter does not hold, for the key's own parameter, or a filter
    // parameter without a value: refused, nothing runs.
    EXPECT_THROW(BuscaCampo("tst_busca", "nome", "codigo", "obs = :OBS", {{"OUTRO", 1}}, 1),
                 db::DataSetError);
    EXPECT_THROW(BuscaCampo("tst_busca", "nome", "codigo", "obs = :OBS", {{"1", 2}}, 1), core::Exception);
    EXPECT_THROW(BuscaCampo("tst_busca", "nome", "codigo", "obs = :OBS", 1), db::DataSetError);
}

// The query family binds by name and never lets a misspelt name bind Null: a value the statement
// has no parameter for, or a parameter left without a value, is refused before anything runs. A
// shared context binds what each statement uses and must still hold every parameter it has.
TEST_F(BancoTest, QueriesBindEveryParameterByNameAndNothingElse) {
    const QString sql =
        QStringLiteral("select nome from tst_busca where codigo = :codigo and ordem >= :ORDEM "
                       "order by ordem");
    EXPECT_EQ(AbreConsulta(sql, {{"CODIGO", 1}, {"ordem", 2}})->FieldByName("NOME").AsString(), "segundo");
    const QVariantMap contexto{{"codigo", 2}, {"ORDEM", 0}, {"EMPRESA", 7}};
    EXPECT_EQ(AbreConsultaDoContexto(sql, contexto)->FieldByName("NOME").AsString(), "outro");
    // Null is bound when it is said.
    EXPECT_TRUE(AbreConsulta(sql, {{"CODIGO", QVariant()}, {"ORDEM", 0}})->IsEmpty());

    struct Caso {
        const char* nome;
        std::function<void()> chamada;
    };
    const Caso recusados[] = {
        {"a value the statement lacks",
         [&] {
             AbreConsulta(sql, {{"CODIGO", 1}, {"ORDEM", 1}, {"ORDME", 1}});
         }},
        {"a parameter without a value",
         [&] {
             AbreConsulta(sql, {{"CODIGO", 1}});
         }},
        {"a context without the parameter",
         [&] {
             AbreConsultaDoContexto(sql, {{"CODIGO", 1}});
         }},
        {"a write with a misspelt value",
         [&] {
             ExecutaSql("update tst_busca set obs = :OBS where codigo = :CODIGO",
                        {{"OBS", "y"}, {"CODIGOS", 1}});
         }},
    };
    for (const Caso& c : recusados) {
        SCOPED_TRACE(c.nome);
        EXPECT_THROW(c.chamada(), db::DataSetError);
    }
    EXPECT_EQ(Scalar("select count(*) from tst_busca where obs = 'y'"), "0");
    EXPECT_EQ(
        ExecutaSql("update tst_busca set obs = :OBS where codigo = :CODIGO", {{"OBS", "y"}, {"CODIGO", 1}}),
        2);
}

TEST_F(BancoTest, TextsThatAreNoNamesAreRefusedBeforeAnyStatement) {
    struct Caso {
        const char* table;
        const char* fields;
        const char* key;
    };
    const Caso casos[] = {
        {"tst_busca; delete from tst_busca", "nome", "codigo"},
        {"(select * from tst_busca) t", "nome", "codigo"},
        {"tst_busca", "nome from tst_busca; delete from tst_busca --", "codigo"},
        {"tst_busca", "(select count(*) from pg_authid)", "codigo"},
        {"tst_busca", "nome", "codigo = codigo or 1"},
        {"tst_busca", "nome", "codigo/**/"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.table) + " | " + c.fields + " | " + c.key);
        EXPECT_THROW(BuscaCampo(c.table, c.fields, c.key, "", 1), db::DataSetError);
        EXPECT_THROW(BuscaRegistro(c.table, c.fields, c.key, "", 1), db::DataSetError);
    }
    EXPECT_EQ(Scalar("select count(*) from tst_busca"), "3");
}

TEST_F(BancoTest, BuscaRegistroGivesColumnsAsTextParams) {
    auto p = BuscaRegistro("tst_busca", "codigo, nome, obs", "nome", "", "outro");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Count(), 3);
    EXPECT_EQ((*p)[0].Name(), "CODIGO");
    EXPECT_EQ((*p)[0].DataType(), db::ParamType::BCD);
    EXPECT_EQ((*p)[0].AsString(), "2");
    EXPECT_EQ((*p)[2].Name(), "OBS");
    EXPECT_EQ((*p)[2].AsString(), "");
    EXPECT_FALSE(BuscaRegistro("tst_busca", "nome", "nome", "", "nenhum"));
}

TEST_F(BancoGravaTest, BuscaConfigReadsNullAsNothing) {
    Sql("update xelpa.config_xelpa set ativa_log_auditoria = null");
    const QVariant v = BuscaConfig("ativa_log_auditoria");
    EXPECT_FALSE(v.isValid());
    EXPECT_NE(v, QVariant(0));
    EXPECT_NE(v, QVariant(1));
    EXPECT_THROW(BuscaConfig("x from pg_shadow --"), core::Exception);
    Db().StartTransaction(); // the fixture rolls the emptied table back
    Sql("delete from xelpa.config_xelpa");
    EXPECT_FALSE(BuscaConfig("ativa_log_auditoria").isValid());
}

TEST_F(BancoTest, ProximaSequenciaTrimsAndReportsMissingSequence) {
    Sql("CREATE SEQUENCE IF NOT EXISTS xelpa.sq_tst_busca");
    const core::Chave a = ProximaSequencia("  XELPA.SQ_TST_BUSCA ");
    EXPECT_EQ(ProximaSequencia("XELPA.SQ_TST_BUSCA"), core::Chave(a.valor() + 1));
    try {
        ProximaSequencia("  XELPA.SQ_NADA  ");
        FAIL();
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), "Sequence XELPA.SQ_NADA não existe!");
    }
    // Inside a transaction the failure does not spoil the rest of the work.
    Db().StartTransaction();
    EXPECT_THROW(ProximaSequencia("xelpa.sq_nada"), core::Exception);
    Sql("insert into tst_busca values (5, 'depois', null, 5)");
    Db().Commit();
    EXPECT_EQ(Scalar("select nome from tst_busca where codigo = 5"), "depois");
}

// A key past 2^53 (where a double starts skipping whole numbers) keeps its last digit from the
// sequence through a bound parameter into a numeric column and back out of the field.
TEST_F(BancoTest, SequenceKeyBeyondDoublePrecisionSurvivesTheRoundTrip) {
    constexpr qint64 kAlem = (qint64(1) << 53) + 1;
    ASSERT_NE(qint64(double(kAlem)), kAlem) << "a double would lose this key";
    Sql("CREATE SEQUENCE IF NOT EXISTS xelpa.sq_tst_chave_grande");
    Sql(QStringLiteral("SELECT setval('xelpa.sq_tst_chave_grande', %1, false)").arg(kAlem));
    Sql("DROP TABLE IF EXISTS tst_chave_grande");
    Sql("CREATE TABLE tst_chave_grande (id numeric(19) PRIMARY KEY, pai numeric(19))");

    const core::Chave chave = ProximaSequencia("XELPA.SQ_TST_CHAVE_GRANDE");
    const core::Chave vizinha = ProximaSequencia("XELPA.SQ_TST_CHAVE_GRANDE");
    EXPECT_EQ(chave.valor(), kAlem);
    EXPECT_EQ(vizinha.valor(), kAlem + 1);

    // Bound by a parameter (a statement's own and a values map) and by a dataset's field.
    ExecutaSql("INSERT INTO tst_chave_grande (id, pai) VALUES (:ID, :PAI)",
               {{"ID", vizinha.valor()}, {"PAI", chave.valor()}});
    db::Query insere;
    insere.SQL().SetText(QStringLiteral("INSERT INTO tst_chave_grande (id) VALUES (:ID)"));
    insere.ParamByName(QStringLiteral("ID")).SetAsChave(chave);
    insere.ExecSQL();
    EXPECT_EQ(Scalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM tst_chave_grande"),
              QStringLiteral("%1,%2").arg(kAlem).arg(kAlem + 1));

    // Read back and found again by the key read.
    auto lida =
        AbreConsulta("SELECT id, pai FROM tst_chave_grande WHERE pai = :PAI", {{"PAI", chave.valor()}});
    ASSERT_FALSE(lida->IsEmpty());
    EXPECT_EQ(lida->FieldByName(QStringLiteral("ID")).AsChave(), vizinha);
    EXPECT_EQ(lida->FieldByName(QStringLiteral("PAI")).AsChave(), chave);
    db::Query busca;
    busca.SQL().SetText(QStringLiteral("SELECT id FROM tst_chave_grande WHERE id = :ID"));
    busca.ParamByName(QStringLiteral("ID")).SetAsChave(lida->FieldByName(QStringLiteral("PAI")).AsChave());
    busca.Open();
    ASSERT_EQ(busca.RecordCount(), 1);
    EXPECT_EQ(busca.FieldByName(QStringLiteral("ID")).AsChave(), chave);
}

TEST_F(BancoTest, SessionFacts) {
    EXPECT_EQ(NomeEmpresa(core::Chave(0)), "<Todas>");
    EXPECT_EQ(NomeEmpresa(core::Chave(-3)), "<Todas>");
    EXPECT_EQ(UsuarioAtual(), "POSTGRES");
    EXPECT_GT(CodigoUsuarioAtual(), 0);
    EXPECT_LT(qAbs(DataHoraServidor().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(EntidadeAtiva(core::Chave(-1)), 0);
    EXPECT_TRUE(LogotipoEmpresa().isNull());
}

TEST_F(BancoTest, InsereClausulaInChoosesTheColumnByType) {
    LimpaClausulaIn(80);
    InsereClausulaIn(80, 12);
    InsereClausulaIn(80, 2.5);
    InsereClausulaIn(80, QVariant::fromValue(core::Decimal::FromString("7.250")));
    InsereClausulaIn(80, QDate(2026, 12, 17));
    InsereClausulaIn(80, QString("ABC"));
    for (const QVariant& bad : {QVariant(true), QVariant(qint64(5)), QVariant()}) {
        try {
            InsereClausulaIn(80, bad);
            FAIL() << bad.typeName();
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(
        Scalar("select string_agg(coalesce(numero::text, to_char(data, 'DD/MM/YYYY HH24:MI'), caracter), '|' "
               "order by numero, data, caracter) from xelpa.clausula_in where chave = 80"),
        "2.5|7.25|12|17/12/2026 00:00|ABC");
    LimpaClausulaIn(80);
    EXPECT_EQ(Scalar("select count(*) from xelpa.clausula_in where chave = 80"), "0");
}

// A key goes into the number column whole, also past what a floating value holds exactly (2^53 + 1).
TEST_F(BancoTest, InsereClausulaInTakesAKeyWhole) {
    LimpaClausulaIn(81);
    InsereClausulaIn(81, core::Chave(601));
    InsereClausulaIn(81, core::Chave(9007199254740993));
    EXPECT_EQ(Scalar("select string_agg(numero::text, '|' order by numero) from xelpa.clausula_in "
                     "where chave = 81 and data is null and caracter is null"),
              "601|9007199254740993");
    LimpaClausulaIn(81);
}

TEST_F(BancoGravaTest, GravaLogAuditoriaFollowsSwitchUserAndForms) {
    const auto count = [this] {
        return Scalar("select count(*) from xelpa.log_xelpa where form = 'F_Teste'");
    };
    AuditoriaHabilitada = true;
    for (const char* off : {"1", "null"}) { // one and Null both leave the audit off
        Sql(QString("update xelpa.config_xelpa set ativa_log_auditoria = %1").arg(off));
        GravaLogAuditoria("log", "ALTERAR", "F_Teste");
        EXPECT_EQ(count(), "0") << off;
    }

    Sql("update xelpa.config_xelpa set ativa_log_auditoria = 0");
    // A transaction opened by hand stays its owner's: the line joins it and goes with its rollback,
    // and the owner's pending work is not committed behind its back.
    Db().StartTransaction();
    Sql("insert into tst_busca values (7, 'pendente', null, 7)");
    GravaLogAuditoria("log", "ALTERAR", "F_Teste");
    EXPECT_TRUE(Db().InTransaction());
    EXPECT_EQ(count(), "1");
    Db().Rollback();
    EXPECT_EQ(count(), "0");
    EXPECT_EQ(Scalar("select count(*) from tst_busca where codigo = 7"), "0");
    // An action's unit of work that rolls back leaves no line; one that commits keeps it.
    {
        db::UnitOfWork unit(Db());
        GravaLogAuditoria("log", "ALTERAR", "F_Teste");
        EXPECT_EQ(count(), "1");
    }
    EXPECT_EQ(count(), "0");
    db::UnitOfWork::Run(Db(), [](db::UnitOfWork&) { GravaLogAuditoria("log", "ALTERAR", "F_Teste"); });
    EXPECT_EQ(count(), "1");
    // Outside any transaction the line is a unit of its own, committed.
    GravaLogAuditoria("log", "ALTERAR", "F_Teste");
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(count(), "2");

    AuditoriaHabilitada = false;
    GravaLogAuditoria("log", "ALTERAR", "F_Teste");
    EXPECT_EQ(count(), "2");
    AuditoriaHabilitada = true;

    // The schema owner's sessions are never audited.
    Sql("DO $$ BEGIN CREATE ROLE xelpa LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    Sql("GRANT xelpa_user TO xelpa");
    Sql("SET SESSION AUTHORIZATION xelpa");
    EXPECT_EQ(UsuarioAtual(), "XELPA");
    GravaLogAuditoria("log", "ALTERAR", "F_Teste");
    Sql("RESET SESSION AUTHORIZATION");
    EXPECT_EQ(count(), "2");
    AuditoriaHabilitada = false;
}

TEST_F(BancoTest, CarregaParametrosSessaoConsumesTheRowsInOrder) {
    Sql("delete from xelpa.xelpa_session");
    Sql("insert into xelpa.xelpa_session (name, c_value, n_value) values "
        "('*BDE*LANGUAGE', '3', 5), ('*BDE*SERVER NAME', 'host=x', 1), ('*BDE*USER NAME', 'ANA', 2), "
        "('*BDE*PASSWORD', 's', 3), ('*BDE*DEFAULT COMPANY', '2', 4), ('*BDE*X*BDE*Y', ' v ', 6), ('OUTRA', "
        "'o', 0)");
    const QStringList lines = CarregaParametrosSessao();
    EXPECT_EQ(lines, QStringList({"SERVER NAME=host=x", "USER NAME=ANA", "PASSWORD=s", "DEFAULT COMPANY=2",
                                  "LANGUAGE=3", "XY= v "}));
    EXPECT_EQ(Scalar("select string_agg(name, ',') from xelpa.xelpa_session"), "OUTRA");
    EXPECT_TRUE(CarregaParametrosSessao().isEmpty());
}

TEST_F(BancoGravaTest, VerificaPermissaoCTeRefusesWithoutEmployeeRow) {
    ui::ScriptedDialogs script;
    ui::ScopedDialogs scope(&script);
    Sql("delete from xelpa_rh.funcionario where username = 'POSTGRES'");
    script.ExpectContaining("O seu Usuário não tem Permissão", ui::mrOk);
    EXPECT_THROW(VerificaPermissaoCTe(), core::EAbort);
    Sql("insert into xelpa_rh.funcionario (codigo_funcionario, username, cte_permitir_faturar) values (9901, "
        "'POSTGRES', null)");
    EXPECT_NO_THROW(VerificaPermissaoCTe());
    EXPECT_TRUE(script.Verify().isEmpty()) << script.Verify().join("\n").toStdString();
}

TEST_F(BancoGravaTest, RecursoIntegracaoHabilitadoNeedsUrl) {
    Sql("insert into xelpa_mat.integracao_api (id_integracao_api, nome, url) values (901, 'Webhooks ERP', "
        "'http://x'), "
        "(902, 'Sem Url', null)");
    Sql("insert into xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso) "
        "values (1, 901, 'Reclassificacao'), (2, 902, 'Reclassificacao')");
    EXPECT_TRUE(RecursoIntegracaoHabilitado("webhook", "RECLASSIFICACAO"));
    EXPECT_FALSE(RecursoIntegracaoHabilitado("sem url", "Reclassificacao"));
    EXPECT_FALSE(RecursoIntegracaoHabilitado("webhook", "Reclass"));
}

} // namespace
