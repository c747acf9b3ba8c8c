#pragma once
// The e-mail of a slip: when the title's company e-mails its slips, one notification row for the
// customer's financial addresses, with the slip PDF attached, queued for the process that sends
// them (this system sends no e-mail itself). A missing sender or recipient is told once per run.

#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>

namespace xelpa {
class Perguntador;
}

namespace boleto {

// What a slip run sees of the document console that started it.
struct ConsoleBoleto {
    bool exibido = false;   // the console is showing
    bool paginaNFe = false; // its NF-e page is in view
    bool paginaNFSe = false;
    // The console's log box.
    std::function<void(const QString& texto, const QColor& cor)> exibirLog;
};

class EmailBoleto {
public:
    // `carrega` writes the title's newest stored slip to a file ('' for none): the run's
    // carregarBoleto.
    EmailBoleto(xelpa::Perguntador& perguntas, const ConsoleBoleto* console,
                std::function<QString(qint64)> carrega);

    // Queues the slip's e-mail; `Caminho` is the slip PDF, '' for the title's newest stored one.
    // True when queued or when nothing is to be queued (sending not asked, the company does not
    // e-mail slips, no notification settings, a missing address already told in this run or with
    // no console to tell it); false when the composer refused the rows (told through the asker) or
    // a missing sender or recipient is told, in red in the console's log, for the first time.
    bool GerarNotificacaoEnvioBoleto(qint64 SequencialTitulo, const QString& Caminho, bool Enviar);
    bool GerarNotificacaoEnvioBoleto(qint64 SequencialTitulo, bool Enviar);

    // The entity's financial ('FI') addresses joined by ";"; '' for none.
    static QString BuscarEmailsEntidade(const QVariant& idEntidade);

    // A missing sender or recipient was already told in this run.
    bool AvisoNotificacaoExibido = false;

private:
    xelpa::Perguntador& m_perguntas;
    const ConsoleBoleto* m_console;
    std::function<QString(qint64)> m_carrega;
};

} // namespace boleto
