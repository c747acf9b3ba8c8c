/*
 * Turns the delimited status line of a coupon consult into a TRetornoManager and answers small
 * questions about the result. interpretarRetornoNFCe cuts the line into fields, letraDoEstado maps
 * the state word to a letter, and situacaoPelaRazao may then replace that letter by what the
 * reason text says. The other functions are independent text rules, and nothing here keeps state
 * between calls.
 */
#include "edocs/cupom/RetornoCupom.h"

#include "edocs/cupom/ConsultasCupom.h"

namespace edocs::cupom {

QString SiglaCupom(TTipoEnvioNFCe tipo) {
    return tipo == TTipoEnvioNFCe::teNFCE ? QStringLiteral("nfce") : QStringLiteral("nfe");
}

QString NomeCupom(TTipoEnvioNFCe tipo) {
    return tipo == TTipoEnvioNFCe::teNFCE ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

namespace {

// The reasons of a coupon still on its way at the manager, in the order they are tested.
const char* const kEmProcessamento[] = {"INDEVIDO",
                                        "EXISTE NFe JA AUTORIZADO",
                                        "LOTE EM PROCESSAMENTO",
                                        "DUPLICIDADE",
                                        "INVALIDCONTENTTYPE",
                                        "OPERATION TIMED OUT",
                                        "NAO CONSTA NA BASE DE DADOS DA SEFAZ",
                                        "NÃO CONSTA NA BASE DE DADOS DA SEFAZ",
                                        "ENVIADA",
                                        "ENVIADO"};

// An unknown state passes through in its own spelling, so REGISTRADA stays a word that
// SituacaoResolvivel accepts, and an empty state stays empty.
QString letraDoEstado(const QString& estado) {
    const QString u = estado.toUpper();
    if (u == u"AUTORIZADA")
        return QStringLiteral("A");
    if (u == u"CANCELADA")
        return QStringLiteral("C");
    if (u == u"DENEGADA")
        return QStringLiteral("G");
    if (u == u"REJEITADA" || u == u"INUTILIZADA")
        return QStringLiteral("D");
    return estado;
}

// The reason outranks the letter: a REJEITADA coupon arrives here as 'D', but a reason containing
// "Duplicidade" turns it into 'P', and the same happens to an 'A'. The text NULL is weaker and
// gives 'P' only when the situation does not start with A, C or G.
QString situacaoPelaRazao(const QString& situacao, const QString& razao) {
    for (const char* marca : kEmProcessamento)
        if (razao.contains(QString::fromUtf8(marca), Qt::CaseInsensitive))
            return QStringLiteral("P");
    if (razao.contains(u"NULL", Qt::CaseInsensitive) &&
        !(situacao.startsWith(u'A') || situacao.startsWith(u'C') || situacao.startsWith(u'G')))
        return QStringLiteral("P");
    return situacao;
}

} // namespace

TRetornoManager interpretarRetornoNFCe(const QString& linha, core::Chave idCupom,
                                       const LeituraCupom& leitura) {
    TRetornoManager r;
    const QString& d = leitura.delimitador;
    QString resto = linha;
    bool achouUltimo = false;
    // The field up to the next delimiter, taken off with it; `ouResto`: without a delimiter the
    // field is the whole rest (nothing taken off).
    const auto campo = [&](bool ouResto) {
        const qsizetype p = d.isEmpty() ? -1 : resto.indexOf(d);
        // Each call overwrites this flag, so after the loop it tells whether a delimiter closed
        // the twelfth field; only then is the rest XML rather than the protocol itself.
        achouUltimo = p >= 0;
        if (p < 0)
            return ouResto ? resto : QString();
        const QString f = resto.left(p);
        resto.remove(0, p + d.size());
        return f;
    };
    QString* const campos[] = {&r.protocolo,          &r.chaveAcesso,      &r.codigoRetorno,
                               &r.descricaoRetorno,   &r.situacao,         &r.eMailEnviado,
                               &r.destinatariosEmail, &r.dataCancelamento, &r.dataAutorizacao,
                               &r.numero_documento,   &r.serie_documento,  &r.protocoloCancelamento};
    // The array order is the field order of the line. With the delimiter "|", the line "1|2" gives
    // protocolo "1", leaves the next nine fields empty and puts "2" in both last fields, because a
    // missing delimiter takes nothing off.
    for (size_t i = 0; i < std::size(campos); ++i)
        *campos[i] = campo(i >= 10);
    if (achouUltimo && !resto.trimmed().isEmpty())
        r.xmlDestinatario = resto;
    r.digitoChaveAcesso = r.chaveAcesso.right(1);
    r.id_documento = idCupom;
    r.retorno_completo = linha;

    r.situacao = situacaoPelaRazao(letraDoEstado(r.situacao), r.descricaoRetorno);
    if (!r.situacao.isEmpty() && leitura.descreveSituacao) {
        // A failing description must not lose the fields already read, so the error goes only to
        // avisa.
        try {
            r.descricaoSituacao = leitura.descreveSituacao(r.situacao).left(100);
        } catch (const std::exception& e) {
            if (leitura.avisa)
                leitura.avisa(QStringLiteral("Ocorreu o seguinte erro ao buscar a situação da NFCe:") +
                              TextoDoErro(e));
        }
    }
    return r;
}

QString descricaoAutorizacaoNFCe(const TRetornoManager& r, TTipoEnvioNFCe tipo) {
    if (r.descricaoRetorno != u"100" && r.codigoRetorno != u"100" && r.codigoRetorno != u"150")
        return r.descricaoRetorno;
    if (tipo != TTipoEnvioNFCe::teNFCE)
        return QStringLiteral("Autorizado o uso da NFe");
    if (r.codigoRetorno == u"150")
        return QStringLiteral("Autorizado o uso da NFCe, Autorização Fora Do Prazo");
    return QStringLiteral("Autorizado o uso da NFCe");
}

bool SituacaoResolvivel(const QString& situacao) {
    return situacao == u"P" || situacao == u"REGISTRADA" || situacao == u"ENVIADA" || situacao == u"RECEBIDA";
}

QString limparCDATA(const QString& texto) {
    QString s = texto;
    static const QString kAbre = QStringLiteral("<![CDATA[");
    if (s.contains(kAbre + QLatin1Char('<'), Qt::CaseInsensitive))
        s.remove(s.indexOf(kAbre, 0, Qt::CaseInsensitive), kAbre.size());
    // This longer mark ends in the bare closing mark, so it is searched first; taking the bare one
    // first could cut its tail and leave the linedelimiter text in the XML.
    static const QString kQuebra = QStringLiteral("\\\\linedelimiter]]>");
    if (const qsizetype p = s.indexOf(kQuebra); p >= 0)
        s.remove(p, kQuebra.size());
    if (const qsizetype p = s.indexOf(QStringLiteral("]]>")); p >= 0)
        s.remove(p, 3);
    return s;
}

} // namespace edocs::cupom
