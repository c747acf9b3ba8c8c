#pragma once
// The state writers of the company's own NF-e rows (XELPA_NFE.NOTA_FISCAL): each new state is
// written and committed in a unit of work of its own on the shared connection, so that a failure
// later in a send or a resolve leaves the earlier states in place and commits nothing a caller
// began. A database failure raises the writer's text followed by "\r" and the database's message.

#include "edocs/manager/RetornoManager.h"
#include "platform/core/Chave.h"

#include <QString>

namespace edocs {

class GerenciadorDocumentos;

// 'P' (in processing at the manager), with the transmitting user.
void setarSituacaoNFeProcessamento(core::Chave id_nota);
// 'A' with the authorisation date and protocol of the reply; nothing unless the reply says "A".
void setarSituacaoNFeAutorizada(const TRetornoManager& retorno);
// 'D' (being typed; may be sent again).
void setarSituacaoNFeDigitacao(core::Chave id_nota);
// Denied, through the database package.
void setarSituacaoNFeDenegada(core::Chave id_nota);
// 'C' with the cancellation protocol, date (day/month/year hours:minutes:seconds) and XML that the
// manager reported; the database side of the cancellation comes with the cancellation road.
void setarSituacaoNFeCancelada(core::Chave id_nota, const QString& protocolo, const QString& data,
                               const QString& xml);
// The carrier rule of the NF-e (a check: it writes nothing that stays).
void validarRegraTransportadora(core::Chave id_nota);
// The description of a row state (at most 100 characters).
QString descricaoSituacaoNFe(const QString& situacao);

// What salvarXMLNFe did.
struct XmlSalvo {
    bool salvo = false;
    QString erro; // the manager's error reply when the XML could not be fetched
};

// Stores the authorised XML in ARQUIVO_NFE: the reply's recipient XML, else the manager's XML of
// the key. An error reply stores nothing (the column keeps its Null, so a resolve fetches it
// again) and is handed back in `erro`.
XmlSalvo salvarXMLNFe(const GerenciadorDocumentos& manager, const TRetornoManager& retorno);

// True when the authorised NF-e has no stored XML yet (a resolve fetches it again).
bool autorizadaSemXml(core::Chave id_nota);

} // namespace edocs
