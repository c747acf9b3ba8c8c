// Divergences of an invoice: the check that turns them into the invoice's state, the write-off of
// warnings (directly with a justification, or through the approval workflow), the sending of
// purchase divergences to analysis, and the conference tab's sub-tabs and colours.
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/U_Login_Confirmacao.h"
#include "framework/U_XELPA.h"
#include "inbound_invoice/U_Consulta_Divergencia_Baixar.h"
#include "inbound_invoice/U_Consulta_Divergencia_Detalhe_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/U_Nota_Entrada_Globais.h"
#include "inbound_invoice/U_Nota_Entrada_Novo.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace xelpa {

namespace {

// The returned query is a child of `dono`, so Qt destroys it with the form. The object name lets
// it be looked up by name later. It is neither bound nor opened here: the caller fills the
// parameters before each opening.
db::Query* consulta(QObject* dono, const char* nome, const QString& sql) {
    auto* q = new db::Query(dono);
    q->setObjectName(QLatin1String(nome));
    q->SQL().SetText(sql);
    return q;
}

// The SQL handed in must name its invoice parameter `:S` and alias its count `QTDE`. A plain
// COUNT(*) returns one row even when nothing matches, so the field is read without an emptiness
// check and the result is then 0.
int conta(const QString& sql, const QVariant& nota) {
    return AbreConsulta(sql, {{QStringLiteral("S"), nota}})->FieldByName(QStringLiteral("QTDE")).AsInteger();
}

// The call is written as a SELECT because the server function is run for its effect, and its
// result is not read. It comes before each count of divergences that decides something, so that
// the count rests on a fresh check and not on rows left from an earlier one.
void validaNota(const QVariant& nota) {
    ExecutaSql(QStringLiteral("SELECT xelpa_mat_pkg_nota_entrada.validar_nota(:S)"),
               {{QStringLiteral("S"), nota}});
}

// Divergences of the invoice of one type; those resolved count only when `todas`.
int divergencias(const QVariant& nota, const char* tipo, bool todas) {
    // `tipo` is pasted into the text and not bound, so it must stay a literal of this code ("O" or
    // "A"), never user input. With "O" and `todas` false the condition ends in TIPO = 'O' AND
    // SITUACAO <> 'R'; with `todas` true the second part is left out.
    return conta(QStringLiteral("SELECT COUNT(*) QTDE FROM XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE "
                                "SEQUENCIAL_NOTA_ENTRADA = :S AND TIPO = '%1'%2")
                     .arg(QLatin1String(tipo), todas ? QString() : QStringLiteral(" AND SITUACAO <> 'R'")),
                 nota);
}

const QString kAspasObrigatorio = QStringLiteral("\"Obrigatório!\"");

} // namespace

