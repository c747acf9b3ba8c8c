#pragma once
// The slip issue run: for the invoices or titles its caller put into the IN-list, each open title
// of a collection species gets its stored slip reused, a new slip generated (our number, content,
// PDF, storage) or is skipped; the customer's e-mail is queued with the slip; at the end the run's
// slips are merged into one PDF and printed or opened. Headless: the worker form
// TF_eDocImpressaoBoleto drives it, and so can the console or a test without a screen. Messages go
// through the asker it is given; the console's log box, when a console started the run, through
// ConsoleBoleto.

#include "banking/boleto/EmailBoleto.h"
#include "banking/boleto/EmissaoBoleto.h"
#include "banking/boleto/FaixaNossoNumero.h"

#include <QDate>
#include <QStringList>
#include <vector>

namespace xelpa {
class Perguntador;
}

namespace boleto {

// The console's slip actions: send, send again, view.
enum class TOperacaoBoleto { opEnviar = 0, opReenviar = 1, opVisualizar = 2 };

// Where the run's slips go out. The default hands a file to the desktop to be opened, and prints
// it on the default CUPS printer ("lp" with the file as an argument, never a shell line).
class SaidaBoleto {
public:
    virtual ~SaidaBoleto() = default;
    virtual bool Abre(const QString& arquivo);
    virtual bool Imprime(const QString& arquivo);
};

// A title the run did not issue, and why.
struct TituloIgnorado {
    qint64 sequencialTitulo = 0;
    QString numeroTitulo;
    QString notaSaida;
    QString motivo;
};

class ImpressaoBoleto {
public:
    // `perguntas` receives the run's refusals and warnings; `console` is the console that started
    // the run (null for none); `saida` where slips are printed or opened (null: the desktop and
    // CUPS); `avisoFaixa` shows the our-number range warnings (empty: through `perguntas`).
    explicit ImpressaoBoleto(xelpa::Perguntador& perguntas, const ConsoleBoleto* console = nullptr,
                             SaidaBoleto* saida = nullptr, ExibeAvisoFaixa avisoFaixa = {});
    ~ImpressaoBoleto();
    ImpressaoBoleto(const ImpressaoBoleto&) = delete;
    ImpressaoBoleto& operator=(const ImpressaoBoleto&) = delete;

    // 1: titles that already have a stored slip are neither listed for printing nor force the
    // final print; 0: every title is listed. Other values keep, title by title, the flags of the
    // title before.
    int EnviaBoletoApenasSeNaoExistir() const { return m_enviaBoletoApenasSeNaoExistir; }
    void SetEnviaBoletoApenasSeNaoExistir(int valor) { m_enviaBoletoApenasSeNaoExistir = valor; }

    // The console's entry: origin "M" and operation "I" for a view from the console's NFS-e page,
    // else origin "A" and "I" for a view, "N" for a send; value option 0, today, no justification.
    bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel);

    // The run. Origin "A" takes the invoices of IN-list key 9, any other the titles of key 10;
    // operation "N" sends stored slips again, any other reuses them without sending; `regerar`
    // makes new slips; `Enviar` allows the e-mail; `SomenteLinhaDigitavel` lets titles of a sale
    // not approved pass. A refusal goes to the asker and ends the run with the silent abort (the
    // slips stored and e-mails queued for earlier titles stay). Answers the run's result flag.
    bool GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, const QDate& DataBase,
                     const QString& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);

    // The title's newest stored slip written to the temporary folder; '' when it has none or the
    // file cannot be written.
    QString carregarBoleto(qint64 SequencialTitulo);
    // The stored slip opened (Visualizar) or printed; true when a file was handed on.
    bool ImprimeBoletoGerado(qint64 SequencialTitulo, bool Visualizar);
    // The run's PDFs merged, in list order, into "Merge.pdf" in the temporary folder, and opened
    // (the employee's document mode 'V') or printed; "Nenhum Boleto a Ser Impresso!" and true for
    // an empty list; false when the merge or the hand-over fails.
    bool ImprimeBoletosGerados(const QStringList& Boletos);

    // Prints one title's slip through the outside slip component, once its our number (handed in)
    // is drawn and its range checked; false when it did not (no component, or a refusal it told). Without
    // one (the default: the component does not exist on this system) such titles are left out
    // before a number is drawn. Either way a title left out is reported and the run goes on.
    using ImprimeComponente = std::function<bool(const Valores& titulo, const ContextoEmissao& contexto,
                                                 const QString& nossoNumero)>;
    void SetImprimeComponente(ImprimeComponente imprime) { m_imprimeComponente = std::move(imprime); }

    // The slips of the invoices of IN-list key 9 printed one by one straight to the printer
    // (B_ImpressaoLaserClick): in invoice order, each title's our number drawn and its range
    // checked, an account on the outside slip component handed to it, every other slip filled for
    // the direct print (ConteudoBoleto.h) and printed. Nothing is stored or mailed. A refusal
    // ends the run (the slips printed stay printed). Answers the number of slips printed.
    int ImprimeBoletosDiretos(const QDateTime& DataBase);

    EmailBoleto& Email() { return m_email; }
    // The titles the last run left without a slip, in query order.
    const std::vector<TituloIgnorado>& TitulosIgnorados() const { return m_ignorados; }
    // The merged file the last print or view handed on ('' for none).
    const QString& ArquivoUnido() const { return m_arquivoUnido; }

private:
    struct Estado;
    // A refusal told, then the silent abort.
    [[noreturn]] void recusa(const QString& texto);
    void informaIgnorados();
    // The first title names its bank and account (unless the supplier-finance service made it and
    // the check is not `sempre`).
    void verificaPrimeiroTitulo(const Valores& primeiro, bool sempre = false);
    // The range check of the title's bank and account, run once its our number is drawn.
    std::function<void()> verificacaoFaixa(const Valores& t) const;
    // A title of an account on the outside slip component: printed there or reported; false for
    // any other account.
    bool viaComponente(const Valores& t, const ContextoEmissao& contexto,
                       const std::function<void()>& verificaFaixa);
    // The title's flags: whether it is mailed and listed for the final print.
    void marcaTitulo(Estado& e, const Valores& t);
    // The title's stored slip, re-queued for operation "N"; `encontrado` when there is one.
    QString reusaBoleto(Estado& e, qint64 titulo, bool& encontrado);
    // A new slip of the title, stored and queued; '' when the title is left out.
    QString geraBoleto(Estado& e, const Valores& t);

    xelpa::Perguntador& m_perguntas;
    const ConsoleBoleto* m_console;
    SaidaBoleto m_saidaPadrao;
    SaidaBoleto* m_saida;
    ExibeAvisoFaixa m_avisoFaixa;
    EmailBoleto m_email;
    ImprimeComponente m_imprimeComponente;
    int m_enviaBoletoApenasSeNaoExistir = 0;
    std::vector<TituloIgnorado> m_ignorados;
    QString m_arquivoUnido;
};

} // namespace boleto
