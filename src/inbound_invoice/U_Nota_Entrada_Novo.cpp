/*
 * Builds the register form and the datasets it holds, and publishes the form through a global
 * pointer for as long as it exists. The constructor makes the header query the form's MainTable
 * and creates the editor last, handing it this register.
 */
#include "inbound_invoice/U_Nota_Entrada_Novo.h"

#include "inbound_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Globais.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

namespace xelpa {

bool NotaGeradaPorImportacao = false;
bool ModoImportacaoMultiCTe = false;

TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo = nullptr;

TF_Nota_Entrada_Novo::TF_Nota_Entrada_Novo(QWidget* parent)
    : TF_EntryGrid2(parent) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Novo"));
    setWindowTitle(QStringLiteral("Notas Entrada"));
    Q_Nota_Entrada = new db::Query(this);
    Q_Nota_Entrada->setObjectName(QStringLiteral("Q_Nota_Entrada"));
    Upd_Nota_Entrada = new db::UpdateSql(this);
    Upd_Nota_Entrada->setObjectName(QStringLiteral("Upd_Nota_Entrada"));
    // Edits to the header are held in the dataset until they are applied, and Upd_Nota_Entrada is
    // the object that carries them to the database.
    Q_Nota_Entrada->SetCachedUpdates(true);
    Q_Nota_Entrada->SetUpdateObject(Upd_Nota_Entrada);
    DS_Nota_Entrada = new db::DataSource(this, Q_Nota_Entrada);
    DS_Nota_Entrada->setObjectName(QStringLiteral("DS_Nota_Entrada"));
    Q_Empresa = new db::Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_ConfigXelpa = new db::Query(this);
    Q_ConfigXelpa->setObjectName(QStringLiteral("Q_ConfigXelpa"));
    Q_NotaEntradaParametro = new db::Query(this);
    Q_NotaEntradaParametro->setObjectName(QStringLiteral("Q_NotaEntradaParametro"));
    MainTable = Q_Nota_Entrada;
    // Set, like the queries above, before the editor is constructed, so its constructor already
    // finds the register complete.
    F_Nota_Entrada_Novo = this;
    F_Nota_Entrada_Detalhe_Novo = new TF_Nota_Entrada_Detalhe_Novo(*this);
}

TF_Nota_Entrada_Novo::~TF_Nota_Entrada_Novo() {
    // A register created later has taken over the pointer, and destroying the older one must not
    // clear it.
    if (F_Nota_Entrada_Novo == this)
        F_Nota_Entrada_Novo = nullptr;
}

} // namespace xelpa
