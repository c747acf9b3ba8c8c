/*
 * Asks for the destination bank of a copy and starts it. The caller sets the two source keys and
 * then calls MostraOrigem, which reads them; the destination comes from typing or from the search
 * button, and both ways end in edtBancoExit, which shows the bank's name. B_OKClick looks the code
 * up again and hands the source type and the destination to CopiaTipoCodBar, which does the
 * copying.
 */
#include "banking/Banco/U_Copia_Config_Boleto.h"

#include "banking/Banco/RegrasBanco.h"
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QIntValidator>
#include <QToolButton>

namespace banking {

TF_Copia_Config_Boleto::TF_Copia_Config_Boleto(QWidget* parent)
    : TFilter(parent) {
    setObjectName(QStringLiteral("F_Copia_Config_Boleto"));
    SetupClient(static_cast<Ui::TF_Copia_Config_Boleto&>(*this));
    // A whole bank code, no decimals.
    edtBanco->setValidator(new QIntValidator(0, 999999999, edtBanco));
    xelpa::SetOnExit(edtBanco, [this](QObject*) { edtBancoExit(); });
    ui::Connect(b_banco, &QToolButton::clicked, this, [this] { b_bancoClick(); });
    ui::SetLookupButton(edtBanco, b_banco);
}

void TF_Copia_Config_Boleto::MostraOrigem(const QString& nomeBanco, const QString& descricaoTipo) {
    L_BancoOrigem->setText(codigoBancoOrigem.texto() + QStringLiteral(" - ") + nomeBanco);
    L_TipoCodBarOrigem->setText(idTipoCodBarOrigem.texto() + QStringLiteral(" - ") + descricaoTipo);
}

void TF_Copia_Config_Boleto::b_bancoClick() {
    edtBanco->setFocus(Qt::OtherFocusReason);
    const QVariant codigo =
        xelpa::PesquisaGlobal(QStringLiteral("SELECT nome \"Nome\", codigo_banco \"Código\"\n"
                                             "  FROM xelpa_fin.banco\n"
                                             " WHERE UPPER(nome) LIKE :WordSearch\n"
                                             " ORDER BY nome"),
                              {}, 2, true);
    if (db::IsNull(codigo))
        return;
    edtBanco->setText(QString::number(codigo.toLongLong()));
    // Setting the text from code does not leave the box, so the name is refreshed by hand.
    edtBancoExit();
}

void TF_Copia_Config_Boleto::edtBancoExit() {
    // Text that is empty or no number gives 0, which clears the name without a lookup; an unknown
    // bank clears it too, and only B_OKClick complains.
    const qint64 codigo = edtBanco->text().toLongLong();
    L_BancoDestino->setText(codigo == 0 ? QString() : NomeDoBanco(codigo).value_or(QString()));
}

void TF_Copia_Config_Boleto::B_OKClick() {
    const QString texto = edtBanco->text();
    const qint64 destino = texto.toLongLong();
    // Empty text is tested apart because it converts to 0 and would pass as a bank numbered 0, if
    // there were one.
    if (texto.isEmpty() || !NomeDoBanco(destino)) {
        ui::MessageBox(QStringLiteral("Banco Destino informado (") + texto +
                           QStringLiteral(") não encontrado !\n") +
                           QStringLiteral("Informe um Banco válido!"),
                       kTituloAdvertencia, ui::MB_ICONWARNING | ui::MB_OK);
        edtBanco->setFocus(Qt::OtherFocusReason);
        return;
    }
    SetModalResult(QDialog::Accepted);
    try {
        CopiaTipoCodBar(idTipoCodBarOrigem.valor(), destino);
    } catch (const core::EAbort&) {
        // A silent cancellation goes on to the caller; this handler stands first so that the
        // general one below shows no message for it.
        throw;
    } catch (const core::Exception& e) {
        // The unit of work rolled back: neither the type nor any of its rows was copied.
        ui::MessageBox(QStringLiteral("Problemas ao Copiar Tipo. Processo Cancelado!\n\n") + e.Message(),
                       kTituloAdvertencia, ui::MB_ICONWARNING | ui::MB_OK);
    }
}

} // namespace banking
