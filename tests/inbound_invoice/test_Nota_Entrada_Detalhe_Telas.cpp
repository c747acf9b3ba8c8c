// The invoice editor and the item editor as a clerk sees them on an office screen of 1366x768:
// every money, quantity and rate control shows the system's mask from the first show, the item
// editor's lots, cost distribution and CIAP grids carry the captions of the screen, and both editors
// fit the screen with nothing cut. Pictures of each go to the build's test output.
#include "invoice_items/test_Nota_Entrada_Detalhe_Item_Novo_Abas.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/ui/DBText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>

namespace {

// A maximised window on a 1366x768 screen, less a 40-pixel task bar and a 30-pixel title bar.
const QSize kTelaEscritorio(1366, 768 - 40 - 30);

// Keys, codes, numbers of documents and counts are shown as typed; every other number is money, a
// quantity or a rate.
bool Codigo(const QString& campo) {
    static const QRegularExpression codigo(
        QStringLiteral("^(CODIGO|SEQUENCIAL|ID|NUMERO|NUM|NOTA|ANO|SERIE|FORMATO|TIPO|ORIGEM|DESTINO|SENHA|"
                       "RESPONSAVEL|VIDA_UTIL)(_|$)|_ID_"));
    return codigo.match(campo).hasMatch();
}

// Money, quantities and rates of the form's edits and texts: each field has a mask and the control
// shows the value in it. Returns how many controls were checked.
int ConfereMascaras(QWidget& form) {
    int conferidos = 0;
    auto confere = [&](QWidget* controle, db::Field* f, const QString& texto) {
        // The form's own controls, not those of the dialogs it owns.
        if (controle->window() != &form || !f ||
            !(f->DataType() == db::FieldType::BCD || f->DataType() == db::FieldType::Float) ||
            Codigo(f->FieldName()))
            return;
        SCOPED_TRACE(testing::Message()
                     << controle->objectName().toStdString() << " " << f->FieldName().toStdString());
        ++conferidos;
        EXPECT_FALSE(f->DisplayFormat.isEmpty());
        if (!controle->hasFocus()) {
            EXPECT_EQ(texto, f->DisplayText());
        }
    };
    for (ui::DBEdit* e : form.findChildren<ui::DBEdit*>())
        confere(e, e->Field(), e->text());
    for (ui::DBText* t : form.findChildren<ui::DBText*>())
        confere(t, t->Field(), t->text());
    return conferidos;
}

// What the clerk sees cut: captions, buttons and check boxes narrower than their text, masked edits
// narrower than their mask, grid columns narrower than their caption.
QStringList Cortados(QWidget& form) {
    QStringList cortados;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != &form)
            continue;
        if ((qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<ui::DBEdit*>(w)) &&
            w->width() < w->minimumSizeHint().width())
            cortados << w->objectName();
        if (auto* grade = qobject_cast<ui::DBGrid*>(w))
            for (int c = 0; c < grade->ColumnCount(); ++c)
                if (!grade->isColumnHidden(c) &&
                    grade->columnWidth(c) <
                        grade->horizontalHeader()->fontMetrics().horizontalAdvance(grade->ColumnCaption(c)) +
                            8)
                    cortados << grade->objectName() + QLatin1Char(':') + grade->ColumnCaption(c);
    }
    return cortados;
}

// The window at the size of the office screen: nothing forces it larger, nothing is cut, and its
// picture goes under `arquivo`.
void NaTelaDoEscritorio(QDialog& f, const char* arquivo) {
    f.showNormal();
    f.resize(kTelaEscritorio);
    testsupport::SettleLayouts();
    EXPECT_LE(f.minimumSizeHint().height(), kTelaEscritorio.height());
    EXPECT_EQ(f.size(), kTelaEscritorio);
    EXPECT_EQ(Cortados(f), QStringList());
    EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"), QLatin1String(arquivo)));
}

