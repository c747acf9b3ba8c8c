// The item editor: the asset tab (serial numbers and plates, depreciation, locations, aggregate).
#include "framework/C_Global_Form.h"
#include "framework/DetailEditorBase.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/BensItemEntrada.h"
#include "invoice_items/ConsultasItem.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/PageControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace invoice_items {

namespace {

// A page holding a row of buttons over a grid of `dados`.
ui::DBGrid* gradeNaPagina(QWidget* pagina, db::Query* dados, const QString& nomeGrade,
                          std::initializer_list<QToolButton*> botoes) {
    // The data source and the grid take the page as parent, so Qt deletes them with it. The query
    // is only referenced here, and its owner is whoever created it.
    auto* ds = new db::DataSource(pagina, dados);
    auto* layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    // With an empty list no button row is built and the grid fills the page, as for the serial
    // numbers and plates.
    if (botoes.size() > 0) {
        auto* linha = new QHBoxLayout;
        for (QToolButton* b : botoes) {
            // The buttons come from botao() without a parent. This hands them to the page, which
            // then owns them.
            b->setParent(pagina);
            linha->addWidget(b);
        }
        linha->addStretch();
        layout->addLayout(linha);
    }
    auto* grade = new ui::DBGrid(pagina);
    grade->setObjectName(nomeGrade);
    grade->SetDataSource(ds);
    layout->addWidget(grade);
    return grade;
}

QToolButton* botao(const QString& nome, const QString& texto) {
    auto* b = new QToolButton;
    b->setObjectName(nome);
    b->setText(texto);
    return b;
}

} // namespace

