/*
 * Lists a client's open receivables with a tick that lives in the grid, and turns the ticked ones
 * into compensation rows of one invoice. The caller sets vSequencialNotaEntrada, then calls Abre,
 * which passes it to the query, and then shows the dialog. Ticks change either in the grid or
 * through remarca, and posta closes a pending edit before they are counted or walked.
 * btnAdicionaClick writes the result and raises InseriuCompensacao, which FormShow and B_SairClick
 * clear again, so the caller reads that flag after the dialog has closed.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"

#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>
#include <QToolButton>

namespace xelpa {

namespace {

// The client's open receivables not yet compensated on the invoice, the earliest due first.
const char* const kReceber =
    R"(SELECT CAST('0' AS varchar(1)) SELECIONADO, E.TIPO CODIGO_ESPECIE, R.SEQUENCIAL_TITULO_RECEBER,
       R.NUMERO_TITULO, R.DATA_EMISSAO, R.DATA_VENCIMENTO,
       SUBSTR(COALESCE(C.RAZAO_SOCIAL, EM.DESCRICAO), 1, 40) FAVORECIDO, A.VALOR_ABERTO, R.CODIGO_EMPRESA,
       R.CODIGO_EMPRESA_LOCAL, I.CIFRA
  FROM XELPA_FIN.TITULO_RECEBER R
  LEFT JOIN XELPA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = R.ID_ESPECIE_COBRANCA
  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = R.CODIGO_CLIENTE
  LEFT JOIN XELPA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = R.CODIGO_EMPENHO
  LEFT JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = R.CODIGO_INDICE
 CROSS JOIN LATERAL (SELECT XELPA_FIN_PKG_TITULO_RECEBER.VALOR_ABERTO(R.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO) A
 WHERE R.DATA_BAIXA IS NULL
   AND R.CODIGO_CLIENTE = :CODIGO_CLIENTE
   AND (COALESCE(CAST(:MOEDA AS numeric), 0) = 0 OR R.CODIGO_INDICE = :MOEDA)
   AND (COALESCE(CAST(:CODIGO_EMPRESA AS numeric), 0) = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA)
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_COMPENSACAO NC
                    WHERE NC.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
                      AND NC.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER)
   AND A.VALOR_ABERTO > 0
 ORDER BY R.DATA_VENCIMENTO, R.SEQUENCIAL_TITULO_RECEBER)";

// A tick being typed is posted.
void posta(db::Query& q) {
    // In a state other than Edit nothing happens, so callers may call this without checking first.
    if (q.State() == db::DataSetState::Edit)
        q.Post();
}

// Reads a loaded row by position, which leaves the current row of the list alone. Anything but the
// text "1" counts as unticked, a null included.
bool marcado(const db::Query& q, int linha, int coluna) {
    return q.RowValue(linha, coluna).toString() == QLatin1String("1");
}

} // namespace

TF_Nota_Entrada_Detalhe_Titulos_Compensacao::TF_Nota_Entrada_Detalhe_Titulos_Compensacao(QWidget* parent)
    : TF_Single_Form(parent) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Titulos_Compensacao"));
    // The data source is fetched below by the name given here, so the two spellings must stay
    // equal or DS_Titulo_Compensacao becomes null.
    Q_Titulo_Compensacao =
        ConsultaDaTela(this, "Q_Titulo_Compensacao", "DS_Titulo_Compensacao", QString::fromUtf8(kReceber));
    DS_Titulo_Compensacao = findChild<db::DataSource*>(QStringLiteral("DS_Titulo_Compensacao"));
    // The ticks live in memory only: nothing of the list is ever written back.
    Q_Titulo_Compensacao->SetCachedUpdates(true);
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Titulos_Compensacao&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    B_Sair->setText(QStringLiteral("&Cancela"));
    btnAdiciona->setProperty("Tag", 0);
    B_Sair->setProperty("Tag", 1);
    setWindowTitle(QStringLiteral("Adicionar Títulos a Receber"));
    resize(1040, 420);
    ui::BindDataControls(this);
    ColunasGrade(*view_Titulo, {{"SELECIONADO", " ", 30},
                                {"CODIGO_EMPRESA", "Empresa", 60},
                                {"CODIGO_EMPRESA_LOCAL", "Empresa Local", 85},
                                {"CODIGO_ESPECIE", "Espécie", 55},
                                {"SEQUENCIAL_TITULO_RECEBER", "Chave", 65},
                                {"NUMERO_TITULO", "Título", 90},
                                {"DATA_EMISSAO", "Emissão", 80, "dd/mm/yyyy"},
                                {"DATA_VENCIMENTO", "Vencimento", 80, "dd/mm/yyyy"},
                                {"FAVORECIDO", "Favorecido", 220},
                                {"CIFRA", "Moeda", 50},
                                Somada({"VALOR_ABERTO", "Valor", 100, "###,###,##0.00"})});
    // Column 0 is the tick because SELECIONADO heads the list above. Putting another column first
    // would open that one for typing and give it the check box.
    for (int c = 0; c < view_Titulo->ColumnCount(); ++c)
        view_Titulo->EditColumn(c).readOnly = c != 0;
    ui::GridColumn& tique = view_Titulo->EditColumn(0);
    tique.checkBox = true;
    view_Titulo->ApplyColumns();
    // Set from the open event, so the format also holds when Abre runs the query again.
    Q_Titulo_Compensacao->AfterOpen += [](db::DataSet& q) {
        q.FieldByName(QStringLiteral("VALOR_ABERTO")).DisplayFormat = QStringLiteral("###,###,##0.00");
    };
    // A tick typed in the grid is posted once the grid's change is over.
    connect(
        &view_Titulo->Model(), &ui::DataSetModel::dataChanged, this,
        [this] { ui::Run([this] { posta(*Q_Titulo_Compensacao); }); }, Qt::QueuedConnection);
    ui::Connect(btnAdiciona, &QToolButton::clicked, this, [this] { btnAdicionaClick(); });
    ui::Connect(b_MarcarTodos, &QPushButton::clicked, this, [this] { marcaTitulos(1); });
    ui::Connect(b_DesmarcarTodos, &QPushButton::clicked, this, [this] { marcaTitulos(0); });
    ui::Connect(b_InverterSelecao, &QPushButton::clicked, this, [this] { inverteSelecao(); });
}

// Closes the query, binds all four parameters and opens it again. vSequencialNotaEntrada has to be
// set by then: with a null invoice the NOT EXISTS finds no match, and receivables already
// compensated would be listed too. A null client matches no row, so the result is false. A
// currency of 5 keeps only receivables whose CODIGO_INDICE is 5, while 0 or null switches that
// condition off.
bool TF_Nota_Entrada_Detalhe_Titulos_Compensacao::Abre(const QVariant& cliente, const QVariant& moeda,
                                                       const QVariant& empresa) {
    db::Query& q = *Q_Titulo_Compensacao;
    q.Close();
    DefineParametros(q, {{QStringLiteral("CODIGO_CLIENTE"), cliente},
                         {QStringLiteral("MOEDA"), moeda},
                         {QStringLiteral("CODIGO_EMPRESA"), empresa},
                         {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), vSequencialNotaEntrada}});
    q.Open();
    return !q.IsEmpty();
}

void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::FormShow() {
    TF_Single_Form::FormShow();
    OrganizaBarraFerramentas(ToolBar1);
    // Cleared on each showing, so that an earlier confirmation is not taken for a new one.
    InseriuCompensacao = false;
}

void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::B_SairClick() {
    TF_Single_Form::B_SairClick();
    InseriuCompensacao = false;
}

// Counts over the loaded rows without moving the cursor; a closed query gives 0. Loaded rows are
// enough, because the select delivers each row with '0' and a row has to be loaded before it can
// be ticked.
int TF_Nota_Entrada_Detalhe_Titulos_Compensacao::contaSelecionados() const {
    const db::Query& q = *Q_Titulo_Compensacao;
    if (!q.Active())
        return 0;
    const int coluna = q.FieldByName(QStringLiteral("SELECIONADO")).Index();
    int n = 0;
    for (int linha = 0; linha < q.LoadedRowCount(); ++linha)
        n += marcado(q, linha, coluna) ? 1 : 0;
    return n;
}

// The old tick is ignored: 1 ticks every row and 0 clears every row.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::marcaTitulos(int valor) {
    remarca([valor](const QString&) { return QString::number(valor); });
}

// A value other than "1" becomes "1", the same reading of an unticked row that marcado uses.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::inverteSelecao() {
    remarca([](const QString& atual) {
        return atual == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    });
}

// Walks the list with the cursor and lets `nova` turn each old tick into the new one. Rows that
// already have the wanted value are not edited: with ticks 1, 0, 0, marcaTitulos(1) edits only the
// second and third row.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::remarca(
    const std::function<QString(const QString&)>& nova) {
    db::Query& q = *Q_Titulo_Compensacao;
    if (!q.Active() || q.IsEmpty())
        return;
    // A tick still being typed is posted first, so that `nova` works on its final value.
    posta(q);
    // The loop ends past the last row, so the position is noted here and set again afterwards. The
    // list is ordered by due date and key, which a change of tick does not touch.
    const int atual = q.RecNo();
    for (q.First(); !q.Eof(); q.Next()) {
        db::Field& f = q.FieldByName(QStringLiteral("SELECIONADO"));
        const QString marca = nova(f.AsString());
        if (f.AsString() == marca)
            continue;
        q.Edit();
        f.SetAsString(marca);
        posta(q);
    }
    q.SetRecNo(atual);
}

// Without a tick the handler ends at the abort, leaving the dialog open and nothing written.
// Otherwise the ticked keys go into the key-3 list and one statement inserts a row for each of
// them.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::btnAdicionaClick() {
    db::Query& q = *Q_Titulo_Compensacao;
    posta(q);
    if (contaSelecionados() == 0) {
        ui::MessageDlg(QStringLiteral("Não há Títulos selecionados!"), ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    const int coluna = q.FieldByName(QStringLiteral("SELECIONADO")).Index();
    const int chave = q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).Index();
    // The key-3 list and the compensation rows together, or neither; each row takes its key from
    // the table's sequence.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        // Keys left under 3 by an earlier use would be inserted along with the new ones, so the
        // list is emptied first. With receivables 101, 102 and 103 loaded and the first and last
        // ticked, it then holds 101 and 103.
        LimpaClausulaIn(3);
        for (int linha = 0; linha < q.LoadedRowCount(); ++linha)
            if (marcado(q, linha, coluna))
                InsereClausulaIn(3, q.RowValue(linha, chave));
        // SEQUENCIAL_TITULO_PAGAR starts as null because no payable is tied to the row yet. The
        // rows go in by due date and key, the same order as the list on screen.
        ExecutaSql(QStringLiteral(R"(INSERT INTO XELPA_MAT.NOTA_ENTRADA_COMPENSACAO
       (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR)
SELECT CAST(:NOTA AS numeric), R.SEQUENCIAL_TITULO_RECEBER, NULL
  FROM XELPA_FIN.TITULO_RECEBER R
 WHERE R.SEQUENCIAL_TITULO_RECEBER IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 3)
 ORDER BY R.DATA_VENCIMENTO, R.SEQUENCIAL_TITULO_RECEBER)"),
                   {{QStringLiteral("NOTA"), vSequencialNotaEntrada}});
    });
    // Reached only when the unit of work has finished. If it raises, the flag stays as it was and
    // the dialog stays open with its ticks.
    InseriuCompensacao = true;
    close();
}

} // namespace xelpa
