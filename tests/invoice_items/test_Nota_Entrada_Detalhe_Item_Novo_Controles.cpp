// The item editor over a stored demo item, worked as a clerk works it: what its edits' exits and its
// search buttons write, what opening an item shows, the balance its distribution offers, the lots
// it accepts, and what its save stores.
#include "test_Nota_Entrada_Detalhe_Item_Novo_Abas.h"

#include "framework/C_Global_Form.h"
#include "invoice_items/LotesItemEntrada.h"
#include "platform/core/Decimal.h"
#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using core::Decimal;

class ControlesItemTest : public AbasItemTest {
protected:
    // Writes `sets` ("COL = value, ...") into the stored item.
    void Item(const QString& sets) {
        Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET %1 WHERE sequencial_item_entrada = %2")
                .arg(sets)
                .arg(chave));
    }
    QString Gravado(const char* coluna) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = %2")
                .arg(QLatin1String(coluna))
                .arg(chave));
    }
    // The tax edit named `nome` and bound to `campo` (two edits of the form share some names).
    ui::DBEdit* Edit(const char* nome, const char* campo) {
        for (ui::DBEdit* e : item->findChildren<ui::DBEdit*>(QLatin1String(nome)))
            if (e->DataField().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
                return e;
        ADD_FAILURE() << "no edit " << nome << " over " << campo;
        return nullptr;
    }
    // Types into the edit and leaves it; a refusal of its exit stays on it.
    void Digita(ui::DBEdit* e, const QString& texto) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        if (texto.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
        else
            QTest::keyClicks(e, texto);
        ui::Run([&] { xelpa::SaiDoControle(e); });
    }
    Decimal Dec(const char* nome) { return Campo(nome).AsBCD(); }
    ui::DBCheckBox* Caixa(const char* nome) { return item->findChild<ui::DBCheckBox*>(QLatin1String(nome)); }
    // The clerk clicks the lower tab.
    void EscolheAba(QWidget* aba) {
        ui::PageControl& abas = *item->PageControl1;
        const int i = abas.indexOf(aba);
        ui::Run([&] {
            emit abas.tabBarClicked(i);
            abas.setCurrentIndex(i);
        });
    }
    // Leaves the item editor without saving.
    void Sai() {
        item->MainTable->Cancel();
        item->B_Sair->click();
    }
};

// The five release flags a box edits are stored by the item's save, and the boxes show them when
// the item is opened again.
TEST_F(ControlesItemTest, ReleaseFlagsAreStoredAndShownAgain) {
    const std::pair<const char*, const char*> flags[] = {{"LIBERADO_VALOR_ICMS_NFE", "chkLiberadoICMS"},
                                                         {"LIBERADO_VALOR_IPI_NFE", "chkLiberadoIPI"},
                                                         {"LIBERADO_VALOR_PIS_NFE", "chkLiberadoPIS"},
                                                         {"LIBERADO_VALOR_COFINS_NFE", "chkLiberadoCOFINS"},
                                                         {"LIBERADO_VALOR_ISS", "chkLiberadoISS"}};
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1"));
    ItemDeMaquina();
    // Taxed codes with the rates and values a Brazilian invoice's item needs to be saved.
    Item(QStringLiteral("codigo_situacao_tributaria = '000', situacao_tributaria_ipi = '00', "
                        "situacao_tributaria_pis = '50', situacao_tributaria_cofins = '50', "
                        "codigo_tipo_tributacao = 1, icms = 12, base_calculo_icms = valor_mercadoria, "
                        "valor_icms_nfe = round(valor_mercadoria * 0.12, 2), "
                        "ipi = 5, base_calculo_ipi = valor_mercadoria, "
                        "valor_ipi_nfe = round(valor_mercadoria * 0.05, 2), "
                        "aliquota_percentual_pis = 1.65, aliquota_percentual_cofins = 7.6, "
                        "base_calculo_pis = valor_mercadoria, base_calculo_cofins = valor_mercadoria, "
                        "valor_pis_nfe = round(valor_mercadoria * 0.0165, 2), "
                        "valor_cofins_nfe = round(valor_mercadoria * 0.076, 2), "
                        "base_calculo_iss = 100, aliquota_iss = 5"));
    for (int marca : {1, 0}) {
        SCOPED_TRACE(marca);
        AbreItem([&](QDialog&) {
            for (const auto& [coluna, caixa] : flags)
                Campo(qPrintable(QLatin1String(coluna) + QLatin1Char('1'))).SetValue(marca);
            item->B_Grava->click();
            EXPECT_FALSE(item->isVisible());
        });
        for (const auto& [coluna, caixa] : flags)
            EXPECT_EQ(Gravado(coluna), QString::number(marca)) << coluna;
        AbreItem([&](QDialog&) {
            for (const auto& [coluna, caixa] : flags)
                EXPECT_EQ(Caixa(caixa)->isChecked(), marca == 1) << caixa;
            item->B_Sair->click();
        });
    }
}

