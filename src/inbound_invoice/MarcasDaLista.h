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

// While it lives the list's controls are frozen; then the current row is the one it was.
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

// Every row's `campo` becomes `marca` of its value (1 marked, 0 not), each row posted.
void MarcaTodos(db::DataSet& lista, const QString& campo, int (*marca)(int atual));

// A click on the grid's column of `campo`, or the space bar in the grid, runs `alterna`.
void LigaMarcacao(ui::DBGrid& grade, const QString& campo, QObject* contexto, std::function<void()> alterna);

} // namespace xelpa