// Builds the tab once. setupUi has to come first because it creates the pages and edits that the
// rest of the method fills and connects, and Q_SeriePlaca must already exist when its grid is
// bound. The handlers registered here carry most of the tab's behaviour: posts write rows straight
// to the database, field exits refresh dependent fields, and searches end by running those same
// exits.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaBem() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Bem::setupUi(TabSheet1);
    cxGridSeriePlaca = gradeNaPagina(tsSeriePlaca, Q_SeriePlaca, QStringLiteral("cxGridSeriePlaca"), {});
    Q_Localizacao_Bem = CriaLocalizacaoBem(this);
    b_AdicionaHistorico = botao(QStringLiteral("b_AdicionaHistorico"), QStringLiteral("Adiciona"));
    b_ExcluiHistorico = botao(QStringLiteral("b_ExcluiHistorico"), QStringLiteral("Exclui"));
    cxGridLocalizacao = gradeNaPagina(TabSheet9, Q_Localizacao_Bem, QStringLiteral("cxGridLocalizacao"),
                                      {b_AdicionaHistorico, b_ExcluiHistorico});
    // A location names its cost object and quantity; its keys are set by "Adiciona" and never typed.
    ColunasGrade(
        *cxGridLocalizacao,
        {{.campo = "CODIGO_OBJETO_CUSTO", .titulo = "Objeto Custo", .largura = 90, .somenteLeitura = false},
         {"DESCRICAO", "Descrição", 260},
         xelpa::Somada({.campo = "QUANTIDADE",
                        .titulo = "Quantidade",
                        .largura = 90,
                        .somenteLeitura = false,
                        .formatoRodape = "0"})});
    // Each location row is written as soon as it is posted.
    Q_Localizacao_Bem->AfterPost += [this](db::DataSet& q) {
        // The row has to be in the table before the sum is taken, because somaLocalizacoes adds up
        // LOCALIZACAO_BEM with its own SELECT and would miss a row still pending in the dataset.
        db::UnitOfWork::Run([&](db::UnitOfWork& unit) { unit.Apply(q); });
        somaLocalizacoes();
    };
    // Series and plates: the unit rows come from the asset generation; an edited row is written
    // at once.
    ColunasGrade(
        *cxGridSeriePlaca,
        {{"SEQ", "Seq"},
         {"CODIGO_BEM", "Código Bem"},
         {.campo = "NUMERO_SERIE", .titulo = "Número de Série", .somenteLeitura = false},
         {.campo = "NUMERO_PLACA_REGISTRO", .titulo = "Número Placa (Registro)", .somenteLeitura = false}});
    // Aborting here, and in BeforeDelete below, keeps the grid to editing the rows it was opened
    // with: no unit can be added or removed by hand.
    Q_SeriePlaca->BeforeInsert += [](db::DataSet&) {
        core::Abort();
    };
    Q_SeriePlaca->BeforeDelete += [](db::DataSet&) {
        core::Abort();
    };
    // The item's key is written again on each post, so an edited unit stays tied to the item that
    // is current in the editor.
    Q_SeriePlaca->BeforePost += [this](db::DataSet& q) {
        q.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetValue(campo("SEQUENCIAL_ITEM_ENTRADA"));
    };
    Q_SeriePlaca->AfterPost += [](db::DataSet& q) {
        db::UnitOfWork::Run([&](db::UnitOfWork& unit) { unit.Apply(q); });
    };
    // A location shows the description of its active cost object.
    Q_Localizacao_Bem->BeforePost += [](db::DataSet& q) {
        // The same name serves as the field read from the location row and as the column searched
        // in OBJETO_CUSTO. The lookup runs on each post, so a changed code also replaces the
        // description stored before it.
        const QString chave = QStringLiteral("CODIGO_OBJETO_CUSTO");
        q.FieldByName(QStringLiteral("DESCRICAO"))
            .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                        chave, QStringLiteral("ATIVO = 1"),
                                        NumeroOuZero(q.FieldByName(chave).Value())));
    };
    // These exits do not run just on leaving a field: a search writes its choice into the row and
    // then calls ExecutaOnExitDe on the edit, so a chosen code and a typed one go through the same
    // handler.
    xelpa::SetOnExit(DBEdit34, [this](QObject*) { DBEdit34Exit(); });
    xelpa::SetOnExit(DBEdit22, [this](QObject*) { DBEdit22Exit(); });
    xelpa::SetOnExit(DBEdit25, [this](QObject*) { AtualizaMarcaBem(item()); });
    xelpa::SetOnExit(DBEdit24, [this](QObject*) { AtualizaModeloBem(item()); });
    xelpa::SetOnExit(DBEdit31, [this](QObject*) { DBEdit31Exit(); });
    // A search returns its column `codigo` (1 or 2); the words are looked for in the other one.
    const auto pesquisa = [this](QToolButton* botao, ui::DBEdit* edit, const char* campoItem, QString sql,
                                 std::function<QVariantMap()> valores, int codigo = 1) {
        LigaF3(edit, botao);
        // The lambda copies the SQL, the edit and the value function, since it runs long after
        // criaAbaBem has returned. The field name is kept as a bare pointer, so callers must pass
        // a string literal.
        ui::Connect(botao, &QToolButton::clicked, this, [=, this] {
            edit->setFocus(Qt::OtherFocusReason);
            // valores() is called at the click, so the parameters come from the row as it is then.
            // The last argument is the other column: 3 - 1 = 2 when the code is in column 1, and 3
            // - 2 = 1 when it is in column 2.
            const QVariant escolha = xelpa::PesquisaGlobal2(this, sql, valores(), codigo, 3 - codigo);
            // A cancelled search returns null, and a row that is not being edited must not be
            // written; both leave the field as it was.
            if (escolha.isNull() || !emEdicao())
                return;
            item().FieldByName(QLatin1String(campoItem)).SetValue(escolha);
            // Setting the field from code does not count as leaving the edit, so the exit is run
            // by hand. Without it the descriptions and derived fields would still belong to the
            // previous code.
            xelpa::ExecutaOnExitDe(edit);
        });
    };
    pesquisa(SpeedButton3, DBEdit22, "ID_CATEGORIA_BEM",
             QStringLiteral("SELECT ID_CATEGORIA \"Categoria\", DESCRICAO \"Descrição\" "
                            "FROM XELPA_FIS.CATEGORIA ORDER BY DESCRICAO"),
             [] { return QVariantMap(); });
    pesquisa(B_Marca, DBEdit25, "CODIGO_MARCA_BEM",
             QStringLiteral("SELECT CODIGO_MARCA_BEM \"Código\", DESCRICAO \"Marca\" "
                            "FROM XELPA_FIS.MARCA_BEM ORDER BY DESCRICAO"),
             [] { return QVariantMap(); });
    // The brand is read from the row when the button is pressed, so a brand changed a moment
    // earlier is the one the model search receives.
    pesquisa(SpeedButton4, DBEdit24, "CODIGO_MODELO_BEM", SqlPesquisaModeloBem(), [this] {
        return QVariantMap{{QStringLiteral("ID_MARCA_BEM"), campo("ID_MARCA_BEM")}};
    });
    // Existing asset, aggregate, cost object, place and responsible person.
    xelpa::SetOnEnter(DBEdit34, [this] { DBEdit34Enter(); });
    // The asset's data is copied into the row first, because the descriptions are then looked up
    // from the row's fields.
    xelpa::SetOnExit(DBEdit29, [this](QObject*) {
        CopiaBemExistente(item());
        mostraDescricoesLocalBem();
    });
    xelpa::SetOnExit(DBEdit35, [this](QObject*) { AtualizaAgregado(item()); });
    for (ui::DBEdit* e : {DBEdit23, DBEdit28, DBEdit33})
        xelpa::SetOnExit(e, [this](QObject*) { mostraDescricoesLocalBem(); });
    pesquisa(
        SpeedButton8, DBEdit29, "CODIGO_BEM", SqlPesquisaBemAtivo(), [] { return QVariantMap(); }, 2);
    pesquisa(
        SpeedButton9, DBEdit35, "CODIGO_AGREGADO", SqlPesquisaBemAtivo(), [] { return QVariantMap(); }, 2);
    pesquisa(
        SpeedButton7, DBEdit23, "CODIGO_OBJETO_CUSTO_BEM", SqlPesquisaObjetoCustoAtivo(),
        [] { return QVariantMap(); }, 2);
    pesquisa(SpeedButton6, DBEdit33, "RESPONSAVEL_BEM", SqlPesquisaFuncionario(),
             [] { return QVariantMap(); });
    // The places of the asset's cost object while it is typed here, else of the item's locations.
    LigaF3(DBEdit28, SpeedButton5);
    // This search is written out instead of using pesquisa because both its SQL and its parameter
    // depend on the state of the form at the click, while pesquisa takes a fixed SQL text.
    ui::Connect(SpeedButton5, &QToolButton::clicked, this, [this] {
        DBEdit28->setFocus(Qt::OtherFocusReason);
        // mostraCamposBem enables DBEdit23 just for operation "R", so the enabled state tells
        // which case applies. Enabling that edit for another reason would also change which places
        // are offered here.
        const bool porObjetoCusto = DBEdit23->isEnabled();
        const QVariant escolha = xelpa::PesquisaGlobal2(
            this, SqlPesquisaLocalBem(porObjetoCusto),
            porObjetoCusto
                ? QVariantMap{{QStringLiteral("OBJETO"), campo("CODIGO_OBJETO_CUSTO_BEM")}}
                : QVariantMap{{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), campo("SEQUENCIAL_ITEM_ENTRADA")}},
            2, 1);
        if (escolha.isNull() || !emEdicao())
            return;
        item().FieldByName(QStringLiteral("ID_LOCAL_BEM")).SetValue(escolha);
        xelpa::ExecutaOnExitDe(DBEdit28);
    });
    ui::Connect(b_AdicionaHistorico, &QToolButton::clicked, this, [this] { b_AdicionaHistoricoClick(); });
    ui::Connect(b_ExcluiHistorico, &QToolButton::clicked, this, [this] { b_ExcluiHistoricoClick(); });
    // Opening the serial numbers page can save the item. When no units are found and the row is in
    // edit, the item is saved without its events and the units are read again; a row not in edit
    // simply shows an empty grid.
    ui::Connect(pcPatrimonio, &ui::PageControl::Change, this, [this, serie = tsSeriePlaca] {
        if (pcPatrimonio->ActivePage() != serie)
            return;
        ReabreSeriePlaca();
        if (Q_SeriePlaca->IsEmpty() && emEdicao()) {
            gravaItemSemEventos();
            ReabreSeriePlaca();
        }
        // Read-only depends on the invoice's status and is set again on each visit to the page:
        // status "F" locks the grid, any other leaves it editable.
        cxGridSeriePlaca->SetReadOnly(situacaoNota() == QLatin1String("F"));
    });
}

