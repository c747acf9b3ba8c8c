// The MDF-e road without a screen, against the manager's stand-in on loopback: the send read into
// the row's states with its audit rows, the reading of the send and status replies, the selection
// checks (every selected manifest's invoices), the resolve, the cancellation (135 and a refusal,
// the justification encoded), the closing, the driver inclusions numbered in sequence, the
// observation, the e-mails, the XML export and the DAMDFE download.
#include "edocs/EDocDbTest.h"
#include "edocs/SimuladoNoLoopback.h"
#include "edocs/manager/EstradaMDFe.h"
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/standin/ManagerSimulado.h"
#include "edocs/tx2/MontaMDFe.h"
#include "edocs/tx2/TextoTX2.h"
#include "framework/U_XELPA_Banco.h"
#include "support/LoopbackHttp.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace edocs;
using testsupport::LoopbackHttpServer;
using testsupport::PeerReply;
using testsupport::PeerRequest;

namespace {

// Manifest 1 (number 777) is the company's, with the load 7701; manifest 2 (778) has the load 7702.
const QString kChave1 = QStringLiteral("41261212345678000199580010000007771000007771");
const QString kChave2 = QStringLiteral("41261212345678000199580010000007781000007782");

class EstradaMDFeTest : public edocstest::EDocDbTest {
protected:
    EstradaMDFeTest()
        : EDocDbTest(1) {
        edocstest::ServeComRoteiro(peer, simulado, roteiro);
        edocstest::ConfiguraCliente(cliente, peer.Port(), QStringLiteral("s1"));
    }

    void SetUp() override {
        EDocDbTest::SetUp();
        if (IsSkipped())
            return;
        const QString fixture = QStringLiteral(R"(
INSERT INTO xelpa_fis.mdfe (id_mdfe, numero_mdfe, serie, chave_acesso, modelo_codigo_documento, codigo_empresa,
  sequencial_romaneio, data_emissao, emitente_uf_codigo_ibge, emitente_municipio_codigo, emitente_id_entidade,
  situacao_mdfe, situacao_fechamento, forma_emissao, tipo_ambiente, tipo_emitente, modalidade_transporte,
  processo_emissao, processo_emissao_versao, uf_carregamento_inicial, uf_descarregamento_final,
  total_valor_mercadoria_transp, total_quantidade_nfe, total_unidade_medida_carga, total_peso_bruto_carga)
VALUES (7701, 777, '1', '%1', '58', 9901, 7701, '2026-12-19 08:00', 41, 4106902, 7731, 'D', 'F', 1, 2, 2, 1, 0,
        'XELPA 1.0', 'PR', 'PR', 1000, 1, '01', 500),
       (7702, 778, '1', '%2', '58', 9901, 7702, '2026-12-19 09:00', 41, 4106902, NULL, 'D', 'F', 1, 2, 2, 1, 0,
        'XELPA 1.0', 'PR', 'PR', 800, 1, '01', 300);
INSERT INTO xelpa_fis.mdfe_local_carregamento (id_mdfe, municipio_codigo, municipio_nome)
VALUES (7701, 4106902, 'Curitiba'), (7702, 4106902, 'Curitiba');
INSERT INTO xelpa_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_entidade) VALUES
  (7731, 'Frigorífico Emitente', '12345678000199', 'J'), (7732, 'Açougue Destino', '98765432000155', 'J'),
  (7733, 'Carlos Motorista', '52998224725', 'F');
INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES
  (7741, 7731, 'FA', 'fiscal@emitente.com.br'), (7742, 7732, 'FA', 'compras@destino.com.br'),
  (7743, 7732, 'CO', 'outro@destino.com.br');
INSERT INTO xelpa_fis.mdfe_documento (id_mdfe, municipio_descarregamento_id, modelo_tipo, chave_acesso,
  destinatario_id_entidade) VALUES (7701, 4106902, 4, NULL, 7732);
INSERT INTO xelpa_rh.funcionario (codigo_funcionario, id_entidade) VALUES (7751, 7733), (7752, NULL)
)")
                                    .arg(kChave1, kChave2);
        for (const QString& comando : fixture.split(u";\n"_qs, Qt::SkipEmptyParts))
            if (!comando.trimmed().isEmpty())
                Sql(comando);
    }

