/*
 * Carries out a run of slip printing over the titles selected for it. GerarBoleto reads the rows,
 * then for each title reuses the stored slip or issues a new one, has m_email send the notice, and
 * at the end merges the listed files for viewing or printing; its decisions travel from title to
 * title in Estado. ImprimeBoletosDiretos is the other path: it fills each slip and sends it
 * straight to m_saida, with no notice and no merge. Both set aside in m_ignorados the titles that
 * the outside component does not print, and the list starts empty on each run.
 */
#include "banking/boleto/ImpressaoBoleto.h"

#include "banking/boleto/ConsultaTitulosBoleto.h"
#include "banking/boleto/EmissaoBoleto.h"
#include "framework/Perguntador.h"
#include "framework/U_XELPA_Arquivos.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/os/Folders.h"

#include <QDir>
#include <QFile>
#include <map>
#include <optional>

namespace boleto {

namespace {

const QColor kVermelho(Qt::red);

// Every title of the run, read at once: the titles' writes (our numbers, slips, e-mails) commit
// while the run goes on.
std::vector<Valores> LeTitulos(bool avulsa, const QString& Origem, int OpcaoValor, const QDate& DataBase) {
    const auto q = xelpa::NovaConsulta(SqlTitulosBoleto(avulsa));
    // Both blocks are switched off first, so that exactly one criterion is active when the query
    // opens: CRITERIO-01 for origin "A", CRITERIO-00 for any other.
    xelpa::AtivaBlocosSQL(*q, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
    if (Origem == QLatin1String("A")) {
        xelpa::AtivaBlocosSQL(*q, {QStringLiteral("CRITERIO-01")}, true);
        // Keeps the titles of one invoice together. The order also settles which title comes
        // first, and the callers check the bank and account, and load the context, from that one.
        q->SQL().Add(QStringLiteral(" ORDER BY X.NOTA_SAIDA, X.SEQUENCIAL_TITULO_RECEBER "));
    } else {
        xelpa::AtivaBlocosSQL(*q, {QStringLiteral("CRITERIO-00")}, true);
        q->SQL().Add(QStringLiteral(" ORDER BY X.SEQUENCIAL_TITULO_RECEBER "));
    }
    // The parameters are set once the SQL text is complete, after the blocks and the ORDER BY. The
    // base date goes in as midnight of that day.
    xelpa::DefineParametros(*q, {{QStringLiteral("DATA_BASE"), QDateTime(DataBase, QTime(0, 0))},
                                 {QStringLiteral("OPCAO_VALOR"), OpcaoValor}});
    q->Open();
    std::vector<Valores> titulos;
    for (q->First(); !q->Eof(); q->Next())
        titulos.push_back(LinhaAtual(*q));
    return titulos;
}

// A stored file name reduced to its last part (either separator), so that it stays in the folder.
QString NomeSemPasta(QString nome) {
    // "pasta\sub/Tit12.pdf" becomes "Tit12.pdf". Without a separator lastIndexOf gives -1, so
    // mid(0) keeps the whole name. "." and ".." are turned into an empty name, for which
    // carregarBoleto makes one up.
    nome.replace(u'\\', u'/');
    nome = nome.mid(nome.lastIndexOf(u'/') + 1).trimmed();
    return nome == QLatin1String(".") || nome == QLatin1String("..") ? QString() : nome;
}

} // namespace

bool SaidaBoleto::Abre(const QString& arquivo) {
    return AbreArquivo(arquivo);
}

bool SaidaBoleto::Imprime(const QString& arquivo) {
    return ImprimeArquivo(arquivo);
}

// Without a `saida` the object uses its own m_saidaPadrao. The asker, the console and a given
// `saida` belong to the caller and must outlive this object. The functions stored here capture
// `this`, so the object has to stay where it was built.
ImpressaoBoleto::ImpressaoBoleto(xelpa::Perguntador& perguntas, const ConsoleBoleto* console,
                                 SaidaBoleto* saida, ExibeAvisoFaixa avisoFaixa)
    : m_perguntas(perguntas)
    , m_console(console)
    , m_saida(saida ? saida : &m_saidaPadrao)
    , m_avisoFaixa(std::move(avisoFaixa))
    , m_email(perguntas, console, [this](qint64 titulo) { return carregarBoleto(titulo); }) {
    // A caller that gives no function still gets the range warnings, as an ordinary warning
    // message without the account key.
    if (!m_avisoFaixa)
        m_avisoFaixa = [this](const QString& texto, const QVariant&) {
            m_perguntas.Avisa(texto, ui::mtWarning);
        };
}

ImpressaoBoleto::~ImpressaoBoleto() = default;

// Ends the run with an error message. Control does not come back from core::Abort, and the callers
// count on that: they go on after a check as if it had passed.
void ImpressaoBoleto::recusa(const QString& texto) {
    informaIgnorados();
    m_perguntas.Recusa(texto, ui::mtError);
    core::Abort();
}

// Builds one line per title and uses it twice: in red in the console's log, if there is one, and
// in a single message that lists them all.
void ImpressaoBoleto::informaIgnorados() {
    if (m_ignorados.empty())
        return;
    QStringList linhas;
    for (const TituloIgnorado& t : m_ignorados) {
        const QString linha = QStringLiteral("Título ") + t.numeroTitulo + QStringLiteral(" (nota ") +
                              t.notaSaida + QStringLiteral("): ") + t.motivo;
        linhas << linha;
        if (m_console && m_console->exibirLog)
            m_console->exibirLog(QStringLiteral("Boleto não gerado. ") + linha, kVermelho);
    }
    m_perguntas.Avisa(QStringLiteral("Os boletos abaixo não foram gerados:\n") + linhas.join(u'\n'),
                      ui::mtWarning);
}

// Translates the screen's operation into the codes of GerarBoleto. Viewing from the console's
// NFS-e page gives origin "M" and operation "I"; viewing from elsewhere gives "A" and "I"; any
// other operation gives "A" and "N". The run uses value option 0 and today's date, and does not
// ask for slips to be made again.
bool ImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar,
                                             bool SomenteLinhaDigitavel) {
    const bool visualizar = Operacao == TOperacaoBoleto::opVisualizar;
    const bool paginaNFSe = m_console && m_console->exibido && m_console->paginaNFSe;
    const QString origem = paginaNFSe && visualizar ? QStringLiteral("M") : QStringLiteral("A");
    const QString operacao = visualizar ? QStringLiteral("I") : QStringLiteral("N");
    return GerarBoleto(origem, operacao, 0, QDate::currentDate(), QString(), false, Enviar,
                       SomenteLinhaDigitavel);
}

// What one call of GerarBoleto decides and keeps from title to title.
struct ImpressaoBoleto::Estado {
    QString Origem, Operacao, Justificativa;
    // What the caller asked for over the whole run. The lower-case `enviar` further down is what
    // marcaTitulo decided for the title in hand.
    bool Enviar = false;
    bool SomenteLinhaDigitavel = false;
    bool regerar = false;
    ContextoEmissao contexto{};
    // Overwritten by the titles that are reused or issued, and by the final print when there is
    // one.
    bool resultado = true;
    // Print at end: set and cleared by the titles; its value after the last one decides.
    bool imprimeFinal = false;
    // The flags of the title in hand (a property value other than 0 and 1 keeps the last ones).
    bool enviar = false;
    // Whether the file of the title in hand joins `arquivos`, the list that is merged at the end.
    bool listar = false;
    QStringList arquivos{};
};

bool ImpressaoBoleto::GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor,
                                  const QDate& DataBase, const QString& Justificativa, bool regerar,
                                  bool Enviar, bool SomenteLinhaDigitavel) {
    // Both belong to the previous call, so they are emptied before the first refusal can happen.
    m_ignorados.clear();
    m_arquivoUnido.clear();
    // The open and the updated value come from receivable routines this database does not have
    // yet: refused by name rather than a slip printed with the title's face value.
    if (OpcaoValor != 0)
        recusa(QStringLiteral("A opção de valor %1 ainda não está disponível nesta versão.").arg(OpcaoValor));

    const bool avulsa = m_console && m_console->exibido && (m_console->paginaNFe || m_console->paginaNFSe);
    const std::vector<Valores> titulos = LeTitulos(avulsa, Origem, OpcaoValor, DataBase);
    if (titulos.empty())
        recusa(QStringLiteral("Não há boletos a serem impressos!"));
    // Looks at the first title only; the bank and account of the others are not tested here.
    verificaPrimeiroTitulo(titulos.front());

    Estado e{.Origem = Origem,
             .Operacao = Operacao,
             .Justificativa = Justificativa,
             .Enviar = Enviar,
             .SomenteLinhaDigitavel = SomenteLinhaDigitavel,
             .regerar = regerar};
    // The PDF merge is built in: there are no components to install.
    e.contexto = LeContextoEmissao(titulos.front().Inteiro(QStringLiteral("CODIGO_EMPRESA")),
                                   titulos.front().Inteiro(QStringLiteral("EMPRESA_LOCAL")));
    try {
        // marcaTitulo has to come first, as it may clear `regerar`, which decides whether the
        // stored slip is looked for. When it is not looked for, or none is found, a new one is
        // issued.
        for (const Valores& t : titulos) {
            marcaTitulo(e, t);
            const qint64 titulo = t.Inteiro(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
            bool encontrado = false;
            QString arquivo = e.regerar ? QString() : reusaBoleto(e, titulo, encontrado);
            if (e.regerar || !encontrado)
                arquivo = geraBoleto(e, t);
            // The file is empty when the title went to the outside component, which leaves nothing
            // to merge.
            if (e.listar && !arquivo.isEmpty())
                e.arquivos << arquivo;
        }
    } catch (...) {
        informaIgnorados();
        throw;
    }
    informaIgnorados();
    // The outcome of the print replaces the one left by the titles. When the last title's notice
    // failed, imprimeFinal is false and the run returns that failure instead.
    if (e.imprimeFinal)
        e.resultado = ImprimeBoletosGerados(e.arquivos);
    return e.resultado;
}

// Refuses the run when the first title has no bank or no collection account. A title with a
// supplier authorisation code passes without these tests unless `sempre` is set, as
// ImprimeBoletosDiretos does.
void ImpressaoBoleto::verificaPrimeiroTitulo(const Valores& primeiro, bool sempre) {
    if (!sempre && !primeiro.Texto(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).trimmed().isEmpty())
        return;
    if (primeiro.Nulo(QStringLiteral("CODIGO_BANCO")))
        recusa(QStringLiteral("O título referente a nota ") + primeiro.Texto(QStringLiteral("NOTA_SAIDA")) +
               QStringLiteral(" não esta relacionado a nenhum banco!"));
    if (primeiro.Nulo(QStringLiteral("CONTA_CORRENTE_DEFAULT")))
        recusa(QStringLiteral(
            "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"));
}

void ImpressaoBoleto::marcaTitulo(Estado& e, const Valores& t) {
    // A title whose situation is not "A" stops the whole run, unless the caller wants only the
    // payment line.
    if (t.Texto(QStringLiteral("SITUACAO_APROVACAO")) != QLatin1String("A") && !e.SomenteLinhaDigitavel)
        recusa(
            QStringLiteral("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas "
                           "de Saída não autorizada!"));
    if (e.Origem == QLatin1String("A") && e.Enviar &&
        t.Inteiro(QStringLiteral("NAO_EMITE_BOLETO_FATURAMENTO")) == 1) {
        // An account marked not to issue slips at billing gets neither notice nor print.
        // imprimeFinal is left alone, so it keeps the value from the title before.
        e.enviar = false;
        e.listar = false;
    } else if (m_enviaBoletoApenasSeNaoExistir == 1) {
        // In this mode a title is printed only if it had no stored slip, while the notice still
        // follows the request. The question must be asked here, before geraBoleto issues the slip.
        e.listar = e.imprimeFinal =
            !ExisteBoletoGerado(t.Inteiro(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")));
        e.enviar = e.Enviar;
    } else if (m_enviaBoletoApenasSeNaoExistir == 0) {
        e.listar = e.imprimeFinal = true;
        e.enviar = e.Enviar;
    }
    // A slip the supplier-finance service authorised is never made again.
    if (!t.Texto(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).trimmed().isEmpty())
        e.regerar = false;
}

QString ImpressaoBoleto::reusaBoleto(Estado& e, qint64 titulo, bool& encontrado) {
    // The empty path means that no stored slip could be brought to a file, and GerarBoleto then
    // issues a new one.
    const QString arquivo = carregarBoleto(titulo);
    encontrado = !arquivo.isEmpty();
    if (!encontrado)
        return arquivo;
    // Only operation "N" sends the notice for a reused slip; viewing, "I", just returns the file.
    if (e.Operacao != QLatin1String("N")) {
        e.resultado = true;
    } else if (m_email.GerarNotificacaoEnvioBoleto(titulo, e.enviar)) {
        e.resultado = true;
    } else {
        e.imprimeFinal = false;
        e.resultado = false;
    }
    return arquivo;
}

// Packs the range check so that it can run later, at the point where EmiteBoleto or the direct
// path calls it. The bank and account are copied into the function, but it also holds `this`, so
// it must not outlive the object.
std::function<void()> ImpressaoBoleto::verificacaoFaixa(const Valores& t) const {
    // The range of the correspondent bank and account when the title has one.
    const bool correspondente = !t.Nulo(QStringLiteral("BANCO_CORRESPONDENTE"));
    const QVariant bancoNN =
        t.Valor(correspondente ? QStringLiteral("BANCO_CORRESPONDENTE") : QStringLiteral("CODIGO_BANCO"));
    const QVariant sequencialConta = t.Valor(correspondente ? QStringLiteral("SEQ_CONTA_CORRESPONDENTE")
                                                            : QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"));
    return [this, bancoNN, sequencialConta] {
        // The answer is dropped on purpose: a number beyond the range leads to a warning and does
        // not stop the slip.
        VerificaFaixaNossoNumero(bancoNN, sequencialConta, m_avisoFaixa);
    };
}

// True means the title has been dealt with here, printed or set aside, and the caller must not
// issue a slip for it. False means the account does not use the component.
bool ImpressaoBoleto::viaComponente(const Valores& t, const ContextoEmissao& contexto,
                                    const std::function<void()>& verificaFaixa) {
    // An account on the outside slip component prints there, one title at a time, nothing stored,
    // mailed or merged. A title it does not print is reported and the run goes on with the next.
    if (t.Inteiro(QStringLiteral("UTILIZA_COBREBEMX")) != 1)
        return false;
    const qint64 titulo = t.Inteiro(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    QString motivo = QStringLiteral(
        "a conta de cobrança usa o componente de boleto externo, que não está disponível nesta versão.");
    // The our-number is drawn inside this test, so a title takes none when there is no component
    // function to print it.
    if (m_imprimeComponente) {
        const QString nossoNumero = GerarNossoNumero(titulo);
        verificaFaixa();
        if (m_imprimeComponente(t, contexto, nossoNumero))
            return true;
        motivo = QStringLiteral("o componente de boleto externo não imprimiu o boleto.");
    }
    m_ignorados.push_back(
        {titulo, t.Texto(QStringLiteral("NUMERO_TITULO")), t.Texto(QStringLiteral("NOTA_SAIDA")), motivo});
    return true;
}

QString ImpressaoBoleto::geraBoleto(Estado& e, const Valores& t) {
    const qint64 titulo = t.Inteiro(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    const std::function<void()> verificaFaixa = verificacaoFaixa(t);
    // The empty result keeps the title out of the merge list in GerarBoleto.
    if (viaComponente(t, e.contexto, verificaFaixa))
        return {};

    const BoletoEmitido emitido = EmiteBoleto(t, e.contexto, e.Origem, e.Justificativa, verificaFaixa);
    e.resultado = true;
    // For an origin other than "A" the notice receives the file just issued, and its failure
    // changes nothing. For "A" it receives only the title, and a failure clears the final print
    // and makes the result false.
    if (e.Origem != QLatin1String("A")) {
        m_email.GerarNotificacaoEnvioBoleto(titulo, emitido.arquivo, e.enviar);
    } else if (!m_email.GerarNotificacaoEnvioBoleto(titulo, e.enviar)) {
        e.imprimeFinal = false;
        e.resultado = false;
    }
    return emitido.arquivo;
}

// Returns how many slips were sent to the printer from here. Titles handled by the outside
// component are not counted, even when it printed them.
int ImpressaoBoleto::ImprimeBoletosDiretos(const QDateTime& DataBase) {
    m_ignorados.clear();
    const bool avulsa = m_console && m_console->exibido && m_console->paginaNFe;
    const std::vector<Valores> titulos = LeTitulos(avulsa, QStringLiteral("A"), 0, DataBase.date());
    if (titulos.empty())
        recusa(QStringLiteral("Não há boletos a serem impressos!"));
    verificaPrimeiroTitulo(titulos.front(), true);
    const ContextoEmissao contexto =
        LeContextoEmissao(titulos.front().Inteiro(QStringLiteral("CODIGO_EMPRESA")),
                          titulos.front().Inteiro(QStringLiteral("EMPRESA_LOCAL")));
    // The delivery receipt follows the financial parameters of each title's own company, read once
    // per company of the run.
    std::map<std::pair<qint64, qint64>, std::optional<int>> comprovantePorEmpresa;
    // Remembers the setting by the pair of company and local company: 200 titles of two companies
    // lead to two reads. A company without a value is remembered as well, so it is not read again.
    const auto comprovante = [&](const Valores& t) {
        const std::pair<qint64, qint64> empresa{t.Inteiro(QStringLiteral("CODIGO_EMPRESA")),
                                                t.Inteiro(QStringLiteral("EMPRESA_LOCAL"))};
        auto it = comprovantePorEmpresa.find(empresa);
        if (it == comprovantePorEmpresa.end())
            it = comprovantePorEmpresa
                     .emplace(empresa,
                              LeContextoEmissao(empresa.first, empresa.second).imprimeComprovanteEntrega)
                     .first;
        return it->second;
    };
    int impressos = 0;
    try {
        for (const Valores& t : titulos) {
            const std::function<void()> verificaFaixa = verificacaoFaixa(t);
            if (viaComponente(t, contexto, verificaFaixa))
                continue;
            const QString nossoNumero =
                GerarNossoNumero(t.Inteiro(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")));
            verificaFaixa();
            DadosBoleto dados = LeDadosBoleto(t, contexto, nossoNumero);
            dados.impressaoDireta = true;
            // Replaces what LeDadosBoleto took from `contexto`, which belongs to the first title's
            // company.
            dados.imprimeComprovanteEntrega = comprovante(t);
            const BoletoPreenchido preenchido = PreencheBoleto(dados);
            // The printer takes the page as a file of the temporary folder, removed once handed on.
            QString arquivo;
            QStringList mensagem;
            preenchido.titulo.GerarPDF(QStringLiteral("X"), QStringLiteral("A"), arquivo, mensagem);
            // The file is removed before the result is tested, so a failed print does not leave it
            // behind. The output must be done with the file when Imprime returns.
            const bool impresso = m_saida->Imprime(arquivo);
            QFile::remove(arquivo);
            // Stops the run at this title; the slips sent before it stay printed.
            if (!impresso)
                recusa(QStringLiteral("Não foi possível imprimir o boleto do título ") +
                       t.Texto(QStringLiteral("NUMERO_TITULO")) + QStringLiteral("."));
            ++impressos;
        }
    } catch (...) {
        informaIgnorados();
        throw;
    }
    informaIgnorados();
    return impressos;
}

// Writes the newest stored slip of the title to the temporary folder and returns its path. Slips
// created at the same moment are told apart by the higher ID. An empty path covers a missing slip,
// a failed read and a failed write alike, so callers have one test to make. m_email uses this
// function too, through the one given to it in the constructor.
QString ImpressaoBoleto::carregarBoleto(qint64 SequencialTitulo) {
    try {
        const auto q = xelpa::AbreConsulta(
            QStringLiteral("SELECT BOLETO_IMPRESSO, NOME_ARQUIVO FROM XELPA_FIN.TITULO_RECEBER_BOLETO "
                           "WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO "
                           "ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC LIMIT 1"),
            {{QStringLiteral("TITULO"), SequencialTitulo}});
        if (q->IsEmpty())
            return {};
        q->First();
        QString nome = NomeSemPasta(q->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString());
        // A slip stored without a usable name gets one from its title and the current time, to the
        // second.
        if (nome.isEmpty())
            nome = QStringLiteral("Tit") + QString::number(SequencialTitulo) +
                   QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyHHmmss")) +
                   QStringLiteral(".pdf");
        const QString caminho = QDir(os::TempFolder()).filePath(NomeArquivoValido(nome));
        QFile f(caminho);
        const QByteArray pdf = q->FieldByName(QStringLiteral("BOLETO_IMPRESSO")).AsBytes();
        // A file of the same name is overwritten, and a write that falls short counts as a
        // failure, so the path of a cut-off PDF is not returned.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf) != pdf.size())
            return {};
        return caminho;
    } catch (const std::exception&) {
        return {};
    }
}

// Shows or prints the slip already stored, without issuing one. False covers a title with no slip,
// an output that did not take the file, and a standard exception.
bool ImpressaoBoleto::ImprimeBoletoGerado(qint64 SequencialTitulo, bool Visualizar) {
    try {
        const QString arquivo = carregarBoleto(SequencialTitulo);
        if (arquivo.isEmpty())
            return false;
        return Visualizar ? m_saida->Abre(arquivo) : m_saida->Imprime(arquivo);
    } catch (const std::exception&) {
        return false;
    }
}

bool ImpressaoBoleto::ImprimeBoletosGerados(const QStringList& Boletos) {
    try {
        const auto modo =
            xelpa::AbreConsulta(QStringLiteral("SELECT MODO_EMISSAO_DOCUMENTO_EDOC FROM XELPA_RH.FUNCIONARIO "
                                               "WHERE TRIM(USERNAME) = :USUARIO LIMIT 1"),
                                {{QStringLiteral("USUARIO"), xelpa::UsuarioAtual().trimmed()}});
        // The user's own setting decides: "V" opens the merged file, while any other value, or a
        // user with no employee row, prints it.
        const bool visualizar =
            !modo->IsEmpty() &&
            modo->FieldByName(QStringLiteral("MODO_EMISSAO_DOCUMENTO_EDOC")).AsString() == QLatin1String("V");
        // Reached when the final print was asked for but no title left a file, for instance when
        // all went to the outside component. This is told to the user and counts as success.
        if (Boletos.isEmpty()) {
            m_perguntas.Informa(QStringLiteral("Nenhum Boleto a Ser Impresso!"), ui::kCaptionInformacao,
                                ui::MB_ICONINFORMATION);
            return true;
        }
        QString unido;
        UneArquivosPdf(Boletos, QStringLiteral("Merge.pdf"), unido);
        // Kept before the file is opened or printed, so the merged path is recorded even when that
        // step fails.
        m_arquivoUnido = unido;
        // A file the desktop or the printer did not take is not reported as printed.
        return visualizar ? m_saida->Abre(unido) : m_saida->Imprime(unido);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace boleto
