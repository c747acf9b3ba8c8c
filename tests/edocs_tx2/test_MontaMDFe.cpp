// The MDF-e built from the database: the whole text against its golden file, byte for byte, the
// rules of its blocks, the technical-note switches, the batch and the state writes.
#include "FixtureMDFe.h"
#include "FixtureNFe.h"

#include "platform/core/Exception.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace edocs::tx2;
using namespace tx2test;

namespace {
// Joins the lines so that a search can find part of a line. QStringList::contains matches whole
// elements only, so a check that a tag is absent whatever its value has to go through this text.
QString Texto(const QStringList& linhas) {
    return linhas.join(u'\n');
}
} // namespace

// Builds the same manifest twice, with the notes in force and then with none, and compares each
// text as UTF-8 bytes, so accents and line ends count as much as the fields. GuardaProduzido is
// called before each comparison, so it receives the text even when the comparison then fails.
TEST_F(MDFeTest, ManifestoCompletoIgualAoArquivoDeReferencia) {
    const QByteArray texto = TextoDasLinhas(Gera()).toUtf8();
    GuardaProduzido(QStringLiteral("mdfe_completo.tx2"), texto);
    EXPECT_EQ(texto, Golden(QStringLiteral("mdfe_completo.tx2")));
    // The column must hold the very bytes that Gera returned, so a reader of the table sees the
    // same manifest as the caller.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT arquivo_tx2 FROM xelpa_fis.mdfe WHERE id_mdfe = 885001")).toUtf8(),
        texto);

    // Without the notes in force the same manifest is the older layout's.
    Vigencia(QString());
    const QByteArray antigo = TextoDasLinhas(Gera()).toUtf8();
    GuardaProduzido(QStringLiteral("mdfe_sem_notas.tx2"), antigo);
    EXPECT_EQ(antigo, Golden(QStringLiteral("mdfe_sem_notas.tx2")));
}

// Three exact upper-case codes give 1, 2 and 3. NULL, an unknown code and the lower-case 'etc'
// leave the line out: there is no default value and no case folding.
TEST_F(MDFeTest, TipoDoTransportador) {
    // valor goes into the SQL as it stands, so text brings its own quotes and NULL stays bare. A
    // null linha means that the tag must not appear at all.
    const struct {
        const char* valor;
        const char* linha;
    } casos[] = {{"'ETC'", "tpTransp_20=1"}, {"'TAC'", "tpTransp_20=2"}, {"'CTC'", "tpTransp_20=3"},
                 {"NULL", nullptr},          {"'ETX'", nullptr},         {"'etc'", nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET tipo_transportador = %1 WHERE id_mdfe = 885001")
                .arg(QLatin1String(c.valor)));
        const QStringList linhas = Gera();
        // Presence is checked as a whole line but absence by the tag alone, so the tag with an
        // unexpected value fails too.
        if (c.linha)
            EXPECT_TRUE(linhas.contains(QLatin1String(c.linha)));
        else
            EXPECT_FALSE(Texto(linhas).contains(u"tpTransp_20"));
    }
}

