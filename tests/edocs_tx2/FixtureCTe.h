#pragma once
// Two CT-e of a carrier of its own, in homologation: 890001 in layout 3.00 (two vehicles, one
// driver, two previous documents of another carrier) and 890002 in layout 4.00 (two NF-e and a
// paper invoice carried, an insurance and a toll-voucher row, one vehicle, one driver). Both
// carry value components and cargo, and the sender, who pays, has a billing e-mail.

#include "edocs/tx2/MontaCTe.h"

#include "FixtureNFe.h"

namespace tx2test {

inline constexpr qint64 kCTe300 = 890001;
inline constexpr qint64 kCTe400 = 890002;

class CTeTest : public FixtureTX2 {
protected:
    void SetUp() override;

    // The text of one CT-e; the log's lines in `log`.
    QStringList MontaCTe(qint64 id_cte);
    // The lines between the n-th "incluir" + grupo and its "salvar" + grupo.
    static QStringList Bloco(const QStringList& linhas, const QString& grupo, int qual = 0);
    using FixtureTX2::Conta;
    static int Conta(const QStringList& linhas, const QString& linha) { return int(linhas.count(linha)); }

    QStringList log;
};

} // namespace tx2test
