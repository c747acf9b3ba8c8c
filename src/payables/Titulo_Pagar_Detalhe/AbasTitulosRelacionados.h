#pragma once
// The payable editor's read-only tabs of what relates to the payable: the invoices it pays (or,
// for an advance, its compensations and refunds), the cancelled electronic payments, the
// conversion it belongs to, the advances that paid it, the cancelled write-offs and the approval
// history. Each opens its own queries over the payable shown and says whether its page is shown.

#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "ui_AbaCancelamentoBaixa.h"
#include "ui_AbaCancelamentoPagFor.h"
#include "ui_AbaConversao.h"
#include "ui_AbaHistoricoAprovacao.h"
#include "ui_AbaNotaEntrada.h"
#include "ui_AbaTitulosAdiantamento.h"

#include <QVariantMap>
#include <functional>

namespace db {
class Query;
} // namespace db

namespace payables {

// Closes the query, binds the values by name and opens it again.
void ReabreConsulta(db::Query& consulta, const QVariantMap& valores);

// "Nota Entrada" (TabSheet6): the payable's invoices; for an advance ("Compensação") also its totals
// and the payables it paid. Shown for invoice, contract and advance payables.
class AbaNotaEntrada : public QWidget, public AbaTituloPagar, public Ui::AbaNotaEntrada {
    Q_OBJECT
public:
    AbaNotaEntrada(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);

    db::Query* Q_NotaEntrada = nullptr;
    db::Query* Q_TipoBaixa = nullptr;
    db::Query* Q_Total = nullptr;
    // Opens the due dates of an invoice: the invoice payables list over the editor.
    std::function<void(qint64 sequencialNotaEntrada)> AbreVencimentosNota;

    void Abre() override;
    bool Visivel() const override;
    // The page's caption: "Compensação" for an advance, else "Nota Entrada".
    QString Titulo() const;
    // "&Vencimentos": the due dates of the current invoice.
    void SpeedButton6Click();
    // " &Anexos": the attachments of the current invoice and of its payables.
    void B_AnexosNotaEntradaClick();

private:
    bool adiantamento() const;
};

// "Histórico Cancelamento PagFor" (TabSheet7): shown only when the payable has cancelled
// electronic payments.
class AbaCancelamentoPagFor : public QWidget, public AbaTituloPagar, public Ui::AbaCancelamentoPagFor {
    Q_OBJECT
public:
    AbaCancelamentoPagFor(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);

    db::Query* Q_HistoricoCancelamentoPagFor = nullptr;

    void Abre() override;
    bool Visivel() const override;
};

// "Conversão" (tbs_Conversao): the origin and destination titles of the payable's conversion, the
// payable itself in navy bold. Shown when the conversion has destination titles.
class AbaConversao : public QWidget, public AbaTituloPagar, public Ui::AbaConversao {
    Q_OBJECT
public:
    AbaConversao(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);

    db::Query* Q_ConversaoOrigem = nullptr;
    db::Query* Q_ConversaoDestino = nullptr;

    void Abre() override;
    bool Visivel() const override;
};

// "Títulos de Adiantamento" (tabTitulosAdiantamento): the advances that paid the payable; shown
// only when there are some.
class AbaTitulosAdiantamento : public QWidget, public AbaTituloPagar, public Ui::AbaTitulosAdiantamento {
    Q_OBJECT
public:
    AbaTitulosAdiantamento(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);

    db::Query* Q_TitulosAdiantamento = nullptr;

    void Abre() override;
    bool Visivel() const override;
};

// "Hist. Cancelamento Baixa" (tbHistoricoCancelamentoBaixa): the payable's cancelled write-offs,
// newest first.
class AbaCancelamentoBaixa : public QWidget, public AbaTituloPagar, public Ui::AbaCancelamentoBaixa {
    Q_OBJECT
public:
    AbaCancelamentoBaixa(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);

    db::Query* Q_HistoricoCancelamento = nullptr;

    void Abre() override;
};

// "Histórico Aprovação" (tbsHistoricoAprovacao): the creation and every visa, approval,
// redirection and rejection. Shown when the payable's company requires more than one financial
// approval (Q_Parametros).
class AbaHistoricoAprovacao : public QWidget, public AbaTituloPagar, public Ui::AbaHistoricoAprovacao {
    Q_OBJECT
public:
    AbaHistoricoAprovacao(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);

    db::Query* Q_Parametros = nullptr;
    db::Query* Q_HistoricoAprovacao = nullptr;

    void Abre() override;
    bool Visivel() const override;
};

} // namespace payables