    EstradaMDFe estrada() {
        return EstradaMDFe{cliente, [this](const QString& l, tx2::CorLog c) {
                               log << qMakePair(l, c);
                           }};
    }
    // Ticks manifests (IN-list key 1).
    void Seleciona(std::initializer_list<qint64> ids) {
        xelpa::LimpaClausulaIn(1);
        for (const qint64 id : ids)
            xelpa::InsereClausulaIn(1, double(id));
    }
    QString situacao(qint64 id) {
        return Scalar(QStringLiteral("SELECT situacao_mdfe FROM xelpa_fis.mdfe WHERE id_mdfe = %1").arg(id));
    }
    // Sends and authorises manifests through the stand-in.
    void Autoriza(std::initializer_list<qint64> ids) {
        std::vector<tx2::TMDFe> mdfes;
        QHash<QString, core::Chave> chaves;
        for (const qint64 id : ids) {
            tx2::TMDFe m;
            m.id_mdfe = core::Chave(id);
            mdfes.push_back(m);
        }
        const QStringList lote = tx2::montarLoteMDFe(*db::Connection::Default(), mdfes, tx2::ContextoMDFe{});
        for (const tx2::TMDFe& m : mdfes)
            chaves.insert(m.chave_acesso, m.id_mdfe);
        const QString resposta = cliente.Envia(Documento::MDFe, Operacao::Envia,
                                               {{QStringLiteral("arquivo"), tx2::TextoDasLinhas(lote)}});
        cliente.validaException(resposta);
        processarRetornoEnvioMDFe(estrada(), resposta, chaves, QStringLiteral("777"),
                                  QStringLiteral("NORMAL"));
    }
    QList<PeerRequest> pedidos(const char* operacao) const {
        QList<PeerRequest> achados;
        for (const PeerRequest& r : peer.Requests())
            if (r.target.startsWith(QByteArray("/ManagerAPIWeb/mdfe/") + operacao))
                achados << r;
        return achados;
    }
    static QUrlQuery corpo(const PeerRequest& r) {
        return QUrlQuery(QString::fromUtf8(QByteArray(r.body).replace('+', ' ')));
    }

    ManagerSimulado simulado;
    edocstest::Roteiro roteiro;
    LoopbackHttpServer peer;
    GerenciadorDocumentos cliente;
    QList<QPair<QString, tx2::CorLog>> log;
    QStringList avisos;
    std::function<void(const QString&)> avisar = [this](const QString& a) {
        avisos << a;
    };
};

PeerReply texto(const QByteArray& corpo) {
    return PeerReply{200, corpo, {{"Content-Type", "text/plain"}}, {}, false};
}

} // namespace

// ------------------------------------------------------------------ reading the replies

