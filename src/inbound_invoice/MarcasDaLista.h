#pragma once
// Check marks that live only in a list's own dataset (cached, never applied): the inbox of received
// documents and the stored-XML export mark their rows so. Every row marked, unmarked or inverted
// with the current row kept, and the current row's mark changed by a click on the check column or
// the space bar.

#include "platform/db/Types.h"

#include <QString>
#include <functional>

class QObject;

namespace db {
class DataSet;
}
namespace ui {
class DBGrid;
}

namespace xelpa {

// While it lives the list's controls are frozen; then the current row is the one it was (when it is
// still there: going back never throws, also while an error unwinds).
class MantemRegistroAtual {
public:
    explicit MantemRegistroAtual(db::DataSet& lista);
    ~MantemRegistroAtual();
    MantemRegistroAtual(const MantemRegistroAtual&) = delete;
    MantemRegistroAtual& operator=(const MantemRegistroAtual&) = delete;

private:
    db::DataSet& m_lista;
    db::Bookmark m_atual;
};

// What the list's buttons "Selecionar Todos", "Desmarcar Todos" and "Inverter Seleção" do.
enum class Marcacao { Todos, Nenhum, Inverte };

// Every row's `campo` (1 marked, 0 not) marked, unmarked or inverted, each row posted.
void MarcaTodos(db::DataSet& lista, const QString& campo, Marcacao marcacao);

// The current row's `campo` turned over and posted; true when the row is marked now, false when it
// is not or the list has no row.
bool AlternaMarca(db::DataSet& lista, const QString& campo);

// A click on the grid's column of `campo`, or the space bar in the grid, runs `alterna`.
void LigaMarcacao(ui::DBGrid& grade, const QString& campo, QObject* contexto, std::function<void()> alterna);

} // namespace xelpa
