// The database side of the emission modes: the mode stamped on an NF-e, the EPEC documents the
// alert strip counts, the FS-DA permission, the point-of-sale emission type and its log, the
// certificate's days left and the printer preference.
#include "edocs/EDocDbTest.h"
#include "edocs/contingencia/Contingencia.h"

#include "platform/core/Exception.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Uses the base fixture without a utilizaNFe value, so no sales-parameters row exists for 9901 at
// the start; the FS-DA test relies on that to insert its own.
class ContingenciaTest : public edocstest::EDocDbTest {
protected:
    // An NF-e of the company with the key's model and the row's state and mode.
    void Nota(int id, int empresa, const char* modelo, const char* situacao, int forma) {
        // The key is 20 fixed digits, the model in positions 21 and 22, then 22 more digits. That
        // tail is passed as an argument because, written straight after %3, its first digit would
        // be read as part of the marker (%30). Rows of one model share the same key and differ by
        // id.
        Sql(QStringLiteral("INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, chave_acesso, "
                           "situacao, forma_emissao) VALUES (%1, %2, '41201212345678000199%3%4', '%5', %6)")
                .arg(id)
                .arg(empresa)
                .arg(QString::fromLatin1(modelo))
                .arg(QStringLiteral("0010000012341000012340"))
                .arg(QString::fromLatin1(situacao))
                .arg(forma));
    }
};

} // namespace

// Mode and justification are written together, so going back to mode 1 must also clear the old
// text.
TEST_F(ContingenciaTest, AFormaDeEmissaoFicaNaNotaComAJustificativa) {
    Nota(8801, 9901, "55", "D", 1);
    setarFormaEmissaoNFe(core::Chave(8801), 4, QStringLiteral("Falha de comunicação com a SEFAZ"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT forma_emissao || '/' || justificativa_contingencia FROM "
                                    "xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = 8801")),
              u"4/Falha de comunicação com a SEFAZ");
    // Back to the normal mode: no justification.
    setarFormaEmissaoNFe(core::Chave(8801), 1, QString());
    // Joining a NULL with || would make the whole result NULL; coalesce turns it into "-", so
    // "1/-" shows that the justification was cleared.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT forma_emissao || '/' || coalesce(justificativa_contingencia, '-') FROM "
                              "xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = 8801")),
        u"1/-");
    // A try block instead of EXPECT_THROW, because the start of the message is checked too; what
    // follows the prefix is left open. No row 4242 is inserted here.
    try {
        setarFormaEmissaoNFe(core::Chave(4242), 5, QStringLiteral("x"));
        ADD_FAILURE() << "an unknown NF-e is refused";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(u"Problemas ao setar a forma de Emissão para Contingência! "))
            << e.Message().toStdString();
    }
}

TEST_F(ContingenciaTest, ContaSoAsEPECDaEmpresaNoModelo55EmProcessamento) {
    Nota(1, 9901, "55", "P", 4);
    Nota(2, 9901, "55", "P", 4);
    // Not counted: another company, model 65, another state or mode, no key.
    Nota(3, 9902, "55", "P", 4);
    Nota(4, 9902, "55", "P", 4);
    Nota(5, 9902, "55", "P", 4);
    // Rows 6, 7 and 8 each differ from a counted row in a single condition (model, state, mode),
    // so losing one of those filters would raise the count for 9901.
    Nota(6, 9901, "65", "P", 4);
    Nota(7, 9901, "55", "A", 4);
    Nota(8, 9901, "55", "P", 1);
    // Written by hand because Nota always fills in a key; without one there is no model to read.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, situacao, forma_emissao) "
        "VALUES (9, 9901, 'P', 4)"));
    // Checks the test data itself: row 6 must really carry model 65 where the key holds it, or its
    // exclusion would prove nothing.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT substr(chave_acesso, 21, 2) FROM xelpa_nfe.nota_fiscal WHERE "
                                    "id_nota_fiscal = 6")),
              u"65");
    // Rows 1 and 2 give 2, rows 3 to 5 give 3; ignoring the company would give 5 for both. A
    // company without documents gives 0, not an error.
    EXPECT_EQ(ContaDocumentosEPEC(9901), 2);
    EXPECT_EQ(ContaDocumentosEPEC(9902), 3);
    EXPECT_EQ(ContaDocumentosEPEC(9903), 0);
}

