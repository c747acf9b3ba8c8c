// The modality editor's frame: creation, the opening, the choice of the modality bank and its
// page, and the save.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "banking/CamposBoleto/CamposBoleto.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/AplicaLeiaute.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/AtualizaContaFornecedor.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscolhaForma.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/FamiliasPaginas.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/FormasLancamento.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeitorCodBar.h"
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QToolButton>

namespace banking {

namespace {

// Runs the editor from creation to save. FormShow takes the row from its data source; the row's
// bank and leiaute_pagfor choose one tab in MostraTabBanco; MostraCamposModalidade then collects
// the inputs, has LeiauteModalidade compute the layout and hands it to aplicaLeiaute.
// V_ModalidadePagamento carries the last applied code from one computation to the next, and
// m_estadosLeiaute remembers control states. Column writes that come as lists pass through
// escreve, which acts only in edit or insert. On saving, the PIX key is checked before the base
// class stores the row.
const QString kCnab240 = QStringLiteral("CNAB 240");

db::Query* lista(QObject* dono, const char* nome, const QString& sql) {
    return xelpa::CriaConsulta(dono, QLatin1String(nome), sql);
}

} // namespace

// The payables side gets the editor through this function as a TF_DetailGrid2, so it can create
// one without knowing the class.
payables::PortaEditorModalidade PortaEditorModalidade() {
    return {[](payables::ContextoEditorTitulo& contexto, db::DataSource& modalidades,
               QWidget* dono) -> xelpa::TF_DetailGrid2* {
        return new TF_Titulo_Pagar_Detalhe_Modalidade(contexto, modalidades, dono);
    }};
}

// The order of construction matters: data sources and queries first, then the form and its tabs,
// then the bank pages inside those tabs, and only then the binding of the data controls and the
// handlers.
TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade(
    payables::ContextoEditorTitulo& contexto, db::DataSource& modalidades, QWidget* parent)
    : TF_DetailGrid2(parent)
    , m_contexto(contexto) {
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"));
    DS_Titulo_Modalidade = new db::DataSource(this, modalidades.GetDataSet());
    DS_Titulo_Modalidade->setObjectName(QStringLiteral("DS_Titulo_Modalidade"));
    // Without a payables list there is no payable to show, so the source starts with no data set
    // instead of asking for one.
    DS_TituloPagar = new db::DataSource(this, contexto.lista ? &contexto.Titulo() : nullptr);
    DS_TituloPagar->setObjectName(QStringLiteral("DS_TituloPagar"));
    // This query and the three below are only created here. AbreConsultasModalidade gives them
    // their bank and opens them.
    Q_ModalidadePagFor =
        lista(this, "Q_ModalidadePagFor",
              QStringLiteral("SELECT modalidade_pagamento, descricao_modalidade, codigo_banco, tipo,"
                             " eviar_observacao FROM xelpa_fin.v_descricao_modalidade_pagto"
                             " WHERE codigo_banco = CAST(:CODIGO_BANCO AS numeric)"
                             " ORDER BY descricao_modalidade"));
    Q_FinalidadeDocPagto =
        lista(this, "Q_FinalidadeDocPagto",
              QStringLiteral(
                  "SELECT finalidade_doc, descricao_finalidade_doc, codigo_banco"
                  " FROM xelpa_fin.v_finalidade_doc_pagto WHERE codigo_banco = CAST(:CODIGO_BANCO AS numeric)"
                  " ORDER BY descricao_finalidade_doc"));
    Q_CompTipoServicoPagto = lista(
        this, "Q_CompTipoServicoPagto",
        QStringLiteral(
            "SELECT comp_tipo_servico, descricao_comp_tipo_servico, codigo_banco"
            " FROM xelpa_fin.v_comp_tipo_servico_pagto"
            " WHERE codigo_banco = CAST(:CODIGO_BANCO AS numeric) ORDER BY descricao_comp_tipo_servico"));
    Q_FinalidadeTedPagto =
        lista(this, "Q_FinalidadeTedPagto",
              QStringLiteral(
                  "SELECT finalidade_ted, descricao_finalidade_ted, codigo_banco"
                  " FROM xelpa_fin.v_finalidade_ted_pagto WHERE codigo_banco = CAST(:CODIGO_BANCO AS numeric)"
                  " ORDER BY descricao_finalidade_ted"));
    // Each entry holds the address of a member pointer, and the loop stores the new data source
    // through it. A further list query needs one line here and a place in AbreConsultasModalidade.
    const std::pair<db::DataSource**, std::pair<db::Query*, const char*>> fontes[] = {
        {&DS_ModalidadePagFor, {Q_ModalidadePagFor, "DS_ModalidadePagFor"}},
        {&DS_FinalidadeDocPagto, {Q_FinalidadeDocPagto, "DS_FinalidadeDocPagto"}},
        {&DS_CompTipoServicoPagto, {Q_CompTipoServicoPagto, "DS_CompTipoServicoPagto"}},
        {&DS_FinalidadeTedPagto, {Q_FinalidadeTedPagto, "DS_FinalidadeTedPagto"}}};
    for (const auto& [fonte, q] : fontes) {
        *fonte = new db::DataSource(this, q.first);
        (*fonte)->setObjectName(QLatin1String(q.second));
    }

    Q_Grid = new CamposBoletoModel(this);
    Q_Grid->setObjectName(QStringLiteral("Q_Grid"));
    SetupClient(static_cast<Ui::TF_Titulo_Pagar_Detalhe_Modalidade&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    setWindowTitle(QStringLiteral("Modalidade de Pagamento"));
    // The pages need the tabs that SetupClient creates, and they come before BindDataControls so
    // that their controls are there when the form's data controls are bound.
    montaPaginaBrasil();
    montaPaginaSantander();
    montaPaginaBanrisul();
    montaPaginaBradesco();
    montaPaginaBradescoCNAB240();
    montaPaginaItau();
    montaPaginaReal();
    montaPaginaHSBC();
    montaPaginaUnibanco();
    montaPaginaSafra();
    montaPaginaSofisa();
    montaPaginaCitibank();
    montaPaginaSicoob();
    if (auto* coluna = qobject_cast<QBoxLayout*>(PageControl1->parentWidget()->layout()))
        coluna->setStretchFactor(PageControl1, 1);
    ui::BindDataControls(this);
    // Fits a 1366×768 screen with the taskbar.
    resize(1000, 640);
    FirstTabField = DBEdit2;

    ui::Connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    ui::SetLookupButton(DBEdit2, SpeedButton6);
    xelpa::SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
    ui::Connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    ui::Connect(B_AtualizaCadForn, &QToolButton::clicked, this, [this] { B_AtualizaCadFornClick(); });

    // FormCreate: the search lists.
    SQL_TipoDocUnb = SqlTipoDocUnb();
    SQL_FilialCitiBank = SqlFilialCitiBank();
    SQL_Boleto = SqlBoleto();
    InstalaFamiliasPaginas(*this);
    new LeitorCodBar(*this);
}

// Gives an invalid QDate when the payable has no such column or its date is null.
QDate TF_Titulo_Pagar_Detalhe_Modalidade::EmissaoTitulo() const {
    const db::Field* emissao = m_contexto.Titulo().FindField(QStringLiteral("DATA_EMISSAO"));
    return emissao && !emissao->IsNull() ? emissao->AsDateTime().date() : QDate();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::MontaGridCamposBoleto(codbar::TipoLayout layout) {
    if (MainTable)
        Q_Grid->MontaGridCamposBoleto(modalidade(), layout);
}

// Decides which edits of the tax sheet take typing: the bar code or the blocks of the typed line,
// with the due date and the value. A letter passed in wins over the choice on screen. Does nothing
// for banks without a tax entry, nor for 237 unless its layout is CNAB 240.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaLayoutTributo(const QString& letraDada) {
    const MembroTributo* m = TributoDoBanco(bancoModalidade());
    if (!m || !MainTable || (m->banco == 237 && leiaute_pagfor != kCnab240))
        return;
    auto* grupo = findChild<ui::DBRadioGroup*>(m->layout);
    // Without a given letter, index 1 of the group means "L". A missing group, an empty choice or
    // index 0 means "B".
    const QString letra = !letraDada.isEmpty()               ? letraDada
                          : grupo && grupo->ItemIndex() == 1 ? QStringLiteral("L")
                                                             : QStringLiteral("B");
    const auto edicao = codbar::AlternaLayoutTributo(m->banco, letra, campo("CODIGO_BARRA_BOLETO").AsString(),
                                                     EmissaoTitulo());
    // No result means that the controls keep the state they have.
    if (!edicao)
        return;
    // The rules speak of read-only and the helper of enabling, hence the negation. Names that this
    // form does not hold are skipped.
    const auto editavel = [this](const QString& nome, bool somenteLeitura) {
        if (auto* w = findChild<QWidget*>(nome))
            xelpa::HabilitaEdicaoCampo(w, !somenteLeitura);
    };
    editavel(m->codigo, edicao->codigoBarraSomenteLeitura);
    for (const QString& b : m->blocos)
        editavel(b, edicao->blocosSomenteLeitura);
    editavel(m->vencimento, edicao->vencimentoSomenteLeitura);
    editavel(m->valor, edicao->valorSomenteLeitura);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::EscreveCamposBoleto() {
    if (MainTable && Q_Grid->Aberta())
        Q_Grid->SetaValorCampoBoleto(modalidade());
}

// Puts the cursor on the control that a refusal concerns. Every bank page has its own controls, so
// the value edit is searched by its column.
void TF_Titulo_Pagar_Detalhe_Modalidade::FocaRecusa(payables::RecusaModalidade::Foco foco) {
    QWidget* alvo = nullptr;
    if (foco == payables::RecusaModalidade::Foco::DescricaoBradesco) {
        alvo = DBComboBox1;
    } else if (foco == payables::RecusaModalidade::Foco::Valor) {
        // The value edit of the page on view.
        for (ui::DBEdit* e : findChildren<ui::DBEdit*>())
            if (e->DataField().compare(QLatin1String("VALOR"), Qt::CaseInsensitive) == 0 &&
                e->isVisibleTo(this) && e->isEnabled()) {
                // The first match is taken. isVisibleTo leaves out edits on tabs that are not on
                // view, so the edit found is one the user can see.
                alvo = e;
                break;
            }
    }
    // Tested again here because the combo of the first branch was chosen without a check.
    if (alvo && alvo->isVisibleTo(this) && alvo->isEnabled() && alvo->focusPolicy() != Qt::NoFocus)
        alvo->setFocus(Qt::OtherFocusReason);
}

TF_Titulo_Pagar_Detalhe_Modalidade::~TF_Titulo_Pagar_Detalhe_Modalidade() = default;

// FormShow sets MainTable. Methods that can run earlier test the pointer before they come here.
db::DataSet& TF_Titulo_Pagar_Detalhe_Modalidade::modalidade() const {
    return xelpa::TabelaDefinida(MainTable);
}

// For columns the row is expected to have. Where a column may be absent, as in escreve, FindField
// is used and its null tested.
db::Field& TF_Titulo_Pagar_Detalhe_Modalidade::campo(const char* nome) const {
    return modalidade().FieldByName(QLatin1String(nome));
}

// True for a stored row being changed and for a new one; a row that is only being shown gives
// false.
bool TF_Titulo_Pagar_Detalhe_Modalidade::emEdicao() const {
    const db::DataSetState s = modalidade().State();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

int TF_Titulo_Pagar_Detalhe_Modalidade::bancoModalidade() const {
    return campo("CODIGO_BANCO_MODALIDADE").AsInteger();
}

// The cast is not checked, so the widget passed must be a ui::DBComboBox. Items keep the order of
// the list, and only descriptions go in, so codes are found again by caption.
void TF_Titulo_Pagar_Detalhe_Modalidade::preencheFormas(QWidget* combo, int banco, bool cnab240) {
    QStringList itens;
    for (const FormaLancamento& f : FormasLancamento(banco, cnab240))
        itens << f.descricao;
    static_cast<ui::DBComboBox*>(combo)->SetItems(itens);
}

// ------------------------------------------------------------------ pages

QWidget* TF_Titulo_Pagar_Detalhe_Modalidade::PaginaDoBanco(int banco, const QString& leiaute) const {
    // The layout name matters for 237 alone, where anything other than exactly "CNAB 240" gives
    // the ordinary Bradesco tab. A bank without a page gives null, and MostraTabBanco then hides
    // every tab.
    switch (banco) {
    case 1:
        return TabBrasil;
    case 33:
        return TabSantander;
    case 41:
        return tabBanrisul;
    case 237:
        return leiaute == kCnab240 ? TabBradescoCNAB240 : TabBradesco;
    case 341:
        return TabItau;
    case 356:
        return TabReal;
    case 399:
        return TabHSBC;
    case 409:
        return TabUnibanco;
    case 745:
        return TabCitibank;
    case 637:
        return tabSofisa;
    case 756:
        return TbSSicoob;
    case 422:
        return tabSafra;
    default:
        return nullptr;
    }
}

// Leaves at most one bank tab in view, opens the bank's lists where it has them and recomputes the
// layout. It runs on opening and whenever the modality bank is confirmed.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco() {
    const bool aberta = MainTable && MainTable->Active();
    QWidget* visivel = aberta ? PaginaDoBanco(bancoModalidade(), leiaute_pagfor) : nullptr;
    for (int i = 0; i < PageControl1->count(); ++i) {
        QWidget* pagina = PageControl1->widget(i);
        PageControl1->SetTabVisible(pagina, pagina == visivel);
    }
    if (visivel)
        PageControl1->SetActivePage(visivel);
    // Cleared after the page switch, because the switch can signal PageControl1Change, which
    // computes a layout and sets this code. The computation below must start with no former code.
    V_ModalidadePagamento.clear();
    if (aberta && BancoComListas(bancoModalidade()))
        AbreConsultasModalidade();
    MostraCamposModalidade();
}

// The four lists depend on the bank alone. Each is closed before its parameter changes and opened
// again, so no item of the former bank remains.
void TF_Titulo_Pagar_Detalhe_Modalidade::AbreConsultasModalidade() {
    for (db::Query* q :
         {Q_ModalidadePagFor, Q_FinalidadeDocPagto, Q_CompTipoServicoPagto, Q_FinalidadeTedPagto}) {
        q->Close();
        q->ParamByName(QStringLiteral("CODIGO_BANCO")).SetAsInteger(bancoModalidade());
        q->Open();
    }
}

// Gathers what the layout rules may ask about the row, the payable and the screen, then applies
// the answer. The rules get functions instead of controls, so they do not depend on the form.
// Nothing happens while there is no open table.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraCamposModalidade() {
    if (!MainTable || !MainTable->Active())
        return;
    db::DataSet& linha = modalidade();
    const db::DataSet& titulo = m_contexto.Titulo();
    // Wraps a data set as a function from column name to value, with a null value for a column it
    // lacks. The function keeps a reference to the data set, which is enough because it is used
    // within this call.
    const auto leitor = [](const db::DataSet& d) {
        return [&d](const QString& c) {
            const db::Field* f = d.FindField(c);
            return f ? f->Value() : QVariant();
        };
    };
    EntradaLeiaute entrada;
    entrada.banco = bancoModalidade();
    entrada.leiaute = leiaute_pagfor;
    entrada.insercao = linha.State() == db::DataSetState::Insert;
    // The code applied last time lets the rules tell a change of launch form from a plain redraw.
    entrada.codigoAnterior = V_ModalidadePagamento;
    entrada.textoSeletor = textoDoSeletor();
    entrada.linha = leitor(linha);
    entrada.titulo = leitor(titulo);
    // Passed as a function, so the company is queried only if the rules call for it. No company
    // found gives nullopt, which differs from a company with empty columns.
    entrada.empresaLocal = [&titulo]() -> std::optional<std::map<QString, QVariant>> {
        auto q =
            xelpa::AbreConsulta(QStringLiteral("SELECT razao_social, tipo_pessoa, cgc FROM xelpa_fis.empresa"
                                               " WHERE codigo_empresa = CAST(:EMPRESA AS numeric)"),
                                {{QStringLiteral("EMPRESA"),
                                  titulo.FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).AsString()}});
        if (q->IsEmpty())
            return std::nullopt;
        std::map<QString, QVariant> empresa;
        for (const char* c : {"razao_social", "tipo_pessoa", "cgc"})
            empresa[QLatin1String(c)] = q->FieldByName(QLatin1String(c)).Value();
        return empresa;
    };
    entrada.visivelAgora = [this](const QString& nome) {
        return visivelAgora(nome);
    };
    // A group that this form does not hold answers -1, the same as a group with nothing chosen.
    entrada.itemEscolhido = [this](const QString& nome) {
        auto* g = findChild<ui::DBRadioGroup*>(nome);
        return g ? g->ItemIndex() : -1;
    };
    // A supplier lookup that fails counts as a null value, so the layout is still computed.
    entrada.fornecedor = [&titulo](const QString& coluna) {
        try {
            return xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), coluna,
                                     QStringLiteral("CODIGO_FORNECEDOR"), {},
                                     titulo.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value());
        } catch (const core::Exception&) {
            return QVariant();
        }
    };
    const Leiaute leiaute = LeiauteModalidade(entrada);
    // Stored before the layout is applied, so a handler run by aplicaLeiaute that came back here
    // would already find the new code.
    V_ModalidadePagamento = leiaute.codigoAplicado;
    aplicaLeiaute(leiaute);
}

