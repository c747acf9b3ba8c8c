// The CT-e text built from the database: a 3.00 and a 4.00 CT-e against their golden files, byte
// for byte, and the rules per layout of the groups, the header, the hash and the batch block.
#include "FixtureCTe.h"
#include "FixtureNFe.h"

#include "edocs/tx2/ConsultasCTe.h"

#include "platform/core/Exception.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace edocs::tx2;
using namespace tx2test;

namespace {

// The markers of a text, in order.
QStringList marcadores(const QStringList& linhas) {
    QStringList m;
    // Data lines have the form name=value, so a line without '=' is taken as the opening or
    // closing of a group.
    for (const QString& l : linhas)
        if (!l.contains(QLatin1Char('=')))
            m.append(l);
    return m;
}

} // namespace

TEST_F(CTeTest, TextosIguaisAosArquivosDeReferencia) {
    // The two ids cover the two layouts, so a change meant for one of them shows up if it also
    // alters the other.
    for (const auto& [id, nome] : {std::pair{kCTe300, QStringLiteral("cte_300.tx2")},
                                   std::pair{kCTe400, QStringLiteral("cte_400.tx2")}}) {
        SCOPED_TRACE(nome.toStdString());
        // Compared as UTF-8 bytes, so line breaks and accented letters have to match the golden
        // file too.
        const QByteArray texto = TextoDasLinhas(MontaCTe(id)).toUtf8();
        // Written before the comparison, so the produced text is at hand when the two differ.
        GuardaProduzido(nome, texto);
        EXPECT_EQ(texto, Golden(nome));
        // The text is what was stored.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT arquivo_tx2 FROM xelpa_fis.cte WHERE id_cte = ") +
                         QString::number(id))
                      .toUtf8(),
                  texto);
    }
}

// Checks the header's lines against the list of known ids rather than against fixed values, so it
// holds whichever optional fields are present.
TEST_F(CTeTest, CabecalhoNaOrdemDoLayoutEChaveDoDocumento) {
    TCTe cte;
    cte.id_cte = core::Chave(kCTe400);
    montarTX2CTe(cte, Db());
    EXPECT_EQ(cte.chave_acesso, QStringLiteral("41260311222333000181570010000004571000004574"));
    const QStringList cabecalho = Bloco(cte.CTe, QStringLiteral("CTe"));
    ASSERT_FALSE(cabecalho.isEmpty());
    EXPECT_EQ(cte.CTe.first(), QStringLiteral("incluirCTe"));
    // Every header line is a header id, in the ids' order.
    int anterior = -1;
    for (const QString& linha : cabecalho) {
        // The part before the '=' is looked up in the list. An unknown name gives -1 and stops the
        // test with the offending line.
        const int posicao = int(IdsCabecalhoCTe().indexOf(linha.section(QLatin1Char('='), 0, 0)));
        ASSERT_GE(posicao, 0) << linha.toStdString();
        // Strictly greater, so an id written twice fails as well as one out of order.
        EXPECT_GT(posicao, anterior) << linha.toStdString();
        anterior = posicao;
    }
    // Pins the size of the list itself: adding or removing an id has to be reflected here.
    EXPECT_EQ(IdsCabecalhoCTe().size(), 220);
}

TEST_F(CTeTest, GruposAusentesNaoEscrevemMarcadores) {
    // Layout 4.00 with insurance and toll rows (older layouts only) and without vehicles.
    Sql(QStringLiteral("DELETE FROM xelpa_fis.cte_veiculo WHERE id_cte = 890002"));
    // Only the group markers are compared, in sequence. Insurance, toll, vehicle and driver groups
    // must leave no trace, not even an empty pair of opening and closing lines.
    const QStringList m = marcadores(MontaCTe(kCTe400));
    EXPECT_EQ(m, (QStringList{"incluirCTe", "salvarCTe", "incluirInfNFe", "salvarInfNFe", "incluirInfNFe",
                              "salvarInfNFe", "incluirInfNF", "salvarInfNF", "incluirComp", "salvarComp",
                              "incluirinfQ", "salvarinfQ", "incluirinfQ", "salvarinfQ", "incluirObsCont",
                              "salvarObsCont"}));
}

