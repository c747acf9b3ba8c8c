// The XML fetch dialog driven as the clerk drives it, against a loopback document manager that
// each test starts and the test database: what the manager receives, the messages of every
// refusal and error, the generation each document goes to (the newest importer's screen opens
// over the test database; the older generations answer that they are not available yet), the
// CT-e from a file and from a folder, the move to the backup folder, the remembered folders and
// the developer mode. Pictures of the dialog in the test output.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "framework/EntryGridBase.h"
#include "framework/Rotinas.h"
#include "platform/db/MemDataSet.h"
#include "platform/os/Settings.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TNumEdit.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"
#include "xml_import/screens/GeracoesImportador.h"
#include "xml_import/screens/TelaImportadorAnterior.h"
#include "xml_import/screens/U_Dados_XML_Novo.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace xelpa;
using testsupport::LoopbackHttpServer;
using testsupport::PeerReply;
using xml_import::TipoXml;

namespace {

// The SQL texts in this file spell this number out as 990101, so a change here must be made in
// those literals too.
const double kEmpresa = 990101;
// Forty-four digits that agree with the NF-e 4.00 sample: the issuer's CNPJ 75277525000178 stands
// at digits 7 to 20, followed by model 55, series 003 and number 000029248. That is why the tests
// expect document 29248 and find the supplier that SetUp inserts with that CNPJ.
const QString kChave = QStringLiteral("42220575277525000178550030000292481295366801");
// Holds characters that have a meaning of their own in a URL, so a password that slipped into the
// address or a message would be a demanding case. It must not contain a single quote, because
// Parametros pastes it between quotes in its SQL.
const QString kSenha = QStringLiteral("S3nh@;&x");
const QString kUsuario = QStringLiteral("usuario.xml");
// The blank and the "&" are deliberate: unencoded, the "&" would end the field early and start
// another one in the query string.
const QString kGrupo = QStringLiteral("grupo 1&x");
// Digits only, while SetUp stores the same number with its punctuation. The tests that compare the
// two thereby show that the dialog strips the punctuation before it sends or compares.
const QString kCnpjEmpresa = QStringLiteral("11222333000181");
// Written out again instead of being taken from the program's constant, so that a change of that
// constant's text makes the comparison at the end of GeracoesAnterioresAbremSuasTelas fail.
const QString kRecursoIndisponivelTexto = QStringLiteral("Recurso ainda não disponível nesta versão.");

// A file that cannot be opened marks the test as failed but does not stop it: the caller goes on
// with an empty array, so later failures in the same test may only be consequences of this one.
QByteArray Arquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "fixture missing: " << caminho.toStdString();
    return f.readAll();
}

// The path is joined from string literals at compile time, so XELPA_SOURCE_DIR has to be a quoted
// string. The samples are found whatever folder the tests are run from.
QByteArray Fixture(const char* nome) {
    return Arquivo(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/xml_import/") + QLatin1String(nome));
}

// The public NF-e 4.00 addressed to the test company (the sample's recipient is abroad).
QByteArray NFe400() {
    // Works on a copy of the sample. QByteArray::replace changes nothing when the text is not
    // found, so if the sample's foreign id changes, the recipient stays as it was and the tests
    // that run in production meet the recipient refusal.
    QByteArray xml = Fixture("42220575277525000178550030000292481295366801-procNFe.xml");
    xml.replace("<idEstrangeiro>371780142</idEstrangeiro>", "<CNPJ>" + kCnpjEmpresa.toUtf8() + "</CNPJ>");
    return xml;
}

// A key with letters in its issuer's CNPJ and a matching check digit.
QString ChaveComLetras() {
    // The literal has 44 characters; left(43) drops its last one and the digit calculated over the
    // other 43 takes its place. The base can thus be edited without working out the digit by hand,
    // as long as it keeps its length.
    const QString base = QStringLiteral("4126071ABC2DEF000157550010000012341000012345").left(43);
    return base + DigitoChaveAcesso(base);
}

// Sets an environment variable for the life of the object and puts the earlier state back
// afterwards, so one test's setting does not leak into the next test of the same process.
class VariavelAmbiente {
public:
    // The earlier state is read in the initialiser list, which runs before the body overwrites the
    // variable.
    VariavelAmbiente(const char* nome, const QByteArray& valor)
        : m_nome(nome)
        , m_tinha(qEnvironmentVariableIsSet(nome))
        , m_antes(qgetenv(nome)) {
        qputenv(nome, valor);
    }
    // A variable that did not exist is removed rather than set to an empty text, since programs
    // can tell the two apart.
    ~VariavelAmbiente() {
        if (m_tinha)
            qputenv(m_nome, m_antes);
        else
            qunsetenv(m_nome);
    }

private:
    // The pointer is kept without copying the text, so the name must outlive the object; a string
    // literal does.
    const char* m_nome;
    // Kept beside the old value because qgetenv gives an empty array both for an unset variable
    // and for one set to nothing.
    bool m_tinha;
    QByteArray m_antes;
};

// The bench of the dialog's tests. It joins a loopback manager, scripted message boxes and
// scripted modal windows to a database transaction that holds one company, its settings, two
// parties and their suppliers. A test queues the manager's reply, opens the dialog through Abre,
// queues each expected message or screen before the click that causes it, and closes with B_Sair.
// Work inside the lambda runs while the dialog is shown; checks after Abre look at what remains.
class DadosXmlTest : public testsupport::DbTest {
protected:
    // The base class may skip the test, and a skip only leaves the function that declares it.
    // Without the check that follows, this method would go on to use the database regardless.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction(); // rolled back after each test
        Sql(QStringLiteral("insert into xelpa_fis.empresa (codigo_empresa, cgc, uf) "
                           "values (990101, '11.222.333/0001-81', 'PR')"));
        // The row must exist before Parametros is called, because that method only updates: with
        // no row it would change nothing and the dialog would refuse to open for lack of a host.
        Sql(QStringLiteral("insert into xelpa_nfe.parametros (codigo_empresa) values (990101)"));
        // The loopback server chooses its port at run time, so the port has to be written into the
        // settings for each test.
        Parametros(QStringLiteral("127.0.0.1"), QString::number(manager.Port()));
        // The entities go in first because the suppliers below point to them through id_entidade.
        // The CNPJs are those of the issuer of the NF-e 4.00 sample and of the carrier in the CT-e
        // 3.00 sample.
        Sql(QStringLiteral(
            "insert into xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf) "
            "values (990201, 990201, 'Frigorífico da Amostra', '75277525000178', 'SC'), "
            "(990202, 990202, 'Transportadora da Amostra', '28796029000140', 'PR')"));
        Sql(QStringLiteral(
            "insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade) "
            "values (990211, 'Frigorífico da Amostra', '75277525000178', 990201), "
            "(990212, 'Transportadora da Amostra', '28796029000140', 990202)"));
    }

    // Writes the whole set of connection settings, including the "#" delimiter and https switched
    // off. A test that wants another delimiter or https must therefore make its own update after
    // this call, or it is undone. Environment "1", the default, is production, where the recipient
    // is compared with the company.
    void Parametros(const QString& host, const QString& porta,
                    const QString& ambiente = QStringLiteral("1")) {
        // The six values are filled in by a single arg call, so a "%" inside one of them is not
        // taken for a further placeholder.
        Sql(QStringLiteral(
                "update xelpa_nfe.parametros set xml_host = '%1', xml_porta = '%2', xml_grupo = "
                "'%3', xml_usuario = '%4', xml_senha = '%5', edoc_delimitador = '#', xml_https = 0, "
                "identificacao_ambiente_nfe = %6 where codigo_empresa = 990101")
                .arg(host, porta, kGrupo, kUsuario, kSenha, ambiente));
    }

    // Opens the dialog for the test company and runs `acao` on it while it is shown.
    void Abre(const std::function<void(TF_Dados_XML_Novo&)>& acao) {
        // The dialog lives on this stack frame and is gone when Abre returns; whatever a test
        // wants to check later has to be copied out by the lambda.
        TF_Dados_XML_Novo dlg;
        // Short enough that a manager that fails to answer does not hold up the run; the timeout
        // test lowers it further from inside its lambda.
        dlg.tempoLimite = 3000ms;
        // The handler is registered before ImportaXML because that call is what shows the dialog.
        // Capturing by reference is enough here, since both run within this function.
        modais.Drive(QStringLiteral("F_Dados_XML_Novo"), [&](QDialog&) {
            testsupport::MostraAtiva(dlg);
            acao(dlg);
        });
        dlg.ImportaXML(nullptr, kEmpresa);
    }

    // Types an NF-e key and imports it.
    static void ImportaNFe(TF_Dados_XML_Novo& dlg, const QString& chave) {
        // The click runs the import through to its end, so message boxes and importer screens have
        // to be expected before this helper is called, not after.
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"), chave);
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
    }

    // Button 1 of the first group is the CT-e and button 0 the NF-e; in the second group button 0
    // is a single file and button 1 a folder. The buttons are clicked rather than set, so that the
    // dialog reacts as it does to the clerk.
    static void EscolheCTe(TF_Dados_XML_Novo& dlg, bool pasta) {
        dlg.RGPTIPO->Button(1)->click();
        dlg.RGTipoImportacao->Button(pasta ? 1 : 0)->click();
    }

    // The newest importer's screen is shown: `verifica` looks at it, then it is closed.
    void EsperaImportador3(const std::function<void(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&)>& verifica) {
        // The check is captured by value: this method returns before the screen is shown, and a
        // reference to the caller's temporary function object would by then be dangling. Closing
        // with reject lets the click on B_Importa return to the test.
        modais.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [verifica](QDialog& d) {
            verifica(static_cast<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(d));
            d.reject();
        });
    }

    // What no message and no error may carry.
    void SemCredenciais() {
        // Looks at the messages recorded so far, so it has to run before dialogs.Reset, which
        // empties that record.
        for (const QString& t : dialogs.Texts()) {
            EXPECT_FALSE(t.contains(kSenha)) << t.toStdString();
            EXPECT_FALSE(t.contains(kUsuario)) << t.toStdString();
        }
    }

    LoopbackHttpServer manager;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modais;
    QTemporaryDir config;
    // Declared after config because its initialiser uses config's path, and members are built in
    // the order of declaration. They are destroyed in reverse, so the variable is restored before
    // the folder is removed. Each test thus starts with no remembered folder and no developer
    // setting.
    VariavelAmbiente xdg{"XDG_CONFIG_HOME", QFile::encodeName(config.path())};
};

} // namespace

