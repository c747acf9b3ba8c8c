/*
 * Reads an entry category's row and derives from it which side groups apply. CategoriaGravacao::Le
 * does the only database access; GruposGravacao::Da works purely on its arguments, so equal input
 * gives equal groups whoever asks. The flags travel as integers and a group is switched on by the
 * value 1 alone.
 */
#include "xml_import/shared/RegrasGravacao.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"

namespace xml_import {
namespace {

// A flag column's value; 0 when it is Null or the row has no such column.
int Flag(const db::Query& q, const char* coluna) {
    const db::Field* f = q.FindField(QLatin1String(coluna));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

CategoriaGravacao CategoriaGravacao::Le(core::Chave categoria) {
    auto q = xelpa::AbreConsultaPreparada(
        QStringLiteral("SELECT DEVOLUCAO, NOTA_COMPLEMENTO, SERVICOS, RELACIONAR_DOCUMENTOS, "
                       "SOLICITAR_BOLETIM_OCORRENCIA, CONTRATO_DESPESA, EXIGE_ORDEM_COMPRA_ANIMAIS, "
                       "IMPRIME_NOTA_DEVOLUCAO, PERMITIR_TRANSP_INTERESTADUAL, REALIZAR_APONTAMENTO_RET_REM, "
                       "OBRIGATORIO_ORDEM_COMPRA, ID_MODALIDADE_TRANSPORTE "
                       "FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA "
                       "WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"),
        {{QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), categoria.valor()}});
    CategoriaGravacao c;
    // An unknown category comes back with `existe` false and every flag 0, which differs from a
    // category that exists with all its flags off.
    if (q->Eof())
        return c;
    c.existe = true;
    c.devolucao = Flag(*q, "DEVOLUCAO");
    c.notaComplemento = Flag(*q, "NOTA_COMPLEMENTO");
    c.servicos = Flag(*q, "SERVICOS");
    c.relacionarDocumentos = Flag(*q, "RELACIONAR_DOCUMENTOS");
    c.solicitarBoletim = Flag(*q, "SOLICITAR_BOLETIM_OCORRENCIA");
    c.contratoDespesa = Flag(*q, "CONTRATO_DESPESA");
    c.exigeOrdemCompraAnimais = Flag(*q, "EXIGE_ORDEM_COMPRA_ANIMAIS");
    c.imprimeNotaDevolucao = Flag(*q, "IMPRIME_NOTA_DEVOLUCAO");
    c.permiteTranspInterestadual = Flag(*q, "PERMITIR_TRANSP_INTERESTADUAL");
    c.realizaApontamentoRetRem = Flag(*q, "REALIZAR_APONTAMENTO_RET_REM");
    c.obrigatorioOrdemCompra = Flag(*q, "OBRIGATORIO_ORDEM_COMPRA");
    c.idModalidadeTransporte = q->FieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).AsChave();
    return c;
}

// The tests run in order of precedence. For an NF-e whose category has both solicitarBoletim and
// contratoDespesa at 1, the order group starts on, the first branch turns `boletim` on and the
// order off, and the contract branch is never reached.
GruposGravacao GruposGravacao::Da(const CategoriaGravacao& c, bool nfe, const QDate& dataEntrada,
                                  const QVariant& inicioNovaDevolucao) {
    GruposGravacao g;
    g.ordemCompra = nfe;
    if (c.solicitarBoletim == 1) {
        g.boletim = true;
        g.ordemCompra = false;
        const QDate inicio = inicioNovaDevolucao.toDate();
        // The start day itself counts. The Null test is needed because an unset start converts to
        // an invalid date, which QDate orders before valid ones, so the comparison alone would
        // switch the rule on.
        g.regraFinanceira =
            !db::IsNull(inicioNovaDevolucao) && dataEntrada.isValid() && dataEntrada >= inicio;
    } else if (c.contratoDespesa == 1) {
        g.contrato = true;
        g.ordemCompra = false;
    }
    // The cattle orders take the place of every other group; the contract they hide is not asked
    // for, since the clerk could not give it.
    if (c.exigeOrdemCompraAnimais == 1) {
        // Starting again from an empty value clears whatever was set above: with solicitarBoletim
        // also at 1, `boletim` and `regraFinanceira` fall back to false and only the cattle orders
        // remain.
        g = GruposGravacao();
        g.ordemCompraAnimais = true;
    }
    return g;
}

} // namespace xml_import
