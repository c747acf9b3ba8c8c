#pragma once
// The console's fixture against the manager's stand-in on a loopback server with scripted answers:
// company 9901's manager parameters, an authorised NF-e 8801 (and 8802 in processing) known to the
// stand-in, an authorised CT-e 9601 known to it and 9602 issued outside the system.
#include "edocs/EDocDbTest.h"
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocCancelamento.h"

#include "edocs/SimuladoNoLoopback.h"
#include "platform/ui/ModalRunner.h"
#include "support/LoopbackHttp.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace edocstest {

using edocs::TF_eDoc;
using edocs::TF_eDocCancelamento;
using testsupport::PeerReply;
using testsupport::PeerRequest;

// 44 digits that agree with row 8801: after the state, month and CNPJ come model 55, series 001
// and number 000001234. The CT-e key below has model 57 and number 000000456 in the same places.
inline const QString kChaveNFe = QStringLiteral("41201212345678000199550010000012341000012340");
inline const QString kChaveCTe = QStringLiteral("41201212345678000199570010000004561000004560");
// The "&CNPJ=1" tail is deliberate: sent unencoded in a form body, it would end the justification
// early and add a CNPJ field.
inline const QString kJustificativa = QStringLiteral("Cliente desistiu da compra &CNPJ=1");

inline PeerReply Texto(const QByteArray& corpo) {
    return PeerReply{200, corpo, {{"Content-Type", "text/plain"}}, {}, false};
}

class ConsoleSimuladoTest : public EDocDbTest {
protected:
    ConsoleSimuladoTest()
        : EDocDbTest(1) {
        // The handler keeps references to both objects, so it picks up a script replaced later
        // without being installed again.
        ServeComRoteiro(peer, simulado, roteiro);
    }
    void SetUp() override {
        EDocDbTest::SetUp();
        // The base SetUp's return on a skip leaves only that method, so the check is repeated here
        // before the first insert.
        if (IsSkipped())
            return;
        // The port comes from the loopback server at run time, which is what leads the console's
        // own client to this test's server.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, "
                "edoc_usuario, edoc_senha, edoc_delimitador) VALUES "
                "(9901, '127.0.0.1', '%1', 'G1', 'u1', 's1', '|')")
                .arg(peer.Port()));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, origem, "
                "numero_documento, serie, chave_acesso, data_emissao, situacao, forma_emissao, "
                "id_entidade_dest, "
                "nome_dest, valor_total, visualizar, usuario_criacao, justificativa_cancelamento) VALUES "
                "(8801, 9901, 1, 'A', 1234, '1', '%1', '2026-12-18', 'A', 1, 77, 'Frigorífico Alfa', 100, 1, "
                "'ANA', NULL), "
                "(8802, 9901, 1, 'A', 1235, '1', '41201212345678000199550010000012351000012350', "
                "'2026-12-18', "
                "'P', 1, 77, 'Frigorífico Alfa', 10, 1, 'ANA', NULL)")
                .arg(kChaveNFe));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.categoria_cte (id_categoria_cte, documento_emitido_fora_sistema) "
            "VALUES (9701, 0), (9702, 1)"));
        // 9602 takes category 9702, the one flagged as issued outside the system, and has no key.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fis.cte (id_cte, numero_documento, serie, chave_acesso, codigo_empresa, "
                "situacao, forma_emissao, id_categoria_cte) VALUES "
                "(9601, 456, '1', '%1', 9901, 'A', 1, 9701), (9602, 457, '1', NULL, 9901, 'A', 1, 9702)")
                .arg(kChaveCTe));
        Autoriza(QStringLiteral("nfe"), QStringLiteral("NFe") + kChaveNFe);
        Autoriza(QStringLiteral("cte"), QStringLiteral("CTe") + kChaveCTe);
    }
    void TearDown() override {
        Roteiro({});
        EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
        EDocDbTest::TearDown();
    }

    // The stand-in authorises a one-document batch of that kind (a CT-e in the CT-e's own text).
    void Autoriza(const QString& tipo, const QString& id) {
        // The document id goes in id_3 for "cte" and in Id_A03 for other kinds.
        const QByteArray lote =
            tipo == u"cte"
                ? "idLote=1\r\nFormato=tx2\r\nincluirCTe\r\nid_3=" + id.toLatin1() + "\r\nsalvarCTe\r\n"
                : "NumLote=1\r\nFormato=tx2\r\nINCLUIR\r\nId_A03=" + id.toLatin1() + "\r\nSALVAR\r\n";
        simulado.Atende("POST", "/ManagerAPIWeb/" + tipo.toLatin1() + "/envia",
                        "arquivo=" + QUrl::toPercentEncoding(QString::fromLatin1(lote)), "h",
                        "ManagerAPIWeb=senha=x");
    }
    // The class name is qualified because this method hides it inside the fixture.
    void Roteiro(edocstest::Roteiro::Resposta r) { roteiro.Define(std::move(r)); }
    void Abre(TF_eDoc& form) {
        ASSERT_TRUE(form.preparaNFe(8801));
        form.show();
    }
    // The dialog gets the justification and "&OK".
    void Confirma(const QString& justificativa) {
        // Must be called before the click that opens the dialog. The text is captured by value
        // because the handler runs after Confirma has returned.
        modals.Drive(QStringLiteral("F_eDocCancelamento"), [justificativa](QDialog& d) {
            auto& f = static_cast<TF_eDocCancelamento&>(d);
            f.MemoJustificativaCancelamento->setPlainText(justificativa);
            f.B_Sair->click();
        });
    }
    QString Nota(const char* coluna, int id = 8801) {
        return Scalar(QStringLiteral("SELECT %1 FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %2")
                          .arg(QString::fromLatin1(coluna))
                          .arg(id));
    }
    QString CTe(const char* coluna, int id = 9601) {
        return Scalar(QStringLiteral("SELECT %1 FROM xelpa_fis.cte WHERE id_cte = %2")
                          .arg(QString::fromLatin1(coluna))
                          .arg(id));
    }
    // The tenth character of the action picks the document word, so the action needs at least that
    // many characters. For an NF-e and id 8801 the pattern is 'NFe 8801 %'; the space after the id
    // keeps 88010 from matching.
    int Cancelamentos(const char* acao, int id) {
        return Conta(
            QStringLiteral("SELECT count(*) FROM xelpa.log_xelpa WHERE action = '%1' AND observacao LIKE "
                           "'%2 %3 %'")
                .arg(QString::fromLatin1(acao), QString::fromLatin1(acao[9] == 'N' ? "NFe" : "CTe"))
                .arg(id));
    }
    QList<PeerRequest> Pedidos(const char* trecho) const { return edocstest::Pedidos(peer, trecho); }
    static QString Log(const TF_eDoc& form) { return form.RichProgresso->toPlainText(); }

    edocs::ManagerSimulado simulado;
    edocstest::Roteiro roteiro;
    testsupport::LoopbackHttpServer peer;
    ui::ScriptedModals modals;
};

} // namespace edocstest
