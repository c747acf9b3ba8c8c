// The item editor's frame: show, close, save, new, leave, the lower tab change and the window
// placement.
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "framework/U_XELPA_SQL.h"
#include "invoice_items/CustoItemEntrada.h"
#include "invoice_items/ItemImpostosEdicao.h"
#include "invoice_items/LotesItemEntrada.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Sizing.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

namespace invoice_items {

namespace {

// Compared below with the header's CODIGO_PAIS to decide whether GroupBox1 shows.
const int kPaisBrasil = 55;

// The enabled state and PintaCampo receive the same flag, so a field's state and its look change
// in one call.
void habilitaPintado(QWidget* w, bool habilitado) {
    w->setEnabled(habilitado);
    PintaCampo(w, habilitado);
}

} // namespace

// A null widget, or one that cannot take the focus at the moment, is ignored, so callers may pass
// a candidate without testing it first.
void foca(QWidget* w) {
    if (w && xelpa::PodeReceberFoco(w))
        w->setFocus(Qt::OtherFocusReason);
}

// Cut to one letter because the callers compare it with single letters such as "C" or "F"; an
// empty field gives an empty string, which matches none of them.
QString TF_Nota_Entrada_Detalhe_Item_Novo::situacaoNota() const {
    return cabecalhoCampo("SITUACAO").toString().left(1);
}

// The category is found through the header's SEQUENCIAL_CATEGORIA_ENTRADA. The column may also be
// an SQL expression: callers pass NVL(CREDITA_ICMS, 0) so that a null flag comes back as 0.
QVariant TF_Nota_Entrada_Detalhe_Item_Novo::categoriaCampo(const QString& coluna) const {
    return xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.CATEGORIA_NOTA_ENTRADA"), coluna,
                             QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), QString(),
                             cabecalhoCampo("SEQUENCIAL_CATEGORIA_ENTRADA"));
}

