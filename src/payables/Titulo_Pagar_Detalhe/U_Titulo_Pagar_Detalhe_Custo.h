#pragma once
// One cost line of a payable ("Distribuição Financeira"): its value, its destination (budget
// commitment or, with the unified chart, ledger account; cost object), an observation and an
// accounting history. A detail editor over the distribution tab's Q_Custo_Titulo_Pagar; the checks
// a line must pass when it is stored are the distribution's (its before-post). Its save posts the
// line into the tab's pending changes: the payable editor's save writes it.

#include "framework/C_DetailGrid2.h"
#include "ui_U_Titulo_Pagar_Detalhe_Custo.h"

#include <QVariant>

namespace db {
class DataSource;
} // namespace db

namespace payables {

class DistribuicaoTituloPagar;
struct ContextoEditorTitulo;

class TF_Titulo_Pagar_Detalhe_Custo : public xelpa::TF_DetailGrid2, public Ui::TF_Titulo_Pagar_Detalhe_Custo {
    Q_OBJECT
public:
    // The controls of the .ui are members of the generated class this form inherits, named as in
    // Designer: DBEdit1 value, DBEdit3 commitment (account), DBEdit2 cost object, DBMemo1
    // observation, DBEdit4 history; DBText13 distributed, DBText12 left to distribute.
    TF_Titulo_Pagar_Detalhe_Custo(ContextoEditorTitulo& contexto, DistribuicaoTituloPagar& distribuicao,
                                  QWidget* parent);
    ~TF_Titulo_Pagar_Detalhe_Custo() override;

    db::DataSource* DS_Custo_Titulo_Pagar = nullptr;
    db::DataSource* DS_Total_Custo = nullptr;

    // The configuration switch, read at every show.
    int plano_contas_unificado = 0;

    void b_empenhoClick();
    void DBEdit3Exit();
    void b_objetoClick();
    void DBEdit2Exit();
    void verifica_conta_contabil(const QVariant& codigo_empenho);
    void btn_historicoClick();
    void DBEdit4Exit();
    void B_GravaClick() override;

    // The save posts the line into the pending changes of the distribution.
    void Grava() override;

protected:
    void FormShow() override;
    bool FormClose() override;

private:
    db::DataSet& linha() const;
    QVariant valor(const char* campo) const;
    QVariantMap parametros() const;
    void mostraADistribuir();
    // The ledger account of the line for the classic chart.
    void mostraConta(bool pelaLigacao);
    void escolhe(QWidget* edit, const QString& sql, int resultado, int campoPadrao, int operador,
                 const char* campo, void (TF_Titulo_Pagar_Detalhe_Custo::*saida)());
    [[noreturn]] void recusa(QWidget* campo, const QString& mensagem);

    ContextoEditorTitulo& m_contexto;
    DistribuicaoTituloPagar& m_distribuicao;
};

} // namespace payables
