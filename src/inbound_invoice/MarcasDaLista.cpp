/*
 * Writes 1 or 0 into a dataset's mark field, over the whole list or on the current row, and ties
 * grid input to a caller's callback. The whole-list pass moves the cursor, so a scope guard holds
 * the starting row.
 */
#include "inbound_invoice/MarcasDaLista.h"

#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"

#include <QShortcut>

namespace xelpa {

MantemRegistroAtual::MantemRegistroAtual(db::DataSet& lista)
    : m_lista(lista)
    , m_atual(lista.GetBookmark()) {
    m_lista.DisableControls();
}

MantemRegistroAtual::~MantemRegistroAtual() {
    try {
        if (m_lista.Active() && m_lista.BookmarkValid(m_atual))
            m_lista.GotoBookmark(m_atual);
    } catch (...) {
        // A row left in edit that cannot be posted: the list stays where it is.
    }
    // Outside the try, so the controls come back even when returning to the row failed.
    m_lista.EnableControls();
}

void MarcaTodos(db::DataSet& lista, const QString& campo, Marcacao marcacao) {
    if (!lista.Active() || lista.IsEmpty())
        return;
    // If a row's Edit or Post throws, rows already posted keep their new mark and this guard still
    // restores the position.
    const MantemRegistroAtual mantem(lista);
    for (lista.First(); !lista.Eof(); lista.Next()) {
        db::Field& marca = lista.FieldByName(campo);
        // Inverting counts whatever is not 1 as unmarked: 1 becomes 0, 0 becomes 1.
        const bool marcada = marcacao == Marcacao::Todos    ? true
                             : marcacao == Marcacao::Nenhum ? false
                                                            : marca.AsInteger() != 1;
        lista.Edit();
        marca.SetAsInteger(marcada ? 1 : 0);
        lista.Post();
    }
}

bool AlternaMarca(db::DataSet& lista, const QString& campo) {
    if (!lista.Active() || lista.IsEmpty())
        return false;
    const bool marcada = lista.FieldByName(campo).AsInteger() != 1;
    lista.Edit();
    lista.FieldByName(campo).SetAsInteger(marcada ? 1 : 0);
    lista.Post();
    return marcada;
}

void LigaMarcacao(ui::DBGrid& grade, const QString& campo, QObject* contexto, std::function<void()> alterna) {
    ui::Connect(&grade, &QAbstractItemView::clicked, contexto,
                [&grade, campo, alterna](const QModelIndex& celula) {
                    if (celula.column() == grade.ColumnByField(campo))
                        alterna();
                });
    // WidgetShortcut needs the focus on the grid itself, so a space typed in a child editor
    // toggles nothing.
    auto* espaco = new QShortcut(QKeySequence(Qt::Key_Space), &grade, nullptr, nullptr, Qt::WidgetShortcut);
    ui::Connect(espaco, &QShortcut::activated, contexto, std::move(alterna));
}

} // namespace xelpa