TEST_F(ContingenciaTest, FSDAPermitidaQuandoOParametroENuloOuUm) {
    // The base fixture creates only 9901 and 9902, so the third company is added here.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.empresa (codigo_empresa) VALUES (9903)"));
    Sql(QStringLiteral("INSERT INTO xelpa_ven.parametros (codigo_empresa, permite_contigencia_fsda) VALUES "
                       "(9901, NULL), (9902, 0), (9903, 1)"));
    EXPECT_TRUE(PermiteContingenciaFSDA(9901));
    EXPECT_FALSE(PermiteContingenciaFSDA(9902));
    EXPECT_TRUE(PermiteContingenciaFSDA(9903));
    // 9904 has no parameters row at all, which counts as permitted, just like a NULL.
    EXPECT_TRUE(PermiteContingenciaFSDA(9904));
}

TEST_F(ContingenciaTest, TipoDeEmissaoDosPDVsEOSeuLog) {
    // One row per case: 11 is the plain one, 12 already has a contingency date, 13 is inactive, 14
    // is offline and 21 belongs to the other company.
    Sql(QStringLiteral("INSERT INTO xelpa_pdv.pdv (sequencial_pdv, codigo_empresa, ativo, modo_integracao, "
                       "tipo_emissao, contingencia_data) VALUES "
                       "(11, 9901, 1, 'ONLINE', 1, NULL), (12, 9901, 1, 'ONLINE', 1, '2026-12-01 08:00:00'), "
                       "(13, 9901, 0, 'ONLINE', 1, NULL), (14, 9901, 1, 'OFFLINE', 1, NULL), "
                       "(21, 9902, 1, 'ONLINE', 1, NULL)"));
    AtualizarTipoEmissaoPDVs(Db(), 9, 9901, QStringLiteral("Sem internet"),
                             QDateTime(QDate(2026, 12, 19), QTime(14, 5)));
    // The change reaches the company's active points of sale, offline 14 included, and overwrites
    // the older date of 12; 13 and 21 stay as they were. The query has no WHERE, so it expects the
    // table to hold just these five rows.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(sequencial_pdv || ':' || tipo_emissao || ':' || "
                  "coalesce(to_char(contingencia_data, 'dd/mm/yyyy hh24:mi'), '-') || ':' || "
                  "coalesce(contingencia_motivo, '-'), ' ' ORDER BY sequencial_pdv) FROM xelpa_pdv.pdv")),
              u"11:9:19/12/2026 14:05:Sem internet 12:9:19/12/2026 14:05:Sem internet 13:1:-:- "
              u"14:9:19/12/2026 14:05:Sem internet 21:1:-:-");
    // Returning to type 1 with a null date clears the stored one; the 3 are 11, 12 and 14.
    AtualizarTipoEmissaoPDVs(Db(), 1, 9901, QString(), QDateTime());
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_pdv.pdv WHERE codigo_empresa = 9901 AND ativo = 1 "
                             "AND tipo_emissao = 1 AND contingencia_data IS NULL")),
        3);

    // Gives 12 a date again while 11 stays without one, so the log can be checked for both cases.
    Sql(QStringLiteral(
        "UPDATE xelpa_pdv.pdv SET contingencia_data = '2026-12-01 08:00:00' WHERE sequencial_pdv = 12"));
    const QString longo = QString(300, QLatin1Char('m'));
    // The log covers fewer rows than the update: 14 is active but offline and gets no entry. In
    // each entry 9 is the type, 7 the user's id and 2 the contingency form, and the motive is cut
    // to 256 characters.
    InserirLogTipoEmissao(Db(), 11, 9, 7, 9901, longo, QStringLiteral("ANA"), 2);
    EXPECT_EQ(
        Scalar(QStringLiteral(
            "SELECT string_agg(sequencial_pdv || ':' || tipo_emissao || ':' || usuario || ':' || id_usuario "
            "|| ':' || contingencia_forma || ':' || length(motivo), ' ' ORDER BY sequencial_pdv) FROM "
            "xelpa_pdv.pdv_log_tipo_emissao")),
        u"11:9:ANA:7:2:256 12:9:ANA:7:2:256");
    // The entry of 12 names 11, the point of sale passed to the call. This prefix takes 44
    // characters, so 212 of the 300 letters fit within the 256.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT substr(motivo, 1, 44) FROM xelpa_pdv.pdv_log_tipo_emissao WHERE "
                                    "sequencial_pdv = 12")),
              u"Tipo Emissão Alterado pelo PDV:  11 Motivo: ");
    // The entry takes the date already stored on the point of sale, here the one set for 12 above.
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT to_char(data, 'dd/mm/yyyy hh24:mi') FROM xelpa_pdv.pdv_log_tipo_emissao "
                  "WHERE sequencial_pdv = 12")),
              u"01/12/2026 08:00");
    // 11 had no date of its own, yet its entry must have one, and the two entries need different
    // ids.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(DISTINCT id_pdv_log_tipo_emissao) FROM "
                                   "xelpa_pdv.pdv_log_tipo_emissao WHERE data IS NOT NULL")),
              2);
}

