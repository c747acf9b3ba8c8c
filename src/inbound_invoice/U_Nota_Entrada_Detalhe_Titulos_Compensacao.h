#pragma once
// The dialog "Adicionar Títulos a Receber": the open receivables of the invoice's client (in its
// currency and company, none already compensated on the invoice), ticked and recorded for
// compensation in NOTA_ENTRADA_COMPENSACAO with "&OK". The receivables recorded stay listed under
// key 3 of XELPA.CLAUSULA_IN, so that the add action ties them to the payable it raises. Created
// for one add action of the invoice's payables and released afterwards.

#include "framework/C_Global_Form.h"
#include "ui_U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace xelpa {

class TF_Nota_Entrada_Detalhe_Titulos_Compensacao : public TF_Single_Form,
                                                    public Ui::TF_Nota_Entrada_Detalhe_Titulos_Compensacao {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Titulos_Compensacao(QWidget* parent = nullptr);
    // view_Titulo the receivables (the tick column SELECIONADO the only one typed), btnAdiciona
    // "&OK", B_Sair "&Cancela".

    db::Query* Q_Titulo_Compensacao = nullptr;
    db::DataSource* DS_Titulo_Compensacao = nullptr;

    // The invoice; set before the list is opened.
    QVariant vSequencialNotaEntrada;
    // "&OK" recorded receivables; False when the dialog is shown and after "&Cancela".
    bool InseriuCompensacao = false;

    // Reads the open receivables of the client in the currency and the company (either 0 or Null:
    // any); true when there are some.
    bool Abre(const QVariant& cliente, const QVariant& moeda, const QVariant& empresa);
    // Records the ticked receivables, one unit of work, and closes.
    void btnAdicionaClick();
    void B_SairClick() override;
    void marcaTitulos(int valor);
    void inverteSelecao();
    int contaSelecionados() const;

protected:
    void FormShow() override;

private:
    // Every row's tick becomes what `nova` makes of it; the current row is kept.
    void remarca(const std::function<QString(const QString&)>& nova);
};

} // namespace xelpa
