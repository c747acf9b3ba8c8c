/*
 * Reads one delimited line of the manager into a TRetornoManager and merges it into the caller's
 * record. lerRetornoManager takes the fields off the line in their fixed order, derives the model
 * and emission form from the access key, and then reduces the state word to a row state.
 * montarRetornoManager gets its reading from that function or from a fresh query through the
 * supplied callback, copies the chosen fields and finally applies the contingency result. Failures
 * leave both as core::Exception with a message for the user.
 */
#include "edocs/manager/RetornoManager.h"

#include "platform/core/Exception.h"

#include <exception>

namespace edocs {

namespace {

// The next field of the line, deleted with its delimiter; the whole rest when no delimiter is
// left, so that a short line keeps its last field.
QString proximo(QString& resto, const QString& delimitador) {
    // An empty delimiter makes the whole line one field. With "|", "a|b" gives "a", then "b", and
    // empty texts from then on, so missing trailing fields do not fail.
    const qsizetype i = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    QString campo;
    if (i < 0) {
        campo = resto;
        resto.clear();
    } else {
        campo = resto.left(i);
        resto.remove(0, i + delimitador.size());
    }
    return campo;
}

bool contem(const QString& texto, const char* trecho) {
    return texto.contains(QLatin1String(trecho), Qt::CaseInsensitive);
}

// The service's state word as a row state.
QString estadoDaLinha(const TRetornoManager& r, PaginaConsole pagina) {
    // Needs descricaoRetorno and EPEC already filled in. A rejected row becomes "D", but "P" when
    // the description contains "AUTORIZADO" or the row is EPEC. A word no branch takes, such as
    // RECEBIDA without either condition, stays as it came.
    const QString palavra = r.situacao.toUpper();
    const bool autorizado = contem(r.descricaoRetorno, "AUTORIZADO");
    QString estado = r.situacao;
    if (palavra == u"ENCERRADA")
        estado = QStringLiteral("E");
    else if (palavra == u"AUTORIZADA")
        estado = QStringLiteral("A");
    else if (palavra == u"CANCELADA")
        estado = QStringLiteral("C");
    else if (palavra == u"DENEGADA")
        estado = QStringLiteral("G");
    else if ((palavra == u"REJEITADA" || palavra == u"INUTILIZADA") && !autorizado && !r.EPEC)
        estado = QStringLiteral("D");
    else if ((palavra == u"REJEITADA" || palavra == u"RECEBIDA") && (autorizado || r.EPEC))
        estado = QStringLiteral("P");

    // Still in the authority's hands, whatever the word said.
    for (const char* emAndamento :
         {"INDEVIDO", "EXISTE CT-E JA AUTORIZADO", "LOTE EM PROCESSAMENTO", "DUPLICIDADE"})
        if (contem(r.descricaoRetorno, emAndamento))
            return QStringLiteral("P");
    // Applies to the MDF-e page alone; on the others this description leaves the state chosen
    // above.
    if (pagina == PaginaConsole::MDFe && contem(r.descricaoRetorno, "POSTERIOR A DATA/HORA"))
        return QStringLiteral("P");
    return estado;
}

QString mensagemDe(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Exception*>(&e))
        return c->Message();
    return QString::fromUtf8(e.what());
}

// `modo` is compared exactly, while the fragments are found anywhere in the line in any case. An
// unlisted mode is never registered in contingency.
bool registradaEmContingencia(const QString& linha, const QString& modo) {
    const auto tem = [&](const char* t) {
        return contem(linha, t);
    };
    if (modo == u"FS-DA")
        return tem("REGISTRADA") && tem("999");
    if (modo == u"CONTINGENCIA")
        return tem("REGISTRADA");
    if (modo == u"DPEC")
        return tem("DPEC") && tem("124") && tem("RECEBIDO");
    if (modo == u"EPEC")
        return tem("EPEC") && tem("124") && (tem("RECEBIDO") || tem("ENVIAD"));
    return false;
}

} // namespace

QString extrairXMLProc(const QString& texto, PaginaConsole pagina) {
    // The first nine characters are dropped before the search. Text after the closing tag is cut
    // off, and without that tag the rest is returned whole.
    const QString xml = texto.mid(9);
    const QLatin1String fim(pagina == PaginaConsole::CTe ? "</cteProc>" : "</nfeProc>");
    const qsizetype i = xml.indexOf(fim);
    return i < 0 ? xml : xml.left(i + fim.size());
}

