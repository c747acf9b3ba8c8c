#pragma once
// The access-key check at the tax authority: the two outside services it talks to. The document
// manager synchronises the company's received documents with the authority; the XML web service
// is queried for one key among them. The invoice editor's flow (panel, timer, messages) is in
// U_Nota_Entrada_Detalhe_Novo_ChaveAcesso.cpp.

#include "edocs/manager/GerenciadorDocumentos.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>

namespace xelpa {

// The document manager's settings of the session company (edocs::ParametrosManager, shared with
// the XML fetch dialog), and the address of the XML web service. The password lives only as long
// as one check.
struct ParametrosManager : edocs::ParametrosManager {
    QString urlServicoXml; // the XML web service's address
};

struct NotaDestinada {
    QString chave;
    QString situacao;
};

// Only a key of 44 digits is ever sent; raises core::Exception with the key's fault otherwise.
void ValidaChaveConsulta(const QString& chave);

// The query window: emission to entry date, or the 15 days before the entry date when the
// emission date is missing.
std::pair<QDate, QDate> JanelaConsulta(const QDate& entrada, const QDate& emissao);

class ServicosChaveAcesso {
public:
    explicit ServicosChaveAcesso(const ParametrosManager& p)
        : m_p(p) {}

    // POST /ManagerAPIWeb/nfe/envia asking for the received documents; the reply text.
    QString Sincroniza() const;
    // ConsultaNotasDestinadas for one key in the window; the records returned.
    QList<NotaDestinada> ConsultaNotasDestinadas(const QDate& inicial, const QDate& final,
                                                 const QString& chave) const;

    std::chrono::milliseconds tempoLimite{6000};
    std::function<void()> aoEsperar; // runs while a reply is awaited

private:
    ParametrosManager m_p;
};

} // namespace xelpa
