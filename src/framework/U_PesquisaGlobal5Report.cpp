/*
 * Runs a modal lookup that returns one or several values from the caller's SELECT. Open reads
 * parametrosPesquisa, finds the activity column, opens the query and, after OK, lets resultado
 * collect the values. The search button, the two check boxes and the showing of the form all lead
 * to pesquisa, which opens the query again with a new condition. m_campoAtivo links the parts: it
 * decides the filter, the red rows and the hidden column. Ticks are edits to the SEL field, so
 * setting or collecting them for all rows means walking the query through paraCadaLinha.
 */
#include "framework/U_PesquisaGlobal5Report.h"

#include "framework/C_Global_Form.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

namespace xelpa {

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

const QString kSel = QStringLiteral("SEL");

// Column names match whatever their case, so a statement may write sel or Ativo.
bool mesmoNome(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : PesquisaLocalizaBase(parent, QStringLiteral("F_PesquisaGlobal5Report"))
    , Ui::TF_PesquisaGlobal5Report() {
    SetupClient(static_cast<Ui::TF_PesquisaGlobal5Report&>(*this));
    // Its columns take the widths its own rule gives them.
    colunasPeloConteudo = false;
    ui::BindDataControls(this);

    // Ticks stay in the query's cache: the update object never writes.
    UPD_Query = new db::UpdateSql(this);
    UPD_Query->setObjectName(QStringLiteral("UPD_Query"));
    Query->SetCachedUpdates(true);
    Query->SetUpdateObject(UPD_Query);

    ligaLocaliza();
    // The grid edits only the SEL column; double click chooses instead of editing.
    cxGrid1->SetReadOnly(false);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Removes the double-click handlers already tied to this form. It has to come after
    // ligaLocaliza, which may add one, and before the connection below, which it would otherwise
    // remove as well.
    disconnect(cxGrid1, &QAbstractItemView::doubleClicked, this, nullptr);
    ui::Connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { cxGrid1DBTableView1DblClick(); });
    QPalette cores = cxGrid1->palette();
    cores.setColor(QPalette::Highlight, QColor(10, 36, 106));
    cores.setColor(QPalette::HighlightedText, Qt::white);
    cxGrid1->setPalette(cores);
    // Installed once, but m_campoAtivo is read at each painting, so the rule follows the statement
    // currently open. Anything other than "1" turns the row red, a null included.
    cxGrid1->SetOnCustomDraw([this](int row, int, ui::CellStyle& style) {
        if (!m_campoAtivo.isEmpty() && cxGrid1->Value(row, m_campoAtivo).toString() != QStringLiteral("1"))
            style.foreground = Qt::red;
    });

    Query->AfterOpen += [this](db::DataSet&) {
        mostraColunas();
    };
    // The clicked signal comes from the user and not from setChecked, so FormShow can set both
    // boxes without starting a search for each.
    ui::Connect(chkAtivos, &QCheckBox::clicked, this, [this] { chkAtivosClick(); });
    ui::Connect(chkInativos, &QCheckBox::clicked, this, [this] { chkInativosClick(); });
    ui::Connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    ui::Connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    ui::Connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
    resize(720, 460);
}

void TF_PesquisaGlobal5Report::resetaParametros() {
    parametrosPesquisa = TParametrosPesquisa{};
}

// The outer SELECT keeps the caller's column order, so the positions given in parametrosPesquisa
// hold for the wrapped statement too.
void TF_PesquisaGlobal5Report::montaBase() {
    montaSQL(QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "));
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    // Restores the defaults on OK, on cancel and on an exception. Being declared before fecha, it
    // is destroyed after it, and in both cases after resultado has read the parameters. Since p
    // refers to the same object, nothing may reset it earlier.
    struct Reseta {
        TF_PesquisaGlobal5Report* form;
        ~Reseta() {
            form->resetaParametros();
            form->m_campoAtivo.clear();
        }
    } reseta{this};
    const FechaAoSair fecha{Query};
    const TParametrosPesquisa& p = parametrosPesquisa;

    const bool multipla = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multipla);
    QString ativo = p.nomeCampoAtivo;
    // This is a plain text test, so a statement that has just INATIVO passes too; the search
    // through the fields below settles whether the column exists.
    const bool ativoAutomatico = ativo.isEmpty() && p.Sql.toUpper().contains(QStringLiteral("ATIVO"));
    if (ativoAutomatico)
        ativo = QStringLiteral("ATIVO");
    // Cleared before the query opens, because the AfterOpen handler already reads it.
    m_campoAtivo.clear();
    montaBase();
    Query->Open();
    // The activity filter needs the column in the result; a statement that only mentions ATIVO
    // elsewhere gets no filter.
    if (!ativo.isEmpty()) {
        for (int i = 0; i < Query->FieldCount() && m_campoAtivo.isEmpty(); ++i)
            if (mesmoNome(Query->Fields(i).FieldName(), ativo))
                m_campoAtivo = Query->Fields(i).FieldName();
        // A name the caller gave must exist, otherwise the call fails. A name assumed from the
        // statement's text is simply dropped.
        if (m_campoAtivo.isEmpty() && !ativoAutomatico)
            throw core::Exception(QStringLiteral("Nome de campo inválido: %1").arg(ativo));
    }
    pnlAtivo->setVisible(!m_campoAtivo.isEmpty());
    // AfterOpen has already laid out the columns once, but before m_campoAtivo was known, so the
    // activity column was treated as an ordinary one. This second pass hides it.
    mostraColunas();

    Panel1->setVisible(true);
    B_Localiza->setVisible(true);
    Pesquisar1->setEnabled(true);
    QStringList fora{m_campoAtivo};
    if (multipla)
        fora << kSel;
    preencheListas(p.DefaultField, p.DefaultOperator, fora);
    Tag = 1;
    // Cancel gives nullopt, which callers can tell from the empty list that OK gives when there
    // are no rows or no ticks.
    if (ui::ShowModal(this) != ui::mrOk)
        return std::nullopt;
    return resultado();
}

void TF_PesquisaGlobal5Report::mostraColunas() {
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    std::vector<ui::GridColumn> colunas;
    QStringList nomes;
    db::Field* sel = nullptr;
    db::Field* ativo = nullptr;
    // Sorts the fields into three groups, the first match winning. With multiple selection, SEL,
    // ID, NOME, ATIVO gives SEL as the check box, ID and NOME as ordinary columns and ATIVO as the
    // hidden one. Without multiple selection a column called SEL is shown like the others.
    for (int i = 0; i < Query->FieldCount(); ++i) {
        db::Field& f = Query->Fields(i);
        if (multipla && !sel && mesmoNome(f.FieldName(), kSel))
            sel = &f;
        else if (!ativo && !m_campoAtivo.isEmpty() && mesmoNome(f.FieldName(), m_campoAtivo))
            ativo = &f;
        else
            nomes.append(f.FieldName());
    }
    if (sel)
        colunas.push_back({.fieldName = sel->FieldName(),
                           .caption = QStringLiteral(" "),
                           .width = 24,
                           .checkBox = true,
                           .name = QStringLiteral("grdColunSelecionado")});
    // More than three columns keep their own widths; fewer share the grid's width.
    const int contadas = int(nomes.size()) + (sel ? 1 : 0);
    // With a viewport 624 wide, SEL, ID and NOME count as three, so ID and NOME get (624 - 24) / 2
    // = 300 each. A fourth column makes the width 0 and leaves the sizing to the contents. The
    // result never goes below 60, and the inner max avoids dividing by zero when there are no
    // ordinary columns.
    const int largura =
        contadas > 3
            ? 0
            : std::max(60, (cxGrid1->viewport()->width() - (sel ? 24 : 0)) / std::max(1, int(nomes.size())));
    for (int i = 0; i < nomes.size(); ++i)
        colunas.push_back({.fieldName = nomes[i],
                           .width = largura,
                           .alignment = Qt::AlignCenter,
                           .readOnly = true,
                           .name = QStringLiteral("cxGrid1DBTableView1Column%1").arg(i + 2)});
    // Stays in the grid though hidden, because the painting handler asks the grid for its value by
    // field name.
    if (ativo)
        colunas.push_back({.fieldName = ativo->FieldName(),
                           .visible = false,
                           .readOnly = true,
                           .name = QStringLiteral("grdAtivo")});
    cxGrid1->Model().SetColumns(std::move(colunas));
    cxGrid1->ApplyColumns();
    if (contadas > 3)
        cxGrid1->resizeColumnsToContents();
}

void TF_PesquisaGlobal5Report::pesquisa() {
    // With both boxes off no state is left to search for, so the user is told and the rows already
    // listed stay. Without an activity column the boxes are ignored.
    if (!m_campoAtivo.isEmpty() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                       ui::mtInformation, ui::mbOK);
        return;
    }
    ui::HourGlass wait;
    // The condition replaces the previous one between the base statement's markers.
    QStringList extra;
    // One box alone adds a test for 1 or for 0. With both ticked nothing is added, so rows whose
    // activity is null appear as well, which neither test alone would let through.
    if (!m_campoAtivo.isEmpty()) {
        const QString coluna = colunaSQL(m_campoAtivo);
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            extra << QStringLiteral(" AND ") + coluna + QStringLiteral(" = 1 ");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            extra << QStringLiteral(" AND ") + coluna + QStringLiteral(" = 0 ");
    }
    abreComCondicao(extra);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    pesquisa();
}