// Takes one manifest through three states: an incomplete CIOT, a toll voucher, and a completed
// CIOT without the voucher. Either of the last two is enough to drop the contracting party's
// block.
TEST_F(MDFeTest, ValePedagioOuCiotCompletoSuprimemOsContratantes) {
    // The incomplete CIOT neither writes its block nor suppresses the contracting party.
    QStringList linhas = Gera();
    // This starting point matters: it proves that the contracting block exists before the later
    // steps expect it to be gone.
    EXPECT_EQ(Blocos(linhas, u"INCLUIRINFCONTRATANTE"_qs, u"SALVARINFCONTRATANTE"_qs).size(), 1u);
    EXPECT_TRUE(Blocos(linhas, u"INCLUIRINFCIOT"_qs, u"SALVARINFCIOT"_qs).empty());
    EXPECT_TRUE(Blocos(linhas, u"incluirdisp"_qs, u"salvardisp"_qs).empty());

    Sql(QStringLiteral(
        "INSERT INTO xelpa_fis.mdfe_vale_pedagio (id_mdfe, vale_pedagio_fornecedor_cnpj, "
        "vale_pedagio_responsavel_cnpj, vale_pedagio_num_comprovante, valor, tipo, combinacao_veicular) "
        "VALUES (885001, '10111222000133', '11222333000181', '778899', 87.4, 1, 5)"));
    linhas = Gera();
    EXPECT_TRUE(Blocos(linhas, u"INCLUIRINFCONTRATANTE"_qs, u"SALVARINFCONTRATANTE"_qs).empty());
    const auto disp = Blocos(linhas, u"incluirdisp"_qs, u"salvardisp"_qs);
    // An ASSERT, because the next check indexes the first block and must not run on an empty
    // result.
    ASSERT_EQ(disp.size(), 1u);
    // The whole list is compared, so an extra, missing or reordered line fails. The value inserted
    // as 87.4 must come out with two decimals, as 87.40.
    EXPECT_EQ(disp[0], (QStringList{u"CNPJForn_rodo_25=10111222000133"_qs,
                                    u"CNPJPg_rodo_26=11222333000181"_qs, u"nCompra_rodo_27=778899"_qs,
                                    u"vValePed_rodo_71=87.40"_qs, u"tpValePed_rodo_212=1"_qs}));
    // The vehicle combination is not among the five lines of the voucher's block, so it is looked
    // for in the whole manifest. The 5 inserted above is padded to 05.
    EXPECT_TRUE(linhas.contains(u"CATEGCOMBVEIC_RODO_213=05"_qs));

    // The voucher goes first, so that only the CIOT can be what suppresses the contracting party
    // in this state. Filling in its responsible CNPJ is all it takes to complete it.
    Sql(QStringLiteral("DELETE FROM xelpa_fis.mdfe_vale_pedagio"));
    Sql(QStringLiteral("UPDATE xelpa_fis.mdfe_ciot SET cnpj_responsavel_ciot = '11222333000181'"));
    linhas = Gera();
    EXPECT_TRUE(Blocos(linhas, u"INCLUIRINFCONTRATANTE"_qs, u"SALVARINFCONTRATANTE"_qs).empty());
    const auto ciot = Blocos(linhas, u"INCLUIRINFCIOT"_qs, u"SALVARINFCIOT"_qs);
    ASSERT_EQ(ciot.size(), 1u);
    EXPECT_EQ(ciot[0], (QStringList{u"CIOT_rodo_3=000987654321"_qs, u"CNPJ_rodo_161=11222333000181"_qs}));
}

// A CT-e count of zero or NULL writes no line, while the gross weight is written in all four cases
// with 0.0001 added: 1500 becomes 1500.0001, and both 0 and NULL become 0.0001. The largest case,
// 999999999.5, must come out as 999999999.5001, without losing decimals or turning to an exponent.
TEST_F(MDFeTest, TotaisZeradosEPesoBruto) {
    const struct {
        const char* cte;
        const char* peso;
        const char* qCTe;
        const char* qCarga;
    } casos[] = {{"0", "0", nullptr, "qCarga_75=0.0001"},
                 {"1", "1500", "qCTe_69=1", "qCarga_75=1500.0001"},
                 {"NULL", "NULL", nullptr, "qCarga_75=0.0001"},
                 {"12", "999999999.5", "qCTe_69=12", "qCarga_75=999999999.5001"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.peso);
        Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET total_quantidade_cte = %1, total_peso_bruto_carga = %2 "
                           "WHERE id_mdfe = 885001")
                .arg(QLatin1String(c.cte), QLatin1String(c.peso)));
        const QStringList linhas = Gera();
        if (c.qCTe)
            EXPECT_TRUE(linhas.contains(QLatin1String(c.qCTe)));
        else
            EXPECT_FALSE(Texto(linhas).contains(u"qCTe_69"));
        EXPECT_TRUE(linhas.contains(QLatin1String(c.qCarga)));
    }
}

