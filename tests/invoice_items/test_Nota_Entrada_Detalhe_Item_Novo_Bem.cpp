// The item editor's asset and CIAP fields worked over a demo item: the initial asset code, the
// existing asset of an "R" category with its cost object, place and responsible person, the
// aggregate, and the original CIAP credit of a transfer.
#include "test_Nota_Entrada_Detalhe_Item_Novo_Abas.h"

#include "framework/U_PesquisaGlobal2.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

namespace {

// Works the asset and CIAP fields of the item editor, mostly through its own widgets, and checks
// them against both the open dataset and the stored row. A test first seeds assets, places or
// people by SQL and turns the item into a machine with MaquinaPatrimonial, because the editor
// reads those rows when it opens. AbreItem then runs the test's lambda while the dialog is up;
// inside it, Campo reads the item's current field values and the expected dialogs are announced
// before the click that raises them. What the save stored is mostly read back with Scalar once
// AbreItem has returned.
class BemItemTest : public AbasItemTest {
protected:
    // The invoice's company, and another one.
    int Empresa() {
        // The assets seeded by the tests need this number, since an asset code is looked up within
        // the invoice's company. A result that is no number would become 0.
        return Scalar(QStringLiteral("SELECT codigo_empresa FROM xelpa_mat.nota_entrada "
                                     "WHERE sequencial_nota_entrada = %1")
                          .arg(nota))
            .toInt();
    }

    // The edit takes the focus as a user's click or tab gives it.
    static void Entra(QWidget* edit) {
        // The event is delivered directly, so the edit's entry handler has run when this returns,
        // whether or not the window is active. The application's focus widget does not change.
        QFocusEvent entrada(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &entrada);
    }

    // The edit emptied by the keyboard, then left.
    static void Apaga(QLineEdit* edit) {
        // Selecting everything first lets one Backspace empty the edit; without it only one
        // character would go. The exit comes last because it is what acts on the emptied text.
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        xelpa::SaiDoControle(edit);
    }

    // On the search the button opens: the codes of its column `coluna` (0-based), then the row of
    // code `escolha` chosen.
    QStringList PesquisaEscolhe(QToolButton* botao, int coluna, const QString& escolha) {
        // Filled by the dialog's lambda through a reference. The button's click returns only after
        // the search has closed, so the list is complete when it is returned.
        QStringList codigos;
        modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog& d) {
            // The search's own dataset: moving its cursor is how the row is chosen, as B_OK takes
            // the current one. It holds the rows only after B_Pesquisa has been clicked.
            db::Query& q = *static_cast<xelpa::TF_PesquisaGlobal2&>(d).Query;
            d.findChild<QToolButton*>(QStringLiteral("B_Pesquisa"))->click();
            for (q.First(); !q.Eof(); q.Next())
                codigos << q.Fields(coluna).AsString();
            // The collecting loop left the cursor at the end, so the search for `escolha` has to
            // start over from the first row.
            q.First();
            while (!q.Eof() && q.Fields(coluna).AsString() != escolha)
                q.Next();
            // Fails when no row holds `escolha`. An EXPECT does not return, so B_OK is still
            // clicked and the dialog is not left open.
            EXPECT_FALSE(q.Eof());
            d.findChild<QToolButton*>(QStringLiteral("B_OK"))->click();
        });
        botao->click();
        return codigos;
    }
};