TEST_F(ContingenciaTest, DiasAteOVencimentoContadosPeloBanco) {
    // Builds the date from the database's current_date, not the test machine's clock, so both
    // sides of the comparison share one calendar.
    const auto dia = [this](int dias, const char* hora) {
        return Scalar(QStringLiteral("SELECT to_char(current_date + %1, 'dd/mm/yyyy') || ' %2'")
                          .arg(dias)
                          .arg(QString::fromLatin1(hora)));
    };
    // Calendar days are counted, not elapsed time: at noon, 00:00:01 on the 49th day is about 48.5
    // days away and still gives 49. One second before midnight on the 50th day likewise gives 50.
    EXPECT_EQ(DiasParaVencimento(dia(49, "00:00:01")), 49);
    EXPECT_EQ(DiasParaVencimento(dia(50, "23:59:59")), 50);
    // Later today still counts as today; yesterday has expired.
    EXPECT_EQ(DiasParaVencimento(dia(0, "23:59:59")), 0);
    EXPECT_EQ(DiasParaVencimento(dia(-1, "12:00:00")), -1);
    // Text that is not a date raises an exception instead of returning a number, so a caller
    // showing the days left has to handle it.
    EXPECT_THROW(DiasParaVencimento(QStringLiteral("Certificado não instalado")), core::Exception);
}

TEST_F(ContingenciaTest, PreferenciaDeImpressaoDoUsuario) {
    // The employee row is tied to the login of the current database session, which is how the
    // preference finds entity 77 without being given a user.
    Sql(QStringLiteral("INSERT INTO xelpa_rh.funcionario (codigo_funcionario, username, id_entidade) "
                       "SELECT 9901, lower(session_user), 77"));
    // With no preference row saved yet, loading still returns the entity, with a null id and the
    // option off.
    PreferenciaImpressao p = CarregaPreferenciaImpressao();
    EXPECT_EQ(p.idEntidade.toInt(), 77);
    EXPECT_TRUE(p.id.isNull());
    EXPECT_FALSE(p.utilizaEdoc);

    // The first save inserts the row, the next ones update it.
    SalvaPreferenciaImpressao(p);
    // The save writes the new id back into p, and that id makes the next save an update. The rest
    // of the test depends on it, hence the ASSERT.
    ASSERT_FALSE(p.id.isNull());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT utiliza_impressao_edoc || '/' || coalesce(impressora, '-') FROM "
                                    "xelpa.usuario_preferencias WHERE id_entidade = 77")),
              u"0/-");
    p.utilizaEdoc = true;
    p.impressora = QStringLiteral("Faturamento");
    SalvaPreferenciaImpressao(p);
    // Still one row for the entity, so the second save did not insert another.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.usuario_preferencias WHERE id_entidade = 77")),
              1);
    // Loads into a fresh object, so the values compared come from the database and not from p.
    const PreferenciaImpressao lida = CarregaPreferenciaImpressao();
    EXPECT_EQ(lida.id.toString(), p.id.toString());
    EXPECT_TRUE(lida.utilizaEdoc);
    EXPECT_EQ(lida.impressora, u"Faturamento");
}
