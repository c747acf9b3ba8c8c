/*
 * Decides which controls of the payable editor are enabled, writable, visible and how they are
 * coloured, and applies that to the form. LeSituacaoTitulo gathers the facts from the dataset, the
 * editor context, the configuration and the database; RegrasControlesTitulo turns them into states
 * keyed by control name, without touching a widget; AplicaControles carries them out. The rules
 * run in a fixed order over one shared set of states and a later rule overwrites an earlier one,
 * so their order is part of the behaviour. AtivaDesativaControle runs the whole chain, while
 * AjustaDataEmissao refreshes only the issue date.
 */
#include "payables/Titulo_Pagar_Detalhe/ControlesTituloPagar.h"

#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/EditLook.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <initializer_list>

namespace payables {
namespace {

using Nomes = std::initializer_list<const char*>;

// The controls of the rules, by what they edit.
constexpr Nomes kLocal{"DBEdit13", "B_Local"};
constexpr Nomes kEmpresa{"DBEdit20", "b_Empresa"};
constexpr Nomes kEspecie{"DBEdit15", "B_Especie"};
constexpr Nomes kFornecedor{"DBEdit2", "b_Fornecedor"};
constexpr Nomes kMoeda{"DBEdit4", "b_indice"};
constexpr Nomes kDistribuicao{"b_adiciona", "b_modifica", "b_exclui"};
constexpr Nomes kMenuDistribuicao{"Adiciona1", "Modifica1", "Exclui1"};
constexpr Nomes kMemos{"edmObservacao", "edmObservacaoPagEletronico"};
constexpr Nomes kOcorrencias{"b_add_ocorrencia", "b_del_ocorrencia"};
// Fine and interest percentages, interest value, fine, daily interest, daily discount, bank title
// number, expenses, bank-slip fee.
constexpr Nomes kEncargos{"dbMultaPerc", "dbMoraPerc", "DBEdit12", "DBEdit8",        "DBEdit9",
                          "DBEdit16",    "DBEdit11",   "DBEdit14", "dbEdtTaxaBoleto"};
constexpr Nomes kBanco{"DBEdit10", "b_Banco"};
// The fields coloured by their state once every rule ran.
constexpr Nomes kCorPeloEstado{"DBEdit20", "DBEdit15",    "DBEdit1",     "DBEdit7",    "DBEdit2",
                               "DBEdit4",  "DBDateEdit1", "DBDateEdit2", "DBDateEdit3"};

// Items of the origin choice (Part of the layout without "Acadêmico" first).
constexpr int kItemAdiantamento = 2;
constexpr int kItemOutrasDespesas = 3;

// Good for one use, since Aplica moves the result out at the end. The situation is held by
// reference and must outlive the object. A member of EstadoControle left unset means the control
// keeps what it has on that point, while false is an explicit order to disable, open for writing
// or hide.
class Regras {
public:
    explicit Regras(const SituacaoTitulo& s)
        : s(s) {
        r.alteraDistribuicao = s.alteraDistribuicao;
    }

    ControlesTitulo Aplica() {
        E1();
        E2();
        E3();
        E4();
        E5();
        E6();
        E7();
        E8();
        E9();
        E10();
        E11();
        E12();
        E13();
        E14();
        E15();
        E16();
        // Replaces the whole DBDateEdit1 entry instead of merging, so what E1, E2 or E9 said about
        // enabling it and the colour from E16 are dropped.
        for (auto& [nome, estado] : RegrasDataEmissao(s.habilitaDataEmissao))
            r.estados[nome] = estado;
        return std::move(r);
    }

private:
    // Creates an empty entry on first use.
    EstadoControle& c(const QString& nome) { return r.estados[nome]; }
    EstadoControle& c(const char* nome) { return c(QLatin1String(nome)); }
    void habilita(Nomes nomes, bool sim) {
        for (const char* n : nomes)
            c(n).habilitado = sim;
    }
    void habilita(const char* nome, bool sim) { c(nome).habilitado = sim; }
    // The flag is stored inverted: writable true becomes read-only false. It does not enable the
    // control, which is a separate state.
    void escreve(const char* nome, bool sim) { c(nome).somenteLeitura = !sim; }
    void escreve(Nomes nomes, bool sim) {
        for (const char* n : nomes)
            escreve(n, sim);
    }
    void cor(const char* nome, CorControle cor) { c(nome).cor = cor; }
    // Enabled and white, or disabled with the given colour.
    void campo(const char* nome, bool sim, CorControle desabilitado = CorControle::FaceBotao) {
        habilita(nome, sim);
        cor(nome, sim ? CorControle::Branco : desabilitado);
    }
    void item(int indice, bool sim) { habilita(QStringLiteral("RG_Origem_%1").arg(indice), sim); }
    void habilita(const QString& nome, bool sim) { c(nome).habilitado = sim; }
    // The academic item moves the later ones by one place: conversion goes from 5 to 6, payroll
    // from 6 to 7 and the count from 7 to 8. Items 2 and 3 keep their index in both layouts.
    int itemConversao() const { return s.utilizaAcademico ? 6 : 5; }
    int itemFolha() const { return s.utilizaAcademico ? 7 : 6; }
    int itens() const { return s.utilizaAcademico ? 8 : 7; }
    bool editando() const { return s.modo != ModoTitulo::Consulta; }
    // Tests whether the origin code occurs in the given letters, so "T" matches "MTA". The empty
    // check is needed because every string contains the empty one, and a payable without an origin
    // would match.
    bool origemEm(const char* origens) const {
        return !s.origem.isEmpty() && QLatin1String(origens).contains(s.origem);
    }

