/*
 * Lists advance titles from the caller's data set in a grid and hands the ones the clerk selects
 * to the importer. The grid is bound in the constructor, the order column is settled when the form
 * is shown, and the button turns the selected rows into title keys. Grid and methods share the
 * data set's one cursor, so each walk here moves it; the data set must outlive the form.
 */
#include "xml_import/screens/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"

#include "framework/ColunasGrade.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "xml_import/newest/ImportadorXml.h"

#include <QItemSelectionModel>
#include <QToolButton>

namespace xelpa {

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(
    xml_import::ImportadorXml& importador, db::DataSet& titulos, QWidget* parent)
    : TF_Single_Form(parent)
    , DS_Titulo_Adiantamento(new db::DataSource(this, &titulos))
    , m_importador(importador)
    , m_titulos(titulos) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3"));
    setWindowTitle(QStringLiteral("Titulo Adiantamento"));
    DS_Titulo_Adiantamento->setObjectName(QStringLiteral("DS_Titulo_Adiantamento"));
    SetupToolBar(static_cast<Ui::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3_Barra&>(*this));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3&>(*this));
    ui::BindDataControls(this);
    // The order of these columns matters: FormShow addresses OC by its position, 3 counting from
    // zero.
    ColunasGrade(*DBGrid1, {
                               {"CODIGO_EMPRESA", "Empresa", 55},
                               {"DATA_EMISSAO", "Data Emissão", 80, "dd/mm/yyyy"},
                               {"NUMERO_TITULO", "Número Título", 90},
                               {"OC", "Ordem Compra", 90},
                               {"DESCRICAO_ORIGEM", "Origem", 80},
                               {"DATA_VENCIMENTO", "Vencimento", 80, "dd/mm/yyyy"},
                               {"VALOR", "Valor Título", 90, ",0.00"},
                               {"VALOR_ABERTO", "Valor Aberto", 90, ",0.00"},
                               {"RESSARCIMENTO_ABERTO", "Ressarcimento em Aberto", 90, ",0.00"},
                               {"DATA_BAIXA", "Data Liquidação", 80, "dd/mm/yyyy"},
                               {"CODIGO_FORNECEDOR", "Fornecedor", 70},
                               {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social", 220},
                           });
    DBGrid1->SetRowSelect(true);
    // Several rows can be picked at once, which is why Selecionados returns a set.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui::Connect(btnAdicionaVencimento, &QToolButton::clicked, this, [this] { btnAdicionaVencimentoClick(); });
    resize(1100, 400);
}

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::~TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3() = default;

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::FormShow() {
    TF_Single_Form::FormShow();
    // The order column only when some advance has an order.
    bool comOrdem = false;
    // Without an OC field the column stays hidden; blanks alone do not count as an order, and the
    // first real one ends the walk.
    if (m_titulos.FindField(QStringLiteral("OC")))
        for (m_titulos.First(); !m_titulos.Eof() && !comOrdem; m_titulos.Next())
            comOrdem = !m_titulos.FieldByName(QStringLiteral("OC")).AsString().trimmed().isEmpty();
    DBGrid1->SetColumnVisible(3, comOrdem);
    // The walk above left the cursor further down, so it goes back to the first title.
    m_titulos.First();
}

// Matches grid row numbers to positions in the data set, so both must run in the same order: with
// rows 0 and 2 selected, the first and third keys are returned. No selection gives an empty set,
// and the cursor ends past the last row.
std::set<core::Chave> TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::Selecionados() {
    std::set<int> linhas;
    // Row numbers are copied before the walk below moves the cursor of the bound data set.
    if (QItemSelectionModel* s = DBGrid1->selectionModel())
        for (const QModelIndex& i : s->selectedRows())
            linhas.insert(i.row());
    std::set<core::Chave> r;
    int linha = 0;
    for (m_titulos.First(); !m_titulos.Eof(); m_titulos.Next(), ++linha)
        if (linhas.count(linha))
            r.insert(m_titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsChave());
    return r;
}

// An empty selection is passed on too, leaving the answer to the importer.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3::btnAdicionaVencimentoClick() {
    const std::set<core::Chave> escolhidos = Selecionados();
    if (!m_importador.AdicionaAdiantamentos(escolhidos, rVALOR_TOTAL))
        DBGrid1->setFocus();
    // Cleared whether or not the importer accepted, so the next click sends only newly selected
    // rows.
    if (QItemSelectionModel* s = DBGrid1->selectionModel())
        s->clearSelection();
}

} // namespace xelpa
