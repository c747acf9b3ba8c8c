#pragma once
// What every road that writes an inbound invoice's header keeps, without a screen. Two roads write
// a header: the register's save, whose rules (RegrasCabecalhoNota) run on the record before it is
// posted, and the XML import's save, which inserts the invoice with its own statement and runs none
// of the register's rules but these. Each check returns the refusal's text, empty when it passes;
// each road refuses with it in its own way (the register with its focus and page, the import with
// its prefix and the screen's control), so the texts stay each road's as they are.
//
// Which road runs what:
// - the company registered and the user's (`RecusaEmpresa`): both, the register on a new invoice or
//   a changed company, the import always;
// - the total never negative (`RecusaTotal`): the register; the import writes the document's own
//   total, which its reading refuses when it is missing;
// - one live invoice per company and access key: the database's index on both roads; the import
//   names the invoice that holds the key (`RecusaChaveRepetida`);
// - the access key's digits (`ValidaChaveAcesso`, framework `Rotinas.h`): the register with the
//   record's facts, the import on the document's key as it is read.

#include "platform/core/Decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace xelpa {

class FonteCabecalho;

// "Empresa não permitida ou não cadastrada!" for a company that is not registered or not permitted
// to the session's user.
QString RecusaEmpresa(FonteCabecalho& fonte, const QVariant& empresa);

// The refusal of a negative total (no total is not refused here).
extern const QString kTotalNegativo;
QString RecusaTotal(const std::optional<core::Decimal>& total);

// After the database refused a second live invoice with the key: the text naming the invoice of the
// company that holds it (its number and entry date), the bare refusal when none is found.
QString RecusaChaveRepetida(const QVariant& empresa, const QString& chave);

} // namespace xelpa