// ---------------------------------------------------------------------------------------------

TEST(GeracoesImportador, VersaoEGeracaoDoDocumento) {
    // One document text with the version that should be read from it and the importer generation
    // that version leads to. Generation 0 means that no importer takes the document.
    struct Caso {
        const char* nome;
        TipoXml tipo;
        QByteArray texto;
        const char* versao;
        int geracao;
    };
    // For the NF-e, 2.00, 3.10 and 4.00 lead to generations 1, 2 and 3, and another version leads
    // to 0. For the CT-e, 1.04 leads to 1, 3.00 and 4.00 to 3, and 2.00 or an unlisted version to
    // 2. An empty version leads to 3 for both kinds, so text that cannot be read, or is cut short,
    // still reaches an importer that can explain the refusal.
    const Caso casos[] = {
        {"NF-e 4.00", TipoXml::NFe, Fixture("42220575277525000178550030000292481295366801-procNFe.xml"),
         "4.00", 3},
        {"NF-e 3.10", TipoXml::NFe, Fixture("11101284613439000180550010000004881093997017-nfeProt.xml"),
         "3.10", 2},
        {"NF-e 2.00", TipoXml::NFe, Fixture("35101158716523000119550010000000011003000000-nfeSigned.xml"),
         "2.00", 1},
        {"the infNFe's version decides over the root's", TipoXml::NFe,
         R"(<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe" versao="3.10"><NFe><infNFe versao="4.00"/></NFe></nfeProc>)",
         "4.00", 3},
        {"no inner group's version is read", TipoXml::NFe,
         Fixture("42220575277525000178550030000292481295366801-procNFe.xml")
             .replace("<infAdic>", R"(<infAdic><grupoNovo versao="2.00"/><outro versao="3.10"/>)"),
         "4.00", 3},
        {"without infNFe: the root's", TipoXml::NFe, R"(<nfeProc versao="2.00"><x versao="4.00"/></nfeProc>)",
         "2.00", 1},
        {"an NF-e of another version", TipoXml::NFe,
         R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe versao="1.10"/></NFe>)", "1.10", 0},
        {"not a document: the newest importer says why", TipoXml::NFe, "EXCEPTION#falha", "", 3},
        {"an NF-e cut short: the newest importer says why", TipoXml::NFe,
         Fixture("42220575277525000178550030000292481295366801-procNFe.xml").left(2000), "", 3},
        {"CT-e 3.00 with protocol", TipoXml::CTe, Fixture("cte-3.00-hom-com-prot.xml"), "3.00", 3},
        {"CT-e 2.00", TipoXml::CTe, Fixture("cte-2.00-hom-prot-canc.xml"), "2.00", 2},
        {"CT-e 1.04 without protocol: its infCte's version", TipoXml::CTe, Fixture("cte-1.04-0008.xml"),
         "1.04", 1},
        {"CT-e 4.00 without protocol", TipoXml::CTe,
         R"(<CTe xmlns="http://www.portalfiscal.inf.br/cte"><infCte versao="4.00"/></CTe>)", "4.00", 3},
        {"CT-e of any other version: the second", TipoXml::CTe, R"(<cteProc versao="1.03"/>)", "1.03", 2},
        {"a CT-e that is no XML: the newest importer says why", TipoXml::CTe, "nada", "", 3},
        {"a CT-e cut short", TipoXml::CTe, Fixture("cte-3.00-hom-com-prot.xml").left(3000), "", 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The version read here, not the expected one, is passed on to the choice of generation,
        // so the two functions are tested in the chain in which a document needs them.
        const QString versao = VersaoDoDocumento(c.tipo, c.texto);
        EXPECT_EQ(versao, QLatin1String(c.versao));
        EXPECT_EQ(GeracaoDoImportador(c.tipo, versao), c.geracao);
    }
}

TEST(DadosXml, RetiraCaracteres) {
    // Accents are dropped, "%", "&" and "#" become "e", "$" becomes "s" and "@" becomes "a";
    // ordinal signs and loose accents vanish while the blanks around them stay. Pairs are replaced
    // before single signs are dropped: in "CotaA§A£o" the pair "A§" gives "C" and "A£" gives "a",
    // hence "CotaCao". Dropping the signs first would leave "CotaAAo".
    const std::pair<const char*, const char*> casos[] = {
        {"AÇÃO ÁGIL é ótima", "ACAO AGIL e otima"},
        {"50% R$ 10 & Cia #1 @x", "50e Rs 10 e Cia e1 ax"},
        {"N° 1º 2ª ~^´`", "N 1 2 "},
        {"ÅÆÐØÞß ðøþÿ", "AADOPB OOPy"},
        {"i»¿Texto* §£©", "Texto "},
        {"CotaA§A£o", "CotaCao"},
        {"simples", "simples"},
    };
    // The literals are decoded explicitly as UTF-8, because one accented letter takes several
    // bytes and the replacement works on characters.
    for (const auto& [de, para] : casos)
        EXPECT_EQ(TF_Dados_XML_Novo::retiraCaracteres(QString::fromUtf8(de)), QString::fromUtf8(para)) << de;
}

// The settings are checked in this order, each missing one refusing the opening with its message.
TEST_F(DadosXmlTest, ConfiguracoesQueFaltamNaOrdem) {
    // Everything is emptied at once so that the order of the messages shows the order of the
    // checks. The group gets two blanks instead of null: a text of blanks counts as missing as
    // well.
    Sql(QStringLiteral("update xelpa_nfe.parametros set xml_host = null, xml_porta = null, xml_grupo = '  ', "
                       "xml_usuario = null, xml_senha = null, edoc_delimitador = null"));
    // Each pair holds the setting that is filled in after the round and the message expected
    // before it is there. In the first round nothing is set and the host is reported; with the
    // host filled in, the second round reports the port, and so on to the delimiter.
    const std::pair<const char*, const char*> passos[] = {
        {"xml_host = '127.0.0.1'", "Atenção! Host não configurado!"},
        {"xml_porta = '1'", "Atenção! Porta não configurada!"},
        {"xml_grupo = 'g'", "Atenção! Grupo não configurado!"},
        {"xml_usuario = 'u'", "Atenção! Usuario não configurado!"},
        {"xml_senha = 's'", "Atenção! Senha não configurada!"},
        {"edoc_delimitador = '#'", "Atenção! Delimitador não configurado!"},
    };
    for (const auto& [completa, mensagem] : passos) {
        // A new dialog for each round, so that nothing read in the previous attempt can influence
        // this one.
        TF_Dados_XML_Novo dlg;
        try {
            // Called directly instead of through Abre: the refusal comes before the window is
            // shown, so there is no modal window to drive.
            dlg.ImportaXML(nullptr, kEmpresa);
            ADD_FAILURE() << "opened without " << mensagem;
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(mensagem));
        }
        // Filled in only after the round has been checked. The settings add up from round to
        // round, which is what moves the refusal on to the next one.
        Sql(QStringLiteral("update xelpa_nfe.parametros set ") + QLatin1String(completa));
    }
    // A company without settings at all: the first message.
    TF_Dados_XML_Novo dlg;
    // By now the test company's settings are complete, so the refusal comes from company 990199
    // having no row of its own.
    EXPECT_THROW(dlg.ImportaXML(nullptr, 990199), core::Exception);
}

