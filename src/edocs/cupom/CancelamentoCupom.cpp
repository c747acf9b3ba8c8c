// The coupon's cancellation, the voiding of a number range, the reprint and preview, the e-mail
// and the recovery of the authorised XML.
#include "edocs/cupom/ConsultasCupom.h"
#include "edocs/cupom/OperacoesCupom.h"
#include "edocs/cupom/RetornoCupom.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/os/Folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace edocs::cupom {

namespace {

// The first column of the first row. Without a row the QVariant is invalid, which callers read as
// 0 through toInt() or as an empty text through toString().
QVariant valorPDV(db::Connection& c, const char* texto, sql::Valores valores) {
    db::Query q(nullptr, &c);
    sql::liga(q, texto, valores);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).AsVariant();
}

// protocol | code | description (the rest).
TRetornoManager leProtocoloCodigo(const QString& retorno, const QString& d) {
    TRetornoManager r;
    r.retorno_completo = retorno;
    // With "|", "98|135|Evento|ok" gives p1 = 2 and p2 = 6: protocol "98", code "135", description
    // "Evento|ok". An empty delimiter is treated as absent, because indexOf would find it at
    // position 0 and cut nothing.
    const qsizetype p1 = d.isEmpty() ? -1 : retorno.indexOf(d);
    // A reply without a delimiter becomes the description as a whole, so its text can still be
    // shown; protocol and code stay as the new result has them.
    if (p1 < 0) {
        r.descricaoRetorno = retorno;
        return r;
    }
    r.protocolo = retorno.left(p1);
    const qsizetype p2 = retorno.indexOf(d, p1 + d.size());
    // One delimiter only: all that follows it is the code, and no description is set.
    if (p2 < 0) {
        r.codigoRetorno = retorno.mid(p1 + d.size());
        return r;
    }
    r.codigoRetorno = retorno.mid(p1 + d.size(), p2 - p1 - d.size());
    r.descricaoRetorno = retorno.mid(p2 + d.size());
    return r;
}

// Exactly 44 digits, so a path separator, a dot or a key of 43 digits fails. The pattern is static
// and is built once.
bool chaveDeArquivo(const QString& chave) {
    static const QRegularExpression k(QStringLiteral("^\\d{44}$"));
    return k.match(chave).hasMatch();
}

} // namespace

// Looks for a closing of the coupon's own point of sale dated at or after the coupon's creation.
// For a coupon created at 10:00, a closing at 18:00 counts and one at 09:00 that day does not.
bool CupomEDoc::existeFechamentoCaixa(core::Chave idCupom) {
    return valorPDV(
               ConexaoPDV(),
               "SELECT count(*) FROM XELPA_PDV.FECHAMENTO F JOIN XELPA_PDV.CUPOM C ON F.SEQUENCIAL_PDV = "
               "C.SEQUENCIAL_PDV WHERE C.ID_CUPOM = :ID AND F.DATA_FECHAMENTO >= C.CRIACAO_DATA",
               {{"ID", idCupom.valor()}})
               .toInt() > 0;
}

