// The freight apportionment tab: the goods invoices that receive part of the freight of the
// invoice open in the editor.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/U_Nota_Entrada_Frete_Novo.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace xelpa {

namespace {

// Every apportionment row names a goods invoice of the supplier.
const QString kNotaRateioNaoEncontrada = QStringLiteral("Nota Entrada não encontrada para este Fornecedor!");

} // namespace

// Sets up the tab so that each new row gets its own key and the key of the open freight invoice,
// is checked just before it is posted, and reaches the table through one cached writer. The
// buttons and the grid menu share the same two click handlers.
void TF_Nota_Entrada_Detalhe_Novo::criaRateioFrete() {
    // The UPDATE leaves the key out of its SET list: a row keeps the key it got on insertion, and
    // UPDATE and DELETE both find the row by the :OLD_ key.
    Upd_Frete_Nota = escritorEmCache(
        *Q_Frete_Nota, "Upd_Frete_Nota", QStringLiteral(R"(
INSERT INTO XELPA_MAT.FRETE_NOTA_ENTRADA (SEQUENCIAL_FRETE_NOTA_ENTRADA, SEQUENCIAL_NOTA_FRETE, SEQUENCIAL_NOTA_ENTRADA)
VALUES (:SEQUENCIAL_FRETE_NOTA_ENTRADA, :SEQUENCIAL_NOTA_FRETE, :SEQUENCIAL_NOTA_ENTRADA))"),
        QStringLiteral(R"(
UPDATE XELPA_MAT.FRETE_NOTA_ENTRADA
   SET SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_FRETE, SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 WHERE SEQUENCIAL_FRETE_NOTA_ENTRADA = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA)"),
        QStringLiteral("DELETE FROM XELPA_MAT.FRETE_NOTA_ENTRADA WHERE SEQUENCIAL_FRETE_NOTA_ENTRADA = "
                       ":OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA"));
    Q_Frete_Nota->AfterInsert += [this](db::DataSet& q) {
        F(q, "SEQUENCIAL_FRETE_NOTA_ENTRADA")
            .SetAsChave(ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_FRETE_NOTA_ENTRADA")));
        // The same column name plays two roles. In the header, SEQUENCIAL_NOTA_ENTRADA is the
        // freight invoice and goes into SEQUENCIAL_NOTA_FRETE; in the row, it is the goods invoice
        // that shares the freight.
        F(q, "SEQUENCIAL_NOTA_FRETE").SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    };
    Q_Frete_Nota->BeforePost += [this](db::DataSet&) {
        Q_Frete_NotaBeforePost();
    };
    F_Nota_Entrada_Frete_Novo = new TF_Nota_Entrada_Frete_Novo(*this);

    ui::Connect(B_Adiciona_Nota, &QToolButton::clicked, this, [this] { B_Adiciona_NotaClick(); });
    ui::Connect(B_Exclui_Nota, &QToolButton::clicked, this, [this] { B_Exclui_NotaClick(); });
    PopupMenu6 = CriaMenuGrade(
        grd_FreteNota, "PopupMenu6",
        {{"Adiciona4", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), B_Adiciona_Nota},
         {"Exclui4", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), B_Exclui_Nota}});
}

// Checks the goods invoice by reading it from the database. A missing invoice stops the post,
// while a different entry date only needs the user's consent.
void TF_Nota_Entrada_Detalhe_Novo::Q_Frete_NotaBeforePost() {
    db::Query& q = *Q_Frete_Nota;
    auto nota =
        AbreConsulta(QStringLiteral("SELECT NOTA_ENTRADA, DATA_ENTRADA FROM XELPA_MAT.NOTA_ENTRADA "
                                    "WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                     {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), F(q, "SEQUENCIAL_NOTA_ENTRADA").Value()}});
    // A row with no invoice key also ends here, because a comparison with NULL matches no record.
    if (nota->IsEmpty()) {
        ui::MessageDlg(kNotaRateioNaoEncontrada, ui::mtWarning, ui::mbOK);
        F_Nota_Entrada_Frete_Novo->DBEdit2->setFocus(Qt::OtherFocusReason);
        core::Abort();
    }
    const QDateTime entrada = nota->FieldByName(QStringLiteral("DATA_ENTRADA")).AsDateTime();
    const QDateTime entradaFrete = campo("DATA_ENTRADA").toDateTime();
    if (entrada == entradaFrete)
        return;
    const QString data = QStringLiteral("dd/mm/yyyy");
    // Every answer but Yes aborts the post. With entries on 10/03 and 12/03 the user is asked;
    // with equal entry dates the method has already returned.
    if (ui::MessageDlg(
            QStringLiteral("A nota entrada ") + nota->FieldByName(QStringLiteral("NOTA_ENTRADA")).AsString() +
                QStringLiteral(" a qual irá fazer o rateio possui data entrada ") +
                text::FormatDateTime(data, entrada) + QStringLiteral(" diferente da nota do frete ") +
                text::FormatDateTime(data, entradaFrete) + QStringLiteral(", deseja prosseguir ?"),
            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        core::Abort();
}

void TF_Nota_Entrada_Detalhe_Novo::B_Adiciona_NotaClick() {
    // The enabled state is tested here too, so a call that does not come from a click on the
    // button obeys it as well.
    if (!B_Adiciona_Nota->isEnabled())
        return;
    // Must come before the header key is read below: that key is bound to the query and copied
    // into the new row.
    gravaCabecalhoAntesDeGerar();
    Q_Frete_Nota->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    F_Nota_Entrada_Frete_Novo->NovoRegistro(*Q_Frete_Nota);
    reabreDaNota(*Q_Frete_Nota);
}

void TF_Nota_Entrada_Detalhe_Novo::B_Exclui_NotaClick() {
    // Active is tested before IsEmpty, so a closed query is never asked for its rows.
    if (!B_Exclui_Nota->isEnabled() || !Q_Frete_Nota->Active() || Q_Frete_Nota->IsEmpty())
        return;
    F_Nota_Entrada_Frete_Novo->ExcluiRegistro(*Q_Frete_Nota);
}

} // namespace xelpa
