// The access-key check at the tax authority: the panel beside the key field, the key exit, the
// synchronisation at the document manager and the query of the received documents.
//
// The requests run on the interface thread with the hourglass; while a reply is awaited the
// screen keeps repainting (user input waits), and each request gives up after `tempoLimiteSefaz`.
// The document manager's credentials go only in its cookie: never into a message, a label or a log.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_ChaveAcesso.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "inbound_invoice/ParametrosGerenciador.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/net/Http.h"
#include "platform/net/Soap.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace xelpa {

namespace {

// Verdict kept in ErroChaveAcessoSefaz while the authority's records have not shown the key.
// sincronizaSefaz stores it before sending its request, and consultaChaveSefaz stores it when the
// query after a synchronisation still returns no record. An accepted key holds "N" there instead.
const QString kNaoLocalizada = QStringLiteral("NÃO LOCALIZADA");
const QString kServicoXmlNs = QStringLiteral("urn:IVORKE");
// Cut out of an exception reply by sincronizaSefaz, so that the user reads just the message that
// follows it.
const QString kPrefixoExcecao = QStringLiteral("EXCEPTION,DuzoAPIWebAuthenticationException,");

// Repaints and timers run, user input waits.
void processaTela() {
    // Timer events are delivered here too, which is why the synchronisation and the query both
    // stop TimerSefaz before they send anything.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The short pause before a result text, so that the emptied label is seen.
void pausa(int ms) {
    QElapsedTimer t;
    t.start();
    // processEvents comes back as soon as the queue is empty, so it is called again until the time
    // is up. With ms = 300 and 120 ms gone, the next call may take at most 180 ms.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents,
                                        static_cast<int>(ms - t.elapsed()));
}

// Starts the timer again when the operation ends, however it ends.
class ReiniciaTimer {
public:
    // Keeps the pointer only: the caller stops the timer itself, and the timer must outlive this
    // object.
    explicit ReiniciaTimer(QTimer* t)
        : m_t(t) {}
    // Runs on an early return and on an exception alike, for example when configuraManagerAPI
    // raises because a setting is missing.
    ~ReiniciaTimer() { m_t->start(); }
    ReiniciaTimer(const ReiniciaTimer&) = delete;
    ReiniciaTimer& operator=(const ReiniciaTimer&) = delete;

private:
    QTimer* m_t;
};

// JanelaConsulta may hand over invalid dates; they travel as empty text. 5 March 2024 becomes
// "05/03/2024".
QString dataServico(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Every record of the reply: elements that have a "chave" child.
void coletaNotas(const pugi::xml_node& no, QList<NotaDestinada>& notas) {
    // Descends only into elements that have no "chave" child, so the records are found at whatever
    // depth the reply wraps them, and nothing inside a record is taken for another record.
    for (pugi::xml_node c = no.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        bool temChave = false;
        for (pugi::xml_node f = c.first_child(); f && !temChave; f = f.next_sibling())
            temChave = f.type() == pugi::node_element && net::LocalName(f) == u"chave";
        if (temChave)
            notas.append(
                {net::ChildText(c, QStringLiteral("chave")), net::ChildText(c, QStringLiteral("situacao"))});
        else
            coletaNotas(c, notas);
    }
}

// A POST to `url` that gives up after `limite` and runs `aoEsperar` while the reply is awaited.
net::HttpRequest pedidoPost(const QString& url, std::chrono::milliseconds limite,
                            const std::function<void()>& aoEsperar) {
    net::HttpRequest q;
    q.method = "POST";
    q.url = url;
    // Connecting gets 3000 ms at most and never more than the whole request: a limit of 6000 gives
    // 3000, a limit of 2000 gives 2000.
    q.connectTimeout = std::min(limite, std::chrono::milliseconds(3000));
    q.timeout = limite;
    q.onWait = aoEsperar;
    return q;
}

} // namespace

// ------------------------------------------------------------------ the outside services

void ValidaChaveConsulta(const QString& chave) {
    // Spaces count towards the length, so the key must arrive trimmed, as consultaChaveSefaz
    // passes it. An empty key fails here with the length message.
    if (chave.size() != 44)
        throw core::Exception(QStringLiteral("Chave de Acesso deve possuir 44 dígitos"));
    // Compares with the plain characters 0 to 9, because QChar::isDigit would also accept the
    // digits of other scripts. ConsultaNotasDestinadas writes the key between quotes into a
    // condition and relies on this test.
    for (const QChar c : chave)
        if (c < u'0' || c > u'9')
            throw core::Exception(QStringLiteral("Chave de Acesso Inválida!"));
}

// Entry 20 March without an emission date gives 5 to 20 March. Without an entry date both ends are
// invalid, even if the emission date is known, and the request then carries two empty dates.
std::pair<QDate, QDate> JanelaConsulta(const QDate& entrada, const QDate& emissao) {
    if (entrada.isValid() && emissao.isValid())
        return {emissao, entrada};
    return {entrada.isValid() ? entrada.addDays(-15) : QDate(), entrada};
}

// Builds a new manager for each call and passes on the time limit and the waiting callback, so
// both must be set on this object beforehand. The reply is returned unread; sincronizaSefaz
// interprets it.
QString ServicosChaveAcesso::Sincroniza() const {
    edocs::GerenciadorDocumentos manager(m_p);
    manager.tempoLimite = tempoLimite;
    manager.aoEsperar = aoEsperar;
    return manager.Sincroniza();
}

QList<NotaDestinada> ServicosChaveAcesso::ConsultaNotasDestinadas(const QDate& inicial, const QDate& final,
                                                                  const QString& chave) const {
    // Comes before the address test and before the condition is built, so a faulty key is reported
    // first and never reaches the request.
    ValidaChaveConsulta(chave);
    if (m_p.urlServicoXml.trimmed().isEmpty())
        throw core::Exception(QStringLiteral("Atenção! Endereço do serviço de consulta não configurado!"));
    // The key holds digits only, hence no wildcard, and the LIKE in "customwhere" matches just
    // that one key. The address is trimmed here as well as in the test above.
    const net::SoapReply resposta = net::SoapCall(
        pedidoPost(m_p.urlServicoXml.trimmed(), tempoLimite, aoEsperar),
        kServicoXmlNs + QStringLiteral("#ConsultaNotasDestinadas"),
        net::SoapEnvelope(kServicoXmlNs, QStringLiteral("ConsultaNotasDestinadas"),
                          {{QStringLiteral("grupo"), m_p.grupo},
                           {QStringLiteral("cnpj"), m_p.cnpj},
                           {QStringLiteral("datainicial"), dataServico(inicial)},
                           {QStringLiteral("datafinal"), dataServico(final)},
                           {QStringLiteral("limit"), QStringLiteral("50")},
                           {QStringLiteral("customwhere"), QStringLiteral(" chave like '%1'").arg(chave)}}));
    QList<NotaDestinada> notas;
    coletaNotas(resposta.Result(), notas);
    return notas;
}

// ------------------------------------------------------------------ the editor's flow

void TF_Nota_Entrada_Detalhe_Novo::ligaChaveAcesso() {
    SetOnExit(DBEdit_ChaveAcessoNFe, [this](QObject*) { DBEdit_ChaveAcessoNFeExit(); });
    // Each button does what its hint says: the query, or the synchronisation.
    ui::Connect(SBConsultaSEFAZ, &QToolButton::clicked, this, [this] {
        // consultaChaveSefaz does not hide the earlier icons itself; without this call an old
        // result would stay up while the new query runs.
        limpaResultadoSefaz();
        consultaChaveSefaz();
    });
    ui::Connect(SBSinconizaSEFAZ, &QToolButton::clicked, this, [this] {
        limpaResultadoSefaz();
        sincronizaSefaz();
    });
}

// Clears the display only. The verdict in ErroChaveAcessoSefaz stays as the last check left it.
void TF_Nota_Entrada_Detalhe_Novo::limpaResultadoSefaz() {
    SBResultadoSefazOk->hide();
    SBResultadoSefazErro->hide();
    LblResultadoSefaz->hide();
    LblResultadoSefaz->setText(QString());
}

// Does not make the label visible: the caller has to call show() on it. The repaint draws the text
// at once, since the caller may go straight into a blocking request without returning to the event
// loop.
void TF_Nota_Entrada_Detalhe_Novo::mostraResultadoSefaz(const QColor& cor, const QString& texto) {
    QPalette p = LblResultadoSefaz->palette();
    p.setColor(QPalette::WindowText, cor);
    LblResultadoSefaz->setPalette(p);
    LblResultadoSefaz->setText(texto);
    LblResultadoSefaz->repaint();
}

// The model is tested first, so other models cost no database query. A company without a parameter
// row, or with a null parameter, counts as switched off.
bool TF_Nota_Entrada_Detalhe_Novo::consultaChaveAcessoAtiva() {
    if (campo("CODIGO_MODELO_DOCUMENTO").toString().trimmed() != u"55")
        return false;
    const auto q =
        AbreConsulta(QStringLiteral("SELECT NVL(CONSULTA_CHAVE_ACESSO_SEFAZ, 0) CONSULTA "
                                    "FROM XELPA_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"),
                     {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("CONSULTA")).AsInteger() > 0;
}

// The timer is stopped whatever the outcome and runs on only when the panel applies, so a hidden
// panel leaves no timer going.
void TF_Nota_Entrada_Detalhe_Novo::exibeConsultaChaveAcesso() {
    LblResultadoSefaz->hide();
    LblResultadoSefaz->setText(QString());
    TimerSefaz->stop();
    const bool aplica = consultaChaveAcessoAtiva() && DBEdit_ChaveAcessoNFe->isEnabled() && auxT == 0 &&
                        campo("IMPORTADA").toInt() == 0;
    PnConsultaChaveAcesso->setVisible(aplica);
    if (aplica)
        TimerSefaz->start();
}

// v_ChaveAcessoNfe remembers the last key handled, so leaving the field with the same key sends no
// second query. It is updated last: if the query raises an exception the old value remains, and
// the next exit tries again.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit_ChaveAcessoNFeExit() {
    const QString chave = campo("CHAVE_ACESSO_NFE").toString();
    if (chave.trimmed().isEmpty() || campo("IMPORTADA").toInt() != 0) {
        // Keys of imported documents came from their XML.
        ErroChaveAcessoSefaz = QStringLiteral("N");
        return;
    }
    SBConsultaSEFAZ->setEnabled(true);
    SBSinconizaSEFAZ->setEnabled(true);
    exibeConsultaChaveAcesso();
    // isVisibleTo asks whether the panel would show along with the form, so the test does not
    // depend on the form being on screen already.
    if (PnConsultaChaveAcesso->isVisibleTo(this) && chave != v_ChaveAcessoNfe) {
        // Gives a new key its own automatic synchronisation, should the first query find nothing.
        sincronizouSefaz = 0;
        consultaChaveSefaz();
    }
    v_ChaveAcessoNfe = chave;
}

// Reopens the dataset so that settings changed meanwhile count. It either returns a complete set
// or raises an exception, so callers can send their request without further tests; ServerURL is
// updated only in the first case.
ParametrosManager TF_Nota_Entrada_Detalhe_Novo::configuraManagerAPI() {
    Q_ParametrosEDoc->Close();
    Q_ParametrosEDoc->Open();
    ParametrosManager p{inbound_invoice::ParametrosDaLinha(*Q_ParametrosEDoc), {}};
    // The password and the service settings are read here only, for this check; only its routine
    // may read the password.
    const auto segredo = AbreConsulta(
        QStringLiteral("SELECT xelpa_nfe.senha_xml(P.CODIGO_EMPRESA) XML_SENHA, NVL(P.XML_HTTPS, 0) "
                       "XML_HTTPS, P.URL_SERVICO_XML "
                       "FROM XELPA_NFE.PARAMETROS P "
                       "WHERE P.CODIGO_EMPRESA = xelpa_pkg_xelpa.get_empresa()"),
        {});
    // Without a row the password stays as the first dataset left it, and ParametrosQueFaltam is
    // told below whether there is one.
    if (!segredo->IsEmpty()) {
        p.senha = segredo->FieldByName(QStringLiteral("XML_SENHA")).AsString();
        p.https = segredo->FieldByName(QStringLiteral("XML_HTTPS")).AsInteger() == 1;
        p.urlServicoXml = segredo->FieldByName(QStringLiteral("URL_SERVICO_XML")).AsString().trimmed();
    }

    const QStringList faltam = inbound_invoice::ParametrosQueFaltam(p, !p.senha.isEmpty());
    // Each notice replaces the one before, so the last one remains in the label. When a delimiter
    // is configured the label is emptied again, and the exception alone tells the user.
    for (const QString& aviso : faltam)
        mostraResultadoSefaz(Qt::red, aviso);
    const bool falta = !faltam.isEmpty();
    if (!p.delimitador.isEmpty()) {
        LblResultadoSefaz->setPalette(QPalette());
        LblResultadoSefaz->setText(QString());
    }
    if (falta)
        throw core::Exception(QStringLiteral("Atenção! Host não configurado para CNPJ ") + p.cnpj);
    ServerURL = p.ServerURL();
    return p;
}

// Sends the request, then sorts the reply by its status code. Codes 138 and 137 lead back to
// consultaChaveSefaz, which may call this method in turn; sincronizouSefaz keeps the two from
// calling each other endlessly.
void TF_Nota_Entrada_Detalhe_Novo::sincronizaSefaz() {
    SBResultadoSefazOk->hide();
    SBResultadoSefazErro->hide();
    TimerSefaz->stop();
    ReiniciaTimer reinicia(TimerSefaz);
    LblResultadoSefaz->show();
    const ParametrosManager p = configuraManagerAPI();
    // Set after the settings were read and before the request: missing settings leave the earlier
    // verdict alone, while a request that fails leaves the key as not located.
    ErroChaveAcessoSefaz = kNaoLocalizada;
    mostraResultadoSefaz(Qt::black,
                         QStringLiteral("Enviando solicitação a Sefaz...(esse processo demora um pouco)"));
    ServicosChaveAcesso servicos(p);
    servicos.tempoLimite = tempoLimiteSefaz;
    servicos.aoEsperar = processaTela;
    const QString resposta = servicos.Sincroniza();
    // Reached only when a reply came back. With 1 here, the query started below reports a missing
    // key instead of synchronising again.
    sincronizouSefaz = 1;

    const QString& d = p.delimitador;
    auto depoisDaPausa = [&](const QColor& cor, const QString& texto) {
        mostraResultadoSefaz(cor, QString());
        pausa(300);
        mostraResultadoSefaz(cor, texto);
    };
    // The code is looked for together with the delimiter, so a bare 138 inside a longer number
    // does not match. With ";" as delimiter the text sought is "138;".
    if (resposta.contains(QStringLiteral("138") + d)) {
        depoisDaPausa(Qt::red, QStringLiteral("Existem mais documentos, por favor repita a operação."));
        consultaChaveSefaz();
    } else if (resposta.contains(QStringLiteral("137") + d)) {
        depoisDaPausa(Qt::blue,
                      QStringLiteral("Sincronismo OK. Não existem mais documentos para sincronizar."));
        consultaChaveSefaz();
    } else if (resposta.contains(QStringLiteral("656") + d)) {
        mostraResultadoSefaz(Qt::red, QStringLiteral("Consumo indevido, tente mais tarde."));
    } else {
        // An unknown reply is shown as it came: an exception loses its technical prefix, and other
        // text gets a line break in place of each delimiter.
        QString texto = resposta;
        if (resposta.contains(QLatin1String("EXCEPTION")))
            texto.remove(kPrefixoExcecao);
        else
            texto.replace(d, QStringLiteral("\n"));
        mostraResultadoSefaz(Qt::red, texto);
        SBResultadoSefazErro->show();
        SBResultadoSefazOk->hide();
    }
}

// Asks for the key within the date window and sets the verdict from the matching record. Example
// of a key not yet known: the first query is empty, sincronizaSefaz runs and sets sincronizouSefaz
// to 1, the second query is empty too, and the user gets the message.
void TF_Nota_Entrada_Detalhe_Novo::consultaChaveSefaz() {
    TimerSefaz->stop();
    ui::HourGlass ampulheta;
    ReiniciaTimer reinicia(TimerSefaz);
    const QString chave = campo("CHAVE_ACESSO_NFE").toString().trimmed();
    if (chave.isEmpty())
        return;
    const ParametrosManager p = configuraManagerAPI();
    const auto [inicial, final] =
        JanelaConsulta(campo("DATA_ENTRADA").toDateTime().date(), campo("DATA_EMISSAO").toDateTime().date());
    ServicosChaveAcesso servicos(p);
    servicos.tempoLimite = tempoLimiteSefaz;
    servicos.aoEsperar = processaTela;
    const QList<NotaDestinada> notas = servicos.ConsultaNotasDestinadas(inicial, final, chave);

    for (const NotaDestinada& nota : notas) {
        // The verdict may come only from a record with exactly this key, compared without
        // surrounding spaces.
        if (nota.chave.trimmed() != chave)
            continue;
        // Whatever differs from "AUTORIZADA" counts as a refusal, and the situation itself becomes
        // the verdict.
        if (nota.situacao != u"AUTORIZADA") {
            LblResultadoSefaz->show();
            mostraResultadoSefaz(Qt::red, QString());
            pausa(300);
            mostraResultadoSefaz(Qt::red, QStringLiteral("Nota Cancelada na SEFAZ!"));
            ErroChaveAcessoSefaz = nota.situacao;
            ui::MessageDlg(QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra ") +
                               nota.situacao + QStringLiteral(" na SEFAZ! Por favor, verifique!"),
                           ui::mtError, ui::mbOK);
        } else {
            LblResultadoSefaz->hide();
            SBResultadoSefazErro->hide();
            SBResultadoSefazOk->show();
            ErroChaveAcessoSefaz = QStringLiteral("N");
        }
    }
    if (!notas.isEmpty())
        return;
    // A synchronisation has already been tried, so the search ends here. Going back to 0 lets a
    // later query synchronise once more.
    if (sincronizouSefaz == 1) {
        mostraResultadoSefaz(Qt::red,
                             QStringLiteral("Nota não localizada na SEFAZ! Tente a opção Sincronizar!"));
        LblResultadoSefaz->show();
        ErroChaveAcessoSefaz = kNaoLocalizada;
        sincronizouSefaz = 0;
        ui::MessageDlg(
            QStringLiteral("Nota não localizada na SEFAZ! Pode ser que existam Documentos que não foram "
                           "sincronizados!\nPor favor, informe a Data de Entrada e Emissão da nota, "
                           "verifique clicando no botão\n\"Sincronizar com SEFAZ\" e repita a operação! "),
            ui::mtError, ui::mbOK);
    } else {
        sincronizaSefaz();
    }
}

} // namespace xelpa