// Opening a stored item gives each value edit the state its code and its stored release give, and
// locks the edits its ICMS code does not use; an untouched item leaves unchanged, without a question.
TEST_F(ControlesItemTest, OpeningAnItemShowsItsReleasesAndItsCodesLocks) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0"));
    // What the show would write into a row that never held it.
    Item(QStringLiteral("quantidade_caixa = 0, percentual_desconto_item = 0"));
    struct Valor {
        const char* caixa;
        const char* edit;
        const char* campo;
    };
    const Valor valores[] = {{"chkLiberadoICMS", "DBEdit44", "VALOR_ICMS_NFE"},
                             {"chkLiberadoIPI", "DBEdit48", "VALOR_IPI_NFE"},
                             {"chkLiberadoPIS", "DBEdit56", "VALOR_PIS_NFE"},
                             {"chkLiberadoCOFINS", "DBEdit57", "VALOR_COFINS_NFE"}};
    for (int marca : {1, 0}) {
        SCOPED_TRACE(marca);
        Item(QStringLiteral("codigo_situacao_tributaria = '000', situacao_tributaria_ipi = '00', "
                            "situacao_tributaria_pis = '50', situacao_tributaria_cofins = '50', "
                            "liberado_valor_icms_nfe = %1, liberado_valor_ipi_nfe = %1, "
                            "liberado_valor_pis_nfe = %1, liberado_valor_cofins_nfe = %1")
                 .arg(marca));
        const QString antes = Retrato();
        AbreItem([&](QDialog&) {
            for (const Valor& v : valores) {
                SCOPED_TRACE(v.caixa);
                EXPECT_EQ(Caixa(v.caixa)->isChecked(), marca == 1);
                ui::DBEdit* e = Edit(v.edit, v.campo);
                ASSERT_TRUE(e);
                // Typed only while released.
                EXPECT_EQ(!e->ReadOnly() && e->isEnabled(), marca == 1);
            }
            // A code that neither reduces nor defers locks the reduction and the deferral.
            EXPECT_FALSE(Edit("DBEdit16", "REDUCAO_ICMS")->isEnabled());
            EXPECT_FALSE(Edit("edtIcmsDiferido", "ICMS_DIFERIDO")->isEnabled());
            item->B_Sair->click();
            EXPECT_FALSE(item->isVisible());
        });
        EXPECT_EQ(Retrato(), antes);
    }
}

// "090" on an ICMS-transfer category: the rate typed is the rate computed with, whatever the item
// held when it was opened.
TEST_F(ControlesItemTest, RateTypedOnTheOtherCodeOfATransferIsKept) {
    Categoria(QStringLiteral("NOTA_TRANSFERENCIA_ICMS = 1"));
    Item(QStringLiteral("codigo_situacao_tributaria = '090', icms = 7, base_calculo_icms = 500, "
                        "valor_icms_nfe = 35, liberado_valor_icms_nfe = 0"));
    AbreItem([&](QDialog&) {
        ui::DBEdit* taxa = Edit("DBEdit4", "ICMS");
        ASSERT_TRUE(taxa);
        ASSERT_TRUE(taxa->isEnabled());
        for (const auto& [digitada, valor] : {std::pair{"12", "60"}, std::pair{"9", "45"}}) {
            SCOPED_TRACE(digitada);
            Digita(taxa, QLatin1String(digitada));
            EXPECT_EQ(Dec("ICMS"), Decimal::Parse(digitada).value());
            EXPECT_EQ(Dec("BASE_CALCULO_ICMS"), Decimal(500));
            EXPECT_EQ(Dec("VALOR_ICMS_NFE"), Decimal::Parse(valor).value());
        }
        Sai();
    });
}

