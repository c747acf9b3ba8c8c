#pragma once
// The tab "Ocorrências" (TabSheet5) of the payable editor: the payable's occurrences, read-only,
// with the add and delete actions (the dialog "Detalhes Ocorrências") and the long observation of
// a row. An occurrence commits on its own with the payable stored first, and the payable is then
// read again from the database (RecarregaTituloPagar): the tab holds nothing for the editor's save.

#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "ui_AbaOcorrencias.h"

#include <QWidget>
#include <memory>

class QAction;
class QMenu;

namespace db {
class DataSource;
} // namespace db

namespace payables {

class OcorrenciasTituloPagar;
class TF_Titulo_Pagar_Detalhe_Ocorrencia;

class AbaOcorrencias : public QWidget, public AbaTituloPagar, public Ui::AbaOcorrencias {
    Q_OBJECT
public:
    explicit AbaOcorrencias(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);
    ~AbaOcorrencias() override;

    OcorrenciasTituloPagar& Ocorrencias() const { return *m_ocorrencias; }
    TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia() const { return m_dialogo; }

    db::DataSource* DS_HistoricoOcorrencia = nullptr;
    QMenu* PopupMenu5 = nullptr;
    QAction* Adiciona2 = nullptr;
    QAction* Exclui2 = nullptr;

    void Abre() override;

    void b_add_ocorrenciaClick();
    void b_del_ocorrenciaClick();
    void DBGrid4CellClick(int linha, int coluna);

private:
    // The payable is stored first when it is new, or changed and not settled.
    bool guardaTituloAntes() const;
    // After an occurrence was written: the payable as stored, back in edit, and the list again.
    void recarrega();

    std::unique_ptr<OcorrenciasTituloPagar> m_ocorrencias;
    TF_Titulo_Pagar_Detalhe_Ocorrencia* m_dialogo = nullptr;
};

} // namespace payables
