#pragma once
// A database of its own with one company per provider letter, a manifest with two orders, its
// driver and vehicle, and the PathFind and Trafegus APIs against a loopback peer; the form made
// for the company and manifest.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "support/DbFixture.h"
#include "support/LoopbackHttp.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace monitoramento_teste {

// Seeded with blanks around it for PathFind and bare for Trafegus, so a test can tell whether the
// form trims it.
inline const QString kSenhaApi = QStringLiteral("uuid-S3cr3to");
// The SQL below writes these ids as plain numbers, so a change here has to be made there too.
inline constexpr int kEmpresaP = 9801;
inline constexpr int kEmpresaT = 9802;
inline constexpr int kEmpresaR = 9803;
// Has no row in `parametros` on purpose.
inline constexpr int kEmpresaSemParametros = 9804;
inline constexpr int kRomaneio = 98100;
inline constexpr int kApiP = 981;
inline constexpr int kApiT = 982;

class MonitoramentoTest : public testsupport::DbTest {
protected:
    // Asked for in the constructor, which runs before `SetUp`, where the base prepares the
    // database.
    MonitoramentoTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // `%1` is the peer's address and `%2` the password. Both go in with one `arg` call, so
        // text brought in by the first is not searched for the second marker.
        testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_ven.parametros (codigo_empresa, layout_integracao, id_api_carga_pathfind, id_api_carga_trafegus,
                                  codigo_pgr_padrao)
VALUES (9801, 'P', 981, NULL, NULL), (9802, 'T', NULL, 982, NULL), (9803, 'R', 981, 982, 'PGR1');
INSERT INTO xelpa_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, token, validade_token, dominio)
VALUES (981, 'PathFind', '%1/pf/', 'usuario.pf', ' %2 ', NULL, NULL, ' OP-77 '),
       (982, 'Trafegus', '%1/tg/', 'usuario.tg', '%2', NULL, NULL, NULL);
INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure,
                                          ponteiro_integracao)
VALUES (9811, 981, 'Authenticate', 'auth', '2020-01-01 00:00:00'), (9812, 981, 'obterRotas', 'rotas/', '2020-01-01 00:00:00'),
       (9813, 981, 'BuscaVeiculo', 'veiculos/', NULL),
       (9821, 982, 'Authenticate', 'login', NULL), (9822, 982, 'Viagem', 'viagem/:id_viagem/status', NULL);
INSERT INTO xelpa_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES (98501, 'JOSE MOTORISTA', '123.456.789-01');
INSERT INTO xelpa_rh.funcionario (codigo_funcionario, nome, id_entidade) VALUES (98601, 'JOSE MOTORISTA', 98501);
INSERT INTO xelpa_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo, codigo_empresa, tipo_rodado)
VALUES (98701, 'ABC 1D23', 'A', 9801, '01'), (98702, 'XYZ9K88', 'I', 9801, '01');
INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_motorista, codigo_veiculo, placa_veiculo,
                                status_monitoramento)
VALUES (98100, 9801, 98601, 98701, 'ABC 1D23', NULL);
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, sequencial_romaneio, rota_monitoramento_id,
                              rota_monitoramento_poi)
VALUES (98201, 9801, 98100, 'R-1', NULL), (98202, 9801, 98100, NULL, NULL);
)")
                                 .arg(peer.Url(), kSenhaApi));
    }

    // The form for the company and the manifest, loaded as the console loads it.
    std::unique_ptr<integrations::TF_IntegracaoMonitoramentoViagens> Form(int empresa) {
        // The company and the manifest have to be set before `FormShow`, which loads the form from
        // them. The manifest stays 98100 whichever company is asked for, though its row belongs to
        // 9801.
        auto f = std::make_unique<integrations::TF_IntegracaoMonitoramentoViagens>();
        f->vCodigoEmpresa = empresa;
        f->vSequencialRomaneio = core::Chave(kRomaneio);
        f->FormShow();
        return f;
    }

    // The lines of the log box.
    static QStringList Linhas(const integrations::TF_IntegracaoMonitoramentoViagens& f) {
        // Empty lines are dropped, so positions in the list count just the lines with text.
        return f.memoRetorno->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    int LinhasDeLog() { return Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.integracao_log")); }

    QString Ponteiro(int recurso) {
        return Scalar(QStringLiteral("SELECT ponteiro_integracao FROM xelpa_mat.integracao_recurso "
                                     "WHERE id_integracao_recurso = %1")
                          .arg(recurso));
    }

    // Built with the fixture and so before `SetUp`, which needs its address for the SQL.
    testsupport::LoopbackHttpServer peer;
};

} // namespace monitoramento_teste
