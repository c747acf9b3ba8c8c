// The editor is created once and shown for invoice after invoice: what one invoice set on the screen
// (the plate fields, the rural-property panel) must not carry over to the next; the expense-contract
// fields stay read-only while nothing stands behind them; and an invoice awaiting analysis keeps its
// header as stored whatever tab the clerk opens.
#include "test_Nota_Entrada_Detalhe_Conferencia.h"

#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;

namespace conferencia {
namespace {

class CargaTest : public ConferenciaTest {
protected:
    // A copy of demo invoice 8 in a category that carries the transport tab, with the supplier and
    // the transport modality given (a modality that asks for the vehicle plate, or not).
    int Nota(int fornecedor, bool placa) {
        const int nota = NovaNota(QStringLiteral("A"));
        if (!categoria)
            categoria = NovaCategoria(8, QStringLiteral("registro_88_grf = 1"));
        Comandos(
            QStringLiteral("INSERT INTO xelpa_mat.modalidade_transporte (id_modalidade_transporte, "
                           "codigo_modalidade_transporte, descricao_modalidade_transp, utiliza_placa) VALUES "
                           "(%1, 'M%1', 'Modalidade %1', %2);"
                           "UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %3, "
                           "codigo_fornecedor = %4, "
                           "id_modalidade_transporte = %1, id_propriedade_rural = NULL WHERE "
                           "sequencial_nota_entrada = %1")
                .arg(nota)
                .arg(placa ? 1 : 0)
                .arg(categoria)
                .arg(fornecedor));
        return nota;
    }

    bool Visivel(const char* nome) {
        return editor->findChild<QWidget*>(QLatin1String(nome))->isVisibleTo(editor);
    }

    int categoria = 0;
};

// Supplier 104 has a rural property, supplier 113 none.
TEST_F(CargaTest, EachInvoiceShowsItsOwnPlateFieldsAndPropertyPanel) {
    struct Caso {
        int fornecedor;
        bool placa;
    };
    const Caso casos[] = {{104, true}, {113, false}, {104, false}, {113, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.fornecedor << " " << c.placa);
        const int nota = Nota(c.fornecedor, c.placa);
        const testsupport::RowPicture antes = Foto();
        Altera(nota, [&] {
            ASSERT_TRUE(editor->PageControl2->TabVisible(editor->tbsTransporte));
            EXPECT_EQ(Visivel("DBEdit14"), c.placa);
            EXPECT_EQ(Visivel("Label18"), c.placa);
            EXPECT_EQ(Visivel("panel_propriedade"), c.fornecedor == 104);
            Sai();
        });
        EXPECT_TRUE(antes.Unchanged());
    }
}

// The contract and instalment fields and buttons work while the invoice is open ('A' or 'D') and
// take nothing typed once it is closed.
TEST_F(CargaTest, TheExpenseContractFieldsAreEditableOnlyWhileTheInvoiceIsOpen) {
    const int contrato = NovaCategoria(8, QStringLiteral("contrato_despesa = 1"));
    for (const char* situacao : {"A", "D", "F"}) {
        SCOPED_TRACE(situacao);
        const int nota = NovaNota(QLatin1String(situacao));
        Comandos(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1 WHERE "
                                "sequencial_nota_entrada = %2")
                     .arg(contrato)
                     .arg(nota));
        Altera(nota, [&] {
            ASSERT_TRUE(editor->grbContratoDespesas->isVisibleTo(editor));
            const bool aberta = QByteArray(situacao) != "F";
            for (QWidget* w : std::initializer_list<QWidget*>{editor->edtContrato, editor->edtParcela})
                EXPECT_EQ(w->isEnabled() && !static_cast<QLineEdit*>(w)->isReadOnly(), aberta)
                    << w->objectName().toStdString();
            EXPECT_EQ(editor->edtDataVencimento->isEnabled() && !editor->edtDataVencimento->isReadOnly(),
                      aberta);
            EXPECT_EQ(editor->btnContrato->isEnabled(), aberta);
            if (QByteArray(situacao) == "D")
                dialogs.Expect(
                    QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                    ui::mrYes);
            Sai();
        });
    }
}

// Opening the tabs of an invoice awaiting analysis (the demo's NF-e 4, with its access key) keeps
// its key in the record and in the database, although its locked screen disables the key's edit.
TEST_F(CargaTest, TheTabsOfAnInvoiceAwaitingAnalysisKeepItsAccessKey) {
    const int nota = 4;
    ASSERT_EQ(Coluna(nota, "situacao"), QStringLiteral("O"));
    const QString chave = Coluna(nota, "chave_acesso_nfe");
    ASSERT_EQ(chave.size(), 44);
    Altera(nota, [&] {
        db::DataSet& cab = *editor->MainTable;
        for (QWidget* aba : {editor->TabSheetCusto, editor->TabSheetImpostos, editor->TabSheetConferencia,
                             editor->TabSheetItens, editor->TabSheetCusto}) {
            SCOPED_TRACE(aba->objectName().toStdString());
            editor->PageControl1->SetActivePage(aba);
            EXPECT_EQ(cab.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).AsString(), chave);
        }
        Sai();
    });
    EXPECT_EQ(Coluna(nota, "chave_acesso_nfe"), chave);
}

