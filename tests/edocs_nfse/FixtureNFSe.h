#pragma once
// Service invoices of a company of their own (9951, in Ponta Grossa unless a test moves it to the
// municipal template's city): invoice 995101 (RPS 321 of series "A1", two service items, one
// receivable title; its taker has two billing addresses and the carrier one) and 995102 (RPS 322,
// one item, three titles, no e-mail address). The test's transaction is rolled back afterwards.

#include "support/DbFixture.h"

#include <QByteArray>

namespace nfsetest {

inline constexpr qint64 kEmpresa = 9951;
inline constexpr qint64 kNota = 995101;
inline constexpr qint64 kNotaParcelada = 995102;
inline const QString kCnpj = QStringLiteral("11222333000181");
// The demo installation's service invoice (db/demo), RPS 101 of the head office.
inline constexpr int kNFSeDemo = 9100101;

class NFSeTest : public testsupport::DbTest {
protected:
    void SetUp() override;

    // Moves the company to a city as stored ("Lunderby", "LUNDERBY", ...).
    void Cidade(const QString& cidade);
};

// The golden file tests/data/edocs_nfse/<nome>; an empty text when it is missing.
QByteArray Golden(const QString& nome);
// Keeps what a test built in build/tests/edocs_nfse/produzido/<nome> (to compare by hand).
void GuardaProduzido(const QString& nome, const QByteArray& texto);

} // namespace nfsetest
