/*
 * Registers a CT-e, or its cancellation, with the insurer's web service and reads the answer.
 * enviarAverbacaoCTe loads the insurer's access data and the stored XML, returns early when there
 * is nothing to send, and otherwise makes a SOAP call. The reply is itself an XML text inside the
 * SOAP result, which lerRetornoAverbacao parses into a TXMLAverbacao. The address and the timeout
 * come from the process-wide options.
 */
#include "edocs/seguro/AverbacaoSeguro.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/net/Soap.h"
#include "platform/os/Settings.h"

#include <pugixml.hpp>

namespace edocs::seguro {

namespace {

// The insurer's access data and both XML texts of one CT-e. A null SITUACAO_AVERBACAO counts as
// 'P' and so passes the filter; compared directly with 'C' it would give null and drop the row.
// Several insurance rows may match, and the caller reads only the first, the one with the lowest
// ID_CTE_SEGURO.
const char* const kSqlDados = R"(SELECT G.UTILIZA_WEB_SERVICE, G.CODIGO_ATM, G.USUARIO_WEB_SERVICE,
       xelpa_fis.senha_seguradora(G.ID_SEGURADORA, C.CODIGO_EMPRESA) SENHA_WEB_SERVICE,
       C.ARQUIVO_CTE, C.XML_CANCELAMENTO
  FROM XELPA_FIS.CTE C
  JOIN XELPA_FIS.CTE_SEGURO S ON S.ID_CTE = C.ID_CTE
  JOIN XELPA_FIS.SEGURADORA G ON G.ID_SEGURADORA = S.ID_SEGURADORA
 WHERE C.ID_CTE = :ID_CTE
   AND C.TIPO_CTE = 0
   AND S.RESPONSAVEL_SEGURO = 4
   AND COALESCE(S.SITUACAO_AVERBACAO, 'P') <> 'C'
 ORDER BY S.ID_CTE_SEGURO)";

QString texto(db::Query& q, const char* campo) {
    return q.FieldByName(QString::fromLatin1(campo)).AsString();
}

// The text of the element at the path of children below `no`; empty when one is missing.
QString textoEm(pugi::xml_node no, std::initializer_list<const char*> caminho) {
    for (const char* nome : caminho)
        no = net::Child(no, QString::fromLatin1(nome));
    return QString::fromUtf8(no.text().get());
}

void identificacao(const pugi::xml_node& no, TXMLAverbacao& r) {
    r.NumDoc = textoEm(no, {"NUMDOC"});
    r.SerieDoc = textoEm(no, {"SERIEDOC"});
    r.FilialDoc = textoEm(no, {"FILIALDOC"});
    r.CNPJEmissor = textoEm(no, {"CNPJEMISSOR"});
}

// The PROTOCOLO group sits below different parents: the AVERBADO or TESTE element of an accepted
// reply, or ERRODETALHE for a CT-e that was registered before. The caller passes the right one.
void protocolo(const pugi::xml_node& no, TXMLAverbacao& r) {
    r.DataAverbacao = textoEm(no, {"PROTOCOLO", "DATA"});
    r.HoraAverbacao = textoEm(no, {"PROTOCOLO", "HORA"});
    r.ProtocoloAverbacao = textoEm(no, {"PROTOCOLO", "PROTOCOLONUMERO"});
}

QString enderecoConfigurado() {
    return os::Settings().ReadString(QStringLiteral("Software\\Xelpa\\AverbacaoSeguro\\endereco")).trimmed();
}

} // namespace

// One set of options for the process, created at the first call. It is returned by reference, so a
// change made by one caller holds for all later sends. By default the address is a function that
// reads the settings at each send, so a new setting works without a restart.
OpcoesAverbacaoSeguro& OpcoesAverbacao() {
    static OpcoesAverbacaoSeguro opcoes{enderecoConfigurado};
    return opcoes;
}

TEnvioAverbacao carregarDadosAverbacao(db::Connection& conexao, qint64 id_cte) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(QString::fromUtf8(kSqlDados));
    q.ParamByName(QStringLiteral("ID_CTE")).SetAsInteger(id_cte);
    q.Open();
    TEnvioAverbacao envio;
    // No matching insurance: the result keeps its initial values. A row that is found sets retorno
    // to 1 or 0 below, so the -1 tested in enviarAverbacaoCTe can only come from this path.
    if (q.IsEmpty())
        return envio;
    envio.utilizaWebService = q.FieldByName(QStringLiteral("UTILIZA_WEB_SERVICE")).AsInteger() == 1;
    envio.usuario = texto(q, "USUARIO_WEB_SERVICE");
    envio.senha = texto(q, "SENHA_WEB_SERVICE");
    envio.codAtm = texto(q, "CODIGO_ATM");
    envio.xmlCte = texto(q, "ARQUIVO_CTE");
    envio.xmlCteCancel = texto(q, "XML_CANCELAMENTO");
    envio.retorno = envio.utilizaWebService ? 1 : 0;
    return envio;
}

