/*
 * Runs the life of a coupon's electronic document: it talks to the e-Doc manager, turns the
 * replies into a status and writes the result to the coupon row and the operation log.
 * setarParametrosEDocNFCe comes first, since it configures the manager and the settings the other
 * methods rely on. A consult parses the reply into a TRetornoManager, and atualizarSituacaoNFCe
 * maps its state to the coupon's. Database work shares one point-of-sale connection, opened on
 * first use. Building the TX2 text is delegated to the free functions of the same names.
 */
#include "edocs/cupom/OperacoesCupom.h"

#include "edocs/cupom/ConsultasCupom.h"
#include "edocs/cupom/MontaNFCe.h"
#include "edocs/cupom/RetornoCupom.h"
#include "edocs/manager/ParametrosEDoc.h"
#include "integrations/Conexao.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace edocs::cupom {

// Swaps accented letters for plain ones by position: the character found at index i of kDe becomes
// the one at index i of kPara. "Não" becomes "Nao" and "nº" becomes "n."; characters outside the
// table stay as they are. Both strings must keep the same length and order, so an addition to one
// needs its partner at the same place in the other.
QString ReplaceCaracteres(const QString& valor) {
    static const QString kDe = QStringLiteral("áçéíóúàèìòùâêîôûãõëüÁÇÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕËÜºª");
    static const QString kPara = QStringLiteral("aceiouaeiouaeiouaoeuACEIOUAEIOUAEIOUAOEU..");
    QString s = valor;
    for (QChar& c : s)
        if (const qsizetype i = kDe.indexOf(c); i >= 0)
            c = kPara.at(i);
    return s;
}

CupomEDoc::CupomEDoc(db::Connection* sessao)
    : m_sessao(sessao) {}

// Closes the connection only if some method opened it; an unused object never connects.
CupomEDoc::~CupomEDoc() {
    if (m_conexao)
        m_conexao->Close();
}

// Opens the connection on the first call and hands back the same one afterwards, so the coupon
// reads and writes of this object run on it.
db::Connection& CupomEDoc::ConexaoPDV() {
    if (!m_conexao)
        m_conexao = integrations::AbreConexaoPropria(m_sessao, true);
    return *m_conexao;
}

db::Connection& CupomEDoc::sessao() {
    // The point-of-sale connection first: it refuses to open without a session.
    ConexaoPDV();
    // Without a session of its own the object falls back to the default connection.
    return m_sessao ? *m_sessao : *db::Connection::Default();
}

void CupomEDoc::CorDaFita(Fita* mmFita, CorFita cor) {
    if (mmFita)
        mmFita->Cor(cor);
}

// ------------------------------------------------------------------ settings

void CupomEDoc::setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, core::Chave Sequencial_PDV,
                                        TOrigemEnvio_Log Origem_Envio_log) {
    FtipoConexao = tipoConexao;
    db::Query q(nullptr, tipoConexao == TTipoConexao::tcDBE ? &ConexaoPDV() : m_sessao);
    if (tipoConexao == TTipoConexao::tcDBE)
        AbreParametrosCupom(q, empresa, Sequencial_PDV);
    else
        AbreParametrosEDoc(q, empresa);
    // No settings row is not an error: the manager, company and coupon settings stay as they were,
    // and only FtipoConexao has changed.
    if (q.IsEmpty())
        return;
    const ParametrosManager p = GerenciadorDocumentos::ParametrosDaLinhaEDoc(q, QVariant());
    // Every setting is checked trimmed, the delimiter last.
    ParametrosManager aparado = p;
    // Only the copy is trimmed, for the check. The manager is configured with the values as read,
    // blanks included.
    aparado.senha = p.senha.trimmed();
    aparado.delimitador = p.delimitador.trimmed();
    const QStringList faltam = ParametrosQueFaltam(aparado, !aparado.senha.isEmpty());
    // Reports just the first missing setting, and does so before Configura, so an incomplete row
    // does not replace a working configuration.
    if (!faltam.isEmpty())
        throw core::Exception(faltam.first());
    m_manager.Configura(p);
    fOrigemEnvioNota = Origem_Envio_log;
    m_empresa = empresa;
    m_sequencialPdv = Sequencial_PDV;
    // Only the tcDBE branch opened the coupon settings query; for other connection types
    // `parametros` keeps its earlier content.
    if (tipoConexao == TTipoConexao::tcDBE)
        parametros = LeParametrosCupom(q);
}

