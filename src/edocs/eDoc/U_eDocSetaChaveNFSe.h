#pragma once
// "Informe Chave NFSe": the verification key of an NFS-e that the city hall did not return, typed
// by the clerk from the city hall's site and written into the document manager's own NFS-e table
// for the rejected RPS of that issuer, series and number (ChaveNFSe.h). The console opens it for a
// note during the NFS-e send and then asks the manager to resolve the note.

#include "edocs/manager/ChaveNFSe.h"
#include "framework/C_Filter.h"

#include "ui_U_eDocSetaChaveNFSe.h"

#include <functional>

namespace edocs {

class TF_eDocSetaChaveNFSe : public xelpa::TFilter, public Ui::TF_eDocSetaChaveNFSe {
    Q_OBJECT
public:
    explicit TF_eDocSetaChaveNFSe(QWidget* parent = nullptr);

    // The RPS whose key is typed: the console sets the issuer's tax id and the series here and
    // the number in edNFSe.
    QString cnpj;
    QString serie;
    // The manager's database settings; the per-user store's unless a caller sets them.
    ConfiguracaoChaveNFSe configuracao;
    // Today, as the protocol text and the authorisation date take it.
    std::function<QDate()> hoje = [] {
        return QDate::currentDate();
    };

    // Checks the key and the number, writes the key, says so and closes; a failure or a manager
    // without that rejected RPS leaves the dialog open.
    void B_OKClick() override;
};

} // namespace edocs
