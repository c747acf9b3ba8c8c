// The document-manager client against a loopback stand-in: the connection from the company's
// parameters, the requests as they reach the peer, the password kept out of every text, and the
// addresses and files a reply hands back.
#include "edocs/manager/GerenciadorDocumentos.h"

#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "support/LoopbackHttp.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace edocs;
using testsupport::LoopbackHttpServer;

namespace {

const QString kSenha = QStringLiteral("S3nh@ ;&x=ç");

// The console's parameter row of one company.
class Parametros {
public:
    Parametros() {
        for (const char* nome : {"EDOC_HOST", "EDOC_PORTA", "EDOC_GRUPO", "EDOC_USUARIO", "EDOC_SENHA",
                                 "EDOC_DELIMITADOR", "CNPJ", "EDOC_HTTPS"})
            ds.AddField(QLatin1String(nome), db::FieldType::String, 100);
        ds.Open();
        ds.Append();
        define("EDOC_HOST", QStringLiteral("127.0.0.1"));
        define("EDOC_PORTA", QStringLiteral("8080"));
        define("EDOC_GRUPO", QStringLiteral("grupo 1"));
        define("EDOC_USUARIO", QStringLiteral("usuario&admin"));
        define("EDOC_SENHA", kSenha);
        define("EDOC_DELIMITADOR", QStringLiteral("|"));
        define("CNPJ", QStringLiteral("12345678000199"));
        ds.Post();
    }
    void define(const char* campo, const QVariant& valor) {
        if (ds.State() == db::DataSetState::Browse)
            ds.Edit();
        ds.FieldByName(QLatin1String(campo)).SetValue(valor);
    }
    db::MemDataSet ds;
};

GerenciadorDocumentos configurado(const LoopbackHttpServer& peer) {
    Parametros p;
    p.define("EDOC_PORTA", QString::number(peer.Port()));
    p.ds.Post();
    GerenciadorDocumentos g;
    g.configurarParametrosEDoc(p.ds, QVariant());
    g.tempoLimite = std::chrono::milliseconds(3000);
    return g;
}

} // namespace

TEST(ConfigurarParametrosEDoc, EnderecoCookieEDelimitadorDaEmpresa) {
    Parametros p;
    GerenciadorDocumentos g;
    g.configurarParametrosEDoc(p.ds, QVariant());
    EXPECT_EQ(g.ServerURL(), u"http://127.0.0.1:8080");
    EXPECT_EQ(g.delimitador(), u"|");
    EXPECT_EQ(g.Parametros().cnpj, u"12345678000199");
    EXPECT_EQ(g.Parametros().Cookie(Codificacao::Formulario),
              "ManagerAPIWeb=cnpj=12345678000199&grupo=grupo+1&usuario=usuario%26admin&senha=S3nh@+%3B%26x%"
              "3D%C3%A7;");

    // The tax id of a branch replaces the company's; the setting turns https on.
    p.define("EDOC_HTTPS", QStringLiteral("1"));
    p.ds.Post();
    g.configurarParametrosEDoc(p.ds, QStringLiteral("98765432000155"));
    EXPECT_EQ(g.ServerURL(), u"https://127.0.0.1:8080");
    EXPECT_EQ(g.Parametros().cnpj, u"98765432000155");
}

TEST(ConfigurarParametrosEDoc, FaltaUmParametroRecusaEGuardaOAnterior) {
    const struct {
        const char* campo;
        const char* mensagem;
    } casos[] = {
        {"EDOC_HOST", "Atenção! Host não configurado!"},
        {"EDOC_PORTA", "Atenção! Porta não configurada!"},
        {"EDOC_GRUPO", "Atenção! Grupo não configurado!"},
        {"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
        {"EDOC_SENHA", "Atenção! Senha não configurada!"},
        {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"},
    };
    for (const auto& c : casos) {
        Parametros bom;
        GerenciadorDocumentos g;
        g.configurarParametrosEDoc(bom.ds, QVariant());
        Parametros p;
        p.define("EDOC_HOST", QStringLiteral("outro.host"));
        p.define(c.campo, QVariant());
        p.ds.Post();
        try {
            g.configurarParametrosEDoc(p.ds, QVariant());
            ADD_FAILURE() << c.campo;
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o "
                                     "erro retornado.\r") +
                          QString::fromUtf8(c.mensagem));
            EXPECT_FALSE(e.Message().contains(kSenha));
        }
        EXPECT_EQ(g.ServerURL(), u"http://127.0.0.1:8080") << c.campo;
        EXPECT_EQ(g.delimitador(), u"|") << c.campo;
    }
}

