/*
 * Sends the XML of a load's orders to an outside traceability library and records how it went.
 * EnviarRomaneioSafeTrace drives the rest: it reads the company's settings, walks the orders, has
 * each one rebuilt and stored when asked to, then sends the text read back from the table, not the
 * one in memory, so storing must come before sending. An order that was sent without a failure
 * marks the load "E"; an error or a reply with FALHA puts it back to "P", queues a notice and is
 * raised again to the caller.
 */
#include "integrations/rastreabilidade/U_IntegracaoSafeTrace.h"

#include "framework/U_Notify.h"
#include "framework/U_XELPA_Banco.h"
#include "integrations/Conexao.h"
#include "integrations/Consultas.h"
#include "integrations/viagemsoap/U_IntegracaoMonitoramento.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/os/Settings.h"
#include "platform/text/Windows1252.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <dlfcn.h>

namespace rastreabilidade {

namespace {

// Filled by leParametrosSafeTrace, which leaves none of the four texts empty when it returns true.
// idAutoTexto is not tested there: a key without a template makes the notice fall back on its
// built-in texts.
struct ParametrosSafeTrace {
    QString url, usuario, senha, destinatario;
    core::Chave idAutoTexto;
};

// The settings row: false when the export is off; raises for a missing setting.
bool leParametrosSafeTrace(int codigoEmpresa, ParametrosSafeTrace& p) {
    auto q = xelpa::AbreConsulta(QStringLiteral(R"(
SELECT integra_safe_trace, host_safe_trace, url_safe_trace, usuario_safe_trace, senha_safe_trace,
       destinatario_safe_trace, id_auto_texto_safe_trace
  FROM xelpa_ven.parametros
 WHERE codigo_empresa = :CODIGO_EMPRESA)"),
                                 {{QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}});
    // A company without a row is treated like one whose export is off; p is then left unfilled and
    // the caller must not use it.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("integra_safe_trace")).AsInteger() != 1)
        return false;
    p.url = q->FieldByName(QStringLiteral("url_safe_trace")).AsString();
    // User and password are trimmed before the tests below, so a value made of blanks counts as
    // missing.
    p.usuario = q->FieldByName(QStringLiteral("usuario_safe_trace")).AsString().trimmed();
    p.senha = q->FieldByName(QStringLiteral("senha_safe_trace")).AsString().trimmed();
    p.destinatario = q->FieldByName(QStringLiteral("destinatario_safe_trace")).AsString();
    p.idAutoTexto = q->FieldByName(QStringLiteral("id_auto_texto_safe_trace")).AsChave();
    // The tests stop at the first gap: with both URL and password missing, the message names the
    // URL.
    if (p.url.isEmpty())
        throw core::Exception(QStringLiteral("URL do webservice não está parametrizado!"));
    if (p.usuario.isEmpty())
        throw core::Exception(QStringLiteral("O Usuário do webservice não está parametrizado!"));
    if (p.senha.isEmpty())
        throw core::Exception(QStringLiteral("A Senha do webservice não está parametrizado!"));
    if (p.destinatario.isEmpty())
        throw core::Exception(QStringLiteral("O email do destinatário de Notificação em caso de falha de "
                                             "envio/estrutura não está parametrizado!"));
    return true;
}

// The library, loaded for one call and released on every way out.
class Biblioteca {
public:
    // RTLD_NOW resolves the library's undefined symbols while loading, so a missing dependency
    // fails here and not in the middle of a send. RTLD_LOCAL keeps its symbols out of the lookup
    // for libraries loaded later.
    explicit Biblioteca(const QString& caminho)
        : m_handle(dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL)) {
        if (!m_handle)
            throw core::Exception(
                QStringLiteral("Não foi possível carregar a biblioteca DLLSafeTrace (%1): %2")
                    .arg(caminho, QString::fromLocal8Bit(dlerror())));
    }
    // Runs only for an object whose constructor finished, so the handle is never null here.
    ~Biblioteca() { dlclose(m_handle); }
    // A copy would hold the same handle and close it a second time.
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;
    // Null when the library has no such symbol, which the caller tests. The pointer must not be
    // used after this object is gone.
    void* Simbolo(const char* nome) const { return dlsym(m_handle, nome); }

private:
    void* m_handle;
};

using EnvioXml = const char* (*)(const char*, const char*, const char*, const char*);

} // namespace

