/*
 * Supplies the search texts for the import fields of an item and keeps the names and keys that
 * depend on a typed code in step with it. An exit handler reads the typed code from the row, looks
 * it up and writes the result back to the same row, while the two Aplica functions reset what the
 * chosen radio item has no use for. Row fields are written only in edit or insert state.
 */
#include "invoice_items/ImportacaoItem.h"

#include "invoice_items/EstadoEdicao.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"

namespace invoice_items {

namespace {

db::Field& campo(db::DataSet& item, const char* nome) {
    return item.FieldByName(QString::fromLatin1(nome));
}

// A text of blanks counts as empty, but a numeric 0 does not, since it reads as "0".
bool vazio(const QVariant& v) {
    return db::IsNull(v) || v.toString().trimmed().isEmpty();
}

} // namespace

QString SqlPesquisaEstadoDesembaraco() {
    return QStringLiteral(
        "SELECT UF \"UF\", NOME \"Descrição\" FROM XELPA_MAT.ESTADO WHERE UF <> 'EX' ORDER BY UF");
}

QString SqlPesquisaFornecedorAtivo() {
    return QStringLiteral("/*PRG #1754*/ SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", "
                          "CGC \"CGC\", NOME_FANTASIA \"Fantasia\" FROM XELPA_MAT.FORNECEDOR "
                          "WHERE SITUACAO = 'A' ORDER BY RAZAO_SOCIAL");
}

QString SqlPesquisaEntidade() {
    return QStringLiteral(
        "SELECT ID_ENTIDADE \"Código\", NOME \"Nome\" FROM XELPA_VEN.ENTIDADE ORDER BY NOME");
}

QVariant NomeEstadoDesembaraco(const QVariant& uf) {
    if (vazio(uf))
        return {};
    return xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.ESTADO"), QStringLiteral("NOME"), QStringLiteral("UF"),
                             QStringLiteral("UF <> 'EX'"), uf);
}

std::optional<FornecedorAtivo> LeFornecedorAtivo(const QVariant& codigo) {
    if (vazio(codigo))
        return std::nullopt;
    db::Query q;
    q.SQL().SetText(QStringLiteral("SELECT /*PRG #1754*/ CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE "
                                   "FROM XELPA_MAT.FORNECEDOR\n"
                                   "WHERE (CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR) AND SITUACAO = 'A'"));
    q.ParamByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(codigo);
    q.Open();
    // An inactive supplier is filtered out by the query, so it ends here just like an unknown
    // code.
    if (q.IsEmpty())
        return std::nullopt;
    return FornecedorAtivo{q.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString(),
                           q.FieldByName(QStringLiteral("ID_ENTIDADE")).Value()};
}

void SaiUfDesembaraco(db::DataSet& item) {
    const QVariant nome = NomeEstadoDesembaraco(campo(item, "UF_DESEMBARACO").Value());
    if (!EmEdicao(item))
        return;
    campo(item, "UF_DESEMBARACO_DESCRICAO").SetValue(nome);
}

void SaiExportador(db::DataSet& item) {
    if (!EmEdicao(item))
        return;
    const auto f = LeFornecedorAtivo(campo(item, "CODIGO_FORNECEDOR_EXPORTADOR").Value());
    // With no supplier found both fields become Null, so nothing of the previous one remains; the
    // typed code itself stays.
    campo(item, "RAZAO_FORNECEDOR_EXPORTADOR").SetValue(f ? QVariant(f->razaoSocial) : QVariant());
    campo(item, "ID_ENTIDADE_EXPORTADOR").SetValue(f ? f->idEntidade : QVariant());
}

void SaiIntermediador(db::DataSet& item) {
    if (!EmEdicao(item))
        return;
    const QVariant id = campo(item, "IMPORT_ID_ENTIDADE_INTER").Value();
    const QVariant nome =
        vazio(id) ? QVariant()
                  : xelpa::BuscaCampo(QStringLiteral("XELPA_VEN.ENTIDADE"), QStringLiteral("NOME"),
                                      QStringLiteral("ID_ENTIDADE"), QString(), id);
    campo(item, "NOME_INTERMEDIADOR").SetValue(nome);
    // An empty id and a failed look-up both leave the name Null; the id is then cleared too, so
    // the row keeps no id without a name.
    if (db::IsNull(nome))
        campo(item, "IMPORT_ID_ENTIDADE_INTER").Clear();
}

bool TipoComIntermediador(int indice) {
    return indice == 1 || indice == 2;
}

bool ViaComValorAdicional(int indice) {
    return indice == 0;
}

void AplicaTipoIntermediador(db::DataSet& item, int indice) {
    // Indexes 1 and 2 keep the intermediary; any other, -1 included, clears both fields of an
    // edited row.
    if (TipoComIntermediador(indice) || !EmEdicao(item))
        return;
    campo(item, "NOME_INTERMEDIADOR").Clear();
    campo(item, "IMPORT_ID_ENTIDADE_INTER").Clear();
}

void AplicaViaTransporte(db::DataSet& item, int indice) {
    if (ViaComValorAdicional(indice) || !EmEdicao(item))
        return;
    // Written as 0, not Null; index 0 has already returned above with its value untouched.
    campo(item, "IMPORT_VALOR_ADICIONAL_RENOV").SetAsBCD(0);
}

} // namespace invoice_items
