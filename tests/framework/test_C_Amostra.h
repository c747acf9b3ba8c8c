/*
 * Supplies small list and editor screens, and the fixtures that run them against a real table.
 * AmostraTest rebuilds tst_mestre with three rows before each test. The forms read it through
 * queries with cached updates, so an edit stays in memory until it is applied through the SQL of
 * PreencheUpdate. List and editor share one dataset instead of copying records: the editor binds
 * its controls to the master it is given, so that master has to outlive it. Field names must agree
 * between the queries, the edits, the grid columns and the update parameters.
 */
#pragma once
// A small register built on the base forms, as a screen of the module would be: a list of the
// scratch table tst_mestre (TF_EntryGrid5 or TF_EntryGrid2 heir) and its detail editor
// (TF_DetailGrid5 or TF_DetailGrid2 heir) editing the list's own query.

#include "framework/C_DetailGrid2.h"
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid2.h"
#include "framework/C_EntryGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/FormDriver.h"
#include "support/ScriptedDbTest.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace amostra {

inline void LigaTabela(db::Query& q) {
    q.SetCachedUpdates(true);
}

// The key is written from :ID but looked up by :OLD_ID, the value before the edit, so the key
// itself can be changed: turning 2 into 9 runs SET id = 9 WHERE id = 2. The DATA column is in none
// of the statements, so a record inserted this way has no date.
inline void PreencheUpdate(db::UpdateSql& u) {
    u.InsertSQL.SetText(
        QStringLiteral("INSERT INTO tst_mestre (id, nome, valor) VALUES (:ID, :NOME, :VALOR)"));
    u.ModifySQL.SetText(
        QStringLiteral("UPDATE tst_mestre SET id = :ID, nome = :NOME, valor = :VALOR WHERE id = :OLD_ID"));
    u.DeleteSQL.SetText(QStringLiteral("DELETE FROM tst_mestre WHERE id = :OLD_ID"));
}

// The order matters to the tests, which pass title clicks by index: 0 is ID, 1 is NOME and 2 is
// VALOR.
inline void ColunasPadrao(ui::DBGrid& grid) {
    grid.AddColumn({.fieldName = QStringLiteral("ID"), .caption = QStringLiteral("Código"), .width = 70});
    grid.AddColumn({.fieldName = QStringLiteral("NOME"), .caption = QStringLiteral("Nome"), .width = 220});
    grid.AddColumn({.fieldName = QStringLiteral("VALOR"),
                    .caption = QStringLiteral("Valor"),
                    .width = 110,
                    .displayFormat = QStringLiteral("###,###,##0.00")});
}

// A button of a class derived from the speed button: the read-only view leaves it alone.
class BotaoDerivado : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

