#pragma once
// The instalments of a payable, without a screen: copies of a stored payable ("parcelas"), each
// with its own key, number, due date, value and origin, and a copy of the source's cost lines. The
// source itself is not changed; its modality rows, occurrences and attachments are not copied.
//
// The rules are pure functions (the numbers, the due dates, the values, the cost lines of a copy);
// GeraParcelas writes them as one unit of work: every instalment or none. The numbers are locked
// (per supplier and number, until the transaction ends) and checked before the first row is
// written, so two clerks generating the same numbers cannot both pass the check.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace payables {

// A title number read as prefix, instalment part and suffix: every "/" counts as "-"; the prefix
// is what comes before the first separator, the part what lies between the first and the second
// (or everything after the first; or the whole number without a separator; "1" when that is
// empty), the suffix what follows the second separator.
struct NumeroTituloDecomposto {
    QString prefixo;
    QString parte;
    QString sufixo; // empty: none
};
NumeroTituloDecomposto DecompoeNumeroTitulo(const QString& numero);

// The numbers of `quantidade` instalments after the payable numbered `numeroOrigem`: prefix, "-",
// the part plus 1, 2, ... (1, 2, ... when the part is not a whole number), and "/" and the suffix
// when there is one.
QStringList NumerosDasParcelas(const QString& numeroOrigem, int quantidade);

// How the due dates advance (the items of the "Prazo" choice, in order).
enum class PrazoParcelas {
    DataFixa = 0,    // every instalment on the start date
    DiaFixo = 1,     // instalment i falls i months after the start date, on the day given
    ProjecaoDias = 2 // instalment i falls i steps of days after the start date
};

// The due dates of `quantidade` instalments. For DiaFixo, `diaFixo` (1 to 31) is the day of the
// month, the month's last day when the month is shorter; 0 keeps the start date's day (the month's
// last day for a start on the last day of its month).
QList<QDate> VencimentosDasParcelas(PrazoParcelas prazo, const QDate& inicio, int quantidade, int passoDias,
                                    int diaFixo);

// The values of `quantidade` instalments of `valor` each. `saldoNota` is what the invoice still
// lacks in payables before the generation (its total less its payables' values; nothing for a
// payable without invoice, or a forecast): the last instalment takes what is left of it after the
// others, when that is more than zero.
std::vector<core::Decimal> ValoresDasParcelas(int quantidade, const core::Decimal& valor,
                                              const std::optional<core::Decimal>& saldoNota);

// The cost lines of a copy of value `valorParcela` from the source's lines (in their order): the
// same values, the last absorbing the difference between the lines' sum and the copy's value. Where
// the last line would go below zero, every line takes its share of the copy's value in proportion
// instead (cents rounded on the running sum, so the shares add up to the value exactly).
std::vector<core::Decimal> CustosDaParcela(const std::vector<core::Decimal>& linhas,
                                           const core::Decimal& valorParcela);

// What is to be generated.
struct PedidoParcelas {
    core::Chave chaveOrigem; // the stored source payable
    int quantidade = 1;
    PrazoParcelas prazo = PrazoParcelas::ProjecaoDias;
    QDate inicio;
    int passoDias = 30;
    int diaFixo = 0;
    // "Previsão": the copies are forecasts (origin 'P') with this collection place and emission
    // date, and no invoice remainder applies.
    bool previsao = false;
    QVariant empresaLocal;
    QDate emissao;
};

struct ParcelasGeradas {
    std::vector<core::Chave> chaves;
    QStringList numeros;
    std::vector<core::Decimal> valores;
    QList<QDate> vencimentos;
    // The invoice's remainder set the last instalment's value.
    bool saldoNaUltima = false;
};

// A refusal of the generation: nothing was written.
class RecusaParcelas : public core::Exception {
public:
    RecusaParcelas(const QString& texto, ui::MsgDlgType tipo)
        : core::Exception(texto)
        , tipo(tipo) {}
    ui::MsgDlgType tipo;
};

// Generates the instalments in one unit of work (a savepoint of the caller's unit when one is
// open): the checks and the locks first, then every copy and its cost lines. Raises RecusaParcelas
// (a duplicate number, a forecast without collection place or emission date, no source) or the
// database's error; either way nothing of the generation stays.
ParcelasGeradas GeraParcelas(const PedidoParcelas& pedido);

} // namespace payables