// The fetch: GET with the key, group and tax id encoded in the address, Basic authentication and
// the headers; the newest importer opens over the document with the dialog's values.
TEST_F(DadosXmlTest, BuscaNFePelaChaveNoGerenciador) {
    // The reply is queued before the dialog opens; the request leaves during the click on
    // B_Importa, when the test can no longer step in.
    manager.Reply(200, NFe400());
    Abre([&](TF_Dados_XML_Novo& dlg) {
        EsperaImportador3([](TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& f) {
            EXPECT_EQ(f.L_Documento->text(), "29248");
            EXPECT_EQ(f.L_Remetente->text(), QStringLiteral("Frigorífico da Amostra"));
            EXPECT_EQ(f.Importador().CodigoEmpresa.valor(), kEmpresa);
            EXPECT_EQ(f.Importador().nEspecie, "NFE");
            EXPECT_EQ(f.Importador().nChaveAcesso, kChave);
            // Nothing in the test names the supplier: it is found through the issuer's CNPJ,
            // 75277525000178, which SetUp gave to supplier 990211.
            EXPECT_EQ(f.Importador().Parte().codigoFornecedor.valor(), 990211);
        });
        EXPECT_EQ(dlg.windowTitle(), "Dados XML");
        ImportaNFe(dlg, kChave);
        // Available once the import has ended. It is the recipient's number from the document, in
        // digits only.
        EXPECT_EQ(dlg.CNPJDestinatario, kCnpjEmpresa);
        EXPECT_EQ(dlg.ServerURL, manager.Url());
        EXPECT_EQ(F_Nota_Entrada_DE_PARA_Produtos_V3_Novo, nullptr); // released after showing
        // Without this click the modal dialog would stay open and Abre would not return.
        dlg.B_Sair->click();
    });
    ASSERT_EQ(manager.RequestCount(), 1);
    const testsupport::PeerRequest r = manager.Requests().front();
    EXPECT_EQ(r.method, "GET");
    const QUrl alvo(QString::fromLatin1(r.target));
    EXPECT_EQ(alvo.path(), "/ManagerAPIWeb/nfe/xml");
    const QUrlQuery q(alvo);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("ChaveNota")), kChave);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("encode")), "true");
    // Fully decoded, because the default form may leave characters such as "&" percent-encoded and
    // the comparison with the plain group would then fail.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("grupo"), QUrl::FullyDecoded), kGrupo);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("cnpj")), kCnpjEmpresa);
    EXPECT_EQ(q.queryItems().size(), 4); // the "&" of the group did not add a field
    EXPECT_EQ(r.Header("encode"), "true");
    EXPECT_EQ(r.Header("cnpj"), kCnpjEmpresa.toUtf8());
    // The same group travels twice: percent-encoded in the address and as plain UTF-8 bytes in
    // this header.
    EXPECT_EQ(r.Header("grupo"), kGrupo.toUtf8());
    EXPECT_EQ(r.Header("Accept"), "text/html, */*");
    // Basic authentication is the base64 of user, colon and password; the expected value is built
    // from the same constants, so the credentials can be changed in one place.
    EXPECT_EQ(r.Header("Authorization"), "Basic " + (kUsuario + ':' + kSenha).toUtf8().toBase64());
    EXPECT_FALSE(r.target.contains(kSenha.toUtf8()));
}

// Replies that report an error, the manager's status and a manager that never answers: the error
// box with the error's text, then the module's error display; no credential in any message.
TEST_F(DadosXmlTest, RespostasDeErroDoGerenciador) {
    // The reply, the delimiter in force and the messages it should lead to. With contem the
    // expected error only has to appear within the message; without it the whole text must match.
    struct Caso {
        const char* nome;
        PeerReply resposta;
        const char* delimitador;
        QString aviso; // a warning before the error box, empty when none
        QString erro;
        bool contem;
    };
    // With "#" as delimiter, "EXCEPTION#DuzoException#Certificado vencido" loses its first two
    // parts and leaves "Certificado vencido". The status 500 reply carries the user and password
    // in its body, so a message that echoed the body would be caught by SemCredenciais. In
    // PeerReply the fourth value is the delay and the last one drops the connection.
    const Caso casos[] = {
        {"cut twice by the delimiter",
         {200, "EXCEPTION#DuzoException#Certificado vencido", {}, {}, false},
         "#",
         {},
         QStringLiteral("Certificado vencido"),
         false},
        {"delimiter absent: nothing cut",
         {200, "Erro: exception na consulta", {}, {}, false},
         "#",
         {},
         QStringLiteral("Erro: exception na consulta"),
         false},
        {"pipes removed before the cut: raised whole",
         {200, "EXCEPTION|DuzoException|Certificado vencido", {}, {}, false},
         "|",
         {},
         QStringLiteral("EXCEPTIONDuzoExceptionCertificado vencido"),
         false},
        {"not found",
         {200, "EXCEPTION#espdManNFeHandleNotFoundException#nada", {}, {}, false},
         "#",
         kMsgNotaNaoEncontrada,
         kMsgNotaNaoEncontrada,
         false},
        {"error status",
         {500, "falha de " + kUsuario.toUtf8() + " " + kSenha.toUtf8(), {}, {}, false},
         "#",
         {},
         QStringLiteral("estado HTTP 500"),
         true},
        {"the connection dropped",
         {200, {}, {}, {}, true},
         "#",
         {},
         QStringLiteral("Falha na comunicação"),
         true},
        {"a version no generation takes",
         {200,
          R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe versao="1.10"/></NFe>)",
          {},
          {},
          false},
         "#",
         QStringLiteral(
             "Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00 do layout da NFe!"),
         QStringLiteral("Operation aborted"),
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Set before Abre, so the dialog opens with this case's delimiter already stored.
        Sql(QStringLiteral("update xelpa_nfe.parametros set edoc_delimitador = '%1'")
                .arg(QLatin1String(c.delimitador)));
        manager.Reply(c.resposta);
        Abre([&](TF_Dados_XML_Novo& dlg) {
            // Expectations are met in the order they are queued, and the warning appears before
            // the error box.
            if (!c.aviso.isEmpty())
                dialogs.Expect(c.aviso);
            dialogs.ExpectAny();
            // An abort has already been explained by its warning, so it stops at the error box and
            // does not reach the module's error display.
            const bool abortado = c.erro == u"Operation aborted";
            if (!abortado)
                dialogs.ExpectAny(); // the module's error display
            ImportaNFe(dlg, kChave);
            // The warning, when there is one, is cut off so that m[0] is the error box in each
            // case. "Not found" gives three messages, of which two remain; the unsupported version
            // gives two, of which one remains.
            const QList<ui::Message> m = dialogs.Messages().mid(c.aviso.isEmpty() ? 0 : 1);
            ASSERT_EQ(m.size(), abortado ? 1 : 2);
            EXPECT_EQ(m[0].kind, ui::MessageKind::MessageBox);
            EXPECT_EQ(m[0].caption, QStringLiteral("Erro ao importar XML"));
            EXPECT_EQ(m[0].type, ui::mtError);
            // Where both appear, the box and the error display must carry the same error, so one
            // test covers them.
            for (const ui::Message& e : m)
                EXPECT_TRUE(c.contem ? e.text.contains(c.erro) : e.text == c.erro) << e.text.toStdString();
            dlg.B_Sair->click();
        });
        SemCredenciais();
        // Reports expectations that no message has met, such as a second display that failed to
        // appear.
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join('\n').toStdString();
        // Starts the next case with an empty record, since the positions used above are counted
        // from the first message of the case. It comes after SemCredenciais and Verify, which
        // still need the record.
        dialogs.Reset();
    }
}

