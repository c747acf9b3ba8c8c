/*
 * Builds SQL text only and runs nothing. CondicaoFornecedorDoGrupo wraps the WITH items made by
 * CteFornecedoresDoGrupo into an IN condition, so both share one definition of the group, and the
 * caller must bind the named parameter.
 */
#include "inbound_invoice/GrupoFornecedor.h"

namespace xelpa {
namespace {

// With a blank head office filtered out in matriz_emissor, suppliers lacking one are not joined to
// each other; "12.345/0001" compares as "123450001".
const char* const kSqlFornecedoresDoGrupo = R"(
emissor as (
  select upper(regexp_replace(cast(:%1 as varchar), '[^0-9A-Za-z]', '', 'g')) as cgc),
fornecedores as (
  select f.codigo_fornecedor, f.razao_social,
         upper(regexp_replace(f.cgc, '[^0-9A-Za-z]', '', 'g')) as cgc,
         upper(regexp_replace(f.cgc_matriz, '[^0-9A-Za-z]', '', 'g')) as cgc_matriz
    from xelpa_mat.fornecedor f),
matriz_emissor as (
  select f.cgc_matriz from fornecedores f, emissor e where f.cgc = e.cgc and f.cgc_matriz <> ''),
relacionados as (
  select f.codigo_fornecedor, f.razao_social from fornecedores f, emissor e
   where e.cgc <> ''
     and (f.cgc = e.cgc or f.cgc_matriz = e.cgc
          or f.cgc in (select cgc_matriz from matriz_emissor)
          or f.cgc_matriz in (select cgc_matriz from matriz_emissor))))";

} // namespace

QString CteFornecedoresDoGrupo(const QString& parametro) {
    // Trimming drops the line break that opens the raw string.
    return QString::fromUtf8(kSqlFornecedoresDoGrupo).arg(parametro).trimmed();
}

QString CondicaoFornecedorDoGrupo(const QString& coluna, const QString& parametro) {
    return QStringLiteral("%1 IN (WITH %2\n SELECT R.CODIGO_FORNECEDOR FROM RELACIONADOS R)")
        .arg(coluna, CteFornecedoresDoGrupo(parametro));
}

} // namespace xelpa
