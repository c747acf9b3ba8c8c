// The item editor: the ICMS, ICMS ST, IPI, PIS/COFINS and ISS tabs, the fiscal operation code and the
// credits.
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/CaixasLiberacao.h"
#include "invoice_items/DiferencialAliquota.h"
#include "invoice_items/ItemImposto.h"
#include "invoice_items/ItemImpostosEdicao.h"
#include "invoice_items/RegraImpostoItem.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "invoice_items/U_MsgRegraNaoLocalizada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/PageControl.h"

#include <QEvent>
#include <QPushButton>
#include <QToolButton>
#include <memory>
#include <string_view>

namespace invoice_items {

using K = CaixaLiberacao;

namespace {

// The switches a tax edit turns on; the value switches are gated by their release boxes.
enum Chave : unsigned {
    // One bit per switch, so a set is written with |: Base | ValorImposto is 1 + 2 = 3. New
    // switches need an unused bit and a line in ChavesDe().
    Base = 1u << 0,
    ValorImposto = 1u << 1,
    BaseIpi = 1u << 2,
    ValorIpi = 1u << 3,
    BasePisCofins = 1u << 4,
    BaseIss = 1u << 5,
    ValorPis = 1u << 6,
    ValorCofins = 1u << 7,
    ValorIss = 1u << 8,
    ValorDesoneracao = 1u << 9,
};

// Turns a bit set into the named switches the tax computation takes; a non-zero masked bit becomes
// true. For BaseIpi | ValorIpi, 4 + 8 = 12, just the two IPI switches are set and the other eight
// are false.
Chaves ChavesDe(unsigned c) {
    Chaves k;
    k.atualizaBase = c & Base;
    k.atualizaValorImposto = c & ValorImposto;
    k.atualizaBaseIpi = c & BaseIpi;
    k.atualizaValorIpi = c & ValorIpi;
    k.atualizaBasePisCofins = c & BasePisCofins;
    k.atualizaBaseIss = c & BaseIss;
    k.atualizaValorPis = c & ValorPis;
    k.atualizaValorCofins = c & ValorCofins;
    k.atualizaValorIss = c & ValorIss;
    k.atualizaValorDesoneracao = c & ValorDesoneracao;
    return k;
}

} // namespace

// What else a tax edit's exit runs.
enum Passo : unsigned {
    ValorUnitarioAntes = 1u << 0,  // the stock unit cost first
    ValorUnitarioDepois = 1u << 1, // the stock unit cost last
    Desoneracao = 1u << 2,         // the desonerated ICMS, when the value changed
    DifalItem = 1u << 3,           // the item's differential base and value
    CamposDesoneracao = 1u << 4,   // the ICMS rate's "090" unlock and the desoneration controls
    SoSeMudou = 1u << 5,           // nothing at all unless the value changed
    AliquotaIcms = 1u << 6,        // the ICMS rate typed is the one a "090" item keeps
};

// One row of the table of value edits. The control name and the field name are both needed,
// because editDoCampo() tells controls of the same name apart by their field. The three sets
// separate what is recomputed whenever the exit runs through from what needs a changed value.
struct TF_Nota_Entrada_Detalhe_Item_Novo::SaidaImposto {
    const char* edit;
    const char* campo;
    std::initializer_list<CaixaLiberacao> caixas; // back to automatic when the value changed
    unsigned chaves;                              // recomputed on every exit
    unsigned chavesSeMudou;                       // recomputed only when the value changed
    unsigned passos;
};

// The five tabs are built first, because the wiring further down finds its controls by name and
// would get null for a control that does not exist yet. The wiring then adds the entry handlers
// that store a value and the exit handlers that compare with it.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbasImpostos() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Icms::setupUi(TabSheet10);
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_IcmsSt::setupUi(TSICMSST);
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Ipi::setupUi(TabSheet12);
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_PisCofins::setupUi(TabSheet13);
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Iss::setupUi(TabSheet14);
    ui::Connect(CKLIBERABASEDIF, &QAbstractButton::clicked, this, [this] { CKLIBERABASEDIFClick(); });
    // Computed values are released for typing only by their boxes.
    for (ui::DBEdit* e : {DBEdit44, DBEdit48, DBEdit56, DBEdit57, DBEdit60})
        e->SetReadOnly(true);
    ligaAbasImpostos();
    ligaCreditosObservacao();
    // The price-list boxes share the print observation's click.
    for (QCheckBox* pauta : {ckbBaseICMSPauta, ckbBaseICMSSTPauta})
        ui::Connect(pauta, &QAbstractButton::clicked, this, [this] { dbCheckImprimeObsLivrosClick(); });
    // The ICMS value typed: the ICMS on the document and PIS/COFINS follow it.
    xelpa::SetOnEnter(
        DBEdit44, [this] { m_valorNaEntrada[QStringLiteral("VALOR_ICMS_NFE")] = campo("VALOR_ICMS_NFE"); });
    // Compares with the value stored on entry, so passing through the edit leaves the document's
    // ICMS and PIS/COFINS alone.
    xelpa::SetOnExit(DBEdit44, [this](QObject*) {
        if (emEdicao() && mudouDesdeEntrada(QStringLiteral("VALOR_ICMS_NFE")))
            RecalculaPisCofinsIcmsDestacado();
    });
    // Both edits share one handler, which brings the ST value, the total and the unit cost up to
    // date.
    for (ui::DBEdit* e : {DbEdtValorSAproveitamentoICMSST, DbEdtValorAproveitamentoICMSST})
        xelpa::SetOnExit(e, [this](QObject*) { DbEdtValorSAproveitamentoICMSSTExit(); });
    // The withheld-ST format is typed: leaving it with a new format is choosing it.
    xelpa::SetOnEnter(DBLCBFormatoICMSST, [this] {
        m_valorNaEntrada[QStringLiteral("FORMATO_ICMS_ST_RETIDO")] = campo("FORMATO_ICMS_ST_RETIDO");
    });
    xelpa::SetOnExit(DBLCBFormatoICMSST, [this](QObject*) {
        if (emEdicao() && mudouDesdeEntrada(QStringLiteral("FORMATO_ICMS_ST_RETIDO")))
            DBLCBFormatoICMSSTCloseUp();
    });
}

