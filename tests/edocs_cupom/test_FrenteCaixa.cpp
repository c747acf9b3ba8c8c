// A stand-in for the point-of-sale front end: it loads the module with dlopen, attaches it to a
// session with DBSync as the host does and drives the exported coupon operations by their names.
#include "CupomFixture.h"

#include "edocs/SimuladoNoLoopback.h"
#include "module/InterfaceCupom.h"
#include "support/TestDatabase.h"

#include <QTextEdit>
#include <dlfcn.h>
#include <libpq-fe.h>

using cupomteste::CupomTest;
using cupomteste::kChave;

namespace {

// The module loaded once for the program, attached to a session of its own.
struct Modulo {
    // Null until Um loads the module; the teardown reads it to learn whether there is anything to
    // release.
    void* so = nullptr;
    // Owned by the test program and lent to the module through DBSync, so it must stay open for as
    // long as the module is attached to it.
    PGconn* sessao = nullptr;

    // The cast is unchecked, so F must match the exported function exactly. A missing name records
    // a failure and gives back null, which must not be called.
    template <class F> F fn(const char* nome) {
        void* p = dlsym(so, nome);
        EXPECT_NE(p, nullptr) << nome;
        return reinterpret_cast<F>(p);
    }

    // The program's one instance, loaded or not.
    static Modulo& Instancia() {
        static Modulo m;
        return m;
    }
    // The first call loads the module and attaches a session; later calls return the same
    // instance. Use Instancia where loading is not wanted.
    static Modulo& Um() {
        Modulo& m = Instancia();
        if (!m.so) {
            // RTLD_NOW resolves the module's functions at once, so a missing symbol fails here and
            // not in the middle of a test. RTLD_LOCAL keeps its symbols from serving libraries
            // loaded later.
            m.so = dlopen(REAL_MODULE, RTLD_NOW | RTLD_LOCAL);
            EXPECT_NE(m.so, nullptr) << dlerror();
            m.sessao = PQconnectdb(testsupport::TestConnInfo().toUtf8().constData());
            m.fn<void (*)(void*, pg_conn*, void*)>("DBSync")(nullptr, m.sessao, nullptr);
        }
        return m;
    }
};

QString texto(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

class FrenteCaixaTest : public CupomTest {
protected:
    // The module lets go of its session before the program ends, as the host does.
    static void TearDownTestSuite() {
        // Instancia is used because Um would load the module just to release it when every test
        // was skipped.
        Modulo& m = Modulo::Instancia();
        if (!m.so)
            return;
        // LibExit must come before PQfinish, while the session the module was given is still open.
        m.fn<void (*)()>("LibExit")();
        PQfinish(m.sessao);
        m.sessao = nullptr;
        m.so = nullptr;
    }

    void SetUp() override {
        CupomTest::SetUp();
        // A skip in the base SetUp does not end this one, so it is asked for explicitly before the
        // module is touched.
        if (IsSkipped())
            return;
        // The front end's own session, on this test's database.
        Modulo& m = Modulo::Um();
        ASSERT_NE(m.so, nullptr);
        // The old session is closed only after DBSync has handed over the new one, so the module
        // is not left holding a closed connection.
        PGconn* anterior = m.sessao;
        m.sessao = PQconnectdb(testsupport::TestConnInfo().toUtf8().constData());
        m.fn<void (*)(void*, pg_conn*, void*)>("DBSync")(nullptr, m.sessao, nullptr);
        PQfinish(anterior);
        criar = m.fn<CriarEDocNFCeFn>("CriarEDocNFCe");
        liberar = m.fn<LiberarEDocNFCeFn>("LiberarEDocNFCe");
        erro = m.fn<UltimoErroNFCeFn>("UltimoErroNFCe");
        setar = m.fn<setarParametrosEDocNFCeFn>("setarParametrosEDocNFCe");
        consultar = m.fn<ConsultarNFCeFn>("ConsultarNFCe");
        registrar = m.fn<RegistrarLogNFCeFn>("RegistrarLogNFCe");
        resolver = m.fn<ResolverNFCeFn>("ResolverNFCe");
        validarStatus = m.fn<ValidarStatusNFCeFn>("ValidarStatusNFCe");
    }

    // Counts the other sessions on this database, leaving out the one that runs the query. The
    // host's own session is included, so callers compare two counts.
    int conexoes() {
        return Conta(
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                           "AND pid <> pg_backend_pid()"));
    }

    CriarEDocNFCeFn criar = nullptr;
    LiberarEDocNFCeFn liberar = nullptr;
    UltimoErroNFCeFn erro = nullptr;
    setarParametrosEDocNFCeFn setar = nullptr;
    ConsultarNFCeFn consultar = nullptr;
    RegistrarLogNFCeFn registrar = nullptr;
    ResolverNFCeFn resolver = nullptr;
    ValidarStatusNFCeFn validarStatus = nullptr;
};

TEST_F(FrenteCaixaTest, TwoFrontEndsEachGetTheirOwnConnectionAndAnswer) {
    // A second company whose point of sale talks to another manager.
    testsupport::LoopbackHttpServer outro;
    // The placeholder takes the second server's port. This company also uses "#" as its delimiter,
    // so its answers can be split correctly only with its own settings.
    Varios(
        QStringLiteral(
            "INSERT INTO xelpa_fis.empresa (codigo_empresa, cgc, uf, cidade) VALUES (9902, "
            "'98.765.432/0001-55', "
            "'SP', 'SANTOS');"
            "INSERT INTO xelpa_pdv.empresa (codigo_empresa, cgc) VALUES (9902, '98.765.432/0001-55');"
            "INSERT INTO xelpa_pdv.pdv (sequencial_pdv, codigo_empresa, ativo) VALUES (2, 9902, 1);"
            "INSERT INTO xelpa_pdv.parametros (codigo_empresa, sequencial_pdv, edoc_usuario, edoc_host, "
            "edoc_porta, edoc_grupo, edoc_senha, edoc_delimitador) VALUES (9902, 2, 'u2', '127.0.0.1', '%1', "
            "'G2', 'outra', '#');"
            "INSERT INTO xelpa_pdv.cupom (id_cupom, situacao, codigo_empresa) VALUES (601, 'P', 9902);")
            .arg(outro.Port()));
    const int antes = conexoes();
    TF_eDocNFCe* a = criar();
    TF_eDocNFCe* b = criar();
    ASSERT_TRUE(a && b);
    // The exports return 0 for success and otherwise leave their text in the handle, which erro
    // reads.
    ASSERT_EQ(setar(a, 9901, 1, 1, 0), 0) << erro(a);
    ASSERT_EQ(setar(b, 9902, 1, 2, 0), 0) << erro(b);
    EXPECT_EQ(conexoes() - antes, 2);

    // The peer's two replies wait in order for the two consults of the first handle; the other
    // server answers the second handle in between.
    peer.Reply(200, "p1|" + kChave.toLatin1() + "|100|Autorizado|AUTORIZADA|0|||||1|");
    outro.Reply(200, "p2#" + kChave.toLatin1() + "#150#Fora do prazo#AUTORIZADA#0#####1#");
    peer.Reply(200, "p3|" + kChave.toLatin1() + "|204|Duplicidade|REJEITADA|0|||||1|");
    TRetornoManagerNFCe ra{}, rb{}, ra2{};
    ASSERT_EQ(consultar(a, 501, kChave.toUtf8().constData(), nullptr, 0, &ra), 0) << erro(a);
    ASSERT_EQ(consultar(b, 601, kChave.toUtf8().constData(), nullptr, 0, &rb), 0) << erro(b);
    // Each console's answer stays its own.
    EXPECT_EQ(texto(ra.protocolo), u"p1");
    EXPECT_EQ(texto(ra.descricaoRetorno), u"Autorizado o uso da NFCe");
    EXPECT_EQ(texto(rb.protocolo), u"p2");
    EXPECT_EQ(texto(rb.descricaoRetorno), u"Autorizado o uso da NFCe, Autorização Fora Do Prazo");
    EXPECT_EQ(rb.id_documento, 601);
    // The second answer goes into its own structure. Reading rb afterwards shows that a new
    // consult on one handle leaves the other's result alone.
    ASSERT_EQ(consultar(a, 501, kChave.toUtf8().constData(), nullptr, 0, &ra2), 0) << erro(a);
    // The rejection with code 204, a duplicate, gives 'P', while code 150 gives 'A'.
    EXPECT_EQ(texto(ra2.situacao), u"P");
    EXPECT_EQ(texto(rb.situacao), u"A");
    EXPECT_EQ(peer.Requests().at(0).Header("Cookie"),
              "ManagerAPIWeb=cnpj=12345678000199&grupo=G1&usuario=u1&senha=s3nh4;");
    EXPECT_EQ(outro.Requests().at(0).Header("Cookie"),
              "ManagerAPIWeb=cnpj=98765432000155&grupo=G2&usuario=u2&senha=outra;");
    liberar(a);
    liberar(b);
}

TEST_F(FrenteCaixaTest, TheMemoIsLoggedOnTheCouponAndFailuresComeBackAsText) {
    TF_eDocNFCe* h = criar();
    ASSERT_EQ(setar(h, 9901, 1, 1, 0), 0) << erro(h);
    QTextEdit memo;
    memo.setPlainText(QStringLiteral("Venda do cupom 123"));
    ASSERT_EQ(registrar(h, "Transmitindo NFCe...", &memo, 501), 0) << erro(h);
    EXPECT_TRUE(memo.toPlainText().endsWith(u"\n   Transmitindo NFCe..."))
        << memo.toPlainText().toStdString();
    const QString log = Coluna("log_operacao_venda");
    // The column holds the memo as it was before the new line, so the sale's text is there and the
    // line just added is not.
    EXPECT_TRUE(log.contains(u"Venda do cupom 123")) << log.toStdString();
    EXPECT_FALSE(log.contains(u"Transmitindo")) << log.toStdString();

    // Something that is not a memo is refused, and a failure is a result with its text.
    QObject naoMemo;
    EXPECT_EQ(registrar(h, "x", &naoMemo, 501), 1);
    EXPECT_EQ(texto(erro(h)), u"O memo informado não é um memo de texto.");
    peer.Reply(500, "erro do servidor");
    EXPECT_EQ(consultar(h, 501, kChave.toUtf8().constData(), &memo, 0, nullptr), 1);
    EXPECT_FALSE(texto(erro(h)).isEmpty());
    // The settings are read again on each call, so the same handle that was accepted above is now
    // refused.
    Sql(QStringLiteral("UPDATE xelpa_pdv.parametros SET edoc_delimitador = ' '"));
    EXPECT_EQ(setar(h, 9901, 1, 1, 0), 1);
    EXPECT_EQ(texto(erro(h)), u"Atenção! Delimitador não configurado!");
    TStatusNFCeC s{};
    // The status text is passed in by the caller, and the handle still works after its failures.
    // DPEC as the current mode gives 2.
    EXPECT_EQ(validarStatus(h, "AMBIENTE=1 - Produção|MODOATUAL=DPEC|NORMAL=[OK]ok|", &s), 0);
    EXPECT_EQ(texto(s.Ambiente), u"1 - Produção");
    EXPECT_EQ(s.Modo, 2);
    liberar(h);
}

TEST_F(FrenteCaixaTest, ACouponIsSentAndCancelledThroughTheExports) {
    edocs::ManagerSimulado simulado;
    edocstest::Serve(peer, simulado);
    // The coupon has to be in 'D', or the send is refused.
    Sql(QStringLiteral("UPDATE xelpa_pdv.cupom SET situacao = 'D' WHERE id_cupom = 501"));
    TF_eDocNFCe* h = criar();
    ASSERT_EQ(setar(h, 9901, 1, 1, 0), 0) << erro(h);
    QTextEdit memo;
    // Starts at -1, a value that is neither yes nor no, so the 1 checked below must have been
    // written by the call.
    int enviado = -1;
    ASSERT_EQ(Modulo::Um().fn<EnviarNFCeFn>("EnviarNFCe")(h, 501, &memo, 1, "Normal", "", 0, &enviado), 0)
        << erro(h);
    EXPECT_EQ(enviado, 1);
    EXPECT_EQ(Coluna("situacao"), u"A");
    EXPECT_TRUE(memo.toPlainText().contains(u"Autorizado o uso da NFCe")) << memo.toPlainText().toStdString();
    ASSERT_EQ(Modulo::Um().fn<CancelarNFCeFn>("CancelarNFCe")(
                  h, 501, kChave.toUtf8().constData(), "Venda lançada em duplicidade", &memo, "CAIXA1", 0),
              0)
        << erro(h);
    EXPECT_EQ(Coluna("situacao"), u"C");
    liberar(h);
}
