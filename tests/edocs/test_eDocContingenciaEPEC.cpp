// The EPEC documents' dialog: the list (EPEC NF-e in processing or rejected of the companies the
// user may see, and those processed here), the ticks, and the transmission of the ticked ones
// through the console's resolve, regenerated first by "Resolver".
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocContingenciaEPEC.h"

#include "edocs/EDocDbTest.h"
#include "edocs/SimuladoNoLoopback.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/TestOutput.h"

#include <QCoreApplication>
#include <QMutex>
#include <gtest/gtest.h>

using namespace edocs;
using testsupport::LoopbackHttpServer;
using testsupport::PeerRequest;

namespace {

// Runs the dialog against a simulated manager on a loopback port. The company's parameters point
// to that port, the handler notes which keys are asked about, and a console already opened on a
// document serves as the dialog's owner for transmission.
class ContingenciaEPECTest : public edocstest::EDocDbTest {
protected:
    ContingenciaEPECTest()
        : EDocDbTest(1) {
        // The handler is in place before SetUp writes the port to the database, so no request can
        // arrive without an answer ready. All requests are answered by the simulator; only NF-e
        // consultations that name a key are noted.
        peer.Handle([this](const PeerRequest& r) {
            // Decoded first, so that the path and "chave=" can be compared as plain text.
            const QString alvo = QUrl::fromPercentEncoding(r.target);
            if (alvo.contains(u"/nfe/consulta") && alvo.contains(u"chave=")) {
                // The list is filled in the server's handler and read by the test through
                // ChavesPedidas, so both take the lock. Here it is released before the answer is
                // built.
                QMutexLocker trava(&mutex);
                pedidos << alvo;
            }
            return edocstest::Responde(simulado, r);
        });
    }
    void SetUp() override {
        EDocDbTest::SetUp();
        if (IsSkipped())
            return;
        // The port is known only once the server is up, hence the placeholder. Only 9901 gets
        // parameters; 9902 appears in the list without a connection of its own.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, "
                "edoc_usuario, edoc_senha, edoc_delimitador) VALUES "
                "(9901, '127.0.0.1', '%1', 'G1', 'u1', 's1', '|')")
                .arg(peer.Port()));
        Sql(QStringLiteral("INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome) VALUES "
                           "(77, 1077, 'Frigorífico Alfa Ltda'), (78, 1078, 'Mercado Beta')"));
        // The list takes its MODELO from this row. 8813 has no model id and is still expected in
        // the list, so a missing model must not drop a document.
        Sql(QStringLiteral("INSERT INTO xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo) "
                           "VALUES (55, '55')"));
        // 8801 the console's own; EPEC 8811 (P), 8812 (R), 8813 (P) of 9901 and 8814 (P) of 9902;
        // 8815 EPEC authorised and 8816 normal in processing are not listed.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, origem, "
            "sequencial_nota, especie, serie, numero_documento, chave_acesso, data_emissao, situacao, "
            "forma_emissao, id_entidade_dest, nome_dest, valor_total, visualizar, usuario_criacao, "
            "data_criacao, "
            "id_modelo_documento_efd) VALUES "
            "(8801, 9901, 1, 'F', 5000, 'NFe', '1', 1200, NULL, '2026-12-18', 'D', 1, 77, 'Frigorífico "
            "Alfa', "
            "1, 1, 'ANA', '2026-12-18 08:00', 55), "
            "(8811, 9901, 1, 'F', 5001, 'NFe', '1', 1211, '41201212345678000199550010000012114000012110', "
            "'2026-12-18', 'P', 4, 77, 'Frigorífico Alfa', 1500.25, 1, 'ANA', '2026-12-18 08:01', 55), "
            "(8812, 9901, 1, 'A', 5002, 'NFe', '1', 1212, '41201212345678000199550010000012124000012120', "
            "'2026-12-18', 'R', 4, 78, 'Mercado Beta', 320, 1, 'ANA', '2026-12-18 08:02', 55), "
            "(8813, 9901, 1, 'F', 5003, 'NFe', '1', 1213, '41201212345678000199550010000012134000012130', "
            "'2026-12-18', 'P', 4, 78, 'Mercado Beta', 89.9, 1, 'ANA', '2026-12-18 08:03', NULL), "
            "(8814, 9902, 1, 'F', 5004, 'NFe', '1', 1214, '35201212345678000199550010000012144000012140', "
            "'2026-12-18', 'P', 4, 77, 'Frigorífico Alfa', 10, 1, 'ANA', '2026-12-18 08:04', 55), "
            "(8815, 9901, 1, 'F', 5005, 'NFe', '1', 1215, '41201212345678000199550010000012154000012150', "
            "'2026-12-18', 'A', 4, 77, 'Frigorífico Alfa', 10, 1, 'ANA', '2026-12-18 08:05', 55), "
            "(8816, 9901, 1, 'F', 5006, 'NFe', '1', 1216, '41201212345678000199550010000012161000012160', "
            "'2026-12-18', 'P', 1, 77, 'Frigorífico Alfa', 10, 1, 'ANA', '2026-12-18 08:06', 55)"));
        // The source documents' items: two of 5001 ('F'), one service item of 5002 ('A'), one of 5003.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida) "
            "VALUES (61, 5001), (62, 5001), (63, 5003)"));
        Sql(QStringLiteral("INSERT INTO xelpa_mat.item_nota_servico (sequencial_item_nota_servico, "
                           "sequencial_nota_saida) VALUES (71, 5002)"));
        // The dialog works through a console that already has a document open. 8801 has state D
        // and normal emission, so it does not turn up in the dialog's own list. A failure here
        // ends the test before its body runs.
        ASSERT_TRUE(console.preparaNFe(8801));
    }
    // The SEL values in list order. The walk moves the dialog's cursor and leaves it at the end.
    QList<int> Ticks(TF_eDocContingenciaEPEC& d) {
        QList<int> t;
        for (d.Q_Nota->First(); !d.Q_Nota->Eof(); d.Q_Nota->Next())
            t << d.Q_Nota->FieldByName(QStringLiteral("SEL")).AsInteger();
        return t;
    }
    // Sets the ticks by position in the list, one Edit and Post for each row.
    void Marca(TF_eDocContingenciaEPEC& d, const QList<int>& ticks) {
        int i = 0;
        for (d.Q_Nota->First(); !d.Q_Nota->Eof(); d.Q_Nota->Next(), ++i) {
            d.Q_Nota->Edit();
            // value() gives 0 beyond the end of the list, so a shorter list leaves the remaining
            // rows unticked.
            d.Q_Nota->FieldByName(QStringLiteral("SEL")).SetAsInteger(ticks.value(i));
            d.Q_Nota->Post();
        }
    }
    QList<qint64> Listadas(TF_eDocContingenciaEPEC& d) {
        QList<qint64> ids;
        for (d.Q_Nota->First(); !d.Q_Nota->Eof(); d.Q_Nota->Next())
            ids << d.Q_Nota->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt();
        return ids;
    }
    // The keys the manager was asked about, in order.
    QStringList ChavesPedidas() {
        QMutexLocker trava(&mutex);
        QStringList chaves;
        for (const QString& p : pedidos) {
            // Skips the six characters of "chave=" and takes the 44 of the key, leaving out any
            // parameters after it.
            const QString chave = p.mid(p.indexOf(u"chave=") + 6, 44);
            // Repeated consultations of one key in a row count once: A, A, B gives A, B. A key
            // that comes back later, as in A, B, A, is listed again, so the order of work stays
            // visible.
            if (chaves.isEmpty() || chaves.last() != chave)
                chaves << chave;
        }
        return chaves;
    }

    ManagerSimulado simulado;
    LoopbackHttpServer peer;
    QMutex mutex;
    QStringList pedidos;
    TF_eDoc console;
};

} // namespace

