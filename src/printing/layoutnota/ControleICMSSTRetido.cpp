/*
 * Hands the units of an outbound invoice back to the other users of the same inbound items, then
 * removes its control rows. AtualizarControleICMSSTRetido has to run before
 * ExcluirControleICMSSTRetido, because it finds the inbound invoices and materials through the
 * very rows that the second one deletes.
 */
#include "printing/layoutnota/ControleICMSSTRetido.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"

namespace printing::layoutnota {

void AtualizarControleICMSSTRetido(const QVariant& sequencialNotaSaida) {
    // The join drops control rows without a matching inbound item. It also repeats a row when the
    // inbound invoice has the material on several lines; that does no harm, since the update below
    // sets a freshly computed value and adds nothing to the old one.
    auto linhas = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT C.id_controle_icmsst_retido, C.sequencial_nota_entrada, C.codigo_material\n"
            "  FROM xelpa_ven.controle_icmsst_retido C\n"
            "  JOIN xelpa_mat.item_entrada IE ON IE.sequencial_nota_entrada = C.sequencial_nota_entrada\n"
            "   AND IE.codigo_material = C.codigo_material\n"
            " WHERE C.sequencial_nota_saida = :SAIDA\n"
            " ORDER BY C.id_controle_icmsst_retido"),
        {{QStringLiteral("SAIDA"), sequencialNotaSaida}});
    if (linhas->IsEmpty() || linhas->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsLargeInt() <= 0)
        return;
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        // With 100 units inbound and other rows using 30 and 20, the other row with the lowest id
        // gets 50. If the others used all 100, the balance is 0 and that row keeps its old value.
        // With no other row, primeira is null and nothing is updated. IS DISTINCT FROM also counts
        // rows whose outbound invoice is null, which a plain <> would leave out.
        const QVariantMap chave{
            {QStringLiteral("SAIDA"), sequencialNotaSaida},
            {QStringLiteral("ENTRADA"),
             linhas->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value()},
            {QStringLiteral("MATERIAL"), linhas->FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value()}};
        // The inbound quantity less what the other outbound invoices used, written (exactly, in the
        // server's numeric) on the first of their rows.
        xelpa::ExecutaSql(
            QStringLiteral(
                "WITH outras AS (\n"
                "  SELECT id_controle_icmsst_retido, unidades_utilizadas\n"
                "    FROM xelpa_ven.controle_icmsst_retido\n"
                "   WHERE sequencial_nota_entrada = :ENTRADA AND codigo_material = :MATERIAL\n"
                "     AND sequencial_nota_saida IS DISTINCT FROM :SAIDA),\n"
                "saldo AS (\n"
                "  SELECT (SELECT coalesce(sum(IE.quantidade), 0) FROM xelpa_mat.item_entrada IE\n"
                "           WHERE IE.sequencial_nota_entrada = :ENTRADA AND IE.codigo_material = :MATERIAL)\n"
                "         - coalesce((SELECT sum(unidades_utilizadas) FROM outras), 0) AS disponivel,\n"
                "         (SELECT min(id_controle_icmsst_retido) FROM outras) AS primeira)\n"
                "UPDATE xelpa_ven.controle_icmsst_retido C SET unidades_disponiveis = S.disponivel\n"
                "  FROM saldo S\n"
                " WHERE C.id_controle_icmsst_retido = S.primeira AND S.disponivel > 0"),
            chave);
    }
}

void ExcluirControleICMSSTRetido(const QVariant& sequencialNotaSaida) {
    // A null invoice number matches no row here, so nothing would be deleted.
    xelpa::ExecutaSql(QStringLiteral("DELETE FROM xelpa_ven.controle_icmsst_retido\n"
                                     " WHERE sequencial_nota_saida = :SAIDA"),
                      {{QStringLiteral("SAIDA"), sequencialNotaSaida}});
}

} // namespace printing::layoutnota
