// The editor's statements are files read by name: every one of them loads with its pieces in
// place and the server prepares it, so a file renamed, a piece misspelt or a statement broken
// in its file fails here rather than when a clerk opens the tab that reads it.
#include "framework/TextosSql.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/db/SqlParser.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace {

class ConsultasEditorNotaTest : public testsupport::DbTest {};

TEST_F(ConsultasEditorNotaTest, EveryNamedStatementLoadsAndPrepares) {
    const xelpa::TextosSql textos = xelpa::TextosConsultasEditorNota();
    const QStringList nomes = textos.Nomes();
    // The editor's datasets that read their own statement (the list, the taxes, the conference, ...).
    EXPECT_GE(nomes.size(), 37);
    for (const QString& nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        QString texto;
        ASSERT_NO_THROW(texto = textos.Texto(nome));
        EXPECT_FALSE(texto.contains(QStringLiteral("{{"))) << "a piece left unresolved";
        const db::ParsedSql sql = db::ParseSql(texto);
        try {
            Db().Exec(QStringLiteral("PREPARE consulta_editor AS ") + sql.text);
            Db().Exec(QStringLiteral("DEALLOCATE consulta_editor"));
        } catch (const core::Exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(ConsultasEditorNotaTest, AMissingStatementOrPieceIsNamedInTheError) {
    const xelpa::TextosSql textos(QStringLiteral(":/consultas/editor_nota"));
    try {
        textos.Texto(QStringLiteral("Q_Inexistente"));
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Q_Inexistente.sql")));
    }
    // Without the code's pieces the cost account's statement cannot be composed.
    try {
        textos.Texto(QStringLiteral("Q_ContaContabil"));
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("_conta_contabil.sql")));
    }
}

} // namespace