// The steps shared by a cancellation, with the outside request left to cancelaFora. It returns
// normally when the coupon is not authorised or when cancelaFora answers false; a failure raised
// inside the unit is shown, logged and then ends in Abort. A normal return therefore does not
// prove that the coupon was cancelled.
void CupomEDoc::cancelaCupom(core::Chave id_Cupom, Fita* mmFita, const QString& nome, const QString& aviso,
                             const QString& Justificativa, const QString& UserName,
                             const std::function<bool(const QString& chave)>& cancelaFora) {
    // Sets the colour before every line, so a line logged without one goes back to Normal after a
    // coloured one.
    const auto log = [&](const QString& texto, CorFita cor = CorFita::Normal) {
        CorDaFita(mmFita, cor);
        RegistrarLogNFCe(texto, mmFita, id_Cupom);
    };
    log(kSeparador);
    log(QStringLiteral("Cancelando ") + nome + QStringLiteral("..."));
    db::Query cupom(nullptr, &ConexaoPDV());
    sql::liga(
        cupom,
        "SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO, CHAVE_ACESSO, "
        "ID_CUPOM FROM XELPA_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM",
        {{"P_ID_CUPOM", id_Cupom.valor()}});
    cupom.Open();
    // IsEmpty comes first so that SITUACAO is not read from a missing row. An unknown id and a
    // coupon in another situation get the same warning, and nothing is written.
    if (cupom.IsEmpty() || cupom.FieldByName(QStringLiteral("SITUACAO")).AsString() != u"A") {
        if (avisa)
            avisa(aviso);
        CorDaFita(mmFita, CorFita::Normal);
        log(kSeparador);
        return;
    }
    const QString chave = cupom.FieldByName(QStringLiteral("CHAVE_ACESSO")).AsString();
    // The failure is only noted inside the block and reported after it, so the unit has already
    // ended when the error box waits for the user.
    QString falha;
    {
        // The local marking and the cancellation outside commit together or not at all.
        db::UnitOfWork unit(ConexaoPDV());
        try {
            // Tested before the marking and the outside request; the exception goes to the catch
            // below and is reported like any other failure.
            if (existeFechamentoCaixa(id_Cupom))
                throw core::Exception(QStringLiteral("Fechamento de caixa já realizado."));
            // The database's clock, not the workstation's, gives the cancellation time, as
            // day/month/year text.
            const QString agora =
                valorPDV(ConexaoPDV(), "SELECT to_char(LOCALTIMESTAMP, 'DD/MM/YYYY HH24:MI:SS')", {})
                    .toString();
            // Marked locally before the outside request: if this write fails, cancelaFora is not
            // called.
            setarSituacaoNFCeCancelada(agora, Justificativa, UserName, id_Cupom);
            // On false nothing is raised and Commit is skipped, so the marking is undone as the
            // unit ends. The callback logs the reason itself, and falha stays empty.
            if (cancelaFora(chave)) {
                log(QStringLiteral("   Evento Registrado e Vinculado a ") + nome + QLatin1Char('!'),
                    CorFita::Sucesso);
                unit.Commit();
            }
        } catch (const std::exception& e) {
            falha = TextoDoErro(e);
        }
    }
    if (!falha.isEmpty()) {
        if (mostraErro)
            mostraErro(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + falha);
        log(QStringLiteral("   ") + falha, CorFita::Falha);
    }
    CorDaFita(mmFita, CorFita::Normal);
    log(kSeparador);
    // Comes last, so the colour is reset and the closing separator is logged before the operation
    // is aborted.
    if (!falha.isEmpty())
        core::Abort();
}

// Supplies cancelaCupom with the request to the manager. The key sent is the one cancelaCupom read
// from the coupon's row; the unnamed argument is not used.
void CupomEDoc::CancelarNFCe(core::Chave id_Cupom, const QString&, const QString& Justificativa, Fita* mmFita,
                             const QString& UserName, TTipoEnvioNFCe TipoEnvio) {
    const auto cancelaNoManager = [&](const QString& chave) {
        const Documento d = TipoEnvio == TTipoEnvioNFCe::teNFCE ? Documento::NFCe : Documento::NFe;
        // Every value, the clerk's justification included, goes through the encoder.
        const QString resposta = m_manager.Post(Caminho(d, Operacao::Cancela),
                                                {{QStringLiteral("ChaveNota"), chave},
                                                 {QStringLiteral("Justificativa"), Justificativa},
                                                 {QStringLiteral("CNPJ"), m_manager.Parametros().cnpj},
                                                 {QStringLiteral("Grupo"), m_manager.Parametros().grupo}});
        // Checked before the reply is split. An exception from here passes through the callback to
        // cancelaCupom, which undoes the local marking.
        m_manager.validaException(resposta);
        TRetornoManager r = leProtocoloCodigo(resposta, delimitador());
        // Copied now because r is handed to the status consult next, while the log below must show
        // the text of the cancellation reply itself.
        const QString descricao = r.descricaoRetorno;
        if (TipoEnvio != TTipoEnvioNFCe::TeCFE)
            consultarSituacaoManagerNFCe(chave, TipoEnvio, id_Cupom, r);
        // The situation decides, not the code in the reply. Returning false makes cancelaCupom
        // leave its unit without a commit.
        if (r.situacao != u"C") {
            CorDaFita(mmFita, CorFita::Falha);
            RegistrarLogNFCe(QStringLiteral("   ") + descricao, mmFita, id_Cupom);
            return false;
        }
        // Runs while cancelaCupom's unit is still open on the same connection, so this protocol is
        // kept only if that outer unit commits. The database error is wrapped to say which step
        // failed.
        try {
            ExecutaCupom(
                ConexaoPDV(),
                "UPDATE XELPA_PDV.CUPOM SET CANCELAMENTO_PROTOCOLO = :PROTOCOLO WHERE ID_CUPOM = :ID",
                {{"PROTOCOLO", sql::textoOuNulo(r.protocoloCancelamento)}, {"ID", id_Cupom.valor()}});
        } catch (const std::exception& e) {
            throw core::Exception(
                QStringLiteral(
                    "Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: ") +
                TextoDoErro(e));
        }
        return true;
    };
    cancelaCupom(
        id_Cupom, mmFita, NomeCupom(TipoEnvio),
        QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na "
                       "situação \"Autorizada\"!"),
        Justificativa, UserName, cancelaNoManager);
}

