#pragma once
// The master database of a test: a linked database of the test cluster (xelpa.liga_master).

#include "support/BancoLigado.h"

namespace expedidostest {

class BancoMestre : public testsupport::BancoLigado {
public:
    // Links the database the tests work on now (testsupport::TestConnInfo()).
    BancoMestre()
        : BancoLigado(QStringLiteral("_master"),
                      QStringLiteral("SELECT xelpa.liga_master($1, $2, $3, $4, $5)"),
                      QStringLiteral("master")) {}
};

} // namespace expedidostest