// In 3.00 the two plates and the driver become three ObsCont groups, the plates first, and the
// veic and moto groups are not written.
TEST_F(CTeTest, VeiculosEMotoristaEm300SaoObservacoes) {
    const QStringList linhas = MontaCTe(kCTe300);
    EXPECT_EQ(Conta(linhas, QStringLiteral("incluirObsCont")), 3);
    EXPECT_EQ(Bloco(linhas, QStringLiteral("ObsCont"), 0),
              (QStringList{"xCampo_89=PLACA", "xTexto_90=ABC1D23"}));
    EXPECT_EQ(Bloco(linhas, QStringLiteral("ObsCont"), 1),
              (QStringList{"xCampo_89=PLACA", "xTexto_90=XYZ9K88"}));
    EXPECT_EQ(Bloco(linhas, QStringLiteral("ObsCont"), 2),
              (QStringList{"xCampo_89=MOTORISTA", "xTexto_90=João da Estrada"}));
    EXPECT_EQ(Conta(linhas, QStringLiteral("incluirveic")), 0);
    EXPECT_EQ(Conta(linhas, QStringLiteral("incluirmoto")), 0);
}

TEST_F(CTeTest, LayoutAntigoComVeiculosSeguroEValePedagio) {
    // The 4.00 document is turned into a 2.00 one by its version column alone, so the same rows
    // now come out through the older groups.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET versao_modal = '2.00' WHERE id_cte = 890002"));
    // The values are stored short or punctuated to show how they are normalised: renavam 5566 is
    // padded to nine digits (000005566), RNTRC 4455 to eight (00004455), and the CNPJ and state
    // registration lose their punctuation. Weights and wheel type are left out and come out as
    // zeros.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.cte_veiculo (id_cte, renavam, placa_veiculo, tipo_proprietario, "
        "tipo_pessoa_proprietario, proprietario_cpf_cnpj, rntrc_proprietario, proprietario_nome, "
        "proprietario_ie, uf, uf_proprietario) VALUES (890002, '5566', 'TER3C33', 'T', 'J', "
        "'55.666.777/0001-88', '4455', 'Agregado Ltda', '12.345.678-9', 'PR', 'SC')"));
    const QStringList linhas = MontaCTe(kCTe400);
    EXPECT_EQ(Bloco(linhas, QStringLiteral("CTe")).first(), QStringLiteral("versao_2=2.00"));
    EXPECT_EQ(Bloco(linhas, QStringLiteral("seg")),
              (QStringList{"respSeg_299=4", "xSeg_300=SEGURADORA TESTE", "nApol_301=AP-100", "nAver_302=0099",
                           "vCarga_675=120400.00"}));
    EXPECT_EQ(
        Bloco(linhas, QStringLiteral("valePed")),
        (QStringList{"CNPJForn_1002=01234567000101", "nCompra_1003=VP-77", "CNPJPg_1004=22333444000105"}));
    // The vehicle of a wheel type set (tpVeic 0) follows the one without (tpVeic 1).
    EXPECT_EQ(Bloco(linhas, QStringLiteral("veic"), 0),
              (QStringList{"renavam_333=000005566", "placa_334=TER3C33", "tara_335=0", "capKG_336=0",
                           "capM3_337=0", "tpProp_338=T", "tpVeic_339=1", "tpRod_340=00", "tpCar_341=00",
                           "uf_342=PR", "CNPJ_345=55666777000188", "RNTRC_346=00004455",
                           "xNome_347=Agregado Ltda", "IE_348=123456789", "UF_349=SC", "tpProp_350=2"}));
    // The plate is the second line of the group, after the renavam, so at(1) identifies the
    // vehicle.
    EXPECT_EQ(Bloco(linhas, QStringLiteral("veic"), 1).at(1), QStringLiteral("placa_334=QWE4R56"));
    EXPECT_EQ(Bloco(linhas, QStringLiteral("moto")),
              (QStringList{"xNome_354=Maria Rodovia", "CPF_355=98765432100"}));
    // In this layout the vehicles and the driver have groups of their own, so they must not be
    // repeated as observations.
    EXPECT_EQ(Conta(linhas, QStringLiteral("incluirObsCont")), 0);
}

