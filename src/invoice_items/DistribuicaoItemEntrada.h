#pragma once
// The financial distribution of an inbound item: the rows of XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA
// that split the item's value over commitments, cost objects and assets. The rows belong to the
// item through its invoice, material and warehouse. Headless: the datasets, the balance, the new
// row's defaults, the checks a row must pass before it is written, the generation from an
// apportionment table, the server-side refresh and the save of the supplier's trip expenses.
// Every write runs in the caller's transaction when one is active, else in one of its own.

#include "platform/core/Decimal.h"
#include "platform/ui/Dialogs.h"

#include <QString>
#include <QVariant>
#include <optional>

class QObject;
class QWidget;

namespace db {
class DataSet;
class Query;
} // namespace db

namespace invoice_items {

inline const QString kSemSaldoDistribuir = QStringLiteral("Não há mais Saldo a ser Distribuído!!!");

// A refused row: the message, its kind and the row field whose control takes the focus (may be
// empty).
struct RecusaDistribuicao {
    QString mensagem;
    ui::MsgDlgType tipo = ui::mtWarning;
    QString campo;
};

// Q_Objeto_Custo_Empenho: the item's rows with the commitment, cost object, asset and service
// order descriptions, cached updates written by its own update object. Owned by `dono`.
db::Query* CriaObjetoCustoEmpenho(QObject* dono);
// Opens it for the current item row of `item` (invoice, material, warehouse).
void AbreObjetoCustoEmpenho(db::Query& q, const db::DataSet& item);

// Q_Total_Custo: what is distributed (VALOR_DISTRIBUIDO) and what is left (A_DISTRIBUIR) for the
// item's material on its invoice; one row per item of that material, the first one counts.
db::Query* CriaTotalCusto(QObject* dono);
void AbreTotalCusto(db::Query& q, const db::DataSet& item);
// Nothing left (A_DISTRIBUIR exactly 0) while something was distributed.
bool SemSaldoParaDistribuir(const db::DataSet& totalCusto);

// Q_Viagem_Despesa: the trip expenses linked to a distribution row.
db::Query* CriaViagemDespesa(QObject* dono);
void AbreViagemDespesa(db::Query& q, const QVariant& idObjetoCustoItemEntrada);

// A new row: its key, the whole remaining balance and the item it belongs to.
void NovaLinhaDistribuicao(db::DataSet& linha, const db::DataSet& item, const db::DataSet& totalCusto);

// The accounting account of a commitment for a company (its own or one it is a branch of).
struct ContaContabilEmpenho {
    bool existe = false;
    QVariant codigoContaContabil;
    int possuiCentroCusto = 0;
    int possuiObjetoCusto = 0; // cost objects listed for the account
    QVariant objetoCustoUnico; // that cost object when there is exactly one
    QString descricaoObjetoCusto;
};
ContaContabilEmpenho LeContaContabil(const QVariant& codigoEmpenho, const QVariant& empresa);
// The condition that an account c belongs to the company EMPRESA or to a company it is a branch of.
QString EmpresaDaConta();
// The condition that limits an account (`conta`, an SQL expression) by the invoice's referenced
// documents (parameter REFERENCIADA): 1, the cost accounts of the invoices it references (NOTA);
// 2, the stock-expense account (of the company EMPRESA) of the group of its item of the same
// material (MATERIAL; of any of its items when Null); other values, none.
QString FiltroContaReferenciada(const QString& conta);

// What the row dialog asks for and the invoice facts the checks read.
struct ContextoLinhaDistribuicao {
    bool pedeBem = false; // the asset line is shown
    bool planoContasUnificado = false;
    bool pedeCombustivel = false;     // the fuel group is shown
    bool pedeOrdemManutencao = false; // the maintenance order group is shown
    QString situacaoNota;
    QVariant empresa;
    QVariant nota;
    int referenciada = 0; // the invoice's referenced-document verdict (1 or 2 narrow the accounts)
    // The commitment's account as the dialog loaded it (planoContasUnificado only).
    std::optional<ContaContabilEmpenho> conta;
};

// The checks before a row is written, in order; the first refusal is returned. May set the row's
// ID_BEM (from its asset code) and clear its cost object (an account without cost centre).
std::optional<RecusaDistribuicao> VerificaLinhaDistribuicao(db::DataSet& linha, const db::DataSet& item,
                                                            const ContextoLinhaDistribuicao& ctx);

// Before a row is deleted: the trip expenses linked to it become free again.
void DesvinculaDespesasViagem(const QVariant& idObjetoCustoItemEntrada);

// Rows from an apportionment table given by its typed id (a text that is no number raises
// before anything is written).
void IncluiDistribuicaoTabelaRateio(const QString& idTabelaRateio, const db::DataSet& item);
// The same for the invoice's own cost distribution (XELPA_MAT.NOTA_ENTRADA_CUSTO).
void IncluiCustoNotaTabelaRateio(const QString& idTabelaRateio, const QVariant& nota);
// The search of the apportionment tables; the chosen table's id, Null when cancelled.
QVariant PesquisaTabelaRateio(QWidget* dono);
// The description of the table of the typed id; empty when there is none.
QString DescricaoTabelaRateio(const QString& idTabelaRateio);

// The server's refresh of the item's distribution.
void AtualizarDistribuicaoFinanceira(const QVariant& sequencialItemEntrada);

// The supplier's trip expenses that no item took yet, for the trip-expense dialog (parameters
// codigo_fornecedor and codigo_empresa), with their link update. Owned by `dono`.
db::Query* CriaDespesasViagemFornecedor(QObject* dono);
// Each ticked expense becomes a distribution row of the item and is linked to it; all in one
// transaction (an expense already linked meanwhile fails the whole save). Returns the rows written.
int GravaDespesasViagem(db::Query& despesas, const db::DataSet& item);

} // namespace invoice_items
