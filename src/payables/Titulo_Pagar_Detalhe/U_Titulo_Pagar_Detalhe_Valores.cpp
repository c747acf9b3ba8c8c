// The payable editor's money: the currency and its quotation, the value and its conversion, the
// fine, the interest and the discounts with their exclusions, and the net value.

#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace payables {

using core::Decimal;
using xelpa::BuscaConfig;
using xelpa::FocaControle;

namespace {

// A null amount counts as zero, so the handlers below can compare and multiply fields without
// testing for null first.
Decimal decimal(const db::Field& f) {
    return f.IsNull() ? Decimal() : f.AsBCD();
}

// A percentage of an amount, in cents.
Decimal percentual(const Decimal& taxa, const Decimal& valor) {
    // The rate is a percentage, not a fraction, and the result is rounded once, at the division:
    // 2.5 on 199.90 gives 499.75 / 100 = 4.9975, stored as 5.00.
    return Decimal::Div(taxa * valor, Decimal(100), 2, core::RoundingMode::HalfAwayFromZero);
}

// Halves move away from zero on both sides: 10.125 becomes 10.13 and -10.125 becomes -10.13.
Decimal centavos(const Decimal& d) {
    return d.Round(2, core::RoundingMode::HalfAwayFromZero);
}

} // namespace

void TF_Titulo_Pagar_Detalhe::mascaras() {
    // The amounts show the mask of the value (its currency's).
    const db::Field& valor = campo("VALOR");
    // DBEdit4Exit runs this again when the currency field is left in edit, so these amounts keep
    // following the mask of VALOR.
    for (const char* nome : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO",
                             "DESCONTO", "DESCONTO_DIARIO"})
        campo(nome).DisplayFormat = valor.DisplayFormat;
}

// ------------------------------------------------------------------ net value

Decimal TF_Titulo_Pagar_Detalhe::ValorLiquidoCalculado(const QDate& hoje) const {
    // Works on the payable's current field values for the given day and stores nothing;
    // Calcula_Valor_Liquido writes the result.
    return ValorLiquido(ValoresDoTitulo(titulo()), hoje);
}

// Last step of the exit handlers that touch an amount. It returns at once outside edit, so a
// handler may call it without testing the state itself.
void TF_Titulo_Pagar_Detalhe::Calcula_Valor_Liquido() {
    if (!editando())
        return;
    // The function runs over the row stored in the database, found by its key, so amounts typed
    // but not yet posted do not enter VALOR_ATUALIZADO.
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT /* PRG #4044 */ XELPA_FIN_PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, "
            "CAST(CURRENT_DATE AS timestamp)) AS VALOR_ATUALIZADO FROM XELPA_FIN.TITULO_PAGAR T "
            "WHERE T.SEQUENCIAL_TITULO_PAGAR = CAST(:SEQUENCIAL_TITULO_PAGAR AS numeric)"),
        {{QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), campo("SEQUENCIAL_TITULO_PAGAR").Value()}});
    // A payable with no stored row yet and a null function result both give zero here.
    campo("VALOR_ATUALIZADO")
        .SetAsBCD(q->IsEmpty() ? Decimal() : decimal(q->FieldByName(QStringLiteral("VALOR_ATUALIZADO"))));
    campo("VALOR_LIQUIDO").SetAsBCD(ValorLiquidoCalculado());
}

// ------------------------------------------------------------------ currency

Decimal TF_Titulo_Pagar_Detalhe::CotacaoIndiceHoje(const QVariant& indice) {
    auto q = xelpa::AbreConsulta(QStringLiteral("SELECT XELPA_FIN.VALOR_INDICE(CAST(:INDICE AS numeric), "
                                                "CAST(CURRENT_DATE AS timestamp)) AS VALOR"),
                                 {{QStringLiteral("INDICE"), indice}});
    const db::Field& v = q->FieldByName(QStringLiteral("VALOR"));
    // Without a quotation the rate is 1, which leaves a converted amount unchanged: 250.00 stays
    // 250.00.
    return q->IsEmpty() || v.IsNull() ? Decimal(1) : v.AsBCD();
}

QString TF_Titulo_Pagar_Detalhe::BuscaCifraMoeda(const QVariant& indice) {
    return xelpa::BuscaCampo(QStringLiteral("XELPA_FIN.INDICE"), QStringLiteral("CIFRA"),
                             QStringLiteral("CODIGO_INDICE"), {}, indice)
        .toString();
}