TEST(LeituraMDFe, LinhaDoEnvioGuardaOuPerdeOPrimeiroCampo) {
    const QString d = QStringLiteral("|");
    struct Caso {
        const char* linha;
        const char* chave;
    } casos[] = {
        {"88|41261212345678000199580010000007771000007771|100|Autorizado",
         "41261212345678000199580010000007771000007771"},
        // "999" and the contingency word keep the first field as the key.
        {"41261212345678000199580010000007771000007771|999|Registrada",
         "41261212345678000199580010000007771000007771"},
        {"41261212345678000199580010000007771000007771|Emitido em contingência",
         "41261212345678000199580010000007771000007771"},
        {"sem delimitador", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(chaveDaLinhaEnvio(QString::fromUtf8(c.linha), d), QString::fromUtf8(c.chave)) << c.linha;
}

TEST(LeituraMDFe, StatusSoNormalAssimGrafadoEhNormal) {
    const auto status = [](const char* modo) {
        return lerStatusServicoMDFe(
            QStringLiteral("AMBIENTE=2 - Homologação|MODOATUAL=") + QString::fromUtf8(modo) +
            QStringLiteral("|NORMAL=SIM|107 - Serviço em Operação|[Estatística]Documentos=0"));
    };
    const StatusServicoMDFe normal = status("Normal");
    EXPECT_EQ(normal.ambiente, u"2 - Homologação");
    EXPECT_FALSE(normal.contingencia);
    EXPECT_EQ(normal.sefaz, u"107 - Serviço em Operação");
    EXPECT_TRUE(status("NORMAL").contingencia);
    EXPECT_TRUE(status("Contingência").contingencia);
}

TEST(LeituraMDFe, LinhaDoResultadoPorSituacao) {
    TRetornoManager r;
    r.numero_documento = QStringLiteral("777");
    r.codigoRetorno = QStringLiteral("100 ");
    r.descricaoRetorno = QStringLiteral("Autorizado");
    struct Caso {
        const char* situacao;
        const char* forma;
        tx2::CorLog cor;
        bool longa;
    } casos[] = {{"P", "CONTINGENCIA", tx2::CorLog::Sucesso, false},
                 {"C", "", tx2::CorLog::Sucesso, false},
                 {"P", "NORMAL", tx2::CorLog::Falha, true},
                 {"G", "", tx2::CorLog::Falha, true},
                 {"A", "", tx2::CorLog::Sucesso, true},
                 {"E", "", tx2::CorLog::Sucesso, true},
                 {"REGISTRADA", "", tx2::CorLog::Progresso, true}};
    for (const Caso& c : casos) {
        r.situacao = QString::fromLatin1(c.situacao);
        r.descricaoFormaEmissao = QString::fromLatin1(c.forma);
        const LinhaRetorno l = linhaRetornoMDFe(r);
        EXPECT_EQ(l.cor, c.cor) << c.situacao;
        EXPECT_EQ(l.texto, c.longa ? u"MDFe: 777 : Resultado: 100  Autorizado"_qs
                                   : u"MDFe: 777 : Resultado: Autorizado"_qs)
            << c.situacao;
    }
}

TEST(LeituraMDFe, ImprimiveisPorSituacaoOuContingencia) {
    EXPECT_TRUE(imprimivelMDFe(QStringLiteral("A"), 1));
    EXPECT_TRUE(imprimivelMDFe(QStringLiteral("E"), 1));
    EXPECT_TRUE(imprimivelMDFe(QStringLiteral("C"), 1));
    EXPECT_FALSE(imprimivelMDFe(QStringLiteral("D"), 1));
    EXPECT_TRUE(imprimivelMDFe(QStringLiteral("D"), 2));
}

// ------------------------------------------------------------------ send, checks, resolve

TEST_F(EstradaMDFeTest, EnvioAutorizaComXmlProtocoloEAuditoria) {
    if (IsSkipped())
        return;
    Autoriza({7701, 7702});
    for (const qint64 id : {7701, 7702}) {
        EXPECT_EQ(situacao(id), u"A");
        EXPECT_EQ(Conta(QStringLiteral(
                            "SELECT count(*) FROM xelpa_fis.mdfe WHERE id_mdfe = %1 AND numero_protocolo "
                            "LIKE '9419%' AND data_autorizacao IS NOT NULL AND arquivo_mdfe LIKE "
                            "'<mdfeProc%'")
                            .arg(id)),
                  1);
    }
    // One audit row per consulted key, each with everything gathered so far.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa.log_xelpa WHERE form = 'F_eDoc' AND action = 'insert' "
                  "AND observacao LIKE 'Consulta MDFE - 777 - %'")),
              2);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().second, tx2::CorLog::Sucesso);
}