class TelasTest : public AbasItemTest {
protected:
    void SetUp() override {
        AbasItemTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        notaEmPapel = nota;
        chaveEmPapel = chave;
        // A goods invoice: its items carry quantities and prices.
        nota = NovaNota(NotaAbertaComItens(), QStringLiteral("A"));
        chave = Scalar(QStringLiteral("SELECT min(sequencial_item_entrada) FROM xelpa_mat.item_entrada "
                                      "WHERE sequencial_nota_entrada = %1")
                           .arg(nota))
                    .toInt();
        ASSERT_GT(chave, 0);
    }

    // The item editor over the invoice editor; `driver` works on both.
    void AbreNotaEItem(const std::function<void(QDialog& nota, QDialog& item)>& driver) {
        Posiciona(*lista, nota);
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& f) {
            ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), chave));
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"),
                         [&](QDialog& i) { driver(f, i); });
            editor->b_modifica_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    }

    // The item is of direct application with one cost distribution row of 1.234,56.
    void DistribuicaoDoItem() {
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.item_entrada SET aplicacao_direta = 1 WHERE sequencial_item_entrada = %1")
                .arg(chave));
        Sql(QStringLiteral("INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo) "
                           "VALUES (501, 'MANUTENCAO DE MAQUINAS', 1)"));
        Sql(QStringLiteral("INSERT INTO xelpa_ger.objeto_custo VALUES (61, 'OFICINA CENTRAL', 1)"));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, "
                "sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_empenho, "
                "codigo_objeto_custo, valor) SELECT nextval('xelpa_mat.sq_objeto_custo_item_entrada'), "
                "i.sequencial_nota_entrada, i.codigo_material, i.codigo_almoxarifado, 501, 61, 1234.56 "
                "FROM xelpa_mat.item_entrada i WHERE i.sequencial_item_entrada = %1")
                .arg(chave));
    }

    // The service invoice on paper of the fixture: saved without an access key to check.
    void NotaEmPapel() {
        nota = notaEmPapel;
        chave = chaveEmPapel;
    }

    // The captions of the grid's shown columns, in order.
    static QStringList Titulos(const ui::DBGrid& grade) {
        QStringList titulos;
        for (int c = 0; c < grade.ColumnCount(); ++c)
            if (!grade.isColumnHidden(c))
                titulos << grade.ColumnCaption(c);
        return titulos;
    }

    int notaEmPapel = 0;
    int chaveEmPapel = 0;
};

TEST_F(TelasTest, MoneyQuantitiesAndRatesShowTheirMaskFromTheFirstShow) {
    // Values with thousands and decimals, so a missing mask shows.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET total_produtos = 6097.52, valor_total = 6097.52, "
                       "peso_bruto = 1234.5 WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.item_entrada SET quantidade_conversao = 2198.665, valor_mercadoria = "
            "94505.63, valor_total = 94505.63 WHERE sequencial_item_entrada = %1")
            .arg(chave));
    const QRegularExpression dinheiro(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d\\d$"));
    AbreNotaEItem([&](QDialog& f, QDialog& i) {
        EXPECT_GT(ConfereMascaras(f), 10);
        EXPECT_EQ(editor->findChild<ui::DBEdit*>(QStringLiteral("DBEdit7"))->text(),
                  QStringLiteral("6.097,52"));
        EXPECT_EQ(editor->findChild<ui::DBEdit*>(QStringLiteral("DBEdit20"))->text(),
                  QStringLiteral("1.234,50"));
        EXPECT_GT(ConfereMascaras(i), 20);
        EXPECT_EQ(item->DBEdit14->text(), QStringLiteral("94.505,63"));
        EXPECT_EQ(item->DBEdit13->text(), QStringLiteral("2.198,6650"));
        EXPECT_TRUE(dinheiro.match(item->DBEdit16->text()).hasMatch())
            << item->DBEdit16->text().toStdString();
        item->B_Sair->click();
    });
}