// An outro_proprietario of 0 silences all seven owner tags. NULL does not count as 0: the owner's
// data is then written, as for another owner.
TEST_F(MDFeTest, ProprietarioDoVeiculoSoQuandoOutro) {
    const QStringList campos{u"CPF_rodo_28"_qs, u"CNPJ_rodo_29"_qs, u"RNTRC_rodo_11"_qs, u"xNome_rodo_30"_qs,
                             u"IE_rodo_31"_qs,  u"UF_rodo_32"_qs,   u"tpProp_33"_qs};
    // Each call builds the manifest again, so it sees the UPDATE that came just before it. The
    // search stays inside the first rodo block, because other blocks of the manifest may carry
    // owner tags of their own.
    const auto rodo = [&] {
        const auto blocos = Blocos(Gera(), u"incluirRodo"_qs, u"salvarRodo"_qs);
        return blocos.empty() ? QStringList() : blocos[0];
    };
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.mdfe_veiculo SET outro_proprietario = 0 WHERE id_mdfe = 885001 AND ordem = 1"));
    // The equals sign ends the tag, so a longer tag with the same beginning would not match.
    for (const QString& campo : campos)
        EXPECT_FALSE(Texto(rodo()).contains(campo + u'=')) << campo.toStdString();

    // With type 'F' the document goes out as CPF and the CNPJ line disappears. A NULL IE leaves
    // its line out instead of writing an empty one.
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.mdfe_veiculo SET outro_proprietario = NULL, proprietario_tipo = 'F', "
        "proprietario_cpf_cnpj = '12345678909', proprietario_ie = NULL "
        "WHERE id_mdfe = 885001 AND ordem = 1"));
    const QStringList linhas = rodo();
    EXPECT_TRUE(linhas.contains(u"CPF_rodo_28=12345678909"_qs));
    EXPECT_TRUE(linhas.contains(u"RNTRC_rodo_11=07654321"_qs));
    EXPECT_TRUE(linhas.contains(u"tpProp_33=2"_qs));
    EXPECT_FALSE(Texto(linhas).contains(u"CNPJ_rodo_29"));
    EXPECT_FALSE(Texto(linhas).contains(u"IE_rodo_31"));
}

// The key and the bank fields exclude each other. PIX is written when the note is in force and the
// key is not blank; otherwise the bank and branch go out in its place.
TEST_F(MDFeTest, PixSoComANotaTecnica2021001) {
    // Returns an empty list unless there is exactly one payment block. Every state below expects
    // at least one line to be present, so a missing or repeated block cannot pass through the
    // negative checks alone.
    const auto pagamento = [&] {
        const auto blocos = Blocos(Gera(), u"incluirinfPag"_qs, u"salvarinfPag"_qs);
        return blocos.size() == 1 ? blocos[0] : QStringList();
    };
    QStringList linhas = pagamento();
    EXPECT_TRUE(linhas.contains(u"PIX_215=pix@rapidos.com.br"_qs));
    EXPECT_FALSE(Texto(linhas).contains(u"codBanco_191"));
    EXPECT_FALSE(Texto(linhas).contains(u"codAgencia_192"));

    // In force but without a key: the bank fields.
    Sql(QStringLiteral("UPDATE xelpa_fis.mdfe_pagamento_frete SET chave_pix = ' '"));
    // A key of one space counts as no key, although the column is not NULL.
    linhas = pagamento();
    EXPECT_TRUE(linhas.contains(u"codBanco_191=001"_qs));
    EXPECT_TRUE(linhas.contains(u"codAgencia_192=12345"_qs));

    // Not in force: the bank fields and no PIX.
    Sql(QStringLiteral("UPDATE xelpa_fis.mdfe_pagamento_frete SET chave_pix = 'pix@rapidos.com.br'"));
    // The key was put back just before, so the missing PIX line can only come from the deleted
    // note. indAltoDesemp_214 depends on the same note and goes with it.
    Sql(QStringLiteral("DELETE FROM xelpa_pdv.nota_tecnica_vigencia WHERE codigo = '2021.001'"));
    linhas = pagamento();
    EXPECT_FALSE(Texto(linhas).contains(u"PIX_215"));
    EXPECT_FALSE(Texto(linhas).contains(u"indAltoDesemp_214"));
    EXPECT_TRUE(linhas.contains(u"codBanco_191=001"_qs));
    // The other notes stay in force.
    EXPECT_TRUE(linhas.contains(u"vAdiant_216=800.00"_qs));
    EXPECT_TRUE(linhas.contains(u"tpAntecip_218=0"_qs));
}

