// The item editor's distribution, lots, asset and CIAP tabs worked as a user works them over a demo
// item: what each tab adds is stored for the item, and the item's own checks still hold.
#include "test_Nota_Entrada_Detalhe_Item_Novo_Abas.h"

#include "framework/C_Global_Form.h"
#include "invoice_items/LotesItemEntrada.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// The tab and the detail form work on the same dataset, so a row filled in the form appears in the
// tab at once. The test gives the item's whole balance to one cost code, sees a second row
// refused, and checks the table after the editor has saved.
TEST_F(AbasItemTest, DistributionRowAddedThroughTheTabIsStoredWithTheItem) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) "
        "VALUES (9001, 'Manutenção da câmara fria', 1, '1')"));
    // Kept outside the callback because the stored sum is compared with it after the editor has
    // closed.
    core::Decimal saldo;
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabSheet2));
        EXPECT_EQ(item->Q_Objeto_Custo_Empenho->RecordCount(), 0);
        // The handler has to be in place before the click below, since the form opens during that
        // click.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"),
                     [&](QDialog& d) {
                         db::DataSet& linha = *item->Q_Objeto_Custo_Empenho;
                         // A new row starts with the whole balance of the item.
                         saldo = linha.FieldByName(QStringLiteral("VALOR")).AsBCD();
                         EXPECT_GT(saldo, core::Decimal());
                         // Just the code is filled in. The value keeps the offered balance, which
                         // leaves nothing for a second row.
                         linha.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(9001);
                         d.findChild<QToolButton*>(QStringLiteral("B_Grava"))->click();
                     });
        item->b_add_obj_custo_empenho->click();
        EXPECT_EQ(item->Q_Objeto_Custo_Empenho->RecordCount(), 1);
        // The product of an item with distribution rows is fixed.
        EXPECT_FALSE(item->DBEdit1->isEnabled());
        // The whole balance is given: no further row is offered.
        dialogs.Expect(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"));
        // This click must bring the message instead of the form, and the row count stays at 1.
        item->b_add_obj_custo_empenho->click();
        EXPECT_EQ(item->Q_Objeto_Custo_Empenho->RecordCount(), 1);
        Foto(f, item->TabSheet2, "editor_item_distribuicao.png");
        item->B_Grava->click();
    });
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT count(*) || ' ' || sum(valor) FROM xelpa_mat.objeto_custo_item_entrada "
                              "WHERE sequencial_nota_entrada = %1 AND codigo_empenho = 9001")
                   .arg(nota)),
        QStringLiteral("1 ") + saldo.Normalized().ToString());
}

// The ceiling is the item's quantity in units, inclusive. For a purchase of 5, a lot of 6 is
// refused and a lot of 5 is written.
TEST_F(AbasItemTest, LotAddedThroughTheTabMayNotExceedTheItemsQuantity) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1"));
    ItemDeMaquina();
    // MaterialComLotes returns the text of a counting query, which is run again after each
    // attempt. Comparing with the starting count keeps lots stored earlier from mattering.
    const QString lotes = MaterialComLotes();
    const QString antes = Scalar(lotes);
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabLoteValidade));
        AdicionaLotePelaPesquisa();
        db::Query& lote = *item->Q_LoteValidade;
        ASSERT_EQ(lote.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).AsInteger(), 990001);
        const core::Decimal quantidade = Campo("QUANTIDADE_UND").AsBCD();
        lote.FieldByName(QStringLiteral("DATA_VALIDADE")).SetValue(QDate::currentDate().addYears(1));
        lote.FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).SetValue(QStringLiteral("L-77"));
        struct Caso {
            core::Decimal quantidade;
            bool gravado;
        };
        // The refused quantity comes first. The row stays open for correction, so the second pass
        // just types a new quantity over the same lot, with its expiry and factory lot still in
        // place.
        for (const Caso& c : {Caso{quantidade + core::Decimal(1), false}, Caso{quantidade, true}}) {
            SCOPED_TRACE(c.quantidade.ToString().toStdString());
            lote.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(c.quantidade.ToString());
            // The message appears inside GravaLoteAtual, so it has to be announced before the
            // call, and just for the pass that is refused.
            if (!c.gravado)
                dialogs.ExpectAny();
            EXPECT_EQ(item->GravaLoteAtual(), c.gravado);
            EXPECT_EQ(Scalar(lotes).toInt(), antes.toInt() + (c.gravado ? 1 : 0));
        }
        Foto(f, item->TabLoteValidade, "editor_item_lotes.png");
        item->B_Grava->click();
    });
}

