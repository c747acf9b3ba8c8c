#pragma once
// Two sales orders' worlds for the box transfer: a database of the test's own with its master
// database linked, the same products, clients and compositions in both, and orders and boxes
// on either side.
//
// Products (both databases): 1 "Picanha", 2 "Alcatra", 30 "Corte", 40 "Meio", 50 "Peca" (50 is
// made of 40, which is made of 30), 99 "Avulso".
// Local orders: 10 (item 101 of product 1; boxes 5001 and 5002 of product 1, 5003 of 30, 5004 and
// 5005 of 99), 11 (item 111 of product 1; boxes 5011 and 5012), 20 (items 201 of product 1 and
// 202 of product 50), 30 (no item), 40 (invoiced).
// Master orders: 70 (item 701 of product 1), 80 (item 801 of product 1; box 5080).

#include "edocs/expedidos/TransferenciaCaixas.h"
#include "edocs_expedidos/BancoMestre.h"
#include "support/ScriptedDbTest.h"

#include <optional>

namespace expedidostest {

class ExpedidosTest : public testsupport::ScriptedDbTest {
protected:
    ExpedidosTest() { UseOwnDatabase(); }
    void SetUp() override;
    void TearDown() override;

    edocs::expedidos::TransferenciaCaixas& Servico() { return *m_servico; }
    BancoMestre& Mestre() { return *m_mestre; }
    // Where the box is: "L<item>" locally, "M<item>" in the master, "L<a>M<b>" in both, "" nowhere.
    QString Onde(int numeroCaixa);
    int ControleEtiqueta() {
        return Conta(QStringLiteral("SELECT count(*) FROM xelpa_ven.controle_etiqueta"));
    }

private:
    std::optional<BancoMestre> m_mestre;
    std::optional<edocs::expedidos::TransferenciaCaixas> m_servico;
};

} // namespace expedidostest