// The order of the steps matters. Flags are reset first, editing rights follow from the invoice's
// state, then the tabs follow the category, and the lock for states F and O comes near the end so
// that it overrides what earlier steps enabled. The base class's FormShow runs in the middle, once
// FirstTabField has been chosen.
void TF_Nota_Entrada_Detalhe_Item_Novo::FormShow() {
    db::Query& it = item();
    // Read once at the start; the later steps keep using this answer even after the base class's
    // FormShow has run.
    const bool novo = inserindo();
    const QString s = situacaoNota();
    const int pais = m_nota.CodigoPaisEmpresa();
    const bool iva = pais == kPaisIva;

    // Nothing of the previous item carries over.
    executaVerificaSituacao = false;
    // The default is a derived quantity. It may be cleared just below, and mostraQuantidadeEstoque
    // settles it towards the end.
    vCalculaQtdeEstoque = true;
    V_CodigoTipoTributacao = 0;
    V_Diferimento = 0;
    V_CodigoTipoReducao = 0;
    V_CodigoSituacaoTributaria.clear();
    V_Categoria_CreditaICMS = 0;
    V_Categoria_CreditaIPI = 0;
    m_excluiDistribuicao = false;
    // Linked return reports keep the stock quantity derived.
    bool relatoriosVinculados = true;
    // The link matters only when this setting is 1: without a linked item the quantity is typed by
    // hand, with one it stays derived. For other values relatoriosVinculados keeps its initial
    // true.
    if (m_nota.vInformarQtdeAuxMovEstoque() == 1) {
        relatoriosVinculados = m_nota.PossuiItemPedidoBO();
        if (!relatoriosVinculados)
            vCalculaQtdeEstoque = false;
    }
    // Editing by the invoice's state.
    const bool aberta =
        !QStringList{QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("O"), QStringLiteral("R")}
             .contains(s);
    // Open here means a state letter other than C, F, O and R. An invoice in one of those four
    // skips both branches and gets nothing enabled.
    if (aberta && cabecalhoCampo("IMPORTADA").toInt() == 1) {
        // An imported invoice keeps its product and values; the unit, boxes and IPI may be corrected.
        xelpa::HabilitaControles(pnlCodigo, false);
        xelpa::HabilitaControles(pnlValores, false);
        // This must follow the two calls that switch the panels off, as they could take these
        // widgets with them. Both the enabled state and the field's read-only flag are lifted.
        for (QWidget* w : std::initializer_list<QWidget*>{DBLookupComboBox1, DBEdit19, DBEdit15}) {
            w->setEnabled(true);
            ui::SetFieldReadOnly(w, false);
        }
    } else if (aberta) {
        for (QWidget* w : std::initializer_list<QWidget*>{Panel1, PageControl1, pnlCodigo, pnlValores})
            xelpa::HabilitaControles(w, true);
    }
    // Company country: IVA replaces the Brazilian taxes.
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbIcms, cbIpi, cbPis, cbCofins, CBICMSST, cbxDifAliquota})
        w->setVisible(!iva);
    // The group is 45 high in the IVA case, where the six check boxes above are hidden, and 89
    // otherwise.
    GroupBox2->setFixedHeight(iva ? 45 : 89);
    for (QWidget* aba : {TabSheet10, TSICMSST, TabSheet12, TabSheet13, TabSheet14})
        PageControl4->SetTabVisible(aba, !iva);
    PageControl4->SetTabVisible(TabIVA, iva);
    // TabIVA and the five tabs above exclude one another, so the active page is taken from the
    // side that has just been shown.
    PageControl4->SetActivePage(iva ? TabIVA : TabSheet10);
    // The category's credit flags.
    V_Categoria_CreditaICMS = categoriaCampo(QStringLiteral("NVL(CREDITA_ICMS, 0)")).toInt();
    V_Categoria_CreditaIPI = categoriaCampo(QStringLiteral("NVL(CREDITA_IPI, 0)")).toInt();
    // The origin state's rate from the item's select.
    if (const db::Field* origem = it.FindField(QStringLiteral("ALIQUOTAESTADOORIGEM"));
        origem && emEdicao() && campo("ALIQUOTA_ESTADO_ORIGEM").toString().trimmed().isEmpty() &&
        origem->AsBCD() > core::Decimal())
        it.FieldByName(QStringLiteral("ALIQUOTA_ESTADO_ORIGEM")).SetAsBCD(origem->AsBCD());
    // Runs after the origin rate has been filled in, so the old and new copies of
    // ALIQUOTA_ESTADO_ORIGEM both hold the filled rate and it does not count as a change.
    guardaValoresIniciais();
    // No ICMS code yet: the tax type is unknown.
    V_CodigoTipoTributacao = campo("CODIGO_SITUACAO_TRIBUTARIA").toString().trimmed().isEmpty()
                                 ? -1
                                 : campo("CODIGO_TIPO_TRIBUTACAO").toInt();
    // Switched on again only after the row's values and the old and new pairs are in place.
    executaVerificaSituacao = true;
    // The query stays open after this, because the asset tab and the import tab further down read
    // their flags from it.
    Q_Categoria->Close();
    Q_Categoria->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))
        .SetValue(cabecalhoCampo("SEQUENCIAL_CATEGORIA_ENTRADA"));
    Q_Categoria->Open();
    mostraAbasImpostos();
    plano_contas_unificado = xelpa::BuscaConfig(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    // A new item chooses its application; the product is always typed.
    if (novo)
        cbTipoAplicacao->setEnabled(true);
    // Provisional for a stored item: posicionaProduto may disable the edit again, when the item
    // has a distribution or COMPRA_GRADE is 1.
    DBEdit1->setEnabled(true);
    // The warehouse of a stored item is changed only where the category asks for reports.
    if (m_nota.solicita_boletim_ocorrencia() == 0) {
        habilitaPintado(DBEdit11, novo);
        b_almoxarifado->setEnabled(novo);
    }
    // Invoices without quantities.
    const bool semQuantidades =
        m_nota.Estoque() == 0 && abertoVazio(m_nota.Q_Ordem_Compra_Entregue()) && abertoVazio(m_nota.Q_BO());
    // The edits stay open if Estoque() is not 0, or if either the delivered orders or Q_BO has a
    // row. One of these three is enough.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit19, DBEdit13, DBEdit3, DBEdit12, DBEdit17})
        habilitaPintado(w, !semQuantidades);
    // The zeros go only into a row already in edit or insert. A row that is merely shown is left
    // as stored, so that opening it does not start a change.
    if (semQuantidades && emEdicao())
        for (const char* c : {"QUANTIDADE_CAIXA", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND",
                              "VALOR_UNITARIO_ITEM", "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM"})
            it.FieldByName(QLatin1String(c)).SetValue(0);
    // Product edit and first focus.
    posicionaProduto(novo);
    // The first typed field: the product, else the warehouse, else the quantity.
    FirstTabField = DBEdit1->isEnabled()    ? static_cast<QWidget*>(DBEdit1)
                    : DBEdit11->isEnabled() ? static_cast<QWidget*>(DBEdit11)
                    : DBEdit13->isEnabled() ? static_cast<QWidget*>(DBEdit13)
                                            : nullptr;
    TF_DetailGrid2::FormShow();
    // A new item is used for consumption ("C"); a stored item gets it with its next save: writing it
    // here would make an untouched row ask.
    if (novo && campo("UTILIZACAO").toString().isEmpty())
        it.FieldByName(QStringLiteral("UTILIZACAO")).SetValue(QStringLiteral("C"));
    // The purchase units of the item's material.
    Q_Unidade->Close();
    // A new item without a material binds 0 here, since an empty value converts to 0.
    Q_Unidade->ParamByName(QStringLiteral("MATERIAL")).SetValue(campo("CODIGO_MATERIAL").toLongLong());
    Q_Unidade->Open();
    Novo = false;
    // The distribution tab: by the category, else by "Aplicação Direta".
    PageControl1->SetTabVisible(
        TabSheet2, categoriaCampo(QStringLiteral("NVL(OBJETO_CUSTO_ITEM_NOTA_ENTRADA, 0)")).toInt() != 0 ||
                       cbTipoAplicacao->isChecked());
    mostraAbaDistribuicao();
    // Lots.
    PageControl1->SetTabVisible(TabLoteValidade, usaLotes(true));
    ClickAdiciona = false;
    // Boxes are counted where the category asks for them.
    const bool caixas = categoriaCampo(QStringLiteral("UTILIZA_QUANTIDADE_CAIXA")).toInt() == 1;
    Label23->setVisible(caixas);
    DBEdit19->setVisible(caixas);
    // An invoice from a reception keeps its item data; its lots' expiry dates are still typed.
    const bool recepcao = cabecalhoCampo("ORIGEM").toString() == QLatin1String("R");
    Panel1->setEnabled(!recepcao);
    TabSheet2->setEnabled(!recepcao);
    mostraAbaLotes();
    // Details are typed for services only.
    if (!novo) {
        const bool servico =
            xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.MATERIAL"), QStringLiteral("TIPO_MATERIAL"),
                              QStringLiteral("CODIGO_MATERIAL"), QString(), campo("CODIGO_MATERIAL"))
                .toString() == QLatin1String("S");
        // A new item is left out because its material is not chosen yet and there is nothing to
        // look up.
        habilitaPintado(DBMemo1, servico);
    }
    PosicionaPaineisProduto();
    VerificaAplicacaoDireta();
    // A foreign supplier is taxed only in the IVA country.
    GroupBox1->setVisible(cabecalhoCampo("CODIGO_PAIS").toInt() == kPaisBrasil || iva);
    // The asset tab follows the category's asset control.
    controle_patrimonial = Q_Categoria->IsEmpty()
                               ? 0
                               : Q_Categoria->FieldByName(QStringLiteral("CONTROLE_PATRIMONIAL")).AsInteger();
    if (controle_patrimonial != 1) {
        PageControl1->SetTabVisible(TabSheet1, false);
        pcPatrimonio->SetTabVisible(TabSheet7, false);
        abaInternaVisivel(TabSheet9, false);
        // A single blank stands for "no operation", here and when the category's column is empty.
        // DBEdit13Exit compares this value with "A" to decide whether TabSheet7 shows.
        vOperacaoControlePatrimonial = QStringLiteral(" ");
    } else {
        PageControl1->SetTabVisible(TabSheet1, true);
        vOperacaoControlePatrimonial =
            Q_Categoria->FieldByName(QStringLiteral("OPERACAO_CONTROLE_PATRIMONIAL")).AsString().left(1);
        if (vOperacaoControlePatrimonial.isEmpty())
            vOperacaoControlePatrimonial = QStringLiteral(" ");
    }
    mostraAbaBem();
    // Only a shown page is selected.
    if (TabSheet9->isVisible() || PageControl1->TabVisible(TabSheet1))
        if (auto* pc = qobject_cast<ui::PageControl*>(TabSheet9->parentWidget()->parentWidget());
            pc && pc->TabVisible(TabSheet9))
            pc->SetActivePage(TabSheet9);
    // When the distribution tab is shown it comes to the front, in place of the lots page that
    // posicionaProduto may have selected for an invoice from a reception.
    if (PageControl1->TabVisible(TabSheet2))
        PageControl1->SetActivePage(TabSheet2);
    PageControl4->SetActivePage(iva ? TabIVA : TabSheet10);
    // The import tab shows on an import category.
    PageControl1->SetTabVisible(TS_Importacao,
                                !Q_Categoria->IsEmpty() &&
                                    Q_Categoria->FieldByName(QStringLiteral("IMPORTACAO")).AsInteger() == 1);
    // A closed invoice or one under analysis shows its items read-only.
    const bool somenteLeitura = s == QLatin1String("F") || s == QLatin1String("O");
    if (somenteLeitura) {
        xelpa::HabilitaControles(Panel1, false);
        xelpa::HabilitaControles(PageControl1, false);
    }
    // The state given to B_Grava here is also what FormClose tests: with the button disabled,
    // closing discards the row and asks nothing.
    for (QToolButton* b : {B_Novo, B_Grava})
        b->setEnabled(!somenteLeitura);
    for (QAction* a : {Novo1, Grava1})
        a->setEnabled(!somenteLeitura);
    // The CIAP instalments as stored (0 for a new item); an equal value is left untouched.
    if (emEdicao()) {
        const int parcelas = novo ? 0
                                  : xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.ITEM_ENTRADA"),
                                                      QStringLiteral("NVL(NUMERO_PARCELA_CIAP_BEM, 0)"),
                                                      QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), QString(),
                                                      campo("SEQUENCIAL_ITEM_ENTRADA"))
                                        .toInt();
        db::Field& f = it.FieldByName(QStringLiteral("NUMERO_PARCELA_CIAP_BEM"));
        // An empty field is written when the item is new or the stored count is not 0, so a stored
        // item with no count stays empty. A field holding 12 with 12 stored is skipped. Writing
        // equal values would mark the row as changed, and FormClose would then ask about a change
        // nobody made.
        if (f.IsNull() ? parcelas != 0 || novo : f.AsInteger() != parcelas)
            f.SetValue(parcelas);
    }
    if (!novo)
        ReabreSeriePlaca();
    // Follows the tab decisions above because the height depends on which lower tabs are shown.
    AjustaForm();
    validaBaseCiap = true;
    mostraAbaImportacao();
    // A discount is entered either on the header or on the items.
    const bool descontoNosItens =
        !m_nota.DescontoCabecalhoHabilitado() ||
        core::DecimalFromVariant(cabecalhoCampo("DESCONTOS")).value_or(core::Decimal()).IsZero();
    // With the header's discount enabled and DESCONTOS at 10, both item discount edits are closed;
    // at 0, or with a value that does not convert, they open. An invoice without quantities is
    // skipped, as its edits were already disabled above.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit12, DBEdit17})
        if (!semQuantidades)
            habilitaPintado(w, descontoNosItens && !somenteLeitura);
    // Stock quantity typed by hand or derived.
    mostraQuantidadeEstoque(m_nota.vInformarQtdeAuxMovEstoque() != 1 || relatoriosVinculados);
    mostraAbaRetencao();
    mostraAbaDifal();
    mostraAbaIva();
    // The product edit takes the focus.
    if (xelpa::PodeReceberFoco(DBEdit1))
        DBEdit1->setFocus(Qt::OtherFocusReason);
}