TEST_F(BemItemTest, InitialAssetCodeIsProposedAndACodeTakenInTheCompanyRefused) {
    MaquinaPatrimonial("A");
    const int empresa = Empresa();
    // One asset in the invoice's company and one in the company numbered one higher. If no demo
    // code is higher, the maximum is 990020 and the proposal must be 990021; counting only the
    // invoice's company could give 990011 instead.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao) VALUES "
                       "(990010, 990010, %1, 'BALANÇA'), (990020, 990020, %2, 'SERRA FITA')")
            .arg(empresa)
            .arg(empresa + 1));
    // The next code counts every company's assets.
    const QString proximo = Scalar(QStringLiteral("SELECT max(codigo_bem) + 1 FROM xelpa_fis.bem"));
    AbreItem([&](QDialog& f) {
        item->PageControl1->SetActivePage(item->TabSheet1);
        // A new asset shows the initial code edit and hides the existing asset's edit. isVisibleTo
        // judges this against the tab page, not against whether the whole window is on screen.
        ASSERT_TRUE(item->DBEdit34->isVisibleTo(item->TabSheet1));
        EXPECT_FALSE(item->DBEdit29->isVisibleTo(item->TabSheet1));
        EXPECT_FALSE(item->pnlObjetoCustoGeral->isVisibleTo(item->TabSheet1));
        ASSERT_TRUE(item->DBEdit34->isEnabled());
        // The proposal is made when the edit is entered, so the field is read only after this.
        Entra(item->DBEdit34);
        EXPECT_EQ(Campo("CODIGO_BEM_INICIAL").AsString(), proximo);

        // A code another asset of the invoice's company holds is refused and nothing is written.
        const QString antes = Retrato();
        dialogs.Expect(QStringLiteral("O Código do Bem informado já existe! Por favor verifique"));
        // The refused exit runs inside ui::Run, unlike the accepted one below. The picture taken
        // before it covers the item, the invoice, assets and lots, so a partial write would show
        // as well.
        ui::Run([&] { DigitaESai(f, item->DBEdit34, QStringLiteral("990010")); });
        EXPECT_EQ(Retrato(), antes);
        // Another company's code is free here: the item is stored with it at once.
        DigitaESai(f, item->DBEdit34, QStringLiteral("990020"));
        // Read while the editor is still open and before B_Grava, so the stored code can only come
        // from the edit's exit.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT codigo_bem_inicial FROM xelpa_mat.item_entrada "
                                        "WHERE sequencial_item_entrada = %1")
                             .arg(chave)),
                  QStringLiteral("990020"));
        // The save asks about the quantity for a new asset; the answer has to be queued before the
        // click that raises the question.
        dialogs.ExpectContaining(QStringLiteral("deverá ser igual a quantidade Compra"), ui::mrYes);
        item->B_Grava->click();
    });
}

TEST_F(BemItemTest, AggregateNamesAnExistingAssetOrNone) {
    // Must come before the update below: it sets the quantity to 2 and halves the unit values.
    // With a total of 100 the unit value goes to 50 here and back to 100 for the single unit.
    MaquinaPatrimonial("A");
    // A single unit can be aggregated to an asset.
    Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET quantidade = 1, quantidade_und = 1, "
                       "quantidade_conversao = 1, valor_unitario_item = valor_total, valor_unitario = "
                       "valor_total WHERE sequencial_item_entrada = %1")
            .arg(chave));
    // The id and the code differ by one on purpose of the check: typing 990040 must link 990041,
    // so a mix-up of the two columns would be seen.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao) VALUES "
                       "(990041, 990040, %1, 'CÂMARA FRIA')")
            .arg(Empresa()));
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->pcPatrimonio->TabVisible(item->TabSheet7));
        item->PageControl1->SetActivePage(item->TabSheet1);
        item->pcPatrimonio->SetActivePage(item->TabSheet7);
        struct Caso {
            const char* codigo;
            const char* descricao;
            const char* id;
        };
        // An unknown code aggregates to no asset rather than keep the one named before.
        for (const Caso& c : {Caso{"990040", "CÂMARA FRIA", "990041"}, Caso{"990099", "", ""},
                              Caso{"990040", "CÂMARA FRIA", "990041"}, Caso{"", "", ""}}) {
            // Each empty result follows a filled one: 990040 links the asset, 990099 clears it,
            // 990040 links it again and the emptied edit clears it. Without the repeated 990040
            // the last case would start from an empty link and prove nothing.
            SCOPED_TRACE(c.codigo);
            // Empty text has no keys to type, so that case empties the edit with Backspace
            // instead.
            if (*c.codigo)
                DigitaESai(f, item->DBEdit35, QLatin1String(c.codigo));
            else
                Apaga(item->DBEdit35);
            // The description is decoded as UTF-8 because of its accent; the digits of the id need
            // no more than Latin-1.
            EXPECT_EQ(Campo("DESC_AGREGADO").AsString(), QString::fromUtf8(c.descricao));
            EXPECT_EQ(Campo("ID_AGREGADO").AsString(), QLatin1String(c.id));
        }
        // The loop ended with no aggregate, so the code is typed once more to give the save
        // something to store.
        DigitaESai(f, item->DBEdit35, QStringLiteral("990040"));
        dialogs.ExpectContaining(QStringLiteral("deverá ser igual a quantidade Compra"), ui::mrYes);
        item->B_Grava->click();
    });
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_agregado FROM xelpa_mat.item_entrada "
                                    "WHERE sequencial_item_entrada = %1")
                         .arg(chave)),
              QStringLiteral("990041"));
}