TEST_F(DadosXmlTest, GerenciadorQueNaoRespondeDentroDoTempo) {
    // The reply itself is a good document, so the delay is the one thing that can make this import
    // fail.
    manager.Reply(PeerReply{200, NFe400(), {}, 20s, false});
    QElapsedTimer relogio;
    Abre([&](TF_Dados_XML_Novo& dlg) {
        // The manager answers after 20 s: any shorter limit runs out, so the test waits little.
        dlg.tempoLimite = 200ms;
        // The same text is expected twice: once in the error box and once in the module's error
        // display.
        dialogs.ExpectContaining(QStringLiteral("Tempo esgotado"));
        dialogs.ExpectContaining(QStringLiteral("Tempo esgotado"));
        // Started right before the import, so the time taken to open the dialog does not count.
        relogio.start();
        ImportaNFe(dlg, kChave);
        // Leaves generous room above the 200 ms limit for a slow machine while staying far below
        // the manager's 20 s, so waiting for the reply could not pass.
        EXPECT_LT(relogio.elapsed(), 3000);
        dlg.B_Sair->click();
    });
}

// The typed key: empty, or not a valid key of 44 characters, is refused before any request; a key
// with letters in its issuer's CNPJ is taken.
TEST_F(DadosXmlTest, ChaveDigitada) {
    // Apart from the first, these keep the full 44 characters, so length alone cannot refuse them.
    // The second changes the final 1 to a 2, the third puts a letter at the third position, in
    // front of the CNPJ, and the last has letters where they are allowed but an X as its check
    // digit.
    const QString erradas[] = {
        kChave.left(43),                      // short
        kChave.left(43) + QLatin1Char('2'),   // check digit
        kChave.left(2) + "A" + kChave.mid(3), // a letter outside the issuer's CNPJ
        ChaveComLetras().left(43) + QLatin1Char('X'),
    };
    Abre([&](TF_Dados_XML_Novo& dlg) {
        dialogs.Expect(QStringLiteral("É necessário informar uma chave de acesso! Por favor Verifique!"));
        // Blanks count as an empty field and get the message for a missing key, not the one for an
        // invalid key.
        ImportaNFe(dlg, QStringLiteral("   "));
        for (const QString& chave : erradas) {
            SCOPED_TRACE(chave.toStdString());
            dialogs.Expect(QStringLiteral("Informe uma chave válida! Por favor Verifique!"));
            ImportaNFe(dlg, chave);
        }
        // Shows that the refusals above happened without reaching the manager. It has to stand
        // before the next import, which does send a request.
        EXPECT_EQ(manager.RequestCount(), 0);
        // Letters in the CNPJ, typed in lower case: sent upper case; the manager does not hold it.
        manager.Reply(200, "EXCEPTION#espdManNFeHandleNotFoundException");
        // One missing document is reported three times: as a warning, in the error box and in the
        // module's error display.
        dialogs.Expect(kMsgNotaNaoEncontrada).Expect(kMsgNotaNaoEncontrada).Expect(kMsgNotaNaoEncontrada);
        ImportaNFe(dlg, ChaveComLetras().toLower());
        dlg.B_Sair->click();
    });
    ASSERT_EQ(manager.RequestCount(), 1);
    EXPECT_EQ(QUrlQuery(QUrl(QString::fromLatin1(manager.Requests().front().target)))
                  .queryItemValue(QStringLiteral("ChaveNota")),
              ChaveComLetras());
}

// The NF-e checks once the importer has read the document.
TEST_F(DadosXmlTest, VerificacoesDaNFe) {
    // A handler rather than one queued reply, because three imports follow and each has to receive
    // the same document.
    manager.Handle([](const testsupport::PeerRequest&) { return PeerReply{200, NFe400(), {}, {}, false}; });
    Abre([&](TF_Dados_XML_Novo& dlg) {
        // Already entered for the company.
        Sql(QStringLiteral(
                "insert into xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
                "nota_entrada, serie, data_entrada, chave_acesso_nfe) values (990301, 990101, 29248, "
                "'3', '2026-07-02', '%1')")
                .arg(kChave));
        // The message names the existing entry, with its number and its date turned into day,
        // month and year, so the clerk can find it.
        dialogs.Expect(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no "
                                      "sistema\n\nDocumento: 29248\nData de Entrada: 02/07/2026"));
        ImportaNFe(dlg, kChave);
        EXPECT_EQ(F_Nota_Entrada_DE_PARA_Produtos_V3_Novo, nullptr);
        // The duplicate has to go, or it would stop the following imports before the checks they
        // are meant to reach.
        Sql(QStringLiteral("delete from xelpa_mat.nota_entrada where sequencial_nota_entrada = 990301"));

        // Addressed to another company, in production.
        Sql(QStringLiteral(
            "update xelpa_fis.empresa set cgc = '44.555.666/0001-81' where codigo_empresa = 990101"));
        // The document still names 11222333000181 as recipient while the company now has another
        // number. The default environment of Parametros is production, where this difference
        // counts.
        dialogs.Expect(QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada."),
                       [](const ui::Message& m) {
                           EXPECT_EQ(m.caption, QStringLiteral("Erro"));
                           return ui::mrOk;
                       });
        ImportaNFe(dlg, kChave);
        EXPECT_EQ(F_Nota_Entrada_DE_PARA_Produtos_V3_Novo, nullptr); // freed, its instance cleared

        // An issuer that is no supplier.
        Sql(QStringLiteral(
            "update xelpa_fis.empresa set cgc = '11.222.333/0001-81' where codigo_empresa = 990101"));
        // The company's own number has just been restored, so the recipient check passes again.
        // The issuer's entity row stays in place, which shows that an entity without a supplier
        // record is not enough for this importer.
        Sql(QStringLiteral("delete from xelpa_mat.fornecedor where codigo_fornecedor = 990211"));
        dialogs.Expect(QStringLiteral("Fornecedor não cadastrado"), [](const ui::Message& m) {
            EXPECT_EQ(m.caption, QStringLiteral("Importação XML"));
            EXPECT_EQ(m.type, ui::mtInformation);
            return ui::mrOk;
        });
        ImportaNFe(dlg, kChave);
        dlg.B_Sair->click();
    });
}

// Outside production (environment not '1') a document addressed to another company passes.
TEST_F(DadosXmlTest, DestinatarioSoEmProducao) {
    // This writes all the settings again; the one that differs from SetUp is the environment,
    // which is no longer production.
    Parametros(QStringLiteral("127.0.0.1"), QString::number(manager.Port()), QStringLiteral("2"));
    Sql(QStringLiteral(
        "update xelpa_fis.empresa set cgc = '44.555.666/0001-81' where codigo_empresa = 990101"));
    manager.Reply(200, NFe400());
    // Checks inside a screen's handler do not run if the screen never opens, and the test would
    // pass without them. The flag makes that case fail.
    bool aberto = false;
    Abre([&](TF_Dados_XML_Novo& dlg) {
        EsperaImportador3([&](TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& f) {
            aberto = true;
            EXPECT_EQ(f.Importador().UfEmpresa, "PR"); // the company's state, for the entry tax rules
        });
        ImportaNFe(dlg, kChave);
        dlg.B_Sair->click();
    });
    EXPECT_TRUE(aberto);
}