void TF_Titulo_Pagar_Detalhe::AtualizaFechamentoCambio() {
    bool visivel = false;
    try {
        const QVariant nacional = BuscaConfig(QStringLiteral("MOEDA_NACIONAL"));
        // Codes are compared as text. The panel needs a configured national currency and a payable
        // whose currency differs from it.
        visivel = !nacional.isNull() && campo("CODIGO_INDICE").AsString() != nacional.toString();
    } catch (const core::Exception&) {
        visivel = false;
    }
    pnlFechamentoCambio->setVisible(visivel);
    if (visivel)
        return;
    // A payable in the national currency has no exchange closing: cleared when it holds one.
    db::Field& data = campo("DATA_FECHAMENTO_CAMBIO");
    db::Field& valor = campo("VALOR_FECHAMENTO_CAMBIO");
    // A null date with a null or zero value means there is nothing to clear. Returning here,
    // before emEdicao, leaves such a payable untouched when the panel is merely refreshed.
    if (data.IsNull() && (valor.IsNull() || valor.AsBCD().IsZero()))
        return;
    emEdicao();
    data.Clear();
    valor.SetAsBCD(Decimal());
}

// The visibility of the quotation is refreshed on every call; calcula only decides whether its
// text is worked out again.
void TF_Titulo_Pagar_Detalhe::CotacaoDoDia(bool calcula) {
    const db::Field& indice = campo("CODIGO_INDICE");
    const QVariant nacional = BuscaConfig(QStringLiteral("MOEDA_NACIONAL"));
    const QVariant estrangeira = BuscaConfig(QStringLiteral("MOEDA_ESTRANGEIRA1"));
    const auto difere = [&indice](const QVariant& moeda) {
        // A currency missing from the configuration counts as different, so an unset parameter
        // does not by itself hide the quotation.
        return moeda.isNull() || indice.AsString() != moeda.toString();
    };
    const bool mostra = !indice.IsNull() && difere(nacional) && difere(estrangeira);
    // The text is written into a field of the payable, hence the test for edit. TRANSLATE turns
    // the decimal point into a comma, so a quotation of 5.125 is shown as 5,125 after the date.
    if (mostra && calcula && editando()) {
        auto q = xelpa::AbreConsulta(
            QStringLiteral(
                "SELECT TO_CHAR(CURRENT_DATE, 'DD/MM/YYYY') || ' - ' || TRANSLATE(TO_CHAR("
                "XELPA_FIN.VALOR_INDICE(CAST(:INDICE AS numeric), CAST(CURRENT_DATE AS timestamp)), "
                "'FM9990.000'), '.', ',') AS COTACAO"),
            {{QStringLiteral("INDICE"), indice.Value()}});
        campo("COTACAO_DIA").SetValue(q->FieldByName(QStringLiteral("COTACAO")).Value());
    }
    // The casts give the list a single element type; labels and data-bound texts are different
    // pointer types, and the loop could not deduce one from them.
    for (QWidget* w : {static_cast<QWidget*>(Label45), static_cast<QWidget*>(DBText28),
                       static_cast<QWidget*>(Label46), static_cast<QWidget*>(DBText32)})
        w->setVisible(mostra);
}

void TF_Titulo_Pagar_Detalhe::b_indiceClick() {
    FocaControle(DBEdit4);
    // DBEdit4Exit goes along with the choice because the description, the masks, the quotation and
    // the exchange closing are all brought up to date there.
    escolhe(
        xelpa::PesquisaGlobal(QStringLiteral("SELECT I.DESCRICAO \"Descricao\", I.CODIGO_INDICE \"Código\" "
                                             "FROM XELPA_FIN.INDICE I ORDER BY I.DESCRICAO"),
                              {}, 2, false),
        "CODIGO_INDICE", &TF_Titulo_Pagar_Detalhe::DBEdit4Exit);
}