// One instance for the whole process, created at the first call. It is returned by reference so
// that a callback assigned by the console is the one NotificarFalhaSafeTrace later finds.
OpcoesSafeTraceExport& OpcoesSafeTrace() {
    static OpcoesSafeTraceExport opcoes;
    return opcoes;
}

void ExibirLogSafeTrace(QTextEdit* caixa, const QString& texto, const QColor& cor) {
    viagemsoap::ExibirLogMonitoramento(caixa, texto, cor);
}

// A setting of blanks counts as unset. With no setting and the application in /opt/app, the result
// is /opt/app/DLLSafeTrace.so.
QString CaminhoBibliotecaSafeTrace() {
    const QString configurado = os::Settings().ReadString(kChaveBibliotecaSafeTrace).trimmed();
    return configurado.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/DLLSafeTrace.so")
                                 : configurado;
}

QString ChamarDLLSafeTrace(const QString& url, const QString& xml, const QString& usuario,
                           const QString& senha) {
    const QString caminho = CaminhoBibliotecaSafeTrace();
    const QFileInfo arquivo(caminho);
    // dlopen searches the system's library folders for a name without a slash, so a relative path
    // is refused before it gets there. The default path is absolute, which leaves a configured one
    // as the case caught here.
    if (arquivo.isRelative())
        throw core::Exception(
            QStringLiteral("O caminho da biblioteca DLLSafeTrace deve ser absoluto: %1. Por favor verifique.")
                .arg(caminho));
    // A folder at that path fails as well as a missing file. The setting is read again just to
    // choose the message: the default location or the configured path.
    if (!arquivo.isFile())
        throw core::Exception(
            os::Settings().ReadString(kChaveBibliotecaSafeTrace).trimmed().isEmpty()
                ? QStringLiteral("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.")
                : QStringLiteral("DLLSafeTrace não localizada em %1! Por favor verifique.").arg(caminho));
    // Must stay alive until the reply has been copied: both the function pointer and the reply may
    // point into the loaded library.
    const Biblioteca biblioteca(caminho);
    // Nothing verifies the signature behind the cast, so EnvioXml has to match the library's
    // export exactly. Its four parameters share one type, and swapped arguments would still
    // compile.
    const auto envio = reinterpret_cast<EnvioXml>(biblioteca.Simbolo("envioXML"));
    if (!envio)
        throw core::Exception(
            QStringLiteral("A biblioteca %1 não tem a função envioXML. Por favor verifique.").arg(caminho));
    // Named arrays own the converted bytes for as long as the call uses the raw pointers.
    const QByteArray u = text::ToWindows1252(url), x = text::ToWindows1252(xml),
                     l = text::ToWindows1252(usuario), s = text::ToWindows1252(senha);
    const char* resposta = envio(u.constData(), x.constData(), l.constData(), s.constData());
    if (!resposta)
        throw core::Exception(
            QStringLiteral("Falha na comunicação com o WebService Safe Trace: a biblioteca não "
                           "devolveu resposta."));
    // The reply belongs to the library: it is copied before the library is released.
    return text::FromWindows1252(QByteArray(resposta));
}

// Stamps the time and the database login along with the status. The filter is the load's key
// alone, so if the load has several rows they all change.
void MarcarEnvioSafeTrace(const QString& situacao, core::Chave sequencialRomaneio) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        xelpa::ExecutaSql(QStringLiteral("UPDATE xelpa_ven.safetrace SET data_envio = localtimestamp(0), "
                                         "usuario_envio = upper(session_user), situacao = :SITUACAO "
                                         "WHERE sequencial_romaneio = :ROMANEIO"),
                          {{QStringLiteral("SITUACAO"), situacao},
                           {QStringLiteral("ROMANEIO"), sequencialRomaneio.valor()}});
    });
}

