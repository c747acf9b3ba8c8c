// The two older importer screens over the public samples, driven as a clerk would (pictures in the
// test output): what each kind of document shows and hides, the dates and the fill-in notice, the
// automatic entry tax switch following the entry date, the order list's clear button; and the DANFE
// preview against a loopback document manager, with the answers it refuses.

#include "AberturasDesktop.h"
#include "FonteAnteriorTeste.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TNumEdit.h"
#include "support/FormDriver.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/shared/PreviaDanfe.h"

#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace xml_import;
using namespace xml_import_teste;
using xelpa::TF_Nota_Entrada_DE_PARA_Produtos;
using xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo;

namespace {

class TelaAnterior : public ::testing::Test {
protected:
    TelaAnterior() {
        fonte.Parte("58716523000119", 8, "FIMATEC TEXTIL LTDA");
        fonte.Parte("84613439000180", 7, "DISTRIBUIDORA DO SUL LTDA");
        fonte.Parte("06145774000197", 11, "INVIOSEG SEGURANCA PRIVADA LTDA");
        fonte.Parte("79569018000169", 9, "TRANSPORTES DEMONSTRACAO LTDA");
    }
    // Shown as on a clerk's screen; the header load runs on the show.
    void Mostra(xelpa::TelaImportadorAnterior& tela, const QByteArray& xml, const QString& especie) {
        tela.Importador().CodigoEmpresa = core::Chave(1);
        tela.Importador().nEspecie = especie;
        tela.ExecutaWS(xml, especie);
        tela.setWindowState(Qt::WindowNoState);
        tela.resize(1366, 768);
        testsupport::MostraAtiva(tela);
    }
    // Two mapped rows, so that the picture shows the grid's masks.
    static void Itens(db::MemDataSet& itens) {
        const struct {
            const char* de;
            const char* descricao;
            const char* qtde;
            const char* unitario;
            const char* valor;
        } linhas[] = {{"2470BCB90", "DELFOS SND TINTO COM AMACIANTE", "46.48", "19.00", "883.12"},
                      {"2470BCB91", "MALHA PENTEADA 30/1", "1250.5", "7.35", "9191.18"}};
        for (const auto& l : linhas) {
            itens.Append();
            itens.FieldByName(QStringLiteral("ProdutoDe")).SetAsString(QLatin1String(l.de));
            itens.FieldByName(QStringLiteral("ProdutoDescricao")).SetAsString(QLatin1String(l.descricao));
            itens.FieldByName(QStringLiteral("ProdutoQtde")).SetAsBCD(D(l.qtde));
            itens.FieldByName(QStringLiteral("UnidadeMedida")).SetAsString(QStringLiteral("KG"));
            itens.FieldByName(QStringLiteral("ProdutoUnitario")).SetAsBCD(D(l.unitario));
            itens.FieldByName(QStringLiteral("ProdutoValor")).SetAsBCD(D(l.valor));
            itens.FieldByName(QStringLiteral("CfopDe")).SetAsString(QStringLiteral("5122"));
            itens.FieldByName(QStringLiteral("IcmsDe")).SetAsString(QStringLiteral("000"));
            itens.FieldByName(QStringLiteral("IpiDe")).SetAsString(QStringLiteral("52"));
            itens.FieldByName(QStringLiteral("CofinsDe")).SetAsString(QStringLiteral("01"));
            itens.Post();
        }
    }
    FonteTeste fonte;
    FonteAnteriorTeste anterior;
    ui::ScriptedDialogs dialogs;
};

} // namespace