// The detail editor of the sample, over either detail base.
template <class Base> class Detalhe : public Base {
public:
    // The base is a template parameter, so its members are reached through this->. The master is
    // only referenced, never owned.
    explicit Detalhe(db::DataSet& master, QWidget* parent = nullptr)
        : Base(parent) {
        this->setObjectName(QStringLiteral("F_Cadastro_Teste_Detalhe"));
        this->setWindowTitle(QStringLiteral("Cadastro de Teste - Detalhe"));
        // The editor has its own data source on the caller's dataset. Edits and grid therefore
        // follow the same current record as the list, and moving in one moves the other.
        DS_Cadastro = new db::DataSource(this, &master);
        DS_Cadastro->setObjectName(QStringLiteral("DS_Cadastro"));
        auto* g = new QGridLayout;
        // Builds one row of the form, a label in column 0 and a bound edit in column 1. The object
        // name is what the tests use to find the edit they type into.
        auto campo = [&](int row, const QString& name, const QString& label, const QString& field) {
            auto* l = new QLabel(label, this);
            auto* e = new ui::DBEdit(this);
            e->setObjectName(name);
            e->SetDataSource(DS_Cadastro);
            e->SetDataField(field);
            g->addWidget(l, row, 0);
            g->addWidget(e, row, 1);
            return e;
        };
        DBEdit1 = campo(0, QStringLiteral("DBEdit1"), QStringLiteral("Código"), QStringLiteral("ID"));
        DBEdit2 = campo(1, QStringLiteral("DBEdit2"), QStringLiteral("Nome"), QStringLiteral("NOME"));
        DBEdit3 = campo(2, QStringLiteral("DBEdit3"), QStringLiteral("Valor"), QStringLiteral("VALOR"));
        // This plain tool button and the derived one below form a pair: the read-only view has to
        // disable the first and leave the second as it is.
        B_Pesquisa = new QToolButton(this);
        B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
        B_Pesquisa->setText(QStringLiteral("..."));
        g->addWidget(B_Pesquisa, 1, 2);
        B_Especial = new BotaoDerivado(this);
        B_Especial->setObjectName(QStringLiteral("B_Especial"));
        g->addWidget(B_Especial, 2, 2);
        DBGrid1 = new ui::DBGrid(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->SetDataSource(DS_Cadastro);
        ColunasPadrao(*DBGrid1);
        this->ClientLayout()->addLayout(g);
        this->ClientLayout()->addWidget(DBGrid1);
        this->FirstTabField = DBEdit2;
        this->resize(460, 320);
    }

    using Base::SavedObjectsCount;
    using Base::ShowHandlerAtivo;

    // The widgets below are children of the form, and Qt deletes them with it.
    db::DataSource* DS_Cadastro;
    ui::DBEdit* DBEdit1;
    ui::DBEdit* DBEdit2;
    ui::DBEdit* DBEdit3;
    QToolButton* B_Pesquisa;
    QToolButton* B_Especial;
    ui::DBGrid* DBGrid1;
};

// The list of the sample on TF_EntryGrid5, opening its detail editor through the protocol.
class Cadastro : public xelpa::TF_EntryGrid5 {
public:
    // Fills in the query that the base class already provides, then adds the grid and the editor.
    Cadastro() {
        setObjectName(QStringLiteral("F_Cadastro_Teste"));
        setWindowTitle(QStringLiteral("Cadastro de Teste"));
        MainTable->SQL().Add(QStringLiteral("SELECT ID, NOME, VALOR"));
        MainTable->SQL().Add(QStringLiteral("  FROM TST_MESTRE"));
        // Both markers are SQL comments, so the query runs as it stands. Each sits where its
        // clause would be valid, the second one right before the ORDER BY it belongs to.
        MainTable->SQL().Add(QStringLiteral("/* Clausula WHERE */"));
        MainTable->SQL().Add(QStringLiteral("/* Clausula ORDER BY */"));
        MainTable->SQL().Add(QStringLiteral("ORDER BY ID"));
        PreencheUpdate(*UPD_MainTable);
        DBGrid1 = new ui::DBGrid(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->SetDataSource(DS_MainTable);
        DBGrid1->SetReadOnly(true);
        DBGrid1->SetRowSelect(true);
        ColunasPadrao(*DBGrid1);
        ClientLayout()->addWidget(DBGrid1);
        // Tells the base class which grid belongs to this list.
        Grid = DBGrid1;
        ui::Connect(DBGrid1, &ui::DBGrid::titleClicked, this, [this](int c) { CliqueTitulo(*DBGrid1, c); });
        // The editor works on MainTable itself, not on a second query, and is a child of the list.
        F_Detalhe = new Detalhe<xelpa::TF_DetailGrid5>(*MainTable, this);
        resize(520, 300);
    }
    // Here and in the two handlers below the base class goes first. If it raises an exception, the
    // editor is not called and no record is touched through it.
    void B_NovoClick() override {
        TF_EntryGrid5::B_NovoClick();
        F_Detalhe->NovoRegistro(*MainTable);
    }
    void B_AlteraClick() override {
        TF_EntryGrid5::B_AlteraClick();
        F_Detalhe->AlteraRegistro(*MainTable);
    }
    void B_ExcluiClick() override {
        TF_EntryGrid5::B_ExcluiClick();
        F_Detalhe->ExcluiRegistro(*MainTable, true, 0);
    }

    ui::DBGrid* DBGrid1;
    Detalhe<xelpa::TF_DetailGrid5>* F_Detalhe;
};

// The list of the sample on TF_EntryGrid2, with a parameter in its query.
class Lista : public xelpa::TF_EntryGrid2 {
public:
    // Unlike Cadastro, this list creates its own query, update object and data source and then
    // hands query and grid to the base class. Its SQL has no markers.
    Lista() {
        setObjectName(QStringLiteral("F_Lista_Teste"));
        setWindowTitle(QStringLiteral("Lista de Teste"));
        Q_Lista = new db::Query(this);
        Q_Lista->setObjectName(QStringLiteral("Q_Lista"));
        Q_Lista->SQL().Add(QStringLiteral("SELECT ID, NOME, VALOR, DATA"));
        Q_Lista->SQL().Add(QStringLiteral("  FROM TST_MESTRE"));
        Q_Lista->SQL().Add(QStringLiteral(" WHERE VALOR >= :VALOR_MINIMO"));
        // Set after the line that names the parameter. With 0 all three sample rows pass, since
        // the smallest value is 10.50.
        Q_Lista->ParamByName(QStringLiteral("VALOR_MINIMO")).SetAsFloat(0);
        Upd_Lista = new db::UpdateSql(this);
        PreencheUpdate(*Upd_Lista);
        Q_Lista->SetCachedUpdates(true);
        Q_Lista->SetUpdateObject(Upd_Lista);
        DS_Lista = new db::DataSource(this, Q_Lista);
        DBGrid1 = new ui::DBGrid(this);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->SetDataSource(DS_Lista);
        ColunasPadrao(*DBGrid1);
        ClientLayout()->addWidget(DBGrid1);
        // The base class works through these two pointers, so they are set before the form is
        // first shown.
        MainTable = Q_Lista;
        Grid = DBGrid1;
        ui::Connect(DBGrid1, &ui::DBGrid::titleClicked, this, [this](int c) { OnCliqueTitulo(*DBGrid1, c); });
    }

    db::Query* Q_Lista;
    db::UpdateSql* Upd_Lista;
    db::DataSource* DS_Lista;
    ui::DBGrid* DBGrid1;
};

// Scratch table, rights cleared, the scripted services failing the test on anything unexpected.
class AmostraTest : public testsupport::ScriptedDbTest {
protected:
    void SetUp() override {
        ScriptedDbTest::SetUp();
        // A skip in the base SetUp only returns from that function. Without this check the
        // statements below would still run without a usable database.
        if (IsSkipped())
            return;
        // Removes a table left by an earlier run, so the CREATE cannot fail on it.
        Sql("DROP TABLE IF EXISTS tst_mestre");
        Sql("CREATE TABLE tst_mestre (id numeric(12) primary key, nome varchar(40), valor numeric(15,2), "
            "data timestamp(0))");
        // Values rise with the id, which makes sort results easy to predict. The doubled quote is
        // SQL for a single one, so the third name carries an apostrophe through the forms.
        Sql("INSERT INTO tst_mestre VALUES (1, 'Ana', 10.50, '2024-01-10'), (2, 'Bruno', 20, '2024-02-15'), "
            "(3, 'O''Brien', 30, '2024-03-20')");
        Sql("SELECT xelpa_pkg_xelpa.set_programa('TST_CADASTRO')");
        // Clears the stored rights of the test user, so a test starts only with those it sets
        // itself.
        Sql("DELETE FROM xelpa.permissao_programa WHERE usuario = upper(session_user)");
    }
    // A 1 denies and a 0 allows, in the order insert, update, delete: Direitos(0, 1, 0) takes away
    // only the update.
    void Direitos(int noInsert, int noUpdate, int noDelete) {
        Sql(QStringLiteral("SELECT xelpa_pkg_xelpa.set_no_insert(%1), xelpa_pkg_xelpa.set_no_update(%2), "
                           "xelpa_pkg_xelpa.set_no_delete(%3)")
                .arg(noInsert)
                .arg(noUpdate)
                .arg(noDelete));
    }
    // The condition is pasted into the SQL as it is, so it must be valid there. The default counts
    // all rows.
    int Conta(const QString& where = QStringLiteral("true")) {
        return Scalar(QStringLiteral("SELECT count(*) FROM tst_mestre WHERE ") + where).toInt();
    }
};

// A cached master query over tst_mestre and a detail editor over it, on either detail base.
template <class Base> class MestreDetalheTest : public AmostraTest {
protected:
    void SetUp() override {
        AmostraTest::SetUp();
        if (IsSkipped())
            return;
        // The update object is attached before the query opens, and the editor is built last, over
        // a query that is already open.
        master = std::make_unique<db::Query>();
        master->setObjectName(QStringLiteral("Q_Mestre"));
        master->SQL().Add(QStringLiteral("SELECT ID, NOME, VALOR FROM TST_MESTRE ORDER BY ID"));
        upd = std::make_unique<db::UpdateSql>();
        PreencheUpdate(*upd);
        master->SetCachedUpdates(true);
        master->SetUpdateObject(upd.get());
        master->Open();
        form = std::make_unique<Detalhe<Base>>(*master);
    }
    void TearDown() override {
        // The editor goes first because its controls are bound to the master, which lives on until
        // the fixture is destroyed.
        form.reset();
        AmostraTest::TearDown();
    }

    // Members are destroyed in reverse order, so an editor that is still there goes before the
    // query it refers to.
    std::unique_ptr<db::Query> master;
    std::unique_ptr<db::UpdateSql> upd;
    std::unique_ptr<Detalhe<Base>> form;
};

using testsupport::Botao;
using testsupport::Clica;
using testsupport::Digita;
using testsupport::Item;

} // namespace amostra
