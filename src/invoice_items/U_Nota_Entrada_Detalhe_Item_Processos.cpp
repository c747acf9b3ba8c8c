/*
 * Lets the user keep the processes that kept an item's contribution from being withheld, and hands
 * back the sum of their amounts. ProcessosRetencao runs the dialog modally: the constructor
 * prepares the query and the grid, FormShow binds the item, company and kind and opens the query,
 * and the total is read once the modal run ends. All editing goes through qryItemProcesso, a join
 * whose changes are cached and sent to ITEM_ENTRADA_PROCESSO by updItemProcesso after each post or
 * delete. EscolheProcesso fills the process columns of the current row, and the user types only
 * the amount.
 */
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Processos.h"

#include "invoice_items/EstadoEdicao.h"

#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Processos.h"

#include <QToolButton>
#include <memory>

namespace invoice_items {

namespace {

// The company whose processes serve :CODIGO_EMPRESA: the head office of which it is a
// non-affiliated branch, else itself.
const QString kEmpresaDoProcesso = QStringLiteral(
    "(SELECT COALESCE(MAX(F.CODIGO_EMPRESA), E.CODIGO_EMPRESA) FROM XELPA_FIS.EMPRESA E\n"
    "   LEFT JOIN XELPA_FIS.FILIAL F ON F.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA AND F.COLIGADA = 0\n"
    "  WHERE E.CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS numeric) GROUP BY E.CODIGO_EMPRESA)");

// The process number's mask: 9999999.99.9999.9.99.9999, stored as its 20 digits.
const QString kMascaraProcesso = QStringLiteral("9999999\\.99\\.9999\\.9\\.99\\.9999;0;_");

// Cuts the 20 stored digits into groups of 7, 2, 4, 1, 2 and 4 joined by dots:
// 12345678920238260100 becomes 1234567.89.2023.8.26.0100. The groups must add up to 20 and follow
// kMascaraProcesso, or the grid's text and the edit mask would disagree.
QString numeroProcessoComMascara(const QString& digitos) {
    static const int grupos[] = {7, 2, 4, 1, 2, 4};
    // Text of another length, an empty one included, passes unchanged. Text already masked has 25
    // characters, so masking it twice does no harm.
    if (digitos.size() != 20)
        return digitos;
    QString texto;
    int inicio = 0;
    for (int g : grupos) {
        // No dot goes before the first group, the only one that starts at 0.
        if (inicio > 0)
            texto += QLatin1Char('.');
        texto += digitos.mid(inicio, g);
        inicio += g;
    }
    return texto;
}

} // namespace

// Gives one row per suspension, not per process: a process with two suspensions is listed twice,
// one with none is not listed. A company 3 held in FILIAL as a branch of 1 with COLIGADA = 0 lists
// the processes of 1; without such a row, its own. A company absent from EMPRESA makes the
// subquery Null and the list empty.
QString SqlPesquisaProcessoSuspensao() {
    return QStringLiteral(R"(SELECT S.ID_REINF_PROCESSO_SUSPENSAO "ID", P.NUMERO_PROCESSO "Numero Processo",
       I.DESCRICAO "Indicativo Suspensão",
       CASE P.CODIGO_TIPO_PROCESSO WHEN 1 THEN 'Administrativo' WHEN 2 THEN 'Judicial' END "Tipo Processo",
       P.INICIO_VALIDADE "Inicio Validade", P.FIM_VALIDADE "Fim Validade"
  FROM XELPA_FIS.REINF_PROCESSO P
  JOIN XELPA_FIS.REINF_PROCESSO_SUSPENSAO S ON S.ID_REINF_PROCESSO = P.ID_REINF_PROCESSO
  JOIN XELPA_FIS.V_REINF_INDICATIVO_SUSPENSAO I ON I.CODIGO = S.CODIGO_INDICATIVO_SUSPENSAO
 WHERE P.CODIGO_EMPRESA = )") +
           kEmpresaDoProcesso + QStringLiteral("\n ORDER BY S.ID_REINF_PROCESSO_SUSPENSAO");
}

// The initialisers run in the order the class declares the members, so qryItemProcesso has to stay
// declared ahead of dsItemProcesso, which is built on it. The query is only prepared here; its
// parameters are bound and it is opened in FormShow.
TF_Nota_Entrada_Detalhe_Item_Processos::TF_Nota_Entrada_Detalhe_Item_Processos(
    QWidget* AOwner, const QVariant& pSequencialItemEntrada, const QString& pTipo,
    const QVariant& pCodigoEmpresa)
    : xelpa::TF_Single_Form5(AOwner)
    , qryItemProcesso(new db::Query(this))
    , updItemProcesso(new db::UpdateSql(this))
    , dsItemProcesso(new db::DataSource(this, qryItemProcesso))
    , FSequencialItemEntrada(pSequencialItemEntrada)
    , FTipo(pTipo)
    , FCodigoEmpresa(pCodigoEmpresa) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos"));
    dsItemProcesso->setObjectName(QStringLiteral("dsItemProcesso"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Item_Processos&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    resize(980, 360);
    criaConsulta();
    ui::BindDataControls(this);
    criaColunas();

    ui::Connect(b_add_obj_custo_empenho, &QToolButton::clicked, this,
                [this] { b_add_obj_custo_empenhoClick(); });
    ui::Connect(b_exc_obj_custo_empenho, &QToolButton::clicked, this,
                [this] { b_exc_obj_custo_empenhoClick(); });
    // Only a double click on the process column opens the choice. The column is looked up by field
    // at each click, so reordering the calls in criaColunas does not break the test.
    ui::Connect(
        grdProcessosItemEntrada, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
            if (i.column() == grdProcessosItemEntrada->ColumnByField(QStringLiteral("NUMERO_PROCESSO")))
                EscolheProcesso();
        });
}

// Sets up the reading, the three write statements and the dataset's events. The company filter is
// the same subquery as in SqlPesquisaProcessoSuspensao, so a process chosen there also passes the
// filter when the list is read again. The descriptions come through left joins, so a row whose
// code has no description stays listed and counted in the total.
void TF_Nota_Entrada_Detalhe_Item_Processos::criaConsulta() {
    qryItemProcesso->setObjectName(QStringLiteral("qryItemProcesso"));
    qryItemProcesso->SQL().SetText(
        QStringLiteral(
            R"(SELECT R.NUMERO_PROCESSO, R.CODIGO_TIPO_PROCESSO, T.DESCRICAO DESCRICAO_TIPO_PROCESSO,
       A.CODIGO_SUSPENSAO, A.CODIGO_INDICATIVO_SUSPENSAO, S.DESCRICAO DESCRICAO_INDICATIVO_SUSPENSAO,
       A.DATA_DECISAO, P.VALOR, P.ID_ITEM_ENTRADA_PROCESSO, P.ID_REINF_PROCESSO_SUSPENSAO, P.TIPO,
       P.SEQUENCIAL_ITEM_ENTRADA
  FROM XELPA_MAT.ITEM_ENTRADA_PROCESSO P
  JOIN XELPA_FIS.REINF_PROCESSO_SUSPENSAO A ON A.ID_REINF_PROCESSO_SUSPENSAO = P.ID_REINF_PROCESSO_SUSPENSAO
  JOIN XELPA_FIS.REINF_PROCESSO R ON R.ID_REINF_PROCESSO = A.ID_REINF_PROCESSO
  LEFT JOIN XELPA_FIS.V_REINF_TIPO_PROCESSO T ON T.CODIGO = R.CODIGO_TIPO_PROCESSO
  LEFT JOIN XELPA_FIS.V_REINF_INDICATIVO_SUSPENSAO S ON S.CODIGO = A.CODIGO_INDICATIVO_SUSPENSAO
 WHERE P.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA
   AND P.TIPO = :TIPO
   AND R.CODIGO_EMPRESA = )") +
        kEmpresaDoProcesso + QStringLiteral("\n ORDER BY P.ID_ITEM_ENTRADA_PROCESSO"));
    // The select joins several tables while only ITEM_ENTRADA_PROCESSO is to be written, so
    // changes are held in the cache and turned into the statements of updItemProcesso. The joined
    // process columns appear in none of them; they are there for display.
    qryItemProcesso->SetCachedUpdates(true);
    updItemProcesso->InsertSQL.SetText(
        QStringLiteral("INSERT INTO XELPA_MAT.ITEM_ENTRADA_PROCESSO (ID_ITEM_ENTRADA_PROCESSO, "
                       "SEQUENCIAL_ITEM_ENTRADA, TIPO, "
                       "ID_REINF_PROCESSO_SUSPENSAO, VALOR) VALUES (:ID_ITEM_ENTRADA_PROCESSO, "
                       ":SEQUENCIAL_ITEM_ENTRADA, :TIPO, "
                       ":ID_REINF_PROCESSO_SUSPENSAO, :VALOR)"));
    // The row is found by its OLD_ key and the key itself is not in the SET list, so an edit can
    // change the suspension and the amount but not the row's identity.
    updItemProcesso->ModifySQL.SetText(
        QStringLiteral("UPDATE XELPA_MAT.ITEM_ENTRADA_PROCESSO SET VALOR = :VALOR, "
                       "ID_REINF_PROCESSO_SUSPENSAO = :ID_REINF_PROCESSO_SUSPENSAO, TIPO = :TIPO, "
                       "SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA WHERE ID_ITEM_ENTRADA_PROCESSO = "
                       ":OLD_ID_ITEM_ENTRADA_PROCESSO"));
    updItemProcesso->DeleteSQL.SetText(
        QStringLiteral("DELETE FROM XELPA_MAT.ITEM_ENTRADA_PROCESSO WHERE ID_ITEM_ENTRADA_PROCESSO = "
                       ":OLD_ID_ITEM_ENTRADA_PROCESSO"));
    qryItemProcesso->SetUpdateObject(updItemProcesso);

    // qryItemProcessoAfterOpen
    qryItemProcesso->AfterOpen += [](db::DataSet& q) {
        db::Field& numero = q.FieldByName(QStringLiteral("NUMERO_PROCESSO"));
        numero.EditMask = kMascaraProcesso;
        // Only the displayed text is changed; the field keeps its bare digits.
        numero.OnGetText += [](db::Field&, QString& texto, bool) {
            texto = numeroProcessoComMascara(texto);
        };
    };
    // qryItemProcessoAfterInsert
    qryItemProcesso->AfterInsert += [this](db::DataSet& q) {
        // The key is taken from the sequence as soon as the row is appended, because InsertSQL
        // binds it. The item and the kind are the same values FormShow filters by, so a new row
        // belongs to the list that is open.
        q.FieldByName(QStringLiteral("ID_ITEM_ENTRADA_PROCESSO"))
            .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_ITEM_ENTRADA_PROCESSO")));
        q.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetValue(FSequencialItemEntrada);
        q.FieldByName(QStringLiteral("TIPO")).SetAsString(FTipo);
    };
    // qryItemProcessoBeforePost
    qryItemProcesso->BeforePost += [](db::DataSet& q) {
        // The amount is demanded only when a suspension is set on the row; zero and negative
        // amounts are both refused. Every post passes here, whether it comes from the add button,
        // the exit button or the grid.
        if (!q.FieldByName(QStringLiteral("ID_REINF_PROCESSO_SUSPENSAO")).IsNull() &&
            q.FieldByName(QStringLiteral("VALOR")).AsBCD().Sign() <= 0) {
            ui::MessageDlg(QStringLiteral("O valor retido não foi informado"), ui::mtError, ui::mbOK);
            ui::Abort();
        }
    };
    // qryItemProcessoAfterPost, also after a delete: written at once.
    auto grava = [](db::DataSet& q) {
        // The order matters: ApplyUpdates sends the cached change to the database, then
        // CommitUpdates drops it from the cache, so that the next post does not send it again.
        q.ApplyUpdates();
        q.CommitUpdates();
    };
    qryItemProcesso->AfterPost += grava;
    qryItemProcesso->AfterDelete += grava;
}

// Only the amount can be typed. The other columns belong to the process or its suspension and
// change through EscolheProcesso, hence their readOnly.
void TF_Nota_Entrada_Detalhe_Item_Processos::criaColunas() {
    ui::DBGrid& g = *grdProcessosItemEntrada;
    g.AddColumn({.fieldName = QStringLiteral("NUMERO_PROCESSO"),
                 .caption = QStringLiteral("Processo"),
                 .width = 190,
                 .readOnly = true});
    g.AddColumn({.fieldName = QStringLiteral("DESCRICAO_TIPO_PROCESSO"),
                 .caption = QStringLiteral("Tipo"),
                 .width = 110,
                 .readOnly = true});
    g.AddColumn({.fieldName = QStringLiteral("CODIGO_SUSPENSAO"),
                 .caption = QStringLiteral("Código Indicativo"),
                 .width = 110,
                 .readOnly = true});
    g.AddColumn({.fieldName = QStringLiteral("DESCRICAO_INDICATIVO_SUSPENSAO"),
                 .caption = QStringLiteral("Indicativo de Suspensão"),
                 .width = 260,
                 .readOnly = true});
    g.AddColumn({.fieldName = QStringLiteral("DATA_DECISAO"),
                 .caption = QStringLiteral("Data Decisão"),
                 .width = 90,
                 .displayFormat = QStringLiteral("dd/mm/yyyy"),
                 .readOnly = true});
    // The index returned by AddColumn is kept for the drawing callback below, which captures it by
    // value because it runs long after this method has returned.
    const int valor = g.AddColumn({.fieldName = QStringLiteral("VALOR"),
                                   .caption = QStringLiteral("Valor Retido"),
                                   .width = 120,
                                   .displayFormat = QStringLiteral("R$ ,0.00"),
                                   .footerKind = ui::SummaryKind::Sum,
                                   .footerFormat = QStringLiteral("R$ ,0.00")});
    g.SetFooterVisible(true);
    g.SetOnCustomDraw([valor](int, int column, ui::CellStyle& style) {
        if (column == valor)
            style.background = QColor(255, 255, 174);
    });
}

// Closes the query before binding, so that each show reads the rows afresh with the values given
// to the constructor.
void TF_Nota_Entrada_Detalhe_Item_Processos::FormShow() {
    xelpa::TF_Single_Form5::FormShow();
    qryItemProcesso->Close();
    qryItemProcesso->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetValue(FSequencialItemEntrada);
    qryItemProcesso->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(FCodigoEmpresa);
    qryItemProcesso->ParamByName(QStringLiteral("TIPO")).SetAsString(FTipo);
    qryItemProcesso->Open();
}

// A row still being edited is posted first, and so goes through the amount check and is written
// before the new one is appended. The appended row then waits for the choice: cancelling the
// search drops it.
void TF_Nota_Entrada_Detalhe_Item_Processos::b_add_obj_custo_empenhoClick() {
    if (EmEdicao(*qryItemProcesso))
        qryItemProcesso->Post();
    qryItemProcesso->Append();
    EscolheProcesso();
}

void TF_Nota_Entrada_Detalhe_Item_Processos::b_exc_obj_custo_empenhoClick() {
    if (qryItemProcesso->IsEmpty())
        return;
    // AfterDelete writes the removal at once, so leaving the dialog afterwards does not bring the
    // row back.
    qryItemProcesso->Delete();
    grdProcessosItemEntrada->setFocus();
}

// Serves both a row just appended and an existing one whose process is changed. It does not post:
// the row stays in edit so that the amount can be typed, and the amount it already had is kept.
void TF_Nota_Entrada_Detalhe_Item_Processos::EscolheProcesso() {
    xelpa::TF_PesquisaGlobal5* pesquisa = xelpa::F_PesquisaGlobal5;
    // Declared outside the block so that a search form made here lives until the method ends; the
    // shared form, when there is one, is used and never freed here.
    std::unique_ptr<xelpa::TF_PesquisaGlobal5> propria;
    if (!pesquisa) {
        propria = std::make_unique<xelpa::TF_PesquisaGlobal5>(this);
        pesquisa = propria.get();
    }
    const QVariant id =
        pesquisa->Open(SqlPesquisaProcessoSuspensao(), {{QStringLiteral("CODIGO_EMPRESA"), FCodigoEmpresa}},
                       1, 2, 1, xelpa::pgWordSearch);
    if (db::IsNull(id)) {
        // Cancelling the search also undoes other unposted changes of the row, such as an amount
        // just typed.
        if (EmEdicao(*qryItemProcesso))
            qryItemProcesso->Cancel();
        return;
    }
    db::Query suspensao;
    suspensao.SQL().SetText(QStringLiteral(R"(SELECT R.NUMERO_PROCESSO, R.CODIGO_TIPO_PROCESSO,
       CASE R.CODIGO_TIPO_PROCESSO WHEN 1 THEN 'Administrativo' WHEN 2 THEN 'Judicial' END DESCRICAO_TIPO_PROCESSO,
       A.CODIGO_SUSPENSAO, A.CODIGO_INDICATIVO_SUSPENSAO, S.DESCRICAO DESCRICAO_INDICATIVO_SUSPENSAO, A.DATA_DECISAO
  FROM XELPA_FIS.REINF_PROCESSO_SUSPENSAO A
  JOIN XELPA_FIS.REINF_PROCESSO R ON R.ID_REINF_PROCESSO = A.ID_REINF_PROCESSO
  LEFT JOIN XELPA_FIS.V_REINF_INDICATIVO_SUSPENSAO S ON S.CODIGO = A.CODIGO_INDICATIVO_SUSPENSAO
 WHERE A.ID_REINF_PROCESSO_SUSPENSAO = CAST(:ID AS numeric))"));
    suspensao.ParamByName(QStringLiteral("ID")).SetValue(id);
    suspensao.Open();
    // An appended row is already in insert state and must stay so; only a row at rest is put into
    // edit.
    if (qryItemProcesso->State() == db::DataSetState::Browse)
        qryItemProcesso->Edit();
    qryItemProcesso->FieldByName(QStringLiteral("ID_REINF_PROCESSO_SUSPENSAO")).SetValue(id);
    // The query is not reopened after the choice, so the display columns are copied by hand to
    // show the new process at once. The names must exist in both selects. If the suspension is no
    // longer found, they are cleared to Null.
    for (const char* campo :
         {"NUMERO_PROCESSO", "CODIGO_TIPO_PROCESSO", "DESCRICAO_TIPO_PROCESSO", "CODIGO_SUSPENSAO",
          "CODIGO_INDICATIVO_SUSPENSAO", "DESCRICAO_INDICATIVO_SUSPENSAO", "DATA_DECISAO"}) {
        const QString nome = QString::fromLatin1(campo);
        qryItemProcesso->FieldByName(nome).SetValue(
            suspensao.IsEmpty() ? QVariant() : suspensao.FieldByName(nome).Value());
    }
}

// Walks the dataset itself, so the current row of the grid moves and ends up at the last one.
// Amounts of 100.00 and 50.25 give 150.25; a query that was not opened gives the initial Decimal.
core::Decimal TF_Nota_Entrada_Detalhe_Item_Processos::valorTotalDosProcessos() {
    core::Decimal total;
    if (!qryItemProcesso->Active())
        return total;
    qryItemProcesso->First();
    while (!qryItemProcesso->Eof()) {
        total += qryItemProcesso->FieldByName(QStringLiteral("VALOR")).AsBCD();
        qryItemProcesso->Next();
    }
    return total;
}

void TF_Nota_Entrada_Detalhe_Item_Processos::B_SairClick() {
    // A changed row is posted before the base class handles the exit, so its amount is checked and
    // it counts in the total. A row without changes is not posted.
    if (EmEdicao(*qryItemProcesso) && qryItemProcesso->Modified())
        qryItemProcesso->Post();
    xelpa::TF_Single_Form5::B_SairClick();
}

// The total is read while the dialog still exists, since its query belongs to it. It covers the
// rows present at the end, not only those added in this run, and it is returned however the dialog
// was left.
core::Decimal ProcessosRetencao(QWidget* dono, const QVariant& sequencialItemEntrada, const QString& tipo,
                                const QVariant& codigoEmpresa) {
    TF_Nota_Entrada_Detalhe_Item_Processos dialogo(dono, sequencialItemEntrada, tipo, codigoEmpresa);
    ui::ShowModal(&dialogo);
    return dialogo.valorTotalDosProcessos();
}

} // namespace invoice_items