// Each code search writes the code of the row chosen (and its exit's description); the item editor
// runs its searches without a search dialog of the module.
TEST_F(ControlesItemTest, CodeSearchesWriteTheChosenCode) {
    const QString cfop = Gravado("codigo_natureza_operacao");
    // The CFOP takes one credit base and one credit type of the demo.
    Sql(QStringLiteral("DELETE FROM xelpa_fis.base_credito_cfop WHERE codigo_natureza_operacao = %1")
            .arg(cfop));
    Sql(QStringLiteral("DELETE FROM xelpa_fis.tipo_credito_cfop WHERE codigo_natureza_operacao = %1")
            .arg(cfop));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.base_credito_cfop VALUES ('02', %1)").arg(cfop));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.tipo_credito_cfop VALUES ('101', %1)").arg(cfop));
    struct Caso {
        const char* botao;
        std::vector<const char*> campos; // each holds the chosen code
        QString codigo;
        const char* campoDescricao;
        QString descricao;
    };
    const QString pisCofins =
        Scalar(QStringLiteral("SELECT min(codigo_situacao_pis_cofins) FROM "
                              "xelpa_fis.situacao_tributaria_pis_cofins WHERE operacao = 'E'"));
    const QString ipi =
        Scalar(QStringLiteral("SELECT codigo_situacao_ipi FROM xelpa_fis.situacao_tributaria_ipi "
                              "WHERE operacao = 'E' ORDER BY descricao LIMIT 1"));
    const Caso casos[] = {
        {"b_sit_pis_cofins",
         {"SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS"},
         pisCofins,
         "DESCRICAO_SITUACAO_PIS_COFINS",
         Scalar(QStringLiteral("SELECT descricao FROM xelpa_fis.situacao_tributaria_pis_cofins "
                               "WHERE codigo_situacao_pis_cofins = '%1'")
                    .arg(pisCofins))},
        {"b_base_credito",
         {"CODIGO_BASE_CREDITO"},
         QStringLiteral("02"),
         "DESCRICAO_BASE_CREDITO",
         QStringLiteral("Aquisição de bens utilizados como insumo")},
        {"b_tipo_credito",
         {"CODIGO_TIPO_CREDITO"},
         QStringLiteral("101"),
         "DESCRICAO_TIPO_CREDITO",
         QStringLiteral("Crédito vinculado à receita tributada no mercado interno, alíquota básica")},
        {"SpeedButton11",
         {"SITUACAO_TRIBUTARIA_IPI"},
         ipi,
         "DESCRICAO_SITUACAO_IPI",
         Scalar(QStringLiteral("SELECT descricao FROM xelpa_fis.situacao_tributaria_ipi "
                               "WHERE codigo_situacao_ipi = '%1'")
                    .arg(ipi))},
    };
    AbreItem([&](QDialog&) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.botao);
            Campo(c.campoDescricao).Clear();
            modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog& d) {
                d.findChild<QToolButton*>(QStringLiteral("B_Pesquisa"))->click();
                d.findChild<QToolButton*>(QStringLiteral("B_OK"))->click();
            });
            item->findChild<QAbstractButton*>(QLatin1String(c.botao))->click();
            for (const char* campo : c.campos)
                EXPECT_EQ(Campo(campo).AsString(), c.codigo) << campo;
            EXPECT_EQ(Campo(c.campoDescricao).AsString(), c.descricao);
        }
        Sai();
    });
}

