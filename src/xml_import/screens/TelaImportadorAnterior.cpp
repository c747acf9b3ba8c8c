/*
 * Connects the controls of the older importer screens to an ImportadorAnterior, which holds the
 * rules, while the rows live in this class. The constructor builds the importer and the data
 * sources; ligaTela then finds the controls by name and wires them, and colunasItens fills the
 * item grid and attaches its rules. On show, CarregaCabecalho has the importer load the header and
 * copies the result into the labels and dates. From there clicks and focus exits go down to the
 * importer, and its callbacks come back to refresh the memo, the columns or the focus.
 */
#include "xml_import/screens/TelaImportadorAnterior.h"

#include "framework/ColunasGrade.h"
#include "framework/EntryGridBase.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_Preview.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TNumEdit.h"
#include "xml_import/newest/DanfeXml.h"
#include "xml_import/older/GradeItensAnterior.h"
#include "xml_import/screens/ColunaComBotao.h"
#include "xml_import/shared/PesquisasXml.h"
#include "xml_import/shared/RelatorioDivergencia.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace xelpa {
namespace {

// Both the name and the type must match. A mismatch raises here, while the screen is being built,
// instead of leaving a null pointer for a later handler to use.
template <typename T> T* Controle(QWidget* tela, const char* nome) {
    T* c = tela->findChild<T*>(QLatin1String(nome));
    if (!c)
        throw core::Exception(QStringLiteral("A tela não tem o controle %1.").arg(QLatin1String(nome)));
    return c;
}

// F3 in the category edit clicks its search button.
class TeclaF3Anterior : public QObject {
public:
    // Being a child of the edit, the filter is destroyed with it. The button is held as a plain
    // pointer, so it has to stay alive as long as the edit can receive keys.
    TeclaF3Anterior(QWidget* edit, QPushButton* botao)
        : QObject(edit)
        , m_botao(botao) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3 &&
            m_botao->isEnabled()) {
            // The click runs the button's own handler, so key and mouse share one path. With the
            // button disabled this branch is skipped and F3 gets its ordinary handling.
            m_botao->click();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QPushButton* m_botao;
};

} // namespace

TelaImportadorAnterior::TelaImportadorAnterior(xml_import::Geracao geracao, QWidget* parent,
                                               xml_import::FonteImportacao* fonte,
                                               xml_import::FonteAnterior* fonteAnterior)
    : TF_DetailGrid5(parent)
    , m_linhas(geracao) {
    // A source given by the caller is used as it is and stays the caller's, so it must outlive the
    // screen. Without one, the screen creates an SQL source and keeps it in a member.
    if (!fonte) {
        m_fonteSql = std::make_unique<xml_import::FonteSql>();
        fonte = m_fonteSql.get();
    }
    if (!fonteAnterior) {
        m_fonteSqlAnterior = std::make_unique<xml_import::FonteSqlAnterior>();
        fonteAnterior = m_fonteSqlAnterior.get();
    }
    // The importer is built on references to the sources and to m_linhas. Those members are
    // declared before m_importador in the class and so are destroyed after it; keep that order
    // when adding or moving members.
    m_importador = std::make_unique<xml_import::ImportadorAnterior>(*fonte, *fonteAnterior, m_linhas, this);
    xml_import::ImportadorAnterior& imp = *m_importador;
    imp.escolhe = xml_import::EscolheNaPesquisa;
    imp.Ordens().escolhe = [](const xml_import::PesquisaXml& p) {
        return PesquisaGlobal(p.sql, p.valores, p.resultado, p.porPalavra, p.largura);
    };
    imp.Ordens().aoMudarMemo = [this] {
        mostraMemo();
    };
    // Made in the constructor so that these named sources already exist when ligaTela calls
    // BindDataControls. Each is a child of the screen, which deletes it.
    for (auto [ds, nome] : {std::pair<db::DataSet*, const char*>{&m_linhas.RxMemoryData, "DS_RxMemoryData"},
                            {&m_linhas.RxMTitulos, "DS_RxMTitulos"},
                            {&m_linhas.RxMemoryDocRelacionados, "DS_RxMemoryDocRelacionados"},
                            {&m_linhas.RxMDistribuicaoCusto, "DS_RxMDistribuicaoCusto"},
                            {&imp.Ordens().qryItensCompra(), "DS_qryItensCompra"}})
        (new db::DataSource(this, ds))->setObjectName(QLatin1String(nome));
}