TEST_F(TelasTest, BothEditorsFitAnOfficeScreen) {
    // The item with every part of its editor showing: the taxes of the demo's Brazilian supplier and
    // a lower tab (its cost distribution).
    DistribuicaoDoItem();
    Posiciona(*lista, nota);
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& f) {
        NaTelaDoEscritorio(f, "editor_nota_1366x768.png");
        ASSERT_TRUE(editor->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), chave));
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& i) {
            ASSERT_TRUE(item->GroupBox1->isVisible());
            ASSERT_TRUE(item->PageControl1->isVisible());
            // The form's own height on a screen that holds it with its frame, else the screen's.
            const int disponivel = i.screen()->availableGeometry().height();
            EXPECT_EQ(i.height(), std::min(742, disponivel - (i.frameGeometry().height() - i.height())));
            EXPECT_LE(i.frameGeometry().height(), disponivel);
            NaTelaDoEscritorio(i, "editor_item_1366x768.png");
            item->B_Sair->click();
        });
        editor->b_modifica_item->click();
        editor->Cancela();
        editor->B_Sair->click();
    });
    editor->AlteraRegistro(*lista->Q_Nota_Entrada);
}

TEST_F(TelasTest, TheLotGridShowsTheScreensColumns) {
    const QString lotes = MaterialComLotes();
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, "
            "sequencial_produto, quantidade, data_validade, numero_lote_fabrica, documento, referencia, "
            "referencia2) SELECT nextval('xelpa_mat.sq_lote_validade'), %1, 990001, quantidade_und, "
            "current_date + 90, 'LF-2026-0412', 'CERT 88', '98', '95' FROM xelpa_mat.item_entrada "
            "WHERE sequencial_item_entrada = %1")
            .arg(chave));
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabLoteValidade));
        item->PageControl1->SetActivePage(item->TabLoteValidade);
        EXPECT_EQ(Titulos(*item->DBGrid2),
                  QStringList({QStringLiteral("Nº Lote"), QStringLiteral("Código"), QStringLiteral("Produto"),
                               QStringLiteral("Unidade"), QStringLiteral("Qtde"), QStringLiteral("Validade"),
                               QStringLiteral("N° Lote Fábrica"), QStringLiteral("At./Cert."),
                               QStringLiteral("Pureza"), QStringLiteral("Germinação")}));
        EXPECT_EQ(item->DBGrid2->Model().DisplayText(0, invoice_items::kColunaValidade),
                  QDate::currentDate().addDays(90).toString(QStringLiteral("dd/MM/yyyy")));
        NaTelaDoEscritorio(f, "editor_item_lotes_1366x768.png");
        item->B_Sair->click();
    });
    EXPECT_EQ(Scalar(lotes), QStringLiteral("1"));
}

TEST_F(TelasTest, TheCostDistributionGridShowsTheScreensColumns) {
    DistribuicaoDoItem();
    AbreItem([&](QDialog& f) {
        ASSERT_TRUE(item->PageControl1->TabVisible(item->TabSheet2));
        item->PageControl1->SetActivePage(item->TabSheet2);
        ASSERT_EQ(item->cxGridDistribuicao->DataSet()->RecordCount(), 1);
        EXPECT_EQ(Titulos(*item->cxGridDistribuicao),
                  QStringList({QStringLiteral("Objeto Custo"), QStringLiteral("Descrição"),
                               QStringLiteral("Empenho"), QStringLiteral("Descrição"), QStringLiteral("Bem"),
                               QStringLiteral("Valor")}));
        const int valor = item->cxGridDistribuicao->ColumnByField(QStringLiteral("VALOR"));
        EXPECT_EQ(item->cxGridDistribuicao->Model().DisplayText(0, valor), QStringLiteral("1.234,56"));
        EXPECT_EQ(item->cxGridDistribuicao->FooterText(valor), QStringLiteral("1.234,56"));
        NaTelaDoEscritorio(f, "editor_item_distribuicao_1366x768.png");
        item->B_Sair->click();
    });
}

