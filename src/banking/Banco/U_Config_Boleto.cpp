/*
 * Edits the current row of the bar-code type editor's Q_Config_Boleto, which names a field and
 * says whether it applies to the bar code or the typed line. The name is typed or picked from a
 * view of known fields. Leaving its box checks it and, on a new row, may also supply the
 * description.
 */
#include "banking/Banco/U_Config_Boleto.h"

#include "banking/Banco/RegrasBanco.h"
#include "banking/Banco/U_TipoCodBar.h"
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QToolButton>

namespace banking {

TF_Config_Boleto::TF_Config_Boleto(TF_TipoCodBar& tipo)
    : TF_DetailGrid2(&tipo)
    , m_tipo(tipo) {
    setObjectName(QStringLiteral("F_Config_Boleto"));
    auto* ds = new db::DataSource(this, tipo.Q_Config_Boleto);
    ds->setObjectName(QStringLiteral("DS_Config_Boleto"));
    SetupClient(static_cast<Ui::TF_Config_Boleto&>(*this));
    rdgTipo->setTitle(QStringLiteral(" Tipo "));
    rdgTipo->SetItems({QStringLiteral("Código Barra"), QStringLiteral("Linha Digitável")},
                      {QStringLiteral("0"), QStringLiteral("1")});
    rdgTipo->SetColumns(2);
    ui::BindDataControls(this);
    FirstTabField = DBEdit2;
    xelpa::SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
    ui::Connect(B_Campo, &QToolButton::clicked, this, [this] { B_CampoClick(); });
    ui::SetLookupButton(DBEdit2, B_Campo);
}

void TF_Config_Boleto::DBEdit2Exit() {
    db::DataSet& q = *m_tipo.Q_Config_Boleto;
    const QString nome = q.FieldByName(QStringLiteral("NOME_CAMPO")).AsString();
    if (nome.isEmpty())
        return;
    bool valido = false;
    try {
        // A core::Exception from the check leaves valido false, so a name that cannot be checked
        // gets the same message as an invalid one.
        valido = NomeCampoValido(nome);
    } catch (const core::Exception&) {
    }
    if (!valido) {
        ui::MessageDlg(QStringLiteral("Nome de Campo Inválido!"), ui::mtError, ui::mbOK);
        return;
    }
    db::Field& descricao = q.FieldByName(QStringLiteral("DESCRICAO"));
    // The name serves as description only on a new row whose description is blank: inserting VALOR
    // with no description stores VALOR in both fields, while an existing row keeps its blank one.
    if (q.State() == db::DataSetState::Insert && descricao.AsString().isEmpty())
        descricao.SetAsString(nome);
}

// Stores the picked name without checking it. The check and the default description are left to
// DBEdit2Exit, which is why the focus is put on DBEdit2 first: leaving that box runs it.
void TF_Config_Boleto::B_CampoClick() {
    DBEdit2->setFocus(Qt::OtherFocusReason);
    const QVariant nome =
        xelpa::PesquisaGlobal(QStringLiteral("SELECT nome_campo \"Nome do Campo\"\n"
                                             "  FROM xelpa_fin.v_campo_titulo_pagar_modalidade\n"
                                             " ORDER BY nome_campo"),
                              {}, 1, false);
    if (db::IsNull(nome))
        return;
    m_tipo.Q_Config_Boleto->FieldByName(QStringLiteral("NOME_CAMPO")).SetValue(nome);
}

} // namespace banking