// ------------------------------------------------------------------ the operation log

void CupomEDoc::RegistrarLogNFCe(const QString& Ocorrencia, Fita* mmFita, core::Chave idCupom) {
    // "Gravar" is a command, not a message: it forces the store to the database for any origin and
    // is not added to the tape as a line.
    const bool gravar = Ocorrencia == u"Gravar";
    const bool noBanco = fOrigemEnvioNota == TOrigemEnvio_Log::oePDV ||
                         fOrigemEnvioNota == TOrigemEnvio_Log::oeThreadEnvio || gravar;
    if (noBanco && idCupom.valor() > 0) {
        try {
            if (mmFita) {
                QString conteudo = mmFita->Conteudo();
                // From the manager console the tape is joined to the log already stored on the
                // coupon. In the other cases the tape's content replaces it, so the tape must hold
                // the full history by then.
                if (fOrigemEnvioNota == TOrigemEnvio_Log::oeGerenciadoreDOC && gravar)
                    conteudo = mmFita->AnexaA(LogVendaDoCupom(ConexaoPDV(), idCupom));
                GravaLogVenda(ConexaoPDV(), idCupom, conteudo);
            } else {
                // With no tape there is no history to store, so the occurrence alone goes to the
                // send log.
                GravaLogEnvio(ConexaoPDV(), idCupom, Ocorrencia);
            }
        } catch (const std::exception& e) {
            throw core::Exception(
                QStringLiteral("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: ") +
                TextoDoErro(e));
        }
    }
    // Added after the store above, so this line reaches the database only with a later call that
    // carries a coupon id.
    if (mmFita && !gravar)
        mmFita->Linha(QStringLiteral("   ") + Ocorrencia);
}

// ------------------------------------------------------------------ consult and state

TRetornoManager CupomEDoc::interpretarRetornoNFCe(const QString& linha, core::Chave idCupom) {
    LeituraCupom leitura;
    leitura.delimitador = delimitador();
    // Gives the parser, which has no connection of its own here, a way to look up a state's
    // description on the point-of-sale connection.
    leitura.descreveSituacao = [this](const QString& s) {
        return descricaoSituacaoNFCe(s);
    };
    return cupom::interpretarRetornoNFCe(linha, idCupom, leitura);
}

