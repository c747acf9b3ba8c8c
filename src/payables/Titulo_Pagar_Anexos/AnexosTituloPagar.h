#pragma once
// The attachments of a payable, without a screen: Q_TituloPagarAnexos over
// XELPA_FIN.TITULO_PAGAR_ANEXOS (cached updates, never the content), the checks before one is
// stored, its save with its content (the file chosen, read before anything is written), its
// delete, and opening one. The content is stored and opened through xelpa::AnexoArquivo.
//
// An attachment commits on its own, the payable stored first when it is new, in one unit of work:
// row and content together, or neither. A change without a new file keeps the stored content.

#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;

namespace db {
class Query;
} // namespace db

namespace xelpa {
class AnexoArquivo;
} // namespace xelpa

namespace payables {

class AnexosTituloPagar {
public:
    explicit AnexosTituloPagar(ContextoEditorTitulo& contexto);
    ~AnexosTituloPagar();
    AnexosTituloPagar(const AnexosTituloPagar&) = delete;
    AnexosTituloPagar& operator=(const AnexosTituloPagar&) = delete;

    db::Query* Q_TituloPagarAnexos = nullptr;

    // The payable's attachments.
    void Abre();
    // The row being stored has a file name and a description (run again by the post).
    void VerificaGravacao() const;
    // Stores the row being inserted or edited: the payable first when `gravaTitulo` is given, the
    // row, and the content of `arquivoAnexado` (the full path of a file chosen; empty keeps the
    // stored content). One unit of work, committed.
    void Grava(const QString& arquivoAnexado, const std::function<void()>& gravaTitulo = {});
    // Deletes the current row, committed.
    void Exclui();

private:
    ContextoEditorTitulo& m_contexto;
    std::unique_ptr<QObject> m_dono;
};

} // namespace payables