// Brings the whole tab in line with the current item. The fields are laid out for any item, but
// the pages, depreciation, CIAP and locations are handled only when controle_patrimonial is 1.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaBem() {
    mostraCamposBem();
    if (controle_patrimonial != 1)
        return;
    // Laying the pages out is not the user's choice of a page.
    const QSignalBlocker semTroca(pcPatrimonio);
    // With its signals blocked, pcPatrimonio does not run the Change handler while pages are
    // hidden and activated below. Otherwise, merely showing a row in edit that has no units could
    // save it.
    mostraPaginasBem();
    if (item().Active() && !item().IsEmpty()) {
        // Depreciation only for a new asset of a category that computes it; a category's fixed
        // rate is not typed.
        const bool deprecia =
            vOperacaoControlePatrimonial != u"R" && campo("CALCULAR_DEPRECIACAO").toInt() == 1;
        pcPatrimonio->SetTabVisible(tsDepreciacao, deprecia);
        if (deprecia) {
            // A category with a rate other than zero locks both depreciation edits: a rate of 10
            // disables them, while 0, null or a category that is not found leaves them open.
            const bool travada =
                !core::DecimalFromVariant(xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.CATEGORIA"),
                                                            QStringLiteral("NVL(TAXA_DEPRECIACAO, 0)"),
                                                            QStringLiteral("ID_CATEGORIA"), QString(),
                                                            NumeroOuZero(campo("ID_CATEGORIA_BEM"))))
                     .value_or(core::Decimal())
                     .IsZero();
            DBEdit30->setEnabled(!travada);
            DBEdit31->setEnabled(!travada);
        }
        // Passing false marks the call as a display refresh, so an unticked box clears no stored
        // CIAP value and deletes no instalment.
        cbGerarCiapClick(false);
        // The locations are opened and then summed, which also sets qtde_objeto for this item.
        // fechaAbaBem compares against that total, so skipping the sum would leave the previous
        // item's figure in place.
        AbreLocalizacaoBem(*Q_Localizacao_Bem, campo("SEQUENCIAL_ITEM_ENTRADA"));
        somaLocalizacoes();
    }
    // An existing asset opens on its location, new assets on their first page.
    const bool existente = vOperacaoControlePatrimonial == u"R";
    // The choice has to agree with mostraPaginasBem, which hides tsSeriePlaca for operation "R";
    // activating it there would select a hidden page.
    pcPatrimonio->SetActivePage(existente ? tsLocalizacao : tsSeriePlaca);
    pcLocalizacao->SetActivePage(existente ? tsLocalizacaoGeral : TabSheet9);
}