    // The company follows the replication switch.
    void R() {
        habilita(kEmpresa, !s.replicacaoDados);
        escreve("DBEdit20", !s.replicacaoDados);
    }
    // The invoice tab and the header's "Emissão" label show for invoices, contracts and advances.
    void V() {
        const bool mostra = origemEm("MTA");
        c("Label32").visivel = mostra;
        c("TabSheet6").visivel = mostra;
    }

    // The insert state, or the approval state.
    void E1() {
        const Nomes cabecalho{"DBEdit1", "DBDateEdit2", "DBDateEdit3", "DBEdit7"};
        if (s.modo == ModoTitulo::Insercao) {
            for (Nomes n : {kEmpresa, kEspecie, cabecalho, kMoeda, kFornecedor})
                habilita(n, true);
            V();
            return;
        }
        // From here on the payable is not being inserted. Without payment approval in the
        // configuration this rule sets nothing and leaves the controls to the later ones.
        if (!s.aprovacaoPagamento)
            return;
        const bool aprovado = s.situacaoAprovacao == u"A" || s.situacaoAprovacao == u"V";
        if (!aprovado) {
            for (Nomes n : {kEspecie, cabecalho, kMoeda, kFornecedor})
                habilita(n, true);
            habilita({"TessumDBCalcEdit4", "DBComboBox1", "DBDateEdit4"}, true);
            cor("DBComboBox1", CorControle::Branco);
            V();
            R();
        } else if (s.origem != u"P") {
            // An approved payable other than a forecast closes its header fields but keeps DBEdit1
            // enabled and the memos writable. The invoice tab is shown without asking V, so also
            // for origins outside M, T and A.
            for (Nomes n : {kLocal, kEspecie, kMoeda, kFornecedor})
                habilita(n, false);
            habilita({"DBDateEdit1", "DBDateEdit2", "DBDateEdit3", "DBEdit7", "TessumDBCalcEdit4",
                      "DBComboBox1", "DBDateEdit4"},
                     false);
            cor("DBComboBox1", CorControle::Menu);
            habilita("DBEdit1", true);
            c("TabSheet6").visivel = true;
            escreve(kMemos, true);
            R();
        } else {
            for (Nomes n : {kEspecie, cabecalho, kMoeda})
                habilita(n, true);
            c("TabSheet6").visivel = false;
            R();
        }
        // Unset means no record was found for the user, and the flag taken from the editor context
        // stays. A value that is set also goes into the result, where E2 reads it in view mode and
        // AtivaDesativaControle hands it back to the context.
        if (s.alterarDistribuicao) {
            habilita(kDistribuicao, *s.alterarDistribuicao);
            r.alteraDistribuicao = *s.alterarDistribuicao;
        }
    }