void TF_Titulo_Pagar_Detalhe::DBEdit4Exit() {
    if (editando()) {
        if (DBEdit4->text().trimmed().isEmpty()) {
            // Leaving is allowed: the payable's post refuses a payable without a currency.
            ui::MessageDlg(QStringLiteral("Moeda Inválida"), ui::mtWarning, ui::mbOK);
            FocaControle(DBEdit4);
        } else {
            campo("DESCRICAO_INDICE")
                .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_FIN.INDICE"), QStringLiteral("DESCRICAO"),
                                            QStringLiteral("CODIGO_INDICE"), {},
                                            campo("CODIGO_INDICE").Value()));
        }
        mascaras();
    }
    // Both calls run outside edit too, since what is visible depends on the currency of the
    // payable shown.
    CotacaoDoDia(true);
    AtualizaFechamentoCambio();
}

// ------------------------------------------------------------------ value

void TF_Titulo_Pagar_Detalhe::DBEdit7Exit() {
    // The fine and the daily interest derive from VALOR, so they are redone first. Both handlers
    // end in Calcula_Valor_Liquido, which overwrites VALOR_ATUALIZADO from the stored row; the
    // assignments for a new payable must therefore come after them.
    dbMultaPercExit();
    dbMoraPercExit();
    if (titulo().State() != db::DataSetState::Insert)
        return;
    // A new payable: its value in the national currency at today's quotation, and the exchange
    // rate it carries (a contract's own, else the index on its emission date).
    const Decimal v = decimal(campo("VALOR"));
    const QVariant indice = campo("CODIGO_INDICE").Value();
    const Decimal r = CotacaoIndiceHoje(indice);
    // The parameter HOJE carries DATA_EMISSAO, so both results belong to the emission date, while
    // r above is today's quotation. With ORIGEM 'T' the VALOR_CAMBIO already in the payable is
    // kept.
    auto cotacao = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT CASE WHEN CAST(:ORIGEM AS varchar) = 'T' THEN CAST(:VALOR AS numeric) "
            "ELSE XELPA_FIN.VALOR_INDICE(CAST(:CODIGO_INDICE AS numeric), CAST(:HOJE AS timestamp)) END "
            "AS VALOR_CAMBIO, XELPA_FIN.VALOR_INDICE(CAST(:CODIGO_INDICE AS numeric), "
            "CAST(:HOJE AS timestamp)) AS COTACAO_HOJE"),
        {{QStringLiteral("ORIGEM"), campo("ORIGEM").AsString()},
         {QStringLiteral("VALOR"), campo("VALOR_CAMBIO").Value()},
         {QStringLiteral("CODIGO_INDICE"), indice},
         {QStringLiteral("HOJE"), campo("DATA_EMISSAO").Value()}});
    // For an index code other than 1, a value of 100.00 at 5.25 gives VALOR_TOTAL 100.00 and
    // VALOR_TITULO 525.00; for code 1 the two are swapped. VALOR_ATUALIZADO is the converted
    // amount and VALOR_ABERTO the typed one in both cases.
    const bool nacional = campo("CODIGO_INDICE").AsInteger() == 1;
    campo("VALOR_TOTAL").SetAsBCD(nacional ? centavos(v * r) : v);
    campo("VALOR_TITULO").SetAsBCD(nacional ? v : centavos(v * r));
    campo("VALOR_ATUALIZADO").SetAsBCD(centavos(v * r));
    campo("VALOR_ABERTO").SetAsBCD(v);
    campo("VALOR_CAMBIO").SetValue(cotacao->FieldByName(QStringLiteral("VALOR_CAMBIO")).Value());
    campo("COTACAO_HOJE").SetValue(cotacao->FieldByName(QStringLiteral("COTACAO_HOJE")).Value());
}

// ------------------------------------------------------------------ fine and interest

