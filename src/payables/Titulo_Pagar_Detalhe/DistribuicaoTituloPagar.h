#pragma once
// The cost distribution of a payable, without a screen: its lines (Q_Custo_Titulo_Pagar over
// XELPA_FIN.CUSTO_TITULO_PAGAR, cached updates) and their totals (Q_Total_Custo), the rights to
// change them, the checks before a line is stored or deleted, the sum check, and the lines made
// by the database from the invoice or from an apportionment table.
//
// Nothing here commits. A line posted, deleted or made by the database stays a pending change of
// Q_Custo_Titulo_Pagar until the editor's save writes the payable and its lines in one unit of
// work (Grava); leaving without saving drops them (Cancela). The database routines that make lines
// run inside a unit of work that is rolled back: their rows are read and put into the pending
// changes, so the database is as it was.
//
// With a screen a refusal is shown (after the unit of work ends, db::Tell) and the action ends
// with the silent abort; without one it raises RecusaTitulo.

#include "payables/MotorTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "platform/core/Decimal.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

namespace db {
class MemDataSet;
class Query;
} // namespace db

namespace payables {

// The distribution actions, as the rights check names them.
enum class AcaoDistribuicao { Adicionar = 0, Alterar = 1, Excluir = 2 };

// The ledger account whose number is a commitment code, for the payable's company (or a company
// it is a branch of): the first row of Q_ContaContabil.
struct ContaContabilDoEmpenho {
    bool existe = false;
    int possui_centro_custo = 0;
    // The number of cost objects linked to the account.
    int possui_objeto_custo = 0;
    // The cost object when the account has exactly one, and its description.
    QVariant codigo_objeto_custo;
    QString descricao;
    QVariant codigo_conta_contabil;
    QString conta;
};

// The sum check's refusal for a payable's value and the sum of its lines, empty when both read
// the same with two decimals (so a difference below half a cent passes).
QString ConfereRateio(const core::Decimal& valorTitulo, const core::Decimal& somaLinhas);

class DistribuicaoTituloPagar {
public:
    DistribuicaoTituloPagar(ContextoEditorTitulo& contexto, bool comTela);
    ~DistribuicaoTituloPagar();
    DistribuicaoTituloPagar(const DistribuicaoTituloPagar&) = delete;
    DistribuicaoTituloPagar& operator=(const DistribuicaoTituloPagar&) = delete;

    // The payable's lines; its parameter SEQUENCIAL_TITULO_PAGAR.
    db::Query* Q_Custo_Titulo_Pagar = nullptr;
    // VALOR (the payable's), VALOR_DISTRIBUIDO and A_DISTRIBUIR of the lines as they stand, pending
    // changes included; no row while the payable has no line.
    db::MemDataSet* Q_Total_Custo = nullptr;
    // The account of the line's code as last read (verifica_conta_contabil).
    ContaContabilDoEmpenho contaContabil;
    // The line dialog's part: the cost object may be typed and searched (true) or not.
    std::function<void(bool livre)> objetoCustoLivre;

    // Opens the lines of the payable shown, and their totals.
    void Abre();
    // Reads the totals again from the lines.
    void AbreTotais();
    // What is left to distribute: A_DISTRIBUIR, or the payable's value while it has no line.
    core::Decimal ADistribuir() const;

    // The user may add, change or delete lines of this payable; refuses otherwise.
    bool VerificaPermissaoDistribuicao(AcaoDistribuicao acao);
    // The lines add up to the payable's value, when its species requires it; refuses otherwise.
    void Verifica_Rateio();
    // The lines of an invoice payable made again from the invoice's distribution, when the payable
    // has none or its value changed since they were made.
    void GeraCustoTituloPagar();
    // The lines of the apportionment table added to the payable's.
    void IncluiTabelaRateio(core::Chave idTabelaRateio);
    // Reads the account of the code and applies its cost-object rule to the line.
    void verifica_conta_contabil(const QVariant& codigo_empenho);
    // The payable's invoice keeps the distribution (entered on or after Data_Sistema_Custo_NE):
    // its invoice-origin lines cannot be added or deleted, nor their destination changed.
    bool DistribuicaoPelaNota();

    // There are changes not yet written.
    bool Alterada() const;
    // Inside the editor's save, after the payable's post: writes the pending lines.
    void Grava();
    // Drops the pending lines.
    void Cancela();

private:
    db::DataSet& titulo() const { return m_contexto.Titulo(); }
    bool unificado() const { return m_contexto.plano_contas_unificado != 0; }
    [[noreturn]] void recusa(const QString& texto, ui::MsgDlgType tipo);

    void Q_Custo_Titulo_PagarAfterInsert();
    void Q_Custo_Titulo_PagarBeforePost();
    void Q_Custo_Titulo_PagarAfterPost();
    void Q_Custo_Titulo_PagarBeforeDelete();

    void verificaUsuario();
    void verificaEmpenhoDoObjeto();
    void verificaPrazoMinimo();
    void verificaPlanoUnificado();
    void verificaNota();
    // Runs `rotina` (a database routine that writes the payable's lines) where the payable and its
    // pending lines are written, reads the lines it leaves and rolls it all back; the lines read
    // become the pending lines.
    void geraPeloBanco(const std::function<void()>& rotina);

    ContextoEditorTitulo& m_contexto;
    bool m_comTela;
    std::unique_ptr<QObject> m_dono;
    // The payable's value the lines were made for (its stored value at the opening).
    QVariant m_valorDasLinhas;
    // The line's commitment and cost object when its edit began.
    std::pair<QVariant, QVariant> m_destinoNaEdicao;
    // Lines put in place by code: no defaults, checks or regeneration.
    bool m_interno = false;
};

} // namespace payables
