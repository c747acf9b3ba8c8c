#pragma once
// Which controls of the payable editor may be changed: a function without a screen from what the
// editor knows of the payable (how it was opened, its row state, origin and approval, the switches,
// the user's rights) to the states of its controls, keyed by their object names, and the small
// function that applies such states to a form by name. Reading the switches and rights from the
// database is a function of its own, so that the rules are tested as a table.
//
// The rules run in the order the editor's show applies them; a later rule overrides an earlier one
// for the controls it names. A name the form does not hold is skipped.

#include <QString>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace db {
class DataSet;
} // namespace db

namespace payables {

struct ContextoEditorTitulo;

// The background a rule gives a field.
enum class CorControle {
    Branco,
    // The button face: a field that may not be changed now.
    FaceBotao,
    // The menu colour: a field fixed by the configuration (collection place, discount type).
    Menu,
    // White while enabled and writable, the button face otherwise, decided once every other state
    // of the pass is applied.
    PeloEstado,
};

// What the rules say of one control; a state no rule named stays as the form has it.
struct EstadoControle {
    std::optional<bool> habilitado;
    std::optional<bool> somenteLeitura;
    std::optional<bool> visivel;
    std::optional<CorControle> cor;
    // A menu item loses its shortcut.
    bool semAtalho = false;

    bool operator==(const EstadoControle&) const = default;
};

using EstadosControles = std::map<QString, EstadoControle>;

// The editor's row state.
enum class ModoTitulo { Consulta, Edicao, Insercao };

// What the rules read. The defaults are those of a payable shown for editing with no switch set.
struct SituacaoTitulo {
    ModoTitulo modo = ModoTitulo::Edicao;
    // The editor's AtivaOuDesativa and v_nota_entrada_fechado.
    bool ativaOuDesativa = true;
    bool notaEntradaFechada = false;
    // The row: ORIGEM, SITUACAO_APROVACAO, SEQUENCIAL_TRIBUTACAO_ENTRADA not null.
    QString origem;
    QString situacaoAprovacao;
    bool geradoPorTributacao = false;
    // The payment history has rows.
    bool temBaixas = false;
    // CONFIG_XELPA switches: APROVACAO_PAGAMENTO = 1, utiliza_replicacao_dados = 1,
    // CALCULO_FATURAMENTO = "METODO_C", utiliza_academico = 1.
    bool aprovacaoPagamento = false;
    bool replicacaoDados = false;
    bool metodoC = false;
    bool utilizaAcademico = false;
    // ALTERAR_DISTRIBUICAO of the database user's employee row (not 0); none without a row.
    std::optional<bool> alterarDistribuicao;
    // The editor's altera_distribuicao before the rules run.
    bool alteraDistribuicao = false;
    // The stored row, read only under "METODO_C": numero_recno_dataflex not empty, the days from
    // today to the original due date, situacao_aprovacao.
    bool recnoDataflex = false;
    int diasVencimento = 0;
    QString situacaoAprovacaoGravada;
    // The list form's `titulo`: the invoice editor is adding this payable.
    bool tituloDaNota = false;
    // The user's collection place of the company exists (PARAMETRO_LOCAL_COBRANCA), for origin "M".
    bool temLocalCobranca = false;
    // The list form's habilitarDataEmissao for the row.
    bool habilitaDataEmissao = false;
};

struct ControlesTitulo {
    // Containers switched off as a whole (HabilitaControles with False) before the states below.
    std::vector<QString> bloqueados;
    EstadosControles estados;
    // The editor's altera_distribuicao after the rules (unchanged without an employee row).
    bool alteraDistribuicao = false;
    // The user's collection place is to be written into the row (a new row, or one without).
    bool defineLocalCobranca = false;
};

// The rules applied at the editor's show, from the insert and approval state to the emission date.
ControlesTitulo RegrasControlesTitulo(const SituacaoTitulo& s);
// Only the emission date: enabled exactly when the list form allows it, white or button face.
EstadosControles RegrasDataEmissao(bool habilitaDataEmissao);

// Applies the states to the controls of `form` found by object name (widgets and actions); a tab
// page is shown or hidden in its page control. Names the form does not hold are skipped.
void AplicaControles(QWidget& form, const ControlesTitulo& controles);
void AplicaEstados(QWidget& form, const EstadosControles& estados);

// The payable's situation as the editor's show sees it: the context's flags, the list form's row
// and `titulo`, the switches, the user's rights, the stored row and the payment history.
SituacaoTitulo LeSituacaoTitulo(const ContextoEditorTitulo& contexto);

// The editor's AtivaDesativaControle: reads the situation, applies every rule to `form`, keeps the
// context's altera_distribuicao and writes the user's collection place into a row being inserted
// or edited when the rules ask for it.
void AtivaDesativaControle(QWidget& form, ContextoEditorTitulo& contexto);
// The editor's AjustaDataEmissao.
void AjustaDataEmissao(QWidget& form, const ContextoEditorTitulo& contexto);

} // namespace payables
