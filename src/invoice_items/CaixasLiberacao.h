#pragma once
// The seven release boxes of computed tax values: while a box is checked its value is kept as
// typed and no recomputation overwrites it; a change of one of the value's inputs ends the release.
// Rules only: what a click on a box does to the item and which recomputation it asks for
// (CliqueCaixa), which boxes an input's change ends (CaixasAfetadas).

#include "invoice_items/CalculoImpostoItem.h"
#include "invoice_items/ItemImposto.h"
#include "invoice_items/ValidaTributacaoItem.h"

#include <optional>
#include <vector>

namespace invoice_items {

enum class CaixaLiberacao { BaseIcms, ValorIcms, Desoneracao, ValorIpi, ValorPis, ValorCofins, ValorIss };

struct RegraCaixa {
    CaixaLiberacao caixa;
    const char* nome;   // the box's objectName
    CampoItem campo;    // the field the box is bound to (1 released, 0 automatic)
    CampoItem valor;    // the value it releases
    const char* edit;   // the released value's edit
    Chaves aoDesmarcar; // what unchecking it by hand recomputes
};
const RegraCaixa& Regra(CaixaLiberacao c);
const std::vector<RegraCaixa>& RegrasCaixas();

// The boxes whose released value depends on `alterado`: an edit of that input unchecks them
// before it recomputes.
std::vector<CaixaLiberacao> CaixasAfetadas(CampoItem alterado);

// Which check a click applies to the boxes and edits, with messages off.
enum class ValidacaoCaixa { Nenhuma, Liberado, Icms, Ipi, PisCofins, Dependente };

struct CliqueCaixa {
    bool ignorado = true; // the item is not being edited: nothing happens
    std::vector<CaixaLiberacao> desmarcar;
    // The released edit after the click when no check decides it (Liberado or NaoLiberado).
    std::optional<EstadoControle> edit;
    ValidacaoCaixa validacao = ValidacaoCaixa::Nenhuma;
    bool foca = false;               // focus the released edit
    std::optional<Chaves> recalcula; // run verifica_situacao with these switches
    bool reavaliaRegras = false;     // re-evaluate the automatic entry taxes
};

// A box changed state (`marcada`); `pelaUsuario`: the box is the form's active control. For the
// PIS and COFINS boxes `marcadaOutra` is the other box's state (both fields are written); for the
// ICMS base box it is the ICMS value box's state.
CliqueCaixa ClicaCaixa(ItemImposto& item, CaixaLiberacao caixa, bool marcada, bool pelaUsuario,
                       bool marcadaOutra = false);

} // namespace invoice_items
