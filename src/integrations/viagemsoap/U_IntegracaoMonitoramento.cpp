/*
 * Sends a load's trip to the monitoring service, cancels it there and records the outcome on the
 * load. Both entry points pass leParametros first, then chama makes the SOAP call, devolve turns
 * the reply into the caller's code and message, and the Gravar functions update the load if asked.
 * Errors inside the call come back as a message instead of an exception. Next to the envelope
 * really sent, GerarXMLMonitoramento makes a readable copy for the record, without the password.
 * The time limit and wait callback come from the shared OpcoesViagem object.
 */
#include "integrations/viagemsoap/U_IntegracaoMonitoramento.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/UnitOfWork.h"
#include "platform/net/Soap.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>

namespace viagemsoap {

namespace {

// Starts the error message of the cancellation as well as that of the sending.
const QString kFalhaEnvio = QStringLiteral("Falha no envio do XML. Erro: ");

// The company's settings of the trip service.
struct Parametros {
    // Used three ways by chama: as the address of the request, as the namespace of the body and as
    // the start of the SOAP action.
    QString url;
    QString usuario;
    QString senha;
    QString codigoCancelamento;
};

// The settings check of both entry points, which start with codigo -1 and no message: false (with
// the message, or silent) when no call is to be made.
bool leParametros(int codigoEmpresa, Parametros& p, QString& mensagem, int& codigo) {
    // Reset on each call, so an old message cannot be taken for a new one and codigo stays -1
    // until devolve sets it.
    mensagem.clear();
    codigo = -1;
    auto q = xelpa::AbreConsulta(QStringLiteral(R"(
SELECT utiliza_monitoramento_viagem, web_service_host, web_service_url, web_service_usuario, web_service_senha,
       caminho_exportacao_xml, codigo_cancelamento, tipo_monitoramento, layout_integracao
  FROM xelpa_ven.parametros
 WHERE codigo_empresa = :CODIGO_EMPRESA)"),
                                 {{QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}});
    // A company without settings, with monitoring switched off or with a layout other than "R" is
    // not an error: the result is false with an empty message, and the caller can tell it from a
    // missing setting by that.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("utiliza_monitoramento_viagem")).AsInteger() != 1 ||
        q->FieldByName(QStringLiteral("layout_integracao")).AsString() != u"R")
        return false;
    p.url = q->FieldByName(QStringLiteral("web_service_url")).AsString();
    p.usuario = q->FieldByName(QStringLiteral("web_service_usuario")).AsString();
    p.senha = q->FieldByName(QStringLiteral("web_service_senha")).AsString();
    p.codigoCancelamento = q->FieldByName(QStringLiteral("codigo_cancelamento")).AsString();
    // Only the first missing setting is reported, in the order address, user, password.
    if (p.url.isEmpty())
        mensagem = QStringLiteral("URL do webservice não está parametrizado!");
    else if (p.usuario.isEmpty())
        mensagem = QStringLiteral("O Usuário do webservice não está parametrizado!");
    else if (p.senha.isEmpty())
        mensagem = QStringLiteral("A Senha do webservice não está parametrizado!");
    return mensagem.isEmpty();
}

// Gives the name used for the body element, the SOAP action and the reply's wrapper. Every value
// except ImportarViagem maps to the cancellation, so a new service needs its own case here.
QString nomeServico(TServico servico) {
    return servico == ImportarViagem ? QStringLiteral("ImportarViagem") : QStringLiteral("CancelarViagem");
}

// Calls the operation and reads its Retorno.
RetornoViagem chama(const Parametros& p, TServico servico,
                    const std::function<void(pugi::xml_node& operacao)>& argumentos) {
    const QString operacao = nomeServico(servico);
    net::HttpRequest pedido;
    pedido.url = p.url;
    pedido.timeout = OpcoesViagem().tempoLimite;
    // The connection may take 10 seconds at most, or the whole time limit when that is shorter.
    pedido.connectTimeout = std::min(pedido.timeout, std::chrono::milliseconds(10000));
    pedido.onWait = OpcoesViagem().aoEsperar;
    const net::SoapReply resposta =
        net::SoapCall(pedido, p.url + QLatin1Char('/') + operacao,
                      net::SoapEnvelopeDocumento(p.url, operacao, [&](pugi::xml_node& op) {
                          // The credentials go first, then the operation's own arguments, which
                          // the callback appends to the same element.
                          net::AppendText(op, "Login", p.usuario);
                          net::AppendText(op, "Senha", p.senha);
                          argumentos(op);
                      }));
    pugi::xml_node retorno = resposta.Result();
    // Accepts two reply shapes: Id directly under the response element, or one level deeper in
    // "ImportarViagemResult" or "CancelarViagemResult".
    if (!net::Child(retorno, QStringLiteral("Id")))
        retorno = net::Child(retorno, operacao + QStringLiteral("Result"));
    bool numero = false;
    RetornoViagem r;
    // The Id decides later whether the service accepted the request, so a reply whose Id is
    // missing or not a number throws rather than passing as 0.
    r.Id = net::ChildText(retorno, QStringLiteral("Id")).trimmed().toLongLong(&numero);
    if (!retorno || !numero)
        throw core::Exception(
            QStringLiteral("Resposta inválida do serviço: %1 sem o Id do retorno.").arg(operacao));
    r.Mensagem = net::ChildText(retorno, QStringLiteral("Mensagem"));
    r.Identificador = net::ChildText(retorno, QStringLiteral("Identificador"));
    return r;
}

// The reply's outcome for the caller.
void devolve(const RetornoViagem& r, int& codigo, QString& mensagem) {
    // An Id of 815 with the message "OK" gives codigo 815 and the text "815 - OK". The record
    // functions get r.Id itself and not this int.
    codigo = static_cast<int>(r.Id);
    mensagem = QString::number(r.Id) + QStringLiteral(" - ") + r.Mensagem;
}

// Puts the reply into a Registro so that the copy of the answer goes through the same serializer
// as the copy of the trip.
Registro registroRetorno(const RetornoViagem& r) {
    Registro x(
        QStringLiteral("Retorno"),
        {{"Id", TipoCampo::Inteiro}, {"Mensagem", TipoCampo::Texto}, {"Identificador", TipoCampo::Texto}});
    x.Inteiro(QStringLiteral("Id"), r.Id).Texto(QStringLiteral("Mensagem"), r.Mensagem);
    x.Texto(QStringLiteral("Identificador"), r.Identificador);
    return x;
}

// The record copy's text of a field.
QString textoCopia(const Campo& c) {
    // Unfilled values do not all look alike in the copy: an integer is written as 0 and a boolean
    // as False, while a date or a decimal gives an empty text. Lists and records have no text of
    // their own; serializaCampos descends into them.
    switch (c.tipo) {
    case TipoCampo::Texto:
        return c.texto;
    case TipoCampo::Inteiro:
        return QString::number(c.preenchido ? c.inteiro : 0);
    case TipoCampo::Booleano:
        return c.preenchido && c.booleano ? QStringLiteral("True") : QStringLiteral("False");
    case TipoCampo::DataHora:
        return c.preenchido ? c.dataHora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
    case TipoCampo::Decimal:
        return c.preenchido ? TextoDecimal(c.decimal) : QString();
    case TipoCampo::Lista:
    case TipoCampo::Registro:
        break;
    }
    return {};
}

// Walks the record recursively. Every field gets its element, even without a value, so the copy
// shows which fields were empty.
void serializaCampos(pugi::xml_node elemento, const Registro& objeto) {
    for (const Campo& c : objeto.campos) {
        pugi::xml_node filho = elemento.append_child(c.nome.toUtf8().constData());
        // A single nested record is kept as the first entry of itens, and its fields go straight
        // under the field's element. List items below get one more level, named after each item's
        // type.
        if (c.tipo == TipoCampo::Registro) {
            if (!c.itens.isEmpty())
                serializaCampos(filho, c.itens.first());
            continue;
        }
        if (c.tipo != TipoCampo::Lista) {
            const QString t = textoCopia(c);
            if (!t.isEmpty())
                filho.text().set(t.toUtf8().constData());
            continue;
        }
        for (const Registro& item : c.itens)
            serializaCampos(filho.append_child(item.tipo.toUtf8().constData()), item);
    }
}

void gravaUmaInstrucao(const QString& sql, const QVariantMap& valores) {
    // Each call is a unit of work of its own, holding a single statement.
    db::UnitOfWork::Run([&](db::UnitOfWork&) { xelpa::ExecutaSql(sql, valores); });
}

} // namespace