// Decides the pages from the operation code and, for the aggregate, from the row. "A" and "T" show
// the cost object locations, "R" loses serial numbers, depreciation and CIAP. The method can hide
// depreciation but does not show it: that depends on the category and is settled by mostraAbaBem
// or DBEdit22Exit.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraPaginasBem() {
    // New assets are placed on cost objects; an aggregate is a single new asset. An existing asset
    // has its units, depreciation and CIAP already.
    const bool existente = vOperacaoControlePatrimonial == u"R";
    const bool novos = vOperacaoControlePatrimonial == u"A" || vOperacaoControlePatrimonial == u"T";
    abaInternaVisivel(TabSheet9, novos);
    // The quantity must be exactly 1: an item of operation "A" with quantity 2 does not get this
    // page. The row is tested before its quantity is read, so an empty dataset simply hides the
    // page.
    pcPatrimonio->SetTabVisible(TabSheet7, vOperacaoControlePatrimonial == u"A" && item().Active() &&
                                               !item().IsEmpty() &&
                                               dec("QUANTIDADE_CONVERSAO") == core::Decimal(1));
    for (QWidget* pagina : {tsSeriePlaca, tsCiap})
        pcPatrimonio->SetTabVisible(pagina, !existente);
    if (existente)
        pcPatrimonio->SetTabVisible(tsDepreciacao, false);
}