// Ticking the box sets the flag and the 48 instalments, leaving the credit field copies the base
// to the original value, and the button then builds the rows. The steps follow that order because
// the rows are made from the values set before.
TEST_F(AbasItemTest, CiapInstalmentsAreGeneratedFromTheTab) {
    Categoria(QStringLiteral("CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A', "
                             "OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1"));
    ItemDeMaquina();
    const core::Decimal credito = MetadeDoValorUnitario();
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabSheet1));
        // An acquisition spreads its credit over 48 instalments; the count is not offered.
        item->pcPatrimonio->SetActivePage(item->tsCiap);
        item->cbGerarCiap->click();
        EXPECT_EQ(Campo("GERAR_CIAP_BEM").AsInteger(), 1);
        EXPECT_EQ(Campo("NUMERO_PARCELA_CIAP_BEM").AsInteger(), 48);
        // isVisibleTo asks whether the control would show if its page did, so the answer does not
        // depend on the window being on screen.
        EXPECT_FALSE(item->cbParcelasCiap->isVisibleTo(item->tsCiap));
        Campo("VALOR_BASE_CIAP_BEM").SetAsBCD(credito);
        // Setting the field from code does not move the focus, so the exit handler that carries
        // the base over to the original value is run by hand.
        xelpa::ExecutaOnExitDe(item->DBEditCreditoCiap);
        EXPECT_EQ(Campo("VALOR_ORIGINAL_CIAP_BEM").AsBCD(), credito);
        item->btnGerarParcelas->click();
        EXPECT_EQ(item->Q_CiapBem->RecordCount(), 48);
        Foto(f, item->TabSheet1, "editor_item_ciap.png");
        item->pcPatrimonio->SetActivePage(item->pcPatrimonio->widget(0));
        Foto(f, item->TabSheet1, "editor_item_patrimonio.png");
        // No unit placed on a cost object yet.
        dialogs.ExpectContaining(QStringLiteral("deverá ser igual a quantidade Compra"), ui::mrYes);
        item->B_Grava->click();
    });
    // The sum must equal the base exactly, not nearly. A credit of 100.00 over 48 gives 2.08 each
    // and 99.84 together, so with instalments in cents the remaining 0.16 has to be placed
    // somewhere. A boolean joined to text reads as true.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) || ' ' || (sum(c.valor) = i.valor_base_ciap_bem) "
                                    "FROM xelpa_mat.item_entrada_bem_ciap c JOIN xelpa_mat.item_entrada i "
                                    "USING (sequencial_item_entrada) WHERE sequencial_item_entrada = %1 "
                                    "GROUP BY i.valor_base_ciap_bem")
                         .arg(chave)),
              QStringLiteral("48 true"));
}