void lerRetornoManager(const QString& linha, TRetornoManager& r, core::Chave id,
                       const LeituraRetorno& leitura) {
    try {
        const QString& d = leitura.delimitador;
        QString resto = linha;
        r.id_documento = id;
        const bool palavraEpec = linha.contains(QLatin1String(" EPEC "));
        r.EPEC = palavraEpec;
        r.protocolo = proximo(resto, d);
        r.chaveAcesso = proximo(resto, d);
        // Fixed positions of the 44-digit access key, counted from 0: model at 20-21, emission
        // form at 34, check digit last. A shorter key gives empty pieces rather than an error.
        r.digitoChaveAcesso = r.chaveAcesso.right(1);
        r.formaEmissao = r.chaveAcesso.mid(34, 1);
        r.modeloDocumento = r.chaveAcesso.mid(20, 2);
        // Replaces the first value now that the model is known: only model 55 can be EPEC, through
        // the word in the line or emission form 4.
        r.EPEC = r.modeloDocumento == u"55" && (palavraEpec || r.formaEmissao == u"4");
        // The order of this list is the order of the fields in the line; moving an entry shifts
        // the values of those after it.
        for (QString* campo : {&r.codigoRetorno, &r.descricaoRetorno, &r.situacao, &r.eMailEnviado,
                               &r.destinatariosEmail, &r.dataCancelamento, &r.dataAutorizacao,
                               &r.numero_documento, &r.serie_documento, &r.protocoloCancelamento})
            *campo = proximo(resto, d);
        // An MDF-e line continues with two closing fields where the other pages may carry the XML.
        if (leitura.pagina == PaginaConsole::MDFe) {
            r.dataEncerramento = proximo(resto, d);
            r.protocoloEncerramento = proximo(resto, d);
        } else if (!resto.trimmed().isEmpty()) {
            r.xmlDestinatario = extrairXMLProc(resto, leitura.pagina);
        }
        // Must follow the fields above, since the state depends on the description and on EPEC.
        // From here on `situacao` holds the row state and no longer the manager's word.
        r.situacao = estadoDaLinha(r, leitura.pagina);
        if (!r.situacao.isEmpty()) {
            if (leitura.pagina == PaginaConsole::NFSe)
                r.descricaoSituacao = r.situacao;
            else if (leitura.descreveSituacao)
                r.descricaoSituacao = leitura.descreveSituacao(r.situacao);
        }
    } catch (const std::exception& e) {
        throw core::Exception(
            QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r") +
            mensagemDe(e));
    }
}

void montarRetornoManager(core::Chave id, const QString& chave, TRetornoManager& retorno,
                          bool consultarNovamente, const QString& modo, const QString& linha,
                          const LeituraRetorno& leitura, const ConsultaDocumento& consultarDocumento) {
    try {
        const bool registrada = registradaEmContingencia(linha, modo);
        // Read into a local record so that a failed reading or query leaves the caller's `retorno`
        // untouched.
        TRetornoManager lido;
        if (consultarNovamente) {
            // An empty callback is turned into a clear message instead of a failed call.
            if (!consultarDocumento)
                throw core::Exception(QStringLiteral("Consulta do documento não disponível."));
            consultarDocumento(chave, lido, id);
        } else {
            lerRetornoManager(linha, lido, id, leitura);
        }
        // What the record takes from the reading; the fields it does not name keep their values.
        retorno.id_documento = id;
        retorno.protocolo = lido.protocolo;
        retorno.chaveAcesso = lido.chaveAcesso;
        retorno.digitoChaveAcesso = lido.digitoChaveAcesso;
        retorno.codigoRetorno = lido.codigoRetorno;
        retorno.descricaoRetorno = lido.descricaoRetorno;
        retorno.situacao = lido.situacao;
        retorno.descricaoSituacao = lido.descricaoSituacao;
        retorno.eMailEnviado = lido.eMailEnviado;
        retorno.destinatariosEmail = lido.destinatariosEmail;
        retorno.descricaoFormaEmissao = lido.descricaoFormaEmissao;
        retorno.dataCancelamento = lido.dataCancelamento;
        retorno.dataAutorizacao = lido.dataAutorizacao;
        retorno.serie_documento = lido.serie_documento;
        retorno.numero_documento = lido.numero_documento;
        retorno.xmlDestinatario = lido.xmlDestinatario;
        retorno.EPEC = lido.EPEC;

        if (retorno.EPEC && retorno.codigoRetorno == u"468")
            retorno.descricaoRetorno +=
                QStringLiteral("\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela "
                               "Sefaz Nacional e Realize a Trasmissão da NFe Novamente.");
        // Comes last because it overrides what was read, the EPEC note above included.
        // `registrada` was judged on `linha`, so it applies even when the data came from a new
        // query. FS-DA and CONTINGENCIA get code 999, DPEC and EPEC 124.
        if (registrada) {
            const bool manifesto = modo == u"CONTINGENCIA";
            retorno.codigoRetorno =
                (manifesto || modo == u"FS-DA") ? QStringLiteral("999") : QStringLiteral("124");
            retorno.situacao = QStringLiteral("P");
            retorno.descricaoSituacao = QStringLiteral("Processamento");
            retorno.descricaoRetorno = manifesto ? QStringLiteral("MDFe emitido em Contingência")
                                                 : QStringLiteral("NFe emitida em Contingência ") + modo;
            retorno.descricaoFormaEmissao = modo;
        }
    } catch (const std::exception& e) {
        // An error from lerRetornoManager already has its own prefix, so the user then sees both,
        // one per line.
        throw core::Exception(
            QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r") +
            mensagemDe(e));
    }
}

} // namespace edocs