// Switches the fields between one existing asset ("R") and new ones. The first loop's test,
// existente == (w != DBEdit34), is true for DBEdit34 when the asset is new and for DBEdit29 and
// its button when it exists, so the two codes are not shown together.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraCamposBem() {
    const bool existente = vOperacaoControlePatrimonial == u"R";
    const bool temItem = item().Active() && !item().IsEmpty();
    // New assets start at an initial code, typed once; "R" names one existing asset.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit34, DBEdit29, SpeedButton8})
        w->setVisible(existente == (w != DBEdit34));
    // The label is found by its object name under the edit's parent. If it has been renamed in
    // Designer, findChild returns null and the label is left alone without an error.
    if (auto* rotulo = DBEdit34->parentWidget()->findChild<QLabel*>(QStringLiteral("lblCodigoBemInicial")))
        rotulo->setVisible(!existente);
    if (auto* rotulo = DBEdit29->parentWidget()->findChild<QLabel*>(QStringLiteral("lblCodigoBem")))
        rotulo->setVisible(existente);
    // Both codes can be typed only while their field is null. Once the row holds a code, the next
    // refresh disables the edit; without an item both stay disabled.
    DBEdit34->setEnabled(temItem && campo("CODIGO_BEM_INICIAL").isNull());
    DBEdit29->setEnabled(temItem && campo("CODIGO_BEM").isNull());
    // An existing asset's description and category come from the asset itself.
    DBEditDescricaoBem->SetReadOnly(existente);
    pnlCategoriaMarcaModelo->setVisible(!existente);
    // Depreciation already accumulated is carried by an existing or a transferred asset only.
    const bool acumulada = existente || vOperacaoControlePatrimonial == u"T";
    DBEditDepreciacaoAcumulada->setVisible(acumulada);
    if (auto* rotulo = DBEditDepreciacaoAcumulada->parentWidget()->findChild<QLabel*>(
            QStringLiteral("lblDepreciacaoAcumulada")))
        rotulo->setVisible(acumulada);
    // The button follows its edit, so a code that can no longer be typed cannot be replaced
    // through the search either.
    SpeedButton8->setEnabled(DBEdit29->isEnabled());
    // An existing asset keeps its own cost object, typed here; new ones take their locations'.
    pnlObjetoCustoGeral->setVisible(existente);
    // This state is also read by the place search (SpeedButton5) to choose between the asset's own
    // cost object and the item's locations.
    DBEdit23->setEnabled(existente);
    SpeedButton7->setEnabled(existente);
    mostraDescricoesLocalBem();
}

// Reads the three descriptions from the row's current codes. With no row it uses an empty
// DescricoesLocalBem, so texts of the item shown before do not linger.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraDescricoesLocalBem() {
    const DescricoesLocalBem d =
        item().Active() && !item().IsEmpty() ? LeDescricoesLocalBem(item()) : DescricoesLocalBem{};
    lblDescObjetoCustoBem->setText(d.objetoCusto);
    lblDescLocalBem->setText(d.local);
    lblNomeResponsavelBem->setText(d.responsavel);
}

