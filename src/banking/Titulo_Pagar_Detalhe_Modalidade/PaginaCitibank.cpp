// The Citibank page of the modality editor: its combo's writes (EscritasForma) and the branch of an
// administrative cheque; the sheet and panels shown are the layout's (LeiauteModalidade).

#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/LookupKey.h"

#include <QLayout>
#include <QToolButton>

namespace banking {

// Builds the Citibank page and connects its launch-form combo and branch field. A branch can be
// typed or picked from the search, and both ways end in mostraFilialCitibank, which reads the code
// back from the record and shows the matching name. The typed way gets there through the edit's
// exit handler, the search by a direct call.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPaginaCitibank() {
    auto* pagina = new QWidget(TabCitibank);
    Ui::PaginaCitibank::setupUi(pagina);
    TabCitibank->layout()->addWidget(pagina);
    preencheFormas(dbFormaLancamentoCtb, 745, false);
    rgTipoPessoaCtb->SetItems({QStringLiteral("Física"), QStringLiteral("Jurídica")},
                              {QStringLiteral("F"), QStringLiteral("J")});
    rgTipoPessoaCtb->SetColumns(2);
    DBEdit37->SetCharCase(ui::CharCase::UpperCase);
    ui::Connect(dbFormaLancamentoCtb, qOverload<int>(&QComboBox::activated), this,
                [this](int) { mudaFormaFixa(dbFormaLancamentoCtb, 745); });

    ui::SetLookupButton(dbeFilialCitiBank, psqFilialCitiBank);
    xelpa::SetOnExit(dbeFilialCitiBank, [this](QObject*) { mostraFilialCitibank(); });
    ui::Connect(psqFilialCitiBank, &QToolButton::clicked, this, [this] {
        dbeFilialCitiBank->setFocus(Qt::OtherFocusReason);
        const QVariant escolha = xelpa::PesquisaGlobal(SQL_FilialCitiBank, {}, 1, false);
        // A cancelled search, or a record that is not being edited, leaves the stored branch and
        // the shown name unchanged.
        if (db::IsNull(escolha) || !emEdicao())
            return;
        campo("CODIGO_FILIAL").SetAsString(escolha.toString());
        mostraFilialCitibank();
    });
}

void TF_Titulo_Pagar_Detalhe_Modalidade::mostraFilialCitibank() {
    // The branch's name from the branch list; an unknown branch shows none.
    const QString filial = campo("CODIGO_FILIAL").AsString().trimmed();
    // Starts empty, so a blank or unknown code clears the name of the previous branch.
    QString nome;
    if (!filial.isEmpty()) {
        // The search's own SQL is wrapped as a subquery, so name and search draw on the same list.
        // It must keep exposing the columns "Filial" and "Código". The code is bound as a
        // parameter, not joined into the text.
        auto q = xelpa::AbreConsulta(QStringLiteral("SELECT \"Filial\" FROM (") + SQL_FilialCitiBank +
                                         QStringLiteral(") f WHERE \"Código\" = :codigo_filial"),
                                     {{QStringLiteral("codigo_filial"), filial}});
        if (!q->IsEmpty())
            nome = q->Fields(0).AsString();
    }
    lblFilialCitiBank->setText(nome);
}

} // namespace banking
