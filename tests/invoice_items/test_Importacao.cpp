// The import declaration of an item: the clearance state, exporter and intermediary look-ups,
// the rules of the intermediary type and transport route, and the additions with their
// manufacturer dialog.
#include "invoice_items/ImportacaoItem.h"
#include "invoice_items/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "support/Decimals.h"
#include "support/FormDriver.h"
#include "support/RowPicture.h"
#include "support/ScriptedDbTest.h"
#include "support/TestOutput.h"

#include <QDialog>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace invoice_items;
using testsupport::D;
using testsupport::Digita;

namespace {

// Seeds a database with three states, three entities and two suppliers, and builds the import
// fields of an item as a row in memory. The exits under test read those tables and write their
// findings into that row.
class ImportacaoTest : public testsupport::ScriptedDbTest {
protected:
    // Runs at construction, so the choice of database is already made when ScriptedDbTest::SetUp
    // starts.
    ImportacaoTest() { UseOwnDatabase(); }
    void SetUp() override {
        ScriptedDbTest::SetUp();
        // A skip raised in the base SetUp ends only that function. Without this check the inserts
        // below would still run.
        if (IsSkipped())
            return;
        Sql("INSERT INTO xelpa_mat.estado (uf, nome) VALUES ('SP', 'São Paulo'), ('PR', 'Paraná'), "
            "('EX', 'Exterior')");
        Sql("INSERT INTO xelpa_ven.entidade (id_entidade, nome) VALUES (501, 'Meat Exporters Ltd'), "
            "(502, 'Frigorífico Antigo'), (503, 'Comercial Importadora Sul')");
        // Supplier 70 is active and 71 inactive, both with an entity, so a test can tell an
        // inactive code from an unknown one. Entity 503 has no supplier and serves as the
        // intermediary.
        Sql("INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, situacao, id_entidade) "
            "VALUES "
            "(70, 'Meat Exporters Ltd', 'A', 501), (71, 'Frigorífico Antigo', 'I', 502)");
    }

    // Every value of the current row.
    static QList<QVariant> Linha(db::DataSet& item) {
        // Copies the values out of the row, so a list taken before a call can be compared with one
        // taken after it.
        QList<QVariant> valores;
        for (int i = 0; i < item.FieldCount(); ++i)
            valores << item.Fields(i).Value();
        return valores;
    }

    // The import fields of an item row, in edit state.
    void Item(db::MemDataSet& item) {
        // The exporter code is a text field, so an emptied edit can be set as an empty string. The
        // fields are added before Open, and the row stays appended but not posted, because the
        // exits write nothing once the row is back in Browse.
        for (const char* c : {"UF_DESEMBARACO", "UF_DESEMBARACO_DESCRICAO", "CODIGO_FORNECEDOR_EXPORTADOR",
                              "RAZAO_FORNECEDOR_EXPORTADOR", "NOME_INTERMEDIADOR"})
            item.AddField(QString::fromLatin1(c), db::FieldType::String, 60);
        for (const char* c :
             {"ID_ENTIDADE_EXPORTADOR", "IMPORT_ID_ENTIDADE_INTER", "IMPORT_VALOR_ADICIONAL_RENOV"})
            item.AddField(QString::fromLatin1(c), db::FieldType::BCD);
        item.Open();
        item.Append();
    }
};

TEST_F(ImportacaoTest, ClearanceStateNameFollowsTheTypedStateAndNeverNamesEx) {
    db::MemDataSet item;
    Item(item);
    // A null `nome` means the exit must leave the description null. "EX" is in the table and still
    // gives null, as do the empty text and the unknown "ZZ".
    struct Caso {
        const char* uf;
        QVariant nome;
    };
    const Caso casos[] = {
        {"SP", QStringLiteral("São Paulo")}, {"EX", QVariant()}, {"", QVariant()}, {"ZZ", QVariant()}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.uf);
        // The old text makes clearing visible: if the exit merely skipped the field, "anterior"
        // would remain and the null cases would fail.
        item.FieldByName("UF_DESEMBARACO_DESCRICAO").SetAsString(QStringLiteral("anterior"));
        item.FieldByName("UF_DESEMBARACO").SetAsString(QString::fromLatin1(c.uf));
        SaiUfDesembaraco(item);
        EXPECT_EQ(item.FieldByName("UF_DESEMBARACO_DESCRICAO").Value(), c.nome);
    }
    // The search offers every state but "EX".
    db::Query estados;
    estados.SQL().SetText(SqlPesquisaEstadoDesembaraco());
    estados.Open();
    QStringList ufs;
    for (; !estados.Eof(); estados.Next())
        ufs << estados.Fields(0).AsString();
    // The states were inserted as SP, PR, EX, so this list checks the order of the search as well
    // as the absence of "EX".
    EXPECT_EQ(ufs, (QStringList{"PR", "SP"}));
}

