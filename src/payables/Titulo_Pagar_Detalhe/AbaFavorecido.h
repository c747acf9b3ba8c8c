#pragma once
// The payable editor's tab "Favorecido" (tbFavorecido): the party that receives the payment and
// its bank account, chosen among the favoured parties of the supplier's bank accounts
// (XELPA_FIN.CONTA_CORRENTE_ENTIDADE whose holder is the supplier's entity).

#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "ui_AbaFavorecido.h"

#include <QWidget>

namespace payables {

class AbaFavorecido : public QWidget, public AbaTituloPagar, public Ui::AbaFavorecido {
    Q_OBJECT
public:
    explicit AbaFavorecido(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);
    ~AbaFavorecido() override;

    void Abre() override;

    // F3 in the edit and the search button: the favoured parties of the supplier's accounts.
    void btnFavorecidoClick();
    // Leaving the edit: the favoured party's name, tax id and account written into the payable;
    // a code that is no favoured party of the supplier's accounts clears them and is refused.
    void edtFavorecidoExit();

private:
    db::DataSet& titulo() const { return contexto().Titulo(); }
    void rotuloDocumento();
};

} // namespace payables
