#pragma once
// The notice shown when the item editor's product has no entry tax rule for one or more taxes:
// the item's invoice facts and one group per missing rule with the keys it was looked up by.

#include "ui_U_MsgRegraNaoLocalizada.h"
#include <QDialog>
#include <QVariant>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace db {
class DataSet;
}

namespace invoice_items {

// What the notice shows of the invoice and of the item.
struct DadosRegraNaoLocalizada {
    QVariant dataEntrada, categoria, material, fornecedor;
    QString nomeCategoria, nomeMaterial, razaoFornecedor, ufOrigem, ufDestino, ncm;
    int natureza = 0, enquadramento = 0;

    // From the invoice header row and the item row; a field the row lacks reads as Null.
    static DadosRegraNaoLocalizada De(const db::DataSet& nota, const db::DataSet& item);
};

// The texts of the establishment's nature and framing; empty for an unknown code.
QString DescricaoNatureza(int natureza);
QString DescricaoEnquadramento(int enquadramento);

class TF_MsgRegraNaoLocalizada : public QDialog, public Ui::TF_MsgRegraNaoLocalizada {
    Q_OBJECT
public:
    explicit TF_MsgRegraNaoLocalizada(const DadosRegraNaoLocalizada& dados, QWidget* parent = nullptr);

    // Shows the group of each missing rule, fills the texts and shows the notice modally.
    void ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS);
    void cxButton1Click();

private:
    DadosRegraNaoLocalizada m_dados;
};

// The notice while it is shown.
extern TF_MsgRegraNaoLocalizada* F_MsgRegraNaoLocalizada;

// Creates the notice over `dono`, shows it for the missing rules and destroys it.
void MostraRegraNaoLocalizada(QWidget* dono, const DadosRegraNaoLocalizada& dados, bool faltaIcms,
                              bool faltaIpi, bool faltaPisCofins);

} // namespace invoice_items
