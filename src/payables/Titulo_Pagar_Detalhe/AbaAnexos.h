#pragma once
// The tab "Anexos" (tabAnexos) of the payable editor: the payable's attachments (description and
// file name, never the content), the add, modify and delete actions through the dialog "Título
// Pagar Detalhe Anexos", and the file name as a link that opens the file. An attachment commits on
// its own (the payable stored first when it is new): the tab holds nothing for the editor's save.

#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "ui_AbaAnexos.h"

#include <QWidget>
#include <memory>

class QAction;
class QMenu;

namespace db {
class DataSource;
} // namespace db

namespace xelpa {
class AnexoArquivo;
class Perguntador;
} // namespace xelpa

namespace payables {

class AnexosTituloPagar;
class TF_Titulo_Pagar_Detalhe_Anexos;

class AbaAnexos : public QWidget, public AbaTituloPagar, public Ui::AbaAnexos {
    Q_OBJECT
public:
    explicit AbaAnexos(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);
    ~AbaAnexos() override;

    AnexosTituloPagar& Anexos() const { return *m_anexos; }
    TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos() const { return m_dialogo; }
    // Opens the files (it asks through the screen; a test puts its own).
    std::unique_ptr<xelpa::AnexoArquivo> Abridor;

    db::DataSource* DS_TituloPagarAnexos = nullptr;
    QMenu* PopupMenu6 = nullptr;
    QAction* Adiciona3 = nullptr;
    QAction* Modifica3 = nullptr;
    QAction* Exclui3 = nullptr;

    void Abre() override;
    void Ativada() override;

    void B_AdicionaAnexosClick();
    void B_ModificaAnexosClick();
    void B_ExcluiAnexosClick();
    // A click on the file name of a row.
    void AbreArquivo(int linha);
    // The column of the file names.
    int ColunaArquivo() const { return m_colunaArquivo; }

private:
    void habilita();
    // Puts the payable into edit unless its invoice is closed or it is only shown.
    void emEdicao();
    std::function<void()> gravaTituloNovo();

    std::unique_ptr<xelpa::Perguntador> m_perguntador;
    std::unique_ptr<AnexosTituloPagar> m_anexos;
    TF_Titulo_Pagar_Detalhe_Anexos* m_dialogo = nullptr;
    int m_colunaArquivo = -1;
};

} // namespace payables