// Banks 1 and 33 give the caption shown in their combo; for the others the text is empty and the
// layout has to go by the row.
QString TF_Titulo_Pagar_Detalhe_Modalidade::textoDoSeletor() const {
    // The launch-form selector of the modality bank's page.
    const char* nome = nullptr;
    switch (bancoModalidade()) {
    case 1:
        nome = "dbFormaLancamento";
        break;
    case 33:
        nome = "dbFormaLancamentoSantander";
        break;
    default:
        return {};
    }
    auto* seletor = findChild<QComboBox*>(QLatin1String(nome));
    return seletor ? seletor->currentText() : QString();
}

// A control that is itself a tab page is visible when its tab is shown. For others, isHidden tells
// only whether the control itself was hidden, so one on a page behind the active tab still counts
// as visible. The climb through the parents stops at the nearest page control.
bool TF_Titulo_Pagar_Detalhe_Modalidade::visivelAgora(const QString& nome) const {
    if (auto* w = findChild<QWidget*>(nome)) {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* pc = qobject_cast<ui::PageControl*>(p))
                return pc->indexOf(w) >= 0 ? pc->TabVisible(w) : !w->isHidden();
        return !w->isHidden();
    }
    // For a control this form does not hold, the last recorded state answers, and one never
    // recorded or without a visibility counts as hidden.
    const auto it = m_estadosLeiaute.find(nome);
    return it != m_estadosLeiaute.end() && it->second.visivel.value_or(false);
}