// Registers the handlers on two routes: the focus events of the edits, and maps keyed by field
// name. The rule step uses the maps to run the same entry and exit work for a field it fills
// without moving the focus. The code edits get their own handlers here, while the value edits are
// driven by the table below.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaAbasImpostos() {
    auto* pai = this;
    auto edit = [pai](const char* nome) {
        return pai->findChild<ui::DBEdit*>(QLatin1String(nome));
    };
    auto botao = [pai](const char* nome) {
        return pai->findChild<QAbstractButton*>(QLatin1String(nome));
    };

    // The code edits remember the code on entry.
    ligaEntrada(DBEdit18, [this] { Cfop_Old = campo("CODIGO_NATUREZA_OPERACAO").toString(); });
    // The code on entry is what DBEdit20Exit() later compares with to see whether it changed.
    ligaEntrada(edit("DBEdit20"), [this] { sit_trib_Old = campo("CODIGO_SITUACAO_TRIBUTARIA").toString(); });
    ligaEntrada(edit("DBEdit38"), [this] { sitTribIPIOld = campo("SITUACAO_TRIBUTARIA_IPI").toString(); });
    ligaEntrada(edit("DBEdit51"),
                [this] { sit_trib_pis_cofins_old = campo("SITUACAO_TRIBUTARIA_PIS").toString(); });
    xelpa::SetOnExit(DBEdit18, [this](QObject*) { DBEdit18Exit(); });
    // Passing true marks the clerk leaving the edit, which lets an unchanged code skip the
    // recomputation. The map entries and the searches leave the argument to its default.
    xelpa::SetOnExit(edit("DBEdit20"), [this](QObject*) { DBEdit20Exit(true); });
    xelpa::SetOnExit(edit("DBEdit38"), [this](QObject*) { DBEdit38Exit(true); });
    xelpa::SetOnExit(edit("DBEdit51"), [this](QObject*) { DBEdit51Exit(true); });
    xelpa::SetOnExit(edit("DBEdit49"), [this](QObject*) { DBEdit49Exit(); });
    xelpa::SetOnExit(edit("DBEdit50"), [this](QObject*) { DBEdit50Exit(); });
    // The keys are upper-case field names, because EditorRegrasItem::roda() upper-cases the name
    // before it looks it up.
    m_saidasPorCampo[QStringLiteral("CODIGO_NATUREZA_OPERACAO")] = [this] {
        DBEdit18Exit();
    };
    m_saidasPorCampo[QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")] = [this] {
        DBEdit20Exit();
    };
    m_saidasPorCampo[QStringLiteral("SITUACAO_TRIBUTARIA_IPI")] = [this] {
        DBEdit38Exit();
    };
    m_saidasPorCampo[QStringLiteral("SITUACAO_TRIBUTARIA_PIS")] = [this] {
        DBEdit51Exit();
    };
    // The credit base and type a rule gives are checked against the CFOP as typed ones are.
    m_saidasPorCampo[QStringLiteral("CODIGO_BASE_CREDITO")] = [this] {
        DBEdit49Exit();
    };
    m_saidasPorCampo[QStringLiteral("CODIGO_TIPO_CREDITO")] = [this] {
        DBEdit50Exit();
    };

    // Searches.
    ui::Connect(botao("b_cfop"), &QAbstractButton::clicked, this, [this] {
        pesquisaCodigo(DBEdit18,
                       PesquisaCfop(cabecalhoCampo("EH_FRETE").toInt() == 1,
                                    cabecalhoCampo("UF_EMPRESA").toString(),
                                    cabecalhoCampo("UF_CLIENTE_FORNECEDOR").toString()),
                       "CODIGO_NATUREZA_OPERACAO", [this] { DBEdit18Exit(); });
    });
    ui::Connect(botao("b_STributaria"), &QAbstractButton::clicked, this, [this, edit] {
        pesquisaCodigo(edit("DBEdit20"), PesquisaSituacaoIcms(), "CODIGO_SITUACAO_TRIBUTARIA",
                       [this] { DBEdit20Exit(); });
    });
    ui::Connect(botao("SpeedButton11"), &QAbstractButton::clicked, this, [this, edit] {
        pesquisaCodigo(edit("DBEdit38"), PesquisaSituacaoIpi(), "SITUACAO_TRIBUTARIA_IPI",
                       [this] { DBEdit38Exit(); });
    });
    ui::Connect(botao("b_sit_pis_cofins"), &QAbstractButton::clicked, this, [this, edit] {
        // One code serves both taxes.
        pesquisaCodigo(edit("DBEdit51"), PesquisaSituacaoPisCofins(), "SITUACAO_TRIBUTARIA_PIS", [this] {
            // Copied before the exit handler runs, so both codes are already equal when the taxes
            // are recomputed.
            gravaCampo("SITUACAO_TRIBUTARIA_COFINS", campo("SITUACAO_TRIBUTARIA_PIS"));
            DBEdit51Exit();
        });
    });
    ui::Connect(botao("b_base_credito"), &QAbstractButton::clicked, this, [this, edit] {
        // The CFOP is read at the click, so the list offered fits the code the item has at that
        // moment.
        pesquisaCodigo(edit("DBEdit49"), PesquisaBaseCredito(campo("CODIGO_NATUREZA_OPERACAO")),
                       "CODIGO_BASE_CREDITO", [this] { DBEdit49Exit(); });
    });
    ui::Connect(botao("b_tipo_credito"), &QAbstractButton::clicked, this, [this, edit] {
        pesquisaCodigo(edit("DBEdit50"), PesquisaTipoCredito(campo("CODIGO_NATUREZA_OPERACAO")),
                       "CODIGO_TIPO_CREDITO", [this] { DBEdit50Exit(); });
    });
    ui::Connect(botao("btnVisualizaRegrasImpostos"), &QAbstractButton::clicked, this,
                [this] { btnVisualizaRegrasImpostosClick(); });

    // The value edits and what leaving each recomputes.
    static const SaidaImposto saidas[] = {
        {"DBEdit4",
         "ICMS",
         {K::ValorIcms},
         ValorImposto,
         0,
         ValorUnitarioAntes | CamposDesoneracao | AliquotaIcms},
        {"DBEdit16", "REDUCAO_ICMS", {K::ValorIcms}, Base | ValorImposto, 0, Desoneracao},
        {"DBEdit43",
         "BASE_CALCULO_ICMS",
         {K::ValorIcms, K::ValorPis, K::ValorCofins},
         ValorImposto,
         BasePisCofins | ValorPis | ValorCofins,
         DifalItem},
        {"edtIcmsDiferido", "ICMS_DIFERIDO", {}, ValorImposto, 0, 0},
        {"Edt_ValorIcmsDestacadoNfe",
         "VALOR_ICMS_DESTACADO_NFE",
         {},
         BasePisCofins | ValorPis | ValorCofins,
         0,
         SoSeMudou},
        {"Edt_AliquotaDesoneracao",
         "ALIQUOTA_DESONERACAO",
         {K::Desoneracao},
         ValorDesoneracao,
         0,
         Desoneracao},
        {"DBEdit5", "IPI", {K::ValorIpi}, ValorIpi, 0, ValorUnitarioDepois},
        {"DBEdit47", "BASE_CALCULO_IPI", {K::ValorIpi}, ValorIpi, 0, 0},
        {"DBEdit52", "BASE_CALCULO_PIS", {K::ValorPis, K::ValorCofins}, ValorPis | ValorCofins, 0, 0},
        {"Edt_BaseCalculoCofins", "BASE_CALCULO_COFINS", {K::ValorCofins}, ValorPis | ValorCofins, 0, 0},
        {"DBEdit53", "ALIQUOTA_PERCENTUAL_PIS", {K::ValorPis}, ValorPis, 0, ValorUnitarioDepois},
        {"DBEdit54", "ALIQUOTA_PERCENTUAL_COFINS", {K::ValorCofins}, ValorCofins, 0, ValorUnitarioDepois},
        {"DBEdit58", "BASE_CALCULO_ISS", {K::ValorIss}, ValorIss, 0, 0},
        {"DBEdit59", "ALIQUOTA_ISS", {K::ValorIss}, ValorIss, 0, 0},
    };
    // For example, when DBEdit43 changes, the ICMS, PIS and COFINS boxes go back to automatic and
    // the switches become 2 | 16 | 64 | 128 = 210: ICMS value, PIS/COFINS base, PIS and COFINS.
    // The differential is computed after that.
    for (const SaidaImposto& s : saidas)
        ligaSaidaImposto(s);
    // The differential group: a new internal or origin rate gives a new differential rate.
    for (const char* taxa : {"DBEdit37", "Edt_AliquotaEstadoOrigem"}) {
        // The string_view compares the text of the name; comparing the two char pointers would
        // test addresses.
        ui::DBEdit* e = editDoCampo(taxa, taxa == std::string_view("DBEdit37") ? "ALIQUOTA_ICMS_INTERNO"
                                                                               : "ALIQUOTA_ESTADO_ORIGEM");
        const QString nome = e->DataField();
        ligaEntrada(e, [this, nome] { m_valorNaEntrada[nome] = item().FieldByName(nome).Value(); });
        // The rate is refreshed before recalculaDifal(), so the base and value are worked out with
        // the new rate already in the row.
        xelpa::SetOnExit(e, [this, nome](QObject*) {
            if (!emEdicao() || !mudouDesdeEntrada(nome))
                return;
            AtualizaDiferencialAliquota();
            recalculaDifal();
        });
    }
    // The unit cost is computed before the credit flag is looked at. If the flag then flips,
    // MarcaCreditoDiferencialAliquota() computes the cost once more with the new flag.
    const auto saidaDiferencial = [this] {
        Valor_Unitario();
        MarcaCreditoDiferencialAliquota();
    };
    // Both recompute only a value the clerk changed.
    const QString diferencial = QStringLiteral("DIFERENCIAL_ALIQUOTA");
    const QString baseDiferencial = QStringLiteral("BASE_DIFERENCIAL_ALIQUOTA");
    for (const QString& nome : {diferencial, baseDiferencial})
        xelpa::SetOnEnter(
            editDoCampo(nome == diferencial ? "DBEdit45" : "DBEditBASEDIFERENCIAL", qPrintable(nome)),
            [this, nome] { m_valorNaEntrada[nome] = item().FieldByName(nome).Value(); });
    xelpa::SetOnExit(editDoCampo("DBEdit45", "DIFERENCIAL_ALIQUOTA"),
                     [this, diferencial, saidaDiferencial](QObject*) {
                         if (mudouDesdeEntrada(diferencial))
                             saidaDiferencial();
                     });
    // The rule step runs this work without the comparison, while the focus exit above needs a
    // changed value.
    m_saidasPorCampo[diferencial] = saidaDiferencial;
    xelpa::SetOnExit(editDoCampo("DBEditBASEDIFERENCIAL", "BASE_DIFERENCIAL_ALIQUOTA"),
                     [this, baseDiferencial](QObject*) {
                         if (!mudouDesdeEntrada(baseDiferencial))
                             return;
                         // A new base refreshes the stored rate first and then the item's
                         // differential, both of which are skipped when the invoice status does
                         // not allow them.
                         AtualizaDiferencialAliquota();
                         recalculaDifal();
                     });

    // The release boxes: a click by the user; a change by code runs the same handler from
    // reabreCaixas.
    for (const RegraCaixa& r : RegrasCaixas()) {
        auto* caixa = findChild<ui::DBCheckBox*>(QLatin1String(r.nome));
        // Copied out of the loop's rule so that the click handler keeps its own value.
        const CaixaLiberacao c = r.caixa;
        ui::Connect(caixa, &QAbstractButton::clicked, this, [this, c] { chkLiberadoICMSClick(c, true); });
    }
}

