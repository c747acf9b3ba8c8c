#pragma once
// The columns a launch-form combo writes when an item is chosen, for the Real (356), Unibanco
// (409) and Citibank (745) pages: the code, then the bank's common clearings and the item's
// defaults, some only for a row being inserted. Headless: the page writes them and lays itself out.

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace banking {

// `codigo`: the chosen item's code (FormasLancamento); `fgts`: the row's PAGAMENTO_FGTS is 1.
// Empty for another bank or an unknown code.
std::vector<std::pair<QString, QVariant>> EscritasForma(int banco, bool insercao, const QString& codigo,
                                                        bool fgts = false);

} // namespace banking
