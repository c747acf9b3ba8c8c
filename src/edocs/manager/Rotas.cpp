/*
 * Builds the request path and the encoded field text for calls to the document manager. Kinds and
 * operations are rows of two constant tables searched from the top, so a new enum value needs its
 * row here as well. Caminho joins the words of both tables, while the HTTP method stays in the
 * Rota row for the caller to read.
 */
#include "edocs/manager/Rotas.h"

#include <iterator>

namespace edocs {

namespace {

struct Tipo {
    Documento documento;
    const char* sigla;
    const char* visao;
};

constexpr Tipo kTipos[] = {
    {Documento::NFe, "nfe", "TspdNFe"},    {Documento::CTe, "cte", "TspdCTe"},
    {Documento::MDFe, "mdfe", "TspdMDFe"}, {Documento::NFSe, "nfse", "TspdNFSe"},
    {Documento::NFCe, "nfce", "TspdNFCe"},
};

constexpr Rota kRotas[] = {
    {Operacao::Envia, "POST", "envia"},
    {Operacao::Consulta, "GET", "consulta"},
    {Operacao::Xml, "GET", "xml"},
    {Operacao::Resolve, "POST", "resolve"},
    {Operacao::Descarta, "POST", "descarta"},
    {Operacao::Cancela, "POST", "cancela"},
    {Operacao::Email, "POST", "email"},
    {Operacao::Status, "GET", "status"},
    {Operacao::Modo, "GET", "modo"},
    {Operacao::Imprime, "GET", "imprime"},
    {Operacao::Inutiliza, "POST", "inutiliza"},
    {Operacao::Encerra, "POST", "encerra"},
    {Operacao::IncluiCondutor, "POST", "inccond"},
    {Operacao::ConsultaOffline, "GET", "consultaoffline"},
    {Operacao::PrintManager, "GET", "printmanager"},
    {Operacao::ExportaXml, "POST", "exportaxml"},
    {Operacao::Importa, "POST", "importa"},
};

// The returned reference points into a static table, so it stays valid for the whole run. A kind
// without a row gets the first one, NFe.
const Tipo& tipo(Documento d) {
    for (const Tipo& t : kTipos)
        if (t.documento == d)
            return t;
    return kTipos[0];
}

} // namespace

QString Sigla(Documento d) {
    return QString::fromLatin1(tipo(d).sigla);
}

QString Visao(Documento d) {
    return QString::fromLatin1(tipo(d).visao);
}

const Rota& RotaDe(Operacao o) {
    for (const Rota& r : kRotas)
        if (r.operacao == o)
            return r;
    return kRotas[0];
}

QString Caminho(Documento d, Operacao o) {
    return QStringLiteral("/ManagerAPIWeb/") + Sigla(d) + QLatin1Char('/') +
           QString::fromLatin1(RotaDe(o).segmento);
}

QByteArray Junta(const Campos& campos) {
    QByteArray saida;
    for (const Campo& c : campos) {
        // The separator depends on what is already written. With text the encoder leaves
        // unchanged, "limite" = "1" followed by a bare "GetConfig" gives "limite=1&GetConfig".
        if (!saida.isEmpty())
            saida += '&';
        saida += CodificaUrl(c.nome);
        if (!c.semValor)
            saida += '=' + CodificaUrl(c.valor);
    }
    return saida;
}

} // namespace edocs