TEST_F(BemItemTest, ItemSaveLinksTheAggregateItsCodeNamesOrNone) {
    MaquinaPatrimonial("A");
    Sql(QStringLiteral("INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao) VALUES "
                       "(990041, 990040, %1, 'CÂMARA FRIA')")
            .arg(Empresa()));
    struct Caso {
        const char* codigo;
        const char* idAntes;
        const char* gravado;
    };
    // The save resolves the code itself: an unknown code drops the aggregate linked before.
    for (const Caso& c : {Caso{"990040", "", "990041"}, Caso{"990099", "990041", ""}}) {
        // The first case starts with a code and no id and must store 990041. The second pairs the
        // unknown 990099 with that same id, now stale, and must store null.
        SCOPED_TRACE(c.codigo);
        AbreItem([&](QDialog&) {
            // Both fields are set in the dataset without passing through DBEdit35, so its exit
            // cannot resolve the code and the stored link has to come from the save.
            Campo("CODIGO_AGREGADO").SetValue(QLatin1String(c.codigo));
            // An empty `idAntes` becomes an invalid QVariant, that is a null field, not an empty
            // text.
            Campo("ID_AGREGADO").SetValue(*c.idAntes ? QVariant(QLatin1String(c.idAntes)) : QVariant());
            dialogs.ExpectContaining(QStringLiteral("deverá ser igual a quantidade Compra"), ui::mrYes);
            item->B_Grava->click();
        });
        EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(id_agregado::text, '') FROM xelpa_mat.item_entrada "
                                        "WHERE sequencial_item_entrada = %1")
                             .arg(chave)),
                  QLatin1String(c.gravado));
    }
}

