#pragma once
// Printing and previewing the manager's printouts without a screen: which documents the manager
// renders, its print on one of its printers, the download of a rendered PDF (only from the
// manager's own host and only a PDF), the merged file's name and the closing message of a print.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/Rotas.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace edocs {

// An NF-e or NFS-e the manager prints or renders: authorised, or sent in a contingency mode.
bool imprimivelNFe(const QString& situacao, int forma_emissao);
// A CT-e the manager prints: authorised or cancelled, or sent in a contingency mode.
bool imprimivelCTe(const QString& situacao, int forma_emissao);
// A CT-e the manager renders for the preview: authorised or cancelled, or sent in FS-DA.
bool renderizavelCTe(const QString& situacao, int forma_emissao);

// The manager prints the document on one of its printers. Empty when it accepted the print, else
// the error reply's text (the document was not printed).
QString imprimirNoManager(const GerenciadorDocumentos& manager, Documento d, const Campos& campos);

// Asks the manager to render the document, fetches the address the reply hands back into the
// file (written whole or not at all) and returns the file. An error reply, an address off the
// manager's host or a file that is not a PDF raises core::Exception and leaves no file.
QString baixarImpressao(const GerenciadorDocumentos& manager, Documento d, const Campos& campos,
                        const QString& arquivo);

// The file a printout is downloaded into: the folder + the name + ".pdf". Only a name of digits
// (an access key, a document number) names a file, so nothing reaches outside the folder; any
// other raises core::Exception.
QString arquivoDaImpressao(const QString& pasta, const QString& nome);

// The merged file's name: the prefix, the date and time as ddmmyyyyhhmmss, ".pdf".
QString nomeArquivoUnido(const QString& prefixo, const QDateTime& quando = QDateTime::currentDateTime());

// The stamp of a document printed or shown from the conference DANFE, by its own state: a
// cancelled one "Documento", " ", "Cancelado"; any other "Documento", "para", "Conferência".
QStringList tarjaDoDocumento(const QString& situacao);

// The closing message of a print: `aviso` true for a warning, false for the information.
struct MensagemImpressao {
    QString texto;
    bool aviso = false;
};
MensagemImpressao mensagemFinalImpressao(int impressos, const QStringList& naoImpressos);

} // namespace edocs