// Sorts a reply into registered, test or error. The tags are searched in the raw text first,
// without regard to case, and AVERBADO wins over TESTE when both occur. The fields are then read
// from the parsed document, and a reply that is not well-formed XML raises an exception.
TXMLAverbacao lerRetornoAverbacao(const QString& resposta) {
    TXMLAverbacao r;
    const QString maiusculas = resposta.toUpper();
    const bool averbado = maiusculas.contains(u"<AVERBADO>");
    const bool teste = !averbado && maiusculas.contains(u"<TESTE>");
    r.XML = resposta;
    pugi::xml_document doc;
    const QByteArray utf8 = resposta.toUtf8();
    if (!doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size())))
        throw core::Exception(QStringLiteral("O retorno da averbação não é um XML válido."));
    const pugi::xml_node raiz = doc.document_element();
    if (averbado || teste) {
        const pugi::xml_node no =
            net::Child(raiz, averbado ? QStringLiteral("AVERBADO") : QStringLiteral("TESTE"));
        identificacao(no, r);
        protocolo(no, r);
        r.tipoRetorno = averbado ? TTipoRetorno::trAverbado : TTipoRetorno::trTeste;
        return r;
    }
    // Every other well-formed reply is treated as an error.
    const pugi::xml_node erro = net::Child(raiz, QStringLiteral("ERRO"));
    identificacao(erro, r);
    const pugi::xml_node detalhe = net::Child(erro, QStringLiteral("ERRODETALHE"));
    r.CodigoErro = textoEm(detalhe, {"CODIGO"});
    r.ValorEnviado = textoEm(detalhe, {"VALORENVIADO"});
    r.ValorEsperado = textoEm(detalhe, {"VALORESPERADO"});
    r.Limite = textoEm(detalhe, {"LIMITE"});
    r.DescCompletaErro = textoEm(detalhe, {"DESCCOMPLETA"});
    r.tipoRetorno = TTipoRetorno::trErroAverbacao;
    // "Already registered": the earlier registration's protocol stands.
    if (r.CodigoErro == u"001") {
        // Here the protocol lies under the error detail. The error fields read above stay filled,
        // so a result can be trAverbado and still carry code 001; callers must decide by
        // tipoRetorno, not by CodigoErro.
        protocolo(detalhe, r);
        r.tipoRetorno = TTipoRetorno::trAverbado;
    }
    return r;
}

// Sends nothing when the CT-e has no matching insurer or the insurer does not use the web service;
// tipoRetorno tells the two apart. A missing address is an exception, not a result.
TXMLAverbacao enviarAverbacaoCTe(db::Connection& conexao, bool cancelamento, qint64 id_cte) {
    const TEnvioAverbacao envio = carregarDadosAverbacao(conexao, id_cte);
    TXMLAverbacao r;
    if (!envio.utilizaWebService) {
        r.tipoRetorno =
            envio.retorno == -1 ? TTipoRetorno::trNaoPossuiSeguradora : TTipoRetorno::trNaoUtilizaWebService;
        return r;
    }
    const OpcoesAverbacaoSeguro& opcoes = OpcoesAverbacao();
    net::HttpRequest pedido;
    // The address function may be unset, and calling an empty std::function would throw, so that
    // case becomes an empty address and gets the message below.
    pedido.url = opcoes.endereco ? opcoes.endereco() : QString();
    if (pedido.url.isEmpty())
        throw core::Exception(
            QStringLiteral("O endereço do serviço de averbação do seguro não está configurado."));
    pedido.timeout = opcoes.timeout;
    const QString operacao = QStringLiteral("averbaCTe20");
    // Registration and cancellation use the same operation and differ only in the XML sent: the
    // stored cancellation or the CT-e itself.
    const QByteArray envelope =
        net::SoapEnvelope(kNamespaceAverbacao, operacao,
                          {{QStringLiteral("usuario"), envio.usuario},
                           {QStringLiteral("senha"), envio.senha},
                           {QStringLiteral("codatm"), envio.codAtm},
                           {QStringLiteral("xmlCTe"), cancelamento ? envio.xmlCteCancel : envio.xmlCte}});
    const net::SoapReply resposta = net::SoapCall(pedido, kNamespaceAverbacao + u'#' + operacao, envelope);
    // The operation returns the reply XML as a string: the text of the result's first element.
    pugi::xml_node valor = resposta.Result().first_child();
    // Skips text and other nodes in front of the first element. If there is no element, the text
    // of the result itself is read.
    while (valor && valor.type() != pugi::node_element)
        valor = valor.next_sibling();
    return lerRetornoAverbacao(QString::fromUtf8((valor ? valor : resposta.Result()).text().get()));
}

} // namespace edocs::seguro