// NF-e 2.00 and 3.10 go to the older generations' screens through their published entry, the
// document loaded with the company and its state: the first generation's screen for a 2.00, the
// second's for a 3.10. The screen's DANFE asks the company's document manager for the key's printout
// and opens the PDF it names on its own host.
TEST_F(DadosXmlTest, GeracoesAnterioresAbremSuasTelas) {
    // The two samples are used with the recipients they came with, unlike the one from NFe400, so
    // the test runs outside production, where the recipient is not compared with the company.
    Parametros(QStringLiteral("127.0.0.1"), QString::number(manager.Port()), QStringLiteral("2"));
    Sql(QStringLiteral(
        "insert into xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf) values "
        "(990203, 990203, 'Tecelagem', '58716523000119', 'SP'), "
        "(990204, 990204, 'Papelaria', '84613439000180', 'RO')"));
    Sql(QStringLiteral(
        "insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade) values "
        "(990213, 'Tecelagem', '58716523000119', 990203), (990214, 'Papelaria', '84613439000180', 990204)"));
    // The expected party differs by generation: 990203 is an entity's id, though a supplier 990213
    // exists for the same CNPJ, while 990214 is a supplier's code.
    const struct {
        const char *arquivo, *tela, *documento;
        double fornecedor;
    } casos[] = {
        {"35101158716523000119550010000000011003000000-nfeSigned.xml", "F_Nota_Entrada_DE_PARA_Produtos", "1",
         990203},
        {"11101284613439000180550010000004881093997017-nfeProt.xml",
         "F_Nota_Entrada_DE_PARA_Produtos_V2_Novo", "488", 990214},
    };
    const QByteArray pdf = "%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QByteArray xml = Fixture(c.arquivo);
        // Plays three roles according to the address asked for: the print request gets the address
        // of a PDF on this same server, that address gets the PDF's bytes, and other requests get
        // the sample. The sample lives for one turn of the loop, so each turn installs its own
        // handler before its first request.
        manager.Handle([&](const testsupport::PeerRequest& r) -> PeerReply {
            if (r.target.startsWith("/ManagerAPIWeb/nfe/imprime"))
                return {200, (manager.Url() + QStringLiteral("/danfe.pdf")).toUtf8(), {}, {}, false};
            if (r.target == "/danfe.pdf")
                return {200, pdf, {}, {}, false};
            return {200, xml, {}, {}, false};
        });
        bool aberto = false;
        Abre([&](TF_Dados_XML_Novo& dlg) {
            modais.Drive(QLatin1String(c.tela), [&](QDialog& d) {
                // Both older screens are reached through their common base class, so one set of
                // checks serves the two generations.
                auto& f = static_cast<TelaImportadorAnterior&>(d);
                aberto = true;
                EXPECT_EQ(f.L_Documento->text(), QLatin1String(c.documento));
                EXPECT_EQ(f.Importador().CodigoEmpresa.valor(), kEmpresa);
                EXPECT_EQ(f.Importador().UfEmpresa, "PR");
                EXPECT_EQ(f.Importador().nEspecie, "NFE");
                QString danfe;
                // Put in place before the preview button is clicked. It takes over the opening of
                // the PDF, so no viewer starts, and keeps the file's path for the checks.
                f.abrePdf = [&danfe](const QString& arquivo) {
                    danfe = arquivo;
                    return true;
                };
                f.btnPreview->click();
                // The file is named after the key typed in the dialog, not after the key inside
                // the sample, which is a different one.
                EXPECT_TRUE(QFileInfo(danfe).fileName().startsWith(kChave)) << danfe.toStdString();
                const QList<testsupport::PeerRequest> pedidos = manager.Requests();
                ASSERT_GE(pedidos.size(), 2);
                // The last request fetches the PDF, so the one before it is the print request. It
                // carries the typed key and asks for an address instead of the document itself.
                EXPECT_EQ(pedidos[pedidos.size() - 2].target,
                          "/ManagerAPIWeb/nfe/imprime?ChaveNota=" + kChave.toLatin1() + "&Url=1");
                // The PDF is a real file on disk and the replaced opener does nothing with it, so
                // the test removes it.
                QFile::remove(danfe);
                // The first generation's party is its entity.
                const xml_import::ParteXml& parte = f.Importador().Parte();
                EXPECT_EQ((f.Importador().geracao() == xml_import::Geracao::Primeira ? parte.idEntidade
                                                                                     : parte.codigoFornecedor)
                              .valor(),
                          c.fornecedor);
                EXPECT_EQ(f.Importador().geracao() == xml_import::Geracao::Primeira,
                          QLatin1String(c.tela) == QLatin1String("F_Nota_Entrada_DE_PARA_Produtos"));
                d.reject();
            });
            ImportaNFe(dlg, kChave);
            dlg.B_Sair->click();
        });
        EXPECT_TRUE(aberto);
    }
    EXPECT_EQ(kRecursoIndisponivel, kRecursoIndisponivelTexto);
}

// A document of an older version whose access key fails its check digit is refused in the dialog's
// error box before any older screen opens: the NF-e 3.10 the manager answers, the CT-e 2.00 of a file.
TEST_F(DadosXmlTest, GeracoesAnterioresRecusamChaveComDigitoErrado) {
    Sql(QStringLiteral(
        "insert into xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf) values "
        "(990204, 990204, 'Papelaria', '84613439000180', 'RO'), "
        "(990205, 990205, 'Transportadora', '79569018000169', 'PR')"));
    QByteArray nfe = Fixture("11101284613439000180550010000004881093997017-nfeProt.xml");
    // Only the last digit changes, from 7 to 0, so the key keeps its length and fails on its check
    // digit alone. The "NFe" prefix limits the replacement to the places where the key is written
    // with it.
    nfe.replace("NFe11101284613439000180550010000004881093997017",
                "NFe11101284613439000180550010000004881093997010");
    manager.Reply(200, nfe);
    QTemporaryDir pasta;
    QFile cte(pasta.filePath(QStringLiteral("cte200.xml")));
    ASSERT_TRUE(cte.open(QIODevice::WriteOnly));
    cte.write(Fixture("cte-2.00-hom-prot-canc.xml")
                  .replace("CTe41160379569018000169570010000010031820538334",
                           "CTe41160379569018000169570010000010031820538330"));
    // Closed here so that the content is on disk before the dialog reads the file by name.
    cte.close();
    Abre([&](TF_Dados_XML_Novo& dlg) {
        dialogs.ExpectAny().ExpectAny(); // the box, then the module's error display
        ImportaNFe(dlg, kChave);
        ASSERT_GE(dialogs.Messages().size(), 2);
        // The error display is the last message, so the box is the one before it. Counting from
        // the end works for the second import too, when the record already holds the messages of
        // the first.
        ui::Message caixa = dialogs.Messages()[dialogs.Messages().size() - 2];
        EXPECT_EQ(caixa.caption, QStringLiteral("Erro ao importar XML"));
        EXPECT_TRUE(caixa.text.contains(
            QStringLiteral("A chave de acesso do XML (11101284613439000180550010000004881093997010) não é "
                           "válida: Chave de Acesso Inválida!")))
            << caixa.text.toStdString();

        // The same open dialog goes on to the CT-e, which shows that the first refusal left it
        // usable.
        EscolheCTe(dlg, false);
        dialogs.ExpectAny().ExpectAny();
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"), cte.fileName());
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        ASSERT_GE(dialogs.Messages().size(), 4);
        caixa = dialogs.Messages()[dialogs.Messages().size() - 2];
        EXPECT_EQ(caixa.caption, QStringLiteral("Erro ao Recuperar XML do Cte! "));
        EXPECT_TRUE(caixa.text.contains(
            QStringLiteral("A chave de acesso do XML (41160379569018000169570010000010031820538330) não é "
                           "válida")))
            << caixa.text.toStdString();
        dlg.B_Sair->click();
    });
    // The list of opened windows is compared as a whole, so an importer screen of whatever
    // generation would make this fail.
    EXPECT_EQ(modais.Opened(), QStringList{QStringLiteral("F_Dados_XML_Novo")}); // no older screen
}

