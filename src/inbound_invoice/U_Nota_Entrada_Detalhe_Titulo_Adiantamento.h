#pragma once
// The dialog "Titulo Adiantamento": the paid advances and contract payables of the invoice's
// supplier group and company group that still have something free, bound to the invoice with
// "Adiciona no Vencimento". Binding sets the payable's SEQUENCIAL_NOTA_ENTRADA; the database then
// records in VENCIMENTOS_NOTA how much of it the invoice uses. Created for one add action of the
// invoice's payables and released afterwards.

#include "framework/C_Global_Form.h"
#include "ui_U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace xelpa {

// Binds the payable `chave` to the invoice `nota`, its own unit of work, committed.
void VinculaAdiantamento(const QVariant& chave, const QVariant& nota);
// What the invoice uses of its bound advances (of the payable `chave` alone when given); 0 when
// none.
QVariant ValorVinculado(const QVariant& nota, const QVariant& chave = {});

class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento : public TF_Single_Form,
                                                    public Ui::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* parent = nullptr);
    // DBGrid1 the advances (several rows may be selected), SpeedButton1 "Adiciona no Vencimento".

    db::Query* Q_Titulo_Adiantamento = nullptr;
    db::DataSource* DS_Titulo_Adiantamento = nullptr;

    // The invoice the advances are bound to.
    QVariant vSequencialNotaEntrada;
    // Runs after advances were bound (the editor reads its payables again).
    std::function<void()> AposVincular;

    // Reads the advances of the supplier group of the tax id `cgc` in the company group of
    // `empresa` (kept for the reopen after a binding).
    void Abre(const QVariant& cgc, const QVariant& empresa);
    // Binds the selected advances, in list order; stops at the first one not yet paid.
    void SpeedButton1Click();
    void Q_Titulo_AdiantamentoAfterOpen();

protected:
    void FormShow() override;

private:
    QVariant m_cgc;
    QVariant m_empresa;
};

} // namespace xelpa
