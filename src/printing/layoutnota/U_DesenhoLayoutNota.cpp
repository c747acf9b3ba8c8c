/*
 * Edits a report template as JSON held in memory. The constructor parses the template text into
 * m_modelo, and the band list, height box and item table are views rebuilt from it by mostraBandas
 * and mostraItens. User edits go the other way: each handler changes m_modelo at the selected row,
 * sets m_modificado and refreshes the view where needed. List and table rows share their numbering
 * with the JSON arrays, so a row number is also the index to change or erase. m_carregando is set
 * while widgets are filled, so that loading is not taken for editing. Salva writes the whole model
 * back as text.
 */
#include "printing/layoutnota/U_DesenhoLayoutNota.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "printing/layoutnota/LayoutNotaFiscal.h"

#include <QHeaderView>

namespace printing::layoutnota {

namespace {

using json = nlohmann::json;

// The chosen text is stored unchanged as the band's "tipo", and btnNovaBanda compares it with
// "subdetalhe", so these spellings are part of the template format.
const QStringList kTiposBanda{QStringLiteral("titulo"),  QStringLiteral("cabecalho_pagina"),
                              QStringLiteral("detalhe"), QStringLiteral("subdetalhe"),
                              QStringLiteral("resumo"),  QStringLiteral("rodape_pagina")};

// The item table's columns: the member of the item each edits.
const char* const kColunas[] = {"tipo",    "texto",  "consulta", "x",      "y",
                                "largura", "altura", "tamanho",  "negrito"};
// Runs parallel to kColunas: the column count comes from this list, while mostraItens fills cells
// by kColunas, so both need the same length and order.
const QStringList kTitulos{QStringLiteral("Tipo"),     QStringLiteral("Texto / Campo"),
                           QStringLiteral("Consulta"), QStringLiteral("X"),
                           QStringLiteral("Y"),        QStringLiteral("Largura"),
                           QStringLiteral("Altura"),   QStringLiteral("Fonte"),
                           QStringLiteral("Negrito")};
// This column edits "campo" for items of type "campo" and "texto" for the others.
constexpr int kTexto = 1;
// The columns from 3 up to the one before this hold numbers; itemAlterado tests for this one first
// because it also lies above 3.
constexpr int kNegrito = 8;

QString q(const json& j, const char* chave) {
    const auto it = j.find(chave);
    if (it == j.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_boolean())
        return it->get<bool>() ? QStringLiteral("S") : QString();
    if (it->is_number())
        return QString::number(it->get<double>());
    return {};
}

// The fields a query offers, read from its columns without rows.
QStringList camposDe(const QString& sql) {
    auto consulta = xelpa::NovaConsulta(QStringLiteral("SELECT * FROM (%1) X WHERE false").arg(sql));
    // The invoice id is bound as null: no row is wanted, only the column names.
    xelpa::DefineParametros(*consulta, {{QStringLiteral("ID_NOTA_FISCAL"), QVariant()}});
    consulta->Open();
    QStringList campos;
    for (int i = 0; i < consulta->FieldCount(); ++i)
        campos << consulta->Fields(i).FieldName();
    return campos;
}

} // namespace

TF_DesenhoLayoutNota::TF_DesenhoLayoutNota(qint64 idLayout, const QString& descricao, const QString& layout,
                                           QWidget* parent)
    : QDialog(parent)
    , m_id(idLayout) {
    setupUi(this);
    setObjectName(QStringLiteral("RB_Designer"));
    setWindowTitle(QStringLiteral("Gerador de Relatórios - %1").arg(descricao));
    // Parsing runs with exceptions off, so malformed text comes back as a discarded value instead
    // of throwing; blank text starts from LayoutInicial.
    m_modelo =
        json::parse((layout.trimmed().isEmpty() ? LayoutInicial() : layout).toStdString(), nullptr, false);
    // Valid JSON that is not an object, such as an array, is replaced too, since the lookups by
    // "bandas" need an object.
    if (m_modelo.is_discarded() || !m_modelo.is_object())
        m_modelo = json::parse(LayoutInicial().toStdString());
    cbTipoBanda->addItems(kTiposBanda);
    tblItens->setColumnCount(int(kTitulos.size()));
    tblItens->setHorizontalHeaderLabels(kTitulos);
    tblItens->horizontalHeader()->setSectionResizeMode(kTexto, QHeaderView::Stretch);
    // The top-level entries carry the query names and their children the columns; btnNovoCampo
    // later stores both texts in the item.
    for (const auto& [nome, sql] :
         {std::pair{kPipelineNota, SqlNotaFiscal()}, std::pair{kPipelineItens, SqlItemNota()}}) {
        auto* raiz = new QTreeWidgetItem(treeCampos, {nome});
        for (const QString& c : camposDe(sql))
            new QTreeWidgetItem(raiz, {c});
    }
    treeCampos->expandAll();
    mostraBandas();

    ui::Connect(lstBandas, &QListWidget::currentRowChanged, this, [this](int) { mostraItens(); });
    ui::Connect(spAltura, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // A current band implies a current list row, so currentItem() below is not null. The flag
        // keeps the value set by mostraItens from counting as a change.
        if (json* b = bandaAtual(); b && !m_carregando) {
            (*b)["altura"] = v;
            m_modificado = true;
            // Only the label is rewritten; a call to mostraBandas would move the selection back to
            // the first band.
            lstBandas->currentItem()->setText(QStringLiteral("%1 (%2 mm)").arg(q(*b, "tipo")).arg(v));
        }
    });
    ui::Connect(btnNovaBanda, &QPushButton::clicked, this, [this] {
        json banda{
            {"tipo", cbTipoBanda->currentText().toStdString()}, {"altura", 10}, {"itens", json::array()}};
        // A sub-detail band also names the query it runs through, the item query by default.
        if (banda["tipo"] == "subdetalhe")
            banda["consulta"] = kPipelineItens.toStdString();
        m_modelo["bandas"].push_back(banda);
        m_modificado = true;
        mostraBandas();
        // mostraBandas selects the first band, so the new one, appended last, is selected
        // afterwards.
        lstBandas->setCurrentRow(lstBandas->count() - 1);
    });
    ui::Connect(btnExcluiBanda, &QPushButton::clicked, this, [this] {
        const int linha = lstBandas->currentRow();
        if (linha < 0)
            return;
        m_modelo["bandas"].erase(size_t(linha));
        m_modificado = true;
        mostraBandas();
    });
    ui::Connect(btnNovoTexto, &QPushButton::clicked, this, [this] {
        adicionaItem(
            {{"tipo", "texto"}, {"texto", "TEXTO"}, {"x", 0}, {"y", 0}, {"largura", 40}, {"altura", 5}});
    });
    ui::Connect(btnNovoCampo, &QPushButton::clicked, this, [this] {
        const QTreeWidgetItem* c = treeCampos->currentItem();
        // An entry without a parent is a query, not a field, and cannot be placed.
        if (!c || !c->parent())
            return;
        adicionaItem({{"tipo", "campo"},
                      {"consulta", c->parent()->text(0).toStdString()},
                      {"campo", c->text(0).toStdString()},
                      {"x", 0},
                      {"y", 0},
                      {"largura", 40},
                      {"altura", 5}});
    });
    ui::Connect(btnExcluiItem, &QPushButton::clicked, this, [this] {
        json* b = bandaAtual();
        const int linha = tblItens->currentRow();
        if (!b || linha < 0)
            return;
        (*b)["itens"].erase(size_t(linha));
        m_modificado = true;
        mostraItens();
    });
    // cellChanged also fires when mostraItens fills the table; itemAlterado ignores those calls
    // through m_carregando.
    ui::Connect(tblItens, &QTableWidget::cellChanged, this, [this](int l, int c) { itemAlterado(l, c); });
    ui::Connect(btnSalvar, &QPushButton::clicked, this, [this] { Salva(); });
    ui::Connect(btnFechar, &QPushButton::clicked, this, [this] { DesignerClose(); });
    layout_areas->setStretch(0, 1);
    layout_areas->setStretch(1, 4);
    layout_areas->setStretch(2, 2);
    for (int c = 3; c < int(std::size(kColunas)); ++c)
        tblItens->setColumnWidth(c, 56);
    resize(1200, 640);
    setWindowState(Qt::WindowMaximized);
}