void TF_PesquisaGlobal5Report::chkAtivosClick() {
    pesquisa();
}

void TF_PesquisaGlobal5Report::chkInativosClick() {
    pesquisa();
}

void TF_PesquisaGlobal5Report::clicaPesquisa() {
    pesquisa();
}

void TF_PesquisaGlobal5Report::FormShow() {
    focaInicio();
    // Only active rows at first; the text left in the search box filters at once.
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // The form is shown from within Open, after m_campoAtivo has been found, so this search
    // replaces the unfiltered first listing.
    pesquisa();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    // Without a row there is nothing to choose, so the double click must not press OK.
    if (!Query->Active() || Query->IsEmpty())
        return;
    // The row is ticked in addition to those already ticked, so OK returns all of them. The edit
    // is posted before the click because resultado then walks the rows.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query->Edit();
        Query->FieldByName(kSel).SetText(QStringLiteral("1"));
        Query->Post();
    }
    B_OK->click();
}

void TF_PesquisaGlobal5Report::paraCadaLinha(const std::function<void(db::Field& sel)>& acao) {
    // An edit still in progress has to be settled before the cursor moves off its row.
    Query->CheckBrowseMode();
    const db::Bookmark atual = Query->GetBookmark();
    Query->DisableControls();
    // Turns the controls back on even when acao throws. On a normal end this happens after
    // GotoBookmark, so the grid does not follow the walk and wakes up on the row the user was on.
    struct Reativa {
        db::Query* q;
        ~Reativa() { q->EnableControls(); }
    } reativa{Query};
    // One lookup serves the whole loop, since the field gives the value of whichever row the
    // cursor is on.
    db::Field& sel = Query->FieldByName(kSel);
    for (Query->First(); !Query->Eof(); Query->Next())
        acao(sel);
    Query->GotoBookmark(atual);
}