TEST_F(EstradaMDFeTest, TodasAsCargasSelecionadasTemSuasNotasVerificadas) {
    if (IsSkipped())
        return;
    Sql(QStringLiteral(
        "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, situacao, "
        "forma_emissao) "
        "VALUES (7761, 9901, 61, 'A', 1), (7762, 9901, 62, 'D', 2), (7763, 9901, 63, 'D', 1)"));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal, "
                       "sequencial_romaneio) VALUES "
                       "(7761, 7761, 7701), (7762, 7762, 7701), (7763, 7763, 7702)"));
    // The first manifest's invoices pass (one authorised, one typing in contingency); the second's
    // typing one in normal emission stops the send with that manifest's number.
    Seleciona({7701});
    EXPECT_TRUE(manifestoComNotaPendente().isEmpty());
    Seleciona({7701, 7702});
    EXPECT_EQ(manifestoComNotaPendente(), u"778");
    EXPECT_EQ(avisoNotaPendente(QStringLiteral("778")),
              u"Atenção! Não foi possível transmitir MDFe: Documento 778\rPossui nota(s) em que a situação "
              u"não está "
              "Autorizada, Cancelada ou Contingência."_qs);
}

TEST_F(EstradaMDFeTest, SelecaoDoEnvioEDoResolve) {
    if (IsSkipped())
        return;
    Seleciona({});
    EXPECT_EQ(validaSelecaoMDFe(QStringLiteral("E"), false, {}),
              QStringList{u"Atenção! Selecione um MDFe para prosseguir! "_qs});
    Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET situacao_mdfe = 'P' WHERE id_mdfe = 7702"));
    Seleciona({7701, 7702});
    const QStringList envio = validaSelecaoMDFe(QStringLiteral("E"), true, QStringLiteral("  "));
    ASSERT_EQ(envio.size(), 2);
    EXPECT_TRUE(envio[0].startsWith(u"Atenção! Somente é permitido enviar MDFe em Digitação!"));
    EXPECT_EQ(envio[1], u"Atenção! Informe o motivo da Contingência para prosseguir! ");
    Seleciona({7701});
    const QStringList resolve = validaSelecaoMDFe(QStringLiteral("R"), false, {});
    ASSERT_EQ(resolve.size(), 1);
    EXPECT_TRUE(resolve[0].startsWith(u"Atenção! Somente é permitido resolver MDFe em Processamento!"));
    Seleciona({7702});
    EXPECT_TRUE(validaSelecaoMDFe(QStringLiteral("R"), false, {}).isEmpty());
}

TEST_F(EstradaMDFeTest, ResolveDeAutorizadaNaoPedeResolveERejeitadaVoltaADigitacao) {
    if (IsSkipped())
        return;
    Autoriza({7701});
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.mdfe SET situacao_mdfe = 'P', numero_protocolo = NULL WHERE id_mdfe = 7701"));
    const TRetornoManager r = resolverMDFe(estrada(), core::Chave(7701), kChave1, QStringLiteral("777"));
    EXPECT_EQ(r.situacao, u"A");
    EXPECT_TRUE(pedidos("resolve").isEmpty());
    EXPECT_EQ(situacao(7701), u"A");
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT numero_protocolo FROM xelpa_fis.mdfe WHERE id_mdfe = 7701"))
                    .startsWith(u"9419"));

    // A rejected manifest goes back to typing in form 1 and is discarded at the manager.
    roteiro.Define([](const PeerRequest& p) -> std::optional<PeerReply> {
        if (p.target.startsWith("/ManagerAPIWeb/mdfe/consulta") && p.target.contains(kChave2.toLatin1()) &&
            p.target.contains("cstat"))
            return texto("|" + kChave2.toLatin1() + "|225|Rejeicao: Falha no Schema|REJEITADA|0||||778|1|||");
        if (p.target.startsWith("/ManagerAPIWeb/mdfe/descarta"))
            return texto("OK");
        return std::nullopt;
    });
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.mdfe SET situacao_mdfe = 'P', forma_emissao = 2 WHERE id_mdfe = 7702"));
    resolverMDFe(estrada(), core::Chave(7702), kChave2, QStringLiteral("778"));
    EXPECT_EQ(situacao(7702), u"D");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT forma_emissao FROM xelpa_fis.mdfe WHERE id_mdfe = 7702")), u"1");
    EXPECT_EQ(pedidos("descarta").size(), 1) << log.last().first.toStdString();
    EXPECT_TRUE(pedidos("resolve").isEmpty());
}

