// Voiding number ranges: the checks of a typed range, the reply's check and reading, the request's
// fields, and both dialogs against the manager's stand-in, each recording the accepted range with its
// protocol, the company chosen and the operation as it stands when saved.
#include "edocs/ConsoleSimuladoTest.h"
#include "edocs/eDoc/U_Inutilizacao_CTe.h"
#include "edocs/eDoc/U_Inutilizacao_eDoc.h"
#include "edocs/manager/Inutilizacao.h"

#include "framework/U_PesquisaGlobal5.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "support/FormDriver.h"

#include <QTest>
#include <QToolButton>

using namespace edocs;
using namespace edocstest;

namespace {

using InutilizacaoTest = ConsoleSimuladoTest;

// Fifteen characters, with ç and ã counting as one each. The range checks accept this length and
// refuse left(14), so it is the shortest text used here that passes.
const QString kMotivo15 = QStringLiteral("Numeração pulou");

} // namespace

// Calls recusaFaixa directly, without a form or the manager. Each refused row is wrong in one
// respect only, so its message can be traced to a single check. The first row, 10 to 10, fixes
// that equal ends are a valid range of one number.
TEST(Inutilizacao, AsVerificacoesDaFaixa) {
    // The accepted row and the fourteen-character row both depend on this length. If the constant
    // were edited, the test would stop here instead of failing later with a misleading message.
    ASSERT_EQ(kMotivo15.size(), 15);
    struct Caso {
        FaixaInutilizacao faixa;
        // Passed as the third argument of recusaFaixa; false stands for an issuer left blank,
        // which counts only while the second argument is true.
        bool emitente;
        const char* recusa; // nullptr: accepted
        // Compared for refused rows only. Of the refusals listed, just the inverted range, 11 to
        // 10, expects it to be true.
        bool aviso;
    };
    const Caso casos[] = {
        {{"1", "10", "10", kMotivo15}, true, nullptr, false},
        {{"1", "11", "10", kMotivo15},
         true,
         "O campo faixa inicial não pode ser maior que o campo faixa final!",
         true},
        {{"1", "10", "12", kMotivo15.left(14)},
         true,
         "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!",
         false},
        {{"1", "", "12", kMotivo15}, true, "O Campo faixa inicial deve ser preenchido!", false},
        {{"1", "10", "", kMotivo15}, true, "O Campo faixa final deve ser preenchido!", false},
        {{"", "10", "12", kMotivo15}, true, "O Campo Série deve ser preenchido!", false},
        {{"1", "10", "12", kMotivo15}, false, "O Emitente deve ser preenchido!", false},
    };
    for (const Caso& c : casos) {
        const auto recusa = recusaFaixa(c.faixa, true, c.emitente);
        // An accepted row has no refusal to compare. Reading recusa->mensagem in the line below is
        // still valid, because the streamed text is evaluated only when the expectation fails, and
        // then the optional holds a value.
        if (!c.recusa) {
            EXPECT_FALSE(recusa.has_value()) << recusa->mensagem.toStdString();
            continue;
        }
        // ASSERT rather than EXPECT, since the next two lines dereference the optional.
        ASSERT_TRUE(recusa.has_value()) << c.recusa;
        EXPECT_EQ(recusa->mensagem, QString::fromUtf8(c.recusa));
        EXPECT_EQ(recusa->aviso, c.aviso) << c.recusa;
    }
    // The NF-e road asks for no issuer.
    EXPECT_FALSE(recusaFaixa({"1", "10", "12", kMotivo15}, false, false).has_value());
}