// Runs once while the form is being built, since each call would create the queries again and
// connect the signals a second time. Buttons and their menu actions share one handler, so both
// ways in follow the same rules. The HAVING clause of Qr_Ressarcimento makes it return no row,
// instead of a row with a NULL sum, when the supplier has no open advance.
void TF_Nota_Entrada_Detalhe_Novo::criaConferencia() {
    Q_Divergencias = consulta(this, "Q_Divergencias", QStringLiteral(R"(
SELECT D.* FROM XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA D
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.TIPO_DIVERGENCIA = 'RF')"));
    Q_PermissaoBaixarDivergencias = consulta(this, "Q_PermissaoBaixarDivergencias", QStringLiteral(R"(
SELECT U.* FROM XELPA_MAT.PARAMETRO_MATERIAIS_USUARIO_CP U
 WHERE U.CODIGO_EMPRESA = :CODIGO_EMPRESA AND U.USUARIO = TRIM(UPPER(:USUARIO)))"));
    // Advances of the supplier's tax id in the company with a balance still to be compensated.
    Qr_Ressarcimento = consulta(this, "Qr_Ressarcimento", QStringLiteral(R"(
SELECT SUM(T.VALOR - NVL(T.VALOR_PAGO, 0)) SALDO_ADIANTAMENTO,
       SUM(T.VALOR - NVL(T.VALOR_PAGO, 0)) TOTAL_SALDO_COMPENSAR
  FROM XELPA_FIN.TITULO_PAGAR T
  JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
 WHERE T.ORIGEM = 'A' AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND XELPA.SO_NUMERO(F.CGC) = XELPA.SO_NUMERO(:CGC_FORNECEDOR)
   AND NVL(T.SEQUENCIAL_NOTA_ENTRADA, 0) <> :SEQUENCIAL_NOTA_ENTRADA
   AND T.VALOR - NVL(T.VALOR_PAGO, 0) > 0
HAVING COUNT(*) > 0)"));
    criaProtocolo();

    F_Consulta_Divergencia_Detalhe_Novo = new TF_Consulta_Divergencia_Detalhe_Novo(this);

    ui::Connect(b_baixar, &QToolButton::clicked, this, [this] { b_baixarClick(); });
    ui::Connect(BaixarDivergncias1, &QAction::triggered, this, [this] { b_baixarClick(); });
    ui::Connect(b_reabrir, &QToolButton::clicked, this, [this] { b_reabrirClick(); });
    ui::Connect(ReabrirDivergncias1, &QAction::triggered, this, [this] { b_reabrirClick(); });
    ui::Connect(b_EnviarAnalise, &QToolButton::clicked, this, [this] { b_EnviarAnaliseClick(); });
    ui::Connect(btnProtocolo, &QToolButton::clicked, this, [this] { btnProtocoloClick(); });
    ui::Connect(Protocolo1, &QAction::triggered, this, [this] { btnProtocoloClick(); });
    ui::Connect(pgcConferencia, &ui::PageControl::Change, this, [this] { pgcConferenciaChange(); });

    // The result of findChild is dereferenced at once, so both grids must already exist under
    // these object names. Renaming one in the form means changing it here too.
    for (const char* nome : {"view_Conferencia", "view_DivergenciaCompra"})
        PintaDivergencia(*findChild<ui::DBGrid*>(QLatin1String(nome)));
    // The current row is painted first and returns, so its white text is not overwritten by the
    // red or black of the weight difference. On the other rows only the DIFERENCA_PESO cell is
    // touched, red and bold when DiferencaPesoEmFalta says so.
    view_RecepcaoFisica->SetOnCustomDraw([this](int row, int column, ui::CellStyle& style) {
        if (view_RecepcaoFisica->currentIndex().row() == row) {
            style.background = QColor(0x8A, 0x23, 0x6A);
            style.foreground = Qt::white;
            return;
        }
        if (column != view_RecepcaoFisica->ColumnByField(QStringLiteral("DIFERENCA_PESO")))
            return;
        const bool falta =
            DiferencaPesoEmFalta(view_RecepcaoFisica->Value(row, QStringLiteral("DIFERENCA_PESO")));
        style.foreground = falta ? Qt::red : Qt::black;
        style.bold = falta;
    });
    criaColunasRecepcaoFisica();
    // The components shown are those of the product the master grid is on.
    Q_DivergenciaRecepcaoFisicaDet->OnFilterRecord += [this](db::DataSet& d) {
        // While the master query is closed there is no product to compare with, so each component
        // passes the filter. Reading the master's field without this test would touch a closed
        // dataset.
        return !Q_DivergenciaRecepcaoFisica->Active() ||
               d.FieldByName(QStringLiteral("CODIGO_MATERIAL_PAI")).AsString() ==
                   Q_DivergenciaRecepcaoFisica->FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsString();
    };
    // The filter depends on the master's current row, which the detail query knows nothing about.
    // Switching the filter off and on makes it evaluate its records again for the new product. A
    // closed detail is left alone, which is the case while the master is being opened.
    Q_DivergenciaRecepcaoFisica->AfterScroll += [this](db::DataSet&) {
        if (Q_DivergenciaRecepcaoFisicaDet->Active()) {
            Q_DivergenciaRecepcaoFisicaDet->SetFiltered(false);
            Q_DivergenciaRecepcaoFisicaDet->SetFiltered(true);
        }
    };
}

// Builds both grids from tables of field name, caption, width and format, so a new column is a new
// line in a table. The field names must match the columns returned by the two physical reception
// queries. Everything is read-only because the figures are results of the comparison, not input.
void TF_Nota_Entrada_Detalhe_Novo::criaColunasRecepcaoFisica() {
    struct Coluna {
        const char* campo;
        const char* titulo;
        int largura;
        const char* formato;
    };
    const char* const kPeso = "#,###,###,##0.0000";
    const char* const kQtde = "#,###,###,##0.00";
    // The order of this table is the order on screen, and pieces and kilos do not come in the same
    // order in every band. The product column takes its width from `v_larguracoluna` at this
    // moment, so a later change of that member has no effect on a column already added.
    const std::pair<const char*, std::vector<Coluna>> bandas[] = {
        {"Produto",
         {{"CODIGO_MATERIAL", "Código", 60, ""},
          {"DESCRICAO_MATERIAL", "Produto", v_larguracoluna, ""},
          {"TOLERANCIA_DESC", "Tolerância", 70, ""},
          {"UNIDADE_ENTRADA", "Und", 35, ""}}},
        {"Nota Fiscal", {{"QTDE_NOTA", "Pç", 60, kQtde}, {"PESO_NOTA", "Kg", 80, kPeso}}},
        {"Recepção", {{"QTDE_RECEPCAO", "Pç", 60, kQtde}, {"PESO_RECEPCAO", "Kg", 80, kPeso}}},
        {"Refaturamento", {{"QTDE_REFATURAMENTO", "Pç", 60, kQtde}, {"PESO_REFATURAMENTO", "Kg", 80, kPeso}}},
        {"Ajus.Entrada(-)", {{"AJUSTE_ENTRADA", "Kg", 80, kPeso}, {"AJUSTE_ENTRADA_PC", "Pç", 60, kQtde}}},
        {"Ajus.Saída(+)", {{"AJUSTE_SAIDA", "Kg", 80, kPeso}, {"AJUSTE_SAIDA_PC", "Pç", 60, kQtde}}},
        {"NF Saída", {{"QUANTIDADE_SAIDA", "Pç", 60, kQtde}, {"PESO_SAIDA", "Kg", 80, "#,###,###,##0.000"}}},
        {"NF Compl.", {{"PESO_NF_COMPLEMENTO", "Kg", 80, kPeso}, {"QTDE_NF_COMPLEMENTO", "Pç", 60, kQtde}}},
        {"NF Dev.", {{"PESO_NF_DEVOLUCAO", "Kg", 80, kPeso}, {"QTDE_NF_DEVOLUCAO", "Pç", 60, kQtde}}},
        {"Diferença", {{"DIFERENCA_QTDE", "Pç", 60, kQtde}, {"DIFERENCA_PESO", "Kg", 80, kPeso}}},
    };
    for (const auto& [banda, colunas] : bandas) {
        // AddBand returns the band's index, and the columns added next refer to it through
        // `.band`. The band must therefore be created before its columns.
        const int b = view_RecepcaoFisica->AddBand(QString::fromUtf8(banda));
        for (const Coluna& c : colunas)
            view_RecepcaoFisica->AddColumn({.fieldName = QLatin1String(c.campo),
                                            .caption = QString::fromUtf8(c.titulo),
                                            .width = c.largura,
                                            .displayFormat = QLatin1String(c.formato),
                                            .readOnly = true,
                                            .band = b});
    }
    view_RecepcaoFisica->SetReadOnly(true);
    auto* detalhe = findChild<ui::DBGrid*>(QStringLiteral("view_RecepcaoFisicaDet"));
    const char* const kPesoDet = "#,###,###,##0.000";
    const Coluna componentes[] = {{"CODIGO_MATERIAL", "Produto", 60, ""},
                                  {"DESCRICAO_PRODUTO", "Descrição", 200, ""},
                                  {"UNIDADE", "Und", 35, ""},
                                  {"QTDE_RECEPCAO", "Pç Recepção", 80, kQtde},
                                  {"PESO_RECEPCAO", "Kg Recepção", 90, kPesoDet},
                                  {"QTDE_REFATURAMENTO", "Pç Refat.", 70, "#,###,###,##0"},
                                  {"PESO_REFATURAMENTO", "Kg Refat.", 90, kPesoDet},
                                  {"AJUSTE_ENTRADA", "Ajus.Entrada(-)", 90, kPesoDet},
                                  {"AJUSTE_SAIDA", "Ajus.Saída(+)", 90, kPesoDet},
                                  {"QTDE_COMPLEMENTO", "Pç Compl.", 70, kQtde},
                                  {"PESO_COMPLEMENTO", "Kg Compl.", 90, kPesoDet},
                                  {"QTDE_DEVOLUCAO", "Pç Dev.", 70, kQtde},
                                  {"PESO_DEVOLUCAO", "Kg Dev.", 90, kPesoDet}};
    for (const Coluna& c : componentes)
        detalhe->AddColumn({.fieldName = QLatin1String(c.campo),
                            .caption = QString::fromUtf8(c.titulo),
                            .width = c.largura,
                            .displayFormat = QLatin1String(c.formato),
                            .readOnly = true});
    detalhe->SetReadOnly(true);
}

// Closes both queries before binding the new invoice, then opens the master before the detail,
// because the detail's filter reads the master's current product. Note that the two queries name
// their parameter differently: P_SEQUENCIAL_NOTA_ENTRADA and P_SEQUENCIAL_NOTA.
void TF_Nota_Entrada_Detalhe_Novo::abreRecepcaoFisica() {
    Q_DivergenciaRecepcaoFisica->Close();
    Q_DivergenciaRecepcaoFisicaDet->Close();
    Q_DivergenciaRecepcaoFisica->ParamByName(QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"))
        .SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    Q_DivergenciaRecepcaoFisica->Open();
    Q_DivergenciaRecepcaoFisicaDet->ParamByName(QStringLiteral("P_SEQUENCIAL_NOTA"))
        .SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    // The filter is switched on before opening, so the components of other products do not appear
    // even for a moment.
    Q_DivergenciaRecepcaoFisicaDet->SetFiltered(true);
    Q_DivergenciaRecepcaoFisicaDet->Open();
    // The components' grid is shown only for an invoice with composite items.
    findChild<ui::DBGrid*>(QStringLiteral("view_RecepcaoFisicaDet"))
        ->setVisible(conta(QStringLiteral("SELECT COUNT(*) QTDE FROM XELPA_MAT.ITEM_ENTRADA_COMPOSTO C JOIN "
                                          "XELPA_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = "
                                          "C.SEQUENCIAL_ITEM_ENTRADA WHERE I.SEQUENCIAL_NOTA_ENTRADA = :S"),
                           campo("SEQUENCIAL_NOTA_ENTRADA")) > 0);
    view_RecepcaoFisica->resizeColumnsToContents();
    Q_DivergenciaRecepcaoFisica->First();
}

// --- the check

QString TF_Nota_Entrada_Detalhe_Novo::formaBaixarDivergencia() const {
    // The result is compared as text: '0' means the direct write-off, and any other value sends
    // the invoice through the approval workflow. A NULL setting counts as '0', the same as a
    // company without a row.
    auto q = abreConsulta(QStringLiteral("SELECT NVL(TRIM(FORMA_BAIXAR_DIVERGENCIA), '0') FORMA FROM "
                                         "XELPA_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"),
                          {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    // Without the company's setting the write-off is direct.
    return q->IsEmpty() ? QStringLiteral("0") : q->FieldByName(QStringLiteral("FORMA")).AsString();
}

// The order matters. Pending edits are saved first so the server compares what the user sees; the
// state is decided next; the compensation is calculated on that outcome; and the display comes
// last because it reads the new state. An exception in any step leaves the unit of work, so the
// steps are not committed separately.
void TF_Nota_Entrada_Detalhe_Novo::Verifica_Divergencia() {
    // The check writes the outcome: one unit of work, the caller's when one is open.
    db::UnitOfWork::Run(*cabecalho().Database(), [this](db::UnitOfWork&) {
        gravaPendentes();
        apuraDivergencias();
        if (V_Ressarcimento_Automatico != QLatin1String("N"))
            calculaRessarcimento();
        mostraDivergencias();
    });
}

void TF_Nota_Entrada_Detalhe_Novo::gravaPendentes() {
    db::Query& cab = cabecalho();
    // Pending header changes reach the database before the server compares the invoice.
    if (cab.Modified())
        db::UnitOfWork::Run(*cab.Database(), [&](db::UnitOfWork& unit) { unit.Apply(cab); });
    // The following steps write into the header, which needs an editable dataset. Only Browse is
    // changed: a header already in Insert or Edit keeps its state.
    if (cab.State() == db::DataSetState::Browse)
        cab.Edit();
}

// Decides the invoice's state from the divergences the server has just found and writes it into
// the header dataset. The fields are only set here; this method does not apply them to the
// database.
void TF_Nota_Entrada_Detalhe_Novo::apuraDivergencias() {
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    validaNota(nota);
    // The three functions share one SELECT so that the text of the payables is rebuilt between the
    // switching on and off of replication mode. Their order in the list matters, and the returned
    // columns are not used.
    db::Query obs;
    obs.SQL().SetText(QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode(), "
                                     "xelpa_fin_pkg_titulo_pagar.concatena_itens_obs_titulo(:S), "
                                     "xelpa_pkg_rpl.disable_replication_mode()"));
    obs.ParamByName(QStringLiteral("S")).SetValue(nota);
    obs.ExecSQL();
    // Mandatory and warning divergences still pending decide the state.
    const int obrigatorias = divergencias(nota, "O", false);
    bool aviso = divergencias(nota, "A", false) > 0;
    if (campo("IMPORTADA").toInt() == 1 && !atualizaCustoMedioImportada())
        aviso = true;
    if (cabecalho().State() == db::DataSetState::Browse)
        cabecalho().Edit();
    // The code and its description are set together, so the screen cannot show a description that
    // belongs to another state. New states should go through this helper as well.
    auto poe = [this](const char* situacao, const char* descricao) {
        cabecalho().FieldByName(QStringLiteral("SITUACAO")).SetValue(QLatin1String(situacao));
        cabecalho().FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).SetValue(QString::fromUtf8(descricao));
    };
    // A mandatory divergence outweighs any number of warnings. With 2 mandatory and 3 warnings the
    // state is D; with 0 and 3 it is V; with 0 and 0 it is F, and only this last case asks for the
    // web hooks to be sent.
    if (obrigatorias > 0) {
        poe("D", "DIVERGÊNCIAS");
    } else if (aviso) {
        poe("V", "ADVERTÊNCIAS");
    } else {
        poe("F", "FECHADA");
        EnviaWebHooks = QStringLiteral("S");
    }
}

// The average unit cost of an imported invoice's items is the item area's; until it exists the
// update has nothing to do and does not fail.
bool TF_Nota_Entrada_Detalhe_Novo::atualizaCustoMedioImportada() {
    return true;
}

// May run twice for one check: inside an open unit of work it registers itself for after the
// commit and still updates the buttons below. The second run shows the window. Without a user
// interface it only raises `encontrouDivergencia`, so the caller can find out that something is
// pending.
void TF_Nota_Entrada_Detalhe_Novo::mostraDivergencias() {
    const QString s = situacao();
    const bool pendente = s == QLatin1String("D") || s == QLatin1String("V");
    if (pendente) {
        if (headless()) {
            encontrouDivergencia = true;
        } else if (db::UnitOfWork* unit = db::UnitOfWork::Current(*cabecalho().Database())) {
            // No window waits while the action's transaction holds its locks.
            unit->AfterCommit([this] { mostraDivergencias(); });
        } else {
            // The dialog is created once and reused, so its query still holds the previous
            // invoice. It is closed and bound to the current key before being shown.
            auto& dialogo = *F_Consulta_Divergencia_Detalhe_Novo;
            dialogo.Q_Compra->Close();
            dialogo.Q_Compra->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(chaveDaNota());
            dialogo.Q_Compra->Open();
            ui::ShowModal(&dialogo);
        }
    }
    if (Q_Compra->Active())
        reabreDaNota(*Q_Compra);
    // Only warnings can be written off, hence the V. An enabled `b_reabrir` means a workflow
    // request is pending, and a second write-off must not be started on top of it.
    b_baixar->setEnabled(s == QLatin1String("V") && !b_reabrir->isEnabled());
    BaixarDivergncias1->setEnabled(s == QLatin1String("V"));
    ReabrirDivergncias1->setEnabled(false);
}

// --- write-off

QString TF_Nota_Entrada_Detalhe_Novo::confirmaUsuarioBaixa() {
    // A company without a parameter row, or with a value other than 1, needs no confirmation.
    auto permite =
        abreConsulta(QStringLiteral("SELECT NVL(PERMITE_BAIXAR_DIVERGENCIA_NE, 0) PERMITE FROM "
                                    "XELPA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :EMPRESA"),
                     {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    if (permite->IsEmpty() || permite->FieldByName(QStringLiteral("PERMITE")).AsInteger() != 1)
        return {};
    TF_Login_Confirmacao login(this);
    // The global points to a dialog on this function's stack. The guard clears it on every way
    // out, including an abort, so no dangling pointer remains.
    F_Login_Confirmacao = &login;
    struct Libera {
        ~Libera() { F_Login_Confirmacao = nullptr; }
    } libera;
    ui::ShowModal(&login);
    if (!login.conectou || login.current_user.isEmpty())
        ui::Abort();
    // The user proved by the password is the one allowed, recorded and audited.
    const QString usuario = login.current_user.trimmed().toUpper();
    Q_PermissaoBaixarDivergencias->Close();
    Q_PermissaoBaixarDivergencias->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        .SetValue(campo("CODIGO_EMPRESA"));
    Q_PermissaoBaixarDivergencias->ParamByName(QStringLiteral("USUARIO")).SetValue(usuario);
    Q_PermissaoBaixarDivergencias->Open();
    if (Q_PermissaoBaixarDivergencias->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO! Usuário sem permissão para Baixar Divergência!\nVerifique em "
                                      "Parâmetros de Materiais, aba Compras, sub-aba Usuários!"),
                       ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    return usuario;
}

// Returns false when the dialog is not confirmed, leaving `texto` untouched, so callers must test
// the result before using the text. The global pointer is cleared by the guard, as for the login.
bool TF_Nota_Entrada_Detalhe_Novo::justificativa(QString& texto) {
    TF_Consulta_Divergencia_Baixar dialogo(this);
    F_Consulta_Divergencia_Baixar = &dialogo;
    struct Libera {
        ~Libera() { F_Consulta_Divergencia_Baixar = nullptr; }
    } libera;
    if (ui::ShowModal(&dialogo) != ui::mrOk)
        return false;
    texto = dialogo.Memo1->toPlainText();
    return true;
}

// Entry point of both write-off routes. Physical reception divergences and the user's permission
// are checked before the route is chosen, so neither route can skip them. The web hooks flag
// starts at N and becomes S only when the direct route closes the invoice.
void TF_Nota_Entrada_Detalhe_Novo::b_baixarClick() {
    EnviaWebHooks = QStringLiteral("N");
    reabreDaNota(*Q_Divergencias);
    // Q_Divergencias holds only rows of type RF, the physical reception ones. They block the
    // write-off just when the stock control version is 2.
    if (!Q_Divergencias->IsEmpty() && config("VERSAO_CONTROLE_ESTOQUE").toInt() == 2) {
        ui::MessageDlg(QStringLiteral("Não é possível baixar divergências do tipo Recepção Física."),
                       ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    const QString confirmado = confirmaUsuarioBaixa();
    // The workflow route only records a request and refreshes the screen. The invoice is not
    // closed here, so the method returns before the direct write-off below.
    if (formaBaixarDivergencia() != QLatin1String("0")) {
        verificaAdvertencia(confirmado);
        verificaWorkflow();
        return;
    }
    verificaAdvertenciaObrigatoria();
    QString texto;
    if (justificativa(texto)) {
        // User and time come from the database, so the record does not depend on the workstation's
        // clock. localtimestamp(0) carries no fractions of a second. The confirmed user, when
        // there is one, takes precedence over the session's.
        auto agora =
            abreConsulta(QStringLiteral("SELECT upper(session_user) USUARIO, localtimestamp(0) DATA"), {});
        const QString usuario =
            confirmado.isEmpty() ? agora->FieldByName(QStringLiteral("USUARIO")).AsString() : confirmado;
        if (cabecalho().State() == db::DataSetState::Browse)
            cabecalho().Edit();
        cabecalho().FieldByName(QStringLiteral("USUARIO_BAIXA_DIVERGENCIA")).SetValue(usuario);
        cabecalho()
            .FieldByName(QStringLiteral("DATA_BAIXA_DIVERGENCIA"))
            .SetValue(agora->FieldByName(QStringLiteral("DATA")).Value());
        cabecalho().FieldByName(QStringLiteral("JUSTIFICATIVA_BAIXA_DIVERGEN")).SetValue(texto);
        cabecalho().FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).SetValue(QStringLiteral("FECHADA"));
        cabecalho().FieldByName(QStringLiteral("SITUACAO")).SetValue(QStringLiteral("F"));
        EnviaWebHooks = QStringLiteral("S");
        Tipo_Operacao = QStringLiteral("I");
        if (V_Ressarcimento_Automatico != QLatin1String("N"))
            calculaRessarcimento();
        Grava();
        cabecalho().Edit();
    }
    // Reached also when the justification is cancelled. The screen is then set by the unchanged
    // state: V stays open for editing, while F, C and R lock it.
    const QString s = situacao();
    ativaDesativaTela(s != QLatin1String("F") && s != QLatin1String("C") && s != QLatin1String("R"));
}

void TF_Nota_Entrada_Detalhe_Novo::verificaAdvertenciaObrigatoria() {
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    validaNota(nota);
    // The rule the close uses: only divergences still pending block.
    if (divergencias(nota, "O", false) > 0) {
        ui::MessageDlg(QStringLiteral("É necessário resolver todas as divergências do tipo ") +
                           kAspasObrigatorio,
                       ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::verificaAdvertencia() {
    verificaAdvertencia(QString());
}

// Registers a pending approval request for the invoice's warnings. It aborts while mandatory
// divergences are open, and returns quietly when there are no warnings or the justification is
// cancelled; in both quiet cases nothing is written.
void TF_Nota_Entrada_Detalhe_Novo::verificaAdvertencia(const QString& confirmado) {
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    validaNota(nota);
    if (divergencias(nota, "O", false) > 0) {
        ui::MessageDlg(QStringLiteral("Para baixar divergências pelo workflow é necessário resolver todas as "
                                      "divergências do tipo ") +
                           kAspasObrigatorio,
                       ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
    // Resolved warnings count here too, unlike in the test above. An invoice whose warnings are
    // all resolved still goes on to the justification and the request.
    if (divergencias(nota, "A", true) == 0)
        return;
    QString texto;
    if (!justificativa(texto))
        return;
    // The request and the header's justification are saved in one unit of work, so that a failure
    // in Grava also undoes the INSERT. The request starts with 'P', and a NULL user is replaced by
    // the session's user.
    db::UnitOfWork::Run(*cabecalho().Database(), [&](db::UnitOfWork&) {
        if (cabecalho().State() == db::DataSetState::Browse)
            cabecalho().Edit();
        cabecalho().FieldByName(QStringLiteral("JUSTIFICATIVA_BAIXA_DIVERGEN")).SetValue(texto);
        db::Query w;
        w.SQL().SetText(QStringLiteral(R"(
INSERT INTO XELPA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW (ID_APROVACAO_DIVERG_WORKFLOW, SEQUENCIAL_NOTA_ENTRADA, DATA,
                                                     USUARIO, SITUACAO)
VALUES (nextval('xelpa_mat.sq_aprovacao_diverg_workflow'), :S, localtimestamp(0),
        COALESCE(:USUARIO, upper(session_user)), 'P'))"));
        w.ParamByName(QStringLiteral("S")).SetValue(nota);
        w.ParamByName(QStringLiteral("USUARIO")).SetValue(confirmado);
        w.ExecSQL();
        Grava();
    });
    cabecalho().Edit();
}

// Brings the panels, buttons and fields in line with the company's write-off setting and the
// invoice's latest request. It writes nothing to the database, so it can be called again whenever
// either may have changed.
void TF_Nota_Entrada_Detalhe_Novo::verificaWorkflow() {
    auto* painelBaixa = findChild<QWidget*>(QStringLiteral("Panel36"));
    auto* painelWorkflow = findChild<QWidget*>(QStringLiteral("pnlWorkflow"));
    if (formaBaixarDivergencia() == QLatin1String("0")) {
        b_reabrir->setEnabled(false);
        b_reabrir->setVisible(false);
        ReabrirDivergncias1->setEnabled(false);
        painelBaixa->setVisible(true);
        painelWorkflow->setVisible(false);
        return;
    }
    b_reabrir->setVisible(true);
    painelBaixa->setVisible(false);
    painelWorkflow->setVisible(true);
    reabreDaNota(*qryWorkflow);
    // The button's caption serves as the state of the screen: only while it offers to close the
    // invoice does the request decide the controls. A change to that caption must be repeated
    // here, including the ampersand.
    if (b_conferir_nota->text() != QLatin1String("&Fechar Nota")) {
        b_reabrir->setEnabled(false);
        return;
    }
    const QString workflow =
        qryWorkflow->IsEmpty()
            ? QString()
            : qryWorkflow->FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).AsString().trimmed();
    // An approved request leaves the controls exactly as they were.
    if (workflow == QLatin1String("Aprovado"))
        return;
    if (workflow == QLatin1String("Pendente") || workflow == QLatin1String("Vistado")) {
        // Locked while the approval is pending: only new, save, leave and the re-check remain.
        FecharNota1->setEnabled(false);
        BaixarDivergncias1->setEnabled(false);
        ReabrirDivergncias1->setEnabled(true);
        // The casts also match derived classes, and findChildren descends into every panel and
        // tab, so fields added to the form later are locked without being listed here.
        for (QWidget* w : findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                qobject_cast<ui::DBRadioGroup*>(w) || qobject_cast<ui::DBDateEdit*>(w))
                w->setEnabled(false);
        }
        for (QToolButton* b : findChildren<QToolButton*>())
            b->setEnabled(b == B_Novo || b == B_Grava || b == B_Sair || b == b_reabrir);
        return;
    }
    // No request, or a rejected one: the invoice is free for changes again. An invoice awaiting
    // analysis keeps the lock of the analysis.
    FecharNota1->setEnabled(true);
    BaixarDivergncias1->setEnabled(true);
    ReabrirDivergncias1->setEnabled(false);
    if (situacao() != QLatin1String("O")) {
        ativaDesativaTela(true);
        // Date fields open only for an invoice that is still being inserted. These exceptions must
        // come after ativaDesativaTela(true), which would otherwise enable the fields again.
        const bool inserindo = cabecalho().State() == db::DataSetState::Insert;
        for (QWidget* w :
             std::initializer_list<QWidget*>{DBEdit4, DBEdit25, DBEdit30, DBEdit32, DBEdit2, DBEdit3})
            w->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{DBDateEdit1, dbDataEmissao})
            w->setEnabled(inserindo);
        // State D enables the button even during insertion, while V needs a header that is no
        // longer in Insert. A click in state D still meets the check for mandatory divergences.
        b_baixar->setEnabled(situacao() == QLatin1String("D") ||
                             (situacao() == QLatin1String("V") && !inserindo));
    }
    b_reabrir->setEnabled(false);
    exibeConsultaChaveAcesso();
}

// The divergences are checked again on the server first, then the request is read again. The
// screen is released only if that request is no longer pending.
void TF_Nota_Entrada_Detalhe_Novo::b_reabrirClick() {
    validaNota(campo("SEQUENCIAL_NOTA_ENTRADA"));
    verificaWorkflow();
}

// --- analysis of purchase divergences

void TF_Nota_Entrada_Detalhe_Novo::recarregaNota() {
    // The key is taken before Cancel and the reopening, since either may change the current
    // record, and it is needed at the end to find the invoice again.
    const QVariant chave = campo("SEQUENCIAL_NOTA_ENTRADA");
    db::Query& cab = cabecalho();
    // Unsaved edits are discarded here. Callers must save what they want to keep before reloading.
    if (cab.State() == db::DataSetState::Edit || cab.State() == db::DataSetState::Insert)
        cab.Cancel();
    cab.DisableControls();
    // Restores the controls even if the reopening throws; otherwise the form would stay frozen on
    // old data.
    struct Reativa {
        db::DataSet& d;
        ~Reativa() { d.EnableControls(); }
    } reativa{cab};
    ReabreMantendoPosicao(cab, QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    cab.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), chave);
}

// Sends the invoice to analysis or takes it back, depending on the button's caption. The caption
// must therefore match the invoice's state, which pgcConferenciaChange and the end of this method
// see to.
void TF_Nota_Entrada_Detalhe_Novo::b_EnviarAnaliseClick() {
    const bool enviar = b_EnviarAnalise->text() == QStringLiteral("Enviar para Análise");
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    if (enviar) {
        if (ui::MessageDlg(
                QStringLiteral("Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?"),
                ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            ui::Abort();
    } else {
        if (ui::MessageDlg(QStringLiteral("Deseja \"desfazer\" o envio das divergências da Nota Fiscal de "
                                          "Entrada para Análise?"),
                           ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            ui::Abort();
        // Undoing is allowed only while every divergence of the invoice is still 'P'. NVL turns a
        // NULL situation into a blank, so it counts as different from 'P' and blocks the undo as
        // well.
        if (conta(QStringLiteral("SELECT COUNT(*) QTDE FROM XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE "
                                 "SEQUENCIAL_NOTA_ENTRADA = :S AND NVL(SITUACAO, ' ') <> 'P'"),
                  nota) > 0) {
            ui::MessageDlg(
                QStringLiteral("É necessário desfazer a Resolução no Console de Divergências Compras "
                               "Suprimentos antes de Desfazer o Envio!"),
                ui::mtError, ui::mbOK);
            ui::Abort();
        }
    }
    db::Query u;
    // The previous state is kept in the row itself. An invoice in V becomes O with V saved;
    // undoing puts V back and clears the saved value. Both assignments read the values from before
    // the UPDATE, so their order in the SET does not matter.
    u.SQL().SetText(
        enviar ? QStringLiteral("UPDATE XELPA_MAT.NOTA_ENTRADA SET SITUACAO_ANTERIOR = SITUACAO, "
                                "SITUACAO = 'O' WHERE SEQUENCIAL_NOTA_ENTRADA = :ID_NOTA_ENTRADA")
               : QStringLiteral("UPDATE XELPA_MAT.NOTA_ENTRADA SET SITUACAO = SITUACAO_ANTERIOR, "
                                "SITUACAO_ANTERIOR = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = :ID_NOTA_ENTRADA"));
    u.ParamByName(QStringLiteral("ID_NOTA_ENTRADA")).SetValue(nota);
    db::UnitOfWork::Run(*u.Database(), [&](db::UnitOfWork&) { u.ExecSQL(); });
    b_EnviarAnalise->setText(enviar ? QStringLiteral("Desfazer Envio")
                                    : QStringLiteral("Enviar para Análise"));
    // The UPDATE went around the header dataset, which still holds the old state. It is reloaded
    // before the screen is locked or released, so that what is shown matches the database.
    recarregaNota();
    liberaTelaAnalise(!enviar);
    ativaDesativaTela(!enviar);
    // verificaWorkflow compares this caption, so the button and its menu entry are put back to the
    // closing text after the screen has been switched.
    b_conferir_nota->setText(QStringLiteral("&Fechar Nota"));
    FecharNota1->setText(QStringLiteral("Fechar Nota"));
}

// --- the conference tab

void TF_Nota_Entrada_Detalhe_Novo::pgcConferenciaChange() {
    // Q_Compra serves more than one sub-tab. The filter is removed first and put back only for the
    // purchase divergences, so the other tabs do not inherit it.
    Q_Compra->SetFiltered(false);
    QWidget* ativa = pgcConferencia->ActivePage();
    // The parameter query belongs to the list form and may be closed, so it is tested before its
    // field is read. A closed query counts as a company without the console.
    const bool console =
        m_lista.Q_NotaEntradaParametro->Active() &&
        m_lista.Q_NotaEntradaParametro->FieldValues(QStringLiteral("UTILIZA_CONSOLE_DIVERGENCIA")).toInt() ==
            1;
    if (ativa && ativa->objectName() == QLatin1String("tbsDivergenciaCompra")) {
        Q_Compra->SetFiltered(true);
        b_EnviarAnalise->setEnabled(true);
    }
    // Without the console the filter and the enabled button above are all that is needed. The
    // reloading below applies only to companies that use it.
    if (!console || !ativa)
        return;
    const QString nome = ativa->objectName();
    if (nome == QLatin1String("tbsDivergenciaNota")) {
        reabreDaNota(*Q_Compra);
    } else if (nome == QLatin1String("tbsDivergenciaCompra")) {
        reabreDaNota(*Q_DivergenciaCompra);
        // Overrides the enabling above: with no purchase divergences there is nothing to send. The
        // caption is derived from the state because b_EnviarAnaliseClick reads it to choose the
        // direction, so state O must show the undo text.
        b_EnviarAnalise->setEnabled(!Q_DivergenciaCompra->IsEmpty());
        b_EnviarAnalise->setText(situacao() == QLatin1String("O") ? QStringLiteral("Desfazer Envio")
                                                                  : QStringLiteral("Enviar para Análise"));
    } else if (nome == QLatin1String("tbsDivergenciaResolvida")) {
        reabreDaNota(*Q_ItensOcorencias);
    }
}

} // namespace xelpa
