#pragma once
// The launch-form layout of the modality editor's bank pages, held as data: for each bank and
// launch-form code, the sub-page made active, the panels shown and hidden, the controls and the
// single radio-group items enabled and disabled, the captions and the columns written. One
// headless function turns a row into control states keyed by object name (a radio-group item is
// "<group>.<n>", counted from 1) and into the row's writes; the editor applies both. A control
// that a code does not name keeps its state, so the controls' current visibility is an input.

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace banking {

// The state of one control; an unset property is left as it was.
struct EstadoControle {
    std::optional<bool> visivel;
    std::optional<bool> habilitado;
    std::optional<QString> legenda;
    std::optional<bool> editavel;     // HabilitaEdicaoCampo: typeable, or read-only and grey
    std::optional<int> tamanhoMaximo; // an edit's maximum length
};

using EstadosControles = std::map<QString, EstadoControle>;

// What the layout reads. A column or a payable column that is absent reads as null.
struct EntradaLeiaute {
    int banco = 0;
    QString leiaute;       // LEIAUTE_PAGFOR of the modality bank
    bool insercao = false; // the row is being inserted
    // The code the row defaults were last applied for (empty: not yet since the bank page was
    // chosen). A new row takes its defaults only when its code differs.
    QString codigoAnterior;
    QString textoSeletor;                           // the launch-form selector's text
    std::function<QVariant(const QString&)> linha;  // the modality row
    std::function<QVariant(const QString&)> titulo; // the payable
    // The payable's local company (razao_social, tipo_pessoa, cgc); empty when not found.
    std::function<std::optional<std::map<QString, QVariant>>()> empresaLocal;
    // The Visible property (a sub-page's: its tab's) a control holds now, before this layout;
    // null, or false for a control the form holds nowhere and no layout has set: hidden.
    std::function<bool(const QString&)> visivelAgora;
    // The item a radio group shows now (0-based; -1 none or no such group).
    std::function<int(const QString&)> itemEscolhido;
    // A column of the payable's supplier (XELPA_MAT.FORNECEDOR); null when it has none.
    std::function<QVariant(const QString&)> fornecedor;
};

struct Leiaute {
    EstadosControles estados;                           // only the controls this layout sets
    std::vector<std::pair<QString, QString>> ativas;    // (page control, page made active)
    std::vector<std::pair<QString, QVariant>> escritas; // columns written, in order
    bool montaGradeBoleto = false;                      // MontaGridCamposBoleto
    QString alternaTributo; // AlternaLayoutTributo's layout letter; empty: not run
    QString codigoAplicado; // the new codigoAnterior

    // The list-driven pages (banks 41, 422, 637 and 756) also run handlers: after the layout's
    // writes, the exits of these controls in order and the Banrisul key-type click; then the
    // row's preparation, escritas from `inicioLinha` on, with the texts emptied, the field grid
    // closed and the key-type click again.
    std::vector<QString> saidas;
    bool cliqueTipoChave = false;
    std::size_t inicioLinha = static_cast<std::size_t>(-1);
    std::vector<QString> limpaTextos;
    bool fechaGrade = false;
    bool cliqueTipoChaveLinha = false;
};

// The banks whose launch forms, purposes and service types come from their lists.
bool BancoComListas(int banco);

// Keeps in `guardados` each property `novos` sets.
void GuardaEstados(EstadosControles& guardados, const EstadosControles& novos);

// Lays the modality bank's page out for the row's launch-form code, then applies the favoured
// party, payer and drawer defaults.
Leiaute LeiauteModalidade(const EntradaLeiaute& entrada);

// Banco do Brasil's selector item (0-based; -1 none) turned into the code and its writes; no
// writes for another bank.
std::vector<std::pair<QString, QVariant>> EscritasModalidadeBrasil(int banco, bool insercao, int item);

} // namespace banking