// Checks the list as it opens, the counters above it and the three tick buttons, without sending
// anything.
TEST_F(ContingenciaEPECTest, AListaAsMarcasEOsContadores) {
    TF_eDocContingenciaEPEC dialogo(console);
    // Called directly, so the list is loaded without putting the dialog on screen.
    dialogo.FormShow();
    // Every company the user may see (the test's login sees both), in number order.
    EXPECT_EQ(Listadas(dialogo), (QList<qint64>{8811, 8812, 8813, 8814}));
    // The rows arrive ticked, so transmitting straight away would take the whole list.
    EXPECT_EQ(Ticks(dialogo), (QList<int>{1, 1, 1, 1}));
    EXPECT_EQ(dialogo.lblTransmQTD->text(), u"0 / 4");
    EXPECT_EQ(dialogo.lblAutorizadosQTD->text(), u"0");
    // What is listed and not authorised counts as an error: 4 listed with 0 authorised gives 4,
    // and in the transmission test below 1 authorised leaves 3.
    EXPECT_EQ(dialogo.lblErrosQTD->text(), u"4");
    dialogo.Q_Nota->First();
    EXPECT_EQ(dialogo.Q_Nota->FieldByName(QStringLiteral("MODELO")).AsString(), u"55");
    EXPECT_EQ(dialogo.Q_Nota->FieldByName(QStringLiteral("CODIGO_ENTIDADE_DEST")).AsInteger(), 1077);
    // Built from two columns, the creating user and the creation date.
    EXPECT_EQ(dialogo.Q_Nota->FieldByName(QStringLiteral("CRIACAO")).AsString(), u"ANA 18/12/2026 08:01:00");

    // Invert 1, 0, 1, 0 gives 0, 1, 0, 1; untick and tick all.
    Marca(dialogo, {1, 0, 1, 0});
    dialogo.b_InverterSelecao->click();
    EXPECT_EQ(Ticks(dialogo), (QList<int>{0, 1, 0, 1}));
    dialogo.b_DesmarcarTodos->click();
    EXPECT_EQ(Ticks(dialogo), (QList<int>{0, 0, 0, 0}));
    dialogo.b_SelecionarTodos->click();
    EXPECT_EQ(Ticks(dialogo), (QList<int>{1, 1, 1, 1}));
    // Nothing was written back.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_nfe.nota_fiscal WHERE situacao = 'P'")), 4);
}