// Acceptance needs the status 102 and the absence of "rejeicao" in any letter case, so
// "102|rEjEiCaO qualquer" is refused. The exception rows contain a 102 further along and are
// refused too, in either case of the word.
TEST(Inutilizacao, ORetornoAceitoSoCom102SemRejeicao) {
    const struct {
        const char* retorno;
        bool aceito;
    } casos[] = {
        {"135000000001|102|Inutilizacao de numero homologado", true},
        {"135000000001|102|Rejeicao: faixa ja inutilizada", false},
        {"135000000001|102|rEjEiCaO qualquer", false},
        {"OK", false},
        {"135000000001|241|Um numero da faixa ja foi utilizado", false},
        {"EXCEPTION|EDuzoManException|falha|102|", false},
        {"exception|EDuzoManException|falha|102|", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(inutilizacaoAceita(QString::fromUtf8(c.retorno)), c.aceito) << c.retorno;

    // A refusal of three comma-separated parts shows the third.
    try {
        // The commas give "EXCEPTION", "EDuzoManException" and "Certificado vencido"; the thrown
        // message must be the third part alone.
        validaExceptionInutilizacao(QStringLiteral("EXCEPTION,EDuzoManException,Certificado vencido"));
        // Reached only if the call returned without throwing. Without this line a missing
        // exception would let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), u"Certificado vencido");
    }
    EXPECT_NO_THROW(validaExceptionInutilizacao(QStringLiteral("1|102|ok")));

    // The protocol and the message: after the first comma (NF-e), after the status code (CT-e).
    const RetornoInutilizacao nfe = lerRetornoInutilizacao(
        QStringLiteral(" 135000000007|102|Inutilizacao homologada, faixa 10 a 10;"), false);
    // The reply begins with a space, which must not end up in the protocol that is later stored.
    EXPECT_EQ(nfe.protocolo, u"135000000007");
    // The words before the comma and the closing semicolon are both dropped: "Inutilizacao
    // homologada, faixa 10 a 10;" gives "faixa 10 a 10".
    EXPECT_EQ(nfe.mensagem, u"faixa 10 a 10");
    const RetornoInutilizacao cte =
        lerRetornoInutilizacao(QStringLiteral("135000000008|102|Inutilizacao homologada, faixa 3"), true);
    EXPECT_EQ(cte.protocolo, u"135000000008");
    // With the flag true the comma no longer cuts the text, so the whole part after 102 is kept.
    EXPECT_EQ(cte.mensagem, u"Inutilizacao homologada, faixa 3");
}

// Compares the names as ordered lists, so a moved field fails as surely as a missing one. The two
// document kinds differ in order, in the spelling of CNPJ and in the names of the range ends.
TEST(Inutilizacao, OsCamposDoPedidoNaOrdem) {
    // The ampersand and the equals sign are the characters that would split a form body into extra
    // fields if they were sent unencoded.
    const FaixaInutilizacao f{"1", "10", "12", QStringLiteral("Motivo & outro=1")};
    QStringList nomes;
    for (const Campo& c : camposInutilizacaoNFe(QStringLiteral("G1"), QStringLiteral("123"), 26, f))
        nomes << c.nome;
    EXPECT_EQ(nomes, (QStringList{"Grupo", "CNPJ", "Ano", "Serie", "NFIni", "NFFin", "Justificativa"}));
    const Campos cte = camposInutilizacaoCTe(QStringLiteral("123"), 26, f);
    nomes.clear();
    for (const Campo& c : cte)
        nomes << c.nome;
    EXPECT_EQ(nomes, (QStringList{"Ano", "cnpj", "Serie", "CTIni", "CTFin", "Justificativa", "arquivo"}));
    // The last field, arquivo, repeats the six before it as name=value lines and is already
    // encoded. The plus signs become spaces before the percent codes are decoded, because
    // fromPercentEncoding leaves a plus alone; decoding first would turn an encoded plus into a
    // space as well.
    EXPECT_EQ(QUrl::fromPercentEncoding(cte.last().valor.toLatin1().replace('+', ' ')),
              u"Ano=26\r\ncnpj=123\r\nSerie=1\r\nCTIni=10\r\nCTFin=12\r\nJustificativa=Motivo & outro=1\r\n");
    // The body keeps the justification one field.
    EXPECT_TRUE(Junta(camposInutilizacaoNFe(QStringLiteral("G1"), QStringLiteral("123"), 26, f))
                    .endsWith("Justificativa=Motivo+%26+outro%3D1"));
}

// One form goes through three clicks: a range accepted, one refused by the form's own check, one
// refused by the manager. The single request and single row left by the first click are the
// baseline for the later counts, so the order of the parts matters.
TEST_F(InutilizacaoTest, AFaixaDeUmNumeroEGravadaComAOperacaoDoMomento) {
    TF_Inutilizacao_eDoc f;
    f.codigo_empresa = 9901;
    f.setarTipoInutilizacao(0);
    f.show();
    f.SERIE->setText(QStringLiteral("1"));
    f.NUMERO_INICIAL->setText(QStringLiteral("10"));
    f.NUMERO_FINAL->setText(QStringLiteral("10"));
    f.MOTIVO->setText(kMotivo15);
    f.cmbOperacao->setCurrentIndex(0);
    // The answers are queued before the click, because the click runs the whole exchange and both
    // dialogs appear during it, the confirmation first.
    dialogs.Expect(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::mrYes)
        .Expect(QStringLiteral("faixa 10 a 10 inutilizada"));
    f.btnInutilizar->click();

    // Joins the columns into one string so that a single comparison covers the row, here
    // "1:10-10:9901:0:Numeração pulou". The 9901 is the company set on the form and the 0 is the
    // operation selected before the click.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT serie || ':' || numero_inicial || '-' || numero_final || ':' || "
                                    "codigo_empresa || ':' || indicador_operacao || ':' || motivo FROM "
                                    "xelpa_mat.inutilizacao_nfe")),
              QStringLiteral("1:10-10:9901:0:") + kMotivo15);
    // Only the prefix is compared, so the test does not depend on the rest of the number.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT numero_protocolo FROM xelpa_mat.inutilizacao_nfe"))
                    .startsWith(u"1359"));
    EXPECT_EQ(f.Q_Inutilizacoes->RecordCount(), 1);
    // A successful voiding clears the series, which is why the next part fills the fields again.
    EXPECT_TRUE(f.SERIE->text().isEmpty());
    ASSERT_EQ(Pedidos("/nfe/inutiliza").size(), 1);
    // The tax id travels as digits only. The comparison ends at "Ano=", leaving the year itself
    // unchecked.
    EXPECT_TRUE(Pedidos("/nfe/inutiliza").first().body.startsWith("Grupo=G1&CNPJ=12345678000199&Ano="));

    // 11 to 10 is refused and nothing is sent.
    f.SERIE->setText(QStringLiteral("1"));
    f.NUMERO_INICIAL->setText(QStringLiteral("11"));
    f.NUMERO_FINAL->setText(QStringLiteral("10"));
    f.MOTIVO->setText(kMotivo15);
    // The confirmation comes before the range check, so even an inverted range asks the question
    // first.
    dialogs.Expect(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::mrYes)
        .Expect(QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"));
    f.btnInutilizar->click();
    EXPECT_EQ(Pedidos("/inutiliza").size(), 1);
    // A refusal leaves the fields as typed. The next part relies on this and changes only the
    // first number, which makes the range 9 to 10.
    EXPECT_EQ(f.NUMERO_INICIAL->text(), u"11");

    // A refusal of the manager records nothing and keeps what was typed.
    Roteiro([](const PeerRequest& r) -> std::optional<PeerReply> {
        // Answers only the voiding request; for other targets nullopt means that the script
        // supplies no reply.
        if (r.target.contains("/inutiliza"))
            return Texto("1|102|Rejeicao, duplicidade, Faixa ja inutilizada");
        return std::nullopt;
    });
    f.NUMERO_INICIAL->setText(QStringLiteral("9"));
    // The reply carries status 102 but also "Rejeicao", so it counts as a refusal. Its third
    // comma-separated part, "Faixa ja inutilizada", is what the user sees.
    dialogs.Expect(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::mrYes)
        .Expect(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r Faixa ja inutilizada"));
    f.btnInutilizar->click();
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.inutilizacao_nfe")), 1);
    EXPECT_EQ(f.NUMERO_INICIAL->text(), u"9");
}

// Company and issuer are different records here: the saved row must hold 9901 as the company and
// 7001 as the issuer's entity, although the user types the issuer's code, 501.
TEST_F(InutilizacaoTest, ACTeGravaAEmpresaEscolhidaMesmoSemEmitenteProprio) {
    // An issuer that is not the company itself.
    Sql(QStringLiteral("INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES "
                       "(7001, 501, 'Transportes Beta', '11.222.333/0001-44')"));
    Sql(QStringLiteral("INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, id_entidade, "
                       "gerar_conhecimento_transporte) VALUES (7001, 7001, 1)"));
    // Links the session user to company 9901 only when ve_todas_empresas() is false; a user who
    // already sees every company gets no row.
    Sql(QStringLiteral(
        "INSERT INTO xelpa.usuario_empresa (usuario, codigo_empresa) SELECT upper(session_user), "
        "9901 WHERE NOT xelpa.ve_todas_empresas()"));
    TF_Inutilizacao_CTe f;
    f.show();
    // The entry is found by its company code, not by a fixed position. Setting the index in code
    // does not close a drop-down list, so the close-up handler is called by hand.
    f.DBLookupComboBox1->setCurrentIndex(f.DBLookupComboBox1->findData(9901));
    f.DBLookupComboBox1CloseUp();
    // Company 9901 brings no default issuer, so the edit stays empty and the code has to be typed.
    EXPECT_EQ(f.emitenteDefault.valor(), 0);
    EXPECT_TRUE(f.edtEmitente->text().isEmpty());
    f.edtEmitente->setText(QStringLiteral("501"));
    // Setting the text does not move the focus, so the exit handler, which fills in the issuer's
    // name, is called directly.
    f.edtEmitenteExit();
    EXPECT_EQ(f.lblEmitente->text(), u"Transportes Beta");
    f.SERIE->setText(QStringLiteral("2"));
    f.NUMERO_INICIAL->setText(QStringLiteral("30"));
    f.NUMERO_FINAL->setText(QStringLiteral("31"));
    f.MOTIVO->setText(kMotivo15);
    dialogs.Expect(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::mrYes)
        .ExpectContaining(QStringLiteral("faixa 30 a 31"));
    f.btnInutilizar->click();

    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT serie || ':' || numero_inicial || '-' || numero_final || ':' || "
                              "codigo_empresa || ':' || id_entidade_emit FROM xelpa_fis.cte_inutilizacao")),
        u"2:30-31:9901:7001");
    EXPECT_EQ(f.Q_Inutilizacoes->RecordCount(), 1);
    // ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(Pedidos("/cte/inutiliza").size(), 1);
    const PeerRequest pedido = Pedidos("/cte/inutiliza").first();
    // The issuer identifies itself with its own tax id.
    EXPECT_TRUE(pedido.body.contains("cnpj=11222333000144")) << pedido.body.toStdString();
    // The cookie must carry the same number as the body: 11.222.333/0001-44 reduced to its digits.
    EXPECT_TRUE(pedido.Header("Cookie").contains("cnpj=11222333000144"));
}

