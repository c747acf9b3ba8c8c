// The item editor: the differential rate (DIFAL) tab.
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "invoice_items/CalculoImpostoItem.h"
#include "invoice_items/DiferencialAliquota.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>

namespace invoice_items {

// Wires the differential-rate tab and keeps the differential fields of the item row in step with
// the rates they come from. notaDifal() gathers the header values, and the shared calculation
// functions receive them together with the item row. AtualizaDiferencialAliquota() stores the
// rate, then MarcaCreditoDiferencialAliquota() reads that stored rate to decide the credit flag,
// so the two must run in that order. Automatic recalculation is held back by difalEditavel(),
// while the button asks just for edit mode.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaDifal() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Difal::setupUi(tbDifal);
    ui::Connect(btnCalculoDifal, &QPushButton::clicked, this, [this] { btnCalculoDifalClick(); });
    xelpa::SetOnExit(edtDifaValorCombatePobreza, [this](QObject*) { pisCofinsSemIcmsDestacado(); });
}

// With the supplier's injunction the ICMS on the document leaves the PIS/COFINS bases.
void TF_Nota_Entrada_Detalhe_Item_Novo::pisCofinsSemIcmsDestacado() {
    // A null highlighted ICMS counts as 0, so an item without one keeps its PIS/COFINS figures
    // untouched.
    if (!emEdicao() || !liminarPisCofins() ||
        !(core::DecimalFromVariant(campo("VALOR_ICMS_DESTACADO_NFE")).value_or(core::Decimal()) > 0))
        return;
    Chaves k;
    // chavesLiberadas() drops the PIS or COFINS value whose release box is checked, so a typed
    // amount survives while the base is still recomputed.
    k.atualizaBasePisCofins = true;
    k.atualizaValorPis = k.atualizaValorCofins = true;
    verificaImpostos(chavesLiberadas(k));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaDifal() {}

// The tab opens on its destination base.
void TF_Nota_Entrada_Detalhe_Item_Novo::tbDifalShow() {
    foca(edtDifalBaseDestino);
}

NotaDifal TF_Nota_Entrada_Detalhe_Item_Novo::notaDifal() const {
    NotaDifal n;
    n.ufOrigem = cabecalhoCampo("UF_CLIENTE_FORNECEDOR").toString();
    n.ufDestino = cabecalhoCampo("UF_EMPRESA").toString();
    n.fornecedor = cabecalhoCampo("CODIGO_FORNECEDOR").toLongLong();
    n.categoria = cabecalhoCampo("SEQUENCIAL_CATEGORIA_ENTRADA").toLongLong();
    n.natureza = cabecalhoCampo("NATUREZA_ESTABELECIMENTO").toLongLong();
    n.enquadramento = cabecalhoCampo("ENQUADRAMENTO").toLongLong();
    n.dataEntrada = cabecalhoCampo("DATA_ENTRADA").toDateTime();
    n.solicitaBoletimOcorrencia = m_nota.solicita_boletim_ocorrencia() == 1;
    return n;
}

// The differential of a complete item of an open invoice, recomputed after its inputs changed.
void TF_Nota_Entrada_Detalhe_Item_Novo::recalculaDifal() {
    if (!difalEditavel())
        return;
    // One blank code among the four is enough to leave the stored differential as it is.
    for (const char* c : {"CODIGO_MATERIAL", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NATUREZA_OPERACAO",
                          "CODIGO_SITUACAO_TRIBUTARIA"})
        if (campo(c).toString().trimmed().isEmpty())
            return;
    CalculaDiferencialAliquotaItem(item(), notaDifal(), CKLIBERABASEDIF && CKLIBERABASEDIF->isChecked());
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::difalEditavel() const {
    // Just the first letter of the status counts: C, F, O or R closes the item to these changes,
    // while an empty status does not.
    const QString s = situacaoNota();
    return emEdicao() &&
           !(s.startsWith(u'C') || s.startsWith(u'F') || s.startsWith(u'O') || s.startsWith(u'R'));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::AtualizaDiferencialAliquota() {
    if (!difalEditavel())
        return;
    item()
        .FieldByName(QStringLiteral("DIFERENCIAL_ALIQUOTA"))
        .SetAsBCD(
            CalculaDiferencialAliquota(campo("ALIQUOTA_ICMS_INTERNO"), campo("ALIQUOTA_ESTADO_ORIGEM")));
    MarcaCreditoDiferencialAliquota();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::MarcaCreditoDiferencialAliquota() {
    if (!difalEditavel())
        return;
    const bool credita =
        MarcarAutoNotaEntradaDifal(cabecalhoCampo("CODIGO_EMPRESA")) &&
        core::DecimalFromVariant(campo("DIFERENCIAL_ALIQUOTA")).value_or(core::Decimal()) > 0;
    // Writes just when the flag would flip: with flag 1 and the rate fallen to 0, credita is
    // false, the two sides differ and the flag becomes 0. A null rate counts as 0 too.
    if ((campo("CREDITA_DIFERENCIAL_ALIQUOTA").toInt() == 1) == credita)
        return;
    // The "DIF (+)" box's click: the credit flag, then the stock unit cost.
    gravaCampo("CREDITA_DIFERENCIAL_ALIQUOTA", credita ? 1 : 0);
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnCalculoDifalClick() {
    if (!emEdicao())
        return;
    FonteDifalBanco fonte;
    const ResultadoDifal r = CalculaDifalItem(item(), notaDifal(), fonte);
    if (!r.mensagem.isEmpty())
        ui::MessageDlg(r.mensagem, ui::mtWarning, ui::mbOK);
    if (r.focaDestino && xelpa::PodeReceberFoco(edtDifalAliquotaDestino))
        edtDifalAliquotaDestino->setFocus(Qt::OtherFocusReason);
    // Runs after the calculation even when that returned a message.
    pisCofinsSemIcmsDestacado();
}

} // namespace invoice_items