    // Editing or view only.
    void E2() {
        const Nomes outros{"b_Matricula", "cxGridAnexos", "DBEdit1"};
        if (s.ativaOuDesativa) {
            R();
            for (Nomes n :
                 {kLocal, kDistribuicao, kMenuDistribuicao, kMoeda, kEncargos, kBanco, kOcorrencias, outros})
                habilita(n, true);
            habilita("b_parcela", true);
            escreve(kMemos, true);
            return;
        }
        habilita(kLocal, false);
        habilita("b_parcela", true);
        // When the distribution may be changed, the three buttons keep what E1 gave them even in
        // view mode. The matching menu entries are disabled either way by the next step.
        if (!r.alteraDistribuicao)
            habilita(kDistribuicao, false);
        habilita({"Novo1", "Adiciona1", "Modifica1", "Exclui1", "B_Novo"}, false);
        for (Nomes n : {kMoeda, kEncargos, kBanco})
            habilita(n, false);
        R();
        for (Nomes n : {kEspecie, kFornecedor})
            habilita(n, false);
        habilita({"DBDateEdit1", "DBDateEdit2", "DBDateEdit3", "DBEdit7", "TessumDBCalcEdit4", "DBComboBox1",
                  "DBDateEdit4", "DBEdit1", "b_Matricula"},
                 false);
        cor("DBComboBox1", CorControle::Menu);
        escreve(kMemos, false);
    }

    // A payable integrated from the old billing keeps its collection place and supplier open.
    void E3() {
        // Has to come after E2, which closes both groups in view mode and would otherwise undo
        // this.
        if (!s.metodoC || !s.recnoDataflex)
            return;
        habilita(kLocal, true);
        habilita(kFornecedor, true);
        cor("DBEdit2", CorControle::Branco);
    }

    // The collection place under "METODO_C", by the stored row and the days to the due date.
    void E4() {
        if (!editando() || !s.metodoC)
            return;
        // An integrated payable is open. Any other one under edit is open only from two days
        // before the due date: due tomorrow gives 1 and closes it, due the day after gives 2 and
        // opens it. The test that follows can still reopen it, for an invoice's payable or a
        // stored status of N. During an insert without the old record number nothing is set.
        if (s.recnoDataflex)
            habilita(kLocal, true);
        else if (s.modo == ModoTitulo::Edicao)
            habilita(kLocal, s.diasVencimento > 1);
        if (s.modo == ModoTitulo::Edicao && (s.tituloDaNota || s.situacaoAprovacaoGravada == u"N"))
            habilita(kLocal, true);
    }

    // A payable with payments keeps its currency.
    void E5() {
        // A missing entry, or one without an enabled state, counts as enabled. If an earlier rule
        // disabled the field, as E2 does in view mode, this rule stops, because having no payments
        // must not reopen it.
        const auto it = r.estados.find(QStringLiteral("DBEdit4"));
        const bool habilitado = it == r.estados.end() || !it->second.habilitado || *it->second.habilitado;
        if (!habilitado)
            return;
        for (const char* n : kMoeda) {
            habilita(n, !s.temBaixas);
            cor(n, s.temBaixas ? CorControle::FaceBotao : CorControle::Branco);
        }
    }

    // Lifts the lock that R sets in E2 when replication is on, so that the company of a new
    // payable can be chosen. E9 and E15 may close it again.
    void E6() {
        if (s.modo != ModoTitulo::Insercao)
            return;
        habilita(kEmpresa, true);
        escreve("DBEdit20", true);
    }

    // The user's collection place of the company fixes it for invoice payables.
    void E7() {
        if (s.origem != u"M")
            return;
        // The rules only record that the place is to be set; AtivaDesativaControle writes it to
        // the dataset afterwards.
        if (s.temLocalCobranca) {
            r.defineLocalCobranca = true;
            campo("DBEdit13", false, CorControle::Menu);
            habilita("B_Local", false);
        } else {
            campo("DBEdit13", true);
            habilita("B_Local", true);
        }
    }

    // Origin O closes the whole group, which fixes the origin; any other origin closes just the
    // conversion item. The payroll item closes while inserting or editing.
    void E8() {
        if (s.origem != u"O")
            item(itemConversao(), false);
        else
            habilita("RG_Origem", false);
        if (editando())
            item(itemFolha(), false);
    }

    // A payroll payable is fixed but for its electronic-payment memo.
    void E9() {
        if (s.origem != u"L")
            return;
        for (Nomes n : {kEmpresa, kEspecie, kFornecedor, kLocal, kMoeda, kEncargos, kBanco})
            habilita(n, false);
        habilita({"DBEdit1", "DBEdit18", "B_Contrato", "DBEdit7", "dbdtDocumento", "b_Matricula",
                  "DBDateEdit1", "DBDateEdit2", "DBDateEdit3", "DBDateEdit4", "edmObservacao", "DBComboBox1",
                  "TessumDBCalcEdit4", "RG_Origem"},
                 false);
        escreve("edmObservacaoPagEletronico", true);
    }