// The page control is looked for two levels up, because a page's direct parent is a container
// inside the control. A page without such an ancestor is left as it is.
void abaInternaVisivel(QWidget* pagina, bool visivel) {
    if (auto* pc = qobject_cast<ui::PageControl*>(
            pagina->parentWidget() ? pagina->parentWidget()->parentWidget() : nullptr))
        pc->SetTabVisible(pagina, visivel);
}

// A closed query counts as empty. Active() is tested first, so IsEmpty() is asked only of an open
// query.
bool abertoVazio(db::Query& q) {
    return !q.Active() || q.IsEmpty();
}

// The statement is executed at once on its own query and is not part of the item row's pending
// updates, so cancelling the item does not bring the rows back through CancelUpdates. FormClose
// calls it after the lot total has matched, when rows of quantity 0 no longer affect the sum.
void TF_Nota_Entrada_Detalhe_Item_Novo::excluiLotesVazios(const QVariant& sequencialItem) {
    db::Query q;
    q.SQL().SetText(QStringLiteral("DELETE FROM XELPA_MAT.LOTE_VALIDADE WHERE QUANTIDADE = 0 "
                                   "AND SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetValue(sequencialItem);
    q.ExecSQL();
}

// Three conditions must hold: the item uses lots, the header is not a transfer, and the state is
// not a refused one. C and R are refused in both modes; passing true refuses O as well.
bool TF_Nota_Entrada_Detalhe_Item_Novo::usaLotes(bool excluiAnalise) const {
    QStringList fechadas{QStringLiteral("C"), QStringLiteral("R")};
    if (excluiAnalise)
        fechadas << QStringLiteral("O");
    return campo("UTILIZA_LOTE_VALIDADE").toString() == QLatin1String("S") &&
           cabecalhoCampo("TRANSFERENCIA").toInt() == 0 && !fechadas.contains(situacaoNota());
}

// Makes both sides of every pair equal to the row, so the comparisons in the exit handlers start
// from "no change". Afterwards the enter handlers refresh the old side of the field about to be
// typed. A value added to the row without its pair here would keep the figures of the item shown
// before.
void TF_Nota_Entrada_Detalhe_Item_Novo::guardaValoresIniciais() {
    auto d = [this](const char* c) {
        return item().FieldByName(QLatin1String(c)).AsBCD();
    };
    auto t = [this](const char* c) {
        return campo(c).toString();
    };
    valor_total_Old = valor_total_New = d("VALOR_MERCADORIA");
    valor_frete_Old = valor_frete_New = d("VALOR_FRETE");
    quantidade_Old = quantidade_new = d("QUANTIDADE_CONVERSAO");
    valor_unitario_Old = valor_unitario_new = d("VALOR_UNITARIO_ITEM");
    Custo_medio_unit_old = Custo_medio_unit_new = d("VALOR_UNITARIO");
    valor_ipi_Old = valor_ipi_New = d("VALOR_IPI");
    desconto_Old = desconto_New = d("PERCENTUAL_DESCONTO_ITEM");
    valorDescontoOld = valorDescontoNew = d("VALOR_DESCONTO_ITEM");
    base_Old = base_New = d("BASE_CALCULO_ICMS");
    aliq_Old = aliq_New = d("ICMS");
    aliq_red_Old = aliq_red_New = d("REDUCAO_ICMS");
    aliq_Desoneracao_Old = aliq_Desoneracao_New = d("ALIQUOTA_DESONERACAO");
    aliq_estado_origem_old = aliq_estado_origem_new = d("ALIQUOTA_ESTADO_ORIGEM");
    aliq_icms_interno_old = aliq_icms_interno_new = d("ALIQUOTA_ICMS_INTERNO");
    valorBaseCiapOld = valorBaseCiapNew = d("VALOR_BASE_CIAP_BEM");
    Cfop_Old = CFOP_new = t("CODIGO_NATUREZA_OPERACAO");
    sit_trib_Old = sit_trib_New = t("CODIGO_SITUACAO_TRIBUTARIA");
    sitTribIPIOld = sitTribIPINew = t("SITUACAO_TRIBUTARIA_IPI");
    sit_trib_pis_cofins_old = sit_trib_pis_cofins_new = t("SITUACAO_TRIBUTARIA_PIS");
    codBemOld = codBemNew = campo("CODIGO_BEM_INICIAL");
}

// COMPRA_GRADE splits the rules. Unless it is 1, a stored item's product may be changed while it
// has no distribution; with 1 the product of a stored item is closed. In both cases the focus goes
// to the first field that still makes sense to type.
void TF_Nota_Entrada_Detalhe_Item_Novo::posicionaProduto(bool novo) {
    // An item that already has a distribution keeps its product, so the edit is closed for it.
    const bool produtoLivre = !possuiDistribuicao();
    const bool materialSomenteLeitura = item().FieldByName(QStringLiteral("CODIGO_MATERIAL")).ReadOnly;
    if (xelpa::BuscaConfig(QStringLiteral("COMPRA_GRADE")).toInt() != 1) {
        habilitaPintado(DBEdit1, produtoLivre);
        b_fornecedor->setEnabled(!materialSomenteLeitura);
        if (novo) {
            // Opens the edit for a new item even if the distribution test above has just closed
            // it.
            DBEdit1->setEnabled(true);
            b_fornecedor->setEnabled(true);
            foca(DBEdit1);
        } else if (DBEdit19->isVisibleTo(this)) {
            // isVisibleTo asks whether the edit would show together with this form, so the answer
            // does not depend on the form already being on screen. With Estoque() at 1 the boxes
            // come first, otherwise the unit.
            foca(m_nota.Estoque() == 1 ? static_cast<QWidget*>(DBEdit19) : DBLookupComboBox1);
        } else if (cabecalhoCampo("ORIGEM").toString() != QLatin1String("R")) {
            foca(m_nota.Estoque() == 1 ? static_cast<QWidget*>(DBEdit13) : DBLookupComboBox1);
        } else {
            // The item data of an invoice from a reception is locked, so no edit gets the focus
            // and the lots page is opened instead.
            PageControl1->SetActivePage(TabLoteValidade);
        }
    } else if (novo) {
        habilitaPintado(DBEdit1, produtoLivre);
        b_fornecedor->setEnabled(true);
        foca(DBEdit1);
    } else {
        habilitaPintado(DBEdit1, false);
        b_fornecedor->setEnabled(false);
        // With the product closed, the focus goes to the warehouse if it may be changed, else to
        // the quantity.
        foca(DBEdit11->isEnabled() ? static_cast<QWidget*>(DBEdit11) : DBEdit13);
    }
}

// A derived quantity is drawn as a bold, frameless text that takes no focus; a typed one looks
// like an ordinary edit. The method also settles vCalculaQtdeEstoque, which DBEdit13Exit tests
// before it overwrites QUANTIDADE_UND.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraQuantidadeEstoque(bool derivada) {
    vCalculaQtdeEstoque = derivada && vCalculaQtdeEstoque;
    DBTxtQdtEstoque->SetReadOnly(derivada);
    DBTxtQdtEstoque->setFocusPolicy(derivada ? Qt::NoFocus : Qt::StrongFocus);
    DBTxtQdtEstoque->setFrame(!derivada);
    QFont f = DBTxtQdtEstoque->font();
    f.setBold(derivada);
    DBTxtQdtEstoque->setFont(f);
    QPalette p = DBTxtQdtEstoque->palette();
    p.setColor(QPalette::Base, derivada ? palette().color(QPalette::Button) : ui::EditableColor());
    p.setColor(QPalette::Text, derivada ? QColor(Qt::darkBlue) : palette().color(QPalette::WindowText));
    DBTxtQdtEstoque->setPalette(p);
    if (derivada) {
        vCalculaQtdeEstoque = true;
        return;
    }
    // A typed stock quantity does not go through boxes: their label and edit are hidden and the
    // stored count is emptied, the latter only while the row is in edit or insert.
    Label23->hide();
    DBEdit19->hide();
    if (emEdicao())
        item().FieldByName(QStringLiteral("QUANTIDADE_CAIXA")).SetValue(QVariant());
    // From here on DBEdit13Exit leaves QUANTIDADE_UND as the user typed it.
    vCalculaQtdeEstoque = false;
}

// Returns whether the form may close. The checks run in order: instalments, asset tab, lots, then
// unsaved changes; a refusal returns false and leaves the item open. Both paths that return true
// call geraCiapTag0() first, so a new path out must do the same.
bool TF_Nota_Entrada_Detalhe_Item_Novo::FormClose() {
    db::Query& it = item();
    // A read-only item (closed invoice, one under analysis, a view) can be corrected nowhere:
    // whatever was touched is discarded and nothing refuses the close.
    if (!B_Grava->isEnabled()) {
        descartaItem();
        geraCiapTag0();
        return true;
    }
    // The CIAP instalments must add up to the credit.
    if (!validaSomaParcelaCIAPBem())
        return false;
    if (!fechaAbaBem())
        return false;
    // The lots must add up to the stock quantity; empty lots go. The invoices checked are those
    // whose lots tab shows.
    if (it.Active() && !it.IsEmpty() && usaLotes(true)) {
        const QVariant chave = campo("SEQUENCIAL_ITEM_ENTRADA");
        // Both in the material's stock unit: a box of 12 counts 12.
        if (TotalLoteItem(chave) != it.FieldByName(QStringLiteral("QUANTIDADE_UND")).AsBCD()) {
            // The comparison is exact: lots of 5 and 6 against a stock quantity of 12 refuse the
            // close, and the deletion of empty lots is not reached.
            ui::MessageDlg(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"),
                           ui::mtError, ui::mbOK);
            // The row goes back into edit so that the quantity can be corrected straight away.
            if (!emEdicao())
                it.Edit();
            return false;
        }
        excluiLotesVazios(chave);
    }
    // Only a row that holds a change asks.
    if (it.Active() && (it.UpdatesPending() || xelpa::RegistroAlterado(&it))) {
        // Cancel keeps the form open, Yes saves the row, and No discards the changes after the
        // checks below.
        const int r = ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                     ui::mtConfirmation, ui::mbYesNoCancel);
        if (r == ui::mrCancel)
            return false;
        if (r == ui::mrYes) {
            Grava();
        } else {
            // Even "No" asks a row with pending updates or in edit for a valid distribution, if
            // its category or APLICACAO_DIRETA calls for one; when Verifica_RateioItem() fails the
            // form stays open. Other rows, such as one freshly inserted, skip that check and have
            // their material emptied before the cancel.
            if (it.UpdatesPending() || it.State() == db::DataSetState::Edit) {
                const bool distribui =
                    categoriaCampo(QStringLiteral("NVL(OBJETO_CUSTO_ITEM_NOTA_ENTRADA, 0)")).toInt() == 1 ||
                    campo("APLICACAO_DIRETA").toInt() == 1;
                if (distribui && !m_nota.Verifica_RateioItem()) {
                    if (!emEdicao())
                        it.Edit();
                    return false;
                }
            } else {
                it.FieldByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(QVariant());
            }
            // Cleared together with the row's changes so that the flag does not outlive them;
            // descartaItem() does the same.
            m_excluiDistribuicao = false;
            Cancela();
        }
    }
    geraCiapTag0();
    return true;
}

