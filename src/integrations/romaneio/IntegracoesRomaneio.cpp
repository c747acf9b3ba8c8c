/*
 * Selects the loads behind the console's invoices and reports them to the trip service, the
 * traceability export and the trip-monitoring form. Each walk first reads its whole selection into
 * a list, then skips the loads that do not qualify, calls the matching function of
 * ServicosRomaneio and writes the outcome to the log. The selections take their keys from
 * XELPA.CLAUSULA_IN, which must be filled before a walk starts. An ordinary failure inside a
 * load's step does not stop the next load, while an EAbort ends the walk.
 */
#include "integrations/romaneio/IntegracoesRomaneio.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/rastreabilidade/U_IntegracaoSafeTrace.h"
#include "integrations/viagemsoap/U_IntegracaoMonitoramento.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace integrations::romaneio {

namespace {

// The key a load goes under: its master's for a transshipment.
const char* const kChave = "CASE WHEN %1.TRANSBORDO_CARGA = 1 AND %1.SEQUENCIAL_ROMANEIO_MESTRE IS NOT NULL "
                           "THEN %1.SEQUENCIAL_ROMANEIO_MESTRE ELSE %1.SEQUENCIAL_ROMANEIO END";

// Puts the table alias in place of every %1. Load 20 marked as a transshipment of master 10 yields
// 10; without a master key it stays 20.
QString chave(const char* alias) {
    return QString::fromLatin1(kChave).arg(QString::fromLatin1(alias));
}

// The outbound invoices of the load E (its own and its transshipments') in a situation.
QString notasDoRomaneio(const char* situacao, const char* coluna) {
    // A correlated subquery: the query around it must call the load E. Grouping by the same key
    // expression adds the invoices of transshipments to their master's count. The three values go
    // into one arg call, which does not scan the inserted text for further markers.
    return QStringLiteral("(SELECT COUNT(*) FROM XELPA_MAT.NOTA_SAIDA S2 JOIN XELPA_VEN.ROMANEIO R2 ON "
                          "R2.SEQUENCIAL_ROMANEIO = S2.SEQUENCIAL_ROMANEIO WHERE %1 = E.SEQUENCIAL_ROMANEIO "
                          "AND COALESCE(S2.SITUACAO, 'G') = '%2') %3")
        .arg(chave("R2"), QString::fromLatin1(situacao), QString::fromLatin1(coluna));
}

// A null or blank status becomes 'P', the value the walks take as not yet sent. The first
// selection groups its rows, so another column of E added here has to go into its GROUP BY too.
QString colunasDoRomaneio() {
    return notasDoRomaneio("G", "POSSUI_NOTA_PENDENTES") + QStringLiteral(", ") +
           notasDoRomaneio("I", "POSSUI_NOTA_APROVADAS") +
           QStringLiteral(", COALESCE(NULLIF(TRIM(E.STATUS_MONITORAMENTO), ''), 'P') STATUS_MONITORAMENTO, "
                          "E.PROTOCOLO_ENVIO_MONI");
}

// The two selections name their monitoring flag differently, hence the column name as a parameter.
// All rows are copied before returning, so no service call runs in the middle of reading the
// cursor.
std::vector<RomaneioIntegracao> leRomaneios(const QString& sql, const char* utiliza) {
    const auto q = xelpa::AbreConsulta(sql);
    std::vector<RomaneioIntegracao> lista;
    for (q->First(); !q->Eof(); q->Next()) {
        RomaneioIntegracao r;
        r.romaneio = q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).AsChave();
        r.utilizaMonitoramento = q->FieldByName(QString::fromLatin1(utiliza)).AsInteger();
        r.notasPendentes = q->FieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES")).AsInteger();
        r.notasAprovadas = q->FieldByName(QStringLiteral("POSSUI_NOTA_APROVADAS")).AsInteger();
        r.status = q->FieldByName(QStringLiteral("STATUS_MONITORAMENTO")).AsString().trimmed();
        r.protocolo = q->FieldByName(QStringLiteral("PROTOCOLO_ENVIO_MONI")).Value();
        lista.push_back(r);
    }
    return lista;
}