TelaImportadorAnterior::~TelaImportadorAnterior() {
    // The edits lose their focus while the screen goes, after the importer has gone.
    for (QWidget* w : findChildren<QWidget*>())
        QObject::disconnect(w, nullptr, this, nullptr);
    // Empty unless the screen was published through publicaInstancia.
    if (m_limpaInstancia)
        m_limpaInstancia();
}

// The minimum date stands for "no date", so that one day cannot be told from an empty edit.
// Handlers that pass a date on test this first.
bool TelaImportadorAnterior::DataVazia(const QDateEdit* e) {
    return e->date() == e->minimumDate();
}

void TelaImportadorAnterior::LimpaData(QDateEdit* e) {
    // The edit shows its blank special text at its minimum date: its empty value.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(e->minimumDate());
}

// Called once the Designer controls exist. The lookups come first because all the wiring below
// uses the pointers they set; a missing control raises before any handler is connected.
void TelaImportadorAnterior::ligaTela() {
    L_Remetente = Controle<QLabel>(this, "L_Remetente");
    L_Documento = Controle<QLabel>(this, "L_Documento");
    L_Valor = Controle<QLabel>(this, "L_Valor");
    lblCategoria = Controle<QLabel>(this, "lblCategoria");
    Label2 = Controle<QLabel>(this, "Label2");
    edt_DataEmi = Controle<QDateEdit>(this, "edt_DataEmi");
    edt_Data = Controle<QDateEdit>(this, "edt_Data");
    edt_CategoriaEntrada = Controle<ui::TNumEdit>(this, "edt_CategoriaEntrada");
    b_Pesquisa = Controle<QPushButton>(this, "b_Pesquisa");
    btnPreview = Controle<QPushButton>(this, "btnPreview");
    B_OrdemCompra = Controle<QPushButton>(this, "B_OrdemCompra");
    B_LimpaOC = Controle<QPushButton>(this, "B_LimpaOC");
    sbInserirTitulo = Controle<QPushButton>(this, "sbInserirTitulo");
    sbExcluirTitulo = Controle<QPushButton>(this, "sbExcluirTitulo");
    Memo_OrdemCompra = Controle<QPlainTextEdit>(this, "Memo_OrdemCompra");
    pTituloPagar = Controle<QWidget>(this, "pTituloPagar");
    grpTituloPagar = Controle<QGroupBox>(this, "grpTituloPagar");
    grpDocReferenciados = Controle<QGroupBox>(this, "grpDocReferenciados");
    cxGrid1 = Controle<ui::DBGrid>(this, "cxGrid1");
    cxGrid2 = Controle<ui::DBGrid>(this, "cxGrid2");
    cxGrid3 = Controle<ui::DBGrid>(this, "cxGrid3");
    ui::BindDataControls(this);

    // The base form's New button is reused for the divergence report that B_NovoClick previews,
    // and it starts hidden.
    B_Novo->setText(QStringLiteral("&Imprimir Divergencias"));
    B_Novo->setVisible(false);
    // The save comes with the item mapping; until then nothing is imported from here.
    B_Grava->setEnabled(false);
    edt_CategoriaEntrada->SetDecimals(0);
    for (QDateEdit* e : {edt_Data, edt_DataEmi}) {
        LimpaData(e);
        ui::TypeDates(e);
    }

    ColunasGrade(*cxGrid2, {{"Fornecedor", "Fornecedor", 75, "", false},
                            {"RazaoSocial", "Razão Social", 200},
                            {"NumeroDuplicata", "Duplicata", 80},
                            {"DataVencimento", "Data Vencimento", 100, "dd/mm/yyyy", false},
                            Somada({"Valor", "Valor", 100, "###,###,###,##0.00", false})});
    // The payable's supplier: its search at the end of the cell, F3 the same.
    cxGrid2->setItemDelegateForColumn(cxGrid2->ColumnByField(QStringLiteral("Fornecedor")),
                                      new ColunaComBotao(cxGrid2, [this](const QModelIndex&, bool) {
                                          // The cell and the F3 flag are ignored, as the
                                          // importer's call takes neither. No callback is given
                                          // for typed text, so a supplier typed here is just
                                          // written to the cell.
                                          m_importador->BotaoFornecedorTitulo();
                                      }));
    menuDaGrade(cxGrid2, sbInserirTitulo, sbExcluirTitulo);
    ui::Connect(sbInserirTitulo, &QPushButton::clicked, this, [this] { sbInserirTituloClick(); });
    ui::Connect(sbExcluirTitulo, &QPushButton::clicked, this,
                [this] { m_importador->sbExcluirTituloClick(); });
    ColunasGrade(*cxGrid3, {{"Nota", "Nota", 70},
                            {"serie", "Série", 40},
                            {"DataEmissao", "Data Emissão", 85},
                            {"especie", "Espécie", 55},
                            {"chaveacesso", "Chave Acesso", 360},
                            {"Mod", "Modelo", 50},
                            {"Valor", "Valor", 80}});

    // The pointer need not be kept: the edit owns the filter.
    new TeclaF3Anterior(edt_CategoriaEntrada, b_Pesquisa);
    ui::Connect(b_Pesquisa, &QPushButton::clicked, this, [this] { b_PesquisaClick(); });
    // Qt emits editingFinished on Enter as well as on losing the focus, so the exit handler can
    // run more than once for the same category.
    ui::Connect(edt_CategoriaEntrada, &QLineEdit::editingFinished, this,
                [this] { edt_CategoriaEntradaExit(); });
    ui::Connect(B_OrdemCompra, &QPushButton::clicked, this, [this] { B_OrdemCompraClick(); });
    ui::Connect(B_LimpaOC, &QPushButton::clicked, this, [this] { B_LimpaOCClick(); });
    ui::Connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    FirstTabField = edt_DataEmi;
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The actions press the buttons instead of calling the importer. QAbstractButton::click does
// nothing on a disabled button, so when aplicaTitulos disables the payables' buttons the menu
// entries stop working too, without being disabled themselves.
void TelaImportadorAnterior::menuDaGrade(ui::DBGrid* grade, QPushButton* inclui, QPushButton* exclui) {
    auto* menu = new QMenu(grade);
    // No keys of their own: Insert is the form's "&Novo".
    QAction* adiciona = menu->addAction(QStringLiteral("&Adiciona"));
    QAction* remove = menu->addAction(QStringLiteral("&Exclui"));
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is in viewport coordinates, hence the mapping through the viewport and
    // not through the grid.
    ui::Connect(grade, &QWidget::customContextMenuRequested, menu,
                [menu, grade](const QPoint& p) { menu->popup(grade->viewport()->mapToGlobal(p)); });
    ui::Connect(adiciona, &QAction::triggered, inclui, [inclui] { inclui->click(); });
    ui::Connect(remove, &QAction::triggered, exclui, [exclui] { exclui->click(); });
}

// Runs at the end of colunasItens, because the delegates are set column by column and the columns
// must already be there.
void TelaImportadorAnterior::ligaGradeItens() {
    xml_import::ImportadorAnterior& imp = *m_importador;
    xml_import::GradeItensAnterior& regras = imp.Itens();
    // Both callbacks end in virtual methods that are empty in this class, so a screen without such
    // a display need not override them.
    regras.aoMudarColunas = [this] {
        aplicaColunas();
    };
    regras.aoMudarDistribuicao = [this] {
        mostraDistribuicao();
    };
    // The category keeps the focus after its refusal; a failed rule closes the screen, once the
    // dialogs are gone.
    imp.aoRecusarCategoria = [this] {
        // The timer has the screen as its context: if the screen is destroyed before the shot is
        // due, Qt drops it and the lambda never touches a dead object.
        QTimer::singleShot(0, this, [this] { edt_CategoriaEntrada->setFocus(); });
    };
    imp.aoFechar = [this] {
        QTimer::singleShot(0, this, [this] { ui::Run([this] { B_SairClick(); }); });
    };
    ui::DBGrid* itens = cxGrid1;
    // One delegate serves all the button columns, which is why its callbacks look the field up
    // from the cell's column. The grid is its parent and deletes it; setting a delegate on a
    // column does not pass ownership.
    auto* botoes = new ColunaComBotao(
        itens,
        [this](const QModelIndex& cell, bool f3) {
            const QString campo = cxGrid1->Column(cell.column()).fieldName;
            xml_import::GradeItensAnterior& r = m_importador->Itens();
            // The rules have separate entries for the key and the button, so the flag decides
            // here, unlike in the payables' grid, where both do the same.
            if (f3)
                r.TeclaF3(campo);
            else
                r.BotaoDaColuna(campo);
        },
        // A product typed into the grid: the second generation resolves every row again, once the
        // edit has ended.
        [this](const QModelIndex& cell, const QString& texto) {
            // Other columns of this delegate need no new resolving when typed into. Clearing the
            // product, or leaving just spaces, starts none either.
            if (cxGrid1->Column(cell.column()).fieldName == QLatin1String("ProdutoPara") &&
                !texto.trimmed().isEmpty())
                QTimer::singleShot(0, this,
                                   [this] { ui::Run([this] { m_importador->Itens().MaterialDigitado(); }); });
        });
    // Columns the rules do not mark keep the grid's own editor.
    for (int c = 0; c < itens->ColumnCount(); ++c)
        if (xml_import::GradeItensXml::TemBotao(itens->Column(c).fieldName))
            itens->setItemDelegateForColumn(c, botoes);
}

// The table below holds 30 columns, 9 of them marked as the second generation's. With `segunda`
// false the grid therefore gets 21, in the same relative order.
void TelaImportadorAnterior::colunasItens(bool segunda) {
    using ui::SummaryKind;
    ui::DBGrid& itens = *cxGrid1;
    // The order fixes the band numbers used in the table: Itens is 0 and PIS/COFINS is 5, so
    // CfopPara, with 2, falls under CFOP. A band inserted in the middle would shift the later
    // numbers, and the table would have to follow.
    for (const char* banda : {"Itens", "Material", "CFOP", "ICMS", "IPI", "PIS/COFINS"})
        itens.AddBand(QString::fromUtf8(banda));
    // Each column with its band; the second generation's own columns marked.
    const struct {
        ColunaGrade coluna;
        // True for a column that the first generation leaves out.
        bool segunda;
    } colunas[] = {
        {{"ProdutoDe", "Código", 90, "", true, true, SummaryKind::None, "", 0}, false},
        {{"ProdutoDescricao", "Descrição", 220, "", true, true, SummaryKind::None, "", 0}, false},
        {{"ProdutoQtde", "Qtde", 75, "", true, true, SummaryKind::None, "", 0}, false},
        {{"UnidadeMedida", "Und", 40, "", true, true, SummaryKind::None, "", 0}, false},
        {{"ProdutoUnitario", "Unitário", 85, "", true, true, SummaryKind::None, "", 0}, false},
        {{"ProdutoValor", "Valor", 90, "", true, true, SummaryKind::None, "", 0}, false},
        {{"ProdutoValorLiquido", "Valor Líquido", 95, "", true, true, SummaryKind::None, "", 0}, true},
        {{"ProdutoPara", "Código", 70, "", false, true, SummaryKind::None, "", 1}, false},
        {{"DescricaoProdutoPara", "Descrição", 200, "", true, true, SummaryKind::None, "", 1}, false},
        {{"UnidadeMaterial", "Und", 50, "", false, true, SummaryKind::None, "", 1}, false},
        {{"QuantidadeCompra", "Qtde Compra", 90, "", true, true, SummaryKind::None, "", 1}, true},
        {{"UnidadeEstoque", "Und Estoque", 75, "", true, true, SummaryKind::None, "", 1}, true},
        {{"FatorConversao", "Fator", 70, ",0.0000", false, true, SummaryKind::None, "", 1}, false},
        {{"QuantidadeConvertida", "Qtde Convertida", 100, "", true, true, SummaryKind::None, "", 1}, false},
        {{"AplicacaoDireta", "Ap.D", 40, "", true, true, SummaryKind::None, "", 1}, false},
        {{"CodigoAlmoxarifado", "Almox", 60, "", false, true, SummaryKind::None, "", 1}, false},
        {{"AgruparMaterial", "Agrupar Qtde*", 85, "", false, true, SummaryKind::None, "", 1, true}, true},
        {{"CfopDe", "DE", 45, "", true, true, SummaryKind::None, "", 2}, false},
        {{"CfopPara", "PARA", 60, "", false, true, SummaryKind::None, "", 2}, false},
        {{"IcmsDe", "DE", 45, "", true, true, SummaryKind::None, "", 3}, false},
        {{"IcmsPara", "PARA", 60, "", false, true, SummaryKind::None, "", 3}, false},
        {{"AliquotaIcms", "Alíq.", 50, ",0.00", false, true, SummaryKind::None, "", 3}, true},
        {{"ReducaoIcms", "% Redução", 70, ",0.00", false, true, SummaryKind::None, "", 3}, true},
        {{"IpiDe", "DE", 45, "", true, true, SummaryKind::None, "", 4}, false},
        {{"IpiPara", "PARA", 60, "", false, true, SummaryKind::None, "", 4}, false},
        {{"AliquotaIPI", "Alíq.", 50, ",0.00", false, true, SummaryKind::None, "", 4}, true},
        {{"CofinsDe", "DE", 45, "", true, true, SummaryKind::None, "", 5}, false},
        {{"CofinsPara", "PARA", 60, "", false, true, SummaryKind::None, "", 5}, false},
        {{"AliquotaPis", "Alíq.PIS", 65, ",0.0000", false, true, SummaryKind::None, "", 5}, true},
        {{"AliquotaCofins", "Alíq.COF", 65, ",0.0000", false, true, SummaryKind::None, "", 5}, true},
    };
    for (const auto& c : colunas)
        if (segunda || !c.segunda)
            ColunasGrade(itens, {c.coluna});
    // Kept last: it walks the columns just added.
    ligaGradeItens();
}

void TelaImportadorAnterior::ExecutaWS(const QByteArray& xml, const QString& especie) {
    m_importador->ExecutaWS(xml, especie);
}

// The base shows itself first, then the screen's own preparation runs, and the load comes last,
// since it fills controls that the preparation may have changed.
void TelaImportadorAnterior::FormShow() {
    TF_DetailGrid5::FormShow();
    antesDoCabecalho();
    CarregaCabecalho();
}

// Can run again on an open screen: it clears the category and sets visibility from the document's
// kind each time instead of assuming a fresh form.
void TelaImportadorAnterior::CarregaCabecalho() {
    xml_import::ImportadorAnterior& imp = *m_importador;
    // Without a bound document this is false, so the screen takes the layout used for a CT-e:
    // payables and referenced documents shown, purchase orders and DANFE hidden.
    const bool nfe = imp.Documento() && imp.Documento()->Tipo() == xml_import::TipoXml::NFe;
    edt_CategoriaEntrada->clear();
    areaItens()->setFixedHeight(alturaItens(nfe));
    pTituloPagar->setVisible(!nfe);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label2, Memo_OrdemCompra, B_OrdemCompra, btnPreview, B_LimpaOC})
        w->setVisible(nfe);
    grpDocReferenciados->setVisible(!nfe);
    // This call has to precede the reads below, which take the party, the header and the issue
    // date from the importer.
    imp.CarregaDadosNotaFiscal();

    L_Remetente->setText(imp.Parte().nome);
    L_Documento->setText(imp.Cabecalho().numeroNota);
    // The total as the clerk reads money.
    L_Valor->setText(text::FormatFloat(QStringLiteral(",0.00"), imp.Cabecalho().valorTotal));
    // A date read from the document fills the edit and locks it. When none was read, the edit
    // stays open for the clerk, and the typed date reaches the importer at the category exit.
    const QDate emissao = imp.DataEmissaoLida();
    if (emissao.isValid())
        edt_DataEmi->setDate(emissao);
    edt_DataEmi->setEnabled(!emissao.isValid());
    // Applied after the load, and again after a category exit, so that the controls match the
    // importer's current permission.
    aplicaTitulos();
    depoisDoCabecalho();
}

