#pragma once
// The payment-date dialog ("Informe a data") and the payment receipts of payables it owns: the
// receipt queries and the six layouts chosen by CONFIG_XELPA.IMPRIME_RECIBO_PAGAR. The payables of
// a receipt are the session's key list 0 of XELPA.CLAUSULA_IN; one receipt per party (the client of
// a payable when it has one, else its supplier), one per payable in the simple layout A.

#include "framework/C_Filter.h"
#include "platform/core/Decimal.h"

#include "ui_U_Titulo_Pagar_DataPagamento.h"

#include <map>
#include <memory>

namespace db {
class Query;
} // namespace db

namespace report {
class Report;
} // namespace report

namespace payables {

// The receipt layouts: A, the simple one (any other configuration value), and B to F.
enum class LayoutRecibo { A, B, C, D, E, F };
LayoutRecibo LayoutDoRecibo(const QString& configuracao);

class TF_Titulo_Pagar_DataPagamento : public xelpa::TFilter, public Ui::TF_Titulo_Pagar_DataPagamento {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_DataPagamento(QWidget* parent = nullptr);
    ~TF_Titulo_Pagar_DataPagamento() override;

    // The company of the receipt (:CODIGO_EMPRESA), twice as the layouts read it.
    db::Query* Q_Empresa_Report;
    db::Query* Q_Firma;
    // One row per party of the payables in key list 0 (:DATA, :LISTA_VALOR_LIQUIDADO).
    db::Query* Q_Recibo;
    // VALOR_PAGO: the net sum of the payment records of one party's payables (:codigo_fornecedor).
    db::Query* Q_Pagamento;
    // The same payment records as lines, by day (layout F).
    db::Query* Q_FormaPagamento;
    // The payments of one party on one day (:CODIGO_FORNECEDOR, :Data; layouts C and D).
    db::Query* Q_HistoricoPagamento;
    // One row per payable (layout A).
    db::Query* Q_Recibo_layoutA;

    // The amount of the receipt being printed in layouts C and D.
    core::Decimal v_valor_titulo;
    QString v_lista_valor_liquidado = QStringLiteral("N");

    // The date typed, or a null date when the field is empty.
    QDate DataPagamento() const;
    void DefineDataPagamento(const QDate& data);

    void B_OKClick() override;

    // The receipt of the payables in key list 0, whose current one is `chaveAtual` (its company
    // and number): the layout of the installation, in the preview (`naTela`) or on the printer.
    // A refusal says why and prints nothing.
    void ImprimeRecibo(const QVariant& chaveAtual, const QVariant& empresa, const QString& numeroTitulo,
                       bool naTela);

    // Opens Q_HistoricoPagamento for the party of Q_Recibo's current row and sets v_valor_titulo;
    // the text that replaces "referente ao pagamento do(s):" (empty without payments).
    QString PreparaPagamentosDoDia();
    // The report of a layout, made at its first use and kept (its logo is read once).
    report::Report& Relatorio(LayoutRecibo layout);

private:
    std::map<LayoutRecibo, std::unique_ptr<report::Report>> m_relatorios;
};

// "(" + the amount in words + ")".
QString ValorPorExtenso(const core::Decimal& valor);

} // namespace payables