QString textoRomaneio(core::Chave romaneio) {
    return romaneio.texto();
}

// The log is optional: with an empty function the text is dropped and the walk works the same.
void linha(const LogRomaneio& log, const QString& texto, TomLog tom) {
    if (log)
        log(texto, tom);
}

// One load's step: a failure is logged in red after `falha` and the walk goes on.
void passo(const LogRomaneio& log, const QString& falha, const std::function<void()>& acao) {
    try {
        // Runs at once, before passo returns, which is why the callers' lambdas may capture their
        // loop variables by reference.
        acao();
    } catch (const core::EAbort&) {
        // Caught ahead of the general handler so that an abort leaves the walk instead of becoming
        // one more red line.
        throw;
    } catch (const std::exception& erro) {
        linha(log, falha + QStringLiteral(". Erro: ") + QString::fromUtf8(erro.what()), TomLog::Falha);
    }
}

// The trip service's answer: a code not above 0 is its refusal.
void respostaViagem(const LogRomaneio& log, int codigo, const QString& mensagem, const QString& sucesso) {
    // The callers start the code at -1, so a service that returns without setting it is logged as
    // a refusal. A code of 0 gives one red line, a code of 15 the success text followed by the
    // service's message.
    if (codigo <= 0) {
        linha(log, QStringLiteral("Erro: ") + mensagem, TomLog::Falha);
        return;
    }
    linha(log, sucesso, TomLog::Sucesso);
    linha(log, mensagem, TomLog::Sucesso);
}

// Shared by the send and the cancellation walks, which append the load's key.
const QString kFalhaViagem = QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ");

} // namespace

// Goes from invoice to its load R and on to E, the load whose key is used. Invoices on load 10 and
// on its transshipment 20 come out as one row, 10. A load without a carrier stays in the list with
// the flag at 0, and MAX is there because the flag is not part of the grouping.
std::vector<RomaneioIntegracao> RomaneiosEnvioXMLMonitoramento() {
    return leRomaneios(
        QStringLiteral("SELECT E.SEQUENCIAL_ROMANEIO, COALESCE(MAX(T.UTILIZA_SISTEMA_MONITORAMENTO), 0) "
                       "UTILIZA_SISTEMA_MONITORAMENTO, ") +
            colunasDoRomaneio() + QStringLiteral(R"(
  FROM XELPA_MAT.NOTA_SAIDA S
  JOIN XELPA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
  JOIN XELPA_VEN.ROMANEIO E ON E.SEQUENCIAL_ROMANEIO = )") +
            chave("R") + QStringLiteral(R"(
  LEFT JOIN XELPA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = E.SEQUENCIAL_TRANSPORTADORA
 WHERE S.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1)
 GROUP BY E.SEQUENCIAL_ROMANEIO, E.STATUS_MONITORAMENTO, E.PROTOCOLO_ENVIO_MONI
 ORDER BY E.SEQUENCIAL_ROMANEIO)"),
        "UTILIZA_SISTEMA_MONITORAMENTO");
}

// Starts from load keys, not invoices. DISTINCT merges a master and its transshipments listed
// together, and company and layout are taken from the master. The WHERE clause already demands the
// flag, so utilizaMonitoramento is 1 in each row returned.
std::vector<RomaneioIntegracao> RomaneiosEnvioMonitoramentoViagem() {
    return leRomaneios(
        QStringLiteral("SELECT DISTINCT E.SEQUENCIAL_ROMANEIO, COALESCE(P.UTILIZA_MONITORAMENTO_VIAGEM, 0) "
                       "UTILIZA_MONITORAMENTO_VIAGEM, ") +
            colunasDoRomaneio() + QStringLiteral(R"(
  FROM XELPA_VEN.ROMANEIO R
  JOIN XELPA_VEN.ROMANEIO E ON E.SEQUENCIAL_ROMANEIO = )") +
            chave("R") + QStringLiteral(R"(
  JOIN XELPA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA
 WHERE R.SEQUENCIAL_ROMANEIO IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 14)
   AND P.UTILIZA_MONITORAMENTO_VIAGEM = 1 AND P.LAYOUT_INTEGRACAO IN ('T', 'A')
 ORDER BY E.SEQUENCIAL_ROMANEIO)"),
        "UTILIZA_MONITORAMENTO_VIAGEM");
}