void TelaImportadorAnterior::aplicaTitulos() {
    const bool editaveis = m_importador->permiteEditarTitulos;
    sbInserirTitulo->setEnabled(editaveis);
    sbExcluirTitulo->setEnabled(editaveis);
    cxGrid2->SetReadOnly(!editaveis);
}

void TelaImportadorAnterior::sbInserirTituloClick() {
    // On a false return the focus and the selected column stay where they were.
    if (!m_importador->sbInserirTituloClick())
        return;
    cxGrid2->setFocus();
    cxGrid2->SetSelectedColumn(cxGrid2->ColumnByField(QStringLiteral("Fornecedor")));
}

// Runs through the aoMudarMemo callback and rewrites the whole text from the importer's list, so
// anything put straight into the memo would be lost at the next change.
void TelaImportadorAnterior::mostraMemo() {
    Memo_OrdemCompra->setPlainText(m_importador->Ordens().Memo_OrdemCompra().join(u'\n'));
}

void TelaImportadorAnterior::B_OrdemCompraClick() {
    // An empty edit is sent as a null QDate; otherwise the edit's minimum date would pass for a
    // date the clerk had entered.
    m_importador->Ordens().B_OrdemCompraClick(DataVazia(edt_Data) ? QDate() : edt_Data->date());
}