// The asset's cost-object locations: the screen's captions, the footer's sum, and only the cost object
// and the quantity typed; the row's keys are no column of the grid.
TEST_F(TelasTest, TheLocationGridShowsTheScreensColumnsAndNoKey) {
    NotaEmPapel();
    MaquinaPatrimonial("A");
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ger.objeto_custo VALUES (9501, 'DESOSSA', 1), (9502, 'EXPEDIÇÃO', 1)"));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.localizacao_bem VALUES "
                       "(nextval('xelpa_fis.sq_localizacao_bem'), %1, 9501, 1), "
                       "(nextval('xelpa_fis.sq_localizacao_bem'), %1, 9502, 1)")
            .arg(chave));
    AbreItem([&](QDialog& f) {
        item->PageControl1->SetActivePage(item->TabSheet1);
        item->pcPatrimonio->SetActivePage(item->tsLocalizacao);
        item->pcLocalizacao->SetActivePage(item->TabSheet9);
        auto* localizacoes = item->TabSheet9->findChild<ui::DBGrid*>(QStringLiteral("cxGridLocalizacao"));
        ASSERT_TRUE(localizacoes);
        ui::DBGrid& grade = *localizacoes;
        ASSERT_EQ(grade.DataSet()->RecordCount(), 2);
        EXPECT_EQ(Titulos(grade), QStringList({QStringLiteral("Objeto Custo"), QStringLiteral("Descrição"),
                                               QStringLiteral("Quantidade")}));
        for (int c = 0; c < grade.ColumnCount(); ++c) {
            const QString campo = grade.Column(c).fieldName;
            SCOPED_TRACE(campo.toStdString());
            EXPECT_EQ(grade.Column(c).readOnly,
                      campo != QLatin1String("CODIGO_OBJETO_CUSTO") && campo != QLatin1String("QUANTIDADE"));
        }
        for (const char* chaveDaLinha : {"ID_LOCALIZACAO_BEM", "SEQUENCIAL_ITEM_ENTRADA"})
            EXPECT_EQ(grade.ColumnByField(QLatin1String(chaveDaLinha)), -1) << chaveDaLinha;
        EXPECT_EQ(grade.Model().DisplayText(1, grade.ColumnByField(QStringLiteral("DESCRICAO"))),
                  QStringLiteral("EXPEDIÇÃO"));
        EXPECT_EQ(grade.FooterText(grade.ColumnByField(QStringLiteral("QUANTIDADE"))), QStringLiteral("2"));
        f.showNormal();
        f.resize(kTelaEscritorio);
        testsupport::SettleLayouts();
        for (QWidget* w = grade.parentWidget(); w; w = w->parentWidget())
            if (auto* rolagem = qobject_cast<QScrollArea*>(w))
                rolagem->ensureWidgetVisible(&grade);
        NaTelaDoEscritorio(f, "editor_item_localizacao_1366x768.png");
        // The locations hold the purchase quantity: the item saves without a question.
        item->B_Grava->click();
    });
}

TEST_F(TelasTest, TheCiapGridShowsTheScreensColumns) {
    NotaEmPapel();
    MaquinaPatrimonial("T");
    const core::Decimal credito = MetadeDoValorUnitario();
    AbreItem([&](QDialog& f) {
        GeraCiap(credito);
        item->cbParcelasCiap->setCurrentIndex(10);
        Q_EMIT item->cbParcelasCiap->activated(10);
        item->btnGerarParcelas->click();
        ASSERT_EQ(item->Q_CiapBem->RecordCount(), 10);
        EXPECT_EQ(Titulos(*item->cxGridCiap), QStringList({QStringLiteral("Parcela"), QStringLiteral("Ano"),
                                                           QStringLiteral("Mês"), QStringLiteral("Valor")}));
        const int valor = item->cxGridCiap->ColumnByField(QStringLiteral("VALOR"));
        EXPECT_TRUE(item->cxGridCiap->Model().DisplayText(0, valor).startsWith(QStringLiteral("R$ ")));
        NaTelaDoEscritorio(f, "editor_item_ciap_1366x768.png");
        // The instalments saved the item; its asset locations are still to be given.
        dialogs.ExpectContaining(QStringLiteral("deverá ser igual a quantidade Compra"), ui::mrYes);
        item->B_Sair->click();
    });
}

} // namespace