// Typing the table's number and leaving the field shows its name, and the button then asks before
// it distributes. The same question is answered with no and then with yes, so the two rows can
// come from the second click alone.
TEST_F(AbasItemTest, ApportionmentTableChosenOnTheTabDistributesTheItem) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro) "
        "VALUES (9101, 'Oficina', 1, '1'), (9102, 'Câmara fria', 1, '1')"));
    Sql(QStringLiteral("INSERT INTO xelpa_ger.tabela_rateio VALUES (9031, 'OFICINA E CÂMARA')"));
    // The two shares, 25 and 75, add up to 100, so the table distributes the whole balance.
    Sql(QStringLiteral("INSERT INTO xelpa_ger.tabela_rateio_item VALUES (90311, 9031, 9101, NULL, 25), "
                       "(90312, 9031, 9102, NULL, 75)"));
    AbreItem([&](QDialog&) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabSheet2));
        // The blanks around the number must not stop the table from being found.
        item->Edit2->setText(QStringLiteral(" 9031 "));
        xelpa::ExecutaOnExitDe(item->Edit2);
        EXPECT_EQ(item->lblDescricaoTabelaRateio->text(), QStringLiteral("OFICINA E CÂMARA"));
        // "No" writes nothing.
        const QString pergunta =
            QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela OFICINA E CÂMARA?");
        dialogs.Expect(pergunta, ui::mrNo);
        item->SpeedButton2->click();
        EXPECT_EQ(item->Q_Objeto_Custo_Empenho->RecordCount(), 0);
        dialogs.Expect(pergunta, ui::mrYes);
        item->SpeedButton2->click();
        EXPECT_EQ(item->Q_Objeto_Custo_Empenho->RecordCount(), 2);
        EXPECT_FALSE(item->DBEdit1->isEnabled());
        item->B_Grava->click();
    });
    // A quarter and three quarters of the item's whole balance.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT string_agg(codigo_empenho::text, ' ' ORDER BY codigo_empenho) || ' ' || "
                         "(abs(sum(valor) FILTER (WHERE codigo_empenho = 9102) - 3 * sum(valor) FILTER "
                         "(WHERE codigo_empenho = 9101)) <= 0.04) FROM xelpa_mat.objeto_custo_item_entrada "
                         "WHERE sequencial_nota_entrada = %1")
                         .arg(nota)),
              QStringLiteral("9101 9102 true"));
}

