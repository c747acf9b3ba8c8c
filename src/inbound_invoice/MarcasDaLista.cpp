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
    m_lista.GotoBookmark(m_atual);
    m_lista.EnableControls();
}

void MarcaTodos(db::DataSet& lista, const QString& campo, int (*marca)(int atual)) {
    if (!lista.Active() || lista.IsEmpty())
        return;
    const MantemRegistroAtual mantem(lista);
    for (lista.First(); !lista.Eof(); lista.Next()) {
        lista.Edit();
        lista.FieldByName(campo).SetAsInteger(marca(lista.FieldByName(campo).AsInteger()));
        lista.Post();
    }
}

void LigaMarcacao(ui::DBGrid& grade, const QString& campo, QObject* contexto, std::function<void()> alterna) {
    ui::Connect(&grade, &QAbstractItemView::clicked, contexto,
                [&grade, campo, alterna](const QModelIndex& celula) {
                    if (celula.column() == grade.ColumnByField(campo))
                        alterna();
                });
    auto* espaco = new QShortcut(QKeySequence(Qt::Key_Space), &grade, nullptr, nullptr, Qt::WidgetShortcut);
    ui::Connect(espaco, &QShortcut::activated, contexto, std::move(alterna));
}

} // namespace xelpa