// In the test environment the 3.00 layout replaces the name in xNome_202 with the fixed phrase,
// while 4.00 keeps the party's own. The company's parameter decides the environment, so the last
// step changes it to 1 and builds the 3.00 document again.
TEST_F(CTeTest, NomesEmHomologacaoPorLayout) {
    const QString homologacao = QStringLiteral("CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    const QStringList h400 = Bloco(MontaCTe(kCTe400), QStringLiteral("CTe"));
    EXPECT_TRUE(h400.contains(QStringLiteral("xNome_202=Frigorífico Remetente S.A.")));
    const QStringList h300 = Bloco(MontaCTe(kCTe300), QStringLiteral("CTe"));
    EXPECT_TRUE(h300.contains(QStringLiteral("xNome_202=") + homologacao));
    // In production every party has its own name.
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.parametros SET identificacao_ambiente_nfe = 1 WHERE codigo_empresa = 8811"));
    EXPECT_TRUE(Bloco(MontaCTe(kCTe300), QStringLiteral("CTe"))
                    .contains(QStringLiteral("xNome_202=Supermercado Destino Ltda")));
}

TEST_F(CTeTest, HashDoResponsavelTecnicoSoQuandoAEmpresaEnvia) {
    // First build with the parameter as the fixture leaves it: neither of the two lines may
    // appear, not even empty.
    const QStringList sem = Bloco(MontaCTe(kCTe400), QStringLiteral("CTe"));
    for (const QString& l : sem)
        EXPECT_FALSE(l.startsWith(u"idCSRT_475") || l.startsWith(u"hashCSRT_476")) << l.toStdString();

    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.parametros SET envia_hash_resp_tecnico = 1 WHERE codigo_empresa = 8811"));
    const QStringList com = Bloco(MontaCTe(kCTe400), QStringLiteral("CTe"));
    // The expected value is the SHA-1 of the responsible party's code followed directly by the
    // 44-digit access key. Base64 is applied to the 20 raw bytes, not to their hexadecimal text,
    // which gives 28 characters.
    const QByteArray esperado =
        QCryptographicHash::hash(
            "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO41260311222333000181570010000004571000004574",
            QCryptographicHash::Sha1)
            .toBase64();
    // Guards the access to the second line from the end, which would be out of range in a shorter
    // header.
    ASSERT_GE(com.size(), 2);
    EXPECT_EQ(com.at(com.size() - 2), QStringLiteral("idCSRT_475=7"));
    EXPECT_EQ(com.last(), QStringLiteral("hashCSRT_476=") + QString::fromLatin1(esperado));
}

// Adds a third previous document, from another issuer, and expects it inside the block that is
// already there.
TEST_F(CTeTest, DocumentosAnterioresDeDoisEmissoresNumSoBloco) {
    Sql(QStringLiteral("INSERT INTO xelpa_ven.entidade (id_entidade, nome, cpf_cnpj, uf) VALUES "
                       "(890105, 'Outra Anterior', '55.666.777/0001-88', 'SC')"));
    // The digits of this key after the state and the year and month are 55666777000188, the CNPJ
    // of the entity inserted above.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.cte_docanterior (id_cte, chave_acesso) VALUES "
                       "(890001, '42260255666777000188570010000000011000000017')"));
    const QStringList linhas = MontaCTe(kCTe300);
    EXPECT_EQ(Conta(linhas, QStringLiteral("incluiremiDocAnt")), 1);
    EXPECT_EQ(Conta(linhas, QStringLiteral("incluiridDocAntEle")), 3);
    const QStringList emi = Bloco(linhas, QStringLiteral("emiDocAnt"));
    // The block's heading still names the fixture's own issuer; the second one adds a document but
    // no heading.
    EXPECT_EQ(emi.mid(0, 4), (QStringList{"CNPJ_284=44555666000170", "IE_286=123456789", "UF_287=SP",
                                          "xNome_288=Expresso Anterior Ltda"}));
    // The block ends on the closing line of a nested document, so the documents are inside it and
    // not after it.
    EXPECT_EQ(emi.last(), QStringLiteral("salvaridDocAntEle"));
}

// The complemented keys come from two places: the complement's own row and the column of the CT-e.
// Each gives an infCTeComp group, with a different tag.
TEST_F(CTeTest, ComplementoEm400TemUmBlocoDaChaveComplementada) {
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET tipo_cte = 1, chave_cte_complementado = "
                       "'41260311222333000181570010000004001000004001' WHERE id_cte = 890002"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.cte_complemento (id_cte_complemento, id_cte, chave_acesso_complementado) "
        "VALUES (890601, 890002, '41260311222333000181570010000003991000003995')"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.cte_complemento_componente (id_cte_complemento, nome, valor) VALUES "
        "(890601, 'Diferença de frete', 120.5)"));
    const QStringList linhas = MontaCTe(kCTe400);
    const QStringList m = marcadores(linhas);
    // mid(2) skips the header's opening and closing markers. What remains shows that a complement
    // carries none of the usual groups for cargo or invoices.
    EXPECT_EQ(m.mid(2), (QStringList{"incluirinfCTeComp", "salvarinfCTeComp", "incluircompComp",
                                     "salvarcompComp", "incluirinfCTeComp", "salvarinfCTeComp"}));
    // The key from the complement's row comes first, as chave_467, followed by its components. The
    // CT-e's own column closes the text as chCTE_1414.
    EXPECT_EQ(Bloco(linhas, QStringLiteral("infCTeComp"), 0),
              QStringList{"chave_467=41260311222333000181570010000003991000003995"});
    EXPECT_EQ(Bloco(linhas, QStringLiteral("compComp")),
              (QStringList{"xNome_471=Diferença de frete", "vComp_472=120.50"}));
    EXPECT_EQ(Bloco(linhas, QStringLiteral("infCTeComp"), 1),
              QStringList{"chCTE_1414=41260311222333000181570010000004001000004001"});
}