// Asks for at most one row, filtered by the access key, and replaces `retorno` as a whole.
// Failures of the request reach the caller.
void CupomEDoc::consultarSituacaoManagerNFCe(const QString& chave, TTipoEnvioNFCe TipoEnvio,
                                             core::Chave idCupom, TRetornoManager& retorno) {
    const Documento d = TipoEnvio == TTipoEnvioNFCe::teNFCE ? Documento::NFCe : Documento::NFe;
    const QString resposta = m_manager.Get(
        Caminho(d, Operacao::Consulta), {{QStringLiteral("limite"), QStringLiteral("1")},
                                         {QStringLiteral("Campos"), QString::fromLatin1(kCamposConsultaLote)},
                                         {QStringLiteral("Visao"), Visao(d)},
                                         {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
    // Trailing line breaks are cut so that they do not stick to the last field of the delimited
    // line.
    QString linha = resposta;
    while (linha.endsWith(u'\n') || linha.endsWith(u'\r'))
        linha.chop(1);
    retorno = interpretarRetornoNFCe(linha, idCupom);
    retorno.descricaoRetorno = descricaoAutorizacaoNFCe(retorno, TipoEnvio);
}

// Maps the manager's state to the coupon row, using the id inside `status`. States not listed here
// leave the row untouched, while an empty one counts as not sent and returns the coupon to 'D'.
void CupomEDoc::atualizarSituacaoNFCe(const TRetornoManager& status, Fita* mmFita, TTipoEnvioNFCe TipoEnvio) {
    const QString& s = status.situacao;
    const core::Chave id = status.id_documento;
    if (s == u"A") {
        setarSituacaoNFCeAutorizada(status);
    } else if (s == u"G") {
        // The authorisation is written first and the denial second, so 'G' is the last state
        // written.
        setarSituacaoNFCeAutorizada(status);
        setarSituacaoNFCeDenegada(id);
    } else if (s == u"P") {
        setarSituacaoNFCeProcessamento(id);
    } else if (s == u"D") {
        // A failed discard raises, and the coupon is then not set to 'D' here; ResolverNFCe does
        // it in its handler.
        DescartarNFCe(id, status.chaveAcesso, mmFita, TipoEnvio);
        setarSituacaoNFCeDigitacao(id);
    } else if (s.isEmpty() || s == u"R" || s == u"ENVIADA" || s == u"RECEBIDA" || s == u"REGISTRADA") {
        setarSituacaoNFCeDigitacao(id);
    }
}

// Only consults and logs: the coupon's state is left alone, and applying the result takes a
// separate call to atualizarSituacaoNFCe.
TRetornoManager CupomEDoc::ConsultarNFCe(core::Chave id_Cupom, const QString& chave_Acesso, Fita* mmFita,
                                         TTipoEnvioNFCe TipoEnvio) {
    RegistrarLogNFCe(kSeparador, mmFita);
    RegistrarLogNFCe(QStringLiteral("Consultando NFCe..."), mmFita);
    RegistrarLogNFCe(QStringLiteral("   Aguardando retorno da SEFAZ..."), mmFita);
    TRetornoManager r;
    consultarSituacaoManagerNFCe(chave_Acesso, TipoEnvio, id_Cupom, r);
    RegistrarLogNFCe(QStringLiteral("   ") + r.descricaoRetorno, mmFita);
    RegistrarLogNFCe(QStringLiteral("Término da Consulta."), mmFita);
    RegistrarLogNFCe(kSeparador, mmFita);
    return r;
}

// Returns the manager's reply to the resolve request without accents, or an empty string if the
// state does not allow resolving or the request itself failed. The first consult stands outside
// the try, so its failure reaches the caller and the coupon is not moved to 'D'.
QString CupomEDoc::ResolverNFCe(core::Chave id_cupom, const QString& chave_Acesso, Fita* mmFita,
                                TTipoEnvioNFCe TipoEnvio) {
    RegistrarLogNFCe(kSeparador, mmFita);
    RegistrarLogNFCe(QStringLiteral("Consultando a ") + NomeCupom(TipoEnvio) + QStringLiteral("..."), mmFita);
    TRetornoManager r;
    consultarSituacaoManagerNFCe(chave_Acesso, TipoEnvio, id_cupom, r);
    QString resultado;
    if (!SituacaoResolvivel(r.situacao)) {
        RegistrarLogNFCe(
            QStringLiteral("Somente os Cupons com a situação em: Processamento, Registrado, Enviado "
                           "ou Recebido podem ser resolvidos!"),
            mmFita);
        RegistrarLogNFCe(kSeparador, mmFita);
        return resultado;
    }
    try {
        RegistrarLogNFCe(QStringLiteral("Resolvendo..."), mmFita);
        const Documento d = TipoEnvio == TTipoEnvioNFCe::teNFCE ? Documento::NFCe : Documento::NFe;
        const QString resposta =
            m_manager.Post(Caminho(d, Operacao::Resolve), {{QStringLiteral("chaveNota"), chave_Acesso}});
        // Kept before the validation, so the caller still gets the reply text when validaException
        // raises on it.
        resultado = ReplaceCaracteres(resposta);
        m_manager.validaException(resposta);
        // The new state comes from a second consult, not from the reply to the resolve request.
        consultarSituacaoManagerNFCe(chave_Acesso, TipoEnvio, id_cupom, r);
        atualizarSituacaoNFCe(r, mmFita, TipoEnvio);
        RegistrarLogNFCe(QStringLiteral("   ") + r.descricaoRetorno, mmFita);
    } catch (const std::exception& e) {
        const QString texto = TextoDoErro(e);
        CorDaFita(mmFita, CorFita::Falha);
        RegistrarLogNFCe(QStringLiteral("   ") + texto, mmFita);
        CorDaFita(mmFita, CorFita::Normal);
        if (texto.toUpper().contains(u"DUZOMANNFCESTANDBYEXCEPTION"))
            exceptionStandBy = true;
        // These cases skip the discard: the manager does not know the note, is in contingency or
        // is in standby. The texts are searched inside the message because DescartarNFCe puts its
        // own prefix before the manager's error.
        const bool manterNoManager = texto.contains(u"DuzoManNFCeHandleNotFoundException") ||
                                     texto.contains(u"O ManagerEdoc está em modo de contingência") ||
                                     texto.contains(u"DuzoManNFCeStandByException");
        // The coupon goes back to 'D' even when the manager could not discard it.
        try {
            if (!manterNoManager)
                DescartarNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
        } catch (const std::exception& d) {
            RegistrarLogNFCe(QStringLiteral("   ") + TextoDoErro(d), mmFita);
        }
        setarSituacaoNFCeDigitacao(id_cupom);
    }
    RegistrarLogNFCe(kSeparador, mmFita);
    return resultado;
}

// Passes the coupon id to the log, so for point-of-sale and sending-thread origins the progress is
// also stored in the database. Any failure leaves with a prefix and the original text behind it,
// and the closing log lines are then skipped.
void CupomEDoc::DescartarNFCe(core::Chave id_cupom, const QString& chave_Acesso, Fita* mmFita,
                              TTipoEnvioNFCe TipoEnvio) {
    RegistrarLogNFCe(kSeparador, mmFita, id_cupom);
    RegistrarLogNFCe(QStringLiteral("   Descartando ") + NomeCupom(TipoEnvio) + QStringLiteral("..."), mmFita,
                     id_cupom);
    QString resposta;
    try {
        const Documento d = TipoEnvio == TTipoEnvioNFCe::teNFCE ? Documento::NFCe : Documento::NFe;
        resposta =
            m_manager.Post(Caminho(d, Operacao::Descarta), {{QStringLiteral("chaveNota"), chave_Acesso}});
        m_manager.validaException(resposta);
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao descartar no Manager e-Doc! ") + TextoDoErro(e));
    }
    RegistrarLogNFCe(QStringLiteral("   ") + resposta, mmFita, id_cupom);
    RegistrarLogNFCe(kSeparador, mmFita, id_cupom);
}

TStatusNFCe CupomEDoc::ConsultarStatusNFCe(Fita* mmFita) {
    RegistrarLogNFCe(QStringLiteral("Consultando Status do Serviço..."), mmFita);
    try {
        const QString resposta = m_manager.Get(Caminho(Documento::NFCe, Operacao::Status));
        const TStatusNFCe status = ValidarStatusNFCe(resposta);
        RegistrarLogNFCe(QStringLiteral("   ") + resposta, mmFita);
        return status;
    } catch (const std::exception& e) {
        throw core::Exception(TextoDoErro(e));
    }
}

// An expired certificate is reported in red instead of raised. In that case the reply is neither
// validated nor parsed, and the returned status keeps its initial values.
TStatusNFCe CupomEDoc::ConsultarStatusNFe(Fita* mmFita) {
    const QString resposta = m_manager.Get(Caminho(Documento::NFe, Operacao::Status));
    TStatusNFCe status;
    static const QString kVencido = QStringLiteral("CERTIFICADO VENCIDO EM");
    if (const qsizetype p = resposta.toUpper().indexOf(kVencido); p >= 0) {
        CorDaFita(mmFita, CorFita::Falha);
        // The search phrase takes 22 of the 43 characters, leaving 21 for what follows it in the
        // reply; a shorter reply is simply cut at its end.
        RegistrarLogNFCe(QStringLiteral("Atenção! ") + resposta.mid(p, 43), mmFita);
        CorDaFita(mmFita, CorFita::Normal);
    } else {
        m_manager.validaException(resposta);
        ValidarStatusNFeParametros(resposta, status);
    }
    RegistrarLogNFCe(QStringLiteral("   ") + resposta, mmFita);
    return status;
}

// Reacts to two rejections only, a late issue date and the manager's standby, and ignores the
// rest. Comparing in upper case makes the match independent of the reply's casing.
void CupomEDoc::TratarRejeicaoManagerNFCe(const QString& retorno, core::Chave idCupom) {
    const QString u = retorno.toUpper();
    if (u.contains(u"DATA-HORA DE EMISSAO ATRASADA") || u.contains(u"DUZOMANNFCESTANDBYEXCEPTION"))
        NaoResolverContingencia(ConexaoPDV(), idCupom);
}

void CupomEDoc::GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ,
                                      core::Chave id_cupom) {
    try {
        // Only the sent XML goes through limparCDATA; the SEFAZ reply is stored as received.
        GravaRetornoSefaz(ConexaoPDV(), id_cupom, limparCDATA(XMLEnvio_RetornadoSEFAZ), RetornoSEFAZ);
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Ocorreu o seguinte erro ao gravar o XML de retorno: ") +
                              TextoDoErro(e));
    }
}

// ------------------------------------------------------------------ the coupon's TX2

void CupomEDoc::gerarNFCe(TNFCe& nfce, Fita* mmFita) {
    ContextoNFCe contexto;
    contexto.ambiente = lblAmbiente;
    // Runs only when the caption is blank, since it costs a status request, and a failure of that
    // request ends the build.
    contexto.ambienteDoManager = [this] {
        return ValidarStatusNFCe(m_manager.Get(Caminho(Documento::NFCe, Operacao::Status))).Ambiente;
    };
    // Sets the tape back to the normal colour after the line, so later messages do not come out in
    // the failure colour.
    contexto.logFalha = [this, mmFita](const QString& texto) {
        CorDaFita(mmFita, CorFita::Falha);
        RegistrarLogNFCe(texto, mmFita);
        CorDaFita(mmFita, CorFita::Normal);
    };
    // The order in which C++ evaluates these arguments is not fixed, which does no harm: sessao()
    // opens the point-of-sale connection itself, and ConexaoPDV() reuses it.
    cupom::gerarNFCe(nfce, ConexaoPDV(), sessao(), parametros, contexto);
}

qint64 CupomEDoc::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio) {
    return cupom::GerarNFCeNumeroLote(ConexaoPDV(), TipoEnvio);
}