// Brand and model each have an id and a separate code: the user types the code, the item stores
// the id. The test first writes series and plates, then goes through category, brand and model,
// and reads the stored ids after the save.
TEST_F(AbasItemTest, AssetEditsLookUpCategoryBrandAndModel) {
    Categoria(QStringLiteral("CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A', "
                             "OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1"));
    ItemDeMaquina();
    Sql(QStringLiteral("INSERT INTO xelpa_fis.categoria VALUES (9201, 'VEÍCULOS', 1, 20, 5)"));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.marca_bem VALUES (9301, 931, 'FURGÕES SUL')"));
    // Model 942 exists but belongs to brand 9999, so finding it by code alone would wrongly
    // succeed under brand 9301.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.modelo_bem VALUES (9401, 941, 'BAÚ REFRIGERADO', 9301), "
                       "(9402, 942, 'OUTRA MARCA', 9999)"));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.item_entrada_bem VALUES (990001, %1, NULL, NULL, NULL), "
                       "(990002, %1, NULL, NULL, NULL)")
            .arg(chave));
    // Null series and plates appear as a dash, because a null joined to text would make the whole
    // unit vanish from the list.
    const QString series =
        QStringLiteral("SELECT string_agg(coalesce(numero_serie, '-') || '/' || "
                       "coalesce(numero_placa_registro, '-'), ' ' ORDER BY id_item_entrada_bem) "
                       "FROM xelpa_mat.item_entrada_bem WHERE sequencial_item_entrada = %1")
            .arg(chave);
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabSheet1));
        item->PageControl1->SetActivePage(item->TabSheet1);
        // Series and plates of the units are written as each row is posted; no unit is added here.
        item->ReabreSeriePlaca();
        db::Query& serie = *item->Q_SeriePlaca;
        ASSERT_EQ(serie.RecordCount(), 2);
        serie.Edit();
        serie.FieldByName(QStringLiteral("NUMERO_SERIE")).SetValue(QStringLiteral("SN-77"));
        serie.FieldByName(QStringLiteral("NUMERO_PLACA_REGISTRO")).SetValue(QStringLiteral("ABC1D23"));
        // The post reaches the table at once, before the item is saved, as the query below shows.
        // The second unit still reads -/-.
        serie.Post();
        EXPECT_EQ(Scalar(series), QStringLiteral("SN-77/ABC1D23 -/-"));
        // An appended row must not survive: the dataset is back in browse state and still holds
        // the two units.
        ui::Run([&] { serie.Append(); });
        EXPECT_EQ(serie.State(), db::DataSetState::Browse);
        EXPECT_EQ(serie.RecordCount(), 2);
        // A category's rate of 20 % fixes a useful life of 5 years and locks both.
        DigitaESai(f, item->DBEdit22, QStringLiteral("9201"));
        EXPECT_EQ(Campo("TAXA_DEPRECIACAO_BEM").AsBCD(), core::Decimal(20));
        EXPECT_EQ(Campo("VIDA_UTIL_BEM").AsBCD(), core::Decimal(5));
        EXPECT_EQ(Campo("DESC_CATEGORIA").AsString(), QStringLiteral("VEÍCULOS"));
        EXPECT_TRUE(item->pcPatrimonio->TabVisible(item->tsDepreciacao));
        EXPECT_FALSE(item->DBEdit31->isEnabled());

        // An unknown brand clears the brand, and the item cannot be saved with it: nothing is written.
        DigitaESai(f, item->DBEdit25, QStringLiteral("999"));
        EXPECT_TRUE(Campo("ID_MARCA_BEM").IsNull());
        EXPECT_TRUE(Campo("DESC_MARCA_BEM").IsNull());
        // The snapshot is taken just before the save, so an equal one afterwards shows that the
        // refused save changed nothing it covers.
        const QString antes = Retrato();
        dialogs.Expect(QStringLiteral("Marca do bem não cadastrada. Por favor verifique!"));
        item->B_Grava->click();
        EXPECT_EQ(Retrato(), antes);
        // The steps below type into this same editor, so the test stops here if the refused save
        // has closed it.
        ASSERT_TRUE(f.isVisible());

        // A model is looked up within the brand.
        DigitaESai(f, item->DBEdit25, QStringLiteral("931"));
        // The brand has to be valid again before a model is typed, since the model search is
        // limited to it.
        EXPECT_EQ(Campo("DESC_MARCA_BEM").AsString(), QStringLiteral("FURGÕES SUL"));
        DigitaESai(f, item->DBEdit24, QStringLiteral("942"));
        EXPECT_TRUE(Campo("ID_MODELO_BEM").IsNull());
        DigitaESai(f, item->DBEdit24, QStringLiteral("941"));
        EXPECT_EQ(Campo("DESC_MODELO_BEM").AsString(), QStringLiteral("BAÚ REFRIGERADO"));
        item->pcPatrimonio->SetActivePage(item->tsDepreciacao);
        Foto(f, item->TabSheet1, "editor_item_patrimonio_depreciacao.png");
        // The locations do not hold the purchase quantity yet.
        dialogs.ExpectContaining(QStringLiteral("deverá ser igual a quantidade Compra"), ui::mrYes);
        item->B_Grava->click();
    });
    // Codes 931 and 941 were typed, and ids 9301 and 9401 are stored. A null in any of the columns
    // would turn the whole joined text into null, so this one comparison also shows that all five
    // are filled.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT id_categoria_bem || ' ' || id_marca_bem || ' ' || id_modelo_bem || ' ' "
                              "|| taxa_depreciacao_bem::numeric(5,2) || ' ' || vida_util_bem "
                              "FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = %1")
                   .arg(chave)),
        QStringLiteral("9201 9301 9401 20.00 5"));
}