OpcoesViagemSoap& OpcoesViagem() {
    // Created on first use and then the same object for every caller, so a changed time limit or
    // wait callback applies to all later calls.
    static OpcoesViagemSoap opcoes;
    return opcoes;
}

void SerializarObjetoXML(pugi::xml_node no, const Registro& objeto, TServico servico, bool resposta) {
    // A reply is named after the operation, as in "ImportarViagemResponse"; a request takes the
    // record's own type name.
    const QString nome = resposta ? nomeServico(servico) + QStringLiteral("Response") : objeto.tipo;
    serializaCampos(no.append_child(nome.toUtf8().constData()), objeto);
}

QString GerarXMLMonitoramento(const Registro& objeto, const QString& login, const QString& ns, bool resposta,
                              TServico servico) {
    // This text is for the record only. The envelope that is sent is built separately in chama, so
    // a change here does not alter what the service receives.
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    auto env = doc.append_child("soap:Envelope");
    env.append_attribute("xmlns:soap") = "schemas.xmlsoap.org/soap/envelope/";
    env.append_attribute("xmlns:xsd") = "w3.org/2001/XMLSchema";
    env.append_attribute("xmlns:xsi") = "w3.org/2001/XMLSchema-instance";
    const QString operacao = nomeServico(servico) + (resposta ? QStringLiteral("Response") : QString());
    auto op = env.append_child("Body").append_child(operacao.toUtf8().constData());
    op.append_attribute("xmlns") = ns.toUtf8().constData();
    if (!resposta) {
        net::AppendText(op, "Login", login);
        op.append_child("Senha"); // the copy never holds the password
    }
    SerializarObjetoXML(op, objeto, servico, resposta);
    // pugixml ends its lines with a bare line feed; the stored copy gets carriage return and line
    // feed instead.
    return QString::fromUtf8(net::XmlTexto(doc, "  ", pugi::format_indent))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void GravarEnvioMonitoramento(const QString& xmlEnvio, const QString& xmlRetorno, qint64 id,
                              core::Chave sequencialRomaneio) {
    QVariantMap v{{QStringLiteral("XML_ENVIO"), xmlEnvio},
                  {QStringLiteral("XML_RETORNO"), xmlRetorno},
                  {QStringLiteral("SEQUENCIAL_ROMANEIO"), sequencialRomaneio.valor()}};
    // A positive Id means accepted: 815 stores status "A", protocol 815, the server's time and the
    // user. With 0 or a negative Id the status is "P" and those three are set to null, which also
    // wipes what an earlier sending left. Both XML texts are stored either way.
    if (id > 0) {
        v.insert(QStringLiteral("DATA"), xelpa::DataHoraServidor());
        v.insert(QStringLiteral("USUARIO"), xelpa::UsuarioAtual());
        v.insert(QStringLiteral("PROTOCOLO"), id);
    } else {
        v.insert(QStringLiteral("DATA"), QVariant());
        v.insert(QStringLiteral("USUARIO"), QVariant());
        v.insert(QStringLiteral("PROTOCOLO"), QVariant());
    }
    v.insert(QStringLiteral("STATUS"), id > 0 ? QStringLiteral("A") : QStringLiteral("P"));
    gravaUmaInstrucao(QStringLiteral(R"(
UPDATE xelpa_ven.romaneio
   SET xml_envio_monitoramento = :XML_ENVIO, xml_retorno_monitoramento = :XML_RETORNO,
       status_monitoramento = :STATUS, data_envio_monitoramento = :DATA,
       usuario_envio_monitoramento = :USUARIO, protocolo_envio_moni = :PROTOCOLO
 WHERE sequencial_romaneio = :SEQUENCIAL_ROMANEIO)"),
                      v);
}

void GravarCancelamentoMonitoramento(qint64 id, core::Chave sequencialRomaneio) {
    // A refused cancellation leaves the load as it was: the trip is still monitored.
    if (id <= 0)
        return;
    // Touches only the status and the cancellation's date and user; the protocol and the XML texts
    // of the sending stay on the load.
    gravaUmaInstrucao(QStringLiteral(R"(
UPDATE xelpa_ven.romaneio
   SET status_monitoramento = 'C', data_cancelamento_moni = :DATA, usuario_cancelamento_moni = :USUARIO
 WHERE sequencial_romaneio = :SEQUENCIAL_ROMANEIO)"),
                      {{QStringLiteral("DATA"), xelpa::DataHoraServidor()},
                       {QStringLiteral("USUARIO"), xelpa::UsuarioAtual()},
                       {QStringLiteral("SEQUENCIAL_ROMANEIO"), sequencialRomaneio.valor()}});
}

void EnviarViagemMonitoramento(QString& xmlEnvio, QString& xmlRetorno, int& codigo, QString& mensagem,
                               bool gravar, core::Chave sequencialRomaneio, int codigoEmpresa) {
    // Cleared before the settings check, so the caller never keeps texts of an earlier trip when
    // the function returns early.
    xmlEnvio.clear();
    xmlRetorno.clear();
    Parametros p;
    if (!leParametros(codigoEmpresa, p, mensagem, codigo))
        return;
    try {
        const Registro viagem = CarregarViagemRomaneio(sequencialRomaneio);
        // Made before the call, so the caller has the copy of the request even when the call
        // fails.
        xmlEnvio = GerarXMLMonitoramento(viagem, p.usuario, p.url, false, ImportarViagem);
        const RetornoViagem r = chama(
            p, ImportarViagem, [&](pugi::xml_node& op) { EscreveCampos(op.append_child("Viagem"), viagem); });
        xmlRetorno = GerarXMLMonitoramento(registroRetorno(r), p.usuario, p.url, true, ImportarViagem);
        // Runs before the database write. If that write throws, codigo already holds the service's
        // Id while mensagem is replaced by the error.
        devolve(r, codigo, mensagem);
        if (gravar)
            GravarEnvioMonitoramento(xmlEnvio, xmlRetorno, r.Id, sequencialRomaneio);
    } catch (const std::exception& e) {
        mensagem = kFalhaEnvio + TextoDaFalha(e);
    }
}

void CancelarViagemMonitoramento(int idViagem, const QString& identificador, const QString& cnpj,
                                 QString& mensagem, bool gravar, int& codigo, QString& xmlRetorno,
                                 int codigoEmpresa) {
    xmlRetorno.clear();
    Parametros p;
    if (!leParametros(codigoEmpresa, p, mensagem, codigo))
        return;
    try {
        // The order of these arguments is the order in the body, after the credentials; the
        // cancellation code from the settings goes out as Anomalia.
        const RetornoViagem r = chama(p, CancelarViagem, [&](pugi::xml_node& op) {
            net::AppendText(op, "IdViagem", QString::number(idViagem));
            net::AppendText(op, "Identificador", identificador);
            net::AppendText(op, "Cnpj", cnpj);
            net::AppendText(op, "Anomalia", p.codigoCancelamento);
        });
        xmlRetorno = GerarXMLMonitoramento(registroRetorno(r), p.usuario, p.url, true, CancelarViagem);
        devolve(r, codigo, mensagem);
        // The same identificador that is sent to the service is read here as the load's key, so
        // callers must pass the load's sequential number as text.
        if (gravar)
            GravarCancelamentoMonitoramento(r.Id, core::Chave(identificador.trimmed().toLongLong()));
    } catch (const std::exception& e) {
        mensagem = kFalhaEnvio + TextoDaFalha(e);
    }
}

void ExibirLogMonitoramento(QTextEdit* caixa, const QString& linha, const QColor& cor) {
    // Uses a cursor of its own placed at the end, so the line is appended there even if the user
    // has clicked or selected text elsewhere in the box.
    QTextCursor fim(caixa->document());
    fim.movePosition(QTextCursor::End);
    QTextCharFormat formato;
    formato.setForeground(cor);
    // Black lines are plain and every other colour is bold, so results and errors stand out from
    // the steps.
    formato.setFontWeight(cor == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    if (!caixa->document()->isEmpty())
        fim.insertBlock();
    fim.insertText(linha, formato);
    // Moves the visible cursor to the end, which keeps the newest line in view.
    caixa->setTextCursor(fim);
    if (caixa->isVisible() && caixa->isEnabled())
        caixa->setFocus();
    // The operations block the form's thread, so the line is painted at once and pending events
    // are run. User input is held back until later, so a click cannot start another operation in
    // between.
    caixa->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace viagemsoap