    // Applies to every origin. E13 sets the items anew later, and leaves this one closed as well.
    void E10() { item(kItemAdiantamento, false); }

    void E11() {
        if (s.origem != u"A")
            return;
        habilita("RG_Origem", false);
        habilita(kFornecedor, false);
        habilita("b_parcela", false);
    }

    // A closed invoice or a payable of an entry tax rule: everything read-only but the changes of
    // distribution and modality rows.
    void E12() {
        const bool tributacao = s.geradoPorTributacao;
        if (!s.notaEntradaFechada && !tributacao)
            return;
        // AplicaControles closes these areas as a whole before it applies the single states, so
        // inside them only what is enabled from here on opens again. E13, E15 and the issue-date
        // rule run later and still take effect there.
        r.bloqueados = {QStringLiteral("Panel1"), QStringLiteral("PageControl1")};
        // The lock overrides what earlier rules enabled or opened inside the two areas.
        for (auto& [nome, estado] : r.estados) {
            // The names listed in foraDasAreas keep the state earlier rules gave them, because the
            // lock on the two areas is not meant to decide for them. Visibility and colour are
            // kept for every name.
            if (!foraDasAreas(nome)) {
                estado.habilitado.reset();
                estado.somenteLeitura.reset();
            }
        }
        habilita({"b_modifica", "SpeedButton2"}, true);
        habilita({"b_adiciona", "b_exclui", "SpeedButton3", "b_parcela"}, false);
        // When the invoice is closed and the payable also comes from a tax rule, the closed
        // invoice decides and the memos are not reopened.
        if (s.notaEntradaFechada) {
            habilita({"TessumDBCalcEdit4", "DBComboBox1"}, false);
        } else {
            habilita(kMemos, true);
            escreve(kMemos, true);
            habilita({"SpeedButton3", "TabSheet5"}, true);
            habilita(kOcorrencias, true);
        }
    }
    static bool foraDasAreas(const QString& nome) {
        for (const char* n : {"b_parcela", "B_Novo", "Novo1", "Adiciona1", "Modifica1", "Exclui1"})
            if (nome == QLatin1String(n))
                return true;
        return false;
    }

    // A forecast pending or vistado may become an ordinary expense.
    void E13() {
        // An approved forecast, status A, is left as the earlier rules set it.
        if (s.modo != ModoTitulo::Edicao || s.origem != u"P" ||
            (s.situacaoAprovacao != u"N" && s.situacaoAprovacao != u"V"))
            return;
        for (const char* n : {"DBDateEdit2", "DBDateEdit3", "DBEdit7", "DBEdit1", "DBEdit15"})
            campo(n, true);
        habilita("B_Especie", true);
        habilita(kMemos, true);
        habilita(kDistribuicao, true);
        habilita("RG_Origem", true);
        // Writes every item of the current layout, 0 to 6, or 0 to 7 with the academic item, and
        // leaves only index 3 enabled. This replaces what E8 and E10 set.
        for (int i = 0; i < itens(); ++i)
            item(i, i == kItemOutrasDespesas);
    }

    // A contract payable offers no new payable.
    void E14() {
        if (s.origem != u"T")
            return;
        for (const char* n : {"B_Novo", "Novo1"}) {
            habilita(n, false);
            c(n).visivel = false;
        }
        // aplicaEstado clears the shortcut when the name belongs to a QAction.
        c("Novo1").semAtalho = true;
    }

    // Has to follow E1 and E6, which enable the supplier and the company during an insert; placed
    // before them, a new invoice payable would end with both open.
    void E15() {
        if (s.origem != u"M")
            return;
        habilita(kEmpresa, false);
        habilita(kFornecedor, false);
    }

    // Replaces the colours earlier rules gave the listed fields, such as the white of DBEdit2 in
    // E3. DBEdit13 and DBComboBox1 are not listed and keep theirs. The actual colour is picked by
    // corDe from the live widget.
    void E16() {
        for (const char* n : kCorPeloEstado)
            cor(n, CorControle::PeloEstado);
    }

