#pragma once
// Entry tax rules: the global switch of automatic entry taxes, its start date, and the single ICMS,
// IPI and PIS/COFINS rule that applies to the keys of one inbound item.
//
// A lookup ranks the candidate rows of its rule table from the most specific to the least specific
// level in one statement and returns the first row, whole. A key column that is null or 0 in a
// rule is "not informed". Validity: the date part of the entry date lies between the date parts
// of the rule's initial and final dates, a null end leaving that side open.

#include <QDateTime>
#include <QLoggingCategory>
#include <QVariant>
#include <QVariantList>

Q_DECLARE_LOGGING_CATEGORY(lcRegraImpostoEntrada)

namespace invoice_items {

// The chosen rule row, one element per column of the lookup's select list in the table's
// documented order (element 0 the rule's id), or the single element 0: no rule (nothing matched,
// or the lookup failed).
using TRetornaRegra = QVariantList;

// True when the configuration has a row and its start date of automatic entry taxes is set.
// Database errors reach the caller.
bool VerificaImpostoEntradaAutomatico();
// The start date of automatic entry taxes: Null when the configuration has no row; a null column
// reads as the zero date. Database errors reach the caller.
QVariant InicioImpostoEntradaAutomatico();

// Lookups. A database error (a missing table included) gives the "no rule" result and is written
// to the application log under lcRegraImpostoEntrada.
void BuscaRegraICMS(qint64 categoria, const QString& ufOrigem, const QString& ufDestino, qint64 natureza,
                    qint64 enquadramento, qint64 classificacaoFiscal, const QDateTime& dataEntrada,
                    TRetornaRegra& resultado);
void BuscaRegraIPI(qint64 categoria, qint64 classificacaoFiscal, qint64 entidade,
                   const QDateTime& dataEntrada, TRetornaRegra& resultado);
void BuscaRegraPISCOFINS(qint64 categoria, qint64 classificacaoFiscal, qint64 enquadramento, qint64 entidade,
                         const QDateTime& dataEntrada, TRetornaRegra& resultado);

// The keys an invoice's items share.
struct ChavesRegraEntrada {
    qint64 categoria = 0;
    QString ufOrigem;
    QString ufDestino;
    qint64 natureza = 0;
    qint64 enquadramento = 0;
    qint64 entidade = 0;
    QDateTime dataEntrada;
};
// And one item's: those and its material's fiscal classification.
struct ChavesRegraItem : ChavesRegraEntrada {
    qint64 classificacao = 0;
};
// The three rules of one item, as the lookups above give them, by one statement (the three ladders
// side by side in one row). When that fails, each is looked up alone as above.
struct RegrasItemEntrada {
    TRetornaRegra icms, ipi, pisCofins;
};
RegrasItemEntrada BuscaRegrasItem(const ChavesRegraItem& chaves);

// Whether a lookup's result holds a rule (element 0 greater than 0).
bool RegraEncontrada(const TRetornaRegra& regra);

} // namespace invoice_items