void AtualizarSituacaoSafeTrace(const QString& situacao, core::Chave sequencialRomaneio) {
    // "E" takes the route that also stamps date and user. Another status changes just that column,
    // so the stamp of an earlier send survives a later "P".
    if (situacao == u"E") {
        MarcarEnvioSafeTrace(situacao, sequencialRomaneio);
        return;
    }
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        xelpa::ExecutaSql(
            QStringLiteral(
                "UPDATE xelpa_ven.safetrace SET situacao = :SITUACAO WHERE sequencial_romaneio = :ROMANEIO"),
            {{QStringLiteral("SITUACAO"), situacao},
             {QStringLiteral("ROMANEIO"), sequencialRomaneio.valor()}});
    });
}

void NotificarFalhaSafeTrace(const QString& destinatario, const QString& resposta, int codigoEmpresa,
                             core::Chave idAutoTexto, core::Chave sequencialRomaneio) {
    // The left join keeps a template that has no notification process; its sender and process id
    // then come back null.
    auto modelo = xelpa::AbreConsulta(QStringLiteral(R"(
SELECT pn.remetente_default, pn.id_processo_notificacao, a.assunto, a.mensagem
  FROM xelpa.auto_texto a
  LEFT JOIN xelpa.processo_notificacao pn ON pn.id_processo_notificacao = a.id_processo_notificacao
 WHERE a.id_auto_texto = :ID_AUTO_TEXTO)"),
                                      {{QStringLiteral("ID_AUTO_TEXTO"), idAutoTexto.valor()}});
    // Reads as empty when the template was not found, which is what triggers the default subject
    // and message below.
    auto campo = [&](const char* nome) {
        return modelo->IsEmpty() ? QString() : modelo->FieldByName(QLatin1String(nome)).AsString();
    };
    // An aggregate without GROUP BY returns one row even when the load has no record, so the field
    // can be read unchecked; the key is then "0".
    const QString chave =
        xelpa::AbreConsulta(QStringLiteral("SELECT coalesce(max(id_safetrace), 0) id FROM "
                                           "xelpa_ven.safetrace WHERE sequencial_romaneio = :R"),
                            {{QStringLiteral("R"), sequencialRomaneio.valor()}})
            ->FieldByName(QStringLiteral("id"))
            .AsString();
    xelpa::TNotificacoes n;
    n.chave = chave;
    n.tabela = QStringLiteral("XELPA_VEN.SAFETRACE");
    n.remetente = campo("remetente_default");
    n.destinatario = destinatario;
    n.assunto = campo("assunto").isEmpty() ? QStringLiteral("Falha envio/estrutura Integração Safe Trace")
                                           : campo("assunto");
    // The library's reply is appended to either text. The default one carries the load's tag, for
    // which the number is registered further down.
    n.mensagem = (campo("mensagem").isEmpty()
                      ? QStringLiteral("Falha ao enviar o XML de Integração Safe Trace para o romanenio "
                                       "<SEQUENCIAL_ROMANEIO>.")
                      : campo("mensagem")) +
                 resposta;
    n.codigoEmpresa = codigoEmpresa;
    n.idProcesso = modelo->IsEmpty() ? QVariant()
                                     : modelo->FieldByName(QStringLiteral("id_processo_notificacao")).Value();
    n.Entidade.adicionarTag(QStringLiteral("<SEQUENCIAL_ROMANEIO>"), sequencialRomaneio.texto());
    xelpa::ListaNotificacoes lista{std::move(n)};
    QString erro;
    // A notice that cannot be queued is passed to the callback, if one is set, and not raised, so
    // the caller can still raise the send failure itself.
    if (!xelpa::GravaNotificacoes(lista, erro) && OpcoesSafeTrace().avisaErro)
        OpcoesSafeTrace().avisaErro(erro);
}

