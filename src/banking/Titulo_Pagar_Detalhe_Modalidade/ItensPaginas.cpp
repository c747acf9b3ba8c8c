// The fixed item lists of the bank pages' radio groups.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ItensPaginas.h"

#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"

#include <QStringList>

namespace banking {

namespace {

// Items as "caption=value" pairs, laid out in `colunas` columns.
void preencheItens(ui::DBRadioGroup* grupo, std::initializer_list<std::pair<const char*, const char*>> lista,
                   int colunas) {
    // Caption and value go into parallel lists in one pass, so the same index always joins a
    // caption to its stored value: for ItensPessoa, index 1 is "Jurídica" in one list and "J" in
    // the other.
    QStringList legendas, valores;
    for (const auto& [legenda, valor] : lista) {
        // The captions carry accented letters as UTF-8 bytes; reading them as Latin-1 would turn
        // one "í" into two characters.
        legendas << QString::fromUtf8(legenda);
        valores << QString::fromUtf8(valor);
    }
    grupo->SetItems(legendas, valores);
    grupo->SetColumns(colunas);
}

} // namespace

void ItensPessoa(ui::DBRadioGroup* grupo) {
    preencheItens(grupo, {{"Física", "F"}, {"Jurídica", "J"}}, 2);
}

void ItensServicoItau(ui::DBRadioGroup* grupo) {
    // The codes have gaps (10, 15, 20, 22, 30 ...), so a value cannot be worked out from an item's
    // position. "Debêntures " goes to the group with its trailing space, as nothing here trims
    // captions.
    preencheItens(grupo,
                  {{"Dividendos", "10"},
                   {"Debêntures ", "15"},
                   {"Fornecedores", "20"},
                   {"Tributos", "22"},
                   {"Salários", "30"},
                   {"Fundos De Investimentos", "40"},
                   {"Sinistros De Seguros", "50"},
                   {"Despesas Viajante Em Trânsito", "60"},
                   {"Representantes Autorizados", "80"},
                   {"Benefícios", "90"},
                   {"Diversos", "98"}},
                  4);
}

void ItensFinalidadeCnab240(ui::DBRadioGroup* grupo) {
    // The codes run from 01 to 13 and then jump to 16, so the item after "Outros" stores 16, not
    // 14. The first caption starts with a space, which code that looks an item up by caption has
    // to include.
    preencheItens(grupo,
                  {{" Crédito em Conta", "01"},
                   {"Pagamento de Aluguel/Condomínio", "02"},
                   {"Pagamento de Duplicata/Títulos", "03"},
                   {"Pagamento de Dividendos", "04"},
                   {"Pagamento de Mensalidade Escolar", "05"},
                   {"Pagamento de Salários", "06"},
                   {"Pagamento a Fornecedores", "07"},
                   {"Operações de Câmbios/Fundos/Bolsa de Valores", "08"},
                   {"Repasse de Arrecadação/Pagamento de Tributos", "09"},
                   {"Transferência Internacional em Real", "10"},
                   {"DOC para Poupança", "11"},
                   {"DOC para Depósito Judicial", "12"},
                   {"Outros", "13"},
                   {"Pagamento de bolsa auxílio", "16"},
                   {"Remuneração à cooperado", "17"},
                   {"Pagamento de honorários", "18"},
                   {"Pagamento de prebenda (Remuneração a padres e sacerdotes)", "19"}},
                  3);
}

void ItensServicoTributoPagamento(ui::DBRadioGroup* grupo) {
    // The same codes 22, 90 and 98 appear in ItensServicoItau under other captions.
    preencheItens(
        grupo,
        {{"Pagamento de Tributos", "22"}, {"Pagamento Benefícios", "90"}, {"Pagamentos Diversos", "98"}}, 3);
}

void ItensParcelaIpva(ui::DBRadioGroup* grupo) {
    // From "Parcela Nº 1" on, the stored value is the instalment number plus two, because 0 to 2
    // are taken by DPVAT and the two single payments: instalment 4 stores "6".
    preencheItens(grupo,
                  {{"Pagamento de DPVAT", "0"},
                   {"Parcela Única com Desconto", "1"},
                   {"Parcela Única sem Desconto", "2"},
                   {"Parcela Nº 1", "3"},
                   {"Parcela Nº 2", "4"},
                   {"Parcela Nº 3", "5"},
                   {"Parcela Nº 4", "6"},
                   {"Parcela Nº 5", "7"},
                   {"Parcela Nº 6", "8"}},
                  3);
}

void ItensFormaDebito(ui::DBRadioGroup* grupo) {
    // The values are texts with a leading zero, so "01" and "1" are different values.
    preencheItens(grupo,
                  {{"Débito em Conta Corrente", "01"},
                   {"Débito Empréstimo/Financiamento", "02"},
                   {"Débito Cartão de Crédito", "03"}},
                  3);
}

void ItensOcorrenciaSafra(ui::DBRadioGroup* grupo) {
    preencheItens(grupo,
                  {{"Inclusão", "01"},
                   {"Alteração", "02"},
                   {"Exclusão", "03"},
                   {"Autorização", "04"},
                   {"Bloqueio", "05"},
                   {"Desbloqueio", "06"}},
                  6);
}

void ItensDocumentoSafra(ui::DBRadioGroup* grupo) {
    // "OUT" is also the text that the Safra layout writes into TIPO_DOCUMENTO as its default.
    preencheItens(grupo,
                  {{"Duplicata", "DUP"},
                   {"Nota Fiscal", "NF"},
                   {"Recibo", "REC"},
                   {"NFF", "NFF"},
                   {"Bloqueto", "BLQ"},
                   {"Outros", "OUT"},
                   {"Nota Promissória", "NP"}},
                  7);
}

// Each pointer is used without a null test, so the list may hold only edits that already exist.
void Maiusculas(std::initializer_list<ui::DBEdit*> edits) {
    for (ui::DBEdit* e : edits)
        e->SetCharCase(ui::CharCase::UpperCase);
}

} // namespace banking