TRetornoManager CupomEDoc::InutilizarNFCe(const QString& Serie, const QString& NotaIni,
                                          const QString& NotaFin, const QString& motivo, bool MostrarExcecao,
                                          TTipoEnvioNFCe TipoEnvio) {
    // The last two digits of the year by the database's clock: 2031 gives "31".
    const QString ano = valorPDV(ConexaoPDV(), "SELECT to_char(LOCALTIMESTAMP, 'YY')", {}).toString();
    const Documento d = TipoEnvio == TTipoEnvioNFCe::teNFCE ? Documento::NFCe : Documento::NFe;
    const QString resposta = m_manager.Post(Caminho(d, Operacao::Inutiliza),
                                            {{QStringLiteral("Ano"), ano},
                                             {QStringLiteral("Serie"), Serie},
                                             {QStringLiteral("NFIni"), NotaIni},
                                             {QStringLiteral("NFFin"), NotaFin},
                                             {QStringLiteral("CNPJ"), m_manager.Parametros().cnpj},
                                             {QStringLiteral("Justificativa"), motivo}});
    TRetornoManager r = leProtocoloCodigo(resposta, delimitador());
    // Code 102 is the homologated voiding: the success asked for, not a failure.
    const bool homologada = r.codigoRetorno.trimmed() == u"102";
    // A refusal is recognised by words in the whole reply: EXCEPTION in capitals, the rejection
    // word in any case, with or without accents. The text raised is the third field onwards:
    // "0|9|Rejeição|x" gives "Rejeição|x". With MostrarExcecao false a refusal is returned like a
    // success, so the caller must look at codigoRetorno.
    if (MostrarExcecao && !homologada &&
        (resposta.contains(u"EXCEPTION") || resposta.contains(u"REJEICAO", Qt::CaseInsensitive) ||
         resposta.contains(u"Rejeição", Qt::CaseInsensitive)))
        throw core::Exception(resposta.section(delimitador(), 2));
    return r;
}

// The coupon is identified by its access key alone; the id passed on is a default one, and the log
// argument is not used.
void CupomEDoc::ImprimirNFCe(const QString& chave_acesso, Fita*) {
    ImprimirNFe_NFCeManagerEdoc(core::Chave(), chave_acesso, QStringLiteral("R"), TTipoEnvioNFCe::teNFCE);
}

// Logs without a coupon id, as this road only receives the access key.
void CupomEDoc::PreviewNFCe(const QString& chave_acesso, Fita* mmFita) {
    RegistrarLogNFCe(kSeparador, mmFita);
    RegistrarLogNFCe(QStringLiteral("  Gerando PDF..."), mmFita);
    // The NF-e road downloads the key's PDF and opens it.
    ImprimirNFe_NFCeManagerEdoc(core::Chave(), chave_acesso, QStringLiteral("I"), TTipoEnvioNFCe::TeNFE);
    RegistrarLogNFCe(kSeparador, mmFita);
}

