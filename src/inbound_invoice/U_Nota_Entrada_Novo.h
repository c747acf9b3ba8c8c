#pragma once
// The register of inbound invoices: the list form, its header record Q_Nota_Entrada (the invoice
// header that the editor edits in place) and the rules that record follows.

#include "framework/C_EntryGrid2.h"

#include <QVariant>

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace xelpa {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_Entrada_Novo : public TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Novo() override;

    // The header record and what the editor and the other subsystems read through this form
    db::Query* Q_Nota_Entrada = nullptr;
    db::UpdateSql* Upd_Nota_Entrada = nullptr;
    db::DataSource* DS_Nota_Entrada = nullptr;
    db::Query* Q_Empresa = nullptr;
    db::Query* Q_ConfigXelpa = nullptr;
    db::Query* Q_NotaEntradaParametro = nullptr;

    // Kept state read by the editor
    bool vAtivaCadNotaEntrada = true;
    QString vFluxoEntrada;
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int tipo_emissor = 0;
    QString vCalculoFaturamento;
    bool v_AprovacaoTituloPagar = false;
    bool v_ExibeMensagem = false;
    // Set by the header's key checks and the divergence check; the editor opens its conference
    // tab when set.
    bool encontrouDivergencia = false;
    bool geraCustoMedio = false;
    bool vLimpaMemo = false;
    QVariant codEmpresa;
};

// The register while it exists (created by the module's open call, owned by the host's window).
extern TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo;

} // namespace xelpa
