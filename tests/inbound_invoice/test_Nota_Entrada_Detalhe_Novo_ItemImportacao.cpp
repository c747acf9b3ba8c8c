// The item rows of the invoice editor carry what the item's import and withholding tabs show: the
// clearance state's name (never for "EX"), the exporter, the intermediary, the tax and service types
// and the sums of the processes of each withholding.
#include "support/DemoFixture.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/Decimals.h"

#include <QDialog>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;
using testsupport::D;

namespace {

// Seeds one existing invoice item straight in the database with clearance, exporter, intermediary,
// tax and withholding-process data, then opens the invoice editor and reads the looked-up and
// computed fields back from its item query. The seeding has to come before the editor opens,
// because the checks read what that query loaded. They run in a handler registered with modals
// before AlteraRegistro starts the dialog, and the handler ends by clicking B_Sair to close it.
class ItemImportacaoTest : public registro::DemoTest {};

TEST_F(ItemImportacaoTest, TheItemRowCarriesTheImportNamesAndTheProcessSums) {
    // The lowest invoice key that owns an item, and then its lowest item key, so the test works on
    // rows that exist without fixing their numbers.
    const int nota = Scalar("SELECT min(sequencial_nota_entrada) FROM xelpa_mat.item_entrada").toInt();
    const QString item =
        Scalar(QStringLiteral("SELECT min(sequencial_item_entrada) FROM xelpa_mat.item_entrada "
                              "WHERE sequencial_nota_entrada = %1")
                   .arg(nota));
    // EX gets a real name here, so the empty description expected below shows that the name is
    // held back and not that the lookup found no row. The conflict clause lets the insert pass
    // when the state is already there.
    Sql("INSERT INTO xelpa_mat.estado (uf, nome) VALUES ('EX', 'Exterior') ON CONFLICT DO NOTHING");
    Sql("INSERT INTO xelpa_ven.entidade (id_entidade, nome) VALUES (9101, 'Meat Exporters Ltd'), "
        "(9102, 'Comercial Importadora Sul')");
    // Only the exporter's entity gets a supplier row, since its code and company name are read
    // from there. The intermediary 9102 gets none, and its name must still appear.
    Sql("INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, situacao, id_entidade) VALUES "
        "(9101, 'Meat Exporters Ltd', 'A', 9101)");
    Sql("INSERT INTO xelpa_fis.tipo_imposto (codigo_tipo_imposto, descricao, permitir_aliquotas_diversas) "
        "VALUES "
        "(9901, 'INSS retido', 1)");
    Sql("INSERT INTO xelpa_fis.reinf_processo_suspensao (id_reinf_processo_suspensao) VALUES (9001)");
    // The two P rows give 150.00 + 50.00 = 200.00 and the A row gives 30.00. All three share
    // process 9001, so the sums must be split by tipo and not by process.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.item_entrada_processo (id_item_entrada_processo, "
            "sequencial_item_entrada, tipo, id_reinf_processo_suspensao, valor) VALUES "
            "(9001, %1, 'P', 9001, 150.00), (9002, %1, 'P', 9001, 50.00), (9003, %1, 'A', 9001, 30.00)")
            .arg(item));
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.item_entrada SET uf_desembaraco = 'EX', id_entidade_exportador = 9101, "
            "import_id_entidade_inter = 9102, codigo_tipo_imposto = 9901, "
            "codigo_tipo_servico = '100000003' WHERE sequencial_item_entrada = %1")
            .arg(item));

    auto lista = Abre(false);
    Posiciona(*lista, nota);
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
        db::Query& itens = *F_Nota_Entrada_Detalhe_Novo->Q_Item_Entrada;
        // Only this item was seeded, so the query must stand on it before any field is read.
        ASSERT_TRUE(itens.Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item));
        auto texto = [&](const char* campo) {
            return itens.FieldByName(QString::fromLatin1(campo)).AsString();
        };
        EXPECT_EQ(texto("UF_DESEMBARACO_DESCRICAO"), QString());
        EXPECT_EQ(texto("CODIGO_FORNECEDOR_EXPORTADOR"), QStringLiteral("9101"));
        EXPECT_EQ(texto("RAZAO_FORNECEDOR_EXPORTADOR"), QStringLiteral("Meat Exporters Ltd"));
        EXPECT_EQ(texto("NOME_INTERMEDIADOR"), QStringLiteral("Comercial Importadora Sul"));
        EXPECT_EQ(texto("DESCRICAO_TIPO_IMPOSTO"), QStringLiteral("INSS retido"));
        EXPECT_EQ(texto("PERMITIR_ALIQUOTAS_DIVERSAS"), QStringLiteral("1"));
        EXPECT_EQ(texto("DESCRICAO_TIPO_SERVICO"), QStringLiteral("Construção civil"));
        EXPECT_EQ(itens.FieldByName(QStringLiteral("PREV_VALOR_PROCESSO_PRINCIPAL")).AsBCD(), D("200.00"));
        EXPECT_EQ(itens.FieldByName(QStringLiteral("PREV_VALOR_PROCESSO_ADICIONAL")).AsBCD(), D("30.00"));
        // The withholding totals arrive computed: no withholding, less the processes.
        EXPECT_EQ(itens.FieldByName(QStringLiteral("PREV_TOTAL_PRINCIPAL")).AsBCD(), D("-200.00"));
        EXPECT_EQ(itens.FieldByName(QStringLiteral("PREV_TOTAL_ADICIONAL")).AsBCD(), D("-30.00"));
        // The general total joins both parts: -200.00 - 30.00 = -230.00.
        EXPECT_EQ(itens.FieldByName(QStringLiteral("PREV_TOTAL_GERAL")).AsBCD(), D("-230.00"));
        F_Nota_Entrada_Detalhe_Novo->B_Sair->click();
    });
    F_Nota_Entrada_Detalhe_Novo->AlteraRegistro(*lista->Q_Nota_Entrada);
}

} // namespace