// The second generation from the fetch dialog as the clerk drives it, with automatic entry taxes: the
// entry date typed and the category left, each item of the NF-e 3.10 takes the codes of the entry tax
// rules written for the supplier's state and the company's (the dialog hands the importer the
// company's state; the screen hands the mapping the entry date).
TEST_F(DadosXmlTest, SegundaGeracaoPelasRegrasDoEstadoDaEmpresa) {
    Parametros(QStringLiteral("127.0.0.1"), QString::number(manager.Port()), QStringLiteral("2"));
    // The commands run in this order because later rows use earlier ones: the materials name the
    // store, and the tax rules name the category and the codes. Codes that a database may already
    // hold are inserted with "on conflict do nothing". The two material_fornecedor rows tie the
    // product codes in the sample to materials 990401 and 990402, and the three rules apply to
    // category 990501, the ICMS one from RO to PR.
    for (const char* comando :
         {"insert into xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf) values "
          "(990204, 990204, 'Papelaria', '84613439000180', 'RO')",
          "insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade) values "
          "(990214, 'Papelaria', '84613439000180', 'RO', 990204)",
          "insert into xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values "
          "(990301, 'Central', 990101)",
          "insert into xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UND', "
          "'Unidade'), ('H', 'Hora') on conflict do nothing",
          "insert into xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, "
          "codigo_almoxarifado, aplicacao_direta) values (990401, 'Papel sulfite', 'UND', 'D', 990301, 0), "
          "(990402, 'Serviço elétrico', 'H', 'D', 990301, 0)",
          "insert into xelpa_mat.estoque (codigo_almoxarifado, codigo_material) values (990301, 990401), "
          "(990301, 990402)",
          "insert into xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, "
          "fator_conversao) values (990401, 'UND', 1), (990402, 'H', 1)",
          "insert into xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, ativa) "
          "values (990501, 'Compra importada', 1)",
          "insert into xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, "
          "codigo_material, codigo_material_fornecedor) values (990601, 990214, 990401, '7897393543541'), "
          "(990602, 990214, 990402, 'MAO 0002')",
          "insert into xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao) "
          "values (1102, 'Compra para comercialização', 'DE', 'E') on conflict do nothing",
          "insert into xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, "
          "codigo_tipo_tributacao) values ('040', 'Isenta', 2) on conflict do nothing",
          "insert into xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao, "
          "codigo_tipo_tributacao) values ('03', 'Entrada não tributada', 'E', 2) on conflict do nothing",
          "insert into xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, "
          "operacao, codigo_tipo_tributacao) values ('70', 'Sem crédito', 'E', 2) on conflict do nothing",
          "update xelpa.config_xelpa set inicio_imposto_entrada_auto = '2026-01-01'",
          "insert into xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, "
          "sequencial_categoria_entrada, uf_origem, uf_destino, data_inicial, codigo_natureza_operacao, "
          "codigo_situacao_tributaria, aliquota, aliquota_reducao) values (990901, 990501, 'RO', 'PR', "
          "'2026-01-01', 1102, '040', 0, 0)",
          "insert into xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, "
          "sequencial_categoria_entrada, data_inicial, codigo_situacao_tributaria, aliquota) values "
          "(990902, 990501, '2026-01-01', '03', 0)",
          "insert into xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, "
          "sequencial_categoria_entrada, data_inicial, codigo_situacao_tributaria, aliquota_pis, "
          "aliquota_cofins) values (990903, 990501, '2026-01-01', '70', 0, 0)"})
        Sql(QString::fromUtf8(comando));
    manager.Reply(200, Fixture("11101284613439000180550010000004881093997017-nfeProt.xml"));
    QStringList linhas;
    Abre([&](TF_Dados_XML_Novo& dlg) {
        modais.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V2_Novo"), [&](QDialog& d) {
            auto& f = static_cast<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo&>(d);
            // The rules count from a start date, so the entry date has to be on or after it; the
            // current day is used here. It is set before the category, whose confirmation makes
            // the mapping run.
            f.edt_Data->setDate(QDate::currentDate());
            // The button that shows the tax rules is visible when automatic entry taxes are in
            // force, so this confirms that the setup took effect before the mapping is judged.
            EXPECT_TRUE(f.btnVisualizaRegrasImpostos->isVisible());
            testsupport::Digita(f, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("990501"));
            // Return confirms the category as the clerk would, and the events still waiting are
            // then processed, so that the codes are on the items when they are read.
            QTest::keyClick(f.edt_CategoriaEntrada, Qt::Key_Return);
            QCoreApplication::processEvents();
            db::MemDataSet& itens = f.Importador().RxMemoryData;
            for (itens.First(); !itens.Eof(); itens.Next()) {
                QStringList l;
                for (const char* c : {"ProdutoPara", "CfopPara", "IcmsPara", "IpiPara", "CofinsPara",
                                      "id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI",
                                      "id_parametro_imp_ent_PISCOFINS"})
                    l << itens.FieldByName(QLatin1String(c)).AsString();
                // One line per item, with the material, the four codes and the three rule ids, so
                // that a difference shows the whole item at once.
                linhas << l.join(QLatin1Char('|'));
            }
            d.reject();
        });
        ImportaNFe(dlg, kChave);
        dlg.B_Sair->click();
    });
    // The order of the items is not part of what is tested, so the lines are sorted before they
    // are compared.
    linhas.sort();
    // Both materials get the same codes and rule ids because the rules name a category and, for
    // ICMS, two states, but no material.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("990401|1102|040|03|70|990901|990902|990903"),
                                   QStringLiteral("990402|1102|040|03|70|990901|990902|990903")}));
}

// A CT-e from a file: the extension added, a missing file refused, the version's generation.
TEST_F(DadosXmlTest, CTeDeUmArquivo) {
    QTemporaryDir pasta;
    // The path is kept without its extension, because the test types it this way and the dialog
    // has to add ".xml" to find the copy made below.
    const QString sem = pasta.filePath(QStringLiteral("cte300"));
    QFile::copy(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/xml_import/cte-3.00-hom-com-prot.xml"),
                sem + QStringLiteral(".xml"));
    QFile::copy(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/xml_import/cte-2.00-hom-prot-canc.xml"),
                pasta.filePath(QStringLiteral("cte200.xml")));
    bool aberto = false;
    QString destinatario;
    Abre([&](TF_Dados_XML_Novo& dlg) {
        EscolheCTe(dlg, false);
        EXPECT_EQ(dlg.lblComando->text(), "Arquivo XML");
        EXPECT_TRUE(dlg.b_arquivo->isVisible());
        EXPECT_FALSE(dlg.edtCaminhoBackup->isVisible());
        dialogs.Expect(
            QStringLiteral("É necessário informar um arquivo XML CTe válido! Por favor Verifique!"));
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        // The extension is added before the file is looked for and stays in the field, so the
        // clerk sees which name was not found.
        dialogs.Expect(QStringLiteral("Arquivo Inexistente !"));
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"), pasta.filePath(QStringLiteral("nenhum")));
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        EXPECT_EQ(dlg.edt_ChaveAcesso->text(), pasta.filePath(QStringLiteral("nenhum.xml")));

        // Registered only after the refusals, since none of them should open a screen.
        EsperaImportador3([&](TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& f) {
            aberto = true;
            destinatario = f.Importador().CNPJDestinatario;
            EXPECT_EQ(f.Importador().nEspecie, "CTE");
            // No key is typed when a file is imported, so the importer receives none from the
            // dialog.
            EXPECT_EQ(f.Importador().nChaveAcesso, "");
            EXPECT_EQ(f.L_Documento->text(), "8");
        });
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"), sem);
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        EXPECT_TRUE(aberto);
        EXPECT_EQ(dlg.edt_ChaveAcesso->text(), sem + QStringLiteral(".xml"));
        // The recipient is compared after the screen has closed: the dialog takes the number from
        // the importer, as it does for an NF-e.
        EXPECT_EQ(dlg.CNPJDestinatario, destinatario);

        // A CT-e 2.00 goes to the second generation's screen, loaded.
        Sql(QStringLiteral(
            "insert into xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf) "
            "values (990205, 990205, 'Transportadora', '79569018000169', 'PR')"));
        bool segunda = false;
        modais.Drive(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V2_Novo"), [&](QDialog& d) {
            segunda = true;
            // The handler is found by the window's name, which is what makes this cast to the
            // older screens' base class valid.
            EXPECT_EQ(static_cast<TelaImportadorAnterior&>(d).Importador().nEspecie, "CTE");
            d.reject();
        });
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"),
                            pasta.filePath(QStringLiteral("cte200.xml")));
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        EXPECT_TRUE(segunda);

        // A file that is no document: the importer's refusal in the CT-e's error box.
        QFile lixo(pasta.filePath(QStringLiteral("lixo.xml")));
        ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
        // Well-formed and marked 3.00, so it passes the choice of generation and reaches the
        // newest importer, which finds no CT-e content to read.
        lixo.write(R"(<cteProc versao="3.00"><CTe/></cteProc>)");
        lixo.close();
        dialogs.ExpectAny().ExpectAny(); // the box, then the module's error display
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"), lixo.fileName());
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        ASSERT_GE(dialogs.Messages().size(), 2);
        const ui::Message caixa = dialogs.Messages()[dialogs.Messages().size() - 2];
        EXPECT_EQ(caixa.caption, QStringLiteral("Erro ao Recuperar XML do Cte! "));
        EXPECT_EQ(caixa.type, ui::mtError);
        EXPECT_EQ(caixa.text, dialogs.Messages().back().text);
        dlg.B_Sair->click();
    });
    // Only a CT-e from a folder is moved.
    EXPECT_TRUE(QFile::exists(sem + QStringLiteral(".xml")));
}

