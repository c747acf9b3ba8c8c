#pragma once
// Two road manifests of a company of their own. The first loads in Toledo, crosses São Paulo
// state and unloads in two municipalities (São Paulo: a CT-e and an NF-e issued on security
// paper; Rio de Janeiro: a CT, an NF-e and a paper NF), with two seals, an incomplete CIOT, one
// driver, a traction unit of another owner and trailers 2 and 4 (3 has no code), a contracting
// party, two insurances (the first with one real endorsement and one blank), a freight payment with
// a PIX key and bank data, two components and two instalments. The three technical notes are in
// force in homologation. The second manifest has only its header and one loading municipality.

#include "edocs/tx2/MontaMDFe.h"

#include "support/DbFixture.h"

namespace tx2test {

inline constexpr qint64 kMDFe = 885001;
inline constexpr qint64 kMDFe2 = 885002;
inline const QString kChaveMDFe = QStringLiteral("41261211222333000181580010000003211000003219");

class MDFeTest : public testsupport::DbTest {
protected:
    void SetUp() override;

    // The lines of a manifest built with batch number 77.
    QStringList Gera(qint64 id = kMDFe);
    edocs::tx2::ContextoMDFe Contexto() const;
    // The tag lines of every block opened by `abre` (one list per block, markers left out; nested
    // blocks included).
    static std::vector<QStringList> Blocos(const QStringList& linhas, const QString& abre,
                                           const QString& fecha);
    // Replaces the validity rows: every listed note in force from `data`.
    void Vigencia(const QString& data);

    QString ambiente = QStringLiteral("Homologação");
};

} // namespace tx2test