void CupomEDoc::gravarTX2NFCe(const TNFCe& nfce) {
    cupom::gravarTX2NFCe(ConexaoPDV(), nfce);
}

// ------------------------------------------------------------------ the coupon row

void CupomEDoc::setarSituacaoNFCeAutorizada(const TRetornoManager& status) {
    GravaAutorizada(ConexaoPDV(), status);
}

// This and the next three setters differ only in the state letter and in the text passed along for
// a failed write.
void CupomEDoc::setarSituacaoNFCeDenegada(core::Chave idCupom) {
    GravaSituacao(ConexaoPDV(), idCupom, u'G',
                  QStringLiteral("Problemas ao setar a situação da NFCe para Denegada!\r"));
}

void CupomEDoc::setarSituacaoNFCeDigitacao(core::Chave idCupom) {
    GravaSituacao(ConexaoPDV(), idCupom, u'D',
                  QStringLiteral("Problemas ao setar a situação da NFCe para Digitação\r"));
}

void CupomEDoc::setarSituacaoNFCeProcessamento(core::Chave idCupom) {
    GravaSituacao(ConexaoPDV(), idCupom, u'P',
                  QStringLiteral("Problemas ao setar a situação da NFCe para Em Processamento!\r"));
}

// atualizarSituacaoNFCe never leads to 'B', so this state has to be set by a direct call.
void CupomEDoc::setarSituacaoNFCeNaoTransmitida(core::Chave idCupom) {
    GravaSituacao(ConexaoPDV(), idCupom, u'B',
                  QStringLiteral("Problemas ao setar a situação da NFCe para Não Transmitido\r"));
}

QString CupomEDoc::descricaoSituacaoNFCe(const QString& situacao) {
    return DescricaoSituacao(ConexaoPDV(), situacao);
}

QVariant CupomEDoc::empresaCupom(core::Chave idCupom) {
    return EmpresaDoCupom(ConexaoPDV(), idCupom);
}

} // namespace edocs::cupom