// Tests both ends of the rule. A date equal to the server's current second is already in force and
// one second later is not; midnight of 2021-01-01 itself is not in force, but one second after it
// is.
TEST_F(MDFeTest, VigenciaDaNotaTecnica) {
    // In PostgreSQL localtimestamp is the start of the transaction, so within a single transaction
    // the case one second ahead cannot come due while the manifest is being built. The last case
    // passes an empty date.
    const struct {
        const char* data;
        bool vigente;
    } casos[] = {{"localtimestamp(0)", true},
                 {"localtimestamp(0) + interval '1 second'", false},
                 {"'2021-01-01 00:00:00'", false},
                 {"'2021-01-01 00:00:01'", true},
                 {"", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.data);
        Vigencia(QLatin1String(c.data));
        // The general query, its shortcut for this note and the built text must agree in each
        // case; a change to the rule in just one of them fails here.
        EXPECT_EQ(notaTecnicaVigenteMDFe(Db(), kNT2021001, u"1.01"_qs, core::Chave(kMDFe), ambiente),
                  c.vigente);
        EXPECT_EQ(vigenciaNT2021001MDFe(Db(), core::Chave(kMDFe), ambiente), c.vigente);
        // The block reads the switch when it is built.
        EXPECT_EQ(Texto(Gera()).contains(u"PIX_215="), c.vigente);
    }
    // Another environment, another version or a manifest that does not exist: not in force.
    Vigencia(QStringLiteral("'2022-01-01'"));
    // The date set above is in force for the right arguments, so each refusal comes from the one
    // argument that differs: first the environment, then the version.
    EXPECT_FALSE(notaTecnicaVigenteMDFe(Db(), kNT2021001, u"1.01"_qs, core::Chave(kMDFe), u"Produção"_qs));
    EXPECT_FALSE(notaTecnicaVigenteMDFe(Db(), kNT2021001, u"1.00"_qs, core::Chave(kMDFe), ambiente));
    // A manifest that is not found yields 2021-01-01 00:00 instead of a null date. Since that
    // exact moment does not count as in force, the next check is false without a special case.
    EXPECT_EQ(dataVigenciaNotaTecnicaMDFe(Db(), kNT2021001, u"1.01"_qs, core::Chave(999), ambiente),
              QDateTime(QDate(2021, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(notaTecnicaVigenteMDFe(Db(), kNT2021001, u"1.01"_qs, core::Chave(999), ambiente));
}

TEST_F(MDFeTest, CadaMunicipioDeDescargaComSeusDocumentos) {
    const QStringList linhas = Gera();
    // indexOf gives -1 when the line is missing. The ASSERTs below stop the test then, and being
    // above zero also guarantees a line before each code, where the block opens.
    const int sp = int(linhas.indexOf(u"cMunDescarga_46=3550308"_qs));
    const int rj = int(linhas.indexOf(u"cMunDescarga_46=3304557"_qs));
    ASSERT_GT(sp, 0);
    ASSERT_GT(rj, 0);
    // Rio de Janeiro's code is the lower one: it comes first.
    const QStringList rio = linhas.mid(rj - 1, int(linhas.indexOf(u"salvarinfMunDescarga"_qs, rj)) - rj + 2);
    // Both slices start one line before the code and include the closing line. With the code at
    // index 10 and the close at 30, mid(9, 22) covers 9 to 30.
    const QStringList paulo =
        linhas.mid(sp - 1, int(linhas.indexOf(u"salvarinfMunDescarga"_qs, sp)) - sp + 2);
    EXPECT_LT(rj, sp);
    // Fixes the order inside a municipality: CT, then NF-e, then NF. Whole amounts appear here
    // without decimals, as 1000 and 450, unlike the advance payment's 800.00.
    EXPECT_EQ(rio, (QStringList{u"incluirinfMunDescarga"_qs,
                                u"cMunDescarga_46=3304557"_qs,
                                u"xMunDescarga_47=Rio de Janeiro"_qs,
                                u"incluirinfCT"_qs,
                                u"nCT_52=778"_qs,
                                u"SERIE_53=2"_qs,
                                u"dEmi_55=2026-12-16"_qs,
                                u"vCarga_56=1000"_qs,
                                u"salvarinfCT"_qs,
                                u"incluirinfNFe"_qs,
                                u"chNFe_58=41261211222333000181550010000055561000055560"_qs,
                                u"salvarinfNFe"_qs,
                                u"incluirinfNF"_qs,
                                u"CNPJ_61=55666777000188"_qs,
                                u"UF_62=RJ"_qs,
                                u"nNF_63=4455"_qs,
                                u"SERIE_64=1"_qs,
                                u"dEmi_65=2026-12-17"_qs,
                                u"vNF_66=450"_qs,
                                u"PIN_67=123456789"_qs,
                                u"salvarinfNF"_qs,
                                u"salvarinfMunDescarga"_qs}));
    // Eleven lines are three to open the municipality, three for the CT-e, four for the NF-e with
    // its second code, and one to close. The fixed positions used below depend on this count.
    ASSERT_EQ(paulo.size(), 11);
    EXPECT_EQ(paulo.mid(3, 3),
              (QStringList{u"incluirinfCTe"_qs, u"chCTe_49=41261299888777000166570010000012341000012346"_qs,
                           u"salvarinfCTe"_qs}));
    EXPECT_EQ(paulo.at(6), u"incluirinfNFe"_qs);
    // An NF-e on security paper carries its second bar code.
    EXPECT_EQ(paulo.at(8), u"SegCodBarra_59=415334445550001500000000015000022188"_qs);
}

// The trailers must keep their order, and the one without owner data must not pick up the owner of
// the next. The insurances are then checked by position, so that an endorsement cannot land in the
// wrong one.
TEST_F(MDFeTest, ReboquesSeguroEAverbacoes) {
    const QStringList linhas = Gera();
    const auto reboques = Blocos(linhas, u"incluirveicReboque"_qs, u"salvarveicReboque"_qs);
    ASSERT_EQ(reboques.size(), 2u);
    EXPECT_EQ(reboques[0].first(), u"cInt_rodo_16=SR01"_qs);
    EXPECT_FALSE(Texto(reboques[0]).contains(u"tpProp_42"));
    EXPECT_EQ(reboques[1].first(), u"cInt_rodo_16=SR02"_qs);
    EXPECT_TRUE(reboques[1].contains(u"CPF_rodo_37=12345678909"_qs));
    EXPECT_TRUE(reboques[1].contains(u"tpProp_42=2"_qs));

    // The first insurance holds its one real endorsement; the second none.
    const int primeiro = int(linhas.indexOf(u"incluirseg"_qs));
    // The search restarts one line further on, otherwise it would find the first insurance again.
    // The slice between the two openings must then match exactly, which leaves no room for an
    // empty endorsement block.
    const int segundo = int(linhas.indexOf(u"incluirseg"_qs, primeiro + 1));
    EXPECT_EQ(linhas.mid(primeiro, segundo - primeiro),
              (QStringList{u"incluirseg"_qs, u"respSeg_153=1"_qs, u"CNPJ_154=11222333000181"_qs,
                           u"xSeg_156=Seguradora Estrada S.A."_qs, u"CNPJ_157=66777888000199"_qs,
                           u"nApol_158=AP-1001"_qs, u"INCLUIRNAVER"_qs, u"nAver_159=AVB-0001"_qs,
                           u"SALVARNAVER"_qs, u"salvarseg"_qs}));
    // Five data lines follow the opening, so the close falls at offset 6. An endorsement block
    // would push it further down.
    EXPECT_EQ(linhas.at(segundo + 1), u"respSeg_153=2"_qs);
    EXPECT_EQ(linhas.at(segundo + 6), u"salvarseg"_qs);
}

TEST_F(MDFeTest, HashDoResponsavelTecnico) {
    // The fragment CSRT_18 matches both idCSRT_183 and hashCSRT_184, so one search shows that
    // neither is written before the switch is turned on.
    EXPECT_FALSE(Texto(Gera()).contains(u"CSRT_18"));
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.parametros SET envia_hash_resp_tecnico = 1, id_csrt_resp_tecnico = 7, "
        "csrt_resp_tecnico = 'G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO' WHERE codigo_empresa = 8851"));
    const QStringList linhas = Gera();
    EXPECT_TRUE(linhas.contains(u"idCSRT_183=7"_qs));
    // The expected value is computed here independently, with the access key appended after the
    // CSRT; the opposite order would give another hash.
    const QByteArray esperado =
        QCryptographicHash::hash(QByteArray("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO") + kChaveMDFe.toLatin1(),
                                 QCryptographicHash::Sha1)
            .toBase64();
    // SHA-1 gives 20 raw bytes, which is 28 characters in Base64. Encoding the hexadecimal digest
    // instead would give 56.
    EXPECT_EQ(esperado.size(), 28);
    EXPECT_TRUE(linhas.contains(u"hashCSRT_184="_qs + QString::fromLatin1(esperado)));
    // The secret itself is written nowhere.
    EXPECT_FALSE(Texto(linhas).contains(u"G8063VRTNDMO"));
}

// A NULL key and a blank one are refused with the same message. A manifest that does not exist
// also throws, but there only the exception's type is checked.
TEST_F(MDFeTest, ChaveAusenteRecusaAMontagem) {
    for (const char* chave : {"NULL", "' '"}) {
        Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET chave_acesso = %1 WHERE id_mdfe = 885001")
                .arg(QLatin1String(chave)));
        // The message matters as well as the type, so the exception is caught by hand, and
        // reaching ADD_FAILURE means that nothing was thrown.
        try {
            Gera();
            ADD_FAILURE() << "montou com a chave " << chave;
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), u"Atenção! A Chave de acesso não foi gerada corretamente!");
        }
    }
    EXPECT_THROW(Gera(999), core::Exception);
}