void TelaImportadorAnterior::B_LimpaOCClick() {
    m_importador->Ordens().B_LimpaOCClick();
}

void TelaImportadorAnterior::btnPreviewClick() {
    // The document manager of the import's company, unless the creator handed one over.
    xml_import::PreviaDanfe previa(
        gerenciadorDanfe ? gerenciadorDanfe()
                         : xml_import::GerenciadorDanfe::Do(
                               xml_import::DanfeXml::GerenciadorDaEmpresa(m_importador->CodigoEmpresa)));
    // Replaced only when a function was given, which leaves the preview's own way of opening in
    // place otherwise.
    if (abrePdf)
        previa.abre = abrePdf;
    // Lets repaints and timers run while the preview waits. User input is held back, not
    // discarded, so a click made meanwhile cannot start another handler in the middle of this one.
    previa.aoEsperar = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    previa.Mostra(m_importador->nChaveAcesso);
}

void TelaImportadorAnterior::b_PesquisaClick() {
    const QVariant categoria = xml_import::EscolheNaPesquisa(xml_import::PesquisaCategoriasEntrada());
    // A null choice leaves the category and everything derived from it as they were.
    if (db::IsNull(categoria))
        return;
    edt_CategoriaEntrada->setText(categoria.toString());
    // Called directly because setText does not emit editingFinished; without it the picked
    // category would be shown but not processed.
    edt_CategoriaEntradaExit();
}