// The IPI amount of the main area moves the item's total, its unit cost and its IPI base; a new IPI
// code recomputes the base; the credit base and type are checked against the CFOP when left.
TEST_F(ControlesItemTest, IpiAndCreditExitsRecomputeAndCheckTheItem) {
    const QString cfop = Gravado("codigo_natureza_operacao");
    // Only the first credit base of the demo is allowed for the item's CFOP.
    Sql(QStringLiteral("DELETE FROM xelpa_fis.base_credito_cfop WHERE codigo_natureza_operacao = %1")
            .arg(cfop));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.base_credito_cfop VALUES ('01', %1)").arg(cfop));
    Item(QStringLiteral(
        "situacao_tributaria_ipi = '49', ipi = 0, valor_ipi = 0, credita_ipi = 0, "
        "liberado_valor_ipi_nfe = 0, liberado_valor_icms_nfe = 0, codigo_base_credito = NULL"));
    AbreItem([&](QDialog&) {
        ASSERT_TRUE(item->DBEdit15->isEnabled());
        const Decimal custo = Dec("VALOR_UNITARIO");
        Digita(item->DBEdit15, QStringLiteral("50"));
        EXPECT_EQ(Dec("VALOR_TOTAL"), Dec("VALOR_MERCADORIA") + Decimal(50) + Dec("VALOR_ICMS_ST"));
        EXPECT_NE(Dec("VALOR_UNITARIO"), custo);
        const Decimal base50 = Dec("BASE_CALCULO_IPI");
        Digita(item->DBEdit15, QStringLiteral("80"));
        // An IPI code that is not taxed carries the amount in its base.
        EXPECT_EQ(Dec("BASE_CALCULO_IPI") - base50, Decimal(30));
        const Decimal base80 = Dec("BASE_CALCULO_IPI");
        // A new IPI code computes the base again.
        Campo("BASE_CALCULO_IPI").SetAsBCD(Decimal());
        ui::DBEdit* codigoIpi = Edit("DBEdit38", "SITUACAO_TRIBUTARIA_IPI");
        codigoIpi->setFocus(Qt::OtherFocusReason);
        Digita(codigoIpi, QStringLiteral("03"));
        EXPECT_EQ(Dec("BASE_CALCULO_IPI"), base80);

        // The credit base.
        struct Caso {
            QString codigo;
            QString mensagem; // empty: accepted
            QVariant descricao;
        };
        const Caso casos[] = {
            {QStringLiteral("01"), {}, QStringLiteral("Aquisição de bens para revenda")},
            {QStringLiteral("02"), QStringLiteral("Base de Crédito não permitido para o CFOP %1! ").arg(cfop),
             QVariant()},
            {QString(), {}, QVariant()},
        };
        ui::DBEdit* base = Edit("DBEdit49", "CODIGO_BASE_CREDITO");
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.codigo.toStdString());
            if (!c.mensagem.isEmpty())
                dialogs.Expect(c.mensagem);
            Digita(base, c.codigo);
            EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
            EXPECT_EQ(Campo("DESCRICAO_BASE_CREDITO").Value().toString(), c.descricao.toString());
            EXPECT_EQ(Campo("DESCRICAO_BASE_CREDITO").IsNull(), c.descricao.isNull());
        }
        Sai();
    });
}

// A closed invoice's item keeps what it has: the PIS/COFINS code's exit and the differential's
// credit box change no rate, flag or credit, and leaving asks nothing.
TEST_F(ControlesItemTest, AClosedInvoicesItemKeepsItsTaxesThroughItsExitsAndBoxes) {
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Item(QStringLiteral("situacao_tributaria_pis = '50', situacao_tributaria_cofins = '50', "
                        "aliquota_percentual_pis = 0.65, aliquota_percentual_cofins = 3, credita_pis = 0, "
                        "credita_cofins = 0"));
    const QString antes = Scalar(
        QStringLiteral(
            "SELECT row_to_json(i)::text FROM xelpa_mat.item_entrada i WHERE sequencial_item_entrada = %1")
            .arg(chave));
    AbreItem([&](QDialog& f) {
        ui::DBEdit* codigo = Edit("DBEdit51", "SITUACAO_TRIBUTARIA_PIS");
        ASSERT_TRUE(codigo);
        // Its exit with another code (as a rule or the product would put there) takes no default
        // rates; the code itself goes back with the discarded row.
        Campo("SITUACAO_TRIBUTARIA_PIS").SetAsString(QStringLiteral("51"));
        ui::Run([&] { xelpa::SaiDoControle(codigo); });
        Caixa("cbxDifAliquota")->click();
        EXPECT_EQ(Campo("ALIQUOTA_PERCENTUAL_PIS").AsBCD(), Decimal::FromString("0.65"));
        EXPECT_EQ(Campo("CREDITA_PIS").AsInteger(), 0);
        EXPECT_EQ(Campo("CREDITA_DIFERENCIAL_ALIQUOTA").AsInteger(), 0);
        // A read-only item leaves without a question.
        item->B_Sair->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT row_to_json(i)::text FROM xelpa_mat.item_entrada i WHERE "
                                    "sequencial_item_entrada = %1")
                         .arg(chave)),
              antes);
}