// The amounts are recomputed because a click on a QToolButton does not by default take the focus
// from the edit being typed in, so that edit's exit handler may not have run yet.
void TF_Nota_Entrada_Detalhe_Item_Novo::B_GravaClick() {
    // The totals and the stock unit cost as typed.
    Valor_Total();
    Valor_Unitario();
    // The invoice's distribution total, read again for the save's checks.
    db::Query& total = m_nota.Q_Total_Custo();
    // Closed and opened again with the current invoice's key; left open, the query would go on
    // giving the result of its earlier read.
    total.Close();
    total.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .SetValue(cabecalhoCampo("SEQUENCIAL_NOTA_ENTRADA"));
    total.Open();
    // Withholding needs the item's tax and service types.
    if (campo("PREV_POSSUI_CONTRIBUICAO").toInt() == 1 &&
        (campo("CODIGO_TIPO_IMPOSTO").toInt() == 0 || campo("CODIGO_TIPO_SERVICO").toString().toInt() == 0)) {
        // An empty code converts to 0 and counts as missing. The return comes before the base
        // class's save, so nothing of the item has been written by it at this point.
        ui::MessageDlg(
            QStringLiteral("Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço "
                           "do item da Nota de Entrada!"),
            ui::mtWarning, ui::mbOK);
        return;
    }
    TF_DetailGrid2::B_GravaClick();
}