TEST_F(BemItemTest, ExistingAssetLayoutHidesNewAssetPagesAndIsUndoneForOthers) {
    // Inserted once, outside the loop, because the row stays for the four passes; a second insert
    // would repeat it.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.categoria VALUES (9201, 'VEÍCULOS', 1, 20, 5)"));
    struct Caso {
        const char* operacao;
        const char* observacao;
        const char* complemento;
        const char* foto;
    };
    // The same editor shows an existing asset, then new ones, then an existing one again.
    for (const Caso& c :
         {Caso{"R", "JUNTO À CÂMARA 2", "MOTOR 5 CV", "editor_item_patrimonio_bem_existente_observacao.png"},
          Caso{"A", "DOCA NORTE", "COM BALANÇA", nullptr}, Caso{"T", "PÁTIO", "REFORMADO", nullptr},
          Caso{"R", "SALA DE MÁQUINAS", "SEM PLACA", nullptr}}) {
        SCOPED_TRACE(c.operacao);
        // Each pass copies the category the invoice has at that moment, so from the second pass on
        // the model is the previous copy with its operation replaced. The item's unit values are
        // derived from the total again, so repeated calls do not keep halving them.
        MaquinaPatrimonial(c.operacao);
        // The item's category computes depreciation; an existing asset still hides it.
        Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET id_categoria_bem = 9201 "
                           "WHERE sequencial_item_entrada = %1")
                .arg(chave));
        const bool existente = *c.operacao == 'R';
        AbreItem([&](QDialog& f) {
            item->PageControl1->SetActivePage(item->TabSheet1);
            for (QWidget* pagina : {item->tsSeriePlaca, item->tsDepreciacao, item->tsCiap})
                EXPECT_EQ(item->pcPatrimonio->TabVisible(pagina), !existente)
                    << pagina->objectName().toStdString();
            EXPECT_EQ(item->pnlCategoriaMarcaModelo->isVisibleTo(item->TabSheet1), !existente);
            EXPECT_EQ(item->DBEditDescricaoBem->ReadOnly(), existente);
            // Accumulated depreciation belongs to an existing or a transferred asset.
            EXPECT_EQ(item->DBEditDepreciacaoAcumulada->isVisibleTo(item->TabSheet1), *c.operacao != 'A');
            // The pages the editor chose on opening. They have to be checked before the
            // SetActivePage calls below, which would replace that choice.
            EXPECT_EQ(item->pcPatrimonio->currentWidget(),
                      existente ? item->tsLocalizacao : item->tsSeriePlaca);
            EXPECT_EQ(item->pcLocalizacao->currentWidget(),
                      existente ? item->tsLocalizacaoGeral : item->TabSheet9);
            // The location's observation is typed on the general location page.
            auto* observacao =
                item->tsLocalizacaoGeral->findChild<QLineEdit*>(QStringLiteral("DBEditObservacaoLocalBem"));
            // The search is limited to the general location page, so a null here also means that
            // the edit sits on another page.
            ASSERT_TRUE(observacao);
            // The location tab holds a second page control, so both levels must be switched before
            // the observation edit is showing and can be typed into.
            item->pcPatrimonio->SetActivePage(item->tsLocalizacao);
            item->pcLocalizacao->SetActivePage(item->tsLocalizacaoGeral);
            DigitaESai(f, observacao, QString::fromUtf8(c.observacao));
            if (c.foto)
                Foto(f, item->TabSheet1, c.foto);
            item->pcPatrimonio->SetActivePage(item->tsComplemento);
            DigitaESai(f, item->DBEditComplementoBem, QString::fromUtf8(c.complemento));
            // Only "A" and "T" are asked about the quantity; the save of an existing asset is
            // expected to raise no question.
            if (!existente)
                dialogs.ExpectContaining(QStringLiteral("deverá ser igual a quantidade Compra"), ui::mrYes);
            item->B_Grava->click();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(Scalar(QStringLiteral("SELECT observacao_local_bem FROM xelpa_mat.item_entrada "
                                        "WHERE sequencial_item_entrada = %1")
                             .arg(chave)),
                  QString::fromUtf8(c.observacao));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT complemento_bem FROM xelpa_mat.item_entrada "
                                        "WHERE sequencial_item_entrada = %1")
                             .arg(chave)),
                  QString::fromUtf8(c.complemento));
    }
}