// The balance a new distribution row starts with is the item's total with its accessory expenses
// and freight, and the item distributed so is accepted by the invoice's distribution check.
TEST_F(ControlesItemTest, BalanceToDistributeIncludesTheItemsExpenses) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) "
        "VALUES (9001, 'Manutenção da câmara fria', 1, '1')"));
    // One item carrying the invoice's expenses and no discount.
    Sql(QStringLiteral("DELETE FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1 "
                       "AND sequencial_item_entrada <> %2")
            .arg(nota)
            .arg(chave));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET despesas_acessorias = 15, descontos = 0 "
                       "WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Item(QStringLiteral("despesas_acessorias = 15, desconto_nota = 0, valor_desconto_item = 0"));
    AbreItem([&](QDialog&) {
        ASSERT_EQ(Dec("DESPESAS_ACESSORIAS"), Decimal(15));
        Decimal saldo;
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"),
                     [&](QDialog& d) {
                         db::DataSet& linha = *item->Q_Objeto_Custo_Empenho;
                         saldo = linha.FieldByName(QStringLiteral("VALOR")).AsBCD();
                         linha.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(9001);
                         d.findChild<QToolButton*>(QStringLiteral("B_Grava"))->click();
                     });
        item->b_add_obj_custo_empenho->click();
        EXPECT_EQ(saldo, Dec("VALOR_TOTAL") + Decimal(15) + Dec("VALOR_FRETE"));
        // No mismatch of the distribution is reported.
        item->B_Grava->click();
        EXPECT_FALSE(item->isVisible());
    });
}

// Lots count in the material's stock unit when the item is saved and when the editor closes: one box
// of twelve is twelve units.
TEST_F(ControlesItemTest, LotsCountInStockUnitsOnSaveAndClose) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1"));
    ItemDeMaquina();
    MaterialComLotes();
    Sql(QStringLiteral("UPDATE xelpa_ven.produto SET codigo_unidade_medida = 'CX', quantidade_caixa = 12 "
                       "WHERE sequencial_produto = 990001"));
    Item(QStringLiteral("quantidade = 12, quantidade_und = 12, quantidade_conversao = 12, "
                        "valor_unitario_item = valor_total / 12, valor_unitario = valor_total / 12"));
    struct Caso {
        int caixas;
        bool aceito;
    };
    for (const Caso& c : {Caso{1, true}, Caso{2, false}}) {
        SCOPED_TRACE(c.caixas);
        Sql(QStringLiteral("DELETE FROM xelpa_mat.lote_validade WHERE sequencial_item_entrada = %1")
                .arg(chave));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, "
                "sequencial_produto, quantidade, data_validade, numero_lote_fabrica) VALUES "
                "(nextval('xelpa_mat.sq_lote_validade'), %1, 990001, %2, current_date + 30, 'L-12')")
                .arg(chave)
                .arg(c.caixas));
        AbreItem([&](QDialog&) {
            EXPECT_EQ(item->Q_TotalLote->FieldByName(QStringLiteral("QUANTIDADE")).AsBCD(),
                      Decimal(12 * c.caixas));
            if (c.aceito) {
                item->B_Grava->click();
                EXPECT_FALSE(item->isVisible());
                return;
            }
            dialogs.Expect(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"));
            item->B_Grava->click();
            EXPECT_TRUE(item->isVisible());
            dialogs.Expect(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"));
            Sai();
            EXPECT_TRUE(item->isVisible());
            // With the lots corrected the editor closes.
            Sql(QStringLiteral(
                    "UPDATE xelpa_mat.lote_validade SET quantidade = 1 WHERE sequencial_item_entrada = %1")
                    .arg(chave));
            Sai();
            EXPECT_FALSE(item->isVisible());
        });
    }
}

