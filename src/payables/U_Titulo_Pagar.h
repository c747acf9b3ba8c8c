#pragma once
// The payable list form and, through the engine it is built on, the data engine of every payable:
// its main query is the engine's Q_TituloPagar. The invoice editor's payable actions create one,
// drive it without showing it and free it at the end of the action; the payable editor binds to
// its DS_TituloPagar. Shown (from the host), it is the list of payables: a company box, a search
// with its operators, status filters, the grid coloured by due date and settlement, the list
// report, the payment receipts and the cheque request.

#include "framework/C_EntryGrid2.h"
#include "payables/MotorTituloPagar.h"

#include "ui_U_Titulo_Pagar.h"

#include <QDate>

namespace db {
class DataSource;
} // namespace db

namespace payables {

class TF_Titulo_Pagar_DataPagamento;
class EditorTituloPagar;

// How a row of the list is coloured: overdue and open red, open and not yet due blue, settled in
// the grid's own colour.
enum class CorTitulo { Padrao, Vermelho, Azul };
CorTitulo CorDoTitulo(const QVariant& dataVencimento, const QVariant& dataBaixa, const QDate& hoje);

// The search field's operators: the numbers and dates compare, the texts also match.
QStringList OperadoresDoCampo(int campo);

// The search block's comparison set to the operator, in every line of `sql` that holds the block
// (LIKE for "Contendo", "Iniciado" and "Finalizado"), whatever operator the line had: applied again,
// it gives the same text.
QString AplicaOperadorPesquisa(const QString& sql, const QString& bloco, const QString& operador);

class TF_Titulo_Pagar : public xelpa::TF_EntryGrid2, public MotorTituloPagar, public Ui::TF_Titulo_Pagar {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar(QWidget* parent = nullptr);
    ~TF_Titulo_Pagar() override;

    db::DataSource* DS_TituloPagar = nullptr;
    // The allowed companies and "<Todas>" (code 0), for the company box.
    db::Query* Q_Empresa = nullptr;
    db::DataSource* DS_Empresa = nullptr;
    // The payment-date dialog, which owns the receipts; lives as long as the list.
    TF_Titulo_Pagar_DataPagamento* F_Titulo_Pagar_DataPagamento = nullptr;
    // The payable editor (a child of the list).
    EditorTituloPagar* F_Titulo_Pagar_Detalhe = nullptr;

    void B_PesquisaClick();
    void Combo_EmpresaCloseUp();
    void ComboBox1Change();
    void CheckBox2Click();
    void CheckBox4Click();
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_PrintClick() override;
    void B_FiltroClick() override;
    // The receipt of the selected payables: in the preview (`naTela`) or straight to the printer.
    void B_ReciboClick(bool naTela = true);
    void b_solicitacaoClick();
    void DBGrid1DblClick();

    // One audit row of the action (when the installation's audit is on); `log` is emptied.
    void Registra_Log_XELPA(QString& log, const QString& action, const QString& form);

    // The keys of the rows selected in the grid, in the list's order; `atualSelecionado` tells
    // whether the current row is among them.
    QList<QVariant> TitulosSelecionados(bool* atualSelecionado = nullptr) const;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows the payable editor on Q_TituloPagar: `novo` inserts a payable first; `ativaOuDesativa`
    // says whether the payable may be changed (false: shown only). True when the payable was saved.
    // Here the editor is not part of the list yet.
    virtual bool mostraEditor(bool ativaOuDesativa, bool novo);

private:
    void abreLista(bool reiniciaTexto);
    void pesquisaNaAbertura(db::Query& q);
    QString textoDoLog(bool exclusao) const;
};

} // namespace payables
