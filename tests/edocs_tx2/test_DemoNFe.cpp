// The demo's own NF-e (its outbound sales and the supply entries being typed) build into TX2
// blocks that the document-manager stand-in of ./run authorises.
#include "edocs/manager/CodificaUrl.h"
#include "edocs/manager/Rotas.h"
#include "edocs/standin/ManagerSimulado.h"
#include "edocs/tx2/MontaNFe.h"

#include "support/DemoFixture.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {
class DemoNFeTest : public registro::DemoTest {};
} // namespace

TEST_F(DemoNFeTest, NotasDaDemonstracaoAutorizadasPeloSubstituto) {
    db::Query notas(nullptr, &Db());
    // Picks visible notes in status 'D' that have at least one item. COALESCE keeps those with a
    // NULL ESPECIE, which a plain <> comparison would drop.
    notas.SQL().SetText(QStringLiteral(
        "SELECT N.ID_NOTA_FISCAL, N.TIPO_DOCUMENTO FROM XELPA_NFE.NOTA_FISCAL N "
        "WHERE N.SITUACAO = 'D' AND N.EMITENTE = 0 AND N.CODIGO_EMPRESA <= 3 AND N.VISUALIZAR = 1 "
        "AND EXISTS (SELECT 1 FROM XELPA_NFE.ITEM_NOTA I WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) "
        "AND COALESCE(N.ESPECIE, '') <> 'NFSE' ORDER BY N.ID_NOTA_FISCAL"));
    notas.Open();
    std::vector<QStringList> blocos;
    int saidas = 0;
    for (; !notas.Eof(); notas.Next()) {
        tx2::BlocoNFe nfe;
        nfe.id_nota = notas.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
        // TIPO_DOCUMENTO is 1 for an outbound note and 0 for an entry, so the sum counts the
        // outbound ones.
        saidas += notas.FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsInteger();
        tx2::montarTX2NFe(nfe, Db(), tx2::ContextoNFe{QStringLiteral("Homologação"), {}, {}, {}, {}});
        EXPECT_EQ(nfe.chave_acesso.size(), 44);
        blocos.push_back(nfe.NFe);
    }
    EXPECT_EQ(saidas, 3);
    // With exactly three outbound notes, a fourth block means that at least one entry was built
    // too.
    EXPECT_GE(blocos.size(), size_t(4));

    // Taken once and used three times: in the batch, in the expected answer and in the query's
    // filter.
    const qint64 numero = tx2::ProximoNumeroLote(Db());
    const QString lote = tx2::TextoDasLinhas(tx2::LinhasDoLote(numero, blocos));
    ManagerSimulado manager;
    const QByteArray cookie = "ManagerAPIWeb=cnpj=1&grupo=G&usuario=u&senha=s;";
    const RespostaSimulada envio =
        manager.Atende("POST", "/ManagerAPIWeb/nfe/envia",
                       "arquivo=" + CodificaUrl(lote, Codificacao::Formulario), "127.0.0.1", cookie);
    EXPECT_EQ(QString::fromUtf8(envio.corpo), QStringLiteral("OK|%1").arg(numero));
    // Each value is encoded on its own, so the '=' inside "lote=..." is not read as a separator of
    // the query string.
    const QByteArray consulta =
        "/ManagerAPIWeb/nfe/consulta?Campos=" +
        CodificaUrl(QString::fromLatin1(kCamposConsultaLote), Codificacao::Formulario) +
        "&Visao=" + CodificaUrl(Visao(Documento::NFe), Codificacao::Formulario) +
        "&Filtro=" + CodificaUrl(QStringLiteral("lote=%1").arg(numero), Codificacao::Formulario);
    // Skipping empty parts keeps a line break at the end of the answer from counting as a row.
    const QStringList linhas =
        QString::fromUtf8(manager.Atende("GET", consulta, {}, "127.0.0.1", cookie).corpo)
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Without this check an empty answer would pass, since the loop below would have nothing to
    // examine.
    ASSERT_EQ(linhas.size(), qsizetype(blocos.size()));
    for (const QString& linha : linhas)
        EXPECT_TRUE(linha.contains(u"|AUTORIZADA|")) << linha.toStdString();
}