TEST_F(BemItemTest, ExistingAssetBringsItsCostObjectPlaceAndPerson) {
    MaquinaPatrimonial("R");
    // The last value tells active from inactive: 9502 exists but must behave like an unknown code
    // when typed.
    Sql(QStringLiteral("INSERT INTO xelpa_ger.objeto_custo VALUES (9501, 'DESOSSA', 1), "
                       "(9502, 'ABATE ANTIGO', 0), (9503, 'EXPEDIÇÃO', 1)"));
    // One place under the asset's cost object, one under another and one under none, so that the
    // place search can be seen to keep the first and the last and drop the second.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.local VALUES (9601, 'SALA DE CORTE', 9501), "
                       "(9602, 'DOCA', 9503), (9603, 'PÁTIO', NULL)"));
    Sql(QStringLiteral("INSERT INTO xelpa_rh.funcionario (codigo_funcionario, nome) VALUES "
                       "(9701, 'MARIA DA SILVA'), (9702, 'JOÃO PEREIRA')"));
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao, codigo_objeto_custo, "
            "id_local, responsavel) VALUES (990051, 990050, %1, 'SERRA DE CARCAÇA', 9501, 9601, 9701), "
            "(990061, 990060, %1, 'BAIXADO', NULL, NULL, NULL)")
            .arg(Empresa()));
    // The write-off date is what keeps 990060 out of the asset search later on.
    Sql(QStringLiteral("UPDATE xelpa_fis.bem SET data_baixa = DATE '2020-01-01' WHERE id_bem = 990061"));
    AbreItem([&](QDialog& f) {
        item->PageControl1->SetActivePage(item->TabSheet1);
        EXPECT_FALSE(item->DBEdit34->isVisibleTo(item->TabSheet1));
        ASSERT_TRUE(item->DBEdit29->isVisibleTo(item->TabSheet1));
        ASSERT_TRUE(item->DBEdit29->isEnabled());
        ASSERT_TRUE(item->DBEdit23->isEnabled());
        // Evaluated afresh at each call. The code comes from the dataset and the three
        // descriptions from the labels, so one comparison covers both the copied data and what the
        // clerk sees.
        const auto locais = [&] {
            return Campo("CODIGO_OBJETO_CUSTO_BEM").AsString() + u'|' + item->lblDescObjetoCustoBem->text() +
                   u'|' + item->lblDescLocalBem->text() + u'|' + item->lblNomeResponsavelBem->text();
        };
        DigitaESai(f, item->DBEdit29, QStringLiteral("990050"));
        EXPECT_EQ(Campo("DESCRICAO_BEM").AsString(), QStringLiteral("SERRA DE CARCAÇA"));
        EXPECT_EQ(Campo("ID_BEM").AsString(), QStringLiteral("990051"));
        EXPECT_EQ(locais(), QStringLiteral("9501|DESOSSA|SALA DE CORTE|MARIA DA SILVA"));

        // A typed code shows its description; an inactive or unknown one shows none.
        struct Caso {
            QWidget* edit;
            QLabel* descricao;
            const char* codigo;
            const char* esperado;
        };
        // The asset typed above has filled the three labels, so an empty text here shows that the
        // old description was removed. Each edit ends on a valid code, leaving 9503, 9602 and 9702
        // in place of the asset's own values.
        for (const Caso& c : {Caso{item->DBEdit23, item->lblDescObjetoCustoBem, "9502", ""},
                              Caso{item->DBEdit23, item->lblDescObjetoCustoBem, "9999", ""},
                              Caso{item->DBEdit23, item->lblDescObjetoCustoBem, "9503", "EXPEDIÇÃO"},
                              Caso{item->DBEdit28, item->lblDescLocalBem, "9999", ""},
                              Caso{item->DBEdit28, item->lblDescLocalBem, "9602", "DOCA"},
                              Caso{item->DBEdit33, item->lblNomeResponsavelBem, "9999", ""},
                              Caso{item->DBEdit33, item->lblNomeResponsavelBem, "9702", "JOÃO PEREIRA"}}) {
            SCOPED_TRACE(c.codigo);
            DigitaESai(f, c.edit, QLatin1String(c.codigo));
            EXPECT_EQ(c.descricao->text(), QString::fromUtf8(c.esperado));
        }
        // An unknown asset code links the item to no asset.
        DigitaESai(f, item->DBEdit29, QStringLiteral("990099"));
        EXPECT_TRUE(Campo("ID_BEM").IsNull());

        // The asset search offers the assets not written off; the chosen one is copied again.
        const QStringList bens = PesquisaEscolhe(item->SpeedButton8, 1, QStringLiteral("990050"));
        EXPECT_TRUE(bens.contains(QStringLiteral("990050")));
        EXPECT_FALSE(bens.contains(QStringLiteral("990060")));
        EXPECT_EQ(locais(), QStringLiteral("9501|DESOSSA|SALA DE CORTE|MARIA DA SILVA"));
        // The place search lists the places of the asset's cost object and those of none.
        const QStringList lugares = PesquisaEscolhe(item->SpeedButton5, 1, QStringLiteral("9603"));
        EXPECT_TRUE(lugares.contains(QStringLiteral("9601")));
        EXPECT_TRUE(lugares.contains(QStringLiteral("9603")));
        EXPECT_FALSE(lugares.contains(QStringLiteral("9602")));
        // The person is chosen by name and kept by code.
        PesquisaEscolhe(item->SpeedButton6, 0, QStringLiteral("9702"));
        EXPECT_EQ(locais(), QStringLiteral("9501|DESOSSA|PÁTIO|JOÃO PEREIRA"));
        const auto pagina = [&](const char* nome) {
            return item->TabSheet1->findChild<QWidget*>(QLatin1String(nome));
        };
        item->pcPatrimonio->SetActivePage(pagina("tsLocalizacao"));
        item->TabSheet1->findChild<ui::PageControl*>(QStringLiteral("pcLocalizacao"))
            ->SetActivePage(pagina("tsLocalizacaoGeral"));
        Foto(f, item->TabSheet1, "editor_item_patrimonio_bem_existente.png");
        item->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    // concat_ws skips nulls, so a code that was not stored shortens the text and fails the
    // comparison.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(' ', id_bem, codigo_objeto_custo_bem, id_local_bem, "
                                    "responsavel_bem) FROM xelpa_mat.item_entrada "
                                    "WHERE sequencial_item_entrada = %1")
                         .arg(chave)),
              QStringLiteral("990051 9501 9603 9702"));
}