TEST(GerenciadorDocumentos, PedidosChegamComCabecalhosEValoresCodificados) {
    LoopbackHttpServer peer;
    peer.Reply(200, "ok-get");
    peer.Reply(200, "ok-post");
    const GerenciadorDocumentos g = configurado(peer);

    EXPECT_EQ(g.Envia(Documento::NFe, Operacao::Consulta,
                      {{QStringLiteral("limite"), QStringLiteral("1")},
                       {QStringLiteral("Campos"), QString::fromLatin1(kCamposConsultaChave)},
                       {QStringLiteral("Filtro"), QStringLiteral("chave=3524 01&x")}}),
              u"ok-get");
    EXPECT_EQ(
        g.Envia(Documento::NFe, Operacao::Cancela,
                {{QStringLiteral("ChaveNota"), QStringLiteral("3524")},
                 {QStringLiteral("Justificativa"), QStringLiteral("Erro de digitação & valor\r\nCNPJ=1")},
                 {QStringLiteral("CNPJ"), QStringLiteral("12345678000199")},
                 {QStringLiteral("Grupo"), QStringLiteral("grupo 1")}}),
        u"ok-post");

    const auto pedidos = peer.Requests();
    ASSERT_EQ(pedidos.size(), 2);
    const auto& get = pedidos[0];
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.target, "/ManagerAPIWeb/nfe/consulta?limite=1&Campos=" +
                              CodificaUrl(QString::fromLatin1(kCamposConsultaChave)) +
                              "&Filtro=chave%3D3524+01%26x");
    EXPECT_EQ(get.Header("Accept"), "*/*");
    EXPECT_EQ(get.Header("Content-Language"), "pt-br");
    EXPECT_EQ(get.Header("Cookie"), g.Parametros().Cookie(Codificacao::Formulario));
    const auto& post = pedidos[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/ManagerAPIWeb/nfe/cancela");
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.body, "ChaveNota=3524&Justificativa=Erro+de+digita%C3%A7%C3%A3o+%26+valor%0D%0ACNPJ%3D1"
                         "&CNPJ=12345678000199&Grupo=grupo+1");
    // The password goes in the cookie only, encoded.
    for (const auto& r : pedidos) {
        EXPECT_FALSE(r.target.contains("S3nh")) << r.target.toStdString();
        EXPECT_FALSE(r.body.contains("S3nh"));
        EXPECT_EQ(r.raw.count("S3nh@+%3B%26x%3D%C3%A7"), 1);
    }
}

TEST(GerenciadorDocumentos, FalhasNaoMostramASenha) {
    LoopbackHttpServer peer;
    peer.Reply(500, "erro interno");
    peer.Reply(200, "EXCEPTION|EDuzoManException|Usuario ou senha invalidos");
    GerenciadorDocumentos g = configurado(peer);
    const QString senha = kSenha;
    const QByteArray senhaCodificada = CodificaUrl(kSenha);
    auto semSenha = [&](const QString& texto) {
        EXPECT_FALSE(texto.contains(senha)) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QString::fromLatin1(senhaCodificada))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QLatin1String("ManagerAPIWeb="))) << texto.toStdString();
    };
    try {
        g.Get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        ADD_FAILURE();
    } catch (const net::HttpError& e) {
        EXPECT_EQ(e.Kind(), net::HttpErrorKind::Status);
        semSenha(e.Message());
    }
    const QString resposta = g.Get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
    try {
        g.validaException(resposta);
        ADD_FAILURE();
    } catch (const ErroManager& e) {
        EXPECT_EQ(e.Message(), u"EDuzoManException Usuario ou senha invalidos");
        EXPECT_EQ(e.Classe(), u"EDuzoManException");
    }

    Parametros p;
    p.define("EDOC_PORTA", QString::number(LoopbackHttpServer::ClosedPort()));
    p.ds.Post();
    g.configurarParametrosEDoc(p.ds, QVariant());
    try {
        g.Post(QStringLiteral("/ManagerAPIWeb/nfe/envia"),
               {{QStringLiteral("arquivo"), QStringLiteral("x")}});
        ADD_FAILURE();
    } catch (const net::HttpError& e) {
        EXPECT_EQ(e.Kind(), net::HttpErrorKind::Refused);
        semSenha(e.Message());
    }
}

TEST(GerenciadorDocumentos, EnderecosDevolvidosSoNoProprioServidor) {
    Parametros p;
    GerenciadorDocumentos g;
    g.configurarParametrosEDoc(p.ds, QVariant());
    const struct {
        const char* url;
        bool aceito;
    } casos[] = {
        {"http://127.0.0.1:8080/ManagerAPIWeb/pdf/1.pdf", true},
        {"https://127.0.0.1/arquivos/danfe.pdf", true},
        {"HTTP://127.0.0.1:9999/x.pdf", true},
        {"http://10.0.0.5:8080/x.pdf", false},
        {"http://127.0.0.1.evil.example/x.pdf", false},
        {"http://127.0.0.1@evil.example/x.pdf", false},
        {"http://usuario:senha@127.0.0.1/x.pdf", false},
        {"ftp://127.0.0.1/x.pdf", false},
        {"file:///etc/passwd", false},
        {"\\\\127.0.0.1\\share\\x.pdf", false},
        {"/ManagerAPIWeb/x.pdf", false},
        {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(g.EnderecoDoManager(QString::fromLatin1(c.url)), c.aceito) << c.url;
}

TEST(GerenciadorDocumentos, BaixaSoUmPdfDoProprioServidor) {
    LoopbackHttpServer peer;
    peer.Reply(200, "%PDF-1.4\n%...");
    peer.Reply(200, "<html>não é um pdf</html>");
    const GerenciadorDocumentos g = configurado(peer);
    EXPECT_EQ(g.BaixaPdf(peer.Url() + QStringLiteral("/ManagerAPIWeb/pdf/1")), "%PDF-1.4\n%...");
    EXPECT_THROW(g.BaixaPdf(peer.Url() + QStringLiteral("/ManagerAPIWeb/pdf/2")), core::Exception);
    // Another host is refused before anything is asked.
    EXPECT_THROW(g.BaixaPdf(QStringLiteral("http://localhost:%1/x.pdf").arg(peer.Port())), core::Exception);
    EXPECT_EQ(peer.RequestCount(), 2);
}
