#pragma once
// The recipient manifest's choice: the keys to send (one a line, read only), the event, its
// justification; "Envia" closes with OK. Created by the inbox for one click.

#include "framework/C_Filter.h"
#include "ui_U_Notas_Destinadas_Mde.h"

namespace xelpa {

class TF_Notas_Destinadas_Mde : public TFilter5, public Ui::TF_Notas_Destinadas_Mde {
    Q_OBJECT
public:
    explicit TF_Notas_Destinadas_Mde(QWidget* parent = nullptr);
    ~TF_Notas_Destinadas_Mde() override;
    // Memo1 the keys, ComboBox1 the event, Memo2 the justification, edFuso the time zone.

    // The entries of the event list, in their order; the last two are CT-e events.
    enum Evento {
        Conhecimento,
        Confirmacao,
        Desconhecimento,
        NaoRealizada,
        Desacordo,
        CancelamentoDesacordo
    };
    // The event type sent for an entry: 2, 1, 3, 4 for the NF-e events; 1 and 2 (disagreement and
    // its cancellation) for the CT-e ones.
    static QString TipoEnviado(int entrada);
};

// The dialog while it exists.
extern TF_Notas_Destinadas_Mde* F_Notas_Destinadas_Mde;

} // namespace xelpa
