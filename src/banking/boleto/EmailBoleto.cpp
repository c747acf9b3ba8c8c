/*
 * Composes one notification per title, with template text, tag values and an optional PDF, and
 * hands it to the notification writer. Titles whose company does not e-mail slips drop out first,
 * before template or addresses are read. The sender and recipients are tested only after the
 * notification is composed, so the loader given to the constructor may run even for a title that
 * ends up not queued. One flag on the object carries over from title to title, so a single object
 * has to serve the whole run for the missing-address message to appear once.
 */
#include "banking/boleto/EmailBoleto.h"

#include "banking/boleto/EmissaoBoleto.h"
#include "framework/Perguntador.h"
#include "framework/U_Notify.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"

#include <QFileInfo>

namespace boleto {

namespace {

const QColor kVermelhoEmail(Qt::red);

// qryDadosEmail: the title, its customer, the company's e-mail settings and text template with its
// notification process, the company and the title's first invoice.
const char* kSqlDadosEmail = R"(
SELECT P.ENVIAR_EMAIL_BOLETO, P.ID_AUTO_TEXTO, AT.ASSUNTO, AT.MENSAGEM, PN.REMETENTE_DEFAULT,
       C.ID_ENTIDADE, C.RAZAO_SOCIAL, C.CGC CLIENTE_CNPJ, PN.ID_PROCESSO_NOTIFICACAO, T.CODIGO_EMPRESA,
       T.SEQUENCIAL_TITULO_RECEBER, EMP.CGC EMPRESA_CNPJ, EMP.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL,
       EMP.ENDERECO EMPRESA_ENDERECO, EMP.CEP EMPRESA_CEP, EMP.UF EMPRESA_UF, EMP.CIDADE EMPRESA_CIDADE,
       NF.NOTA_SAIDA, T.DATA_VENCIMENTO
  FROM XELPA_FIN.TITULO_RECEBER T
  JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  JOIN XELPA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND P.ENVIAR_EMAIL_BOLETO = 1
  JOIN XELPA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  LEFT JOIN XELPA.AUTO_TEXTO AT ON AT.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO
  LEFT JOIN XELPA.PROCESSO_NOTIFICACAO PN
         ON PN.ID_PROCESSO_NOTIFICACAO = COALESCE(AT.ID_PROCESSO_NOTIFICACAO, P.ID_PROCESSO_NOTIFICACAO)
  LEFT JOIN LATERAL (SELECT N.NOTA_SAIDA FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R
                       JOIN XELPA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA
                      WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
                      ORDER BY N.SEQUENCIAL_NOTA_SAIDA LIMIT 1) NF ON TRUE
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)";

// Asked ahead of the larger query so that a "no" stays silent. An unknown title, a company without
// a parameters row and a company with slip e-mail switched off all give no row and therefore the
// same false.
bool EnviaEmailBoleto(qint64 titulo) {
    const auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT 1 FROM XELPA_FIN.TITULO_RECEBER T JOIN XELPA_FIN.PARAMETROS P "
                       "ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO "
                       "AND P.ENVIAR_EMAIL_BOLETO = 1"),
        {{QStringLiteral("TITULO"), titulo}});
    return !q->IsEmpty();
}

// The authorised NF-e of the title's issued invoice: "number série series" for the log.
QString NFeDoTitulo(qint64 titulo, QString& serie) {
    // The order with LIMIT 1 makes the choice repeatable when a title has several invoices: the
    // lowest SEQUENCIAL_NOTA_SAIDA with an authorised NF-e wins. Without such an invoice `serie`
    // is left untouched and the number is empty, so the caller must pass an empty `serie` to get
    // blanks for both in its message.
    const auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT NF.NUMERO_DOCUMENTO, NF.SERIE FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R "
            "JOIN XELPA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA "
            "AND N.SITUACAO = 'I' "
            "JOIN XELPA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND NF.SITUACAO = 'A' "
            "WHERE R.SEQUENCIAL_TITULO_RECEBER = :TITULO ORDER BY N.SEQUENCIAL_NOTA_SAIDA LIMIT 1"),
        {{QStringLiteral("TITULO"), titulo}});
    if (q->IsEmpty())
        return {};
    const Valores v = LinhaAtual(*q);
    serie = v.Texto(QStringLiteral("SERIE"));
    return v.Texto(QStringLiteral("NUMERO_DOCUMENTO"));
}

