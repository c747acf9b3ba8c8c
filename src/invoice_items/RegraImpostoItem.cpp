/*
 * Decides whether automatic tax rules govern an invoice item, then fills and locks the item
 * editor's fields from the ICMS, IPI and PIS/COFINS rules. Each rule row becomes a plan, a list of
 * actions, built without touching the form. AplicaPlanoRegra then runs it against the dataset, the
 * controls and the editor's handlers. One static table ties item fields to their controls and
 * serves the locking, colouring and clearing functions alike. AplicaRegrasImpostoItem drives the
 * sequence and undoes the field values through LimpaCamposRegraImposto when a rule is missing or
 * an action throws.
 */
#include "invoice_items/RegraImpostoItem.h"

#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ValidaTributacaoItem.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Types.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditLook.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace invoice_items {

// The exception's text is appended on a new line when a plan fails, so each of these messages ends
// in a colon.
const QString kMsgErroRegraIcms =
    QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS para entrada desse produto: ");
const QString kMsgErroRegraIpi =
    QStringLiteral("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: ");
const QString kMsgErroRegraPisCofins = QStringLiteral(
    "Ocorreu um erro ao buscar as Regras de impostos de PIS/COFINS para entrada desse produto: ");

DecisaoRegraImposto AvaliaRegraImpostoItem(int devolucao, bool automatico, const QVariant& inicio,
                                           const QDate& dataEntrada) {
    // The defaults mean "not applied, no button"; each early return relies on them.
    DecisaoRegraImposto d;
    if (devolucao != 0 || !automatico)
        return d;
    // Filled before the date test, so the caller gets the start date even when the invoice is too
    // early. A null start gives an invalid QDate, which sorts below valid ones, so it holds no
    // valid entry date back. An entry on the start day itself passes.
    d.inicio = inicio.toDate();
    if (dataEntrada < d.inicio)
        return d;
    d.aplica = d.mostraBotao = true;
    return d;
}

DecisaoRegraImposto VerificaRegraImpostoItem(const QVariant& categoria, const QDate& dataEntrada) {
    const QVariant devolucao =
        xelpa::BuscaCampo(QStringLiteral("xelpa_mat.categoria_nota_entrada"), QStringLiteral("devolucao"),
                          QStringLiteral("sequencial_categoria_entrada"), QString(), categoria);
    // A null or unreadable flag counts as 0, which means the category is not treated as a return.
    const int dev = int(
        core::DecimalFromVariant(devolucao).value_or(core::Decimal()).ToInt64(core::RoundingMode::HalfEven));
    // Leaves before the switch is read: for a return its value could not change the result, and
    // `inicio` stays invalid.
    if (dev != 0)
        return AvaliaRegraImpostoItem(dev, false, QVariant(), dataEntrada);
    const bool automatico = VerificaImpostoEntradaAutomatico();
    // The start date is looked up only with the switch on; otherwise a null stands in, and the
    // evaluation returns before using it.
    return AvaliaRegraImpostoItem(0, automatico, automatico ? InicioImpostoEntradaAutomatico() : QVariant(),
                                  dataEntrada);
}

// ---------------------------------------------------------------------------------------------
// Controls