TEST_F(ImportacaoTest, ExporterAndIntermediaryAreKeptOnlyWhenTheyExist) {
    db::MemDataSet item;
    Item(item);
    // `razao` and `entidade` are what the exit must leave in the row for the typed `codigo`; null
    // stands for a cleared field. The same struct serves the exporter and the intermediary cases.
    struct Caso {
        const char* codigo;
        QVariant razao;
        QVariant entidade;
    };
    // An inactive supplier, an unknown code and an empty edit clear the exporter.
    const Caso exportadores[] = {{"70", QStringLiteral("Meat Exporters Ltd"), 501},
                                 {"71", QVariant(), QVariant()},
                                 {"99", QVariant(), QVariant()},
                                 {"", QVariant(), QVariant()}};
    for (const Caso& c : exportadores) {
        SCOPED_TRACE(c.codigo);
        // Both results are filled with stale values before each case, so a lookup that finds
        // nothing has to clear them actively.
        item.FieldByName("RAZAO_FORNECEDOR_EXPORTADOR").SetAsString(QStringLiteral("anterior"));
        item.FieldByName("ID_ENTIDADE_EXPORTADOR").SetValue(1);
        item.FieldByName("CODIGO_FORNECEDOR_EXPORTADOR").SetAsString(QString::fromLatin1(c.codigo));
        SaiExportador(item);
        EXPECT_EQ(item.FieldByName("RAZAO_FORNECEDOR_EXPORTADOR").Value(), c.razao);
        // A null QVariant converts to 0, so this comparison alone could not tell a cleared entity
        // from an entity 0. The IsNull check on the next line settles that.
        EXPECT_EQ(item.FieldByName("ID_ENTIDADE_EXPORTADOR").Value().toLongLong(), c.entidade.toLongLong());
        EXPECT_EQ(item.FieldByName("ID_ENTIDADE_EXPORTADOR").IsNull(), c.entidade.isNull());
    }
    // Here the typed code is itself the entity id, so an unknown 999 must be emptied from the very
    // field it was typed into. The name left by case 503 is the stale text that case 999 has to
    // clear.
    const Caso intermediarios[] = {{"503", QStringLiteral("Comercial Importadora Sul"), 503},
                                   {"999", QVariant(), QVariant()}};
    for (const Caso& c : intermediarios) {
        SCOPED_TRACE(c.codigo);
        item.FieldByName("IMPORT_ID_ENTIDADE_INTER").SetAsString(QString::fromLatin1(c.codigo));
        SaiIntermediador(item);
        EXPECT_EQ(item.FieldByName("NOME_INTERMEDIADOR").Value(), c.razao);
        EXPECT_EQ(item.FieldByName("IMPORT_ID_ENTIDADE_INTER").IsNull(), c.entidade.isNull());
    }
    // Outside edit state the exits write nothing: not the row, though its codes name no one, nor the
    // tables they read.
    item.FieldByName("CODIGO_FORNECEDOR_EXPORTADOR").SetAsString(QStringLiteral("99"));
    item.FieldByName("IMPORT_ID_ENTIDADE_INTER").SetAsString(QStringLiteral("999"));
    item.Post();
    // Taken after Post, so that the move to Browse is not itself counted as a change made by the
    // exits.
    const QList<QVariant> linha = Linha(item);
    const testsupport::RowPicture antes(
        {QStringLiteral("xelpa_mat.fornecedor"), QStringLiteral("xelpa_ven.entidade")});
    EXPECT_NO_THROW(SaiExportador(item));
    EXPECT_NO_THROW(SaiIntermediador(item));
    EXPECT_EQ(item.State(), db::DataSetState::Browse);
    EXPECT_EQ(Linha(item), linha);
    EXPECT_TRUE(antes.Unchanged());
}