// Object members come out in alphabetical order with an indent of two, so the text can differ from
// what was loaded even when nothing was edited.
QString TF_DesenhoLayoutNota::Texto() const {
    return QString::fromStdString(m_modelo.dump(2));
}

void TF_DesenhoLayoutNota::Salva() {
    GravaLayout(m_id, Texto());
    // Cleared only after GravaLayout returns; if it throws, the changes still count as unsaved.
    m_modificado = false;
}

void TF_DesenhoLayoutNota::DesignerClose() {
    if (m_modificado) {
        const int r = ui::MessageDlg(QStringLiteral("Deseja salvar as alterações?"), ui::mtConfirmation,
                                     ui::mbYesNoCancel);
        if (r == ui::mrCancel)
            return;
        if (r == ui::mrYes)
            Salva();
    }
    // Calls the base class directly, because this class's own reject() leads back here and would
    // recurse.
    QDialog::reject();
}

// Returns a pointer into the "bandas" array, or null without a valid selection. Adding or erasing
// bands can invalidate it, so handlers fetch it anew and do not keep it.
json* TF_DesenhoLayoutNota::bandaAtual() {
    const int linha = lstBandas->currentRow();
    if (linha < 0 || !m_modelo.contains("bandas") || size_t(linha) >= m_modelo["bandas"].size())
        return nullptr;
    return &m_modelo["bandas"][size_t(linha)];
}