// A CT-e from a folder: the refusals, a key found in no name, the last match taken; the newest
// importer leaves the file where it was; the move to the backup folder never overwrites a file.
TEST_F(DadosXmlTest, CTeDeUmaPasta) {
    QTemporaryDir raiz;
    const QString origem = raiz.filePath(QStringLiteral("entrada"));
    // Several levels deep and not created here, because the dialog has to create the folder
    // together with its parents.
    const QString backup = raiz.filePath(QStringLiteral("backup/2026/07"));
    QDir().mkpath(origem);
    const QString chaveCte = QStringLiteral("41181028796029000140570260000000081486169211");
    const QByteArray cte = Fixture("cte-3.00-hom-com-prot.xml");
    // An ASSERT leaves only the lambda, not the test, and requires that the lambda returns
    // nothing.
    auto grava = [](const QString& caminho, const QByteArray& bytes) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Four entries contain the key, with names that sort from a to d. The first has a usable name
    // but no document inside, the third has the wrong extension and the fourth is a folder. The
    // right one is therefore "b", the last real XML file, which also shows that an upper-case
    // extension is accepted.
    grava(origem + QStringLiteral("/a-") + chaveCte + QStringLiteral(".xml"), "antigo");
    grava(origem + QStringLiteral("/b-") + chaveCte + QStringLiteral("-procCTe.XML"), cte);
    grava(origem + QStringLiteral("/c-") + chaveCte + QStringLiteral(".txt"), "outro");
    QDir().mkpath(origem + QStringLiteral("/d-") + chaveCte + QStringLiteral(".xml")); // a folder

    // Counted rather than flagged, so the test can tell that none of the refusals opened the
    // screen and that the valid key opened it once.
    int abertos = 0;
    Abre([&](TF_Dados_XML_Novo& dlg) {
        EsperaImportador3([&](TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& f) {
            ++abertos;
            EXPECT_EQ(f.L_Documento->text(), "8");
        });
        EscolheCTe(dlg, true);
        EXPECT_EQ(dlg.lblComando->text(), "Caminho");
        EXPECT_TRUE(dlg.edtChaveAcesso->isVisible());
        EXPECT_TRUE(dlg.btnImportacaoPasta->isVisible());
        EXPECT_FALSE(dlg.b_arquivo->isVisible());
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"), origem);
        dialogs.Expect(
            QStringLiteral("É necessário informar o caminho de backup dos arquivos! Por favor Verifique!"));
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        EXPECT_TRUE(dlg.edtCaminhoBackup->hasFocus());
        testsupport::Digita(dlg, QStringLiteral("edtCaminhoBackup"), backup);
        dialogs.Expect(
            QStringLiteral("É necessário informar a chave a ser localizada! Por favor Verifique!"));
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        // Both texts have 43 characters, one short of a key; the second starts with a blank. They
        // are put in directly, without typing.
        for (const QString& chave : {chaveCte.left(43), QLatin1Char(' ') + chaveCte.left(42)}) {
            dlg.edtChaveAcesso->setText(chave);
            dialogs.Expect(QStringLiteral("Informe uma chave válida! Por favor Verifique!"));
            testsupport::Clica(dlg, QStringLiteral("B_Importa"));
            EXPECT_TRUE(dlg.edtChaveAcesso->hasFocus());
        }
        // The last four digits become zeros. The key still has 44 digits, so it gets past the
        // length check and the search runs, but no file name contains it.
        testsupport::Digita(dlg, QStringLiteral("edtChaveAcesso"), QString(chaveCte).replace(40, 4, "0000"));
        dialogs.Expect(QStringLiteral("Arquivo xml não encontrado!"));
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        EXPECT_EQ(abertos, 0);

        testsupport::Digita(dlg, QStringLiteral("edtChaveAcesso"), chaveCte);
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        EXPECT_EQ(abertos, 1);
        // Holds the bare file name. The folder is added again when the file is moved, which is why
        // the lines below join the two.
        EXPECT_EQ(dlg.ArquivoEncontrado, QStringLiteral("b-") + chaveCte + QStringLiteral("-procCTe.XML"));
        EXPECT_EQ(dlg.sXML, cte);
        EXPECT_TRUE(QDir(backup).exists()); // created with its parents
        // The newest importer does not move the file.
        EXPECT_TRUE(QFile::exists(origem + QLatin1Char('/') + dlg.ArquivoEncontrado));

        // The move (the second generation's save calls it): a file of the same name stays.
        grava(backup + QLatin1Char('/') + dlg.ArquivoEncontrado, "já estava");
        // The backup folder already has a file of this name, so the moved one gets " (1)" before
        // its extension: "b-...-procCTe.XML" becomes "b-...-procCTe (1).XML". The earlier file
        // keeps its content and the source disappears from the entry folder.
        dlg.moverXML();
        EXPECT_FALSE(QFile::exists(origem + QLatin1Char('/') + dlg.ArquivoEncontrado));
        EXPECT_EQ(Arquivo(backup + QLatin1Char('/') + dlg.ArquivoEncontrado), "já estava");
        EXPECT_EQ(Arquivo(backup + QStringLiteral("/b-") + chaveCte + QStringLiteral("-procCTe (1).XML")),
                  cte);
        dlg.moverXML(); // the file is gone: nothing happens
        // Two files, the one that was already there and the renamed one: the second call added
        // nothing.
        EXPECT_EQ(QDir(backup).entryList(QDir::Files).size(), 2);

        // Only a CT-e from a folder is moved.
        grava(origem + QLatin1Char('/') + dlg.ArquivoEncontrado, cte);
        // The source file is back, so the one reason left for not moving it is the choice on
        // screen. First the CT-e comes from a single file; then the folder is chosen but the type
        // is NF-e. Both calls must leave the file, since a move needs the CT-e and the folder
        // together.
        dlg.RGTipoImportacao->Button(0)->click();
        dlg.moverXML();
        dlg.RGTipoImportacao->SetItemIndex(1);
        dlg.RGPTIPO->SetItemIndex(0);
        dlg.moverXML();
        EXPECT_TRUE(QFile::exists(origem + QLatin1Char('/') + dlg.ArquivoEncontrado));
        dlg.B_Sair->click();
    });
}