// One issued invoice for a participating client is enough to select the load; pending invoices
// beside it do not hold it back, unlike in the trip walks. A null SITUACAO does not match here.
std::vector<core::Chave> RomaneiosXMLSafeTrace() {
    const auto q = xelpa::AbreConsulta(QStringLiteral("SELECT DISTINCT ") + chave("R") +
                                       QStringLiteral(R"( SEQUENCIAL_ROMANEIO
  FROM XELPA_MAT.NOTA_SAIDA S
  JOIN XELPA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
  JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = S.CODIGO_CLIENTE
 WHERE S.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1)
   AND S.SITUACAO = 'I' AND COALESCE(CL.ATIVO_SAFE_TRACE, 0) = 1
 ORDER BY 1)"));
    std::vector<core::Chave> lista;
    // The key is read by position because it is the query's single column.
    for (q->First(); !q->Eof(); q->Next())
        lista.push_back(q->Fields(0).AsChave());
    return lista;
}

// Leaves integrarViagem empty. The console has to set it before IntegrarViagensMonitoramento;
// calling the empty function raises std::bad_function_call, which passo would log for each load
// that reaches it.
ServicosRomaneio ServicosPadrao() {
    ServicosRomaneio s;
    s.enviarViagem = [](core::Chave romaneio, int empresa, int& codigo, QString& mensagem) {
        // The message texts the service fills in are dropped; the walks need just the code and the
        // message.
        QString envio, retorno;
        viagemsoap::EnviarViagemMonitoramento(envio, retorno, codigo, mensagem, true, romaneio, empresa);
    };
    s.cancelarViagem = [](int idViagem, const QString& identificador, int empresa, int& codigo,
                          QString& mensagem) {
        QString retorno;
        viagemsoap::CancelarViagemMonitoramento(idViagem, identificador, QString(), mensagem, true, codigo,
                                                retorno, empresa);
    };
    s.enviarSafeTrace = [](core::Chave romaneio, int empresa) {
        // An empty text together with true makes the export rebuild and store each order before
        // sending it.
        QString xml;
        rastreabilidade::EnviarRomaneioSafeTrace(xml, true, romaneio, empresa);
    };
    return s;
}

// Sends the trips of the invoices' loads, one call per load. A refusal by the service arrives as a
// code and a raised error through passo; both end as a red line and the loop continues.
void EnviarXMLViagemMonitoramento(const ServicosRomaneio& servicos, const LogRomaneio& log, int empresa) {
    for (const RomaneioIntegracao& r : RomaneiosEnvioXMLMonitoramento()) {
        // A load with an invoice still to be issued, or one the service already holds, is not sent.
        if (r.utilizaMonitoramento != 1 || r.notasPendentes > 0 || r.status != u"P")
            continue;
        const QString romaneio = textoRomaneio(r.romaneio);
        passo(log, kFalhaViagem + romaneio, [&] {
            linha(log, QString(), TomLog::Progresso);
            linha(log, QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: ") + romaneio,
                  TomLog::Progresso);
            // Starts as a refusal, so success has to be stated by the service.
            int codigo = -1;
            QString mensagem;
            servicos.enviarViagem(r.romaneio, empresa, codigo, mensagem);
            respostaViagem(log, codigo, mensagem, QStringLiteral("Envio do XML Concluído!"));
        });
    }
}