// ------------------------------------------------------------------ cancellation

TEST_F(EstradaMDFeTest, Cancelamento135GravaTudoNumCommit) {
    if (IsSkipped())
        return;
    Autoriza({7701});
    // A justification that would add a field if it were not encoded.
    CancelamentoMDFe dados{QStringLiteral("Carga devolvida & Justificativa=x"), {}};
    EXPECT_TRUE(cancelarMDFe(estrada(), core::Chave(7701), dados, avisar));
    EXPECT_EQ(situacao(7701), u"C");
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_fis.mdfe WHERE id_mdfe = 7701 AND "
                  "justificativa_cancelamento = 'Carga devolvida & Justificativa=x' AND "
                  "numero_protocolo_cancelamento LIKE '9419%' AND usuario_cancelamento IS NOT NULL")),
              1);
    const QList<PeerRequest> cancela = pedidos("cancela");
    ASSERT_EQ(cancela.size(), 1);
    const QUrlQuery campos = corpo(cancela[0]);
    EXPECT_EQ(campos.allQueryItemValues(QStringLiteral("Justificativa"), QUrl::FullyDecoded),
              QStringList{u"Carga devolvida & Justificativa=x"_qs});
    EXPECT_EQ(campos.queryItemValue(QStringLiteral("ChaveNota")), kChave1);
    EXPECT_FALSE(campos.queryItemValue(QStringLiteral("DHEvento")).isEmpty());
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(EstradaMDFeTest, CancelamentoRecusadoFicaEmProcessamento) {
    if (IsSkipped())
        return;
    Autoriza({7701});
    roteiro.Define([](const PeerRequest& p) -> std::optional<PeerReply> {
        if (p.target.startsWith("/ManagerAPIWeb/mdfe/cancela"))
            return texto("|218|Rejeicao: MDF-e ja cancelado");
        return std::nullopt;
    });
    CancelamentoMDFe dados{QStringLiteral("Justificativa com quinze"), {}};
    try {
        cancelarMDFe(estrada(), core::Chave(7701), dados, avisar);
        ADD_FAILURE() << "a refused cancellation must raise";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), u"Rejeicao: MDF-e ja cancelado");
    }
    EXPECT_EQ(situacao(7701), u"P");
    EXPECT_TRUE(
        Scalar(QStringLiteral("SELECT justificativa_cancelamento FROM xelpa_fis.mdfe WHERE id_mdfe = 7701"))
            .isEmpty());
}

TEST_F(EstradaMDFeTest, EncerradaPassaNaSelecaoERecebeOAvisoDoManifesto) {
    if (IsSkipped())
        return;
    Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET situacao_mdfe = 'E' WHERE id_mdfe = 7701"));
    Seleciona({7701});
    EXPECT_TRUE(verificaSelecaoCancelamentoMDFe().isEmpty());
    CancelamentoMDFe dados{QStringLiteral("Justificativa com quinze"), {}};
    EXPECT_FALSE(cancelarMDFe(estrada(), core::Chave(7701), dados, avisar));
    EXPECT_EQ(avisos,
              QStringList{u"Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"_qs});
    EXPECT_TRUE(pedidos("cancela").isEmpty());
    EXPECT_EQ(situacao(7701), u"E");
    // A manifest in typing is refused by the selection check, with its number.
    Seleciona({7701, 7702});
    EXPECT_EQ(
        verificaSelecaoCancelamentoMDFe(),
        u"Não é permitido o cancelamento da(s) MDFe(s) 778 pois somente é permitido o cancelamento de MDFe "
        "Autorizadas! "_qs);
    Seleciona({});
    EXPECT_EQ(verificaSelecaoCancelamentoMDFe(), u"Atenção! Selecione uma MDFe para prosseguir! ");
}

// ------------------------------------------------------------------ closing and driver inclusion

