#pragma once
// A tab of the payable editor: its own screen (a .ui of its own, set up into the editor's page)
// and its own datasets, over the payable the editor shows. The editor creates each tab once, into
// its page of PageControl1, and calls them at its show, its tab changes, its save and its close.
// A tab never commits: what it writes goes into the editor's save, one unit of work with the
// payable.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace db {
class DataSet;
} // namespace db

namespace payables {

class TF_Titulo_Pagar;

// What the editor knows of the payable it shows, read by its tabs. The editor fills it before its
// show runs the tabs' Abre.
struct ContextoEditorTitulo {
    // The payable list form the editor works for: its Q_TituloPagar holds the payable shown (the
    // editor's MainTable), its DS_TituloPagar feeds the data controls.
    TF_Titulo_Pagar* lista = nullptr;
    // The editor form: the parent of the dialogs a tab opens.
    QWidget* editor = nullptr;
    // The payable may be edited (false: view only).
    bool AtivaOuDesativa = false;
    // The payable's invoice is closed, cancelled or denied, or its payables are automatic freight
    // titles: most of the editor is read-only.
    bool v_nota_entrada_fechado = false;
    // CONFIG_XELPA.plano_contas_unificado, read at the show.
    int plano_contas_unificado = 0;
    // The user may change the distribution of approved or vistado payables.
    bool altera_distribuicao = false;

    // The payable's net value as of today less what was settled outside payment modalities, and
    // the recomputation of the net value of the payable being edited; set by the payable editor
    // (empty: the modality tab keeps the wallet value as it is).
    std::function<core::Decimal()> ValorAtualSemModalidade;
    std::function<void()> RecalculaValorLiquido;

    // The payable shown (the list form's Q_TituloPagar); the list must be set.
    db::DataSet& Titulo() const;
    // Its SEQUENCIAL_TITULO_PAGAR (0 for a payable not yet stored).
    core::Chave Chave() const;
};

class AbaTituloPagar {
public:
    explicit AbaTituloPagar(ContextoEditorTitulo& contexto)
        : m_contexto(contexto) {}
    virtual ~AbaTituloPagar() = default;
    AbaTituloPagar(const AbaTituloPagar&) = delete;
    AbaTituloPagar& operator=(const AbaTituloPagar&) = delete;

    // Opens (or reopens) its datasets for the payable shown: the editor's show, in the order of
    // its datasets, and a reload of the payable.
    virtual void Abre() = 0;
    // Whether its page is shown after Abre (a view with nothing to show hides its page).
    virtual bool Visivel() const { return true; }
    // Its page became the current one.
    virtual void Ativada() {}
    // It holds changes not yet written (the close question asks about them too).
    virtual bool Alterada() const { return false; }
    // Inside the editor's save, after the payable's post, before the commit: writes its pending
    // changes. Raising refuses the whole save.
    virtual void Grava() {}
    // The user left without saving: drops its pending changes.
    virtual void Cancela() {}

protected:
    ContextoEditorTitulo& contexto() const { return m_contexto; }

private:
    ContextoEditorTitulo& m_contexto;
};

} // namespace payables