// Applies a computed layout in a fixed order: control states, active pages, first writes,
// handlers, remaining writes, then the clearing of texts and the grid. The handlers read the row,
// so moving a write across them can change what they find or leave behind.
void TF_Titulo_Pagar_Detalhe_Modalidade::aplicaLeiaute(const Leiaute& leiaute) {
    // The states by object name; a control this form does not hold keeps its state only in the
    // record, which the favoured-party defaults read.
    GuardaEstados(m_estadosLeiaute, leiaute.estados);
    for (const auto& [nome, estado] : leiaute.estados)
        AplicaEstadoControle(this, nome, estado);
    // After the states, since a page has to be shown before it can be made active. Pairs with a
    // name this form lacks are skipped.
    for (const auto& [controle, pagina] : leiaute.ativas) {
        auto* pc = findChild<ui::PageControl*>(controle);
        auto* p = findChild<QWidget*>(pagina);
        if (pc && p)
            pc->SetActivePage(p);
    }
    // The layout's writes and handlers, then the preparation of a new row.
    const auto inicio = std::min(leiaute.inicioLinha, leiaute.escritas.size());
    // inicioLinha splits the list of writes. With five writes and a split at 3, the first three
    // are stored here and the last two after the handlers. The minimum keeps a split beyond the
    // end from reading past the list.
    escreve({leiaute.escritas.begin(), leiaute.escritas.begin() + static_cast<std::ptrdiff_t>(inicio)});
    // The grid is built from the row, so it waits for the first writes. Index 1 of the layout
    // group means the typed line, and a missing group means the bar code.
    if (leiaute.montaGradeBoleto) {
        auto* grupo = findChild<ui::DBRadioGroup*>(GrupoLayoutBoleto(bancoModalidade(), leiaute_pagfor));
        MontaGridCamposBoleto(grupo && grupo->ItemIndex() == 1 ? codbar::TipoLayout::LinhaDigitavel
                                                               : codbar::TipoLayout::CodigoBarra);
    }
    if (!leiaute.alternaTributo.isEmpty())
        AplicaLayoutTributo(leiaute.alternaTributo);
    for (const QString& nome : leiaute.saidas)
        if (auto* w = findChild<QWidget*>(nome))
            xelpa::ExecutaOnExitDe(w);
    if (leiaute.cliqueTipoChave)
        ckb_Banrisul_tipo_chave_pixClick();
    // The writes that prepare a new row come after the exit handlers, so these values stand over
    // what the handlers may have stored.
    escreve({leiaute.escritas.begin() + static_cast<std::ptrdiff_t>(inicio), leiaute.escritas.end()});
    // A name may belong to a line edit or to a label, and the edit is tried first.
    for (const QString& nome : leiaute.limpaTextos) {
        if (auto* e = findChild<QLineEdit*>(nome))
            e->clear();
        else if (auto* l = findChild<QLabel*>(nome))
            l->clear();
    }
    if (leiaute.fechaGrade)
        Q_Grid->Fecha();
    // The key-type handler can run twice in one layout: above for the launch form, and here once
    // the new row's writes are in place.
    if (leiaute.cliqueTipoChaveLinha)
        ckb_Banrisul_tipo_chave_pixClick();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SetaModalidadeBrasil() {
    // Acts only for Banco do Brasil: its launch-form code follows the selector's item.
    if (!MainTable || bancoModalidade() != 1 || !emEdicao())
        return;
    const QString descricao = campo("DESCRICAO_MODALIDADE").AsString();
    const std::vector<FormaLancamento>& formas = FormasLancamento(1);
    // The first form with the stored description wins, counted from zero. -1 stands for no match
    // and is passed on as such.
    int item = -1;
    for (std::size_t i = 0; i < formas.size() && item < 0; ++i)
        if (formas[i].descricao == descricao)
            item = static_cast<int>(i);
    escreve(EscritasModalidadeBrasil(1, modalidade().State() == db::DataSetState::Insert, item));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::escreve(const std::vector<std::pair<QString, QVariant>>& escritas) {
    // A row that is only being shown is never written.
    if (!emEdicao())
        return;
    // A column that already holds the value is left alone, so that a layout alone marks no change.
    for (const auto& [coluna, valor] : escritas) {
        // A column missing from this row is skipped, so one list of writes can serve rows with
        // different columns.
        db::Field* f = modalidade().FindField(coluna);
        if (!f)
            continue;
        const QVariant atual = f->Value();
        const bool nulo = db::IsNull(valor);
        // Compared as text, so a numeric 20 in the row and a "20" in the list are equal and
        // nothing is written. A null value is skipped only when the column is null as well.
        if (nulo ? f->IsNull() : (!f->IsNull() && atual.toString() == valor.toString()))
            continue;
        f->SetValue(valor);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PageControl1Change() {
    MostraCamposModalidade();
}

// ------------------------------------------------------------------ the modality bank

void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton6Click() {
    DBEdit2->setFocus(Qt::OtherFocusReason);
    // The 2 asks for the second column, so the choice is the bank's code and not its name.
    const QVariant escolha = xelpa::PesquisaGlobal(
        QStringLiteral("SELECT NOME \"Nome\", CODIGO_BANCO \"Código\" FROM XELPA_FIN.BANCO"
                       " WHERE REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL AND NOME LIKE :WordSearch"),
        {}, 2, true);
    if (db::IsNull(escolha))
        return;
    campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(escolha.toLongLong());
    // Setting the column from code does not leave the edit, so its exit is run by hand to load the
    // bank's name, layout and page.
    DBEdit2Exit();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::propoeBancoDaConta() {
    // The stored row's account bank, else the supplier's, else its first active account's.
    const QVariant proposto = BancoPropostoDaConta(campo("SEQUENCIAL_TITULO_PAGAR").Value(),
                                                   campo("ID_TITULO_PAGAR_MODALIDADE").Value());
    if (db::IsNull(proposto))
        return;
    db::Field& banco = campo("CODIGO_BANCO_FORNECEDOR");
    const db::DataSetState estado = modalidade().State();
    // A column that takes no changes is left alone, and so is the bank's name.
    if (banco.ReadOnly)
        return;
    // A new row takes the proposal only when its bank is empty, while a stored row has its bank
    // replaced. With 341 in the row and 237 proposed, a new row keeps 341 and a stored one changes
    // to 237.
    if (estado == db::DataSetState::Insert && banco.IsNull())
        banco.SetValue(proposto);
    else if (estado == db::DataSetState::Edit)
        banco.SetValue(proposto);
    // The name is looked up from the column and not from the proposal, because a new row may have
    // kept another bank.
    campo("BANCO_CREDITO")
        .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_FIN.BANCO"), QStringLiteral("NOME"),
                                    QStringLiteral("CODIGO_BANCO"), {}, banco.Value()));
}

// Follows the typed bank through the row: proposes the account bank, loads the name and the
// payment layout, and shows the bank's page. An empty or zero bank skips the lookup and goes
// straight to MostraTabBanco.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit() {
    db::Field& banco = campo("CODIGO_BANCO_MODALIDADE");
    if (!banco.IsNull() && banco.AsInteger() != 0) {
        if (emEdicao())
            propoeBancoDaConta();
        // Only banks with electronic payment remittance are found. For the others the record is
        // missing, and both the name and the layout become empty.
        auto registro =
            xelpa::BuscaRegistro(QStringLiteral("XELPA_FIN.BANCO"), QStringLiteral("NOME, LEIAUTE_PAGFOR"),
                                 QStringLiteral("CODIGO_BANCO"),
                                 QStringLiteral("REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL"), banco.Value());
        const QString nome = registro ? registro->ParamByName(QStringLiteral("NOME")).AsString() : QString();
        leiaute_pagfor =
            registro ? registro->ParamByName(QStringLiteral("LEIAUTE_PAGFOR")).AsString() : QString();
        if (emEdicao()) {
            campo("BANCO_MODALIDADE").SetValue(nome.isEmpty() ? QVariant() : QVariant(nome));
            // The row's checks before it is stored read the layout of the paying bank.
            campo("LEIAUTE_PAGFOR")
                .SetValue(leiaute_pagfor.isEmpty() ? QVariant() : QVariant(leiaute_pagfor));
        }
        // A bank that was found but has no layout is refused in the same way as an unknown one.
        if (leiaute_pagfor.trimmed().isEmpty()) {
            ui::MessageDlg(QStringLiteral("Banco não Localizado! Por favor, verifique!"), ui::mtError,
                           ui::mbOK);
            // The tabs are hidden before the abort, so the former bank's page does not stay in
            // view beside the refused number.
            for (int i = 0; i < PageControl1->count(); ++i)
                PageControl1->SetTabVisible(PageControl1->widget(i), false);
            ui::Abort();
        }
    }
    MostraTabBanco();
}

// ------------------------------------------------------------------ the opening

void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow() {
    FirstTabField = DBEdit2;
    MainTable = DS_Titulo_Modalidade->GetDataSet();
    // The payable list never works in return mode here, so a new modality may always follow.
    B_Novo->setEnabled(true);
    // Read before MostraTabBanco, because the layout decides which of the two Bradesco tabs a row
    // of bank 237 opens.
    if (modalidade().State() == db::DataSetState::Edit)
        leiaute_pagfor = campo("LEIAUTE_PAGFOR").AsString();
    MostraTabBanco();
    TF_DetailGrid2::FormShow();

    const QString forma = campo("MODALIDADE_PAGAMENTO").AsString();
    // The two PIX forms are left out: limpaPix, further down, deals with their account columns.
    if (forma != QLatin1String("45") && forma != QLatin1String("47") && !DBEdit19->text().isEmpty())
        DBEdit19Exit();
    // Every opening starts with empty bar codes and the bar-code layout.
    for (QLineEdit* e : {ed_Codigo_Barra, edtCodBarHSBC, edtCodBarBB, edtCodBarReal, edtCodBarUnb,
                         edtCodBarCtb, edtCodBarItau, edtCodBarSantander, edtCodBarBradesco})
        e->clear();
    // Index 0 is the bar code in each of these groups.
    for (ui::DBRadioGroup* g :
         {rg_Linha_Barra, rgTipoLayoutHSBC, rgTipoLayoutBB, rgTipoLayoutReal, rgTipoLayoutUnb,
          rgTipoLayoutCtb, rgTipoLayoutItau, rgTipoLayoutSantander, rgTipoLayoutBradesco, RdGTipoLayoutSicoob,
          RdGTipoLayoutTributosSicoob, rgTipoLayoutSantanderCtaTriComCodigoBarra,
          rgTipoLayoutBradescoCtaTriComCodigoBarra})
        g->SetItemIndex(0);
    // Stores the launch-form code for Banco do Brasil first, so that the layout computed next
    // already reads it.
    SetaModalidadeBrasil();
    MostraCamposModalidade();
    // The pages whose own handlers set the states of the stored launch form.
    if (bancoModalidade() == 237 && leiaute_pagfor != kCnab240)
        abrePaginaBradesco();
    else if (bancoModalidade() == 399)
        abrePaginaHSBC();

    // Filled before limpaPix runs, so a new row with form 45 does not keep the supplier's account
    // that was just copied into it.
    if (modalidade().State() == db::DataSetState::Insert)
        preencheContaDoFornecedor();
    limpaPix();
    const db::Field& favorecido = m_contexto.Titulo().FieldByName(QStringLiteral("CODIGO_FAVORECIDO"));
    // Once the payable has a valid favoured party, the button that updates the supplier's record
    // is switched off.
    B_AtualizaCadForn->setEnabled(favorecido.IsNull() || !favorecido.AsChave().valida());

    // Comes after the layout so that nothing above can enable a control again. It also undoes the
    // B_Novo enabled at the start of this method.
    if (m_contexto.v_nota_entrada_fechado) {
        xelpa::HabilitaControles(PageControl1, false);
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit2, SpeedButton6, SpeedButton7, B_Novo,
                                                          B_Grava, B_AtualizaCadForn, B_Leitor})
            w->setEnabled(false);
    }
    if (!favorecido.IsNull() && favorecido.AsChave().valor() > 0)
        travaContaDoFavorecido();
    // Taken at the end, when the fills and clearings above have settled the bank.
    NovoCodBanco = campo("CODIGO_BANCO_FORNECEDOR").AsInteger();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::preencheContaDoFornecedor() {
    // Each empty account column of a new row from the payable's supplier, each on its own.
    const QVariant fornecedor = m_contexto.Titulo().FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value();
    // The left name is the modality row's column and the right one the supplier's. They differ for
    // four of the five, so the pairs must be kept together.
    const std::pair<const char*, const char*> colunas[] = {
        {"CODIGO_BANCO_FORNECEDOR", "CODIGO_BANCO"},
        {"CONTA_CORRENTE_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR"},
        {"DIGITO_CONTA_FORNECEDOR", "DIGITO_CONTA_CORRENTE"},
        {"CODIGO_AGENCIA_FORNECEDOR", "CODIGO_AGENCIA"},
        {"DIGITO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA"}};
    for (const auto& [coluna, doFornecedor] : colunas) {
        db::Field& f = campo(coluna);
        // An empty text counts as missing, like a null, while a value already in the row is kept.
        if (!f.IsNull() && !f.AsString().isEmpty())
            continue;
        // Each lookup has its own try: a failure leaves that column empty and the loop goes on to
        // the next.
        try {
            const QVariant valor =
                xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), QLatin1String(doFornecedor),
                                  QStringLiteral("CODIGO_FORNECEDOR"), {}, fornecedor);
            if (!db::IsNull(valor))
                f.SetValue(valor);
        } catch (const core::Exception&) {
        }
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::limpaPix() {
    // A PIX transfer goes by key and a QR-code payment by its code: neither by account.
    const QString forma = campo("MODALIDADE_PAGAMENTO").AsString();
    const bool transferencia = forma == QLatin1String("45");
    // A QR-code payment is cleared only in a stored row, whereas a transfer is cleared in new rows
    // too. A new row with form 47 thus keeps the account columns filled before.
    const bool qrcode = forma == QLatin1String("47") && modalidade().State() == db::DataSetState::Edit;
    if (!(transferencia || qrcode) || !emEdicao())
        return;
    for (const char* c :
         {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR",
          "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
        campo(c).Clear();
    // Each form drops the data of the other: 45 loses the QR code and keeps its key, and 47 loses
    // the key with its type and keeps the code.
    if (transferencia) {
        campo("PIX_QRCODE").Clear();
    } else {
        campo("TIPO_CHAVE").Clear();
        campo("CHAVE_PIX").Clear();
    }
}

// When the payable names a favoured party, the account columns can no longer be typed or searched.
// The edits are found by column name, so the lock reaches all bank pages at once, including those
// not on view.
void TF_Titulo_Pagar_Detalhe_Modalidade::travaContaDoFavorecido() {
    for (QWidget* b : std::initializer_list<QWidget*>{SpeedButton29, SpeedButton2, SpeedButton8, psqBancoBB1,
                                                      psqBancoReal1, psqBancoUnb1, psqBancoCtb1,
                                                      psqBancoItau1, psqBancoSantander1, psqBancoBradesco})
        b->setEnabled(false);
    // Upper-case names, because each edit's column is converted to upper case before the
    // comparison.
    static const QSet<QString> daConta{
        QStringLiteral("CODIGO_BANCO_FORNECEDOR"),   QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"),
        QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("DIGITO_CONTA_FORNECEDOR"),
        QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"),   QStringLiteral("CONTA_CORRENTE_FORNECEDOR"),
        QStringLiteral("CNPJ_CPF_FAVORECIDO")};
    const QList<ui::DBEdit*> edits = findChildren<ui::DBEdit*>();
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        ui::DBEdit* e = *it;
        if (daConta.contains(e->DataField().toUpper()))
            e->SetReadOnly(true);
        // Tested after the lock, so the grey background goes to the edits just locked and to those
        // that were read-only already.
        if (e->isReadOnly()) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Button));
            e->setPalette(p);
        }
    }
    for (ui::DBRadioGroup* g : findChildren<ui::DBRadioGroup*>())
        if (g->DataField().compare(QLatin1String("TIPO_PESSOA_FAVORECIDO"), Qt::CaseInsensitive) == 0)
            g->SetReadOnly(true);
}

