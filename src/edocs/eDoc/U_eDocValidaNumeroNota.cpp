/*
 * Compares the typed number with v_numero_nota and hands over to the base class's OK only when
 * they are equal; every other path returns or throws before it. The caller must set v_numero_nota
 * first, as it starts at 0.
 */
#include "edocs/eDoc/U_eDocValidaNumeroNota.h"

#include "platform/core/Exception.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>

namespace edocs {

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(QWidget* parent)
    : TFilter5(parent) {
    setObjectName(QStringLiteral("F_eDocValidaNumeroNota"));
    SetupClient(static_cast<Ui::TF_eDocValidaNumeroNota&>(*this));
}

void TF_eDocValidaNumeroNota::SpeedButton2Click() {
    const QString digitado = Edit1->text();
    // Tested before the conversion, so an empty field gets its own message and the focus instead
    // of a conversion error.
    if (digitado.isEmpty()) {
        ui::MessageDlg(QStringLiteral("É necessário informar o número da Nota!"), ui::mtError, ui::mbOK);
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool ok = false;
    const double numero = text::StrToFloatBR(digitado, &ok);
    if (!ok)
        throw core::EConvertError(QLatin1Char('\'') + digitado + QStringLiteral("' não é um número válido"));
    // The comparison is exact, with no tolerance: with 1234 expected, 1235 is refused and the
    // message shows both numbers.
    if (numero != v_numero_nota) {
        ui::MessageDlg(
            QStringLiteral("O Número de Documento informado (") + digitado +
                QStringLiteral(") não corresponde com a Sequencia correta de Numeração das Notas (") +
                text::FloatToStrBR(v_numero_nota) + QStringLiteral("). Por favor, verifique!"),
            ui::mtError, ui::mbOK);
        return;
    }
    TFilter5::SpeedButton2Click();
}

} // namespace edocs
