#include "inbound_invoice/ParametrosGerenciador.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace inbound_invoice {

net::ParametrosManager ParametrosDaLinha(const db::DataSet& linha) {
    const auto valor = [&](const char* nome) {
        if (linha.IsEmpty())
            return QString();
        const db::Field* f = linha.FindField(QLatin1String(nome));
        return f ? f->AsString() : QString();
    };
    net::ParametrosManager p;
    p.host = valor("XML_HOST").trimmed();
    p.porta = valor("XML_PORTA").trimmed();
    p.grupo = valor("XML_GRUPO").trimmed();
    p.usuario = valor("XML_USUARIO").trimmed();
    p.delimitador = valor("EDOC_DELIMITADOR");
    p.cnpj = valor("CNPJ").trimmed();
    p.https = valor("XML_HTTPS").trimmed() == u"1";
    return p;
}

QStringList ParametrosQueFaltam(const net::ParametrosManager& p, bool senhaConfigurada) {
    const std::pair<bool, const char*> exigidos[] = {
        {!p.host.isEmpty(), "Atenção! Host não configurado!"},
        {!p.porta.isEmpty(), "Atenção! Porta não configurada!"},
        {!p.grupo.isEmpty(), "Atenção! Grupo não configurado!"},
        {!p.usuario.isEmpty(), "Atenção! Usuario não configurado!"},
        {senhaConfigurada, "Atenção! Senha não configurada!"},
        {!p.delimitador.isEmpty(), "Atenção! Delimitador não configurado!"},
    };
    QStringList faltam;
    for (const auto& [presente, mensagem] : exigidos)
        if (!presente)
            faltam << QString::fromUtf8(mensagem);
    return faltam;
}

} // namespace inbound_invoice
