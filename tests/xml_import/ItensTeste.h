#pragma once
// What the tests over the importer's item grid share: item rows written as the mapping writes them,
// the screen opened at the office size, the rows a search offers, and typing into a grid's cell.

#include "FonteTeste.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QLineEdit>
#include <QTest>

namespace xml_import_teste {

// A test over the test database, inside a transaction rolled back after it: the fixture's rows, the
// issuer of the public NF-e sample as the party, and the messages and dialogs a test scripts.
class ImportacaoNoBanco : public testsupport::DbTest {
protected:
    // The fixture's rows: SQL commands separated by ';'.
    virtual QString Semente() const = 0;

    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction();
        for (const QString& comando : Semente().split(QLatin1Char(';')))
            if (!comando.trimmed().isEmpty())
                Sql(comando);
        fonte.Parte("75277525000178", 990011, "FRIGORIFICO DA AMOSTRA LTDA");
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.Pending(), 0) << "a message expected did not come";
        DbTest::TearDown();
    }

    FonteTeste fonte;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modais;
};

// An item: supplier code, CFOP, ICMS situation, quantity and unit.
struct ItemTeste {
    const char* de;
    const char* cfopDe;
    const char* icmsPara;
    const char* qtde;
    const char* unidade;
};

// Appends the items (unit price 10.50) as the mapping would, before the field rules listen.
inline void EscreveItens(ImportadorXml& imp, std::initializer_list<ItemTeste> itens) {
    db::MemDataSet& d = imp.RxMemoryData;
    imp.Confere = false;
    int n = d.RecordCount();
    for (const ItemTeste& i : itens) {
        d.Append();
        d.FieldByName(QStringLiteral("id_item")).SetAsInteger(++n);
        d.FieldByName(QStringLiteral("ProdutoDe")).SetAsString(QLatin1String(i.de));
        d.FieldByName(QStringLiteral("ProdutoDescricao"))
            .SetAsString(QStringLiteral("Item %1 do fornecedor").arg(n));
        d.FieldByName(QStringLiteral("CfopDe")).SetAsString(QLatin1String(i.cfopDe));
        d.FieldByName(QStringLiteral("IcmsDe")).SetAsString(QStringLiteral("000"));
        d.FieldByName(QStringLiteral("IcmsPara")).SetAsString(QLatin1String(i.icmsPara));
        d.FieldByName(QStringLiteral("ProdutoQtde")).SetAsBCD(D(i.qtde));
        d.FieldByName(QStringLiteral("ProdutoUnitario")).SetAsBCD(D("10.50"));
        d.FieldByName(QStringLiteral("ProdutoValor")).SetAsBCD(D(i.qtde) * D("10.50"));
        d.FieldByName(QStringLiteral("ProdutoValorLiquido")).SetAsBCD(D(i.qtde) * D("10.50"));
        d.FieldByName(QStringLiteral("UnidadeMedida")).SetAsString(QLatin1String(i.unidade));
        d.Post();
    }
    d.First();
    imp.Confere = true;
}

// The screen over the document, at the office size, active (its header load runs on showing).
inline void MostraTela(xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& form, const QByteArray& xml,
                       const char* especie, double empresa) {
    form.Importador().CodigoEmpresa = core::Chave(qint64(empresa));
    form.Importador().nEspecie = QLatin1String(especie);
    form.ExecutaWS(xml, form.Importador().nEspecie);
    form.setWindowState(Qt::WindowNoState);
    form.resize(1366, 768);
    testsupport::MostraAtiva(form);
}

// Column 1 of every row a search offers.
inline QStringList Oferecidas(const PesquisaXml& p) {
    auto q = xelpa::AbreConsulta(p.sql, p.valores);
    QStringList r;
    for (; !q->Eof(); q->Next())
        r << q->Fields(0).AsString();
    return r;
}

// Types into the grid's cell as a user does (the first key opens the editor) and ends with `tecla`.
inline void Digita(ui::DBGrid& g, int linha, const char* campo, const QString& texto,
                   Qt::Key tecla = Qt::Key_Return) {
    testsupport::DigitaNaCelula(g, linha, campo, texto, tecla);
}

// Opens the cell's editor (F2) and presses F3 in it.
inline void F3(ui::DBGrid& g, int linha, const char* campo) {
    g.setFocus();
    g.setCurrentIndex(g.model()->index(linha, g.ColumnByField(QLatin1String(campo))));
    QTest::keyClick(&g, Qt::Key_F2);
    QWidget* editor = g.indexWidget(g.currentIndex());
    ASSERT_NE(editor, nullptr) << campo;
    QTest::keyClick(editor, Qt::Key_F3);
}

} // namespace xml_import_teste