// Lots added with "Adiciona" are still compared with the item's quantity when the item is saved.
TEST_F(ControlesItemTest, ItemSaveAfterAddingALotComparesTheLots) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1"));
    ItemDeMaquina();
    MaterialComLotes();
    AbreItem([&](QDialog&) {
        AdicionaLotePelaPesquisa();
        db::Query& lote = *item->Q_LoteValidade;
        lote.FieldByName(QStringLiteral("DATA_VALIDADE")).SetValue(QDate::currentDate().addYears(1));
        lote.FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).SetValue(QStringLiteral("L-79"));
        lote.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(1);
        ASSERT_TRUE(item->GravaLoteAtual());
        dialogs.Expect(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"));
        item->B_Grava->click();
        EXPECT_TRUE(item->isVisible());
        item->b_ModificaLote->click();
        lote.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(2);
        ASSERT_TRUE(item->GravaLoteAtual());
        item->B_Grava->click();
        EXPECT_FALSE(item->isVisible());
    });
}

// Choosing the lots tab of an item without lots proposes its first lot: the material's product in its
// own unit holding the item's stock quantity; choosing it again proposes nothing more.
TEST_F(ControlesItemTest, LotsTabProposesTheFirstLotOfAnItemWithout) {
    // The distribution tab shows first; the lots tab is chosen.
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1, ESTOQUE = 1"));
    ItemDeMaquina();
    const QString lotes = MaterialComLotes();
    ASSERT_EQ(Scalar(lotes).toInt(), 0);
    AbreItem([&](QDialog&) {
        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez);
            ASSERT_NE(item->PageControl1->ActivePage(), item->TabLoteValidade);
            EscolheAba(item->TabLoteValidade);
            EXPECT_EQ(Scalar(lotes).toInt(), 1);
            EXPECT_EQ(item->Q_LoteValidade->RecordCount(), 1);
            EXPECT_EQ(item->Q_TotalLote->FieldByName(QStringLiteral("QUANTIDADE")).AsBCD(),
                      Dec("QUANTIDADE_UND"));
            EscolheAba(item->TabSheet2);
        }
        item->B_Sair->click();
        EXPECT_FALSE(item->isVisible());
    });
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT sequencial_produto || ':' || (quantidade = 2) FROM xelpa_mat.lote_validade "
                         "WHERE sequencial_item_entrada = %1")
                         .arg(chave)),
              QStringLiteral("990001:true"));
}

// The lots grid's columns, and what an invoice from a reception lets the clerk do with its lots: type
// the expiry dates, nothing else.
TEST_F(ControlesItemTest, LotsGridFollowsTheInvoicesOrigin) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1"));
    ItemDeMaquina();
    MaterialComLotes();
    // The item's lots hold its quantity, so that the editor closes.
    Sql(QStringLiteral("INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, "
                       "sequencial_produto, quantidade, data_validade, numero_lote_fabrica) VALUES "
                       "(nextval('xelpa_mat.sq_lote_validade'), %1, 990001, 2, current_date + 30, 'L-2')")
            .arg(chave));
    const char* const titulos[] = {"Nº Lote",  "Código",          "Produto",   "Unidade", "Qtde",
                                   "Validade", "N° Lote Fábrica", "At./Cert.", "Pureza",  "Germinação"};
    const QString origem = Scalar(
        QStringLiteral(
            "SELECT coalesce(origem, '') FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    ASSERT_NE(origem, QStringLiteral("R"));
    for (const QString& o : {QStringLiteral("R"), origem}) {
        SCOPED_TRACE(o.toStdString());
        const bool recepcao = o == QLatin1String("R");
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET origem = NULLIF('%1', '') WHERE "
                           "sequencial_nota_entrada = %2")
                .arg(o)
                .arg(nota));
        AbreItem([&](QDialog&) {
            item->PageControl1->SetActivePage(item->TabLoteValidade);
            ui::DBGrid& grade = *item->DBGrid2;
            ASSERT_EQ(grade.ColumnCount(), 10);
            for (int c = 0; c < 10; ++c) {
                SCOPED_TRACE(c);
                EXPECT_EQ(grade.Column(c).caption, QString::fromUtf8(titulos[c]));
                const bool editavel =
                    c == invoice_items::kColunaValidade || (!recepcao && c >= invoice_items::kColunaQtde);
                EXPECT_EQ(grade.Column(c).readOnly, !editavel);
            }
            EXPECT_EQ(item->b_AdicionaLote->isEnabled(), !recepcao);
            EXPECT_EQ(item->b_ExcluiLote->isEnabled(), !recepcao);
            EXPECT_TRUE(item->b_ModificaLote->isEnabled());
            item->B_Sair->click();
        });
    }
}

} // namespace