// Entering the empty field proposes the next asset code, provided the row is in edit; a code
// already there is kept. The result is then published in codBemNew.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit34Enter() {
    if (DBEdit34->text().trimmed().isEmpty() && emEdicao())
        item().FieldByName(QStringLiteral("CODIGO_BEM_INICIAL")).SetAsBCD(ProximoCodigoBem());
    const QString codigo = item().Active() && !item().IsEmpty()
                               ? item().FieldByName(QStringLiteral("CODIGO_BEM_INICIAL")).AsString().trimmed()
                               : QString();
    // An empty code is stored as a null QVariant, not as an empty string, because DBEdit34Exit
    // tests isNull() to skip its duplicate check.
    codBemNew = codigo.isEmpty() ? QVariant() : QVariant(codigo);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Base_Depreciacao_Bem() {
    if (!emEdicao())
        return;
    // The four old and new pairs are filled in by other handlers, the CIAP pair by the CIAP tab. A
    // difference in one of them is enough to make the flag false.
    const bool inalterados = valor_unitario_Old == valor_unitario_new && quantidade_Old == quantidade_new &&
                             valorBaseCiapOld == valorBaseCiapNew &&
                             Custo_medio_unit_old == Custo_medio_unit_new;
    // The namespace has to be written out: inside the class the plain name finds this member,
    // which hides the free function of the same name.
    invoice_items::Base_Depreciacao_Bem(item(), {controle_patrimonial, vOperacaoControlePatrimonial},
                                        inalterados);
}

// Checks the typed code and, when it changed on an item already stored, regenerates what depends
// on it. A blank code passes without a check.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit34Exit() {
    codBemNew = DBEdit34->text().trimmed().isEmpty() ? QVariant() : QVariant(DBEdit34->text().trimmed());
    if (!codBemNew.isNull() &&
        CodigoBemUsado(codBemNew, campo("SEQUENCIAL_ITEM_ENTRADA"), cabecalhoCampo("CODIGO_EMPRESA"))) {
        ui::MessageDlg(QStringLiteral("O Código do Bem informado já existe! Por favor verifique"),
                       ui::mtInformation, ui::mbOK);
        // Focus goes back to the field before Abort, since Abort leaves the method and nothing
        // after it would run.
        foca(DBEdit34);
        core::Abort();
    }
    // Comparing as text makes null and empty equal, so a field left blank both times triggers
    // nothing. State Edit leaves out a row still being inserted, which is not saved from here. The
    // units are reopened after the save so that the grid shows them as stored.
    if (codBemOld.toString() != codBemNew.toString() && item().State() == db::DataSetState::Edit) {
        gravaItemSemEventos();
        ReabreSeriePlaca();
    }
}

// Applies the category to the row and uses the returned flags at once, so the depreciation page
// follows a new category without waiting for mostraAbaBem.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit22Exit() {
    if (!emEdicao())
        return;
    const DepreciacaoCategoria d = AtualizaCategoriaBem(item());
    pcPatrimonio->SetTabVisible(tsDepreciacao, d.mostra);
    // The edits are enabled or locked only when the page is shown; while it is hidden their state
    // is left as it was.
    if (d.mostra)
        for (QWidget* w : {static_cast<QWidget*>(DBEdit30), static_cast<QWidget*>(DBEdit31)})
            w->setEnabled(!d.travada);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit31Exit() {
    // The useful life is derived from the rate in the row, so leaving this edit overwrites
    // whatever VIDA_UTIL_BEM held.
    if (emEdicao())
        item().FieldByName(QStringLiteral("VIDA_UTIL_BEM")).SetAsBCD(VidaUtil(dec("TAXA_DEPRECIACAO_BEM")));
}