namespace {

// The controls with a fixed name; the others are found by their field.
const std::vector<CampoRegra>& Controles() {
    // Built on the first call and kept until the program ends, so pointers and references to its
    // entries stay valid. A field written by a plan but absent here, such as the rule identifiers,
    // gets no lock, colour or clearing. CREDITO_PRESUMIDO_PIS_COFINS is the reverse case: no plan
    // writes it, yet it is locked and cleared with the rest.
    static const std::vector<CampoRegra> lista = {
        {"CODIGO_NATUREZA_OPERACAO", "DBEdit18", "b_cfop", false},
        {"CODIGO_SITUACAO_TRIBUTARIA", "DBEdit20", "b_STributaria", false},
        {"ICMS", "DBEdit4", nullptr, false},
        {"REDUCAO_ICMS", "DBEdit16", nullptr, false},
        {"ICMS_DIFERIDO", "edtIcmsDiferido", nullptr, false},
        {"DIFERENCIAL_ALIQUOTA", "DBEdit45", nullptr, false},
        {"ALIQUOTA_ICMS_INTERNO", "DBEdit37", nullptr, false},
        {"ALIQUOTA_REDUCAO_ICMS_ST", nullptr, nullptr, false},
        {"ALIQUOTA_ICMS_ST", nullptr, nullptr, false},
        {"ALIQUOTA_ESTADO_ORIGEM", "Edt_AliquotaEstadoOrigem", nullptr, false},
        {"FORMATO_ICMS_ST_RETIDO", "DBLCBFormatoICMSST", nullptr, false},
        {"SITUACAO_TRIBUTARIA_IPI", "DBEdit38", "SpeedButton11", false},
        {"IPI", "DBEdit5", nullptr, false},
        {"CODIGO_BASE_CREDITO", "DBEdit49", "b_base_credito", false},
        {"CODIGO_TIPO_CREDITO", "DBEdit50", "b_tipo_credito", false},
        {"SITUACAO_TRIBUTARIA_PIS", "DBEdit51", "b_sit_pis_cofins", false},
        {"ALIQUOTA_PERCENTUAL_PIS", "DBEdit53", nullptr, false},
        {"ALIQUOTA_PERCENTUAL_COFINS", "DBEdit54", nullptr, false},
        {"CREDITO_PRESUMIDO_PIS_COFINS", nullptr, nullptr, false},
        {"CREDITA_ICMS", "cbIcms", nullptr, true},
        {"CREDITA_IPI", "cbIpi", nullptr, true},
        {"CREDITA_PIS", "cbPis", nullptr, true},
        {"CREDITA_COFINS", "cbCofins", nullptr, true},
        {"CREDITA_ICMS_ST", "CBICMSST", nullptr, true},
        {"CREDITA_DIFERENCIAL_ALIQUOTA", "cbxDifAliquota", nullptr, true},
    };
    return lista;
}

// Returns a pointer into the static table, not to be freed, or nullptr for a field without an
// entry; callers must test it.
const CampoRegra* RegraDoCampo(const QString& campo) {
    for (const CampoRegra& c : Controles())
        if (campo.compare(QLatin1String(c.campo), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

std::vector<QWidget*> Widgets(QWidget* form, const CampoRegra& c) {
    // A fixed name wins over the binding: if the form lacks that control the result is empty, with
    // no second search by field, and the callers' loops simply do nothing.
    if (c.controle) {
        if (auto* w = form->findChild<QWidget*>(QLatin1String(c.controle)))
            return {w};
        return {};
    }
    return ControlesDoCampo(form, QLatin1String(c.campo));
}

// Starts from the widget's own palette so that only the background role changes and its other
// colours survive.
void Pinta(QWidget* w, const QColor& cor) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

QColor CorBotao() {
    return QApplication::palette().color(QPalette::Button);
}

} // namespace

const std::vector<CampoRegra>& CamposRegraImposto() {
    return Controles();
}

std::vector<QWidget*> ControlesDoCampo(QWidget* form, const QString& campo) {
    std::vector<QWidget*> achados;
    // The search goes down through nested panels and tabs, not just direct children, and one field
    // may yield several controls.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QVariant f = w->property("dataField");
        // Widgets without the property return an invalid variant; testing that first keeps an
        // empty field name from matching them.
        if (f.isValid() && f.toString().compare(campo, Qt::CaseInsensitive) == 0)
            achados.push_back(w);
    }
    return achados;
}

void HabilitaCampoRegra(QWidget* form, const CampoRegra& c, bool habilitado) {
    for (QWidget* w : Widgets(form, c))
        w->setEnabled(habilitado);
    // The button is handled apart from the edit, so it follows the state even on a form where the
    // edit was not found.
    if (c.botao)
        if (auto* b = form->findChild<QWidget*>(QLatin1String(c.botao)))
            b->setEnabled(habilitado);
}

void CorCamposRegraImposto(QWidget* form, const QColor& cor) {
    for (const CampoRegra& c : Controles()) {
        if (c.caixa || qstrcmp(c.campo, "FORMATO_ICMS_ST_RETIDO") == 0)
            continue;
        for (QWidget* w : Widgets(form, c))
            Pinta(w, cor);
    }
    // This control has no entry in the table, so it is coloured here but its enabled state is
    // never touched by the lock functions.
    for (QWidget* w : ControlesDoCampo(form, QStringLiteral("DESCRICAO_SITUACAO_IPI")))
        Pinta(w, cor);
}

// Credit boxes are included, unlike in LimpaCamposRegraImposto, and item values are left alone.
// Run it before a plan: a column that fails its test may then reopen its own field.
void BloqueiaCamposRegraImposto(QWidget* form) {
    for (const CampoRegra& c : CamposRegraImposto())
        HabilitaCampoRegra(form, c, false);
    CorCamposRegraImposto(form, CorBotao());
}

void LimpaCamposRegraImposto(QWidget* form, db::DataSet& item) {
    // Values are cleared only while the record is being edited or inserted; in another state the
    // controls are still disabled and coloured.
    const bool editando = item.State() == db::DataSetState::Edit || item.State() == db::DataSetState::Insert;
    for (const CampoRegra& c : CamposRegraImposto()) {
        if (c.caixa)
            continue;
        if (editando)
            item.FieldByName(QLatin1String(c.campo)).Clear();
        HabilitaCampoRegra(form, c, false);
    }
    CorCamposRegraImposto(form, CorBotao());
}

bool IcmsDestacadoNfeHabilitado(const QString& situacaoNota, int tipoTributacao) {
    // Only the first letter counts, in either case, so "c" closes the invoice as "C" does. An
    // empty situation is not among the closed letters and counts as open. For example "A" with
    // type 2 enables the edit, while "A" with 1 or -1 does not.
    const QString s = situacaoNota.left(1).toUpper();
    const bool fechada = s == u"C" || s == u"F" || s == u"O" || s == u"R";
    return !fechada && tipoTributacao >= 0 && tipoTributacao != 1;
}

void HabilitaIcmsDestacadoNfe(QWidget* edit, const QString& situacaoNota, int tipoTributacao) {
    if (!edit)
        return;
    // One result feeds the enabled state, the read-only flag and both colours, so they cannot
    // disagree.
    const bool habilitado = IcmsDestacadoNfeHabilitado(situacaoNota, tipoTributacao);
    edit->setEnabled(habilitado);
    ui::SetFieldReadOnly(edit, !habilitado);
    QPalette p = edit->palette();
    const QPalette sistema = QApplication::palette();
    p.setColor(QPalette::Base, habilitado ? sistema.color(QPalette::Base) : sistema.color(QPalette::Window));
    p.setColor(QPalette::Text, habilitado ? QColor(Qt::black) : sistema.color(QPalette::WindowText));
    edit->setPalette(p);
}

// ---------------------------------------------------------------------------------------------
// Plans

namespace {

// A row shorter than expected reads as null past its end instead of going out of range, so
// position 9 of a 9-value row gives a null variant.
QVariant Coluna(const TRetornaRegra& r, int pos) {
    return pos < r.size() ? r.at(pos) : QVariant();
}

// Blanks are not trimmed, so a text made only of spaces passes.
bool TemTexto(const QVariant& v) {
    return !db::IsNull(v) && !v.toString().isEmpty();
}

int Inteiro(const QVariant& v) {
    return int(core::DecimalFromVariant(v).value_or(core::Decimal()).ToInt64(core::RoundingMode::HalfEven));
}

// A rule column with a test: the value and the lock when it passes, `senao` when it fails.
AcaoRegra Testada(const char* campo, const QVariant& valor, bool passa, ModoRegra modo,
                  TravaRegra senao = TravaRegra::Abre) {
    AcaoRegra a;
    a.campo = QLatin1String(campo);
    a.valor = valor;
    a.escreve = passa;
    a.modo = modo;
    // By default a failed test opens the field so the user can type what the rule leaves out.
    // Columns passed with Mantem keep whatever lock they already had.
    a.trava = passa ? TravaRegra::Trava : senao;
    return a;
}

// Written without handlers and without a test, recording in the item which rule was used; Mantem
// because the identifier has no control in the table.
AcaoRegra Id(const char* campo, const TRetornaRegra& r) {
    AcaoRegra a;
    a.campo = QLatin1String(campo);
    a.valor = Coluna(r, 0);
    a.trava = TravaRegra::Mantem;
    return a;
}

// A credit switch: always written as an integer; the box stays locked; a credit recomputes the cost.
AcaoRegra Credito(const char* campo, const QVariant& valor) {
    AcaoRegra a;
    a.campo = QLatin1String(campo);
    a.valor = Inteiro(valor);
    // Tested on the rounded integer, so a null or 0.4 is stored as 0 and asks for no
    // recomputation, while 1 does.
    a.valorUnitario = a.valor.toInt() > 0;
    return a;
}

} // namespace

// Column positions belong to the ICMS row alone; the same number means something else in the other
// two plans.
std::vector<AcaoRegra> PlanoRegraIcms(const TRetornaRegra& r) {
    const auto col = [&](int p) {
        return Coluna(r, p);
    };
    // The list order is the order of execution: a handler run for one field sees the fields above
    // it already written and those below still with their old values.
    std::vector<AcaoRegra> plano = {
        Id("ID_PARAMETRO_IMP_ENT_ICMS", r),
        Testada("CODIGO_NATUREZA_OPERACAO", col(8), MaiorQueZero(col(8)), ModoRegra::ComEventos),
        Testada("CODIGO_SITUACAO_TRIBUTARIA", col(9), TemTexto(col(9)), ModoRegra::ComEventos),
        Testada("ICMS", col(10), MaiorQueZero(col(10)), ModoRegra::ComEventos),
        Testada("REDUCAO_ICMS", col(11), MaiorQueZero(col(11)), ModoRegra::ComEventos),
        Testada("ICMS_DIFERIDO", col(15), MaiorQueZero(col(15)), ModoRegra::ValorESaida),
        Testada("DIFERENCIAL_ALIQUOTA", col(21), MaiorQueZero(col(21)), ModoRegra::ValorESaida,
                TravaRegra::Mantem),
        Testada("ALIQUOTA_REDUCAO_ICMS_ST", col(14), MaiorQueZero(col(14)), ModoRegra::Valor),
        Testada("ALIQUOTA_ICMS_ST", col(13), MaiorQueZero(col(13)), ModoRegra::Valor),
        Credito("CREDITA_ICMS", col(22)),
        Credito("CREDITA_ICMS_ST", col(23)),
        Credito("CREDITA_DIFERENCIAL_ALIQUOTA", col(24)),
    };
    // Unlike the tested columns, this one is written even when empty, since `escreve` stays true,
    // and so replaces an earlier format. Only a non-empty value runs the close-up handler and
    // locks the combo.
    AcaoRegra formato;
    formato.campo = QStringLiteral("FORMATO_ICMS_ST_RETIDO");
    formato.valor = col(25);
    formato.fechaFormato = TemTexto(col(25));
    formato.trava = formato.fechaFormato ? TravaRegra::Trava : TravaRegra::Mantem;
    plano.push_back(formato);
    plano.push_back(Testada("ALIQUOTA_ESTADO_ORIGEM", col(26), MaiorQueZero(col(26)), ModoRegra::Valor,
                            TravaRegra::Mantem));
    plano.push_back(Testada("ALIQUOTA_ICMS_INTERNO", col(27), MaiorQueZero(col(27)), ModoRegra::Valor,
                            TravaRegra::Mantem));
    return plano;
}

std::vector<AcaoRegra> PlanoRegraIpi(const TRetornaRegra& r) {
    return {
        Id("ID_PARAMETRO_IMP_ENT_IPI", r),
        Testada("SITUACAO_TRIBUTARIA_IPI", Coluna(r, 5), TemTexto(Coluna(r, 5)), ModoRegra::ComEventos),
        Testada("IPI", Coluna(r, 6), MaiorQueZero(Coluna(r, 6)), ModoRegra::ComEventos),
        Credito("CREDITA_IPI", Coluna(r, 12)),
    };
}

std::vector<AcaoRegra> PlanoRegraPisCofins(const TRetornaRegra& r) {
    const auto col = [&](int p) {
        return Coluna(r, p);
    };
    // Kept once because it decides two actions: whether the COFINS code is added at all and
    // whether the PIS code is written.
    const bool cst = TemTexto(col(8));
    std::vector<AcaoRegra> plano = {
        Id("ID_PARAMETRO_IMP_ENT_PISCOFINS", r),
        Testada("CODIGO_BASE_CREDITO", col(6), MaiorQueZero(col(6)), ModoRegra::ValorESaida),
        Testada("CODIGO_TIPO_CREDITO", col(7), MaiorQueZero(col(7)), ModoRegra::ValorESaida),
    };
    // One code for both taxes: the COFINS field takes it with the PIS one, before its exit runs.
    if (cst)
        plano.push_back(
            Testada("SITUACAO_TRIBUTARIA_COFINS", col(8), true, ModoRegra::Valor, TravaRegra::Mantem));
    plano.push_back(Testada("SITUACAO_TRIBUTARIA_PIS", col(8), cst, ModoRegra::ComEventos));
    plano.push_back(Testada("ALIQUOTA_PERCENTUAL_PIS", col(9), MaiorQueZero(col(9)), ModoRegra::ComEventos));
    plano.push_back(
        Testada("ALIQUOTA_PERCENTUAL_COFINS", col(10), MaiorQueZero(col(10)), ModoRegra::ComEventos));
    plano.push_back(Credito("CREDITA_PIS", col(17)));
    plano.push_back(Credito("CREDITA_COFINS", col(18)));
    return plano;
}

void AplicaPlanoRegra(const std::vector<AcaoRegra>& plano, QWidget* form, db::DataSet& item,
                      EditorRegras& editor) {
    // Nothing is rolled back here. If a handler throws, the actions already run stay in effect and
    // the caller has to clean up.
    for (const AcaoRegra& a : plano) {
        if (a.escreve) {
            // The enter handler must run before the write, while the field still holds its old
            // value; the exit handler then finds the new one.
            if (a.modo == ModoRegra::ComEventos)
                editor.Entra(a.campo);
            item.FieldByName(a.campo).SetValue(a.valor);
            if (a.modo != ModoRegra::Valor)
                editor.Sai(a.campo);
        }
        // Both calls come after the write so that the handlers work from the value just stored.
        // The unit cost is recomputed once per credit above 0, not once per plan.
        if (a.fechaFormato)
            editor.FechaFormatoIcmsSt();
        if (a.valorUnitario)
            editor.ValorUnitario();
        if (a.trava == TravaRegra::Mantem)
            continue;
        // Abre enables the controls and Trava disables them; fields without a table entry are
        // passed over.
        if (const CampoRegra* c = RegraDoCampo(a.campo))
            HabilitaCampoRegra(form, *c, a.trava == TravaRegra::Abre);
    }
}

// ---------------------------------------------------------------------------------------------
// The rule step

BuscaRegras BuscaRegras::Banco() {
    // All four lookups are set, but AplicaRegrasImpostoItem uses `juntas` whenever it is present,
    // so the single ones serve only if it is emptied. The three functions take their keys in
    // different orders.
    BuscaRegras b;
    b.icms = [](const FatosRegraItem& f, TRetornaRegra& r) {
        BuscaRegraICMS(f.categoria, f.ufOrigem, f.ufDestino, f.natureza, f.enquadramento, f.classificacao,
                       f.dataEntrada, r);
    };
    b.ipi = [](const FatosRegraItem& f, TRetornaRegra& r) {
        BuscaRegraIPI(f.categoria, f.classificacao, f.entidade, f.dataEntrada, r);
    };
    b.pisCofins = [](const FatosRegraItem& f, TRetornaRegra& r) {
        BuscaRegraPISCOFINS(f.categoria, f.classificacao, f.enquadramento, f.entidade, f.dataEntrada, r);
    };
    b.juntas = [](const FatosRegraItem& f) {
        return BuscaRegrasItem(f);
    };
    return b;
}

PassoRegra AplicaRegrasImpostoItem(const FatosRegraItem& fatos, QWidget* form, db::DataSet& item,
                                   EditorRegras& editor, const BuscaRegras& busca) {
    // Holds references into `busca` and to the message constants, so an entry must not outlive
    // this call.
    struct Imposto {
        const std::function<void(const FatosRegraItem&, TRetornaRegra&)>& busca;
        std::vector<AcaoRegra> (*plano)(const TRetornaRegra&);
        const QString& erro;
        bool focaProduto;
        bool encontrada = false;
    };
    // The order here must match `lidas` and the indexes used after the loop: 0 ICMS, 1 IPI, 2
    // PIS/COFINS. A failure in IPI does not move the focus to the product.
    Imposto impostos[] = {{busca.icms, PlanoRegraIcms, kMsgErroRegraIcms, true},
                          {busca.ipi, PlanoRegraIpi, kMsgErroRegraIpi, false},
                          {busca.pisCofins, PlanoRegraPisCofins, kMsgErroRegraPisCofins, true}};
    // The lookups, joint or single, run outside the try block, so their exceptions reach the
    // caller; only failures while building or applying a plan are reported here.
    RegrasItemEntrada juntas;
    if (busca.juntas)
        juntas = busca.juntas(fatos);
    TRetornaRegra* lidas[] = {&juntas.icms, &juntas.ipi, &juntas.pisCofins};
    for (size_t i = 0; i < std::size(impostos); ++i) {
        Imposto& imposto = impostos[i];
        TRetornaRegra regra;
        if (busca.juntas)
            regra = std::move(*lidas[i]);
        else
            imposto.busca(fatos, regra);
        // A missing rule does not stop the loop: the other taxes are still looked up and applied,
        // so the final notice can name all the gaps at once.
        imposto.encontrada = RegraEncontrada(regra);
        if (!imposto.encontrada)
            continue;
        try {
            AplicaPlanoRegra(imposto.plano(regra), form, item, editor);
        } catch (const std::exception& e) {
            // A handler's silent abort has shown its own message already.
            if (!dynamic_cast<const core::EAbort*>(&e))
                ui::MessageDlg(imposto.erro + QLatin1Char('\n') + QString::fromUtf8(e.what()), ui::mtError,
                               ui::mbOK);
            // Clears the fields of every tax, including those an earlier pass filled, and the
            // return skips the taxes still to come.
            LimpaCamposRegraImposto(form, item);
            if (imposto.focaProduto)
                editor.FocaProduto();
            return PassoRegra::Erro;
        }
    }
    if (impostos[0].encontrada && impostos[1].encontrada && impostos[2].encontrada)
        return PassoRegra::Aplicada;
    // The flags say what is missing, hence the negations: with only IPI not found the call
    // receives false, true, false.
    editor.MostraRegrasNaoLocalizadas(!impostos[0].encontrada, !impostos[1].encontrada,
                                      !impostos[2].encontrada);
    // The rules that were found have already been written, so their fields are cleared too: the
    // item takes the three rules or none of their cleared fields.
    LimpaCamposRegraImposto(form, item);
    editor.FocaProduto();
    return PassoRegra::Faltou;
}

} // namespace invoice_items
