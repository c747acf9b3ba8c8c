#pragma once
// The documents of a road trip for the CT-e selected on the console (listed in XELPA.CLAUSULA_IN
// under key 16): the service-contract ("CO") and declaration ("DE") templates of each CT-e, and the
// console's freight letter ("CA") and trip fuelling report ("AB"). Headless: the dialog
// TF_eDocImpressaoDocumentos and the tests call these.

#include "printing/modelos/ModeloDocumento.h"

#include <QStringList>
#include <vector>

namespace printing::modelos {

// The IN-list keys: the CT-e selected on the console, and the single CT-e of the document being
// produced, which the templates' SQL reads.
inline constexpr int kChaveCtesSelecionados = 16;
inline constexpr int kChaveCteDocumento = 17;

struct DocumentoViagem {
    QString Tipo; // "CO", "DE", "CA", "AB"
    qint64 IdCte = 0;
    QString Situacao;
    int FormaEmissao = 0;
    QString NumeroDocumento;
    // Templates only ("CO", "DE"): the template, its file name already ending in "-" + the CT-e's id
    // (before the extension), so that every CT-e has a file of its own.
    printing::modelos::Modelo Modelo;
};

// The document rows of the listed CT-e, ordered by CT-e and kind; templates only those the login
// user may use (equality of user names).
std::vector<DocumentoViagem> LeDocumentosViagem();

// The message for a CT-e that must be authorised before its documents print; empty when every
// listed CT-e may print (one in normal emission, FORMA_EMISSAO 1, must be authorised, "A").
QString CteNaoAutorizado(const std::vector<DocumentoViagem>& documentos);

// Key 17 of the IN-list holds exactly this CT-e (one unit of work).
void ListaCteDoDocumento(qint64 idCte);

// The files of one template document of a CT-e, written into `pasta`, with key 17 holding the CT-e:
// without a master query none; otherwise one per master row, the first named as the row's file,
// further ones with "_<n>" added. A detail query is read again for each master row.
QStringList GeraDocumentosViagem(const DocumentoViagem& documento, const QString& pasta);

} // namespace printing::modelos