TEST_F(CTeTest, SemChaveRecusaENaoGuarda) {
    // The old text serves as a marker: if the build stored anything before refusing, it would be
    // gone.
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.cte SET chave_acesso = NULL, arquivo_tx2 = 'antigo' WHERE id_cte = 890002"));
    TCTe cte;
    cte.id_cte = core::Chave(kCTe400);
    // A try block is used because the message matters as well as the exception. FAIL ends the test
    // if the build returns normally.
    try {
        montarTX2CTe(cte, Db());
        FAIL() << "sem exceção";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT arquivo_tx2 FROM xelpa_fis.cte WHERE id_cte = 890002")),
              QStringLiteral("antigo"));
}

TEST_F(CTeTest, EmailDoTomadorOuAvisoEmVermelho) {
    // The payer's two addresses share one line, joined by a comma, and it is the last line of the
    // text.
    EXPECT_EQ(MontaCTe(kCTe400).last(),
              QStringLiteral("emaildestinatario=cte@remetente.com.br,fiscal@remetente.com.br"));
    EXPECT_TRUE(log.isEmpty());
    // Changes the payer to the recipient, who has no address for this purpose. The document is
    // still built, without the e-mail line, and the log explains why.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET tomador_papel = 3 WHERE id_cte = 890002"));
    EXPECT_FALSE(MontaCTe(kCTe400).last().startsWith(u"emaildestinatario="));
    // Three lines are expected, the last one naming the party by id and name. The count is
    // asserted because first() and last() need a list that is not empty.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log.first(), QStringLiteral("[vermelho] Email não enviado ao Destinatario"));
    EXPECT_TRUE(log.last().contains(u"890103 - Supermercado Destino Ltda"));
}

TEST_F(CTeTest, LoteAntesDe400) {
    // setval marks 16 as already used, so the next number drawn is 17.
    Sql(QStringLiteral("SELECT setval('xelpa_fis.sq_cte_numero_lote', 16)"));
    TextoTX2 lote;
    // This overload takes the layout as text; the one used further down takes a company number and
    // goes by that company's layout.
    EXPECT_EQ(montarLoteCTe(lote, Db(), QStringLiteral("3.00")), 17.0);
    EXPECT_EQ(lote.Linhas(), (QStringList{"incluirenviCTe", "idLote=17", "versao=3.00", "salvarenviCTe"}));
    // 4.00 sends every CT-e on its own: a number, no batch block.
    TextoTX2 semLote;
    // The number 18 shows that the sequence advances even when no batch block is written.
    EXPECT_EQ(montarLoteCTe(semLote, Db(), qint64(8811)), 18.0);
    EXPECT_TRUE(semLote.Vazio());
}

TEST_F(CTeTest, GuardarNuncaLevanta) {
    // A store the database refuses leaves the old text, and the caller's transaction goes on.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET arquivo_tx2 = 'antigo' WHERE id_cte = 890002"));
    // The function lives in the session's temporary schema, so it must be called with the pg_temp
    // prefix and vanishes with the session.
    Sql(QStringLiteral("CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN RAISE EXCEPTION 'recusado'; END $$"));
    // The trigger fires on updates that name arquivo_tx2, so it has to be created after the update
    // that stores 'antigo'; otherwise that one would be refused too.
    Sql(QStringLiteral("CREATE TRIGGER recusa_tx2 BEFORE UPDATE OF arquivo_tx2 ON xelpa_fis.cte "
                       "FOR EACH ROW EXECUTE FUNCTION pg_temp.recusa()"));
    TCTe cte;
    cte.id_cte = core::Chave(kCTe400);
    // The text is filled by hand, so the test reaches the storing step without going through the
    // build.
    cte.CTe = QStringList{QStringLiteral("novo")};
    EXPECT_NO_THROW(salvarTX2CTe(Db(), cte));
    // PostgreSQL refuses further statements in a transaction left in error. That this query runs
    // at all shows that the failure was contained inside the call.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT arquivo_tx2 FROM xelpa_fis.cte WHERE id_cte = 890002")),
              QStringLiteral("antigo"));
}