void TF_PesquisaGlobal5Report::marca(Marca m) {
    if (!Query->Active())
        Query->Open();
    // A statement without SEL has nothing to tick, so the three buttons do nothing then.
    if (Query->IsEmpty() || !Query->FindField(kSel))
        return;
    paraCadaLinha([&](db::Field& sel) {
        // Anything but "1" counts as not ticked. Under Inverte a "1" becomes "0", while "0" or a
        // null becomes "1".
        const bool marcado = sel.AsString() == QStringLiteral("1");
        const bool novo = m == Marca::Todos ? true : m == Marca::Nenhum ? false : !marcado;
        Query->Edit();
        sel.SetText(novo ? QStringLiteral("1") : QStringLiteral("0"));
        Query->Post();
    });
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() {
    marca(Marca::Todos);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() {
    marca(Marca::Nenhum);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() {
    marca(Marca::Inverte);
}

QStringList TF_PesquisaGlobal5Report::resultado() {
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    // With multiple selection the first column, SEL, is not counted.
    const int coluna = multipla ? parametrosPesquisa.ResultField + 1 : parametrosPesquisa.ResultField;
    // Placed before the test for an empty result, so a wrong ResultField is noticed even when no
    // rows were found.
    valorColuna(coluna); // refuses a column the result does not have
    if (!Query->Active() || Query->IsEmpty())
        return {};
    // Fields counts from 0 and coluna from 1. With multiple selection, ResultField 1 gives coluna
    // 2 and so Fields(1), the column just after SEL.
    db::Field& valor = Query->Fields(coluna - 1);
    // A single row is returned whether or not it is ticked, which spares the user the tick.
    if (!multipla || umaLinha())
        return {valor.AsString()};
    QStringList valores;
    // valor and sel both follow the cursor, so each pair read here belongs to the same row. With
    // nothing ticked the list stays empty.
    paraCadaLinha([&](db::Field& sel) {
        if (sel.AsString() == QStringLiteral("1"))
            valores.append(valor.AsString());
    });
    return valores;
}

} // namespace xelpa
