#pragma once
// The fixture of the item editor's tab tests: a demo invoice, its first item, and helpers to open
// the item editor on it, work its edits and take a picture of the rows its save may write.
#include "support/DemoFixture.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "invoice_items/LotesItemEntrada.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;
using invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo;

namespace {

class AbasItemTest : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        item = static_cast<TF_Nota_Entrada_Detalhe_Item_Novo*>(F_Nota_Entrada_Detalhe_Item_Novo);
        ASSERT_TRUE(item);
        nota = NovaNota(8, QStringLiteral("A"));
        chave = Scalar(QStringLiteral("SELECT min(sequencial_item_entrada) FROM xelpa_mat.item_entrada "
                                      "WHERE sequencial_nota_entrada = %1")
                           .arg(nota))
                    .toInt();
        ASSERT_GT(chave, 0);
    }

    // The invoice under an entry category copied from its own with `flags`.
    void Categoria(const QString& flags) {
        const int modelo =
            Scalar(QStringLiteral("SELECT sequencial_categoria_entrada FROM xelpa_mat.nota_entrada "
                                  "WHERE sequencial_nota_entrada = %1")
                       .arg(nota))
                .toInt();
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1 "
                           "WHERE sequencial_nota_entrada = %2")
                .arg(NovaCategoria(modelo, flags))
                .arg(nota));
    }

    // The item editor on the item; `driver` works on it, then the invoice editor is left.
    void AbreItem(const ui::ScriptedModals::Driver& driver) {
        Posiciona(*lista, nota);
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), chave));
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), driver);
            editor->b_modifica_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    }

    // The item becomes two units of a machine (material 5001, kept in stock, not of direct
    // application), the kind of item that lots and assets are about.
    void ItemDeMaquina() {
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.item_entrada SET codigo_material = 5001, codigo_unidade_medida = 'UN', "
                "unidade_entrada = 'UN', quantidade = 2, quantidade_und = 2, quantidade_conversao = 2, "
                "aplicacao_direta = 0, "
                "valor_unitario_item = valor_total / 2, valor_unitario = valor_total / 2 "
                "WHERE sequencial_item_entrada = %1")
                .arg(chave));
    }

    // The item is a machine under a category that controls assets with `operacao` ("A", "T", "R").
    void MaquinaPatrimonial(const char* operacao) {
        Categoria(QStringLiteral("CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = '%1', "
                                 "OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1")
                      .arg(QLatin1String(operacao)));
        ItemDeMaquina();
    }

    // Half the item's unit value as stored, a CIAP credit the item accepts.
    core::Decimal MetadeDoValorUnitario() {
        return core::Decimal::Parse(
                   Scalar(QStringLiteral("SELECT round(valor_unitario_item / 2, 2) FROM "
                                         "xelpa_mat.item_entrada WHERE sequencial_item_entrada = %1")
                              .arg(chave))
                       .toStdString())
            .value();
    }

    // On the asset's CIAP page, "Gerar CIAP" checked and the credit per unit given.
    void GeraCiap(const core::Decimal& credito) {
        item->PageControl1->SetActivePage(item->TabSheet1);
        item->pcPatrimonio->SetActivePage(item->tsCiap);
        item->cbGerarCiap->click();
        Campo("VALOR_BASE_CIAP_BEM").SetAsBCD(credito);
        xelpa::ExecutaOnExitDe(item->DBEditCreditoCiap);
    }

    // The item's material uses lots and has one product (990001); returns the count of the item's
    // lots as a query.
    QString MaterialComLotes() {
        const QString material = Scalar(QStringLiteral("SELECT codigo_material FROM xelpa_mat.item_entrada "
                                                       "WHERE sequencial_item_entrada = %1")
                                            .arg(chave));
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.material SET utiliza_lote_validade = 'S' WHERE codigo_material = %1")
                .arg(material));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_produto, codigo_material, "
                "descricao, codigo_unidade_medida, quantidade_caixa) SELECT 990001, '990001', "
                "codigo_material, 'LOTE DE TESTE', codigo_unidade_medida, 1 FROM xelpa_mat.material "
                "WHERE codigo_material = %1")
                .arg(material));
        return QStringLiteral(
                   "SELECT count(*) FROM xelpa_mat.lote_validade WHERE sequencial_item_entrada = %1")
            .arg(chave);
    }

    // On the lots tab, "Adiciona" with the product the search offers. The first lot the tab
    // proposes for an item without lots is deleted first, as the clerk who types his own lots does.
    void AdicionaLotePelaPesquisa() {
        item->PageControl1->SetActivePage(item->TabLoteValidade);
        if (!item->Q_LoteValidade->IsEmpty()) {
            dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
            item->b_ExcluiLote->click();
        }
        ASSERT_TRUE(item->Q_LoteValidade->IsEmpty());
        modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog& d) {
            d.findChild<QToolButton*>(QStringLiteral("B_Pesquisa"))->click();
            d.findChild<QToolButton*>(QStringLiteral("B_OK"))->click();
        });
        item->b_AdicionaLote->click();
    }

    db::Field& Campo(const char* nome) { return editor->Q_Item_Entrada->FieldByName(QLatin1String(nome)); }

    // Every row the item's save or its tabs may write, as text.
    QString Retrato() {
        QStringList partes;
        for (const char* consulta :
             {"SELECT string_agg(t::text, '|' ORDER BY t::text) FROM xelpa_mat.item_entrada t "
              "WHERE sequencial_nota_entrada = %1",
              "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM xelpa_mat.nota_entrada t "
              "WHERE sequencial_nota_entrada = %1",
              "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM xelpa_mat.objeto_custo_item_entrada t "
              "WHERE sequencial_nota_entrada = %1",
              "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM xelpa_fis.bem t",
              "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM xelpa_mat.item_entrada_bem t",
              "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM xelpa_mat.item_entrada_bem_ciap t",
              "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM xelpa_fis.localizacao_bem t",
              "SELECT string_agg(t::text, '|' ORDER BY t::text) FROM xelpa_mat.lote_validade t"})
            partes << Scalar(
                QString::fromLatin1(consulta).replace(QStringLiteral("%1"), QString::number(nota)));
        return partes.join(QStringLiteral("\n"));
    }

    // Types `texto` into an edit of the item editor and leaves it.
    static void DigitaESai(QDialog& f, QWidget* edit, const QString& texto) {
        testsupport::Digita(f, edit->objectName(), texto);
        xelpa::SaiDoControle(edit);
    }

    void Foto(QDialog& f, QWidget* aba, const char* arquivo) {
        f.showNormal();
        f.resize(1200, f.height());
        item->PageControl1->SetActivePage(aba);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"), QLatin1String(arquivo)));
    }

    TF_Nota_Entrada_Detalhe_Item_Novo* item = nullptr;
    int nota = 0;
    int chave = 0;
};

} // namespace