void TF_DesenhoLayoutNota::mostraBandas() {
    m_carregando = true;
    lstBandas->clear();
    // A template without bands gets an empty array here, which does not count as a user's change.
    if (!m_modelo.contains("bandas"))
        m_modelo["bandas"] = json::array();
    for (const json& b : m_modelo["bandas"])
        lstBandas->addItem(QStringLiteral("%1 (%2 mm)").arg(q(b, "tipo"), q(b, "altura")));
    m_carregando = false;
    lstBandas->setCurrentRow(lstBandas->count() > 0 ? 0 : -1);
    // Called explicitly because the constructor runs this before currentRowChanged is connected.
    mostraItens();
}

void TF_DesenhoLayoutNota::mostraItens() {
    m_carregando = true;
    tblItens->setRowCount(0);
    if (json* b = bandaAtual()) {
        spAltura->setValue(q(*b, "altura").toDouble());
        int linha = 0;
        // If "itens" is missing, the lookup creates it as null, which iterates as empty and leaves
        // the table without rows.
        for (const json& item : (*b)["itens"]) {
            tblItens->insertRow(linha);
            for (int c = 0; c < int(std::size(kColunas)); ++c) {
                QString valor = q(item, kColunas[c]);
                if (c == kTexto && q(item, "tipo") == QLatin1String("campo"))
                    valor = q(item, "campo");
                tblItens->setItem(linha, c, new QTableWidgetItem(valor));
            }
            // The type stays read-only because it decides which member the text column edits.
            tblItens->item(linha, 0)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            ++linha;
        }
    }
    m_carregando = false;
}

// Writes one edited cell back to its item. Clearing a cell removes the member, except for bold,
// which is stored as true or false.
void TF_DesenhoLayoutNota::itemAlterado(int linha, int coluna) {
    json* b = bandaAtual();
    if (m_carregando || !b || linha < 0 || size_t(linha) >= (*b)["itens"].size())
        return;
    json& item = (*b)["itens"][size_t(linha)];
    const QString valor = tblItens->item(linha, coluna)->text().trimmed();
    const std::string chave =
        coluna == kTexto && item.value("tipo", "") == "campo" ? "campo" : kColunas[coluna];
    // Empty, "N" and "n" mean not bold; other text means bold and shows as "S" after the next
    // reload.
    if (coluna == kNegrito)
        item[chave] = !valor.isEmpty() && valor.toUpper() != QLatin1String("N");
    else if (coluna >= 3) {
        bool ok = false;
        // Accepts a decimal comma: "12,5" is stored as 12.5. Text that is no number leaves the
        // stored value as it was.
        const double n = QString(valor).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (valor.isEmpty())
            item.erase(chave);
        else if (ok)
            item[chave] = n;
    } else if (valor.isEmpty())
        item.erase(chave);
    else
        item[chave] = valor.toStdString();
    m_modificado = true;
}

// Appends to the selected band and does nothing without one. A missing "itens" becomes an array on
// the first append.
void TF_DesenhoLayoutNota::adicionaItem(json item) {
    json* b = bandaAtual();
    if (!b)
        return;
    (*b)["itens"].push_back(std::move(item));
    m_modificado = true;
    mostraItens();
    // The new item is the last row; its text cell is made current, ready for typing.
    tblItens->setCurrentCell(tblItens->rowCount() - 1, kTexto);
}

} // namespace printing::layoutnota