TEST_F(MDFeTest, LoteDeDoisManifestos) {
    // Only the ids go in. The batch call fills the key, the form's description and the lines of
    // each element in place, and the checks below read them from there.
    std::vector<TMDFe> mdfes(2);
    mdfes[0].id_mdfe = core::Chave(kMDFe);
    mdfes[1].id_mdfe = core::Chave(kMDFe2);
    // Leaves old contingency data in the rows, so the normal batch has to clear it actively: form
    // 2 must become 1, and the date and the reason NULL.
    Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET contingencia_data = localtimestamp(0), "
                       "contingencia_justificativa = 'antiga', forma_emissao = 2"));
    ContextoMDFe contexto = Contexto();
    // An answer of "0" lets the batch go on; "1" refuses it, as the next test shows.
    contexto.numeracaoAutomatica = [] {
        return u"0"_qs;
    };
    const QStringList lote = montarLoteMDFe(Db(), mdfes, contexto);

    EXPECT_EQ(lote.count(u"Formato=tx2"_qs), 1);
    EXPECT_EQ(lote.first(), u"Formato=tx2"_qs);
    EXPECT_EQ(lote.count(u"incluirenviMDFe"_qs), 2);
    QStringList lotes;
    for (const QString& linha : lote)
        if (linha.startsWith(u"idLote="))
            lotes << linha;
    ASSERT_EQ(lotes.size(), 2);
    // Both manifests carry the same batch number. After the single format line, the batch is just
    // their lines one after the other, in the order of the vector.
    EXPECT_EQ(lotes[0], lotes[1]);
    EXPECT_EQ(lote.mid(1), mdfes[0].MDFe + mdfes[1].MDFe);
    EXPECT_EQ(mdfes[1].chave_acesso, u"41261211222333000181580010000003221000003224"_qs);
    EXPECT_EQ(mdfes[0].descricaoFormaEmissao, u"NORMAL"_qs);
    // The form was stored before the text: the header shows it.
    EXPECT_TRUE(mdfes[0].MDFe.contains(u"tpEmis_15=1"_qs));
    // All the conditions stand in one query, so a row counts only if it meets every one of them,
    // and both must.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fis.mdfe WHERE id_mdfe IN (885001, 885002) "
                                   "AND situacao_mdfe = 'P' AND usuario_transmissao = upper(session_user) "
                                   "AND forma_emissao = 1 AND contingencia_data IS NULL "
                                   "AND contingencia_justificativa IS NULL AND arquivo_tx2 IS NOT NULL")),
              2);
    // Only the manifest's own lines are stored.
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT arquivo_tx2 FROM xelpa_fis.mdfe WHERE id_mdfe = 885002"))
                     .contains(u"Formato"));

    // In contingency: code 2, the server's time and the reason.
    contexto.contingencia = true;
    contexto.motivoContingencia = [] {
        return u"Falha de comunicação com a SEFAZ"_qs;
    };
    // The second batch takes a manifest that the first already left as 'P', so that state does not
    // bar building it again. Its form must now change from 1 back to 2.
    std::vector<TMDFe> um(1);
    um[0].id_mdfe = core::Chave(kMDFe2);
    montarLoteMDFe(Db(), um, contexto);
    EXPECT_EQ(um[0].descricaoFormaEmissao, u"CONTINGENCIA"_qs);
    EXPECT_TRUE(um[0].MDFe.contains(u"tpEmis_15=2"_qs));
    // The date can be compared for equality because localtimestamp stays fixed during a PostgreSQL
    // transaction; the build and this query have to share one.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_fis.mdfe WHERE id_mdfe = 885002 AND forma_emissao = 2 "
                  "AND contingencia_data = localtimestamp(0) "
                  "AND contingencia_justificativa = 'Falha de comunicação com a SEFAZ'")),
              1);
}

