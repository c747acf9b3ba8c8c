#pragma once
// The trip page on the demo installation: two loads of the head office, the first a part of the
// demo's load of the manifests (its master load) whose invoice travels on the demo's second trip
// CT-e, the second with neither; the console opened on the demo's two trips, and their ticks.

#include "edocs/eDoc/U_eDoc.h"
#include "edocs_envio/SimuladoDemo.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace edocstest {

class ViagemDemoTest : public SimuladoDemoTest {
protected:
    // The demo's trip CT-e, numbers 101 (trip 920101) and 102 (trip 920102).
    static constexpr qint64 kPrimeiroCTe = 920201;
    static constexpr qint64 kSegundoCTe = 920202;
    // The loads: with the trip CT-e and the master load of the manifests, and with neither.
    static constexpr int kRomaneioComViagem = 929501;
    static constexpr int kRomaneioSemViagem = 929502;

    void SetUp() override {
        SimuladoDemoTest::SetUp();
        if (IsSkipped())
            return;
        Sql(QStringLiteral("INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, "
                           "codigo_empresa) VALUES (929501, 9100001, 1), (929502, NULL, 1)"));
        Sql(QStringLiteral("INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, "
                           "numero_documento, serie, situacao) "
                           "VALUES (929601, 1, 9001, '1', 'A'), (929602, 1, 9002, '1', 'A')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, "
            "sequencial_romaneio) VALUES (929701, 1, 929601, 929501), (929702, 1, 929602, 929502)"));
        Sql(QStringLiteral(
                "UPDATE xelpa_fis.cte_viagem_pedido SET sequencial_nota_saida = 929701 WHERE id_cte = %1")
                .arg(kSegundoCTe));
    }
    static bool Aba(edocs::TF_eDoc& form, QWidget* pagina) {
        return form.PageControl1->isTabVisible(form.PageControl1->indexOf(pagina));
    }
    void AbreViagens(edocs::TF_eDoc& form) {
        xelpa::LimpaClausulaIn(14);
        for (qint64 viagem : {920101, 920102})
            xelpa::InsereClausulaIn(14, double(viagem));
        ASSERT_TRUE(form.preparaViagem());
        form.show();
    }
    // The ticks of the trip list, set as data.
    static void Marca(edocs::TF_eDoc& form, const QList<qint64>& ids) {
        db::Query& lista = *form.Q_Viagem;
        for (lista.First(); !lista.Eof(); lista.Next()) {
            lista.Edit();
            lista.FieldByName(QStringLiteral("SEL"))
                .SetAsInteger(ids.contains(lista.FieldByName(QStringLiteral("ID_CTE")).AsLargeInt()));
            lista.Post();
        }
    }
};

} // namespace edocstest
