#pragma once
// A database of its own with one invoice (900001, company 1, supplier 77) holding one item
// (900101: material 900001 on warehouse 1, 10 units, value 200.00) for the tests of the item's
// distribution, lots and assets. The routines under test commit; each test starts afresh.

#include "platform/db/Query.h"
#include "support/DbFixture.h"

#include <memory>

namespace invoice_items_test {

class ItemPatrimonioDb : public testsupport::DbTest {
protected:
    ItemPatrimonioDb() { UseOwnDatabase(); }

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Varias(QStringLiteral(
            "INSERT INTO xelpa_mat.unidade_medida VALUES ('UN', 'UNIDADE'), ('CX', 'CAIXA') ON CONFLICT DO "
            "NOTHING;"
            "INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, "
            "utiliza_lote_validade, "
            "codigo_familia, codigo_grupo) VALUES (900001, 'PARAFUSO', 'UN', 'S', 91, 92);"
            "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
            "total_produtos, valor_servico, descontos, situacao, data_entrada) "
            "VALUES (900001, 1, 77, 200, 0, 0, 'A', '2026-03-15');"
            "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
            "codigo_material, "
            "codigo_almoxarifado, quantidade_und, quantidade_conversao, valor_total, valor_mercadoria, "
            "despesas_acessorias, valor_frete, valor_ipi, valor_icms_st, valor_desconto_item, desconto_nota, "
            "valor_unitario_item, valor_unitario, gerar_ciap_bem) "
            "VALUES (900101, 900001, 900001, 1, 10, 10, 200, 200, 0, 0, 0, 0, 0, 0, 20, 20, 0);"
            // Keys the routines draw stay clear of the small keys the tests give their rows.
            "SELECT setval('xelpa_mat.sq_objeto_custo_item_entrada', 1000), setval('xelpa_fis.sq_bem', "
            "1000), "
            "setval('xelpa_mat.sq_lote_validade', 1000)"));
    }

    void Varias(const QString& sql) {
        for (const QString& comando : sql.split(u';', Qt::SkipEmptyParts))
            if (!comando.trimmed().isEmpty())
                Sql(comando);
    }

    // The item row as the invoice editor's item dataset holds it (with the asset lookups' columns),
    // in edit state.
    std::unique_ptr<db::Query> Item(int sequencial = 900101) {
        auto q = std::make_unique<db::Query>();
        q->SQL().SetText(
            QStringLiteral(
                "SELECT i.*, mb.codigo_marca_bem, mb.descricao desc_marca_bem, mo.codigo_modelo_bem, "
                "mo.descricao desc_modelo_bem, CAST(NULL AS numeric) codigo_bem, CAST(NULL AS numeric) "
                "codigo_agregado, "
                "CAST(NULL AS varchar) desc_agregado, CAST(NULL AS varchar) desc_categoria, "
                "CAST(NULL AS varchar) desc_objeto_custo, CAST(NULL AS varchar) desc_local FROM "
                "xelpa_mat.item_entrada i "
                "LEFT JOIN xelpa_fis.marca_bem mb ON mb.id_marca_bem = i.id_marca_bem "
                "LEFT JOIN xelpa_fis.modelo_bem mo ON mo.id_modelo_bem = i.id_modelo_bem "
                "WHERE i.sequencial_item_entrada = %1")
                .arg(sequencial));
        q->SetCachedUpdates(true);
        auto* upd = new db::UpdateSql(q.get());
        upd->ModifySQL.SetText(QStringLiteral(
            "UPDATE xelpa_mat.item_entrada SET codigo_bem_inicial = :CODIGO_BEM_INICIAL, "
            "valor_base_ciap_bem = :VALOR_BASE_CIAP_BEM, numero_parcela_ciap_bem = :NUMERO_PARCELA_CIAP_BEM, "
            "gerar_ciap_bem = :GERAR_CIAP_BEM WHERE sequencial_item_entrada = :OLD_SEQUENCIAL_ITEM_ENTRADA"));
        q->SetUpdateObject(upd);
        q->Open();
        q->Edit();
        return q;
    }

    int Conta(const QString& sql) { return Scalar(sql).toInt(); }
};

} // namespace invoice_items_test