TEST_F(EstradaMDFeTest, EncerramentoNoLocalDoEmitenteComADataDeHoje) {
    if (IsSkipped())
        return;
    Autoriza({7701});
    EXPECT_TRUE(encerrarMDFe(estrada(), core::Chave(7701), avisar));
    const QList<PeerRequest> encerra = pedidos("encerra");
    ASSERT_EQ(encerra.size(), 1);
    const QUrlQuery campos = corpo(encerra[0]);
    EXPECT_EQ(campos.queryItemValue(QStringLiteral("CodUfEncerramento")), u"41");
    EXPECT_EQ(campos.queryItemValue(QStringLiteral("CodMunicipioEncerramento")), u"4106902");
    EXPECT_EQ(campos.queryItemValue(QStringLiteral("DataEncerramento")),
              Scalar(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD')")));
    EXPECT_EQ(campos.queryItemValue(QStringLiteral("SequenciaEvento")), u"1");
    EXPECT_EQ(situacao(7701), u"E");
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_fis.mdfe WHERE id_mdfe = 7701 AND data_encerramento IS "
                  "NOT NULL AND numero_protocolo_encerramento LIKE '9419%'")),
              1);
    // Closed: a second closing is refused before the manager is asked.
    EXPECT_FALSE(encerrarMDFe(estrada(), core::Chave(7701), avisar));
    EXPECT_EQ(avisos,
              QStringList{u"Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"_qs});
    EXPECT_EQ(pedidos("encerra").size(), 1);
}

TEST_F(EstradaMDFeTest, SegundaInclusaoDeCondutorEhOEvento2) {
    if (IsSkipped())
        return;
    Autoriza({7701});
    CondutorMDFe condutor;
    ASSERT_TRUE(dadosCondutorMDFe(QStringLiteral("7751"), condutor));
    EXPECT_EQ(condutor.cpf, u"52998224725");
    CondutorMDFe semEntidade;
    EXPECT_FALSE(dadosCondutorMDFe(QStringLiteral("7752"), semEntidade));

    inserirCondutorMDFe(estrada(), core::Chave(7701), condutor);
    inserirCondutorMDFe(estrada(), core::Chave(7701), condutor);
    const QList<PeerRequest> inclusoes = pedidos("inccond");
    ASSERT_EQ(inclusoes.size(), 2);
    EXPECT_EQ(corpo(inclusoes[0]).queryItemValue(QStringLiteral("SequenciaEvento")), u"1");
    EXPECT_EQ(corpo(inclusoes[1]).queryItemValue(QStringLiteral("SequenciaEvento")), u"2");
    EXPECT_EQ(corpo(inclusoes[1]).queryItemValue(QStringLiteral("Documento")), u"ICO");
    EXPECT_EQ(corpo(inclusoes[1]).queryItemValue(QStringLiteral("NumProtocolo")),
              Scalar(QStringLiteral("SELECT numero_protocolo FROM xelpa_fis.mdfe WHERE id_mdfe = 7701")));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fis.mdfe_motorista WHERE id_mdfe = 7701 AND "
                                   "id_entidade = 7733 AND cpf = '52998224725'")),
              2);
    EXPECT_EQ(situacao(7701), u"A");
}

TEST_F(EstradaMDFeTest, InclusaoRecusadaNaoGravaCondutor) {
    if (IsSkipped())
        return;
    Autoriza({7701});
    roteiro.Define([](const PeerRequest& p) -> std::optional<PeerReply> {
        if (p.target.startsWith("/ManagerAPIWeb/mdfe/inccond"))
            return texto("EXCEPTION|EDuzoManException|Rejeicao: CPF do condutor invalido");
        return std::nullopt;
    });
    CondutorMDFe condutor;
    ASSERT_TRUE(dadosCondutorMDFe(QStringLiteral("7751"), condutor));
    EXPECT_THROW(inserirCondutorMDFe(estrada(), core::Chave(7701), condutor), ErroManager);
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fis.mdfe_motorista WHERE id_mdfe = 7701")), 0);
}

// ------------------------------------------------------------------ observation and outputs