// Midnight is taken to mean "no time of day": a value at 00:00:00 prints the day only, while one
// at 14:30 prints the day followed by 14:30:00. Null gives an empty text.
QString DataTexto(const QVariant& v) {
    if (v.isNull())
        return {};
    const QDateTime d = v.toDateTime();
    return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                   : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

// The asker and the console are held by reference and by pointer, not owned, so both must outlive
// this object. The console may be null; each use tests it and its `exibirLog` first. An empty
// `carrega` is accepted too and means that no stored slip can be fetched.
EmailBoleto::EmailBoleto(xelpa::Perguntador& perguntas, const ConsoleBoleto* console,
                         std::function<QString(qint64)> carrega)
    : m_perguntas(perguntas)
    , m_console(console)
    , m_carrega(std::move(carrega)) {}

QString EmailBoleto::BuscarEmailsEntidade(const QVariant& idEntidade) {
    const auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT E.CODIGO_ENTIDADE, E.NOME, M.EMAIL, M.TIPO_MAIL FROM XELPA_VEN.ENTIDADE E "
            "JOIN XELPA_VEN.ENTIDADE_EMAIL M ON M.ID_ENTIDADE = E.ID_ENTIDADE AND M.TIPO_MAIL = 'FI' "
            "WHERE E.ID_ENTIDADE = :ID_ENTIDADE ORDER BY M.ID_ENTIDADE_EMAIL"),
        {{QStringLiteral("ID_ENTIDADE"), idEntidade}});
    QStringList emails;
    // Addresses keep the order of their ENTIDADE_EMAIL rows and repeated ones are not merged. Two
    // rows "a@x" and "b@x" give "a@x;b@x", the form used as the single recipient text of the
    // notification.
    for (q->First(); !q->Eof(); q->Next())
        emails << LinhaAtual(*q).Texto(QStringLiteral("EMAIL"));
    return emails.join(u';');
}

// Passes an empty path, which makes the full overload ask the loader for the stored slip.
bool EmailBoleto::GerarNotificacaoEnvioBoleto(qint64 SequencialTitulo, bool Enviar) {
    return GerarNotificacaoEnvioBoleto(SequencialTitulo, QString(), Enviar);
}