// The purchase and resolved sub-tabs belong to the divergence console; the purchase sub-tab lists
// the note's divergences still pending (none of a closed invoice).
TEST_F(CargaTest, TheConsoleSubTabsShowOnlyWithTheConsole) {
    for (const int console : {0, 1}) {
        SCOPED_TRACE(console);
        const int nota = NovaNota(QStringLiteral("F"));
        Divergencia(nota, "A", "P");
        Divergencia(nota, "O", "R");
        Comandos(QStringLiteral(
                     "UPDATE xelpa_mat.nota_entrada_parametros SET utiliza_console_divergencia = %1;"
                     "INSERT INTO xelpa_mat.nota_entrada_parametros (codigo_empresa, "
                     "utiliza_console_divergencia) SELECT codigo_empresa, %1 FROM xelpa_mat.nota_entrada "
                     "WHERE sequencial_nota_entrada = %2 ON CONFLICT (codigo_empresa) DO UPDATE SET "
                     "utiliza_console_divergencia = %1")
                     .arg(console)
                     .arg(nota));
        // The register reads the company's parameters when it opens.
        Reabre();
        Altera(nota, [&] {
            editor->PageControl1->SetActivePage(editor->TabSheetConferencia);
            auto* compra =
                editor->pgcConferencia->findChild<QWidget*>(QStringLiteral("tbsDivergenciaCompra"));
            auto* resolvidas =
                editor->pgcConferencia->findChild<QWidget*>(QStringLiteral("tbsDivergenciaResolvida"));
            EXPECT_EQ(editor->pgcConferencia->TabVisible(compra), console == 1);
            EXPECT_EQ(editor->pgcConferencia->TabVisible(resolvidas), console == 1);
            EXPECT_EQ(editor->Q_Compra->RecordCount(), 2);
            if (console == 1) {
                editor->pgcConferencia->SetActivePage(compra);
                EXPECT_EQ(editor->Q_Compra->RecordCount(), 0);
                editor->pgcConferencia->SetActivePageIndex(0);
                EXPECT_EQ(editor->Q_Compra->RecordCount(), 2);
            }
            Sai();
        });
    }
}

// The item list reads with each item what the items tab and the item editor show beside the stored
// columns: the material's average cost in closed invoices, the asset's cost object and location, the
// occurrence report, the origin state's rate, whether the material is packed by composition.
TEST_F(CargaTest, TheItemListReadsTheItemsShownColumns) {
    const int nota = NovaNota(QStringLiteral("A"));
    const int fechada = NovaNota(QStringLiteral("F"));
    const int outraFechada = NovaNota(QStringLiteral("F"));
    const int aberta = NovaNota(QStringLiteral("A"));
    // A material of its own: in this invoice's first item, in the items of two closed invoices (2
    // at 10 each, 1 at 13 each: 11 on average) and of an open one (not counted).
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_mat.material
SELECT c.* FROM xelpa_mat.material m, LATERAL jsonb_populate_record(m, jsonb_build_object('codigo_material', 99000001)) c
 WHERE m.codigo_material = (SELECT min(codigo_material) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1);
UPDATE xelpa_mat.item_entrada SET codigo_material = 99000001, quantidade = 2, valor_unitario = 10
 WHERE sequencial_nota_entrada = %2;
UPDATE xelpa_mat.item_entrada SET codigo_material = 99000001, quantidade = 1, valor_unitario = 13
 WHERE sequencial_nota_entrada = %4;
UPDATE xelpa_mat.item_entrada SET codigo_material = 99000001, quantidade = 5, valor_unitario = 100
 WHERE sequencial_nota_entrada = %3;
INSERT INTO xelpa_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES (99000001, 'Linha de abate', 1);
INSERT INTO xelpa_fis.local (id_local, descricao) VALUES (99000001, 'Sala de máquinas');
INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_pedido, operacao)
VALUES (99000001, 4711, 'P');
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_material) VALUES (99000001, 99000001);
INSERT INTO xelpa_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) VALUES (99000001, 1, 2);
UPDATE xelpa_mat.item_entrada SET codigo_material = 99000001, codigo_objeto_custo_bem = 99000001,
       id_local_bem = 99000001, id_boletim_ocorrencia_dev = 99000001, diferencial_aliquota = 5,
       aliquota_estado_origem = NULL, aliquota_icms_interno = 17
 WHERE sequencial_item_entrada = (SELECT min(sequencial_item_entrada) FROM xelpa_mat.item_entrada
                                   WHERE sequencial_nota_entrada = %1))")
                 .arg(nota)
                 .arg(fechada)
                 .arg(aberta)
                 .arg(outraFechada));
    Altera(nota, [&] {
        db::Query& itens = *editor->Q_Item_Entrada;
        ASSERT_TRUE(itens.Locate(QStringLiteral("CODIGO_MATERIAL"), 99000001));
        auto decimal = [&](const char* c) {
            return itens.FieldByName(QLatin1String(c)).AsBCD();
        };
        EXPECT_EQ(decimal("CUSTO_MEDIO"), core::Decimal::FromString("11"));
        EXPECT_EQ(decimal("ALIQUOTAESTADOORIGEM"), core::Decimal::FromString("12"));
        QStringList lidos;
        for (const char* c :
             {"DESC_OBJETO_CUSTO", "DESC_LOCAL", "DESC_BOLETIM", "POSSUI_COMPOSICAO", "CODIGO_FORNECEDOR"})
            lidos << itens.FieldByName(QLatin1String(c)).AsString();
        EXPECT_EQ(lidos, (QStringList{QStringLiteral("Linha de abate"), QStringLiteral("Sala de máquinas"),
                                      QStringLiteral("Pedido: 4711 - Parcial"), QStringLiteral("1"),
                                      Coluna(nota, "codigo_fornecedor")}));
        Sai();
    });
}

} // namespace
} // namespace conferencia