void CupomEDoc::EnviarEmailNFCe(core::Chave, const QString& Emails, const QString& Chave_Acesso, Fita* mmFita,
                                TTipoEnvioNFCe TipoEnvio) {
    // Without a recipient nothing is sent and nothing is logged.
    if (Emails.isEmpty())
        return;
    RegistrarLogNFCe(kSeparador, mmFita);
    RegistrarLogNFCe(QStringLiteral("Enviando e-mail..."), mmFita);
    // Declared outside the try because fim reads it by reference, both after a normal reply and
    // from the catch.
    QString resposta;
    const auto fim = [&] {
        RegistrarLogNFCe(QStringLiteral("   ") + resposta, mmFita);
        RegistrarLogNFCe(QStringLiteral("   E-mail enviado para: ") + Emails, mmFita);
        RegistrarLogNFCe(kSeparador, mmFita);
    };
    try {
        const Documento d = TipoEnvio == TTipoEnvioNFCe::teNFCE ? Documento::NFCe : Documento::NFe;
        // The two lines go as one encoded body.
        resposta = m_manager.Post(
            Caminho(d, Operacao::Email),
            {SoNome(QStringLiteral("EmailDestinatario=") + Emails + QStringLiteral("\r\nChaveNota=") +
                    Chave_Acesso + QStringLiteral("\r\n"))});
        // Inside the try, so that a reply it rejects also gets its text and the closing separator
        // into the log.
        m_manager.validaException(resposta);
    } catch (...) {
        // The log is closed first; the bare throw then passes on the original exception with its
        // type intact.
        fim();
        throw;
    }
    fim();
}

void CupomEDoc::RecuperarXMLNFCe(const QString& chave_acesso, Fita* mmFita, core::Chave id_Cupom,
                                 TTipoEnvioNFCe TipoEnvio) {
    // The trimmed key serves both the filter and the file name, so surrounding blanks cannot make
    // the 44-digit test fail.
    const QString chave = chave_acesso.trimmed();
    if (chave.isEmpty())
        return;
    RegistrarLogNFCe(kSeparador, mmFita);
    RegistrarLogNFCe(QStringLiteral("Recuperando o xml..."), mmFita);
    const Documento d = TipoEnvio == TTipoEnvioNFCe::teNFCE ? Documento::NFCe : Documento::NFe;
    // Asks for the xmldestinatario field alone, and the filter accepts only a document of this key
    // in the situation AUTORIZADA.
    const QString resposta =
        m_manager.Get(Caminho(d, Operacao::Consulta),
                      {{QStringLiteral("Campos"), QStringLiteral("xmldestinatario")},
                       {QStringLiteral("Visao"), Visao(d)},
                       {QStringLiteral("Filtro"),
                        QStringLiteral("chave=") + chave + QStringLiteral(" and situacao=AUTORIZADA")},
                       {QStringLiteral("Limite"), QStringLiteral("100")},
                       {QStringLiteral("Inicio"), QStringLiteral("0")},
                       {QStringLiteral("Ordem"), QStringLiteral("handle desc")}});
    m_manager.validaException(resposta);
    const QString xml = limparCDATA(resposta);
    // The key names the file: 44 digits only, so that it cannot point anywhere else.
    if (!xml.trimmed().isEmpty() && chaveDeArquivo(chave)) {
        // pastaTemporaria, when set, replaces the system's temporary folder. The name depends on
        // the key alone, so recovering the same coupon again overwrites its earlier file.
        const QString arquivo = QDir(pastaTemporaria.isEmpty() ? os::TempFolder() : pastaTemporaria)
                                    .filePath(chave + QStringLiteral(".xml"));
        QFile f(arquivo);
        // The write is tried only if the open succeeded; either failure raises the same message
        // with the path.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(xml.toUtf8()) < 0)
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
        // Closed before the viewer starts: QFile buffers its writes, and an open file could be
        // read incomplete.
        f.close();
        RegistrarLogNFCe(QStringLiteral("   Arquivo xml gerado em: ") + arquivo, mmFita);
        // Without a confirma callback, or when the user declines, the file stays in the folder and
        // is not opened.
        if (confirma && confirma(QStringLiteral("Deseja visualizar o arquivo XML referente ao cupom nº ") +
                                 id_Cupom.texto() + QLatin1Char('?'))) {
            // The callback takes precedence over xdg-open, which is started detached so that the
            // console does not wait for the viewer.
            if (abreArquivo)
                abreArquivo(arquivo);
            else
                QProcess::startDetached(QStringLiteral("xdg-open"), {arquivo});
        }
    } else {
        // Reached when the reply holds no XML and also when the key is not 44 digits; nothing is
        // written to disk in either case.
        RegistrarLogNFCe(QStringLiteral("  Não foi possível recuperar o xml."), mmFita);
    }
    RegistrarLogNFCe(kSeparador, mmFita);
}

} // namespace edocs::cupom