TEST_F(ContingenciaEPECTest, SoEmpresasQueOUsuarioPodeVer) {
    // Roles belong to the whole database server and not to one database, so the process id keeps
    // runs at the same time from using the same name.
    const QString login = QStringLiteral("epec_%1").arg(QCoreApplication::applicationPid());
    Sql("CREATE ROLE " + login + " IN ROLE xelpa_user");
    // The user is stored in upper case although the role is created in lower case, so the lookup
    // must not depend on the case of the login.
    Sql("INSERT INTO xelpa.usuario_empresa (usuario, codigo_empresa) VALUES ('" + login.toUpper() +
        "', 9901)");
    // Built before the login changes; only the loading in FormShow runs as the restricted user.
    TF_eDocContingenciaEPEC dialogo(console);
    // After this the session belongs to the new login. SET ROLE changes the current role to the
    // shared one but not the session user, so the user can still be told apart.
    Sql("SET SESSION AUTHORIZATION " + login);
    Sql(QStringLiteral("SET ROLE xelpa_user"));
    dialogo.FormShow();
    // 8814 belongs to company 9902, which this user was not given, and the total beside the
    // counter drops to 3 with it.
    EXPECT_EQ(Listadas(dialogo), (QList<qint64>{8811, 8812, 8813}));
    EXPECT_EQ(dialogo.lblTransmQTD->text(), u"0 / 3");
}

TEST_F(ContingenciaEPECTest, TransmitirResolveSoAsMarcadas) {
    TF_eDocContingenciaEPEC dialogo(console);
    dialogo.FormShow();
    // Only the third row is ticked, which is 8813 in number order.
    Marca(dialogo, {0, 0, 1, 0});
    // The click returns when the run is over, so the counters, buttons and log can be checked at
    // once.
    dialogo.B_Grava->click();
    // Only the ticked one reached the manager; the other listed documents were left alone.
    EXPECT_EQ(ChavesPedidas(), (QStringList{"41201212345678000199550010000012134000012130"}));
    EXPECT_EQ(dialogo.lblTransmQTD->text(), u"1 / 4");
    // Both buttons and the sending flag must be back in their idle state after the run, or the
    // dialog could not be used for a second one.
    EXPECT_TRUE(dialogo.B_Grava->isEnabled());
    EXPECT_TRUE(dialogo.b_Resolver->isEnabled());
    EXPECT_FALSE(dialogo.vEnviandoSefaz);
    const QString progresso = dialogo.RichProgresso->toPlainText();
    EXPECT_TRUE(progresso.contains(u"Consultando NFe ...")) << progresso.toStdString();
    EXPECT_TRUE(progresso.endsWith(u"Processo Concluído")) << progresso.toStdString();
    // Processed documents stay listed through key 2 whatever their new state.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 2 AND numero = 8813")), 1);
    // State A alone would take 8813 out of the list, as it keeps 8815 out. That it remains after
    // the reload is due to the number recorded under key 2.
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 8813"));
    dialogo.b_localiza->click();
    EXPECT_EQ(Listadas(dialogo), (QList<qint64>{8811, 8812, 8813, 8814}));
    EXPECT_EQ(dialogo.lblAutorizadosQTD->text(), u"1");
    EXPECT_EQ(dialogo.lblErrosQTD->text(), u"3");
    dialogo.show();
    EXPECT_TRUE(testsupport::SavePicture(dialogo, QStringLiteral("edocs"), QStringLiteral("edoc_epec.png")));

    // Nothing ticked: the console's check, nothing asked.
    pedidos.clear();
    // With no row ticked the click must end in the message, before any request goes out.
    Marca(dialogo, {0, 0, 0, 0});
    dialogs.ExpectContaining(QStringLiteral("Selecione uma nota para prosseguir!"));
    dialogo.B_Grava->click();
    EXPECT_TRUE(ChavesPedidas().isEmpty());
}