    const SituacaoTitulo& s;
    ControlesTitulo r;
};

QColor corDe(CorControle cor, const QWidget& w) {
    switch (cor) {
    case CorControle::Branco:
        return ui::EditableColor();
    case CorControle::FaceBotao:
        return QApplication::palette().color(QPalette::Button);
    case CorControle::Menu:
        return ui::ReadOnlyColor();
    case CorControle::PeloEstado:
        break;
    }
    // isEnabled is also false when a parent is disabled, so a field inside a locked panel gets the
    // button colour even if its own state says nothing. A widget without a readOnly property gives
    // an invalid variant, which reads as false.
    const bool soLeitura = w.property("readOnly").toBool();
    return w.isEnabled() && !soLeitura ? ui::EditableColor()
                                       : QApplication::palette().color(QPalette::Button);
}

// Base is the palette role that text fields use for their background; the other roles stay as they
// are.
void aplicaCor(QWidget& w, CorControle cor) {
    QPalette p = w.palette();
    const QColor c = corDe(cor, w);
    p.setColor(QPalette::Base, c);
    w.setPalette(p);
}

// A tab page of a page control is shown or hidden as a tab.
bool mostraPagina(QWidget& w, bool visivel) {
    // QTabWidget keeps its pages in an inner stacked widget, so the direct parent of a page is not
    // the tab widget and the loop has to climb. Only the nearest tab widget is asked: for a
    // control lying inside a page indexOf gives -1, and false sends the caller to plain
    // setVisible.
    for (QWidget* p = w.parentWidget(); p; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            const int i = tabs->indexOf(&w);
            if (i < 0)
                return false;
            tabs->setTabVisible(i, visivel);
            return true;
        }
    }
    return false;
}

void aplicaEstado(QObject& o, const EstadoControle& e) {
    // Actions are handled apart because a QAction is not a QWidget; read-only does not apply to
    // them.
    if (auto* a = qobject_cast<QAction*>(&o)) {
        if (e.habilitado)
            a->setEnabled(*e.habilitado);
        if (e.visivel)
            a->setVisible(*e.visivel);
        if (e.semAtalho)
            a->setShortcut({});
        return;
    }
    auto* w = qobject_cast<QWidget*>(&o);
    if (!w)
        return;
    if (e.visivel && !mostraPagina(*w, *e.visivel))
        w->setVisible(*e.visivel);
    if (e.habilitado)
        w->setEnabled(*e.habilitado);
    if (e.somenteLeitura)
        ui::SetFieldReadOnly(w, *e.somenteLeitura);
}

// findChild searches descendants only, so the form's own name is compared first. Null means the
// form has no such control, and the callers skip that name.
QObject* acha(QWidget& form, const QString& nome) {
    if (form.objectName() == nome)
        return &form;
    return form.findChild<QObject*>(nome);
}

} // namespace

// Depends on the situation alone: no widget, dataset or query is involved, so equal input gives
// equal states.
ControlesTitulo RegrasControlesTitulo(const SituacaoTitulo& s) {
    return Regras(s).Aplica();
}

// Shared by the full rules and AjustaDataEmissao, so both paths give the field the same state and
// colour.
EstadosControles RegrasDataEmissao(bool habilitaDataEmissao) {
    EstadoControle e;
    e.habilitado = habilitaDataEmissao;
    e.cor = habilitaDataEmissao ? CorControle::Branco : CorControle::FaceBotao;
    return {{QStringLiteral("DBDateEdit1"), e}};
}

void AplicaEstados(QWidget& form, const EstadosControles& estados) {
    // Colours by state are decided once the other states are in place.
    for (const auto& [nome, estado] : estados)
        if (QObject* o = acha(form, nome))
            aplicaEstado(*o, estado);
    // In a single pass a field could be coloured as enabled and only then lose its parent's
    // enabled state. qobject_cast accepts null, so unknown names are skipped here too, and actions
    // fail the cast and get no colour.
    for (const auto& [nome, estado] : estados)
        if (estado.cor)
            if (auto* w = qobject_cast<QWidget*>(acha(form, nome)))
                aplicaCor(*w, *estado.cor);
}

// The areas are locked first and the states applied second; the other way round the lock would
// close again what E12 opens, such as b_modifica.
void AplicaControles(QWidget& form, const ControlesTitulo& controles) {
    for (const QString& nome : controles.bloqueados)
        if (auto* w = qobject_cast<QWidget*>(acha(form, nome)))
            xelpa::HabilitaControles(w, false);
    AplicaEstados(form, controles.estados);
}