// The folders typed or chosen are remembered per user and come back in the next opening.
TEST_F(DadosXmlTest, PastasLembradas) {
    QTemporaryDir raiz;
    Abre([&](TF_Dados_XML_Novo& dlg) {
        EXPECT_EQ(dlg.carregarRegistro(QStringLiteral("caminho")), "");
        // Stands in for the folder picker, so no system window opens. The starting folder is empty
        // because nothing has been remembered yet.
        dlg.escolhePasta = [&](const QString& titulo, const QString& inicio) {
            EXPECT_EQ(titulo, "Selecione uma pasta");
            EXPECT_EQ(inicio, "");
            return raiz.filePath(QStringLiteral("origem"));
        };
        EscolheCTe(dlg, true);
        dlg.btnImportacaoPasta->click();
        EXPECT_EQ(dlg.edt_ChaveAcesso->text(), raiz.filePath(QStringLiteral("origem")));
        testsupport::Digita(dlg, QStringLiteral("edtCaminhoBackup"), raiz.filePath(QStringLiteral("bk")));
        // Leaving the field is what stores the folder; typing alone is not enough for it to be
        // remembered.
        SaiDoControle(dlg.edtCaminhoBackup);
        dlg.B_Sair->click();
    });
    // Read straight from the settings, so the test sees the stored value and not one the dialog
    // still holds.
    EXPECT_EQ(os::Settings().ReadString(kChaveRegistroImportacaoXml + QStringLiteral("\\caminhoBackup")),
              raiz.filePath(QStringLiteral("bk")));
    // A second dialog object: what it shows can only have come from the stored settings.
    Abre([&](TF_Dados_XML_Novo& dlg) {
        EXPECT_EQ(dlg.edt_ChaveAcesso->text(), ""); // NF-e first
        EscolheCTe(dlg, true);
        EXPECT_EQ(dlg.edt_ChaveAcesso->text(), raiz.filePath(QStringLiteral("origem")));
        EXPECT_EQ(dlg.edtCaminhoBackup->text(), raiz.filePath(QStringLiteral("bk")));
        EXPECT_EQ(dlg.edtChaveAcesso->text(), "");
        // A file name typed: ".xml" added on leaving, and remembered.
        dlg.RGTipoImportacao->Button(0)->click();
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"), raiz.filePath(QStringLiteral("doc")));
        SaiDoControle(dlg.edt_ChaveAcesso);
        EXPECT_EQ(dlg.edt_ChaveAcesso->text(), raiz.filePath(QStringLiteral("doc.xml")));
        // File and folder share this one setting, so the file name now replaces the folder
        // remembered in the first opening.
        EXPECT_EQ(dlg.carregarRegistro(QStringLiteral("caminho")), raiz.filePath(QStringLiteral("doc.xml")));
        dlg.B_Sair->click();
    });
}

// The developer mode reads the file named in the key field; it is off unless the workstation's
// setting allows it, and then Ctrl+Shift+M turns it off and on again.
TEST_F(DadosXmlTest, ModoDesenvolvedor) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("n"));
    {
        // The inner block ends the file object's life, which closes the file before the dialog
        // reads it.
        QFile f(arquivo + QStringLiteral(".xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(NFe400());
    }
    // The window is made active first, because a key stroke is meant for the active window and the
    // importer's screen may have taken that place.
    auto atalho = [](QWidget& w) {
        testsupport::MostraAtiva(w); // back from the importer's screen
        QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    };
    // Without the setting: no developer mode, the field holds a key.
    Abre([&](TF_Dados_XML_Novo& dlg) {
        atalho(dlg);
        EXPECT_FALSE(dlg.vAtivaModoDesenvolvedor);
        EXPECT_EQ(dlg.windowTitle(), "Dados XML");
        dialogs.Expect(QStringLiteral("Informe uma chave válida! Por favor Verifique!"));
        // At most twenty characters, so it cannot be a key. The key message shows that the field
        // was not read as a file name.
        ImportaNFe(dlg, arquivo.right(20));
        dlg.B_Sair->click();
    });
    EXPECT_EQ(manager.RequestCount(), 0);

    // Written between the two openings, and the next dialog already starts in developer mode
    // without the shortcut being pressed.
    os::Settings().WriteString(kChaveRegistroImportacaoXml + QStringLiteral("\\permiteModoDesenvolvedor"),
                               QStringLiteral("1"));
    bool aberto = false;
    Abre([&](TF_Dados_XML_Novo& dlg) {
        EsperaImportador3([&](TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&) { aberto = true; });
        EXPECT_TRUE(dlg.vAtivaModoDesenvolvedor);
        EXPECT_EQ(dlg.windowTitle(), "Dados XML - Modo Desenvolvedor Ativado");
        // Given without its extension, although the file on disk is "n.xml": the dialog adds it in
        // this mode too.
        dlg.edt_ChaveAcesso->setText(arquivo);
        testsupport::Clica(dlg, QStringLiteral("B_Importa"));
        EXPECT_TRUE(aberto);
        atalho(dlg);
        EXPECT_FALSE(dlg.vAtivaModoDesenvolvedor);
        EXPECT_EQ(dlg.windowTitle(), "Dados XML");
        atalho(dlg);
        EXPECT_TRUE(dlg.vAtivaModoDesenvolvedor);
        dlg.B_Sair->click();
    });
    // Still no request after a successful import, so the document came from the file and not from
    // the manager.
    EXPECT_EQ(manager.RequestCount(), 0);
}

// https when the stored host or the setting says so, the peer's certificate verified: the plain
// peer sees a secure handshake and no credential.
TEST_F(DadosXmlTest, HttpsQuandoOEnderecoOuAConfiguracaoPedem) {
    // The two ways to ask for https: a stored host that begins with it, with the setting off, and
    // a bare host with the setting on. Both must lead to the same address, so the trailing slash
    // of the first has to be dropped before the port is added.
    for (const auto& [host, https] :
         {std::pair{QStringLiteral("https://127.0.0.1/"), 0}, std::pair{QStringLiteral("127.0.0.1"), 1}}) {
        SCOPED_TRACE(host.toStdString());
        Parametros(host, QString::number(manager.Port()));
        // Comes after Parametros, which would set https back to 0.
        Sql(QStringLiteral("update xelpa_nfe.parametros set xml_https = %1").arg(https));
        // The server keeps counting through both turns of the loop, so each turn is measured
        // against the number it started with.
        const int antes = manager.RequestCount();
        Abre([&](TF_Dados_XML_Novo& dlg) {
            EXPECT_EQ(dlg.ServerURL, QStringLiteral("https://127.0.0.1:%1").arg(manager.Port()));
            dialogs.ExpectContaining(QStringLiteral("conexão segura"))
                .ExpectContaining(QStringLiteral("conexão segura"));
            ImportaNFe(dlg, kChave);
            dlg.B_Sair->click();
        });
        ASSERT_EQ(manager.RequestCount(), antes + 1);
        // The plain server cannot answer a secure handshake, but it records the attempt under this
        // name. An ordinary GET here would mean that the request had gone out unencrypted.
        EXPECT_EQ(manager.Requests().back().method, "TLS");
        EXPECT_FALSE(manager.Requests().back().raw.contains(kSenha.toUtf8()));
        SemCredenciais();
    }
}

TEST_F(DadosXmlTest, Retrato) {
    Abre([&](TF_Dados_XML_Novo& dlg) {
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"), kChave);
        // The field took all 44 digits as typed, so the picture shows a complete key.
        EXPECT_EQ(dlg.edt_ChaveAcesso->text(), kChave);
        EXPECT_TRUE(
            testsupport::SavePicture(dlg, QStringLiteral("xml_import"), QStringLiteral("dados_xml_nfe.png")));
        EscolheCTe(dlg, true);
        // Long paths, set without typing, show in the picture how the fields cope with them.
        // Nothing is imported, so the folders need not exist.
        dlg.edt_ChaveAcesso->setText(QStringLiteral("/home/clerk/xml/entrada/transportadoras/2026/julho"));
        dlg.edtCaminhoBackup->setText(QStringLiteral("/home/clerk/xml/importados/2026/julho"));
        dlg.edtChaveAcesso->setText(QStringLiteral("41181028796029000140570260000000081486169211"));
        EXPECT_TRUE(testsupport::SavePicture(dlg, QStringLiteral("xml_import"),
                                             QStringLiteral("dados_xml_cte_pasta.png")));
        dlg.B_Sair->click();
    });
}
