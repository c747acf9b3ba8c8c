// The RPS text of a service invoice built from the database: the general layout and the municipal
// template against their golden files byte for byte, the layout picked by the company's city in
// any case, the instalment blocks of one title against three, the printing data without a title,
// and the printer line's rule.
#include "edocs_nfse/FixtureNFSe.h"

#include "edocs/tx2/MontaRPS.h"
#include "edocs/tx2/TextoTX2.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

using namespace edocs::tx2;
using namespace nfsetest;

namespace {

class RPSTest : public NFSeTest {
protected:
    // The batch of one invoice as the console sends it, for the company's city as stored.
    QByteArray Lote(qint64 nota, const QString& cidade, const QString& impressora = QString()) {
        QStringList linhas = CabecalhoLoteNFSe(cidade);
        linhas += gerarNFSe(*db::Connection::Default(), core::Chave(nota), ContextoNFSe{cidade, impressora});
        return TextoDasLinhas(linhas).toUtf8();
    }
    QStringList Documento(qint64 nota, const QString& cidade) {
        return gerarNFSe(*db::Connection::Default(), core::Chave(nota), ContextoNFSe{cidade, QString()});
    }
};

} // namespace

TEST_F(RPSTest, LayoutGeralIgualAoArquivoDeReferencia) {
    const QByteArray texto = Lote(kNota, QStringLiteral("Ponta Grossa"), QStringLiteral("HP-FATURAMENTO"));
    GuardaProduzido(QStringLiteral("rps_geral.tx2"), texto);
    EXPECT_EQ(texto, Golden(QStringLiteral("rps_geral.tx2")));
    // The invoice keeps its own lines, without the batch header.
    const QString guardado = Scalar(
        QStringLiteral("SELECT arquivo_tx2 FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %1").arg(kNota));
    EXPECT_TRUE(guardado.startsWith(u"INCLUIRRPS\r\nNumeroRps=321\r\n"));
    EXPECT_TRUE(texto.endsWith(guardado.toUtf8()));
}

TEST_F(RPSTest, ModeloMunicipalIgualAoArquivoDeReferencia) {
    Cidade(QStringLiteral("LUNDERBY"));
    const QByteArray texto = Lote(kNotaParcelada, QStringLiteral("LUNDERBY"));
    GuardaProduzido(QStringLiteral("rps_municipal.tx2"), texto);
    EXPECT_EQ(texto, Golden(QStringLiteral("rps_municipal.tx2")));
}

TEST_F(RPSTest, ACidadeEscolheOModeloSemDistinguirMaiusculas) {
    Cidade(QStringLiteral("LUNDERBY"));
    const QStringList maiusculas = Documento(kNotaParcelada, QStringLiteral("LUNDERBY"));
    for (const char* cidade : {"Lunderby", " lunderby "}) {
        Cidade(QString::fromLatin1(cidade).trimmed());
        EXPECT_EQ(Documento(kNotaParcelada, QString::fromLatin1(cidade)), maiusculas) << cidade;
        const QStringList cabecalho = CabecalhoLoteNFSe(QString::fromLatin1(cidade));
        EXPECT_EQ(cabecalho,
                  (QStringList{QStringLiteral("formato=tx2"), QStringLiteral("nomecidade=") + cidade}));
    }
    EXPECT_TRUE(maiusculas.contains(QStringLiteral("Numerort=322")));
    EXPECT_EQ(CabecalhoLoteNFSe(QStringLiteral("Ponta Grossa")),
              (QStringList{QStringLiteral("formato=tx2"), QStringLiteral("padrao=TecnoNFSe"),
                           QStringLiteral("nomecidade=Ponta Grossa")}));
}

TEST_F(RPSTest, UmTituloContraTresTitulos) {
    Cidade(QStringLiteral("LUNDERBY"));
    const QStringList um = Documento(kNota, QStringLiteral("LUNDERBY"));
    EXPECT_FALSE(um.contains(QStringLiteral("INCLUIRFATURA")));
    const TextoTX2 doUm = [&] {
        TextoTX2 t;
        t.Acrescenta(um);
        return t;
    }();
    EXPECT_TRUE(
        doUm.ValorDoCampo(QStringLiteral("DADOSIMPRESSAO")).contains(u"|DataVencimentoFatura=30/06/2024|"));
    EXPECT_EQ(um.count(QStringLiteral("INCLUIRSERVICO")), 2);
    // The service blocks follow the items' service order: the maintenance first.
    EXPECT_LT(um.indexOf(QStringLiteral("Descricao=MANUTENCAO PREVENTIVA")),
              um.indexOf(QStringLiteral("Descricao=CONSULTORIA TECNICA")));

    const QStringList tres = Documento(kNotaParcelada, QStringLiteral("LUNDERBY"));
    EXPECT_EQ(tres.count(QStringLiteral("INCLUIRFATURA")), 3);
    EXPECT_EQ(tres.count(QStringLiteral("SALVARFATURA")), 3);
    TextoTX2 doTres;
    doTres.Acrescenta(tres);
    EXPECT_TRUE(
        doTres.ValorDoCampo(QStringLiteral("DADOSIMPRESSAO")).contains(u"|DataVencimentoFatura=Parcelado|"));
    // The instalment blocks come after the RPS block, before the services.
    EXPECT_LT(tres.indexOf(QStringLiteral("SALVARRPS")), tres.indexOf(QStringLiteral("INCLUIRFATURA")));
    EXPECT_LT(tres.lastIndexOf(QStringLiteral("SALVARFATURA")),
              tres.indexOf(QStringLiteral("INCLUIRSERVICO")));
}

TEST_F(RPSTest, SemTituloOsDadosDeImpressaoFicamDeFora) {
    Sql(QStringLiteral(
        "DELETE FROM xelpa_fin.relacionamento_titulo_receber WHERE sequencial_nota_saida = 995101"));
    TextoTX2 geral;
    geral.Acrescenta(Documento(kNota, QStringLiteral("Ponta Grossa")));
    EXPECT_EQ(geral.ValorDoCampo(QStringLiteral("dadosimpressao")),
              u"|Observacao=Servico prestado em maio. Contrato 12/2024");

    Cidade(QStringLiteral("LUNDERBY"));
    TextoTX2 municipal;
    municipal.Acrescenta(Documento(kNota, QStringLiteral("LUNDERBY")));
    EXPECT_EQ(municipal.IndiceDoCampo(QStringLiteral("DADOSIMPRESSAO")), -1);
    EXPECT_EQ(municipal.Linhas().count(QStringLiteral("INCLUIRFATURA")), 0);
}

TEST(ImpressoraNFSe, RegraDaPreferencia) {
    const struct {
        bool preferencia;
        int flag;
        bool primeira;
        const char* esperado; // nullptr: no printer line
    } casos[] = {{false, 1, false, nullptr}, {true, 0, false, nullptr}, {true, 1, true, nullptr},
                 {true, 1, false, "HP"},     {true, 2, true, "HP"},     {true, 2, false, "HP"}};
    for (const auto& c : casos) {
        const QString r =
            impressoraNFSeDaPreferencia(c.preferencia, c.flag, QStringLiteral("HP"), c.primeira);
        EXPECT_EQ(r.isNull(), c.esperado == nullptr) << c.preferencia << c.flag << c.primeira;
        if (c.esperado) {
            EXPECT_EQ(r, QString::fromLatin1(c.esperado));
        }
    }
}