void TelaImportadorAnterior::edt_CategoriaEntradaExit() {
    // What the exit leaves is shown also when it stopped.
    const auto mostra = qScopeGuard([this] {
        // The guard runs this block on a normal return and while an exception unwinds, so a
        // refusal raised by SaidaCategoria still refreshes the description and the payables.
        // Nothing in it may throw: it runs inside a destructor, where an escaping exception ends
        // the program.
        lblCategoria->setText(m_importador->DescricaoCategoria);
        aplicaTitulos();
        depoisDaCategoria();
    });
    // The mapping looks the entry tax rules up by the dates the clerk gave.
    m_importador->dataEntrada = DataVazia(edt_Data) ? QDate() : edt_Data->date();
    // The two dates differ when empty: the entry date is overwritten with a null date, while the
    // importer keeps the issue date it already has.
    if (!DataVazia(edt_DataEmi))
        m_importador->dataEmissao = edt_DataEmi->date();
    // Comes after both dates are set, since the rules it starts read them from the importer.
    m_importador->SaidaCategoria(xml_import::ChaveDoCampo(edt_CategoriaEntrada->Value()));
}

// The company is the one the importer was given, and the day is taken from the clock at the click,
// not from the date edits.
void TelaImportadorAnterior::B_NovoClick() {
    // The day's divergences of the import company, previewed; the preview is released after an error.
    xml_import::RelatorioDivergencia r(m_importador->CodigoEmpresa, QDate::currentDate());
    Preview(r.Relatorio());
}

void TelaImportadorAnterior::B_GravaClick() {
    // The save arrives with the item mapping.
}

} // namespace xelpa