// Returns false when the user chooses to stay on the item, and true when the editor may go on.
// Without a visible location page, or without a stored item key, there is nothing to compare or
// distribute, and it returns true straight away.
bool TF_Nota_Entrada_Detalhe_Item_Novo::fechaAbaBem() {
    // The tab control is two parents above its page, because the page sits in an inner container.
    // If the cast fails, the check is skipped.
    auto* localizacao = qobject_cast<ui::PageControl*>(TabSheet9->parentWidget()->parentWidget());
    if (!localizacao || !localizacao->TabVisible(TabSheet9) || !item().Active() || item().IsEmpty() ||
        campo("SEQUENCIAL_ITEM_ENTRADA").isNull())
        return true;
    // A null quantity asks nothing. Otherwise it is compared with the last total from
    // somaLocalizacoes: quantity 5 with locations adding up to 3 asks, and "Yes" goes on to the
    // distribution with the difference still there.
    const QVariant compra = campo("QUANTIDADE_CONVERSAO");
    if (!compra.isNull() &&
        dec("QUANTIDADE_CONVERSAO") != core::DecimalFromVariant(qtde_objeto).value_or(core::Decimal()) &&
        ui::MessageDlg(
            QStringLiteral("A soma das quantidades informada na aba Patrimônio->Localização->Objeto "
                           "Custo deverá ser igual a quantidade Compra do Item da Nota! "
                           "Deseja continuar?"),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
        // The editor stays open on the item, ready for the locations.
        if (!emEdicao())
            item().Edit();
        return false;
    }
    // The item's assets take the cost objects of their locations.
    DistribuiBensLocalizacoes(campo("SEQUENCIAL_ITEM_ENTRADA"));
    // Reopened so that the grid reads the locations again after the distribution.
    AbreLocalizacaoBem(*Q_Localizacao_Bem, campo("SEQUENCIAL_ITEM_ENTRADA"));
    return true;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ReabreSeriePlaca() {
    // Without a current item the call does nothing and the dataset stays as it was.
    if (item().Active() && !item().IsEmpty())
        AbreSeriePlaca(*Q_SeriePlaca, campo("SEQUENCIAL_ITEM_ENTRADA"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_AdicionaHistoricoClick() {
    // The item is saved before the location is added, because the new row refers to it by key and
    // is written to the database as soon as it is posted.
    gravaItemEmEdicao();
    cxGridLocalizacao->setFocus(Qt::OtherFocusReason);
    Q_Localizacao_Bem->Append();
    // Both keys are set right after Append, while the row is still being inserted. It is not
    // posted here: the user types the cost object and quantity first, and the post then fills the
    // description, writes the row and renews the sum.
    Q_Localizacao_Bem->FieldByName(QStringLiteral("ID_LOCALIZACAO_BEM"))
        .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIS.SQ_LOCALIZACAO_BEM")));
    Q_Localizacao_Bem->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))
        .SetValue(campo("SEQUENCIAL_ITEM_ENTRADA"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ExcluiHistoricoClick() {
    // The item is saved before the question, so answering "No" keeps the location but does not
    // undo that save.
    gravaItemEmEdicao();
    if (Q_Localizacao_Bem->IsEmpty() || ui::MessageDlg(QStringLiteral("Deseja excluir registro?"),
                                                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    xelpa::ExcluiRegistroAtual(*Q_Localizacao_Bem, {});
    somaLocalizacoes();
}

// Sums what is stored, not what the grid shows, so callers must have written their change first.
// COALESCE turns an item without locations into 0 instead of null.
void TF_Nota_Entrada_Detalhe_Item_Novo::somaLocalizacoes() {
    const core::Decimal soma =
        xelpa::AbreConsulta(
            QStringLiteral("SELECT COALESCE(SUM(QUANTIDADE), 0) QUANTIDADE "
                           "FROM XELPA_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM"),
            {{QStringLiteral("ITEM"), campo("SEQUENCIAL_ITEM_ENTRADA")}})
            ->FieldByName(QStringLiteral("QUANTIDADE"))
            .AsBCD();
    qtde_objeto = QVariant::fromValue(soma);
    // A refusal shows its message and moves the focus to the grid, but does not abort: the
    // location is already written, and the user has to correct it there.
    if (const auto recusa = VerificaQuantidadeLocalizacoes(soma, dec("QUANTIDADE_CONVERSAO"))) {
        ui::MessageDlg(*recusa, ui::mtError, ui::mbOK);
        cxGridLocalizacao->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace invoice_items