// ------------------------------------------------------------------ the save

void TF_Titulo_Pagar_Detalhe_Modalidade::Grava() {
    // These checks concern bank 41 alone; the other banks go straight to the base save.
    if (bancoModalidade() == 41) {
        const QString titulo = QStringLiteral(".:: Opção Não Disponível ::.");
        // Only the PIX transfer launch form itself ("45") goes by PIX.
        const bool transferenciaPix = campo("MODALIDADE_PAGAMENTO").AsString() == QLatin1String("45");
        // Index 2 of the clearing group is PIX. The rule works one way: PIX needs form 45, but
        // form 45 with another clearing choice is not stopped here.
        if (rgpBanrisulCamaraCompensacao->ItemIndex() == 2 && !transferenciaPix) {
            ui::MessageBox(QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = "
                                          "\"Transferências via PIX\""),
                           titulo, ui::MB_ICONINFORMATION);
            ui::Abort();
        }
        if (transferenciaPix) {
            const int tipo = ckb_Banrisul_tipo_chave_pix->ItemIndex();
            if (tipo < 0) {
                ui::MessageBox(
                    QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é "
                                   "obrigatório o campo \"Tipo PIX\" prenchido! Por favor verifique"),
                    titulo, ui::MB_ICONINFORMATION);
                ui::Abort();
            }
            // The first four key types, 0 to 3, need a key that is not just blanks. Later items
            // pass without one.
            if (tipo <= 3 && edt_Banrisul_chave_pix->toPlainText().trimmed().isEmpty()) {
                ui::MessageBox(
                    QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é "
                                   "obrigatório o campo \"CHAVE PIX\" prenchido! Por favor verifique"),
                    titulo, ui::MB_ICONINFORMATION);
                ui::Abort();
            }
        }
    }
    TF_DetailGrid2::Grava();
}