bool EmailBoleto::GerarNotificacaoEnvioBoleto(qint64 SequencialTitulo, const QString& Caminho, bool Enviar) {
    // True here means "nothing to do", not "queued", so a run can go on to its next title without
    // treating this as a failure.
    if (!Enviar || !EnviaEmailBoleto(SequencialTitulo))
        return true;

    // The left joins keep the title's row when the company has no text template, notification
    // process or invoice; those columns then arrive Null instead of the title vanishing. The
    // template's own process takes precedence over the one in the company's parameters. The
    // lateral subquery picks one invoice, so a title with three invoices still yields one row and
    // one e-mail.
    const auto q = xelpa::AbreConsulta(QString::fromUtf8(kSqlDadosEmail),
                                       {{QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), SequencialTitulo}});
    if (q->IsEmpty()) {
        // With a log box the message goes there and the run is not interrupted; only without one
        // is the asker used. This message does not touch AvisoNotificacaoExibido, so it can appear
        // for more than one title.
        if (m_console && m_console->exibirLog)
            m_console->exibirLog(
                QStringLiteral("Esta empresa não está com parâmetros de Notificação configurados."),
                kVermelhoEmail);
        else
            m_perguntas.Avisa(
                QStringLiteral("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados."),
                ui::mtWarning);
        return true;
    }
    q->First();
    const Valores d = LinhaAtual(*q);
    const QString destinatarios = BuscarEmailsEntidade(d.Valor(QStringLiteral("ID_ENTIDADE")));
    const QString remetente = d.Texto(QStringLiteral("REMETENTE_DEFAULT"));

    xelpa::TNotificacoes n;
    // The table name and the title's key together tie the notification row to the title it was
    // made for.
    n.chave = d.Valor(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    n.tabela = QStringLiteral("XELPA_FIN.TITULO_RECEBER");
    n.remetente = remetente;
    n.destinatario = destinatarios;
    n.assunto = d.Texto(QStringLiteral("ASSUNTO"));
    n.mensagem = d.Texto(QStringLiteral("MENSAGEM"));
    n.nome = d.Texto(QStringLiteral("RAZAO_SOCIAL"));
    n.codigoEmpresa = d.Valor(QStringLiteral("CODIGO_EMPRESA"));
    n.idProcesso = d.Valor(QStringLiteral("ID_PROCESSO_NOTIFICACAO"));
    n.Entidade.idEntidade = d.Valor(QStringLiteral("ID_ENTIDADE"));
    // Captures `n` by reference, so it may only be called while `n` still holds the notification,
    // that is, before the move into the list further down.
    const auto tag = [&](const char* variavel, const QVariant& valor) {
        n.Entidade.adicionarTag(QString::fromUtf8(variavel), valor);
    };
    tag("<EMPRESA_CNPJ>", d.Texto(QStringLiteral("EMPRESA_CNPJ")));
    tag("<EMPRESA_RAZAO_SOCIAL>", d.Texto(QStringLiteral("EMPRESA_RAZAO_SOCIAL")));
    tag("<EMPRESA_ENDERECO>", d.Texto(QStringLiteral("EMPRESA_ENDERECO")));
    tag("<EMPRESA_CEP>", d.Texto(QStringLiteral("EMPRESA_CEP")));
    tag("<EMPRESA_UF>", d.Texto(QStringLiteral("EMPRESA_UF")));
    tag("<EMPRESA_CIDADE>", d.Texto(QStringLiteral("EMPRESA_CIDADE")));
    tag("<CLIENTE_CNPJ>", d.Texto(QStringLiteral("CLIENTE_CNPJ")));
    tag("<CLIENTE_RAZAO_SOCIAL>", d.Texto(QStringLiteral("RAZAO_SOCIAL")));
    // These tags concern the customer's overdue, falling due and open titles and credit limit,
    // none of which the query reads. They are still registered, with an empty value.
    for (const char* vazio :
         {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>",
          "<CLIENTE_TOTAL_VENCER>", "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>",
          "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
        tag(vazio, QString());
    tag("<TITULO_DATA_VENCIMENTO>", DataTexto(d.Valor(QStringLiteral("DATA_VENCIMENTO"))));
    tag("<TITULO_NUMERO_NOTA>", d.Texto(QStringLiteral("NOTA_SAIDA")));

    // An explicit path wins. With an empty path the loader is asked, and it may itself return an
    // empty text; with neither, `pdf` stays empty and the notification is composed without an
    // attachment or the <LISTA_ANEXO> tag.
    const QString pdf = Caminho.isEmpty() && m_carrega ? m_carrega(SequencialTitulo) : Caminho;
    if (!pdf.isEmpty()) {
        xelpa::TAnexo anexo;
        anexo.nomeArquivo = QFileInfo(pdf).fileName();
        anexo.caminhoArquivo = pdf;
        anexo.tamanhoArquivo = xelpa::getTamanhoArquivoFormatado(pdf);
        n.ListaAnexos.push_back(anexo);
        tag("<LISTA_ANEXO>", anexo.nomeArquivo);
    }

    // Both addresses must hold more than blanks. From here `n` is moved away, so the code below
    // relies on `destinatarios` and `remetente`, which are separate copies. A refused write is
    // reported through the asker at once and does not set the once-per-run flag.
    if (!destinatarios.trimmed().isEmpty() && !remetente.trimmed().isEmpty()) {
        // The message row and its attachment rows are one unit of work: both or neither.
        xelpa::ListaNotificacoes lista{std::move(n)};
        QString erro;
        if (xelpa::GravaNotificacoes(lista, erro))
            return true;
        m_perguntas.Avisa(erro, ui::mtError);
        return false;
    }

    // An address is missing from here on. In a run of three titles without a sender, the first
    // logs the message and returns false; the second and third leave here with true and say
    // nothing.
    if (AvisoNotificacaoExibido || !(m_console && m_console->exibirLog))
        return true;
    QString serie;
    const QString numero = NFeDoTitulo(SequencialTitulo, serie);
    // The two tests are independent, so a title lacking both sender and recipient logs two lines
    // before the flag is set.
    if (remetente.trimmed().isEmpty())
        m_console->exibirLog(
            QStringLiteral("É necessário informar o email do remetente(Processo Notificação 1) para a NFe ") +
                numero + QStringLiteral(" série ") + serie,
            kVermelhoEmail);
    if (destinatarios.trimmed().isEmpty())
        m_console->exibirLog(QStringLiteral("É necessário informar o email do destinatário(Grupo Financeiro "
                                            "dos emails da Entidade) para a NFe ") +
                                 numero + QStringLiteral(" série ") + serie,
                             kVermelhoEmail);
    // Set after both messages. It does not record which address was missing: once a missing sender
    // has been told, a later title that lacks only its recipient is not reported.
    AvisoNotificacaoExibido = true;
    return false;
}

} // namespace boleto
