// The import save on the test database: the invoice row and what it links, the checks that stop it
// before anything is written, the referenced documents, the whole XML, the close after the commit
// and its outcome on both roads, a failure that leaves nothing, a caller's transaction left to the
// caller, and one invoice per key even when two sessions import it at once.

#include "GravacaoTeste.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/UnitOfWork.h"
#include "support/TestDatabase.h"

#include <chrono>
#include <future>
#include <libpq-fe.h>
#include <thread>

using namespace xml_import_teste;

namespace {

const QString kSucessoNFe = QStringLiteral("Documento 29248 - Dados Importados com sucesso.");

// The texts a refused save raises on the batch road, or shows on screen.
QString Recusa(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const core::EAbort&) {
        return QStringLiteral("<abort>");
    } catch (const core::Exception& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST_F(GravacaoTest, NotaGravadaComCadaColunaDaSuaOrigem) {
    ImportadorXml& i = Carrega();
    GravacaoImportacaoXml gravacao(i);
    dialogs.Expect(kSucessoNFe);
    const ResultadoGravacao r = gravacao.B_GravaClick(Tela());
    EXPECT_GT(r.nota, 0);
    EXPECT_FALSE(r.inconsistencias) << r.motivo.toStdString();
    EXPECT_EQ(
        S(Scalar(
            QStringLiteral(
                "SELECT concat_ws('|', codigo_fornecedor, coalesce(codigo_cliente::text, '-'), nota_entrada, "
                "serie, especie, data_emissao::date = current_date, data_entrada::date = current_date, "
                "valor_total, total_produtos, descontos, despesas_acessorias, frete, valor_ipi, "
                "substituicao_icms, tipo_frete, conferida, origem, uf, codigo_indice, importada, "
                "id_modelo_documento_efd, sequencial_categoria_entrada, senha IS NOT NULL, "
                "coalesce(codigo_tipo_ligacao, '-'), coalesce(origem_frete::text, '-'), "
                "usuario = upper(session_user)) "
                "FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                .arg(r.nota, 0, 'f', 0))),
        S(QStringLiteral(
            "990011|-|29248|3|NFe|t|t|64237.04|56640.02|0.00|0.00|7597.02|0.00|0.00|C|N|M|SC|1|1|"
            "990155|990101|t|-|-|t")));
    EXPECT_EQ(Coluna("arquivo_xml"),
              QString::fromUtf8(Fixture("42220575277525000178550030000292481295366801-procNFe.xml")));
}
