#pragma once
// The occurrences of a payable, without a screen: Q_HistoricoOcorrencia over
// XELPA_FIN.HISTORICO_OCORRENCIA (cached updates, the type's description and the logistics link
// read with each row), the catalogue row of a type with the user's right to it, the checks before
// an occurrence is stored and before one is deleted, and the add and delete as one unit of work
// each.
//
// An occurrence is added and deleted, never changed. Its write commits on its own, together with
// the payable stored first (the database acts on the payable when an occurrence of an updating
// type is stored), and the editor then reads the payable again (RecarregaTituloPagar). The rights
// and the order of undoing are checked here and again by the table's trigger.
//
// A refusal is shown (after any unit of work ended, db::Tell) and ends the action with the silent
// abort.

#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QObject;

namespace db {
class Query;
} // namespace db

namespace payables {

// A type of XELPA_FIN.OCORRENCIA_PAGAR with the session user's right to it.
struct TipoOcorrencia {
    bool existe = false;
    QString descricao;
    int complemento = 0;
    QString tipo_complemento;
    QString campo_modificacao;
    int atualiza_titulo = 0;
    // XELPA_FIN_PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO: 1 allowed.
    int permissao_usuario = 0;
};

class OcorrenciasTituloPagar {
public:
    explicit OcorrenciasTituloPagar(ContextoEditorTitulo& contexto);
    ~OcorrenciasTituloPagar();
    OcorrenciasTituloPagar(const OcorrenciasTituloPagar&) = delete;
    OcorrenciasTituloPagar& operator=(const OcorrenciasTituloPagar&) = delete;

    db::Query* Q_HistoricoOcorrencia = nullptr;

    // The payable's occurrences, by creation.
    void Abre();

    static TipoOcorrencia LeTipo(const QVariant& idOcorrenciaPagar);
    // The search of the types the user may use, with descriptions like :WORDSEARCH.
    static QString SqlPesquisaTipos();

    // Before a new occurrence is stored: the user's right to its type, a complement given.
    // `foco` runs with a refusal's message (the dialog's code edit).
    void VerificaGravacao(const std::function<void()>& foco = {}) const;
    // Stores the payable when `gravaTitulo` is given (the editor's save, a savepoint of this unit),
    // then the new occurrence, which takes the payable's key: one unit of work, committed.
    void Grava(const std::function<void()>& gravaTitulo);

    // The delete action's rights: the user's delete flag and right to the type, and an occurrence
    // of the logistics screen, which is deleted there.
    void VerificaPermissaoExclusao() const;
    // The delete rules: an occurrence of the invoice's fixed-day due-date rule stays, and those of
    // updating types go newest first.
    void VerificaExclusao() const;
    // The rules, then the payable stored (`gravaTitulo`, when given) and the current occurrence
    // deleted in one unit of work, committed.
    void Exclui(const std::function<void()>& gravaTitulo);

private:
    QVariant valor(const char* campo) const;
    // The payable's key as the row holds it.
    QVariant valorDoTitulo() const;

    ContextoEditorTitulo& m_contexto;
    std::unique_ptr<QObject> m_dono;
};

} // namespace payables
