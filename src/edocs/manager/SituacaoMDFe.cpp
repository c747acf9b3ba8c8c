// The MDF-e row's states and the manager's answers that move them: the consult of one manifest,
// the result application, the resolve of a manifest left in processing, the reading of the send's
// reply and of the service status, and the audit row.
#include "edocs/manager/EstradaMDFe.h"

#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/LigaSql.h"
#include "edocs/tx2/MontaMDFe.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QHash>
#include <QRegularExpression>

namespace edocs {

using sql::grava;
using sql::liga;
using sql::textoOuNulo;

namespace {

// CRLF stands first in the pattern so that it counts as one break and not two. Empty pieces are
// dropped, so an empty reply gives an empty list and callers must check before taking the first
// line.
QStringList linhasDe(const QString& resposta) {
    return resposta.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
}

// The consult of one manifest by key.
const char* const kCamposConsultaMDFe =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,"
    "nprotcanc,dtencerramento,nprotenc";
// The consult of each key of a send's reply.
const char* const kCamposConsultaEnvioMDFe =
    "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,"
    "nprotcanc,dtEncerramento,nprotenc,nlote";

// The replication-mode block of the cancelled and denied states: on, the update, off; a failure
// rolls the unit back, and with it the transaction-local mode.
void gravaReplicando(const char* erro, const char* sqlTexto, sql::Valores valores) {
    try {
        // The mode switch, the update and the switch back share one unit of work. Moving the
        // update out of it would run it without the mode, and leaving before Commit undoes all
        // three.
        db::UnitOfWork unit;
        db::Query q;
        q.SQL().SetText(QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode()"));
        q.Open();
        q.Close();
        liga(q, sqlTexto, valores);
        q.ExecSQL();
        q.SQL().SetText(QStringLiteral("SELECT xelpa_pkg_rpl.disable_replication_mode()"));
        q.Open();
        unit.Commit();
    } catch (const core::EAbort&) {
        // EAbort goes up unchanged, while other errors get the caller's text and a line break in
        // front of their message.
        throw;
    } catch (const core::Exception& e) {
        throw core::Exception(QString::fromUtf8(erro) + QLatin1Char('\r') + e.Message());
    }
}

// The first 1800 characters of a reply, trimmed.
QString trecho(const QString& resposta) {
    return resposta.left(1800).trimmed();
}

// The closing fields of a consult line, which montarRetornoManager leaves to its caller.
void camposEncerramento(const QString& linha, TRetornoManager& r, const LeituraRetorno& leitura) {
    // The line is parsed into a scratch record because montarRetornoManager may already have
    // adjusted the state in r, for a contingency for instance. Only the two closing fields are
    // copied, so that adjustment survives. A line that fails to parse raises before r is touched.
    TRetornoManager lido;
    lerRetornoManager(linha, lido, r.id_documento, leitura);
    r.dataEncerramento = lido.dataEncerramento;
    r.protocoloEncerramento = lido.protocoloEncerramento;
}

} // namespace

// ------------------------------------------------------------------ reading

LeituraRetorno leituraMDFe(const QString& delimitador, bool paginaAtiva) {
    // The page decides how the fields after the twelfth are read, so closing data is expected only
    // with the MDF-e page active. The state description comes from the MDF-e function in either
    // case.
    return LeituraRetorno{delimitador, paginaAtiva ? PaginaConsole::MDFe : PaginaConsole::NFe,
                          [](const QString& situacao) {
                              return descricaoSituacaoMDFe(situacao);
                          }};
}

QString descricaoSituacaoMDFe(const QString& situacao) {
    db::Query q;
    liga(q, "SELECT SUBSTR(xelpa_fis_pkg_mdfe.descricao_situacao(:SITUACAO), 1, 100)",
         {{"SITUACAO", situacao}});
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Cuts environment, mode and SEFAZ text out of one reply by their markers. The markers are matched
// with exact case, and a missing one leaves the whole text as the starting point instead of
// raising, so the fields can then hold more than their own part.
StatusServicoMDFe lerStatusServicoMDFe(const QString& retorno) {
    const auto depois = [](const QString& texto, const QString& marca) {
        const qsizetype i = texto.indexOf(marca);
        return i < 0 ? texto : texto.mid(i + marca.size());
    };
    // Separators inside the piece become blanks too, and only the ends are trimmed: "Producao;|"
    // gives "Producao".
    const auto limpo = [](QString s) {
        s.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' '));
        return s.trimmed();
    };
    StatusServicoMDFe s;
    const QString ambiente = depois(retorno, QStringLiteral("AMBIENTE="));
    s.ambiente = limpo(ambiente.left(ambiente.indexOf(QLatin1String("MODOATUAL"))));