// Finds an edit below GroupBox1 by object name and bound field, ignoring case in the field name.
// Returns null when no control matches both, so a caller that cannot be sure of the pair has to
// test the result.
ui::DBEdit* TF_Nota_Entrada_Detalhe_Item_Novo::editDoCampo(const char* nome, const char* campo) const {
    // Two controls of the form share some names (the total and the ICMS reduction): the field decides.
    for (ui::DBEdit* e : GroupBox1->findChildren<ui::DBEdit*>(QLatin1String(nome)))
        if (e->DataField().compare(QLatin1String(campo), Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Stores one entry action twice, for the focus event and for the rule step, so both remember the
// same starting value. The edit must exist, and its field name is upper-cased to match the lookup.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEntrada(ui::DBEdit* e, const std::function<void()>& entrada) {
    xelpa::SetOnEnter(e, entrada);
    // The rule step enters an edit by its field.
    m_entradasPorCampo[e->DataField().toUpper()] = entrada;
}

// Tells whether a field differs from its value on entry and at once makes the present value the
// new reference. A second call without a further edit therefore returns false, so callers ask once
// and keep the answer.
bool TF_Nota_Entrada_Detalhe_Item_Novo::mudouDesdeEntrada(const QString& campoNome) {
    const QVariant agora = item().FieldByName(campoNome).Value();
    const QVariant antes = m_valorNaEntrada.value(campoNome);
    m_valorNaEntrada[campoNome] = agora;
    // Numbers compare as numbers, an emptied value counting as 0.
    const std::optional<core::Decimal> a = core::DecimalFromVariant(agora),
                                       b = core::DecimalFromVariant(antes);
    // The numeric comparison is used when both sides are numbers or null: null against 0 is no
    // change, and 10 against 10.00 is none either. If one side is other text, the strings are
    // compared.
    if ((a || db::IsNull(agora)) && (b || db::IsNull(antes)))
        return a.value_or(core::Decimal()) != b.value_or(core::Decimal());
    return agora.toString() != antes.toString();
}

// Connects one table row to its edit. The work is held in one function object, used by the focus
// event and by the rule step, and a row whose edit is not on the form is skipped.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaSaidaImposto(const SaidaImposto& s) {
    ui::DBEdit* e = editDoCampo(s.edit, s.campo);
    if (!e)
        return;
    const QString campoNome = QLatin1String(s.campo);
    // The closure copies `s`, but copying an initializer_list does not copy its elements. The
    // table of rows must therefore stay static, or `caixas` would point at storage that is gone
    // when the edit is left.
    ligaEntrada(e, [this, s, campoNome] {
        m_valorNaEntrada[campoNome] = item().FieldByName(campoNome).Value();
        if (s.passos & AliquotaIcms)
            aliq_Old = item().FieldByName(campoNome).AsBCD();
    });
    // `doUsuario`: the clerk left the edit; a value left as it was then recomputes nothing, so
    // tabbing through an item writes nothing. The rule step runs every step it asks for.
    auto saida = [this, s, campoNome](bool doUsuario) {
        if (!emEdicao())
            return;
        // Recorded before the change test, so the typed rate is known to later computations even
        // when this exit recomputes nothing.
        if (s.passos & AliquotaIcms)
            aliq_New = item().FieldByName(campoNome).AsBCD();
        // Asked once and kept, because the call resets the reference value.
        const bool mudou = mudouDesdeEntrada(campoNome);
        // An unchanged value stops the clerk's exit. It does not stop the rule step, except for a
        // row marked SoSeMudou, such as the highlighted ICMS.
        if (!mudou && (doUsuario || (s.passos & SoSeMudou)))
            return;
        if (s.passos & ValorUnitarioAntes)
            Valor_Unitario();
        // The boxes must be reopened before the switches are filtered: chavesLiberadas() would
        // otherwise drop the very amount that has to follow the new value.
        if (mudou)
            reabreCaixas(s.caixas);
        verificaImpostos(chavesLiberadas(ChavesDe(s.chaves | (mudou ? s.chavesSeMudou : 0u))));
        if (s.passos & CamposDesoneracao) {
            habilitaIcmsEspecial();
            habilitaCamposDesoneracao();
        }
        // Comes after the taxes because the relief calculation reads the ICMS base from the row.
        if (mudou && (s.passos & Desoneracao))
            calculaDesoneracao();
        // Edit mode is tested again, as several steps have run since the first test.
        if ((s.passos & DifalItem) && emEdicao())
            CalculaDiferencialAliquotaItem(item(), notaDifal(),
                                           CKLIBERABASEDIF && CKLIBERABASEDIF->isChecked());
        if (s.passos & ValorUnitarioDepois)
            Valor_Unitario();
    };
    xelpa::SetOnExit(e, [saida](QObject*) { saida(true); });
    m_saidasPorCampo[campoNome] = [saida] {
        saida(false);
    };
}

// Reads the release state from the row, not from the check box. A missing field, a null or a value
// other than 1 counts as not released.
bool TF_Nota_Entrada_Detalhe_Item_Novo::liberado(CaixaLiberacao caixa) const {
    const db::Field* f = item().FindField(NomeCampo(Regra(caixa).campo));
    return f && f->Value().toInt() == 1;
}

// Removes the switches whose result the clerk has released for typing. With PIS released, a
// request for base, PIS and COFINS keeps the base and COFINS and loses PIS. The IPI, PIS/COFINS
// and ISS bases have no box here and pass through as asked.
Chaves TF_Nota_Entrada_Detalhe_Item_Novo::chavesLiberadas(Chaves k) const {
    k.atualizaBase = k.atualizaBase && !liberado(K::BaseIcms);
    k.atualizaValorImposto = k.atualizaValorImposto && !liberado(K::ValorIcms);
    k.atualizaValorIpi = k.atualizaValorIpi && !liberado(K::ValorIpi);
    k.atualizaValorPis = k.atualizaValorPis && !liberado(K::ValorPis);
    k.atualizaValorCofins = k.atualizaValorCofins && !liberado(K::ValorCofins);
    k.atualizaValorIss = k.atualizaValorIss && !liberado(K::ValorIss);
    k.atualizaValorDesoneracao = k.atualizaValorDesoneracao && !liberado(K::Desoneracao);
    return k;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::reabreCaixas(std::initializer_list<CaixaLiberacao> caixas) {
    // Only a box that was checked changes: its handler runs as for a change made by code.
    for (CaixaLiberacao c : caixas)
        if (liberado(c)) {
            // The field goes to 0 before the handler runs, since the handler takes the box's state
            // from the field.
            item().FieldByName(NomeCampo(Regra(c).campo)).SetValue(0);
            chkLiberadoICMSClick(c, false);
        }
}

// Returns null when the form has no box with the rule's name; the click code tests for that.
ui::DBCheckBox* TF_Nota_Entrada_Detalhe_Item_Novo::caixaDe(CaixaLiberacao c) const {
    return findChild<ui::DBCheckBox*>(QLatin1String(Regra(c).nome));
}

// The edit is the one bound to the amount the box releases, found through the rule's control name
// and value field.
ui::DBEdit* TF_Nota_Entrada_Detalhe_Item_Novo::editDe(CaixaLiberacao c) const {
    const RegraCaixa& r = Regra(c);
    return editDoCampo(r.edit, qPrintable(NomeCampo(r.valor)));
}

namespace {

// A copy of the item's row: what runs on it changes nothing of the item.
std::unique_ptr<ItemMemoria> CopiaDoItem(db::DataSet& linha) {
    // Copies the item fields one by one and also the edit state, so code that asks whether the
    // item is being edited gets the same answer from the copy.
    ItemDataSet origem(linha);
    auto copia = std::make_unique<ItemMemoria>();
    for (int i = 0; i < kCamposItem; ++i)
        copia->Grava(CampoItem(i), origem.Valor(CampoItem(i)));
    copia->SetEmEdicao(origem.EmEdicao());
    return copia;
}

} // namespace

// Gives the state of the box that matters to this one. PIS and COFINS look at each other, while
// the ICMS base looks at the ICMS value but not the other way round.
bool TF_Nota_Entrada_Detalhe_Item_Novo::outraCaixaMarcada(CaixaLiberacao caixa) const {
    switch (caixa) {
    case K::ValorPis:
        return liberado(K::ValorCofins);
    case K::ValorCofins:
        return liberado(K::ValorPis);
    case K::BaseIcms:
        return liberado(K::ValorIcms);
    default:
        return false;
    }
}

// Handles a release box in two stages: ClicaCaixa() decides what the new state means, and
// aplicaClique() carries that out on the form and the item. `pelaUsuario` separates a real click
// from a box unchecked by code.
void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberadoICMSClick(CaixaLiberacao caixa, bool pelaUsuario) {
    if (!caixaDe(caixa))
        return;
    // The box shows the field: the state is read from the item, as the box writes it.
    ItemDataSet it(item());
    aplicaClique(caixa, ClicaCaixa(it, caixa, liberado(caixa), pelaUsuario, outraCaixaMarcada(caixa)), false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraCaixas() {
    // Each box gives its edit the look of its stored state; its click runs on a copy of the row and
    // neither writes nor recomputes.
    for (const RegraCaixa& regra : RegrasCaixas()) {
        if (!caixaDe(regra.caixa))
            continue;
        // A new copy for each box keeps what one simulated click writes from influencing the next.
        // The released state itself still comes from the real item.
        const auto copia = CopiaDoItem(item());
        aplicaClique(
            regra.caixa,
            ClicaCaixa(*copia, regra.caixa, liberado(regra.caixa), false, outraCaixaMarcada(regra.caixa)),
            true);
    }
    // The differential base is typed only while its box is checked.
    if (emEdicao())
        HabilitaCampoLiberado(editDoCampo("DBEditBASEDIFERENCIAL", "BASE_DIFERENCIAL_ALIQUOTA"),
                              qobject_cast<ui::DBCheckBox*>(CKLIBERABASEDIF));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::CKLIBERABASEDIFClick() {
    if (!emEdicao())
        return;
    // Back to automatic: the differential base is computed again.
    ui::DBEdit* base = editDoCampo("DBEditBASEDIFERENCIAL", "BASE_DIFERENCIAL_ALIQUOTA");
    // The base is recomputed just when its edit can take the focus, and before the edit's state is
    // updated below.
    if (!CKLIBERABASEDIF->isChecked() && xelpa::PodeReceberFoco(base))
        CalculaDiferencialAliquotaItem(item(), notaDifal(), false);
    HabilitaCampoLiberado(base, qobject_cast<ui::DBCheckBox*>(CKLIBERABASEDIF));
}

// Carries out the decision about a box: unchecks the boxes it excludes, sets its edit, and runs
// the check of the tax code. With `soEstados` it stops there, so showing an item moves no focus
// and recomputes nothing; otherwise focus, taxes and rules follow.
void TF_Nota_Entrada_Detalhe_Item_Novo::aplicaClique(CaixaLiberacao caixa, const CliqueCaixa& c,
                                                     bool soEstados) {
    ui::DBCheckBox* box = caixaDe(caixa);
    if (c.ignorado || !box)
        return;
    // Wraps a single state in a validation result, so the edit is changed by the same Aplica()
    // that serves the validators. The other two control slots stay null.
    const auto estadoDoEdit = [](ui::DBEdit* e, EstadoControle estado) {
        ResultadoValidacao r;
        r.pedidos.push_back({Controle::Valor, estado});
        Aplica(r, {nullptr, e, nullptr});
    };
    // The box itself can be in the list and is skipped, or its own click would undo it.
    for (CaixaLiberacao k : c.desmarcar) {
        if (k == caixa)
            continue;
        // A checked box is unchecked in the row and its handler runs with `pelaUsuario` false. An
        // unchecked one, or a display-only pass, just has its edit locked.
        if (liberado(k) && !soEstados) {
            // Unchecked by code: its own handler runs, recomputing nothing.
            item().FieldByName(NomeCampo(Regra(k).campo)).SetValue(0);
            chkLiberadoICMSClick(k, false);
        } else {
            estadoDoEdit(editDe(k), EstadoControle::NaoLiberado);
        }
    }
    ui::DBEdit* edit = editDe(caixa);
    if (c.edit)
        estadoDoEdit(edit, *c.edit);
    const auto editPor = [this](const char* nome, const char* campo) {
        return editDoCampo(nome, campo);
    };
    // In the ICMS, IPI and PIS/COFINS cases `soEstados` is passed on as `silencioso`, so showing
    // an item raises no messages from the checks.
    switch (c.validacao) {
    case ValidacaoCaixa::Nenhuma:
        break;
    case ValidacaoCaixa::Liberado:
        HabilitaCampoLiberado(edit, box);
        break;
    case ValidacaoCaixa::Icms:
        // Read-only is lifted before the check, which then has the last word on what the tax code
        // allows.
        ui::SetFieldReadOnly(edit, false);
        validaIcms(soEstados);
        break;
    case ValidacaoCaixa::Ipi:
        // Here the edit opened is the IPI rate, not the released amount.
        ui::SetFieldReadOnly(editPor("DBEdit5", "IPI"), false);
        validaIpi(soEstados);
        break;
    case ValidacaoCaixa::PisCofins:
        validaPisCofins(soEstados);
        break;
    case ValidacaoCaixa::Dependente:
        HabilitaCampoDependente(editPor("DBEdit58", "BASE_CALCULO_ISS"), editPor("DBEdit59", "ALIQUOTA_ISS"),
                                edit, box);
        break;
    }
    // From here on the steps act on the item or the focus, so the display pass ends.
    if (soEstados)
        return;
    if (c.foca && liberado(caixa))
        foca(edit);
    // These switches come ready from ClicaCaixa() and are used as given, without passing through
    // chavesLiberadas().
    if (c.recalcula)
        verificaImpostos(*c.recalcula);
    // Last, so that the automatic entry rules can lock again what the steps above opened.
    if (c.reavaliaRegras)
        verificaRegraImposto();
}

// Copies the editor's working members into the structure the tax computation takes.
// calculaImpostos() adds the flags that depend on the current row and writes the results back
// afterwards.
EstadoEditor TF_Nota_Entrada_Detalhe_Item_Novo::estadoEditor() const {
    EstadoEditor estado;
    estado.impostoEntradaAutomatico = vImpostoEntradaAutomatico;
    estado.cteDifal = V_CteDifal;
    estado.aliqNew = aliq_New;
    estado.vCodigoTipoTributacao = V_CodigoTipoTributacao;
    estado.sitTribOld = sit_trib_Old;
    estado.sitTribNew = sit_trib_New;
    estado.sitTribPisCofinsOld = sit_trib_pis_cofins_old;
    estado.sitTribPisCofinsNew = sit_trib_pis_cofins_new;
    estado.sitTribIpiOld = sitTribIPIOld;
    estado.sitTribIpiNew = sitTribIPINew;
    estado.vDiferimento = V_Diferimento;
    estado.vCodigoTipoReducao = V_CodigoTipoReducao;
    estado.vCodigoSituacaoTributaria = V_CodigoSituacaoTributaria;
    return estado;
}

// Takes back four of the values. The old and new tax codes are restored by calculaImpostos()
// itself, so a caller that uses this method alone does not touch them.
void TF_Nota_Entrada_Detalhe_Item_Novo::guardaEstado(const EstadoEditor& estado) {
    V_CodigoTipoTributacao = estado.vCodigoTipoTributacao;
    V_Diferimento = estado.vDiferimento;
    V_CodigoTipoReducao = estado.vCodigoTipoReducao;
    V_CodigoSituacaoTributaria = estado.vCodigoSituacaoTributaria;
}

// Runs the tax computation on the given row, which is the real item for verificaImpostos() and a
// copy for estadosDoCalculo(). It gathers header, category and editor state, and leaves the screen
// to the caller. The editor's working members are updated in both cases, so even a run on a copy
// refreshes the taxation and reduction types used elsewhere.
ResultadoVerificacao TF_Nota_Entrada_Detalhe_Item_Novo::calculaImpostos(ItemImposto& it,
                                                                        const Chaves& chaves) {
    NotaItem nota;
    nota.situacao = situacaoNota();
    nota.situacaoEditor = nota.situacao;
    // A null or non-numeric header value counts as 0.
    auto decimal = [this](const char* c) {
        return core::DecimalFromVariant(cabecalhoCampo(c)).value_or(core::Decimal());
    };
    nota.descontos = decimal("DESCONTOS");
    nota.totalProdutos = decimal("TOTAL_PRODUTOS");
    nota.valorServico = decimal("VALOR_SERVICO");
    nota.despesasAcessorias = decimal("DESPESAS_ACESSORIAS");
    nota.creditoCiap = cabecalhoCampo("CREDITO_CIAP").toInt();
    nota.codigoFornecedor = cabecalhoCampo("CODIGO_FORNECEDOR");
    nota.codigoEmpresa = cabecalhoCampo("CODIGO_EMPRESA");
    nota.descontoHabilitado = m_nota.DescontoCabecalhoHabilitado();
    CategoriaItem categoria;
    // Without an open category row, these category settings keep the defaults of their structures.
    if (Q_Categoria->Active() && !Q_Categoria->IsEmpty()) {
        nota.categoriaNotaComplemento =
            Q_Categoria->FieldByName(QStringLiteral("NOTA_COMPLEMENTO")).AsInteger();
        categoria.notaTransferenciaIcms =
            Q_Categoria->FieldByName(QStringLiteral("NOTA_TRANSFERENCIA_ICMS")).AsInteger();
        categoria.possuiRegimeEspecial =
            Q_Categoria->FieldByName(QStringLiteral("POSSUI_REGIME_ESPECIAL")).AsInteger();
    }
    categoria.creditaIcms = V_Categoria_CreditaICMS;
    categoria.creditaIpi = V_Categoria_CreditaIPI;

    EstadoEditor estado = estadoEditor();
    estado.executaVerificaSituacao = executaVerificaSituacao;
    estado.naoConsideraDesconto = campo("NAO_CONSIDERA_DESCONTO").toInt() == 1;
    // The computation is told about released PIS and COFINS separately from the switches, because
    // the state is taken from the item row and not from `chaves`.
    estado.liberadoPis = liberado(K::ValorPis);
    estado.liberadoCofins = liberado(K::ValorCofins);

    FonteFiscalBanco fonte;
    const ResultadoVerificacao r =
        verifica_situacao(it, CodigosDoItem(it), chaves, nota, categoria, estado, fonte);

    // The computation may change the codes it was given, so old and new are both copied back,
    // whether or not it reported that it ran.
    sit_trib_Old = estado.sitTribOld;
    sit_trib_New = estado.sitTribNew;
    sit_trib_pis_cofins_old = estado.sitTribPisCofinsOld;
    sit_trib_pis_cofins_new = estado.sitTribPisCofinsNew;
    sitTribIPIOld = estado.sitTribIpiOld;
    sitTribIPINew = estado.sitTribIpiNew;
    guardaEstado(estado);
    return r;
}

// Computes the taxes on the real row and then shows the outcome: control states and message first,
// credit flags next, differential last. Callers narrow the switches with chavesLiberadas() when
// released amounts must be kept.
void TF_Nota_Entrada_Detalhe_Item_Novo::verificaImpostos(const Chaves& chaves) {
    ItemDataSet it(item());
    const ResultadoVerificacao r = calculaImpostos(it, chaves);
    if (!r.executou)
        return;
    // The tax tabs hold every control the computation names.
    AplicaTela(r, GroupBox1);
    // Credits are optional in the result. When the computation gives none, the flags stored in the
    // row stay as they are.
    if (r.creditos) {
        const std::pair<const char*, bool> creditos[] = {{"CREDITA_ICMS", r.creditos->icms},
                                                         {"CREDITA_ICMS_ST", r.creditos->icmsSt},
                                                         {"CREDITA_IPI", r.creditos->ipi},
                                                         {"CREDITA_PIS", r.creditos->pis},
                                                         {"CREDITA_COFINS", r.creditos->cofins}};
        for (const auto& [nome, marca] : creditos)
            gravaCampo(nome, marca ? 1 : 0);
    }
    // Runs last, when the new tax amounts and credits are already in the row.
    if (r.calculaDifal)
        CalculaDiferencialAliquotaItem(item(), notaDifal(), CKLIBERABASEDIF && CKLIBERABASEDIF->isChecked());
}

// Takes edit states from a computation without storing its amounts. Empty switches are passed, and
// the copy of the row lives just until the call returns, which is enough because the result is
// held separately.
void TF_Nota_Entrada_Detalhe_Item_Novo::estadosDoCalculo() {
    // The computation runs on a copy of the row: only the states of the edits are taken, so an
    // untouched item stays as it was stored.
    ResultadoVerificacao r = calculaImpostos(*CopiaDoItem(item()), Chaves{});
    if (!r.executou)
        return;
    // Removed so that merely showing an item does not open a message.
    r.mensagem.clear();
    AplicaTela(r, GroupBox1);
}

// Opens a code search and treats the choice like a typed code. The value is written before `saida`
// runs, because the exit handlers read the code from the row. A null choice, or a form not in edit
// mode, changes nothing.
void TF_Nota_Entrada_Detalhe_Item_Novo::pesquisaCodigo(QWidget* edit, const Pesquisa& pesquisa,
                                                       const char* nomeCampo,
                                                       const std::function<void()>& saida) {
    foca(edit);
    const QVariant codigo = xelpa::PesquisaGlobal2(this, pesquisa.sql, pesquisa.valores, pesquisa.resultado,
                                                   pesquisa.campoPadrao);
    if (codigo.isNull() || !emEdicao())
        return;
    gravaCampo(nomeCampo, codigo);
    saida();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::verificaRegraImposto() {
    // Whether the automatic entry tax rules apply to this invoice.
    const DecisaoRegraImposto regra = VerificaRegraImpostoItem(cabecalhoCampo("SEQUENCIAL_CATEGORIA_ENTRADA"),
                                                               cabecalhoCampo("DATA_ENTRADA").toDate());
    // This flag steers the rest of the editor: it makes aplicaRegrasImpostoProduto() act and keeps
    // the ICMS rate locked for "090" items.
    vImpostoEntradaAutomatico = regra.aplica;
    // An invalid start date is kept as a null variant, so "no date" can be told from a real one.
    vDataImpostoEntradaAutomatico = regra.inicio.isValid() ? QVariant(regra.inicio) : QVariant();
    btnVisualizaRegrasImpostos->setVisible(regra.mostraBotao);
    if (regra.aplica)
        BloqueiaCamposRegraImposto(this);
}

// Prepares the tax tabs for the item being shown. Order matters: the rule flag and V_CteDifal are
// set first, because the differential tab and the edit states below depend on them, and
// mostraEstadosImpostos() comes last.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbasImpostos() {
    verificaRegraImposto();
    vHabilitaCheck = false;
    V_CteDifal = CteCalculaDifal(cabecalhoCampo("CODIGO_MODELO_DOCUMENTO").toString(),
                                 cabecalhoCampo("SEQUENCIAL_NOTA_ENTRADA"));
    HabilitaIcmsDestacadoNfe(Edt_ValorIcmsDestacadoNfe, situacaoNota(), V_CodigoTipoTributacao);
    // Old and new CFOP start equal, so the item does not begin with a pending change of code.
    Cfop_Old = campo("CODIGO_NATUREZA_OPERACAO").toString();
    CFOP_new = Cfop_Old;
    habilitaAbaDifal();
    // Bases from a price list are offered only where the category asks for occurrence reports.
    for (const char* pauta : {"ckbBaseICMSPauta", "ckbBaseICMSSTPauta"})
        findChild<QWidget*>(QLatin1String(pauta))
            ->setVisible(categoriaFlag("SOLICITAR_BOLETIM_OCORRENCIA") == 1);
    mostraObservacao(inserindo());
    mostraEstadosImpostos();
}

// Sets the edit states in layers, each able to override the one before: computation, release
// boxes, code checks, relief fields and finally the automatic rules. Moving the last step up would
// let a later one open an edit that the rules must keep locked.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraEstadosImpostos() {
    // A stored item: the states its computation gives (reduction, deferral, ST groups...).
    if (!inserindo())
        estadosDoCalculo();
    // The release boxes as stored.
    mostraCaixas();
    // The codes' checks, messages off: the rate edits and the value edits their codes allow.
    // An unregistered code is reported when its edit is left, not when the item is shown.
    if (!campo("CODIGO_SITUACAO_TRIBUTARIA").toString().trimmed().isEmpty()) {
        // A "090" item of a special category skips the ordinary code check, since its rate and
        // base are typed.
        if (icmsEspecial())
            habilitaIcmsEspecial();
        else
            validaIcms(true);
    }
    if (!campo("SITUACAO_TRIBUTARIA_IPI").toString().trimmed().isEmpty())
        validaIpi(true);
    if (!campo("SITUACAO_TRIBUTARIA_PIS").toString().trimmed().isEmpty())
        validaPisCofins(true);
    // Passing false keeps the stored relief values; showing an item must not clear them.
    habilitaCamposDesoneracao(false);
    // The automatic entry taxes lock what they fill, last.
    verificaRegraImposto();
}

// Follows the CFOP and V_CteDifal, so V_CteDifal must be current before the call. The page is
// disabled as well as hidden.
void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaAbaDifal() {
    const bool visivel = AbaDifalVisivel(campo("CODIGO_NATUREZA_OPERACAO"), V_CteDifal);
    tbDifal->setEnabled(visivel);
    PageControl4->SetTabVisible(tbDifal, visivel);
}

// Checks the CFOP against the kind of invoice and the two states, and applies the result to the
// item. Success recomputes the unit cost; a refused code that is kept in the field sends the clerk
// back to it. The differential tab is reconsidered either way, because its visibility depends on
// the CFOP.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Exit() {
    CFOP_new = campo("CODIGO_NATUREZA_OPERACAO").toString();
    EntradaCfop e;
    // Blank text is passed as null, even if the row still holds an earlier code. The previous code
    // is passed as 0 when there was none.
    e.cfop = DBEdit18->text().trimmed().isEmpty() ? QVariant() : campo("CODIGO_NATUREZA_OPERACAO");
    e.cfopAnterior = Cfop_Old.isEmpty() ? QVariant(0) : QVariant(Cfop_Old);
    e.baseAtual = campo("CODIGO_BASE_CREDITO");
    e.tipoAtual = campo("CODIGO_TIPO_CREDITO");
    e.paisIva = m_nota.CodigoPaisEmpresa() == kPaisIva;
    e.frete = cabecalhoCampo("EH_FRETE").toInt() == 1;
    e.ufEmpresa = cabecalhoCampo("UF_EMPRESA").toString();
    e.ufParceiro = cabecalhoCampo("UF_CLIENTE_FORNECEDOR").toString();
    FonteCfopBanco fonte;
    const ResultadoCfop r = AvaliaCfopItem(e, fonte);
    const bool ok = AplicaCfopItem(item(), r);
    if (ok)
        Valor_Unitario();
    else if (!r.limpaCfop)
        foca(DBEdit18);
    habilitaAbaDifal();
}

// Reads a numeric category setting, with 0 when no category is loaded, so comparisons with 1 read
// as "not set".
int TF_Nota_Entrada_Detalhe_Item_Novo::categoriaFlag(const char* coluna) const {
    return Q_Categoria->Active() && !Q_Categoria->IsEmpty()
               ? Q_Categoria->FieldByName(QLatin1String(coluna)).AsInteger()
               : 0;
}

// True for a transfer or special-regime category together with the code "090". The code is
// compared as text, so "90" without the leading zero does not match.
bool TF_Nota_Entrada_Detalhe_Item_Novo::icmsEspecial() const {
    return (categoriaFlag("NOTA_TRANSFERENCIA_ICMS") == 1 || categoriaFlag("POSSUI_REGIME_ESPECIAL") == 1) &&
           campo("CODIGO_SITUACAO_TRIBUTARIA").toString() == u"090";
}

// Opens the typed fields of a "090" item. The rate stays locked while automatic entry rules apply,
// but the base and the release box of the ICMS value are opened in both cases.
void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaIcmsEspecial() {
    if (!icmsEspecial())
        return;
    if (!vImpostoEntradaAutomatico)
        abre(editDoCampo("DBEdit4", "ICMS"));
    abre(editDoCampo("DBEdit43", "BASE_CALCULO_ICMS"));
    caixaDe(K::ValorIcms)->setEnabled(true);
}

void abre(QWidget* edit) {
    edit->setEnabled(true);
    PintaCampo(edit, true);
}

// Checks the ICMS code and sets rate, amount and release box to what it allows. The result is
// false when the code is refused, and `silencioso` suppresses the messages while an item is merely
// shown.
bool TF_Nota_Entrada_Detalhe_Item_Novo::validaIcms(bool silencioso) {
    return ValidaSituacaoTributariaIcms(
        campo("CODIGO_SITUACAO_TRIBUTARIA").toString(), false, editDoCampo("DBEdit4", "ICMS"),
        categoriaFlag("NOTA_TRANSFERENCIA_ICMS"), editDe(K::ValorIcms), caixaDe(K::ValorIcms),
        cabecalhoCampo("SEQUENCIAL_CATEGORIA_ENTRADA").toString(), categoriaFlag("POSSUI_REGIME_ESPECIAL"),
        silencioso);
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::validaIpi(bool silencioso) {
    return ValidaSituacaoTributariaIpi(campo("SITUACAO_TRIBUTARIA_IPI").toString(), false,
                                       editDoCampo("DBEdit5", "IPI"), editDe(K::ValorIpi),
                                       caixaDe(K::ValorIpi), silencioso);
}

// One check covers both taxes: the PIS code decides the rate, amount and box of PIS and of COFINS.
bool TF_Nota_Entrada_Detalhe_Item_Novo::validaPisCofins(bool silencioso) {
    return ValidaSituacaoTributariaPisCofins(
        campo("SITUACAO_TRIBUTARIA_PIS").toString(), false,
        editDoCampo("DBEdit53", "ALIQUOTA_PERCENTUAL_PIS"), editDe(K::ValorPis),
        editDoCampo("DBEdit54", "ALIQUOTA_PERCENTUAL_COFINS"), editDe(K::ValorCofins), caixaDe(K::ValorPis),
        caixaDe(K::ValorCofins), silencioso);
}

// `zeraValores` decides whether stored relief values may be cleared: true after a change of code,
// false when the item is shown.
void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaCamposDesoneracao(bool zeraValores) {
    HabilitaCamposDesoneracao(editDoCampo("Edt_AliquotaDesoneracao", "ALIQUOTA_DESONERACAO"),
                              editDe(K::Desoneracao), caixaDe(K::Desoneracao), item(),
                              m_nota.solicita_boletim_ocorrencia() == 1, cabecalhoCampo("CODIGO_EMPRESA"),
                              categoriaFlag("POSSUI_REGIME_ESPECIAL"), zeraValores);
}

// Gathers the inputs of the ICMS relief from header, row and editor state, computes it and applies
// it to the item. The taxation type, deferral and reduction type are left by the last tax
// computation, so that has to run first when the code or base has changed.
void TF_Nota_Entrada_Detalhe_Item_Novo::calculaDesoneracao() {
    const QVariant empresa = cabecalhoCampo("CODIGO_EMPRESA");
    const auto dec = [this](const char* c) {
        return core::DecimalFromVariant(campo(c)).value_or(core::Decimal());
    };
    EntradaDesoneracao e;
    e.metodo = xelpa::BuscaConfig(QStringLiteral("calculo_faturamento")).toString();
    e.suframa = cabecalhoCampo("SUFRAMA").toString().trimmed();
    e.validadeSuframa = cabecalhoCampo("DATA_VALIDADE_SUFRAMA").toDate();
    e.dataEntrada = cabecalhoCampo("DATA_ENTRADA").toDate();
    e.orgaoPublico = cabecalhoCampo("ORGAO_PUBLICO").toInt();
    e.tipoTributacao = V_CodigoTipoTributacao;
    e.diferimento = V_Diferimento;
    e.tipoReducao = V_CodigoTipoReducao;
    e.resolucao = campo("POSSUI_RESOLUCAO_ICMS_SEFAZ").toInt();
    e.exigeBeneficio = ExigeBeneficioFiscalIcms(empresa) == 1;
    e.possuiBeneficio = PossuiBeneficioIcms(V_CodigoSituacaoTributaria, empresa);
    e.aliquota = dec("ALIQUOTA_DESONERACAO");
    e.base = dec("BASE_CALCULO_ICMS");
    e.valorMercadoria = dec("VALOR_MERCADORIA");
    e.reducao = dec("REDUCAO_ICMS");
    e.ajuste = campo("COD_AJUSTE_ICMS_DESONERADO").toString();
    // An adjustment code already on the item wins; the lookup by state and category fills in just
    // for an empty one. The lookup result feeds this calculation and is not written to the row
    // here.
    if (e.ajuste.isEmpty())
        e.ajuste = BuscaAjusteIcmsDesonerado(cabecalhoCampo("UF_EMPRESA").toString(),
                                             cabecalhoCampo("SEQUENCIAL_CATEGORIA_ENTRADA"));
    e.valorAtual = dec("VALOR_DESONERACAO");
    AplicaDesoneracaoIcms(item(), CalculaDesoneracaoIcms(e));
}

// Follows an ICMS code that was typed, searched or set by a rule. It checks the code, updates
// description, taxation type and observation, and then recomputes taxes, unit cost and
// differential. An unchanged code that the clerk merely tabbed over stops before the
// recomputation.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit20Exit(bool doUsuario) {
    auto* codigo = editDoCampo("DBEdit20", "CODIGO_SITUACAO_TRIBUTARIA");
    if (codigo->text().trimmed().isEmpty()) {
        // An emptied code clears its description and ends here, without touching the taxes.
        gravaCampo("DESCRICAO_SITUACAO_TRIBUTARIA", QVariant());
        return;
    }
    sit_trib_New = campo("CODIGO_SITUACAO_TRIBUTARIA").toString();
    const bool mudou = sit_trib_New != sit_trib_Old;
    // Done before the computation, so a new code replaces an ICMS amount that was released under
    // the old one.
    if (mudou)
        reabreCaixas({K::ValorIcms});
    if (icmsEspecial()) {
        // "090" on a transfer or special-regime category: rate and base are typed, no code check.
        if (!vImpostoEntradaAutomatico) {
            vHabilitaCheck = true;
            abre(editDoCampo("DBEdit4", "ICMS"));
            abre(editDoCampo("DBEdit43", "BASE_CALCULO_ICMS"));
        }
    } else if (!validaIcms()) {
        vHabilitaCheck = false;
        // For a company in the kPaisIva country a failed check does not hold the clerk; elsewhere
        // the tab is brought up, the code gets the focus and nothing further runs.
        if (m_nota.CodigoPaisEmpresa() != kPaisIva) {
            PageControl4->SetActivePage(TabSheet10);
            foca(codigo);
            return;
        }
    }
    // Relief values may be cleared for a changed code or when the call does not come from the
    // clerk's exit.
    habilitaCamposDesoneracao(mudou || !doUsuario);
    gravaCampo("DESCRICAO_SITUACAO_TRIBUTARIA",
               xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(), sit_trib_New));
    // Must be set before the next two steps, which both work from the taxation type of the new
    // code.
    V_CodigoTipoTributacao = TipoTributacaoIcms(sit_trib_New);
    observacaoAposCodigo(mudou, sit_trib_Old);
    HabilitaIcmsDestacadoNfe(Edt_ValorIcmsDestacadoNfe, situacaoNota(), V_CodigoTipoTributacao);
    // A code the clerk left as it was changes no tax: the stored base, amounts and differential
    // stay as they are, so passing over the field writes nothing.
    if (!mudou && doUsuario)
        return;
    // The highlighted ICMS belonged to the old code, so it is zeroed before the taxes are
    // computed.
    if (mudou)
        gravaCampo("VALOR_ICMS_DESTACADO_NFE", 0);
    verificaImpostos(chavesLiberadas(ChavesDe(ValorImposto)));
    Valor_Unitario();
    CalculaDiferencialAliquotaItem(item(), notaDifal(), CKLIBERABASEDIF && CKLIBERABASEDIF->isChecked());
    // Needs a second pass after the ICMS: under the injunction, the PIS/COFINS bases depend on the
    // ICMS figures just computed.
    if (mudou && liminarPisCofins())
        verificaImpostos(chavesLiberadas(ChavesDe(BasePisCofins | ValorPis | ValorCofins)));
    if (mudou)
        calculaDesoneracao();
}

// Shared exit of the two credit codes, with the CFOP check passed in as a function. An empty code
// clears the description; a refused one takes the focus back and aborts, so steps after it in the
// caller do not run.
void TF_Nota_Entrada_Detalhe_Item_Novo::saidaCredito(const char* nomeEdit, const char* campoCodigo,
                                                     const char* campoDescricao,
                                                     bool (*valida)(ui::DBText*, const QVariant&,
                                                                    const QVariant&)) {
    auto* edit = findChild<ui::DBEdit*>(QLatin1String(nomeEdit));
    if (edit->text().trimmed().isEmpty()) {
        gravaCampo(campoDescricao, QVariant());
        return;
    }
    // The description label is found by naming convention: for DBEdit49 it is DBEdit49_desc.
    auto* descricao = findChild<ui::DBText*>(QLatin1String(nomeEdit) + QStringLiteral("_desc"));
    if (!valida(descricao, campo("CODIGO_NATUREZA_OPERACAO"), campo(campoCodigo))) {
        foca(edit);
        ui::Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit49Exit() {
    saidaCredito("DBEdit49", "CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", &ValidaBaseCreditoCfop);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit50Exit() {
    saidaCredito("DBEdit50", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO", &ValidaTipoCreditoCfop);
}

// Asks the fiscal source about the header's supplier on each call and keeps no result, so a change
// of supplier is seen at once.
bool TF_Nota_Entrada_Detalhe_Item_Novo::liminarPisCofins() const {
    FonteFiscalBanco fonte;
    return fonte.LiminarExcluiIcmsBasePis(cabecalhoCampo("CODIGO_FORNECEDOR")) == 1;
}

// The IPI counterpart of DBEdit20Exit(): reopen the amount's box if the code changed, check the
// code, store its description, then recompute. The check runs with messages here, as the clerk is
// leaving the field.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit38Exit(bool doUsuario) {
    const QString cst = campo("SITUACAO_TRIBUTARIA_IPI").toString();
    if (cst.trimmed().isEmpty()) {
        gravaCampo("DESCRICAO_SITUACAO_IPI", QVariant());
        return;
    }
    sitTribIPINew = cst;
    const bool mudou = sitTribIPINew != sitTribIPIOld;
    if (mudou)
        reabreCaixas({K::ValorIpi});
    if (!ValidaSituacaoTributariaIpi(cst, false, editDoCampo("DBEdit5", "IPI"), editDe(K::ValorIpi),
                                     caixaDe(K::ValorIpi)) &&
        m_nota.CodigoPaisEmpresa() != kPaisIva) {
        PageControl4->SetActivePage(TabSheet12);
        foca(findChild<QWidget*>(QStringLiteral("DBEdit38")));
        return;
    }
    gravaCampo("DESCRICAO_SITUACAO_IPI",
               xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.SITUACAO_TRIBUTARIA_IPI"),
                                 QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_SITUACAO_IPI"),
                                 QString(), cst));
    // A code the clerk left as it was recomputes nothing.
    if (!mudou && doUsuario)
        return;
    // The IPI amount is recomputed in either case, the base just for a changed code: switches 8 |
    // 4 = 12 when it changed, 8 when not.
    verificaImpostos(chavesLiberadas(ChavesDe(ValorIpi | (mudou ? BaseIpi : 0u))));
    Valor_Unitario();
}

// One code field drives both PIS and COFINS, so a change reopens both boxes and recomputes base
// and both amounts. A refused code returns the clerk to the field, except for a kPaisIva company.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit51Exit(bool doUsuario) {
    const QString cst = campo("SITUACAO_TRIBUTARIA_PIS").toString();
    if (cst.trimmed().isEmpty()) {
        gravaCampo("DESCRICAO_SITUACAO_PIS_COFINS", QVariant());
        return;
    }
    sit_trib_pis_cofins_new = cst;
    const bool mudou = sit_trib_pis_cofins_new != sit_trib_pis_cofins_old;
    if (mudou)
        reabreCaixas({K::ValorPis, K::ValorCofins});
    if (!validaPisCofins() && m_nota.CodigoPaisEmpresa() != kPaisIva) {
        PageControl4->SetActivePage(TabSheet13);
        foca(findChild<QWidget*>(QStringLiteral("DBEdit51")));
        return;
    }
    gravaCampo("DESCRICAO_SITUACAO_PIS_COFINS",
               xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"),
                                 QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"),
                                 QStringLiteral("OPERACAO = 'E'"), cst));
    // A code the clerk left as it was recomputes nothing; a closed invoice keeps its rates,
    // flags and credits.
    if (!mudou && doUsuario)
        return;
    // The default rates are put in the row before the computation, so the amounts below use them.
    // Here just the status "F" itself holds them back, and a code without defaults leaves the
    // rates alone.
    if (situacaoNota() != QLatin1String("F"))
        if (const auto padrao = BuscaPadraoPisCofins(cst, cabecalhoCampo("CODIGO_EMPRESA")))
            AplicaPadraoPisCofins(item(), *padrao, mudou);
    verificaImpostos(chavesLiberadas(ChavesDe(BasePisCofins | ValorPis | ValorCofins)));
    Valor_Unitario();
}

// Called after an amount of the item was edited. Reopening the boxes comes first, so the filter
// that follows no longer holds back the amounts released earlier.
void TF_Nota_Entrada_Detalhe_Item_Novo::impostosAposValor(bool alterado, bool comDesoneracao) {
    // A value left as it was changes no tax: the stored bases and amounts stay as they are, so
    // tabbing through an item writes nothing.
    if (!alterado)
        return;
    reabreCaixas({K::BaseIcms, K::ValorIcms, K::ValorIpi, K::ValorPis, K::ValorCofins, K::ValorIss});
    // The relief box is reopened just on request, and its value is not among the switches computed
    // here.
    if (comDesoneracao)
        reabreCaixas({K::Desoneracao});
    verificaImpostos(chavesLiberadas(ChavesDe(Base | ValorImposto | ValorIpi | ValorPis | ValorCofins |
                                              ValorIss | BaseIpi | BasePisCofins | BaseIss)));
}

// Narrower than impostosAposValor(): ICMS and IPI are reopened and recomputed, while PIS, COFINS
// and ISS keep their boxes and amounts.
void TF_Nota_Entrada_Detalhe_Item_Novo::impostosAposValorIpi(bool alterado) {
    if (!alterado)
        return;
    reabreCaixas({K::BaseIcms, K::ValorIcms, K::ValorIpi});
    verificaImpostos(chavesLiberadas(ChavesDe(Base | ValorImposto | ValorIpi | BaseIpi)));
}

// Has no change test, so the caller must call it just when the discount option really changed. The
// boxes are reopened first, which is why the switches go in without chavesLiberadas().
void TF_Nota_Entrada_Detalhe_Item_Novo::impostosNaoConsideraDesconto() {
    reabreCaixas({K::BaseIcms, K::ValorIcms, K::ValorIpi, K::ValorPis, K::ValorCofins, K::ValorIss});
    verificaImpostos(ChavesDe(Base | ValorImposto | BaseIpi | ValorIpi | BasePisCofins | BaseIss | ValorPis |
                              ValorCofins | ValorIss));
}

namespace {

// The item editor's handlers as the rule step runs them.
class EditorRegrasItem : public EditorRegras {
public:
    using Acoes = std::map<QString, std::function<void()>>;
    // Holds references to the form, the rows and the two maps, so it must not outlive them.
    // aplicaRegrasImpostoProduto() creates it on the stack for a single run.
    EditorRegrasItem(TF_Nota_Entrada_Detalhe_Item_Novo& form, db::DataSet& nota, db::DataSet& item,
                     const Acoes& entradas, const Acoes& saidas, std::function<void()> fechaFormato)
        : m_form(form)
        , m_nota(nota)
        , m_item(item)
        , m_entradas(entradas)
        , m_saidas(saidas)
        , m_fechaFormato(std::move(fechaFormato)) {}
    void Entra(const QString& campo) override { roda(m_entradas, campo); }
    // Runs the exit handler registered for a field, giving a value set by a rule the same
    // follow-up as a typed one.
    void Sai(const QString& campo) override { roda(m_saidas, campo); }
    void FechaFormatoIcmsSt() override { m_fechaFormato(); }
    void ValorUnitario() override { m_form.Valor_Unitario(); }
    void MostraRegrasNaoLocalizadas(bool icms, bool ipi, bool pisCofins) override {
        MostraRegraNaoLocalizada(&m_form, DadosRegraNaoLocalizada::De(m_nota, m_item), icms, ipi, pisCofins);
    }
    void FocaProduto() override { foca(m_form.DBEdit1); }

private:
    // A field without a registered handler is passed over silently. The name is upper-cased to
    // match the keys of the maps.
    static void roda(const Acoes& acoes, const QString& campo) {
        if (auto it = acoes.find(campo.toUpper()); it != acoes.end())
            it->second();
    }
    TF_Nota_Entrada_Detalhe_Item_Novo& m_form;
    db::DataSet& m_nota;
    db::DataSet& m_item;
    const Acoes& m_entradas;
    const Acoes& m_saidas;
    std::function<void()> m_fechaFormato;
};

} // namespace

// Applies the automatic entry tax rules to the item's product and tells the caller whether to go
// on. Rules switched off, not applicable or applied give true; other outcomes of the step give
// false.
bool TF_Nota_Entrada_Detalhe_Item_Novo::aplicaRegrasImpostoProduto() {
    if (!vImpostoEntradaAutomatico)
        return true;
    FatosRegraItem fatos;
    fatos.categoria = cabecalhoCampo("SEQUENCIAL_CATEGORIA_ENTRADA").toLongLong();
    fatos.natureza = cabecalhoCampo("NATUREZA_ESTABELECIMENTO").toLongLong();
    fatos.enquadramento = cabecalhoCampo("ENQUADRAMENTO").toLongLong();
    fatos.classificacao = campo("ID_CLASSIFICACAO_FISCAL").toLongLong();
    fatos.entidade = vIdEntidade.valor();
    fatos.ufOrigem = cabecalhoCampo("UF_CLIENTE_FORNECEDOR").toString();
    fatos.ufDestino = cabecalhoCampo("UF_EMPRESA").toString();
    fatos.dataEntrada = cabecalhoCampo("DATA_ENTRADA").toDateTime();
    // The two maps let the step replay the editor's own entry and exit work, so the recomputations
    // are not written a second time for rules.
    EditorRegrasItem editor(*this, cabecalho(), item(), m_entradasPorCampo, m_saidasPorCampo,
                            [this] { DBLCBFormatoICMSSTCloseUp(); });
    const PassoRegra passo = AplicaRegrasImpostoItem(fatos, this, item(), editor);
    return passo == PassoRegra::NaoAplica || passo == PassoRegra::Aplicada;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnVisualizaRegrasImpostosClick() {
    auto numero = [this](const char* c) {
        return item().FieldByName(QLatin1String(c)).AsChave();
    };
    auto* visor = new TF_Nota_Entrada_Detalhe_Item_RegrasImposto(this);
    // The viewer is not kept by the editor; it deletes itself when closed, so the pointer must not
    // be stored for later use.
    visor->setAttribute(Qt::WA_DeleteOnClose);
    visor->ChamaTela(numero("ID_PARAMETRO_IMP_ENT_ICMS"), numero("ID_PARAMETRO_IMP_ENT_IPI"),
                     numero("ID_PARAMETRO_IMP_ENT_PISCOFINS"));
}

// ---------------------------------------------------------------------------------------------
// Credit boxes, print observation, ICMS value and withheld ST

void TF_Nota_Entrada_Detalhe_Item_Novo::ligaCreditosObservacao() {
    const std::pair<QCheckBox*, const char*> creditos[] = {
        {cbIcms, "CREDITA_ICMS"},      {cbIpi, "CREDITA_IPI"},
        {cbPis, "CREDITA_PIS"},        {cbCofins, "CREDITA_COFINS"},
        {CBICMSST, "CREDITA_ICMS_ST"}, {cbxDifAliquota, "CREDITA_DIFERENCIAL_ALIQUOTA"}};
    // Box and field name are captured by value. The name may be kept as a bare pointer because it
    // points to a string literal, which lasts as long as the program.
    for (const auto& [caixa, nome] : creditos)
        ui::Connect(caixa, &QAbstractButton::clicked, this,
                    [this, caixa, nome] { creditoClick(caixa, nome); });
    ui::Connect(dbCheckImprimeObsLivros, &QAbstractButton::clicked, this,
                [this] { dbCheckImprimeObsLivrosClick(); });
    auto* cstObs = findChild<ui::DBEdit*>(QStringLiteral("DBEditCSTOBS"));
    xelpa::SetOnExit(cstObs, [this](QObject*) { DBEditCSTOBSExit(); });
    ui::Connect(findChild<QAbstractButton*>(QStringLiteral("b_cst_obsicms")), &QAbstractButton::clicked, this,
                [this, cstObs] {
                    pesquisaCodigo(cstObs, PesquisaSituacaoIcms(), "IMPRIME_OBS_CST_ICMS_NOTA",
                                   [this] { DBEditCSTOBSExit(); });
                });
    // The tab change is what triggers tbDifalShow(), which puts the focus on the destination base.
    ui::Connect(PageControl4, &ui::PageControl::Change, this, [this] {
        if (PageControl4->currentWidget() == tbDifal)
            tbDifalShow();
    });
}

// The flag is written to the row before the unit cost is computed, so the cost reflects the new
// credit choice.
void TF_Nota_Entrada_Detalhe_Item_Novo::creditoClick(QCheckBox* caixa, const char* nome) {
    if (!emEdicao())
        return;
    gravaCampo(nome, caixa->isChecked() ? 1 : 0);
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::dbCheckImprimeObsLivrosClick() {
    // Calls made before the form is visible are ignored; mostraObservacao() sets the initial state
    // instead.
    if (isVisible())
        HabilitaObservacaoLivros(this, item(), dbCheckImprimeObsLivros->isChecked());
}

// Looks up the description of the code printed in the observation. The row is written just in edit
// mode, but an empty code aborts in either mode.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditCSTOBSExit() {
    const QString cst = campo("IMPRIME_OBS_CST_ICMS_NOTA").toString().trimmed();
    if (cst.isEmpty()) {
        if (emEdicao())
            gravaCampo("DESC_CST_OBS_ICMS", QVariant());
        ui::Abort();
    }
    if (emEdicao())
        gravaCampo("DESC_CST_OBS_ICMS",
                   xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.SITUACAO_TRIBUTARIA"),
                                     QStringLiteral("DESCRICAO"),
                                     QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(), cst));
}

// Shorthand that takes the rate-open state from vHabilitaCheck, as DBEdit20Exit() leaves it.
void TF_Nota_Entrada_Detalhe_Item_Novo::observacaoAposCodigo(bool mudou, const QString& anterior) {
    observacaoAposCodigo(mudou, anterior, vHabilitaCheck);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::observacaoAposCodigo(bool mudou, const QString& anterior,
                                                             bool taxaAberta) {
    // The taxation type of the previous code is looked up just when the code changed and there was
    // one; otherwise 0 is passed, which saves the lookup.
    const ObservacaoLivros o = AvaliaObservacaoLivros(
        situacaoNota(), taxaAberta, mudou, anterior,
        mudou && !anterior.trimmed().isEmpty() ? TipoTributacaoIcms(anterior) : 0, V_CodigoTipoTributacao);
    dbCheckImprimeObsLivros->setEnabled(o.habilitada);
    switch (o.acao) {
    case AcaoObservacao::Nenhuma:
        return;
    case AcaoObservacao::Marca:
    case AcaoObservacao::Desmarca:
        // A box set by code runs its click handler, as a click does.
        gravaCampo("IMPRIME_OBS_LIVROS", o.acao == AcaoObservacao::Marca ? 1 : 0);
        break;
    // The box keeps its value here, but its click handler still runs below to refresh the
    // observation fields.
    case AcaoObservacao::Clique:
        break;
    }
    dbCheckImprimeObsLivrosClick();
}

// A new item starts with the observation off and its box disabled; a stored one follows the state
// of the box.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraObservacao(bool novo) {
    if (novo) {
        HabilitaObservacaoLivros(this, item(), false);
        dbCheckImprimeObsLivros->setEnabled(false);
        return;
    }
    HabilitaObservacaoLivros(this, item(), dbCheckImprimeObsLivros->isChecked());
}

// Reads a field of the item as a number, with null or non-numeric content counting as 0, so the
// comparisons below need no null test.
core::Decimal TF_Nota_Entrada_Detalhe_Item_Novo::decimalDe(const char* nome) const {
    return core::DecimalFromVariant(campo(nome)).value_or(core::Decimal());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::RecalculaPisCofinsIcmsDestacado() {
    if (!emEdicao())
        return;
    // For taxation type 1 the ICMS on the document follows the ICMS value. It is written just when
    // the two differ, so equal amounts cause no change to the row.
    if (V_CodigoTipoTributacao == 1 && decimalDe("VALOR_ICMS_DESTACADO_NFE") != decimalDe("VALOR_ICMS_NFE"))
        gravaCampo("VALOR_ICMS_DESTACADO_NFE", campo("VALOR_ICMS_NFE"));
    // The base joins in just under the injunction, when it depends on the ICMS: switches 16 | 64 |
    // 128 = 208, against 192 without it.
    verificaImpostos(
        chavesLiberadas(ChavesDe((liminarPisCofins() ? BasePisCofins : 0u) | ValorPis | ValorCofins)));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DbEdtValorSAproveitamentoICMSSTExit() {
    if (!emEdicao())
        return;
    // Formats 1 and 2 of withheld ST carry the withheld value as the ST value.
    const int formato = campo("FORMATO_ICMS_ST_RETIDO").toInt();
    // For example, format 1 with 50 withheld and an ST value of 0 sets the ST value to 50. With
    // another format, or equal values, the field is left alone.
    if ((formato == 1 || formato == 2) && decimalDe("VALOR_ICMS_ST") != decimalDe("VALOR_ICMS_ST_RETIDO"))
        gravaCampo("VALOR_ICMS_ST", campo("VALOR_ICMS_ST_RETIDO"));
    // Total and unit cost are recomputed in this order after the ST value is settled, also when it
    // was not copied.
    Valor_Total();
    Valor_Unitario();
}

// Runs the tax computation with no switch turned on, then the same follow-up as leaving a
// withheld-ST edit, since the format decides whether the withheld value becomes the ST value.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBLCBFormatoICMSSTCloseUp() {
    verificaImpostos(Chaves{});
    DbEdtValorSAproveitamentoICMSSTExit();
}

} // namespace invoice_items
