/*
 * Runs a product dialog whose edits, check box and grid work on one query with cached updates. The
 * constructor gives the query its SQL and event handlers, binds the controls, then opens it; the
 * three click methods act on that query afterwards. A new or changed record stays in the client
 * until B_GravaClick posts it, applies the cached changes and commits them together. B_ExcluiClick
 * goes through the same save.
 */
#include "ShowcaseForm.h"

#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include "ui_ShowcaseForm.h"

// DS_Produto takes Q_Produto as an argument. This works because members are initialised in the
// order of their declaration, where Q_Produto comes first; keep that order in the class.
TF_Showcase::TF_Showcase(QWidget* parent)
    : QDialog(parent)
    , Q_Produto(new db::Query(this))
    , Upd_Produto(new db::UpdateSql(this))
    , DS_Produto(new db::DataSource(this, Q_Produto)) {
    // The Ui object only holds pointers and may go out of scope here: setupUi creates the widgets
    // as children of the form, which keeps them alive.
    Ui::TF_Showcase tela;
    tela.setupUi(this);
    E_Nome = tela.E_Nome;
    E_Valor = tela.E_Valor;
    Ck_Ativo = tela.Ck_Ativo;
    Grid = tela.Grid;
    B_Novo = tela.B_Novo;
    B_Grava = tela.B_Grava;
    B_Exclui = tela.B_Exclui;

    Q_Produto->setObjectName(QStringLiteral("Q_Produto"));
    Q_Produto->SQL().Add(QStringLiteral("select id, nome, valor, ativo from tst_produto order by id"));
    Upd_Produto->InsertSQL.Add(QStringLiteral("insert into tst_produto (id, nome, valor, ativo) "
                                              "values (:ID, :NOME, :VALOR, :ATIVO)"));
    // The key is matched through :OLD_ID and is absent from the set list, so saving an edit cannot
    // change a row's id.
    Upd_Produto->ModifySQL.Add(QStringLiteral(
        "update tst_produto set nome = :NOME, valor = :VALOR, ativo = :ATIVO where id = :OLD_ID"));
    Upd_Produto->DeleteSQL.Add(QStringLiteral("delete from tst_produto where id = :OLD_ID"));
    Q_Produto->SetUpdateObject(Upd_Produto);
    Q_Produto->SetCachedUpdates(true);
    // New keys come from the sequence when the record is created, so the grid shows them at once.
    Q_Produto->OnNewRecord += [this](db::DataSet& ds) {
        // A separate query on the same connection reads the sequence, so Q_Produto's own rows are
        // not disturbed. A number taken for a record that is never saved leaves a gap in the ids.
        db::Query seq(nullptr, Q_Produto->Database());
        seq.SQL().Add(QStringLiteral("select nextval('tst_sq_produto') id"));
        seq.Open();
        ds.FieldByName(QStringLiteral("ID")).SetAsFloat(seq.Fields(0).AsFloat());
        ds.FieldByName(QStringLiteral("ATIVO")).SetAsInteger(1);
    };
    Q_Produto->BeforePost += [](db::DataSet& ds) {
        // Abort throws, so the post stops before the record is accepted and the form stays in
        // insert state.
        if (ds.FieldByName(QStringLiteral("NOME")).IsNull()) {
            ui::MessageDlg(QStringLiteral("Informe o nome do produto."), ui::mtWarning, ui::mbOK);
            ui::Abort();
        }
    };
    DS_Produto->setObjectName(QStringLiteral("DS_Produto"));
    ui::BindDataControls(this);

    E_Nome->SetCharCase(ui::CharCase::UpperCase);
    Grid->AddColumn({.fieldName = QStringLiteral("ID"), .caption = QStringLiteral("Código"), .width = 60});
    Grid->AddColumn({.fieldName = QStringLiteral("NOME"),
                     .caption = QStringLiteral("Nome"),
                     .width = 220,
                     .footerKind = ui::SummaryKind::Count,
                     .footerFormat = QStringLiteral("Total:,0")});
    Grid->AddColumn({.fieldName = QStringLiteral("VALOR"),
                     .caption = QStringLiteral("Valor"),
                     .width = 100,
                     .displayFormat = QStringLiteral("###,###,##0.00"),
                     .footerKind = ui::SummaryKind::Sum,
                     .footerFormat = QStringLiteral(",0.00")});
    Grid->AddColumn({.fieldName = QStringLiteral("ATIVO"),
                     .caption = QStringLiteral("Ativo"),
                     .width = 50,
                     .checkBox = true});
    Grid->SetReadOnly(true);
    Grid->SetFooterVisible(true);

    // Handlers go through ui::Connect because they can throw, and an exception must not pass
    // through a Qt signal.
    ui::Connect(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    ui::Connect(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    ui::Connect(B_Exclui, &QToolButton::clicked, this, [this] { B_ExcluiClick(); });
    Q_Produto->Open();
}

void TF_Showcase::B_NovoClick() {
    Q_Produto->Append();
}

void TF_Showcase::B_GravaClick() {
    db::Connection* database = Q_Produto->Database();
    // A transaction that is already open is joined, and the commit or rollback below then ends it
    // as a whole.
    if (!database->InTransaction())
        database->StartTransaction();
    try {
        // Post is inside the try because BeforePost may refuse the record; the transaction is then
        // rolled back before the abort travels on.
        Q_Produto->Post();
        Q_Produto->ApplyUpdates();
        database->Commit();
    } catch (...) {
        database->Rollback();
        throw;
    }
    // Reached only after the commit succeeded. On failure the rethrow skips it, so the cached
    // changes are not taken as saved.
    Q_Produto->CommitUpdates();
}

void TF_Showcase::B_ExcluiClick() {
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // The delete is only cached at this point; the save below sends it to the database.
    Q_Produto->Delete();
    B_GravaClick();
}