// Saving compares the units placed in locations with the purchase quantity. Once they match, each
// asset receives the cost object of a location. The test goes through the gap, the refusal to
// close, the filling of the gap and the resulting assignment.
TEST_F(AbasItemTest, ClosingGivesTheAssetsTheCostObjectsOfTheirLocations) {
    Categoria(QStringLiteral("CONTROLE_PATRIMONIAL = 1, OPERACAO_CONTROLE_PATRIMONIAL = 'A', "
                             "OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1"));
    ItemDeMaquina();
    const int compra = Scalar(QStringLiteral("SELECT quantidade_conversao::int FROM xelpa_mat.item_entrada "
                                             "WHERE sequencial_item_entrada = %1")
                                  .arg(chave))
                           .toInt();
    // One unit is placed beforehand and the rest through the tab, so at least 2 are needed for the
    // second location to hold anything.
    ASSERT_GE(compra, 2);
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ger.objeto_custo VALUES (9501, 'DESOSSA', 1), (9502, 'EXPEDIÇÃO', 1)"));
    // The higher id is inserted first, so an assignment in order of insertion would give a
    // different result from the one in id order expected at the end.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, sequencial_item_entrada) "
            "VALUES (990002, 990002, 1, %1), (990001, 990001, 1, %1)")
            .arg(chave));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.localizacao_bem VALUES "
                       "(nextval('xelpa_fis.sq_localizacao_bem'), %1, 9501, 1)")
            .arg(chave));
    AbreItem([&](QDialog& f) {
        // One unit of the purchase placed: "No" keeps the editor open and the assets as they were.
        dialogs.ExpectContaining(QStringLiteral("deverá ser igual a quantidade Compra"), ui::mrNo);
        item->B_Grava->click();
        ASSERT_TRUE(f.isVisible());
        // Counting the column skips nulls, so 0 means that neither asset has a cost object yet.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(codigo_objeto_custo) FROM xelpa_fis.bem "
                                        "WHERE sequencial_item_entrada = %1")
                             .arg(chave)),
                  QStringLiteral("0"));
        // The rest placed through the tab: the close asks no more.
        item->b_AdicionaHistorico->click();
        db::Query& local = *item->Q_Localizacao_Bem;
        local.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(9502);
        // With 5 units bought, 1 is already placed and 4 go here, which closes the gap, so no
        // question is announced for the next save.
        local.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(compra - 1);
        local.Post();
        EXPECT_EQ(local.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("EXPEDIÇÃO"));
        item->B_Grava->click();
    });
    // The first location holds a single unit, so it takes asset 990001, the lower id, and 990002
    // goes on to the second location.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT string_agg(id_bem || ':' || codigo_objeto_custo, ' ' ORDER BY id_bem) "
                              "FROM xelpa_fis.bem WHERE sequencial_item_entrada = %1")
                   .arg(chave)),
        QStringLiteral("990001:9501 990002:9502"));
}

// Moving the selected grid column stands for the user leaving a cell, and the column being left
// decides whether the lot is written. The quantity is left while the expiry is missing, then the
// expiry is left with the lot complete.
TEST_F(AbasItemTest, LeavingTheExpiryColumnWritesACompleteLot) {
    Categoria(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0, ESTOQUE = 1"));
    ItemDeMaquina();
    const QString lotes = MaterialComLotes();
    const int antes = Scalar(lotes).toInt();
    AbreItem([&](QDialog&) {
        AdicionaLotePelaPesquisa();
        db::Query& lote = *item->Q_LoteValidade;
        // The product search leaves the grid on the quantity, so the first move below counts as
        // leaving that column.
        ASSERT_EQ(item->DBGrid2->SelectedColumn(), int(invoice_items::kColunaQtde));
        // Leaving the quantity of a lot still lacking its expiry writes nothing.
        lote.FieldByName(QStringLiteral("QUANTIDADE")).SetValue(Campo("QUANTIDADE_UND").AsBCD().ToString());
        // The factory lot is typed ahead of its column, which leaves the expiry as the one value
        // still missing.
        lote.FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).SetValue(QStringLiteral("L-78"));
        item->DBGrid2->SetSelectedColumn(invoice_items::kColunaValidade);
        EXPECT_EQ(Scalar(lotes).toInt(), antes);
        // Leaving the expiry once it is typed writes the lot.
        lote.FieldByName(QStringLiteral("DATA_VALIDADE")).SetValue(QDate::currentDate().addDays(1));
        item->DBGrid2->SetSelectedColumn(invoice_items::kColunaLoteFabrica);
        EXPECT_EQ(Scalar(lotes).toInt(), antes + 1);
        // Browse state shows that the row was posted and not just left open in the grid.
        EXPECT_EQ(lote.State(), db::DataSetState::Browse);
        item->B_Grava->click();
    });
}

} // namespace