// With "Resolver", the regeneration of all ticked documents comes first and the sending after it,
// so a failure in the first part means nothing is sent.
TEST_F(ContingenciaEPECTest, ResolverRegeneraAsMarcadasAntesDeEnviar) {
    // Collects the calls of the two replaced routines; the serial n keeps the order in which they
    // came.
    Sql(QStringLiteral("CREATE TEMP TABLE regerado (n serial, rotina text, id numeric, origem text)"));
    Sql(QStringLiteral("CREATE OR REPLACE FUNCTION xelpa_nfe_pkg_nota_fiscal.gerar_nfe(p_sequencial_nota "
                       "numeric, p_origem varchar, p_regerar numeric) "
                       "RETURNS void LANGUAGE plpgsql AS $$ BEGIN "
                       "IF current_setting('xelpa.replicacao', true) IS DISTINCT FROM 'S' THEN RAISE "
                       "EXCEPTION 'sem replicação'; "
                       "END IF; IF p_sequencial_nota = 5003 AND current_setting('epec.falha', true) = 'S' "
                       "THEN RAISE EXCEPTION 'origem travada'; "
                       "END IF; INSERT INTO regerado (rotina, id, origem) VALUES ('nfe', p_sequencial_nota, "
                       "p_origem || p_regerar); END $$"));
    Sql(QStringLiteral(
        "CREATE OR REPLACE FUNCTION xelpa_nfe_pkg_item_nota.gerar_item_nfe(p_id_item numeric, "
        "p_origem varchar, p_regerar numeric) RETURNS void LANGUAGE sql AS "
        "$$ INSERT INTO regerado (rotina, id, origem) VALUES ('item', p_id_item, p_origem || p_regerar) $$"));
    TF_eDocContingenciaEPEC dialogo(console);
    dialogo.FormShow();

    // A regeneration that fails on the second ticked row: nothing has been sent yet.
    Sql(QStringLiteral("SELECT set_config('epec.falha', 'S', false)"));
    // Rows 1 and 3 are notes 8811 and 8813, whose source documents are 5001 and 5003. The first
    // regenerates without trouble and the second fails.
    Marca(dialogo, {1, 0, 1, 0});
    // Called directly and not through the button, so that the exception reaches the check instead
    // of having to pass through Qt's signal handling.
    EXPECT_THROW(dialogo.processarSelecionadas(true), core::Exception);
    // 5001 had already been regenerated when 5003 failed, yet its key was not asked about either.
    EXPECT_TRUE(ChavesPedidas().isEmpty());
    // The failure must not leave the button disabled, since the second attempt below uses it.
    EXPECT_TRUE(dialogo.b_Resolver->isEnabled());

    Sql(QStringLiteral("SELECT set_config('epec.falha', 'N', false)"));
    // Clears whatever the failed attempt recorded, so the list read below belongs to the second
    // run alone.
    Sql(QStringLiteral("DELETE FROM regerado"));
    dialogo.b_Resolver->click();
    // Both ticked rows, header then items, before either was sent; the unticked ones untouched.
    QStringList regerados;
    db::Query q;
    q.SQL().SetText(QStringLiteral("SELECT rotina || ' ' || id || ' ' || origem FROM regerado ORDER BY n"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        regerados << q.Fields(0).AsString();
    // The order shows the steps: for each document its header and then its items, in list order.
    // 5002 and its service item 71 do not appear because that row was not ticked.
    EXPECT_EQ(regerados,
              (QStringList{"nfe 5001 F1", "item 61 F1", "item 62 F1", "nfe 5003 F1", "item 63 F1"}));
    // Sent in list order as well, with one entry for each key however often the manager was asked
    // about it.
    EXPECT_EQ(ChavesPedidas(), (QStringList{"41201212345678000199550010000012114000012110",
                                            "41201212345678000199550010000012134000012130"}));
    // The replication setting must be back at N after the run; an empty text here would mean it
    // was never set.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(current_setting('xelpa.replicacao', true), '')")), u"N");
}
