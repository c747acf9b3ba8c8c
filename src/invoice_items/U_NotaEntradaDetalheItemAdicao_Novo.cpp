/*
 * Edits the additions of one invoice item through a cached dataset and a small detail form.
 * PreparaAdicoes sets up the query's statements and events, AbreAdicoes then loads the rows of an
 * item, and the form edits them through bound controls. The user works with the supplier code
 * (CODIGO_FORNECEDOR), while the table stores the supplier's entity id in CODIGO_FABRICANTE;
 * leaving the code edit translates one into the other, and the before-post check relies on that
 * result.
 */
#include "invoice_items/U_NotaEntradaDetalheItemAdicao_Novo.h"

#include "invoice_items/EstadoEdicao.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ImportacaoItem.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include "ui_U_NotaEntradaDetalheItemAdicao_Novo.h"

#include <QToolButton>

namespace invoice_items {

TF_NotaEntradaDetalheItemAdicao_Novo* F_NotaEntradaDetalheItemAdicao_Novo = nullptr;

// Meant to run once per query, before AbreAdicoes: the handlers are added with +=, so a second run
// would stack them and draw two sequence numbers per inserted row. The query keeps a pointer to
// update, which must stay alive as long as the query uses it. The two callbacks are copied into
// the handlers, so whatever they refer to must last as well.
void PreparaAdicoes(db::Query& adicoes, db::UpdateSql& update, std::function<QVariant()> chaveItem,
                    std::function<void()> foca) {
    // The left join keeps additions whose manufacturer is not found. RAZAO_SOCIAL_FABRICANTE and
    // CODIGO_FORNECEDOR come from the supplier table and serve the form only; the insert and
    // update statements leave them out.
    adicoes.SQL().SetText(
        QStringLiteral(R"(SELECT A.ID_ITEM_ENTRADA_ADICAO, A.SEQUENCIAL_ITEM_ENTRADA, A.NUMERO_ADICAO,
       A.CODIGO_FABRICANTE, A.DESCONTO, F.RAZAO_SOCIAL RAZAO_SOCIAL_FABRICANTE, F.CODIGO_FORNECEDOR
  FROM XELPA_MAT.ITEM_ENTRADA_ADICAO A
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = A.CODIGO_FABRICANTE
 WHERE A.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA
 ORDER BY A.ID_ITEM_ENTRADA_ADICAO)"));
    // Posted rows stay in the cache until the updates are applied, which is when the three
    // statements below are used.
    adicoes.SetCachedUpdates(true);
    update.InsertSQL.SetText(QStringLiteral(
        "INSERT INTO XELPA_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, "
        "NUMERO_ADICAO, CODIGO_FABRICANTE, DESCONTO) VALUES (:ID_ITEM_ENTRADA_ADICAO, "
        ":SEQUENCIAL_ITEM_ENTRADA, :NUMERO_ADICAO, :CODIGO_FABRICANTE, :DESCONTO)"));
    // The row is located by the OLD_ value of the key, the one it was read with, because the
    // statement also assigns the key.
    update.ModifySQL.SetText(QStringLiteral(
        "UPDATE XELPA_MAT.ITEM_ENTRADA_ADICAO SET ID_ITEM_ENTRADA_ADICAO = :ID_ITEM_ENTRADA_ADICAO, "
        "SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO = :NUMERO_ADICAO, "
        "CODIGO_FABRICANTE = :CODIGO_FABRICANTE, DESCONTO = :DESCONTO "
        "WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"));
    update.DeleteSQL.SetText(QStringLiteral("DELETE FROM XELPA_MAT.ITEM_ENTRADA_ADICAO WHERE "
                                            "ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"));
    adicoes.SetUpdateObject(&update);
    adicoes.AfterOpen += [](db::DataSet& q) {
        q.FieldByName(QStringLiteral("DESCONTO")).DisplayFormat = QStringLiteral("###,###,##0.00");
    };
    // The key is drawn as soon as the row is inserted, so an insertion that is cancelled leaves a
    // gap in the sequence. chaveItem is called at that moment too, not when the query is prepared.
    adicoes.AfterInsert += [chaveItem](db::DataSet& q) {
        q.FieldByName(QStringLiteral("ID_ITEM_ENTRADA_ADICAO"))
            .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_ITEM_ENTRADA_ADICAO")));
        q.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetValue(chaveItem());
    };
    adicoes.BeforePost += [foca](db::DataSet& q) {
        // Abort comes last, so the message has been shown and the focus moved before the post is
        // broken off.
        auto recusa = [&](const char* texto) {
            ui::MessageDlg(QString::fromUtf8(texto), ui::mtWarning, ui::mbOK);
            foca();
            ui::Abort();
        };
        // A number made only of blanks counts as missing.
        if (q.FieldByName(QStringLiteral("NUMERO_ADICAO")).AsString().trimmed().isEmpty())
            recusa("O campo número adição deve ser informado!");
        // This is Null both when no code was typed and when DBEdtCodFabricanteExit found no active
        // supplier for it, hence the double wording of the message.
        if (q.FieldByName(QStringLiteral("CODIGO_FABRICANTE")).IsNull())
            recusa("Código do Fabricante inválido ou não informado!");
    };
}

// A Null key opens the dataset empty, because an SQL comparison with Null matches no row.
void AbreAdicoes(db::Query& adicoes, const QVariant& sequencialItemEntrada) {
    adicoes.Close();
    adicoes.ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetValue(sequencialItemEntrada);
    adicoes.Open();
}

// The form owns DS_Adicao but only refers to the dataset, which must outlive it. SetupClient comes
// before the binding and the signal connections because they need the controls it creates.
TF_NotaEntradaDetalheItemAdicao_Novo::TF_NotaEntradaDetalheItemAdicao_Novo(db::DataSet& adicoes,
                                                                           QWidget* parent)
    : xelpa::TF_DetailGrid5(parent)
    , DS_Adicao(new db::DataSource(this, &adicoes)) {
    setObjectName(QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo"));
    DS_Adicao->setObjectName(QStringLiteral("DS_Adicao"));
    SetupClient(static_cast<Ui::TF_NotaEntradaDetalheItemAdicao_Novo&>(*this));
    ui::BindDataControls(this);
    FirstTabField = DBEdit1;
    resize(430, 190);

    ui::SetLookupButton(DBEdtCodFabricante, B_CodFabricante);
    ui::Connect(B_CodFabricante, &QToolButton::clicked, this, [this] { B_CodFabricanteClick(); });
    xelpa::SetOnExit(DBEdtCodFabricante, [this](QObject*) { DBEdtCodFabricanteExit(); });
}

TF_NotaEntradaDetalheItemAdicao_Novo::~TF_NotaEntradaDetalheItemAdicao_Novo() {
    // The comparison keeps the destruction of one form from clearing the pointer to another.
    if (F_NotaEntradaDetalheItemAdicao_Novo == this)
        F_NotaEntradaDetalheItemAdicao_Novo = nullptr;
}

void TF_NotaEntradaDetalheItemAdicao_Novo::B_CodFabricanteClick() {
    DBEdtCodFabricante->setFocus();
    const QVariant codigo = xelpa::PesquisaGlobal2(this, SqlPesquisaFornecedorAtivo(), {}, 1, 2);
    if (db::IsNull(codigo))
        return;
    db::DataSet& adicoes = *DS_Adicao->GetDataSet();
    // Only a browsing row is put into edit; one already being inserted or edited keeps its state.
    if (adicoes.State() == db::DataSetState::Browse)
        adicoes.Edit();
    adicoes.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(codigo);
    // Called directly because setting the field from code does not fire the edit's exit event.
    DBEdtCodFabricanteExit();
}

void TF_NotaEntradaDetalheItemAdicao_Novo::DBEdtCodFabricanteExit() {
    db::DataSet& adicoes = *DS_Adicao->GetDataSet();
    // Leaving the edit while merely browsing neither looks up the supplier nor writes to the row.
    if (!EmEdicao(adicoes))
        return;
    const auto fabricante =
        LeFornecedorAtivo(adicoes.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value());
    // When no active supplier has the code, name and id are both set to Null, so the previous
    // manufacturer does not stay behind a new code and the before-post check refuses the row.
    adicoes.FieldByName(QStringLiteral("RAZAO_SOCIAL_FABRICANTE"))
        .SetValue(fabricante ? QVariant(fabricante->razaoSocial) : QVariant());
    adicoes.FieldByName(QStringLiteral("CODIGO_FABRICANTE"))
        .SetValue(fabricante ? fabricante->idEntidade : QVariant());
}

} // namespace invoice_items