// Uses the same selection as the send, so the invoices just cancelled must still be listed under
// key 1. A load with a single invoice still in 'I' keeps its trip, even when the others were
// cancelled.
void CancelarViagemMonitoramentoRomaneios(const ServicosRomaneio& servicos, const LogRomaneio& log,
                                          int empresa) {
    for (const RomaneioIntegracao& r : RomaneiosEnvioXMLMonitoramento()) {
        // Only a trip the service accepted, once none of its invoices is still issued.
        if (r.utilizaMonitoramento != 1 || r.notasPendentes > 0 || (r.status != u"A" && r.status != u"M") ||
            r.notasAprovadas > 0)
            continue;
        const QString romaneio = textoRomaneio(r.romaneio);
        passo(log, kFalhaViagem + romaneio, [&] {
            linha(log, QString(), TomLog::Progresso);
            linha(log, QStringLiteral("Iniciando o cancelamento da Integração da Viagem..."),
                  TomLog::Progresso);
            int codigo = -1;
            QString mensagem;
            // A missing protocol goes as 0, and so does one that is not a number, since toInt
            // returns 0 for it. The load's key is passed along as the identifier.
            servicos.cancelarViagem(r.protocolo.isNull() ? 0 : r.protocolo.toInt(), romaneio, empresa, codigo,
                                    mensagem);
            respostaViagem(log, codigo, mensagem, QStringLiteral("Integração Viagem Cancelada! ") + mensagem);
        });
    }
}

// Does not go through passo because a failure here must add no red line: the log then shows the
// opening line without the closing one.
void EnviarXMLSafeTrace(const ServicosRomaneio& servicos, const LogRomaneio& log, int empresa) {
    for (core::Chave romaneio : RomaneiosXMLSafeTrace()) {
        try {
            linha(log, QString(), TomLog::Progresso);
            linha(log,
                  QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: ") +
                      textoRomaneio(romaneio),
                  TomLog::Progresso);
            servicos.enviarSafeTrace(romaneio, empresa);
            // Reached whenever the export returns without raising, which includes a company that
            // has it switched off.
            linha(log, QStringLiteral("Envio do XML Concluído!"), TomLog::Sucesso);
        } catch (const core::EAbort&) {
            throw;
        } catch (const std::exception&) {
            // The export records its own failure (the load back in "P", the notice queued).
        }
    }
}

void IntegrarViagensMonitoramento(const ServicosRomaneio& servicos, const LogRomaneio& log, int empresa) {
    // Kept in a variable because the heading below depends on whether there are loads. It is
    // written even if the loop then skips them all.
    const std::vector<RomaneioIntegracao> romaneios = RomaneiosEnvioMonitoramentoViagem();
    if (!romaneios.empty())
        linha(log, QStringLiteral("Iniciando Integração"), TomLog::Progresso);
    for (const RomaneioIntegracao& r : romaneios) {
        if (r.utilizaMonitoramento != 1 || r.notasPendentes > 0)
            continue;
        // "P" goes ahead directly, and other values must be integers: "0" is sent as well, "2" is
        // skipped, and "A" raises. The test stands outside passo, so that error leaves the
        // function, with the loads before it already handled.
        if (r.status != u"P") {
            bool ok = false;
            const int status = r.status.toInt(&ok);
            if (!ok)
                throw core::EConvertError(core::TextoNaoInteiro(r.status));
            if (status != 0)
                continue;
        }
        passo(log,
              QStringLiteral("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: ") +
                  textoRomaneio(r.romaneio),
              [&] {
                  linha(log, QString(), TomLog::Progresso);
                  // The form's answer alone decides the outcome: its text is logged as success
                  // when the trip was billed and as an error otherwise. An exception from the form
                  // is logged by passo with the load's key.
                  const ResultadoFormulario resultado = servicos.integrarViagem(r.romaneio, empresa);
                  if (resultado.viagemFaturada) {
                      linha(log, QStringLiteral("Envio da Integração Concluída!"), TomLog::Sucesso);
                      linha(log, resultado.retorno, TomLog::Sucesso);
                  } else {
                      linha(log, QStringLiteral("Erro: ") + resultado.retorno, TomLog::Falha);
                  }
              });
    }
}

} // namespace integrations::romaneio