// Shared by the save and the update of the supplier's record. The key is judged as typed, and an
// empty answer from RecusaChave means it was accepted.
void TF_Titulo_Pagar_Detalhe_Modalidade::checaChaveDaLinha() {
    db::Field& chave = campo("CHAVE_PIX");
    const QString recusa = RecusaChave(campo("TIPO_CHAVE").AsString(), chave.AsString());
    if (!recusa.isEmpty()) {
        ui::MessageDlg(recusa, ui::mtError, ui::mbOK);
        ui::Abort();
    }
    const QString maiusculas = chave.AsString().toUpper();
    // Stored in capitals only when that changes the text, so checking a key that is already in
    // capitals does not mark the row as changed.
    if (emEdicao() && !chave.IsNull() && maiusculas != chave.AsString())
        chave.SetAsString(maiusculas);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_GravaClick() {
    // What is being typed reaches the row first.
    ExecutaOnExit();
    // Unlike the checks in Grava, this one holds for every bank. It comes after the exit handlers,
    // so it sees the key just typed.
    if (campo("MODALIDADE_PAGAMENTO").AsString() == QLatin1String("45"))
        checaChaveDaLinha();
    TF_DetailGrid2::B_GravaClick();
}

// ------------------------------------------------------------------ the supplier's bank data

void TF_Titulo_Pagar_Detalhe_Modalidade::AtualizaContaFornecedor() {
    // The supplier and bank go as raw values, while agency, account and digits go as text.
    ContaFornecedor dados;
    dados.codigoFornecedor = m_contexto.Titulo().FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value();
    dados.banco = campo("CODIGO_BANCO_FORNECEDOR").Value();
    dados.agencia = campo("CODIGO_AGENCIA_FORNECEDOR").AsString();
    dados.digitoAgencia = campo("DIGITO_AGENCIA_FORNECEDOR").AsString();
    dados.conta = campo("CONTA_CORRENTE_FORNECEDOR").AsString();
    dados.digitoConta = campo("DIGITO_CONTA_FORNECEDOR").AsString();
    // The qualified name reaches the free function; unqualified, the call would find this method,
    // which takes no argument. The message appears only when at least one record was updated.
    if (banking::AtualizaContaFornecedor(dados) > 0)
        ui::MessageDlg(QStringLiteral("Dados atualizados!"), ui::mtWarning, ui::mbOK);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick() {
    if (ui::MessageDlg(QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e "
                                      "conta-corrente no cadastro do fornecedor?"),
                       ui::mtInformation, ui::mbYesNo) != ui::mrYes)
        return;
    // The right is the database's (the routine checks it again); told before anything is tried.
    if (!xelpa::AbreConsulta(QStringLiteral("SELECT xelpa_mat.permite_alterar_conta_fornecedor() PERMITE"))
             ->FieldByName(QStringLiteral("PERMITE"))
             .AsBoolean()) {
        ui::MessageDlg(QStringLiteral("Usuário sem permissão para alterar a conta corrente ou a chave PIX "
                                      "do fornecedor!"),
                       ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    try {
        // A payment by PIX key updates the supplier's key and key type, and any other updates the
        // bank, agency and account. EscritaPixFornecedor decides from the bank and the launch
        // form.
        if (EscritaPixFornecedor(bancoModalidade(), campo("MODALIDADE_PAGAMENTO").AsString())) {
            checaChaveDaLinha();
            ContaFornecedor dados;
            dados.codigoFornecedor =
                m_contexto.Titulo().FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value();
            // Marks the data as a PIX update; the account fields are left unset in this branch.
            dados.pix = true;
            dados.tipoChave = campo("TIPO_CHAVE").AsString();
            dados.chavePix = campo("CHAVE_PIX").AsString();
            banking::AtualizaContaFornecedor(dados);
        } else {
            AtualizaContaFornecedor();
        }
    } catch (const core::Exception&) {
        // A failure in either branch ends in the same message, without the cause.
        ui::MessageDlg(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"),
                       ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
}

} // namespace banking
