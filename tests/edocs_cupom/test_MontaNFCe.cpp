// The coupon's TX2 block against golden files, the lot numbers and the stored text.
#include "CupomTX2Fixture.h"

#include "edocs/cupom/MontaNFCe.h"
#include "edocs/tx2/TextoTX2.h"
#include "platform/core/Exception.h"

using namespace edocs::cupom;
using cupomteste::FitaGravada;
using cupomteste::MontaNFCeTest;

// Builds the TX2 lines of coupon 701 from the rows of the xelpa_pdv schema and holds them against
// golden files or a few picked lines. The tests configure a CupomEDoc; the build tests then call
// monta, which returns a TNFCe whose NFCe member is the ordered list of lines. Another case is set
// up by changing rows with SQL before monta runs, so the build must see the rows as they are at
// that call. The last test leaves the text aside and compares lot numbers only with each other.
TEST_F(MontaNFCeTest, TheWholeCouponBlock) {
    CupomEDoc edoc;
    configura(edoc);
    const TNFCe nfce = monta(edoc);
    confere(nfce, QStringLiteral("nfce_completa.tx2"));
    // The card brands by the operator's description, else the administrator's name.
    EXPECT_EQ(nfce.NFCe.filter(QStringLiteral("TBAND_YA06=")),
              (QStringList{QStringLiteral("TBAND_YA06=10"), QStringLiteral("TBAND_YA06=06")}));
    // The text is stored on the coupon as it was built.
    edoc.gravarTX2NFCe(nfce);
    // The column must equal the same lines joined by TextoDasLinhas, so storing may not reorder,
    // trim or rebuild them.
    EXPECT_EQ(Coluna("txt2", 701), edocs::tx2::TextoDasLinhas(nfce.NFCe));
}

TEST_F(MontaNFCeTest, AModel55CouponOfLayout310) {
    Sql(QStringLiteral("UPDATE xelpa_pdv.parametros SET versao_xml = '3.10'"));
    // Digits 21 and 22 of an access key carry the document model, so the key is changed together
    // with id_modelo_documento_efd; otherwise the two would disagree.
    Sql(QStringLiteral(
        "UPDATE xelpa_pdv.cupom SET id_modelo_documento_efd = 55, tipo_nota = 'NFE', chave_acesso = "
        "overlay(chave_acesso placing '55' from 21 for 2) WHERE id_cupom = 701"));
    CupomEDoc edoc;
    configura(edoc);
    const TNFCe nfce = monta(edoc, TTipoEnvioNFCe::TeNFE);
    confere(nfce, QStringLiteral("nfe_310.tx2"));
    // No payment parts, and the change after SALVAR.
    EXPECT_TRUE(nfce.NFCe.filter(QStringLiteral("PARTE=")).isEmpty());
    // Comparing the last two lines as a list pins their order as well as their presence.
    EXPECT_EQ(nfce.NFCe.mid(nfce.NFCe.size() - 2),
              (QStringList{QStringLiteral("SALVAR"), QStringLiteral("VALORTROCO=2.50")}));
}

TEST_F(MontaNFCeTest, ABlankEmailGivesNoLines) {
    CupomEDoc edoc;
    configura(edoc);
    // Both are SQL literals pasted into the statement as they stand, which is why the blank one
    // brings its own quotes.
    for (const char* email : {"NULL", "' '"}) {
        Sql(QStringLiteral("UPDATE xelpa_pdv.cupom SET email = %1 WHERE id_cupom = 701")
                .arg(QLatin1String(email)));
        const TNFCe nfce = monta(edoc);
        EXPECT_TRUE(nfce.NFCe.filter(QStringLiteral("Email")).isEmpty()) << email;
        EXPECT_TRUE(nfce.NFCe.filter(QStringLiteral("Assunto")).isEmpty()) << email;
    }
}

TEST_F(MontaNFCeTest, TheIntermediaryBeforeAndAfterItsNote) {
    CupomEDoc edoc;
    configura(edoc);
    // Not yet in force: the header's line goes and no YB part is written.
    Sql(QStringLiteral(
        "UPDATE xelpa_pdv.nota_tecnica_vigencia SET data_vigencia = localtimestamp + interval '30 days' "
        "WHERE codigo = '2020.006' AND versao = 1.00"));
    // Version 1.10 gets a past date while 1.00 of 2020.006 is still 30 days off, so the lines
    // missing below show that 1.10 does not bring them in.
    Sql(QStringLiteral(
        "UPDATE xelpa_pdv.nota_tecnica_vigencia SET data_vigencia = '2021-06-01' WHERE versao = 1.10"));
    TNFCe nfce = monta(edoc);
    EXPECT_EQ(nfce.NFCe.filter(QStringLiteral("INDINTERMED_B25C")), QStringList());
    EXPECT_EQ(nfce.NFCe.filter(QStringLiteral("YB")), QStringList());
    // An indicator that is no integer fails the build.
    Sql(QStringLiteral("UPDATE xelpa_pdv.nota_tecnica_vigencia SET data_vigencia = '2021-06-01'"));
    // The column has to become text first, or it could not hold 'S'.
    Sql(QStringLiteral(
        "ALTER TABLE xelpa_pdv.categoria_pedido ALTER COLUMN utiliza_intermediador TYPE varchar"));
    Sql(QStringLiteral("UPDATE xelpa_pdv.categoria_pedido SET utiliza_intermediador = 'S'"));
    EXPECT_THROW(monta(edoc), core::EConvertError);
}

TEST_F(MontaNFCeTest, PaymentCodes16To19BeforeTheirNoteAbortWithARedLine) {
    Sql(QStringLiteral("UPDATE xelpa_pdv.cupom_recebimento SET codigo_forma_pgto = '17', origem = 'M' "
                       "WHERE id_cupom = 701"));
    Sql(QStringLiteral("UPDATE xelpa_pdv.nota_tecnica_vigencia SET data_vigencia = '2099-01-01 00:00:00' "
                       "WHERE versao = 1.00"));
    CupomEDoc edoc;
    configura(edoc);
    FitaGravada fita;
    EXPECT_THROW(monta(edoc, TTipoEnvioNFCe::teNFCE, &fita), core::EAbort);
    // An assertion that stops the test, since at(0) below needs an entry.
    ASSERT_EQ(fita.linhas.size(), 1);
    EXPECT_EQ(fita.linhas.at(0),
              u"   Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a "
              u"partir do dia 01/01/2099 00:00:00 para o ambiente de Homologação.");
    EXPECT_EQ(fita.cores.at(0), CorFita::Falha);
}

TEST_F(MontaNFCeTest, TheLotNumbersOfEachKind) {
    CupomEDoc edoc;
    configura(edoc);
    const qint64 nfce = edoc.GerarNFCeNumeroLote(TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(edoc.GerarNFCeNumeroLote(TTipoEnvioNFCe::teNFCE), nfce + 1);
    // TeNFE and TeCFE draw from one sequence: if the first gets n, the second gets n + 1.
    const qint64 nfe = edoc.GerarNFCeNumeroLote(TTipoEnvioNFCe::TeNFE);
    EXPECT_EQ(edoc.GerarNFCeNumeroLote(TTipoEnvioNFCe::TeCFE), nfe + 1);
    // The two numbers drawn in between leave the teNFCE sequence alone, so it goes on at + 2.
    EXPECT_EQ(edoc.GerarNFCeNumeroLote(TTipoEnvioNFCe::teNFCE), nfce + 2);
}
