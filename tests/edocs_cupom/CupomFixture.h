#pragma once
// A database of its own (the coupon operations commit on their own connection) with company 9901's
// point of sale 1, its coupon settings pointing at a loopback manager, and coupons 501 (in 'P')
// and 502 (in 'D'); a memo that records what the operations write into it.

#include "edocs/cupom/OperacoesCupom.h"
#include "support/DbFixture.h"
#include "support/LoopbackHttp.h"

#include <gtest/gtest.h>

namespace cupomteste {

inline const QString kChave = QStringLiteral("41240112345678000199650010000001231000001234");

// The memo: its lines, the colour each was written in, and a content it reports.
class FitaGravada : public edocs::cupom::Fita {
public:
    QString Conteudo() const override { return QStringLiteral("{rtf}") + linhas.join(QLatin1Char('\n')); }
    QString AnexaA(const QString& armazenado) const override {
        return armazenado + QStringLiteral("+") + Conteudo();
    }
    void Linha(const QString& texto) override {
        linhas << texto;
        cores << cor;
    }
    void Cor(edocs::cupom::CorFita c) override { cor = c; }
    QStringList linhas;
    QList<edocs::cupom::CorFita> cores;
    edocs::cupom::CorFita cor = edocs::cupom::CorFita::Normal;
};

class CupomTest : public testsupport::DbTest {
protected:
    CupomTest() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Varios(QStringLiteral(
            "INSERT INTO xelpa_fis.empresa (codigo_empresa, cgc, uf, cidade) VALUES (9901, "
            "'12.345.678/0001-99', "
            "'PR', 'CURITIBA');"
            "INSERT INTO xelpa_pdv.empresa (codigo_empresa, cgc, regime_tributario) VALUES (9901, "
            "'12.345.678/0001-99', 3);"
            "INSERT INTO xelpa_pdv.pdv (sequencial_pdv, codigo_empresa, ativo, forma_impressao) VALUES (1, "
            "9901, 1, 'E');"
            "INSERT INTO xelpa_pdv.parametros_venda (codigo_empresa, serie) VALUES (9901, '1');"));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_pdv.parametros (codigo_empresa, sequencial_pdv, edoc_usuario, edoc_host, "
                "edoc_porta, edoc_grupo, edoc_senha, edoc_delimitador, versao_xml_nfce, versao_xml) "
                "VALUES (9901, 0, 'u1', '127.0.0.1', '%1', 'G1', 's3nh4', '|', '4.00', '4.00')")
                .arg(peer.Port()));
        Sql(QStringLiteral("INSERT INTO xelpa_pdv.cupom (id_cupom, numero_cupom, situacao, chave_acesso, "
                           "codigo_empresa, "
                           "sequencial_pdv, resolver_contingencia_offline) VALUES "
                           "(501, 123, 'P', '%1', 9901, 1, 1), (502, 124, 'D', NULL, 9901, 1, 1)")
                .arg(kChave));
    }

    // Several statements, one after the other.
    void Varios(const QString& sql) {
        for (const QString& comando : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Sql(comando);
    }

    // The coupon's column as text ("" for Null).
    QString Coluna(const char* coluna, int id = 501) {
        return Scalar(
            QStringLiteral("SELECT coalesce(CAST(%1 AS text), '') FROM xelpa_pdv.cupom WHERE id_cupom = %2")
                .arg(QLatin1String(coluna))
                .arg(id));
    }

    // A console configured for company 9901 by the front end.
    void Configura(edocs::cupom::CupomEDoc& edoc,
                   edocs::cupom::TOrigemEnvio_Log origem = edocs::cupom::TOrigemEnvio_Log::oePDV) {
        edoc.setarParametrosEDocNFCe(9901, edocs::cupom::TTipoConexao::tcDBE, core::Chave(1), origem);
        edoc.manager().tempoLimite = std::chrono::milliseconds(3000);
    }

    testsupport::LoopbackHttpServer peer;
};

} // namespace cupomteste