TEST_F(ImportacaoTest, IntermediaryTypeAndRouteClearWhatTheyNoLongerCarry) {
    db::MemDataSet item;
    Item(item);
    // Intermediary type: 0 own account, 1 on account and order, 2 by order.
    struct Tipo {
        int indice;
        bool mantem;
    };
    for (const Tipo& t : {Tipo{1, true}, Tipo{2, true}, Tipo{0, false}}) {
        SCOPED_TRACE(t.indice);
        // Both fields are refilled on each pass, so the result for one type does not depend on the
        // type tried before it.
        item.FieldByName("IMPORT_ID_ENTIDADE_INTER").SetValue(503);
        item.FieldByName("NOME_INTERMEDIADOR").SetAsString(QStringLiteral("Comercial Importadora Sul"));
        // The predicate and the function that edits the row must agree: types 1 and 2 keep 503 and
        // its name, and type 0 nulls both.
        EXPECT_EQ(TipoComIntermediador(t.indice), t.mantem);
        AplicaTipoIntermediador(item, t.indice);
        EXPECT_EQ(item.FieldByName("IMPORT_ID_ENTIDADE_INTER").IsNull(), !t.mantem);
        EXPECT_EQ(item.FieldByName("NOME_INTERMEDIADOR").IsNull(), !t.mantem);
    }
    // Route: only "Marítima" (0) keeps the additional value.
    for (int indice : {0, 1, 3, 12}) {
        SCOPED_TRACE(indice);
        // Restored on each pass, because the previous route may have cleared it. Route 0 must
        // still read 250.40 afterwards, while routes 1, 3 and 12 must read 0.
        item.FieldByName("IMPORT_VALOR_ADICIONAL_RENOV").SetAsBCD(D("250.40"));
        EXPECT_EQ(ViaComValorAdicional(indice), indice == 0);
        AplicaViaTransporte(item, indice);
        EXPECT_EQ(item.FieldByName("IMPORT_VALOR_ADICIONAL_RENOV").AsBCD(),
                  indice == 0 ? D("250.40") : D("0"));
    }
}

// The additions of item 9001 and the dialog over them.
class AdicaoTest : public ImportacaoTest {
protected:
    void SetUp() override {
        ImportacaoTest::SetUp();
        if (IsSkipped())
            return;
        Sql("INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada) VALUES (9001)"); // saved first
        // The first callback supplies the key of the owning item, which ends up in the saved
        // addition. The second only counts its calls, standing in for the focus change of the real
        // editor.
        PreparaAdicoes(
            adicoes, update, [] { return QVariant(9001); }, [&] { ++focos; });
        AbreAdicoes(adicoes, 9001);
        dialogo = std::make_unique<TF_NotaEntradaDetalheItemAdicao_Novo>(adicoes);
    }
    void TearDown() override {
        // Destroys the dialog first, while the base fixture and the `adicoes` query it was built
        // on are still there.
        dialogo.reset();
        ImportacaoTest::TearDown();
    }
    // Counts the rows in the table itself, so an addition still pending in the query does not
    // count as saved.
    int Adicoes() { return Scalar("SELECT count(*) FROM xelpa_mat.item_entrada_adicao").toInt(); }