TEST_F(BemItemTest, TransferWithFewerInstalmentsNeedsAnOriginalCreditAboveTheCredit) {
    MaquinaPatrimonial("T");
    // Read before the editor opens, from the stored unit value: with 100.00 the credit is 50.00
    // per unit.
    const core::Decimal credito = MetadeDoValorUnitario();
    AbreItem([&](QDialog& f) {
        GeraCiap(credito);
        ASSERT_TRUE(item->dbeValorOriginalCiap->isVisibleTo(item->tsCiap));
        struct Caso {
            int parcelas;
            core::Decimal antes, depois;
            bool digitado;
        };
        // 48 instalments take the credit as original; fewer take a typed one, never the credit.
        for (const Caso& c :
             {Caso{48, core::Decimal(), credito, false}, Caso{10, credito, core::Decimal(), true},
              Caso{10, credito * core::Decimal(3), credito * core::Decimal(3), true}}) {
            SCOPED_TRACE(c.parcelas);
            // Sets the starting value directly, so each case is independent of the one before.
            // With a credit of 50, 48 instalments turn 0 into 50 and lock the edit, 10 turn 50
            // into 0, and 10 leave 150 as it is.
            Campo("VALOR_ORIGINAL_CIAP_BEM").SetAsBCD(c.antes);
            // The list's index is used as the number of instalments. Changing it by code does not
            // count as the user's choice, so the exit is run by hand on the next line.
            item->cbParcelasCiap->setCurrentIndex(c.parcelas);
            xelpa::ExecutaOnExitDe(item->cbParcelasCiap);
            EXPECT_EQ(Campo("VALOR_ORIGINAL_CIAP_BEM").AsBCD(), c.depois);
            EXPECT_EQ(item->dbeValorOriginalCiap->isEnabled(), c.digitado);
        }
        // Ten instalments chosen in the list propose a tenth of the credit each.
        item->cbParcelasCiap->setCurrentIndex(10);
        // Qt emits activated only when the user picks an entry, never for setCurrentIndex, so the
        // signal is sent here before the instalments are generated.
        Q_EMIT item->cbParcelasCiap->activated(10);
        item->btnGerarParcelas->click();
        ASSERT_EQ(item->Q_CiapBem->RecordCount(), 10);

        // Without an original credit above the credit the item is not saved and nothing is written.
        struct Recusa {
            core::Decimal original;
            const char* mensagem;
        };
        for (const Recusa& r :
             {Recusa{core::Decimal(), "Por Favor Informe o Valor Original do CIAP!"},
              Recusa{credito, "O Valor Original do CIAP tem que ser maior que o Valor Base"}}) {
            // An original equal to the credit is refused just like a missing one: it has to be
            // strictly greater.
            SCOPED_TRACE(r.mensagem);
            Campo("VALOR_ORIGINAL_CIAP_BEM").SetAsBCD(r.original);
            const QString antes = Retrato();
            dialogs.ExpectContaining(QLatin1String(r.mensagem));
            item->B_Grava->click();
            EXPECT_EQ(Retrato(), antes);
            // An ASSERT, because the next case and the final save need the editor still open.
            ASSERT_TRUE(f.isVisible());
        }
        // Three times the credit, 150 for a credit of 50, passes the check that 0 and 50 failed.
        Campo("VALOR_ORIGINAL_CIAP_BEM").SetAsBCD(credito * core::Decimal(3));
        dialogs.ExpectContaining(QStringLiteral("deverá ser igual a quantidade Compra"), ui::mrYes);
        item->B_Grava->click();
    });
    // The comparison is made by the database on the stored amounts, so it does not depend on how
    // they are formatted. PostgreSQL turns the boolean into "true" when it is joined to text.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT (valor_original_ciap_bem = 3 * valor_base_ciap_bem) || ' ' || "
                                    "numero_parcela_ciap_bem FROM xelpa_mat.item_entrada "
                                    "WHERE sequencial_item_entrada = %1")
                         .arg(chave)),
              QStringLiteral("true 10"));
}

} // namespace