// F3 in the issuer edit searches the issuers; the chosen one fills the edit and its name.
TEST_F(InutilizacaoTest, F3NoEmitentePesquisaOsEmitentes) {
    Sql(QStringLiteral("INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj) VALUES "
                       "(7002, 502, 'Transportes Gama', '11.222.333/0001-55')"));
    Sql(QStringLiteral("INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, id_entidade, "
                       "gerar_conhecimento_transporte) VALUES (7002, 7002, 1)"));
    TF_Inutilizacao_CTe f;
    f.show();
    // Registered before the key press, because the search window is modal and the code after the
    // key press runs only once it has closed.
    modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [](QDialog& d) {
        db::Query& q = *static_cast<xelpa::TF_PesquisaGlobal5&>(d).Query;
        // Places the query on issuer 502 before OK is clicked. A failed ASSERT leaves only this
        // lambda, so OK would then not be clicked.
        ASSERT_TRUE(q.Locate(QStringLiteral("Emitente"), 502));
        testsupport::Clica(d, QStringLiteral("B_OK"));
    });
    f.edtEmitente->setFocus();
    QTest::keyClick(f.edtEmitente, Qt::Key_F3);
    // The edit receives the issuer's code, 502, and not the entity's id, 7002.
    EXPECT_EQ(f.edtEmitente->text(), u"502");
    EXPECT_EQ(f.lblEmitente->text(), u"Transportes Gama");
}