namespace {

// A configuration value that is null counts as not equal. Only the stored value is trimmed and the
// comparison is case-sensitive, so the caller passes the exact text.
bool configIgual(const char* coluna, const QString& valor) {
    const QVariant v = xelpa::BuscaConfig(QLatin1String(coluna));
    return !v.isNull() && v.toString().trimmed() == valor;
}

// Every state other than Insert and Edit counts as view only.
ModoTitulo modoDe(const db::DataSet& t) {
    if (t.State() == db::DataSetState::Insert)
        return ModoTitulo::Insercao;
    return t.State() == db::DataSetState::Edit ? ModoTitulo::Edicao : ModoTitulo::Consulta;
}

// Payments, invoice settlements (approved or awaiting approval) and reversal lines of the payable.
const char* const kTemBaixas = R"(SELECT CASE WHEN EXISTS (SELECT 1 FROM XELPA_FIN.PAGAMENTO_TITULO
                                             WHERE SEQUENCIAL_TITULO_PAGAR = :chave)
              OR EXISTS (SELECT 1 FROM XELPA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = :chave)
              OR EXISTS (SELECT 1 FROM XELPA_GER.PAGAMENTO_FATURA_WF
                          WHERE SEQUENCIAL_TITULO_PAGAR = :chave AND SITUACAO = 'P')
              OR EXISTS (SELECT 1 FROM XELPA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :chave)
            THEN 1 ELSE 0 END TEM)";

const char* const kAlterarDistribuicao =
    "SELECT /*PRG #4044*/ ALTERAR_DISTRIBUICAO FROM XELPA_RH.FUNCIONARIO WHERE USERNAME = :usuario";

// DIAS is computed from the due date passed in, which may be an unsaved change in the editor,
// while the other columns come from the stored row. Due tomorrow gives 1, today 0 and yesterday
// -1.
const char* const kTituloGravado = R"(SELECT NUMERO_RECNO_DATAFLEX, DATA_INTEGRACAO, SITUACAO_APROVACAO,
       (CAST(:vencimento AS date) - current_date) DIAS
  FROM XELPA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :chave)";

// The user is matched without regard to case. The inner join means that a configured place whose
// company is not in EMPRESA counts as no place at all.
const char* const kLocalCobranca = R"(SELECT P.CODIGO_EMPRESA_LOCAL, E.RAZAO_SOCIAL
  FROM XELPA_FIN.PARAMETRO_LOCAL_COBRANCA P
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA_LOCAL
 WHERE P.CODIGO_EMPRESA = :empresa AND upper(P.USUARIO) = upper(:usuario))";

// A field the dataset lacks and a field that is null both give an invalid variant. Callers can
// therefore use isValid as "has a value", and toString gives an empty string.
QVariant campoOuNulo(const db::DataSet& t, const char* nome) {
    const db::Field* f = t.FindField(QLatin1String(nome));
    return f && !f->IsNull() ? f->AsVariant() : QVariant();
}

} // namespace

