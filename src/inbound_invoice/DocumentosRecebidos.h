#pragma once
// The inbox of received documents without a screen: the rules that decide what a listed document
// allows, and the writes of the inbox's actions, each one unit of work of its own. The document
// manager is reached by the server package (xelpa_fis_pkg_mde). The register's inbox page asks,
// shows and searches again; nothing here shows anything.

#include "platform/core/Chave.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace xelpa {

// The events by which the recipient declared the operation unknown or not performed.
const QStringList& EventosRecusaOuNaoRealizada();
// No invoice is made of a document declared unknown, not performed or (a CT-e) in disagreement.
bool EventoImpedeEntrada(const QString& evento);

// A row of the inbox (XELPA_FIS.MDE_CONSULTARETORNO) as the server package names it.
struct DocumentoRecebido {
    core::Chave id; // ID_MDECONSULTARETORNO
    QVariant empresa;
    QString especie; // "NFE" or "CTE"
    QString dhemi, nnf, chave, nsu, handle;
};

// The document marked ignored for the import (1) or not (0).
void IgnoraDocumentoRecebido(core::Chave id, int ignorar);
// The document manager asked for the document's XML again.
void PedeXmlDoDocumento(const DocumentoRecebido& d);
// The tax authority's state of the key, as the server package reports it (a text holding
// "AUTORIZADA", "CANCELADA" or why it could not tell); `especie` as the package names it ("NFE",
// "CTE"). The inbox and the close both ask through this.
QString SituacaoDaChave(const QVariant& empresa, const QString& especie, const QString& chave);
// The document marked 'CANCELADA', as the tax authority said.
void MarcaDocumentoCancelado(core::Chave id);

// The recipient's manifest event `tipo` for one key, committed before the next key is sent.
void EnviaEventoManifesto(const QString& tipo, const QString& especie, const QString& chave, qint64 empresa,
                          const QString& justificativa);
// What the tax authority answered to the key's latest event, one line each: success, an event
// already sent, a rejection or a failure (with the reply); `delimitador` separates the reply's fields.
struct LinhaRespostaManifesto {
    QString texto;
    bool erro = false;
};
std::vector<LinhaRespostaManifesto> RespostaDoManifesto(const QString& chave, const QString& delimitador);

} // namespace xelpa