TEST_F(EstradaMDFeTest, ObservacaoSoEmDigitacao) {
    if (IsSkipped())
        return;
    Seleciona({});
    EXPECT_EQ(verificaSelecaoObservacoesMDFe(), u"Selecione um mdfe para prosseguir!");
    Seleciona({7701});
    EXPECT_TRUE(verificaSelecaoObservacoesMDFe().isEmpty());
    gravarObservacaoMDFe(core::Chave(7701), QStringLiteral("Entregar pela manhã"));
    EXPECT_EQ(observacaoMDFe(core::Chave(7701)), u"Entregar pela manhã");
    Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET situacao_mdfe = 'A' WHERE id_mdfe = 7702"));
    Seleciona({7701, 7702});
    EXPECT_EQ(verificaSelecaoObservacoesMDFe(),
              u"Somente é permitido alterar observações de MDFe em digitaçao!");
}

TEST_F(EstradaMDFeTest, DoisEnderecosDaoDoisPedidos) {
    if (IsSkipped())
        return;
    Autoriza({7701});
    EXPECT_EQ(emailsMDFe(core::Chave(7701)),
              (QStringList{u"compras@destino.com.br"_qs, u"fiscal@emitente.com.br"_qs}));
    EXPECT_TRUE(enviarEmailMDFe(estrada(), kChave1, core::Chave(7701), QStringLiteral("777")));
    const QList<PeerRequest> emails = pedidos("email");
    ASSERT_EQ(emails.size(), 2);
    EXPECT_EQ(corpo(emails[0]).allQueryItemValues(QStringLiteral("EmailDestinatario")),
              QStringList{u"compras@destino.com.br"_qs});
    EXPECT_EQ(corpo(emails[1]).allQueryItemValues(QStringLiteral("EmailDestinatario")),
              QStringList{u"fiscal@emitente.com.br"_qs});
    EXPECT_EQ(corpo(emails[1]).queryItemValue(QStringLiteral("AnexaPDF")), u"1");
    Seleciona({7701, 7702});
    EXPECT_EQ(
        verificaSelecaoReenviarEmailMDFe(),
        u"Para a(s) mdfe(s) 778 selecionada(s) não é permitido envio de email! Somente é permitido enviar "
        "e-mail de MDFes Autorizadas ou Canceladas! "_qs);
}

TEST_F(EstradaMDFeTest, XmlSoComChaveDe44Digitos) {
    if (IsSkipped())
        return;
    Autoriza({7701});
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = exportarXmlMDFe(estrada(), kChave1, pasta.path());
    EXPECT_EQ(arquivo, QDir(pasta.path()).filePath(kChave1 + u".xml"_qs));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("<mdfeProc"));
    // A key that is not 44 digits names no file, wherever it points.
    const QString fora = QStringLiteral("../../../tmp/xelpa_mdfe_fora");
    EXPECT_THROW(exportarXmlMDFe(estrada(), fora, pasta.path()), core::Exception);
    EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(fora + u".xml"_qs)));
    EXPECT_TRUE(pedidos("xml").size() == 1);
}

TEST_F(EstradaMDFeTest, DamdfeSoDoServidorDoManagerESoPdf) {
    if (IsSkipped())
        return;
    Autoriza({7701});
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString pdf = baixarDamdfe(estrada(), kChave1, pasta.path() + u"/"_qs);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF-"));
    f.close();
    QFile::remove(pdf);

    // An address on another host, or a file that is no PDF, is refused and leaves no file.
    for (const QByteArray& resposta :
         {QByteArray("http://192.0.2.10/ManagerAPIWeb/pdf/x.pdf"),
          "http://127.0.0.1:" + QByteArray::number(peer.Port()) + "/ManagerAPIWeb/mdfe/status"}) {
        roteiro.Define([resposta](const PeerRequest& p) -> std::optional<PeerReply> {
            if (p.target.startsWith("/ManagerAPIWeb/mdfe/imprime"))
                return texto(resposta);
            return std::nullopt;
        });
        EXPECT_THROW(baixarDamdfe(estrada(), kChave1, pasta.path() + u"/"_qs), core::Exception)
            << resposta.constData();
        EXPECT_FALSE(QFile::exists(pdf)) << resposta.constData();
    }
}
