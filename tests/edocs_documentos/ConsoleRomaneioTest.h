#pragma once
// The console opened on one load's invoices, in the console tests' open transaction: seeding by a
// script of statements and ticking rows of the load list.

#include "edocs/EDocDbTest.h"
#include "edocs/eDoc/U_eDoc.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <initializer_list>

namespace documentostest {

class ConsoleRomaneioTest : public edocstest::EDocDbTest {
protected:
    ConsoleRomaneioTest()
        : EDocDbTest(0) {}

    // Runs each statement of a script (separated by ";" at a line's end) inside the test's
    // transaction.
    void Script(const QString& script) {
        for (const QString& comando : script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts))
            if (!comando.trimmed().isEmpty())
                Sql(comando);
    }
    // Opens the load page on the load.
    void AbreRomaneio(int romaneio) {
        xelpa::LimpaClausulaIn(14);
        xelpa::InsereClausulaIn(14, romaneio);
        ASSERT_TRUE(form.preparaRomaneio());
    }
    // Ticks exactly the rows of these NF-e.
    void Marca(std::initializer_list<int> notas) {
        db::Query& lista = *form.Q_Romaneio;
        for (lista.First(); !lista.Eof(); lista.Next()) {
            const int id = lista.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsInteger();
            lista.Edit();
            lista.FieldByName(QStringLiteral("SEL"))
                .SetAsInteger(std::find(notas.begin(), notas.end(), id) != notas.end());
            lista.Post();
        }
    }

    edocs::TF_eDoc form;
};

} // namespace documentostest