// Novo is true only while geraCiapTag0() and the base class run, so code called from them can tell
// that a new item is being started.
void TF_Nota_Entrada_Detalhe_Item_Novo::B_NovoClick() {
    Novo = true;
    geraCiapTag0();
    // The destructor resets the flag even if the base class throws. It holds a reference, so it
    // acts on the form's own member and not on a copy.
    struct FimNovo {
        bool& novo;
        ~FimNovo() { novo = false; }
    } fim{Novo};
    TF_DetailGrid2::B_NovoClick();
    Novo = false;
    // Reopens the warehouse, which FormShow closes for stored items when
    // solicita_boletim_ocorrencia() is 0.
    DBEdit11->setEnabled(true);
    b_almoxarifado->setEnabled(true);
    // The flag sits on the field itself, and posicionaProduto derives the state of b_fornecedor
    // from it, so the field and the button are opened together.
    item().FieldByName(QStringLiteral("CODIGO_MATERIAL")).ReadOnly = false;
    b_fornecedor->setEnabled(true);
}

// Pending updates go first; Cancel follows only if the row is still in edit or insert after that.
// FormClose uses this for rows that cannot be saved.
void TF_Nota_Entrada_Detalhe_Item_Novo::descartaItem() {
    item().CancelUpdates();
    if (emEdicao())
        item().Cancel();
    m_excluiDistribuicao = false;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PageControl1Change() {
    // A new item is stored first: every lower tab works on a stored item.
    if (inserindo()) {
        // The save ends the insert, so the row is put back into edit for the chosen tab to write
        // to. If Grava() throws, neither the edit nor the tab's own handling below takes place.
        Grava();
        item().Edit();
    }
    paginaInferiorMudou();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PosicionaPaineisProduto() {
    pnlNotaSaida->setVisible(m_nota.vRealizaApontamentoRetornoNotaRemessa() == 1);
}

// One visible tab among the four keeps the page control and a height of 742; with none it is
// hidden and the height falls to 515. The width is kept, and FitToScreen has the last word on
// both.
void TF_Nota_Entrada_Detalhe_Item_Novo::AjustaForm() {
    bool abaInferior = false;
    for (QWidget* aba : {TabSheet2, TabLoteValidade, TabSheet1, TS_Importacao})
        abaInferior = abaInferior || PageControl1->TabVisible(aba);
    PageControl1->setVisible(abaInferior);
    resize(ui::FitToScreen(this, QSize(width(), abaInferior ? 742 : 515)));
    // Keeps 30 pixels free at the bottom when the form opens; moveEvent passes 0, so the user may
    // still drag it down to the edge.
    ClampNaTela(30);
}

// frameGeometry is used because move() places the window with its frame, title bar included.
// Without a screen the window stays where it is.
void TF_Nota_Entrada_Detalhe_Item_Novo::ClampNaTela(int margemInferior) {
    const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    move(PosicaoNaTela(frameGeometry(), tela->geometry().size(), margemInferior));
}

// Pulls a window back from each edge it crosses. A window of 1000 by 742 at (500, 100) on a screen
// of 1280 by 800 with margin 30 would end at 1500 and 842; left becomes 1280 - 1000 = 280 and top
// 800 - 742 - 30 = 28.
QPoint PosicaoNaTela(const QRect& janela, const QSize& tela, int margemInferior) {
    int left = std::max(janela.left(), 0);
    int top = std::max(janela.top(), 0);
    if (left + janela.width() > tela.width())
        left = tela.width() - janela.width();
    if (top + janela.height() > tela.height() - margemInferior)
        top = tela.height() - janela.height() - margemInferior;
    return {left, top};
}

// ClampNaTela calls move(), which can raise another move event inside this one. The flag ends that
// nested call before it clamps again.
void TF_Nota_Entrada_Detalhe_Item_Novo::moveEvent(QMoveEvent* e) {
    TF_DetailGrid2::moveEvent(e);
    if (m_ajustandoPosicao)
        return;
    m_ajustandoPosicao = true;
    ClampNaTela(0);
    m_ajustandoPosicao = false;
}

core::Decimal TF_Nota_Entrada_Detalhe_Item_Novo::Redonda(const core::Decimal& VR, int casasDecimais) {
    // The namespace must be spelled out: a plain Redonda would find this member and call itself
    // without end.
    return invoice_items::Redonda(VR, casasDecimais);
}

} // namespace invoice_items