// The first generation over the public NF-e 2.00: dated by dEmi and locked, the order list, the
// DANFE and the ordered items' page shown, the CT-e's groups hidden.
TEST_F(TelaAnterior, PrimeiraGeracaoNFe) {
    TF_Nota_Entrada_DE_PARA_Produtos tela(nullptr, &fonte, &anterior);
    EXPECT_EQ(xelpa::F_Nota_Entrada_DE_PARA_Produtos, &tela);
    EXPECT_EQ(tela.windowTitle(), "Importação de XML");
    Itens(tela.Importador().RxMemoryData);
    Mostra(tela, Fixture("35101158716523000119550010000000011003000000-nfeSigned.xml"),
           QStringLiteral("NFE"));
    EXPECT_EQ(tela.L_Remetente->text(), "FIMATEC TEXTIL LTDA");
    EXPECT_EQ(tela.L_Documento->text(), "1");
    EXPECT_EQ(tela.L_Valor->text(), "833,12");
    EXPECT_EQ(tela.edt_DataEmi->date(), QDate(2010, 11, 2));
    EXPECT_FALSE(tela.edt_DataEmi->isEnabled());
    EXPECT_TRUE(tela.edt_Data->hasFocus());
    for (QWidget* w : std::initializer_list<QWidget*>{tela.Memo_OrdemCompra, tela.B_OrdemCompra,
                                                      tela.B_LimpaOC, tela.btnPreview, tela.Label2})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(tela.grpDocReferenciados->isVisible());
    EXPECT_FALSE(tela.pTituloPagar->isVisible());
    EXPECT_TRUE(tela.pgcItens->isTabVisible(tela.pgcItens->indexOf(tela.tsItensCompra)));
    EXPECT_EQ(tela.pgcItens->height(), 347);
    EXPECT_EQ(tela.cxGrid2->model()->rowCount(), 1);
    EXPECT_TRUE(tela.Importador().RxMemoryData.IsEmpty()); // items come with the entry category
    Itens(tela.Importador().RxMemoryData);
    EXPECT_TRUE(testsupport::SavePicture(tela, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_g1_nfe_1366x768.png")));
}

// The first generation over the public CT-e 1.04: the payables' buttons and the transported
// documents instead of the order list; a shorter item area and no ordered items' page.
TEST_F(TelaAnterior, PrimeiraGeracaoCTe) {
    TF_Nota_Entrada_DE_PARA_Produtos tela(nullptr, &fonte, &anterior);
    QByteArray xml = CTeAnterior(
        QStringLiteral("1.04"), QStringLiteral("<toma03><toma>0</toma></toma03>"),
        QStringLiteral("<infNF><mod>04</mod><serie>1</serie><nDoc>311</nDoc><dEmi>2016-03-08</dEmi>"
                       "<vNF>2350.00</vNF></infNF><infNF><mod>1</mod><serie>2</serie><nDoc>1544</nDoc>"
                       "<dEmi>2016-03-09</dEmi><vNF>120.40</vNF></infNF>"),
        QStringLiteral("<cobr><fat><nFat>1003</nFat><vOrig>150.00</vOrig></fat></cobr>"));
    Mostra(tela, xml, QStringLiteral("CTE"));
    EXPECT_EQ(tela.L_Documento->text(), "1003");
    EXPECT_EQ(tela.L_Valor->text(), "150,00");
    EXPECT_FALSE(tela.btnPreview->isVisible());
    EXPECT_FALSE(tela.Memo_OrdemCompra->isVisible());
    EXPECT_TRUE(tela.grpDocReferenciados->isVisible());
    EXPECT_TRUE(tela.pTituloPagar->isVisible());
    EXPECT_TRUE(tela.sbInserirTitulo->isEnabled());
    EXPECT_FALSE(tela.pgcItens->isTabVisible(tela.pgcItens->indexOf(tela.tsItensCompra)));
    EXPECT_EQ(tela.pgcItens->height(), 135);
    EXPECT_EQ(tela.cxGrid3->model()->rowCount(), 2);
    EXPECT_EQ(tela.cxGrid2->model()->rowCount(), 1);
    EXPECT_TRUE(testsupport::SavePicture(tela, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_g1_cte_1366x768.png")));
}

// The second generation over the public NF-e 3.10: the fill-in notice until an entry date and a
// category are typed; the rules button follows the entry date against the start of automatic entry
// taxes; the order list's clear button.
TEST_F(TelaAnterior, SegundaGeracaoNFe) {
    anterior.inicioImpostos = QDate(2026, 7, 1);
    TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo tela(nullptr, &fonte, &anterior);
    EXPECT_EQ(tela.windowTitle(), "Importação de XML CTe 2.00 e NFe 3.10");
    EXPECT_EQ(tela.B_Grava->text(), "&Importar");
    Mostra(tela, Fixture("11101284613439000180550010000004881093997017-nfeProt.xml"), QStringLiteral("NFE"));
    EXPECT_EQ(tela.L_Remetente->text(), "DISTRIBUIDORA DO SUL LTDA");
    EXPECT_EQ(tela.L_Valor->text(), "540,00");
    EXPECT_EQ(tela.edt_DataEmi->date(), QDate(2014, 2, 2));
    EXPECT_TRUE(tela.lbPreenchimento->isVisible());
    EXPECT_FALSE(tela.btnVisualizaRegrasImpostos->isVisible()); // no entry date yet
    EXPECT_FALSE(tela.GBDistribuicao->isVisible());
    EXPECT_EQ(tela.cxGrid1->height(), 262);

    tela.edt_Data->setFocus();
    tela.edt_Data->setDate(QDate(2026, 7, 1));
    EXPECT_TRUE(tela.btnVisualizaRegrasImpostos->isVisible());
    EXPECT_TRUE(tela.lbPreenchimento->isVisible()); // no category yet
    testsupport::Digita(tela, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("5"));
    EXPECT_FALSE(tela.lbPreenchimento->isVisible());
    testsupport::Digita(tela, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("0"));
    EXPECT_TRUE(tela.lbPreenchimento->isVisible());
    testsupport::Digita(tela, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("5"));
    tela.edt_Data->setDate(QDate(2026, 6, 30));
    EXPECT_FALSE(tela.btnVisualizaRegrasImpostos->isVisible());
    tela.edt_Data->setDate(QDate(2026, 7, 3));

    tela.Importador().Ordens().DefineMemo({QStringLiteral("2026/15"), QStringLiteral("2026/16")});
    EXPECT_EQ(tela.Memo_OrdemCompra->toPlainText(), "2026/15\n2026/16");
    Itens(tela.Importador().RxMemoryData);
    EXPECT_TRUE(testsupport::SavePicture(tela, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_g2_nfe_1366x768.png")));
    tela.B_LimpaOC->click();
    EXPECT_EQ(tela.Memo_OrdemCompra->toPlainText(), "");
    EXPECT_TRUE(tela.Importador().Ordens().Memo_OrdemCompra().isEmpty());
}

// The second generation over the public CT-e 2.00: its transported NF-e under infDoc, the payables'
// buttons, no order list.
TEST_F(TelaAnterior, SegundaGeracaoCTe) {
    TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo tela(nullptr, &fonte, &anterior);
    Mostra(tela, Fixture("cte-2.00-hom-prot-canc.xml"), QStringLiteral("CTE"));
    EXPECT_EQ(tela.L_Documento->text(), "1003");
    EXPECT_EQ(tela.L_Valor->text(), "110,00");
    EXPECT_EQ(tela.edt_DataEmi->date(), QDate(2016, 3, 10));
    EXPECT_FALSE(tela.btnPreview->isVisible());
    EXPECT_TRUE(tela.grpDocReferenciados->isVisible());
    EXPECT_TRUE(tela.pTituloPagar->isVisible());
    EXPECT_EQ(tela.cxGrid1->height(), 135);
    ASSERT_EQ(tela.cxGrid3->model()->rowCount(), 1);
    EXPECT_EQ(tela.Importador().RxMemoryDocRelacionados.FieldByName(QStringLiteral("chaveacesso")).AsString(),
              "41150806161494000172550010000001201354745483");
    EXPECT_TRUE(tela.cxGrid2->model()->rowCount() == 0); // its cobr holds dup only, no fat
    EXPECT_TRUE(testsupport::SavePicture(tela, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_g2_cte_1366x768.png")));
}

// The DANFE: the manager handed over is asked for the key's printout with its identification, the PDF
// it names on its own host is downloaded without it and opened.
TEST_F(TelaAnterior, DanfeDoGerenciador) {
    testsupport::LoopbackHttpServer servidor;
    const QByteArray pdf = "%PDF-1.4\n1 0 obj << >> endobj\n%%EOF\n";
    servidor.Handle([&](const testsupport::PeerRequest& r) -> testsupport::PeerReply {
        if (r.target.startsWith("/ManagerAPIWeb/nfe/imprime"))
            return {200, (servidor.Url() + QStringLiteral("/danfe/nota.pdf")).toUtf8(), {}, {}, false};
        return {200, pdf, {{"Content-Type", "application/pdf"}}, {}, false};
    });
    QTemporaryDir pasta;
    AbreArquivoDanfe aberto;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &aberto, "open");
    const QString chave = QStringLiteral("35101158716523000119550010000000011003000000");

    TF_Nota_Entrada_DE_PARA_Produtos tela(nullptr, &fonte, &anterior);
    tela.Importador().nChaveAcesso = chave;
    tela.gerenciadorDanfe = [&] {
        return GerenciadorDanfe{servidor.Url(), {{"Authorization", "Basic dXNlcjpzZWNyZXQ="}}};
    };
    tela.btnPreviewClick();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    const QList<testsupport::PeerRequest> pedidos = servidor.Requests();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].target, "/ManagerAPIWeb/nfe/imprime?ChaveNota=" + chave.toLatin1() + "&Url=1");
    EXPECT_EQ(pedidos[0].Header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
    EXPECT_EQ(pedidos[1].target, "/danfe/nota.pdf");
    EXPECT_EQ(pedidos[1].Header("Authorization"), ""); // the download carries no identification
    ASSERT_EQ(aberto.urls.size(), 1);
    const QString arquivo = aberto.urls.front().toLocalFile();
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(QFileInfo(arquivo).fileName().startsWith(chave));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), pdf);
    f.remove();
}

// What the manager may not make the preview fetch or open, and a key that is none: refused with a
// message, nothing written.
TEST_F(TelaAnterior, DanfeRecusado) {
    testsupport::LoopbackHttpServer servidor;
    QByteArray resposta;
    servidor.Handle([&](const testsupport::PeerRequest& r) -> testsupport::PeerReply {
        if (r.target.startsWith("/ManagerAPIWeb/nfe/imprime"))
            return {200, resposta, {}, {}, false};
        if (r.target == "/html")
            return {200, "<html>login</html>", {}, {}, false};
        return {200, "%PDF-1.4\n", {}, {}, false};
    });
    const QString porta = QString::number(servidor.Port());
    const struct {
        QString chave;
        QByteArray resposta;
        const char* mensagem;
    } casos[] = {
        {"35101158716523000119550010000000011003000000", "http://localhost:" + porta.toLatin1() + "/x.pdf",
         "não devolveu um endereço do DANFE no servidor 127.0.0.1"},
        {"35101158716523000119550010000000011003000000", "file:///etc/passwd", "não devolveu um endereço"},
        {"35101158716523000119550010000000011003000000", "ftp://127.0.0.1/x.pdf", "não devolveu um endereço"},
        {"35101158716523000119550010000000011003000000",
         "http://user@127.0.0.1:" + porta.toLatin1() + "/x.pdf", "não devolveu um endereço"},
        {"35101158716523000119550010000000011003000000", "http://127.0.0.1:" + porta.toLatin1() + "/html",
         "não é um PDF"},
        {"3510115871652300011955001000000001100300000", "", "não é válida para imprimir o DANFE"},
        {"3510115871652300011955001000000001100300000&x", "", "não é válida"},
        {"35101158716523000119550010000000011003000001", "", "não é válida"}, // its check digit is 0
    };
    QTemporaryDir pasta;
    for (const auto& c : casos) {
        resposta = c.resposta;
        PreviaDanfe previa({servidor.Url(), {}});
        previa.pasta = pasta.path();
        try {
            previa.Baixa(c.chave);
            ADD_FAILURE() << "taken: " << c.resposta.toStdString();
        } catch (const core::Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.mensagem))) << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
    // An error status of the manager reaches the caller as the HTTP error.
    servidor.Handle([](const testsupport::PeerRequest&) {
        return testsupport::PeerReply{500, "falha", {}, {}, false};
    });
    EXPECT_THROW(PreviaDanfe({servidor.Url(), {}})
                     .Baixa(QStringLiteral("35101158716523000119550010000000011003000000")),
                 net::HttpError);
}
