// The item editor: the IVA tab of companies of country 5860.
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ItemImpostosEdicao.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"

#include <QToolButton>

namespace invoice_items {

namespace {

// The IVA edits: the field each shows and the rule of its exit.
struct EditIva {
    const char* edit;
    const char* campo;
    EdicaoIva edicao;
};
constexpr EditIva kEditsIva[] = {
    {"DBEditRubro", "CODIGO_SITUACAO_TRIBUTARIA", EdicaoIva::Rubro},
    {"DBEditAliquotaIVA", "ICMS", EdicaoIva::Aliquota},
    {"DBEditBaseIVA", "BASE_CALCULO_ICMS", EdicaoIva::Base},
    {"DBEditImpostoIVA", "VALOR_ICMS_NFE", EdicaoIva::Imposto},
};

} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaIva() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Iva::setupUi(TabIVA);
    // The rubro is the ICMS code: its exit brings the description, the print observation and the
    // unit cost too.
    xelpa::SetOnEnter(DBEditRubro, [this] { sit_trib_Old = campo("CODIGO_SITUACAO_TRIBUTARIA").toString(); });
    xelpa::SetOnExit(DBEditRubro, [this, rubro = DBEditRubro](QObject*) {
        DBEditRubroExit();
        // An empty rubro keeps the focus.
        if (emEdicao() && rubro->text().trimmed().isEmpty())
            ui::Abort();
    });
    for (const EditIva& e : kEditsIva) {
        if (e.edicao == EdicaoIva::Rubro)
            continue;
        auto* edit = TabIVA->findChild<ui::DBEdit*>(QLatin1String(e.edit));
        const QString nome = QLatin1String(e.campo);
        const QString chave = QStringLiteral("IVA:") + nome;
        xelpa::SetOnEnter(
            edit, [this, nome, chave] { m_valorNaEntrada[chave] = item().FieldByName(nome).Value(); });
        const EdicaoIva edicao = e.edicao;
        xelpa::SetOnExit(edit, [this, nome, chave, edicao](QObject*) {
            if (!emEdicao())
                return;
            const QVariant agora = item().FieldByName(nome).Value();
            const bool mudou = agora.toString() != m_valorNaEntrada.value(chave).toString();
            m_valorNaEntrada[chave] = agora;
            const SaidaIva s = AvaliaSaidaIva(
                edicao, mudou, xelpa::PodeReceberFoco(findChild<QWidget*>(QStringLiteral("DBEditInciso"))));
            if (s.manual)
                gravaCampo("TRIBUTACAO_ALTERADA_MANUAL", 1);
            if (s.verifica)
                verificaImpostos(s.chaves);
        });
    }
    ui::Connect(B_Rubro, &QToolButton::clicked, this, [this, edit = DBEditRubro] {
        pesquisaCodigo(edit, PesquisaSituacaoIcms(), "CODIGO_SITUACAO_TRIBUTARIA",
                       [this] { DBEditRubroExit(); });
    });
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaIva() {}

// The rubro typed, or chosen by the product or a search: its description, the print observation,
// the taxes and the unit cost follow it.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditRubroExit() {
    if (!emEdicao())
        return;
    if (campo("CODIGO_SITUACAO_TRIBUTARIA").toString().trimmed().isEmpty()) {
        gravaCampo("DESCRICAO_SITUACAO_TRIBUTARIA", QVariant());
        return;
    }
    sit_trib_New = campo("CODIGO_SITUACAO_TRIBUTARIA").toString();
    const bool mudou = sit_trib_New != sit_trib_Old;
    gravaCampo("DESCRICAO_SITUACAO_TRIBUTARIA",
               xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(), sit_trib_New));
    V_CodigoTipoTributacao = TipoTributacaoIcms(sit_trib_New);
    auto* taxa = TabIVA->findChild<QWidget*>(QStringLiteral("DBEditAliquotaIVA"));
    observacaoAposCodigo(mudou, sit_trib_Old, taxa->isEnabled());
    const SaidaIva s = AvaliaSaidaIva(
        EdicaoIva::Rubro, mudou, xelpa::PodeReceberFoco(findChild<QWidget*>(QStringLiteral("DBEditInciso"))));
    if (s.manual)
        gravaCampo("TRIBUTACAO_ALTERADA_MANUAL", 1);
    // The item still holds the tax type of its previous code; computed by that type, a taxed rubro
    // would lose its rate, and the IVA edits the product locks could never give it back. A new
    // rubro is computed by its own type.
    if (mudou)
        gravaCampo("CODIGO_TIPO_TRIBUTACAO", V_CodigoTipoTributacao);
    if (s.verifica)
        verificaImpostos(s.chaves);
    Valor_Unitario();
    sit_trib_Old = sit_trib_New;
}

} // namespace invoice_items