    db::Query adicoes;
    db::UpdateSql update;
    int focos = 0;
    std::unique_ptr<TF_NotaEntradaDetalheItemAdicao_Novo> dialogo;
};

TEST_F(AdicaoTest, AnAdditionWithoutNumberOrManufacturerIsRefused) {
    struct Caso {
        const char* numero;
        const char* fabricante;
        const char* mensagem;
    };
    // An inactive supplier leaves no manufacturer.
    const Caso casos[] = {{"", "70", "O campo número adição deve ser informado!"},
                          {"001", "71", "Código do Fabricante inválido ou não informado!"},
                          {"001", "", "Código do Fabricante inválido ou não informado!"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        dialogs.Expect(QString::fromUtf8(c.mensagem));
        // The steps are registered here and run when NovoRegistro opens the dialog below. The
        // expected message is queued even earlier, since the click on B_Grava raises it.
        modals.Drive(QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo"), [&](QDialog& f) {
            Digita(f, QStringLiteral("DBEdit1"), QString::fromLatin1(c.numero));
            Digita(f, QStringLiteral("DBEdtCodFabricante"), QString::fromLatin1(c.fabricante));
            Digita(f, QStringLiteral("DBEdit3"), QStringLiteral("12,50"));
            dialogo->B_Grava->click();
            // A refused save must keep the dialog open, so that the user can correct the entry.
            EXPECT_TRUE(f.isVisible());
            // The typed data is still unsaved, so leaving asks whether to keep it. The answer no
            // discards the addition, and the table stays empty.
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            dialogo->B_Sair->click();
        });
        dialogo->NovoRegistro(adicoes);
        EXPECT_EQ(Adicoes(), 0);
    }
    EXPECT_EQ(focos, 3);
}

TEST_F(AdicaoTest, AnAdditionIsSavedWithTheManufacturersEntity) {
    modals.Drive(QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo"), [&](QDialog& f) {
        // At most three characters for the number.
        Digita(f, QStringLiteral("DBEdit1"), QStringLiteral("0012"));
        // The user types the supplier code 70, but the column receives that supplier's entity,
        // 501, as the saved row shows.
        Digita(f, QStringLiteral("DBEdtCodFabricante"), QStringLiteral("70"));
        Digita(f, QStringLiteral("DBEdit3"), QStringLiteral("12,50"));
        EXPECT_EQ(dialogo->DBTxtEsportador->text(), QStringLiteral("Meat Exporters Ltd"));
        testsupport::SavePicture(f, QStringLiteral("invoice_items"),
                                 QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo.png"));
        dialogo->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    dialogo->NovoRegistro(adicoes);
    // Traces each part of the row: "0012" cut to 001, supplier 70 turned into entity 501, the
    // decimal comma of "12,50" read as 12.50, and 9001 taken from the callback given to
    // PreparaAdicoes.
    EXPECT_EQ(Scalar("SELECT numero_adicao || '/' || codigo_fabricante || '/' || desconto || '/' || "
                     "sequencial_item_entrada FROM xelpa_mat.item_entrada_adicao"),
              QStringLiteral("001/501/12.50/9001"));

    // A cancelled search changes nothing.
    modals.Drive(QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo"), [&](QDialog&) {
        // Registered before the click, because the search opens as a second modal dialog inside
        // the first and must find its steps ready.
        modals.Drive(QStringLiteral("F_PesquisaGlobal2"),
                     [&](QDialog& p) { testsupport::Clica(p, "B_Cancela"); });
        dialogo->B_CodFabricante->click();
        EXPECT_EQ(adicoes.FieldByName("CODIGO_FABRICANTE").AsInteger(), 501);
        // No save question is queued here, unlike in the refused additions: after a cancelled
        // search there is nothing altered to ask about.
        dialogo->B_Sair->click();
    });
    dialogo->AlteraRegistro(adicoes);
}

} // namespace