QString EnviarXMLSafeTrace(const QString& url, const QString& usuario, const QString& senha,
                           core::Chave sequencialPedido, core::Chave sequencialRomaneio, int& enviados) {
    // Reset first, so the caller never sees a count from an earlier order.
    enviados = 0;
    // Declared before the query so that it is destroyed after it. Being a separate connection, it
    // sees the stored texts only once they are committed.
    std::unique_ptr<db::Connection> conexao = integrations::AbreConexaoPropria(nullptr, true);
    // Reusing the participation rule as a subquery means an order that does not take part yields
    // no rows, hence no call and an empty result.
    auto q = integrations::Consulta(
        *conexao,
        QStringLiteral("SELECT sp.xml_remessa FROM xelpa_ven.safetrace_pedido sp "
                       "WHERE sp.sequencial_pedido IN (SELECT sequencial_pedido FROM (") +
            SqlPedidosSafeTrace() +
            QStringLiteral(") participa) AND coalesce(sp.xml_remessa, '') <> '' "
                           "ORDER BY sp.id_safetrace_pedido"),
        {{QStringLiteral("ROMANEIO"), sequencialRomaneio.valor()},
         {QStringLiteral("PEDIDO"), sequencialPedido.valor()}});
    q->Open();
    QStringList respostas;
    for (q->First(); !q->Eof(); q->Next()) {
        respostas << ChamarDLLSafeTrace(url, q->FieldByName(QStringLiteral("xml_remessa")).AsString(),
                                        usuario, senha);
        // Counted after the call returns, so a call that raises is not included. Two stored texts
        // both answered "OK" give "OK, OK" and a count of 2.
        ++enviados;
    }
    return respostas.join(QStringLiteral(", "));
}

void EnviarRomaneioSafeTrace(QString& xml, bool gerar, core::Chave sequencialRomaneio, int codigoEmpresa) {
    ParametrosSafeTrace p;
    // Settings and order list are read outside the try: an error there reaches the caller without
    // touching the load's status or queueing a notice.
    if (!leParametrosSafeTrace(codigoEmpresa, p))
        return;
    auto pedidos = PedidosSafeTrace(sequencialRomaneio, core::Chave());
    QString ultimaResposta;
    try {
        for (pedidos->First(); !pedidos->Eof(); pedidos->Next()) {
            const core::Chave pedido = pedidos->FieldByName(QStringLiteral("sequencial_pedido")).AsChave();
            // xml serves only as a switch and is never filled here. Empty, each order's data is
            // built anew, and stored if gerar is set; otherwise the texts already in the table are
            // sent.
            if (xml.isEmpty()) {
                const Registro romaneio = GerarDadosSafeTrace(pedido, sequencialRomaneio);
                if (gerar)
                    GravarXMLSafeTrace(romaneio, sequencialRomaneio);
            }
            int enviados = 0;
            const QString resposta =
                EnviarXMLSafeTrace(p.url, p.usuario, p.senha, pedido, sequencialRomaneio, enviados);
            // Kept before the FALHA test, so the notice includes the reply that was refused. An
            // order with nothing to send leaves the previous reply in place.
            if (enviados > 0)
                ultimaResposta = resposta;
            // Upper-casing makes "Falha" match too. The replies are joined, so one refusal among
            // several texts fails the order and ends the walk over the remaining ones.
            if (resposta.toUpper().contains(QStringLiteral("FALHA")))
                throw core::Exception(resposta + QStringLiteral(" Pedido: ") + pedido.texto());
            // The load counts as sent only once something reached the service.
            if (enviados > 0)
                MarcarEnvioSafeTrace(QStringLiteral("E"), sequencialRomaneio);
        }
    } catch (const std::exception& e) {
        // Overrides an "E" set by an earlier order of the same load: if the first order is sent
        // and the second refused, the load ends in "P" with the first one's send date. It is
        // written before the notice, whose own steps may fail.
        AtualizarSituacaoSafeTrace(QStringLiteral("P"), sequencialRomaneio);
        NotificarFalhaSafeTrace(p.destinatario, ultimaResposta, codigoEmpresa, p.idAutoTexto,
                                sequencialRomaneio);
        throw core::Exception(QStringLiteral("Falha no envio do XML. Erro: ") + viagemsoap::TextoDaFalha(e));
    }
}

} // namespace rastreabilidade
