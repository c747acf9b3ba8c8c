#pragma once
// The payment modalities of a payable: its rows of XELPA_FIN.TITULO_PAGAR_MODALIDADE
// (Q_Titulo_Modalidade, cached updates, written by its update object Upd_Titulo_Modalidade) with
// their totals (Q_Total_Modalidade), and the payable editor's tab "Modalidade Pagamento"
// (TabSheet4) that lists them and adds, changes and removes them through the modality editor.
//
// A modality row is written by the modality editor's own save. Where the payable must be stored
// first so that the modality editor finds it in the database, the tab's action opens one unit of
// work around the store and the modality editor: the store is its savepoint, and the action
// commits only when a modality row was saved in it; otherwise it rolls back and the payable is
// pending in the editor again, for the editor's save to decide.

#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/RegrasModalidade.h"
#include "ui_AbaModalidade.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace db {
class DataSource;
class Query;
} // namespace db

namespace xelpa {
class TF_DetailGrid2;
} // namespace xelpa

namespace payables {

class EditorModalidade;

// The modality rows of the payable a context shows, without a screen.
class ModalidadesTituloPagar {
public:
    explicit ModalidadesTituloPagar(ContextoEditorTitulo& contexto);
    ~ModalidadesTituloPagar();
    ModalidadesTituloPagar(const ModalidadesTituloPagar&) = delete;
    ModalidadesTituloPagar& operator=(const ModalidadesTituloPagar&) = delete;

    // The payable's rows with the supplier's account where a row has none, the banks' names, the
    // modality bank's payment-file layout, the chosen GPS code and the payable's settled, rejected
    // and launched sums; parameter SEQUENCIAL_TITULO_PAGAR.
    db::Query* Q_Titulo_Modalidade = nullptr;
    // VALOR_TOTAL (every row less the rejected ones) and VALOR_MODALIDADE_BAIXADA (the rows paid),
    // one identical row per modality row, none without rows.
    db::Query* Q_Total_Modalidade = nullptr;

    // The modality editor, told before the checks of a row and after a refusal; null without one.
    EditorModalidade* editor = nullptr;

    // Opens both for the payable shown.
    void Abre();
    void AbreTotais();

private:
    // A new row's defaults: its key, its payable, the credit-to-account launch form, the neutral amounts and
    // what no live unpaid row covers.
    void Q_Titulo_ModalidadeAfterInsert();
    // The row's checks by paying bank (RegrasModalidade.h); a refusal is shown and aborts the post.
    void Q_Titulo_ModalidadeBeforePost();

    ContextoEditorTitulo& m_contexto;
    std::unique_ptr<QObject> m_dono;
};

class AbaModalidade : public QWidget, public AbaTituloPagar, public Ui::AbaModalidade {
    Q_OBJECT
public:
    // Creates the modality editor through the port the module sets (none without it).
    explicit AbaModalidade(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);
    ~AbaModalidade() override;

    ModalidadesTituloPagar& Modalidades() { return m_modalidades; }
    db::Query* Q_Titulo_Modalidade() const { return m_modalidades.Q_Titulo_Modalidade; }
    db::Query* Q_Total_Modalidade() const { return m_modalidades.Q_Total_Modalidade; }
    // The modality editor (F_Titulo_Pagar_Detalhe_Modalidade), or null without one.
    xelpa::TF_DetailGrid2* F_Titulo_Pagar_Detalhe_Modalidade() const { return m_editor; }

    db::DataSource* DS_Titulo_Modalidade = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Adiciona2 = nullptr;
    QAction* Modifica2 = nullptr;
    QAction* Exclui2 = nullptr;

    void Abre() override;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void DBGrid3DblClick();
    // After the rows are opened: the add button by what remains to be covered, and, for a payable
    // being inserted or already changed, its VALOR_CARTEIRA (never negative) with its net value
    // recomputed, in the payable's edit buffer only: the payable's own save stores it.
    void Q_Titulo_ModalidadeAfterOpen();

private:
    db::DataSet& titulo() const { return contexto().Titulo(); }
    void emEdicao();
    void reabre();
    // The modality editor, or the refusal that there is none.
    xelpa::TF_DetailGrid2& editor();
    // Runs `acao` (the modality editor shown) in one unit of work, the payable stored first when
    // `gravaTitulo`; commits when a modality row was saved in it, else rolls back.
    void naUnidadeDoTitulo(bool gravaTitulo, const std::function<void()>& acao);

    ModalidadesTituloPagar m_modalidades;
    xelpa::TF_DetailGrid2* m_editor = nullptr;
};

} // namespace payables