// The refusal must come before any write. Checking after the batch number had been taken would be
// too late, because a PostgreSQL sequence does not go back on rollback.
TEST_F(MDFeTest, NumeracaoAutomaticaRecusaOLoteInteiro) {
    std::vector<TMDFe> mdfes(1);
    mdfes[0].id_mdfe = core::Chave(kMDFe);
    ContextoMDFe contexto = Contexto();
    contexto.numeracaoAutomatica = [] {
        return u"1"_qs;
    };
    const QString antes = Scalar(QStringLiteral("SELECT last_value FROM xelpa_fis.sq_mdfe_numero_lote"));
    try {
        montarLoteMDFe(Db(), mdfes, contexto);
        ADD_FAILURE() << "lote montado";
    } catch (const core::Exception& e) {
        // The text is compared whole, including the carriage returns that break its lines and the
        // spaces that indent them.
        EXPECT_EQ(e.Message(), u"Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r"
                               "      automática ativa no ManagerEdoc."_qs);
    }
    // Nothing was written, not even a batch number taken.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT last_value FROM xelpa_fis.sq_mdfe_numero_lote")), antes);
    // Counts over the whole table, so the test data itself must not contain a manifest in state
    // 'P'.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fis.mdfe WHERE situacao_mdfe = 'P'")), 0);
}
