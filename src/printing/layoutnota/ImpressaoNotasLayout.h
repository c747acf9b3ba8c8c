#pragma once
// The console's custom-layout invoice printing, for a company that prints its own invoices on
// pre-printed forms: the selection check, the number confirmation, each invoice in its order
// category's layout on the "Custom" 18 x 18 cm paper, and the printed mark ('D' -> 'A').

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace report {
class Report;
}

namespace printing::layoutnota {

struct NotaSelecionada {
    qint64 Id = 0;
    qint64 Numero = 0;
    QString Situacao;
};

// The invoices of IN-list key 1 (the console's selection) in the console's order: creation date,
// series, species, number.
std::vector<NotaSelecionada> NotasSelecionadas();

// What the run needs of the console: the number confirmation and the printer.
class ConsoleImpressaoLayout {
public:
    virtual ~ConsoleImpressaoLayout() = default;
    // The confirmation dialog: true only when the user typed `numero` and pressed OK.
    virtual bool ConfirmaNumero(qint64 numero) = 0;
    // Sends one invoice's pages to the printer; false when nothing was printed.
    virtual bool Imprime(report::Report& relatorio) = 0;
};

// The console's port on a real printer: the confirmation it is given, and the queue `impressora` (the
// system's default when empty) put on the "Custom" 18 x 18 cm paper.
class ImpressoraDoConsole : public ConsoleImpressaoLayout {
public:
    ImpressoraDoConsole(std::function<bool(qint64)> confirma, QString impressora);
    bool ConfirmaNumero(qint64 numero) override;
    bool Imprime(report::Report& relatorio) override;

private:
    std::function<bool(qint64)> m_confirma;
    QString m_impressora;
};

// No invoice, 51 or more, or any invoice not in typing ('D'): warns and refuses.
bool validarSelecaoImpressao(const std::vector<NotaSelecionada>& notas);

// Prints the selected invoices one at a time and marks each printed after it went to the printer.
// A refusal, a wrong number or a cancelled dialog print nothing; an invoice whose category names
// no layout stops the run there with the category's name (the ones before it stay printed).
// Returns how many invoices were printed.
int ImprimirNotasLayout(const std::vector<NotaSelecionada>& notas, ConsoleImpressaoLayout& console);

// Marks one invoice printed in a unit of work of its own.
void setarSituacaoNFeImpressa(qint64 idNota);

} // namespace printing::layoutnota