    const QString modo = depois(retorno, QStringLiteral("MODOATUAL="));
    // The mode has no end marker, so its length is chosen by its content. "Normal;NORM" has NORMAL
    // in its first 10 characters and is cut to the 6 of "Normal"; "CONTINGENCIA;" has not and is
    // cut to 12, the whole word. An upper-case "NORMAL" also takes the short cut but still counts
    // as contingency below.
    s.modo =
        (modo.left(10).toUpper().contains(QLatin1String("NORMAL")) ? modo.left(6) : modo.left(12)).trimmed();
    // Only "Normal" so spelt is the normal mode.
    s.contingencia = s.modo != u"Normal";

    // The four characters after the marker are skipped, and the text runs up to the statistics
    // block, or to the end of the reply when there is none.
    const QString sefaz = depois(retorno, QStringLiteral("NORMAL=")).mid(4);
    const qsizetype fim = sefaz.indexOf(QStringLiteral("[Estatística]"));
    s.sefaz = limpo(fim < 0 ? sefaz : sefaz.left(fim));
    return s;
}

// The key is normally the second field: with "," as delimiter, "12,3526,100" loses "12," and
// yields "3526". A line with "999" or "CONTINGÊNCIA" in it keeps its start, so there the first
// field is taken. A normal line without a delimiter yields an empty key, which
// processarRetornoEnvioMDFe skips.
QString chaveDaLinhaEnvio(const QString& linha, const QString& delimitador) {
    QString resto = linha;
    const bool mantem =
        linha.contains(QLatin1String("999")) || linha.toUpper().contains(QStringLiteral("CONTINGÊNCIA"));
    if (!mantem) {
        const qsizetype i = resto.indexOf(delimitador);
        resto = i < 0 ? QString() : resto.mid(i + delimitador.size());
    }
    const qsizetype fim = resto.indexOf(delimitador);
    return (fim < 0 ? resto : resto.left(fim)).trimmed();
}

// Builds the text and colour shown for one result. Number 12, code 100 and description
// "Autorizado" in state 'A' give "MDFe: 12 : Resultado: 100  Autorizado" as a success. States
// outside the letters tested here, such as "REGISTRADA", are shown as progress.
LinhaRetorno linhaRetornoMDFe(const TRetornoManager& r) {
    const QString inicio = QStringLiteral("MDFe: ") + r.numero_documento + QStringLiteral(" : Resultado: ");
    const QString longa = inicio + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    const QString& s = r.situacao;
    // This test must come before the plain 'P' below: a manifest in processing under contingency
    // is a success, any other 'P' a failure. Both cases handled here leave the return code out of
    // the text.
    if ((s == u"P" && r.descricaoFormaEmissao == u"CONTINGENCIA") || s == u"C")
        return {inicio + r.descricaoRetorno, tx2::CorLog::Sucesso};
    if (s == u"P" || s == u"D" || s == u"G")
        return {longa, tx2::CorLog::Falha};
    if (s == u"A" || s == u"E")
        return {longa, tx2::CorLog::Sucesso};
    return {longa, tx2::CorLog::Progresso};
}

// ------------------------------------------------------------------ the row's states

void setarSituacaoMDFeAutorizado(const TRetornoManager& r) {
    // The date goes to the database as the manager wrote it, so the mask has to match that layout,
    // day first: 05/03 is 5 March. The state in r is not tested here; atualizarSituacaoMDFe has
    // already chosen by it.
    grava("Problemas ao setar a MDFe para Autorizada",
          "UPDATE XELPA_FIS.MDFE SET SITUACAO_MDFE = 'A', "
          "DATA_AUTORIZACAO = TO_TIMESTAMP(:DATA, 'DD/MM/YYYY HH24:MI:SS'), NUMERO_PROTOCOLO = :PROTOCOLO "
          "WHERE ID_MDFE = :ID_MDFE",
          {{"DATA", textoOuNulo(r.dataAutorizacao.trimmed())},
           {"PROTOCOLO", textoOuNulo(r.protocolo)},
           {"ID_MDFE", r.id_documento.valor()}});
}

// The closing date and protocol must already be in r. Records built by montarRetornoManager do not
// carry them, so both callers of that function copy them in before the row is updated. The user
// recorded is the database connection's.
void setarSituacaoMDFeEncerrado(const TRetornoManager& r) {
    grava("Problemas ao setar a MDFe para Encerrada",
          "UPDATE XELPA_FIS.MDFE SET SITUACAO_MDFE = 'E', "
          "DATA_ENCERRAMENTO = TO_TIMESTAMP(:DATA, 'DD/MM/YYYY HH24:MI:SS'), "
          "NUMERO_PROTOCOLO_ENCERRAMENTO = :PROTOCOLO, USUARIO_ENCERRAMENTO = TRIM(CURRENT_USER) "
          "WHERE ID_MDFE = :ID_MDFE",
          {{"DATA", textoOuNulo(r.dataEncerramento.trimmed())},
           {"PROTOCOLO", textoOuNulo(r.protocoloEncerramento)},
           {"ID_MDFE", r.id_documento.valor()}});
}

// Runs with replication mode on, like the cancellation and unlike the other state changes. Only
// the state is written, so any protocol or date already in the row stays.
void setarSituacaoMDFeDenegado(core::Chave id_mdfe) {
    gravaReplicando("Problemas ao setar a MDFe para Denegada",
                    "UPDATE XELPA_FIS.MDFE SET SITUACAO_MDFE = 'G' WHERE ID_MDFE = :ID_MDFE",
                    {{"ID_MDFE", id_mdfe.valor()}});
}

// The issue form goes back to 1 together with the state, so whatever form the row had before is
// lost.
void setarSituacaoMDFeDigitacao(core::Chave id_mdfe) {
    grava("Problemas ao setar a MDFe em digitação",
          "UPDATE XELPA_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 1 WHERE ID_MDFE = :ID_MDFE",
          {{"ID_MDFE", id_mdfe.valor()}});
}

// XML and date are both written on each call, so a failed XML fetch replaces what the column held.
// The NF-e counterpart keeps the stored XML in that case.
void gravarSituacaoMDFeCancelado(core::Chave id_mdfe, const QString& xml, const QString& dataCancelamento) {
    gravaReplicando(
        "Problemas ao setar a MDFe Cancelado",
        "UPDATE XELPA_FIS.MDFE SET SITUACAO_MDFE = 'C', USUARIO_CANCELAMENTO = TRIM(CURRENT_USER), "
        "XML_CANCELAMENTO = :XML, "
        "DATA_CANCELAMENTO = TO_TIMESTAMP(:DATA, 'DD/MM/YYYY HH24:MI:SS') WHERE ID_MDFE = :ID_MDFE",
        {{"XML", textoOuNulo(xml)},
         {"DATA", textoOuNulo(dataCancelamento.trimmed())},
         {"ID_MDFE", id_mdfe.valor()}});
}

// Blank text and error replies are dropped silently and the column keeps its value. That lets
// setarXmlMDFe pass on whatever it received without checking it.
void gravarXmlMDFe(core::Chave id_mdfe, const QString& xml) {
    if (xml.trimmed().isEmpty() || validaExceptionSemRetornarExcecao(xml))
        return;
    grava("Problemas ao setar o XML no MDFe!",
          "UPDATE XELPA_FIS.MDFE SET ARQUIVO_MDFE = :XML WHERE ID_MDFE = :ID_MDFE",
          {{"XML", xml}, {"ID_MDFE", id_mdfe.valor()}});
}

void Registra_Log_Retorno(const QString& form, const QString& action, const QString& observacao) {
    try {
        db::UnitOfWork unit;
        db::Query q;
        // The database function does the insert, so the audit runs as a SELECT through Open, and
        // still needs the Commit to be kept.
        liga(q, "SELECT xelpa.grava_log_xelpa(:FORM, :ACTION, :OBSERVACAO)",
             {{"FORM", form}, {"ACTION", action}, {"OBSERVACAO", observacao}});
        q.Open();
        unit.Commit();
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception&) {
        // The audit never stops the road.
    }
}

// ------------------------------------------------------------------ one manifest at the manager

void consultarMDFe(const EstradaMDFe& e, const QString& chave, TRetornoManager& retorno,
                   core::Chave id_mdfe) {
    // Asks for at most one line and parses the first. A reply without lines is handed to the
    // parser as an empty line, so there is no separate "not found" result here. A parser error
    // goes up to the caller.
    const QString resposta =
        e.manager.Envia(Documento::MDFe, Operacao::Consulta,
                        {{QStringLiteral("limite"), QStringLiteral("1")},
                         {QStringLiteral("Campos"), QString::fromLatin1(kCamposConsultaMDFe)},
                         {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
    const QStringList linhas = linhasDe(resposta);
    lerRetornoManager(linhas.isEmpty() ? QString() : linhas.first(), retorno, id_mdfe,
                      leituraMDFe(e.manager.delimitador(), e.paginaAtiva));
}

// Returns the cancellation XML, or an empty text on any failure but EAbort, so that a cancelled
// manifest can still be recorded as such when its XML cannot be had.
QString recuperarXmlCancelamentoMDFe(const EstradaMDFe& e, const QString& chave) {
    try {
        const QString resposta =
            e.manager.Envia(Documento::MDFe, Operacao::Consulta,
                            {{QStringLiteral("limite"), QStringLiteral("1")},
                             {QStringLiteral("Campos"), QStringLiteral("xmlcancdestinatario")},
                             {QStringLiteral("Visao"), Visao(Documento::MDFe)},
                             {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
        // The check needs the whole reply, so it comes before the cut, which drops the first 9
        // characters and whatever follows the closing tag. With the tag found at 500, its 15
        // characters are kept as well and the result is 515 long.
        e.manager.validaException(resposta);
        const QString corpo = resposta.mid(9);
        const QLatin1String fim("</procCancMDFe>");
        const qsizetype i = corpo.indexOf(fim);
        return i < 0 ? corpo : corpo.left(i + fim.size());
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception&) {
        return {};
    }
}

// Prefers the XML already in the record and otherwise asks for it by key, as the MDF-e field lists
// above do not request it. A failed request is turned into an empty text, which gravarXmlMDFe
// ignores, so a missing XML does not hold back the state change that follows in
// atualizarSituacaoMDFe.
void setarXmlMDFe(const EstradaMDFe& e, const TRetornoManager& r) {
    QString xml = r.xmlDestinatario;
    if (xml.trimmed().isEmpty()) {
        try {
            xml = e.manager.Envia(Documento::MDFe, Operacao::Consulta,
                                  {{QStringLiteral("limite"), QStringLiteral("1")},
                                   {QStringLiteral("Campos"), QStringLiteral("xml")},
                                   {QStringLiteral("Visao"), Visao(Documento::MDFe)},
                                   {QStringLiteral("Filtro"), QStringLiteral("chave=") + r.chaveAcesso}});
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception&) {
            xml.clear();
        }
    }
    gravarXmlMDFe(r.id_documento, xml);
}

// The cancellation date comes from a fresh consult, not from the caller's record. Both manager
// requests finish before the update starts, so no unit of work opened by gravaReplicando waits on
// the network.
void setarSituacaoMDFeCancelado(const EstradaMDFe& e, const QString& chave, core::Chave id_mdfe) {
    TRetornoManager novo;
    consultarMDFe(e, chave, novo, id_mdfe);
    gravarSituacaoMDFeCancelado(id_mdfe, recuperarXmlCancelamentoMDFe(e, chave), novo.dataCancelamento);
}

void descartarMDFe(const EstradaMDFe& e, const QString& chave) {
    try {
        // validaException turns an error reply into an exception, so a refused discard and a
        // failed request reach the caller with the same prefix.
        e.manager.validaException(
            e.manager.Envia(Documento::MDFe, Operacao::Descarta, {{QStringLiteral("chaveNota"), chave}}));
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        throw core::Exception(QStringLiteral("Problemas ao descartar MDFe do Manager e-Doc!") +
                              erro.Message());
    }
}

// Applies the manager's answer to the row: first the XML, whatever the state, then at most one
// state change. States without a branch, such as "REGISTRADA" or an empty one, leave the row's
// state alone, and so does 'D' unless descartar is set.
void atualizarSituacaoMDFe(const EstradaMDFe& e, const TRetornoManager& r, bool descartar) {
    setarXmlMDFe(e, r);
    const core::Chave id = r.id_documento;
    const QString& s = r.situacao;
    if (s == u"E") {
        setarSituacaoMDFeEncerrado(r);
    } else if (s == u"A") {
        setarSituacaoMDFeAutorizado(r);
    } else if (s == u"G") {
        setarSituacaoMDFeDenegado(id);
    } else if (s == u"C") {
        setarSituacaoMDFeCancelado(e, r.chaveAcesso, id);
    } else if (s == u"P") {
        tx2::setarSituacaoMDFeProcessamento(*db::Connection::Default(), id);
    } else if (s == u"D" && descartar) {
        // The row returns to 'D' before the manager is asked to discard, so the update has already
        // run if the discard raises.
        setarSituacaoMDFeDigitacao(id);
        descartarMDFe(e, r.chaveAcesso);
    }
}

// Settles a manifest left in processing: consult it, ask the manager to resolve it when its state
// is still open, consult again, then apply the final state to the row and show it. A manifest
// whose first consult already gives a final state skips the resolve and is only applied.
TRetornoManager resolverMDFe(const EstradaMDFe& e, core::Chave id_mdfe, const QString& chave,
                             const QString& numero) {
    TRetornoManager r;
    e.linha(QStringLiteral("Consultando MDFe ..."));
    consultarMDFe(e, chave, r, id_mdfe);
    // The match is exact and case-sensitive. The null QString also matches an empty state, so a
    // consult that yields no state leads to a resolve as well.
    static const QStringList kAResolver{QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"),
                                        QStringLiteral("ENVIADA"), QStringLiteral("REJEITADA")};
    if (kAResolver.contains(r.situacao)) {
        e.linha(QStringLiteral("Setando parâmetros ..."));
        e.linha(QStringLiteral("Resolvendo MDFe..."));
        try {
            const QString resposta =
                e.manager.Envia(Documento::MDFe, Operacao::Resolve, {{QStringLiteral("chaveNota"), chave}});
            // Logged before the reply is checked, so that error replies are in the audit too.
            Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                                 QStringLiteral("Resolve MDFE - ") + numero + QStringLiteral(" - ") +
                                     trecho(resposta));
            e.manager.validaException(resposta);
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception& erro) {
            // Any failure of the request or its reply, except EAbort, puts the row back to 'D' so
            // that it can be corrected and sent again. The manager's copy is discarded too, unless
            // the message carries the handle-not-found name. The bare throw passes the resolve's
            // own error on, but if the discard raises, that error takes its place.
            setarSituacaoMDFeDigitacao(id_mdfe);
            if (!erro.Message().contains(QLatin1String("DuzoManCTeHandleNotFoundException")))
                descartarMDFe(e, chave);
            throw;
        }
        // montarRetornoManager leaves the closing fields out, so the consult callback keeps its
        // own copy of what was read and they are taken from it afterwards. Without this, a
        // manifest found closed would be stored with no closing date or protocol.
        TRetornoManager novo, fechamento;
        montarRetornoManager(id_mdfe, chave, novo, true, QString(), QString(),
                             leituraMDFe(e.manager.delimitador(), e.paginaAtiva),
                             [&e, &fechamento](const QString& k, TRetornoManager& lido, core::Chave i) {
                                 consultarMDFe(e, k, lido, i);
                                 fechamento = lido;
                             });
        novo.dataEncerramento = fechamento.dataEncerramento;
        novo.protocoloEncerramento = fechamento.protocoloEncerramento;
        r = novo;
    } else if (r.descricaoRetorno.isEmpty()) {
        r.descricaoRetorno = QStringLiteral("MDFe Resolvido, faça as correções e transmita novamente");
    }
    e.linha(QStringLiteral("Processando retorno..."));
    // With true, a manifest that comes back as 'D' is reset in the database and discarded at the
    // manager; the batch send passes false.
    atualizarSituacaoMDFe(e, r, true);
    const LinhaRetorno l = linhaRetornoMDFe(r);
    e.linha(l.texto, l.cor);
    return r;
}

// ------------------------------------------------------------------ the selection's checks

QString numerosForaDasSituacoes(const QStringList& situacoes) {
    db::Query q;
    // A null state is compared as a blank. Left null, the NOT would give null and the manifest
    // would drop out of the list instead of being reported.
    q.SQL().SetText(
        QStringLiteral("SELECT M.NUMERO_MDFE FROM XELPA_FIS.MDFE M "
                       "WHERE M.ID_MDFE IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1) "
                       "AND NOT (COALESCE(M.SITUACAO_MDFE, ' ') = ANY (STRING_TO_ARRAY(:SITUACOES, ','))) "
                       "ORDER BY M.NUMERO_MDFE"));
    q.ParamByName(QStringLiteral("SITUACOES")).SetAsString(situacoes.join(QLatin1Char(',')));
    q.Open();
    QStringList numeros;
    for (q.First(); !q.Eof(); q.Next())
        numeros << q.Fields(0).AsString();
    return numeros.join(QLatin1Char(','));
}

int quantidadeSelecionadaMDFe() {
    db::Query q;
    q.SQL().SetText(
        QStringLiteral("SELECT COUNT(*) FROM XELPA_FIS.MDFE M "
                       "WHERE M.ID_MDFE IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1)"));
    // COUNT gives a row even for an empty selection, so the field can be read without an IsEmpty
    // test.
    q.Open();
    return q.Fields(0).AsInteger();
}

namespace {

const QString kSelecioneUmaMDFe = QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! ");

// The selection's warning when a manifest is outside `situacoes`, or when none is selected.
QString verificaSituacoes(const QStringList& situacoes, const QString& antes, const QString& depois) {
    // An empty return means the action may go on. The count is needed only when no number is
    // outside, because an empty selection looks just like a valid one to the first query.
    const QString fora = numerosForaDasSituacoes(situacoes);
    if (!fora.isEmpty())
        return antes + fora + depois;
    return quantidadeSelecionadaMDFe() == 0 ? kSelecioneUmaMDFe : QString();
}

} // namespace

QString verificaSelecaoCancelamentoMDFe() {
    return verificaSituacoes(
        {QStringLiteral("A"), QStringLiteral("E")},
        QStringLiteral("Não é permitido o cancelamento da(s) MDFe(s) "),
        QStringLiteral(" pois somente é permitido o cancelamento de MDFe Autorizadas! "));
}

QString verificaSelecaoReenviarEmailMDFe() {
    return verificaSituacoes(
        {QStringLiteral("A"), QStringLiteral("C")}, QStringLiteral("Para a(s) mdfe(s) "),
        QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido "
                       "enviar e-mail de MDFes Autorizadas ou Canceladas! "));
}

QString verificaSelecaoExportaXMLMDFe() {
    return verificaSituacoes({QStringLiteral("A"), QStringLiteral("C")}, QStringLiteral("O(s) MDFe(s) "),
                             QStringLiteral(" selecionado(s) não podem ser exportados! Somente é permitido "
                                            "exportar XML de MDFes Autorizados ou Cancelados! "));
}

QString verificaSelecaoObservacoesMDFe() {
    // The count comes first here, but the outcome matches verificaSituacoes, since an empty
    // selection has no number outside 'D'.
    if (quantidadeSelecionadaMDFe() == 0)
        return QStringLiteral("Selecione um mdfe para prosseguir!");
    if (!numerosForaDasSituacoes({QStringLiteral("D")}).isEmpty())
        return QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!");
    return {};
}

// Collects the warnings instead of stopping at the first, and an empty list lets the operation go
// on. "E" is a send and needs 'D'; any other operation is taken as a resolve and needs 'P'. The
// contingency reason is asked for only on a send.
QStringList validaSelecaoMDFe(const QString& operacao, bool contingencia, const QString& motivo) {
    QStringList avisos;
    if (quantidadeSelecionadaMDFe() == 0)
        avisos << QStringLiteral("Atenção! Selecione um MDFe para prosseguir! ");
    const bool envio = operacao == u"E";
    if (!numerosForaDasSituacoes({envio ? QStringLiteral("D") : QStringLiteral("P")}).isEmpty())
        avisos << (envio ? QStringLiteral(
                               "Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão "
                               "resolver caso tenha MDFe em Processamento.")
                         : QStringLiteral(
                               "Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o "
                               "botão enviar caso tenha MDFe em Digitação."));
    if (envio && contingencia && motivo.trimmed().isEmpty())
        avisos << QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! ");
    return avisos;
}

// ------------------------------------------------------------------ the batch send

QString manifestoComNotaPendente() {
    // Every selected manifest's load is looked at, not only the first one's.
    db::Query q;
    // The invoices are reached through the shipping load. 'A', 'T' and 'C' pass, and so does 'D'
    // with issue form 2; a missing form counts as 1, so such a 'D' is pending. The joins are
    // inner, so a manifest whose load has no invoice is not reported. Only the lowest number comes
    // back.
    q.SQL().SetText(
        QStringLiteral("SELECT M.NUMERO_MDFE FROM XELPA_FIS.MDFE M "
                       "JOIN XELPA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_ROMANEIO = M.SEQUENCIAL_ROMANEIO "
                       "JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL "
                       "WHERE M.ID_MDFE IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 1) "
                       "AND COALESCE(N.SITUACAO, ' ') NOT IN ('A', 'T', 'C') "
                       "AND NOT (N.SITUACAO = 'D' AND COALESCE(N.FORMA_EMISSAO, 1) = 2) "
                       "ORDER BY M.NUMERO_MDFE, N.NUMERO_DOCUMENTO LIMIT 1"));
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

QString avisoNotaPendente(const QString& numero) {
    return QStringLiteral("Atenção! Não foi possível transmitir MDFe: Documento ") + numero +
           QStringLiteral(
               "\rPossui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência.");
}

TRetornoManager processarRetornoEnvioMDFe(const EstradaMDFe& e, const QString& resposta,
                                          const QHash<QString, core::Chave>& chaves, const QString& numero,
                                          const QString& modo,
                                          const std::function<void(core::Chave id)>& aoFalhar) {
    // Works in two passes: consult each key of the send's reply, then apply the collected lines to
    // the rows. A consult that fails in the first pass ends the call before any row has changed,
    // while in the second a failing line is reported and the next one goes on.
    QString consultas;
    for (const QString& linha : linhasDe(resposta)) {
        const QString chave = chaveDaLinhaEnvio(linha, e.manager.delimitador());
        if (chave.isEmpty())
            continue;
        const QString consulta =
            e.manager.Envia(Documento::MDFe, Operacao::Consulta,
                            {{QStringLiteral("Campos"), QString::fromLatin1(kCamposConsultaEnvioMDFe)},
                             {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
        consultas += consulta;
        // Without a closing break, the next reply's first line would be glued to this one's last
        // and both would be read as a single line.
        if (!consultas.endsWith(QLatin1Char('\n')))
            consultas += QStringLiteral("\r\n");
        Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                             QStringLiteral("Consulta MDFE - ") + numero + QStringLiteral(" - ") +
                                 trecho(consultas));
    }

    TRetornoManager ultimo;
    const LeituraRetorno leitura = leituraMDFe(e.manager.delimitador(), e.paginaAtiva);
    // Declared outside the try so that the handler can tell aoFalhar which manifest failed.
    core::Chave localizado;
    for (const QString& linha : linhasDe(consultas)) {
        try {
            // Field 1 counted from zero is the key, as the requested list starts with
            // "nprotenvio,chave": with "," as delimiter, "135,3526,100" gives "3526". Lines whose
            // key is not in chaves, error texts among them, are skipped without a message.
            const QString chave = linha.section(e.manager.delimitador(), 1, 1).trimmed();
            const auto achada = chaves.constFind(chave);
            if (chave.isEmpty() || achada == chaves.constEnd())
                continue;
            localizado = *achada;
            TRetornoManager r;
            montarRetornoManager(localizado, chave, r, false, modo, linha, leitura);
            // Must run before atualizarSituacaoMDFe, which reads the closing date and protocol
            // from r when the state is 'E'.
            camposEncerramento(linha, r, leitura);
            atualizarSituacaoMDFe(e, r, false);
            const LinhaRetorno l = linhaRetornoMDFe(r);
            e.linha(l.texto, l.cor);
            // Reached only when the whole line succeeded, so the caller gets the last manifest
            // applied, or a blank record when none was.
            ultimo = r;
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception& erro) {
            if (localizado.valida() && aoFalhar) {
                try {
                    aoFalhar(localizado);
                } catch (const core::Exception&) {
                    // Its own failure is not the line's.
                }
            }
            e.linha(erro.Message(), tx2::CorLog::Falha);
        }
    }
    return ultimo;
}

} // namespace edocs