// contexto.lista is used without a check and must be set before the call. Three of the queries run
// only when their condition holds; otherwise the members they fill keep their initial values, and
// the rules that read them test the same conditions.
SituacaoTitulo LeSituacaoTitulo(const ContextoEditorTitulo& contexto) {
    db::DataSet& t = contexto.Titulo();
    SituacaoTitulo s;
    s.modo = modoDe(t);
    s.ativaOuDesativa = contexto.AtivaOuDesativa;
    s.notaEntradaFechada = contexto.v_nota_entrada_fechado;
    s.alteraDistribuicao = contexto.altera_distribuicao;
    s.origem = campoOuNulo(t, "ORIGEM").toString().trimmed();
    s.situacaoAprovacao = campoOuNulo(t, "SITUACAO_APROVACAO").toString().trimmed();
    s.geradoPorTributacao = campoOuNulo(t, "SEQUENCIAL_TRIBUTACAO_ENTRADA").isValid();
    s.aprovacaoPagamento = configIgual("APROVACAO_PAGAMENTO", QStringLiteral("1"));
    s.replicacaoDados = configIgual("utiliza_replicacao_dados", QStringLiteral("1"));
    s.metodoC = configIgual("CALCULO_FATURAMENTO", QStringLiteral("METODO_C"));
    s.utilizaAcademico = configIgual("utiliza_academico", QStringLiteral("1"));
    s.tituloDaNota = contexto.lista->titulo;
    s.habilitaDataEmissao = contexto.lista->habilitarDataEmissao(t);

    // Uppercased because kAlterarDistribuicao compares USERNAME as it stands, whereas
    // kLocalCobranca applies upper to both sides itself.
    const QString usuario = xelpa::UsuarioAtual().trimmed().toUpper();
    const core::Chave chave = contexto.Chave();
    // kTemBaixas selects a single CASE without a FROM of its own, so it returns exactly one row
    // and needs no empty check.
    s.temBaixas =
        xelpa::AbreConsulta(QString::fromUtf8(kTemBaixas), {{QStringLiteral("chave"), chave.valor()}})
            ->FieldByName(QStringLiteral("TEM"))
            .AsInteger() == 1;
    if (s.modo != ModoTitulo::Insercao && s.aprovacaoPagamento) {
        auto q = xelpa::AbreConsulta(QString::fromUtf8(kAlterarDistribuicao),
                                     {{QStringLiteral("usuario"), usuario}});
        // No employee row leaves the option unset, which E1 treats as "no opinion"; a row with a
        // null column means false.
        if (!q->IsEmpty()) {
            const db::Field& f = q->FieldByName(QStringLiteral("ALTERAR_DISTRIBUICAO"));
            s.alterarDistribuicao = !f.IsNull() && f.AsInteger() != 0;
        }
    }
    if (s.metodoC) {
        auto q =
            xelpa::AbreConsulta(QString::fromUtf8(kTituloGravado),
                                {{QStringLiteral("chave"), chave.valor()},
                                 {QStringLiteral("vencimento"), campoOuNulo(t, "DATA_VENCIMENTO_ORIGINAL")}});
        if (!q->IsEmpty()) {
            s.recnoDataflex = !q->FieldByName(QStringLiteral("NUMERO_RECNO_DATAFLEX")).IsNull();
            s.diasVencimento = q->FieldByName(QStringLiteral("DIAS")).AsInteger();
            s.situacaoAprovacaoGravada =
                q->FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsString().trimmed();
        }
    }
    if (s.origem == u"M") {
        auto q = xelpa::AbreConsulta(QString::fromUtf8(kLocalCobranca),
                                     {{QStringLiteral("empresa"), campoOuNulo(t, "CODIGO_EMPRESA")},
                                      {QStringLiteral("usuario"), usuario}});
        s.temLocalCobranca = !q->IsEmpty();
    }
    return s;
}

void AtivaDesativaControle(QWidget& form, ContextoEditorTitulo& contexto) {
    const SituacaoTitulo s = LeSituacaoTitulo(contexto);
    const ControlesTitulo controles = RegrasControlesTitulo(s);
    // Written back so that the next run starts from it: Regras copies the context's flag before E1
    // can replace it.
    contexto.altera_distribuicao = controles.alteraDistribuicao;
    db::DataSet& t = contexto.Titulo();
    if (controles.defineLocalCobranca && s.modo != ModoTitulo::Consulta) {
        const QVariant local = campoOuNulo(t, "CODIGO_EMPRESA_LOCAL");
        // An insert takes the configured place on each run, replacing the one present. An edit
        // fills it only when it is null or zero, so a place already stored survives.
        if (s.modo == ModoTitulo::Insercao || !local.isValid() || local.toLongLong() == 0) {
            auto q = xelpa::AbreConsulta(QString::fromUtf8(kLocalCobranca),
                                         {{QStringLiteral("empresa"), campoOuNulo(t, "CODIGO_EMPRESA")},
                                          {QStringLiteral("usuario"), xelpa::UsuarioAtual().trimmed()}});
            if (!q->IsEmpty()) {
                t.FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))
                    .SetAsChave(q->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).AsChave());
                t.FieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL"))
                    .SetAsString(q->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString());
            }
        }
    }
    AplicaControles(form, controles);
}

// Recomputes the issue-date field alone, without LeSituacaoTitulo and its queries; the other
// controls keep the state of the last full run.
void AjustaDataEmissao(QWidget& form, const ContextoEditorTitulo& contexto) {
    AplicaEstados(form, RegrasDataEmissao(contexto.lista->habilitarDataEmissao(contexto.Titulo())));
}

} // namespace payables