void TF_Titulo_Pagar_Detalhe::dbMultaPercExit() {
    const Decimal taxa = decimal(campo("JUROS_MULTA"));
    // A null or zero rate leaves MULTA alone, so a fine typed directly as an amount survives.
    if (taxa > Decimal() && editando())
        campo("MULTA").SetAsBCD(percentual(taxa, decimal(campo("VALOR"))));
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbMoraPercExit() {
    if (!editando())
        return;
    // The rate yields an amount per day: 0.1 on 1500.00 gives 1.50. DBEdit7Exit also comes through
    // here, so a new VALOR recalculates it.
    const Decimal taxa = decimal(campo("JUROS_MORA"));
    if (taxa > Decimal())
        campo("MORA_DIARIA").SetAsBCD(percentual(taxa, decimal(campo("VALOR"))));
    // A daily interest excludes a fixed interest value.
    if (!decimal(campo("MORA_DIARIA")).IsZero() && !decimal(campo("VALOR_JUROS")).IsZero())
        campo("VALOR_JUROS").SetAsBCD(Decimal());
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit12Exit() {
    if (!editando())
        return;
    // A fixed interest value excludes the daily interest.
    if (!decimal(campo("VALOR_JUROS")).IsZero() && !decimal(campo("MORA_DIARIA")).IsZero()) {
        campo("MORA_DIARIA").SetAsBCD(Decimal());
        // The rate has to go with the amount. If it stayed, the next dbMoraPercExit, also reached
        // by leaving the value, would rebuild MORA_DIARIA and clear the fixed interest just typed.
        campo("JUROS_MORA").SetAsBCD(Decimal());
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit9Exit() {
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbEdtTaxaBoletoExit() {
    if (editando() && !decimal(campo("TAXA_BOLETO")).IsZero())
        Calcula_Valor_Liquido();
}

// ------------------------------------------------------------------ discounts

void TF_Titulo_Pagar_Detalhe::VerificaDataDesconto() {
    const db::Field& vencimento = campo("DATA_VENCIMENTO");
    const db::Field& desconto = campo("DATA_DESCONTO");
    // Only the days are compared, so the time of day plays no part; a discount date equal to the
    // due date is accepted, and a missing date skips the check.
    if (vencimento.IsNull() || desconto.IsNull() ||
        vencimento.AsDateTime().date() >= desconto.AsDateTime().date())
        return;
    ui::MessageDlg(QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de "
                                  "Vencimento do Título!"),
                   ui::mtInformation, ui::mbOK);
    campo("DATA_DESCONTO").Clear();
    if (xelpa::PodeReceberFoco(DBDateEdit4))
        FocaControle(DBDateEdit4);
}

void TF_Titulo_Pagar_Detalhe::DBEdit8Exit() {
    // The check may clear DATA_DESCONTO, so it runs only while the payable is being edited.
    if (editando())
        VerificaDataDesconto();
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit16Exit() {
    // A daily discount excludes the discount up to a date.
    if (editando() && decimal(campo("DESCONTO_DIARIO")) > Decimal() &&
        decimal(campo("DESCONTO")) > Decimal()) {
        // The limit date belongs to this discount and is dropped with it.
        campo("DESCONTO").SetAsBCD(Decimal());
        campo("DATA_DESCONTO").Clear();
    }
    Calcula_Valor_Liquido();
}

// Writes fields without testing the state, so callers must be in edit. With a discount, the focus
// moves to foco: from the amount to DBComboBox1, and from there to DBDateEdit4.
void TF_Titulo_Pagar_Detalhe::aplicaDesconto(QWidget* foco) {
    // A discount up to a date takes its date (and its kind); without one the daily discount.
    const bool comDesconto = !decimal(campo("DESCONTO")).IsZero();
    // Enabled before any focus change, because Qt gives no keyboard focus to a disabled widget and
    // DBComboBox1Exit passes this very control as foco.
    DBDateEdit4->setEnabled(comDesconto);
    if (comDesconto) {
        FocaControle(foco);
        if (!decimal(campo("DESCONTO_DIARIO")).IsZero())
            campo("DESCONTO_DIARIO").SetAsBCD(Decimal());
    } else {
        campo("DATA_DESCONTO").Clear();
        FocaControle(DBEdit16);
    }
}

void TF_Titulo_Pagar_Detalhe::TessumDBCalcEdit4Exit() {
    if (editando()) {
        const bool comDesconto = !decimal(campo("DESCONTO")).IsZero();
        // The combo box must be enabled before aplicaDesconto sends the focus to it.
        DBComboBox1->setEnabled(comDesconto);
        xelpa::CorCampo(DBComboBox1, comDesconto);
        aplicaDesconto(DBComboBox1);
    }
    Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBComboBox1Exit() {
    if (editando())
        aplicaDesconto(DBDateEdit4);
    // Outside edit this does nothing; in edit it picks up the discount fields aplicaDesconto may
    // just have cleared.
    Calcula_Valor_Liquido();
}

} // namespace payables
