// Divergences of an invoice: the check that turns them into the invoice's state, the write-off of
// warnings (directly with a justification, or through the approval workflow), the sending of
// purchase divergences to analysis, and the conference tab's sub-tabs and colours.
#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_Login_Confirmacao.h"
#include "framework/U_XELPA.h"
#include "inbound_invoice/FechamentoNota.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "inbound_invoice/U_Consulta_Divergencia_Baixar.h"
#include "inbound_invoice/U_Consulta_Divergencia_Detalhe_Novo.h"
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
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace xelpa {

namespace {

// The SQL must take its key as :S and alias its result QTDE. A COUNT(*) without GROUP BY yields
// exactly one row even when nothing matches, so no empty check is needed before reading it.
int conta(const QString& sql, const QVariant& nota) {
    return AbreConsulta(sql, {{QStringLiteral("S"), nota}})->FieldByName(QStringLiteral("QTDE")).AsInteger();
}

// Columns fitted to their content may leave a band narrower than its caption: the band's last
// visible column takes what is missing.
void alargaBandas(ui::DBGrid& grade) {
    // The captions are measured with the horizontal header's font, so the widths follow the font
    // the grid really uses.
    const QFontMetrics metrica = grade.horizontalHeader()->fontMetrics();
    for (int b = 0; b < int(grade.Bands().size()); ++b) {
        int largura = 0;
        int ultima = -1;
        // Hidden columns take no room, so they neither count towards the band's width nor can they
        // be the column that is widened.
        for (int c = 0; c < grade.ColumnCount(); ++c)
            if (grade.Column(c).band == b && !grade.isColumnHidden(c)) {
                largura += grade.columnWidth(c);
                ultima = c;
            }
        // For example, a caption 92 pixels wide needs 100 with the margin; if the band's visible
        // columns add up to 75, the last one grows by 25.
        const int precisa = metrica.horizontalAdvance(grade.Bands()[size_t(b)].caption) + 8;
        // A band whose columns are all hidden leaves ultima at -1 and is skipped, as there is no
        // column to widen.
        if (ultima >= 0 && largura < precisa)
            grade.setColumnWidth(ultima, grade.columnWidth(ultima) + precisa - largura);
    }
}

// Shows or hides the band of a field's column with its columns.
void mostraBanda(ui::DBGrid& grade, const char* campo, bool visivel) {
    // The field must be among the grid's columns, because the index found for it is used directly
    // to reach its band.
    grade.SetBandVisible(grade.Column(grade.ColumnByField(QLatin1String(campo))).band, visivel);
}

} // namespace

// Builds the conference tab's helpers and connects its events; the data is opened later, by
// abreRecepcaoFisica and pgcConferenciaChange. It is meant to run once per form, since the dataset
// handlers are added with += and a second call would register them again.
void TF_Nota_Entrada_Detalhe_Novo::criaConferencia() {
    // Only created here: confirmaUsuarioBaixa binds the company and the user and opens it at each
    // confirmation. An empty result means that the user has no permission row for that company.
    Q_PermissaoBaixarDivergencias =
        ConsultaDaTela(this, "Q_PermissaoBaixarDivergencias", nullptr, QStringLiteral(R"(
SELECT U.* FROM XELPA_MAT.PARAMETRO_MATERIAIS_USUARIO_CP U
 WHERE U.CODIGO_EMPRESA = :CODIGO_EMPRESA AND U.USUARIO = TRIM(UPPER(:USUARIO)))"));
    criaProtocolo();

    // One dialog is kept for the life of the form and shown again by mostraDivergencias, which
    // reloads its query each time.
    F_Consulta_Divergencia_Detalhe_Novo = new TF_Consulta_Divergencia_Detalhe_Novo(this);

    // Buttons and their menu actions lead to the same handler, so a rule placed in the handler
    // holds for both ways in.
    ui::Connect(b_baixar, &QToolButton::clicked, this, [this] { b_baixarClick(); });
    ui::Connect(BaixarDivergncias1, &QAction::triggered, this, [this] { b_baixarClick(); });
    ui::Connect(b_reabrir, &QToolButton::clicked, this, [this] { b_reabrirClick(); });
    ui::Connect(ReabrirDivergncias1, &QAction::triggered, this, [this] { b_reabrirClick(); });
    ui::Connect(b_EnviarAnalise, &QToolButton::clicked, this, [this] { b_EnviarAnaliseClick(); });
    ui::Connect(btnProtocolo, &QToolButton::clicked, this, [this] { btnProtocoloClick(); });
    ui::Connect(Protocolo1, &QAction::triggered, this, [this] { btnProtocoloClick(); });
    ui::Connect(pgcConferencia, &ui::PageControl::Change, this, [this] { pgcConferenciaChange(); });

    for (ui::DBGrid* grade : {view_Conferencia, view_DivergenciaCompra})
        PintaDivergencia(*grade);
    // This grid has its own painter instead of PintaDivergencia: the current row is coloured as a
    // whole, and elsewhere only the weight difference can stand out.
    view_RecepcaoFisica->SetOnCustomDraw([this](int row, int column, ui::CellStyle& style) {
        // The current row comes first and returns, so its white text is not replaced by the red or
        // black of the difference cell.
        if (view_RecepcaoFisica->currentIndex().row() == row) {
            style.background = QColor(0x8A, 0x23, 0x6A);
            style.foreground = Qt::white;
            return;
        }
        if (column != view_RecepcaoFisica->ColumnByField(QStringLiteral("DIFERENCA_PESO")))
            return;
        // The value alone decides the colour through DiferencaPesoEmFalta: a shortage is red and
        // bold, anything else is plain black.
        const bool falta =
            DiferencaPesoEmFalta(view_RecepcaoFisica->Value(row, QStringLiteral("DIFERENCA_PESO")));
        style.foreground = falta ? Qt::red : Qt::black;
        style.bold = falta;
    });
    // The columns must exist before abreRecepcaoFisica runs, because it looks them up by field
    // name to show or hide their bands.
    criaColunasRecepcaoFisica();
    // On the purchase sub-tab the note's divergences show those still pending.
    Q_Compra->OnFilterRecord += [](db::DataSet& d) {
        return d.FieldByName(QStringLiteral("SITUACAO")).AsString() == QLatin1String("P");
    };
    // The components shown are those of the product the master grid is on.
    Q_DivergenciaRecepcaoFisicaDet->OnFilterRecord += [this](db::DataSet& d) {
        // While the master query is closed there is no current product to compare with, so every
        // component passes.
        return !Q_DivergenciaRecepcaoFisica->Active() ||
               d.FieldByName(QStringLiteral("CODIGO_MATERIAL_PAI")).AsString() ==
                   Q_DivergenciaRecepcaoFisica->FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsString();
    };
    // The filter depends on the master's current row, which the detail dataset knows nothing
    // about. Switching the filter off and on makes it evaluate its rows again for the new product.
    // The Active test matters because abreRecepcaoFisica opens the master while the detail is
    // still closed.
    Q_DivergenciaRecepcaoFisica->AfterScroll += [this](db::DataSet&) {
        if (Q_DivergenciaRecepcaoFisicaDet->Active()) {
            Q_DivergenciaRecepcaoFisicaDet->SetFiltered(false);
            Q_DivergenciaRecepcaoFisicaDet->SetFiltered(true);
        }
    };
}

// Defines the two physical receipt grids: the master with one band per source of quantity, the
// detail without bands. The field names here are also the keys used by the painter and by
// abreRecepcaoFisica, so renaming one means changing it there too.
void TF_Nota_Entrada_Detalhe_Novo::criaColunasRecepcaoFisica() {
    const char* const kPeso = "#,###,###,##0.0000";
    const char* const kQtde = "#,###,###,##0.00";
    ColunasGrade(*view_RecepcaoFisica, "Produto",
                 {{"CODIGO_MATERIAL", "Código", 60},
                  {"DESCRICAO_MATERIAL", "Produto", v_larguracoluna},
                  {"TOLERANCIA_DESC", "Tolerância", 70},
                  {"UNIDADE_ENTRADA", "Und", 35}});
    ColunasGrade(*view_RecepcaoFisica, "Nota Fiscal",
                 {{"QTDE_NOTA", "Pç", 60, kQtde}, {"PESO_NOTA", "Kg", 80, kPeso}});
    ColunasGrade(*view_RecepcaoFisica, "Recepção",
                 {{"QTDE_RECEPCAO", "Pç", 60, kQtde}, {"PESO_RECEPCAO", "Kg", 80, kPeso}});
    ColunasGrade(*view_RecepcaoFisica, "Refaturamento",
                 {{"QTDE_REFATURAMENTO", "Pç", 60, kQtde}, {"PESO_REFATURAMENTO", "Kg", 80, kPeso}});
    // In the two adjustment bands the plain field holds the weight and the one ending in _PC holds
    // the pieces, unlike the other bands, whose names begin with QTDE, QUANTIDADE or PESO.
    ColunasGrade(*view_RecepcaoFisica, "Ajus.Entrada(-)",
                 {{"AJUSTE_ENTRADA", "Kg", 80, kPeso}, {"AJUSTE_ENTRADA_PC", "Pç", 60, kQtde}});
    ColunasGrade(*view_RecepcaoFisica, "Ajus.Saída(+)",
                 {{"AJUSTE_SAIDA", "Kg", 80, kPeso}, {"AJUSTE_SAIDA_PC", "Pç", 60, kQtde}});
    ColunasGrade(*view_RecepcaoFisica, "NF Saída",
                 {{"QUANTIDADE_SAIDA", "Pç", 60, kQtde}, {"PESO_SAIDA", "Kg", 80, "#,###,###,##0.000"}});
    ColunasGrade(*view_RecepcaoFisica, "NF Compl.",
                 {{"PESO_NF_COMPLEMENTO", "Kg", 80, kPeso}, {"QTDE_NF_COMPLEMENTO", "Pç", 60, kQtde}});
    ColunasGrade(*view_RecepcaoFisica, "NF Dev.",
                 {{"PESO_NF_DEVOLUCAO", "Kg", 80, kPeso}, {"QTDE_NF_DEVOLUCAO", "Pç", 60, kQtde}});
    ColunasGrade(*view_RecepcaoFisica, "Diferença",
                 {{"DIFERENCA_QTDE", "Pç", 60, kQtde}, {"DIFERENCA_PESO", "Kg", 80, kPeso}});
    view_RecepcaoFisica->SetReadOnly(true);
    // The detail shows weights with three decimals, while most of the master's weights have four.
    const char* const kPesoDet = "#,###,###,##0.000";
    ColunasGrade(*view_RecepcaoFisicaDet, {{"CODIGO_MATERIAL", "Produto", 60},
                                           {"DESCRICAO_PRODUTO", "Descrição", 200},
                                           {"UNIDADE", "Und", 35},
                                           {"QTDE_RECEPCAO", "Pç Recepção", 80, kQtde},
                                           {"PESO_RECEPCAO", "Kg Recepção", 90, kPesoDet},
                                           {"QTDE_REFATURAMENTO", "Pç Refat.", 70, "#,###,###,##0"},
                                           {"PESO_REFATURAMENTO", "Kg Refat.", 90, kPesoDet},
                                           {"AJUSTE_ENTRADA", "Ajus.Entrada(-)", 90, kPesoDet},
                                           {"AJUSTE_SAIDA", "Ajus.Saída(+)", 90, kPesoDet},
                                           {"QTDE_COMPLEMENTO", "Pç Compl.", 70, kQtde},
                                           {"PESO_COMPLEMENTO", "Kg Compl.", 90, kPesoDet},
                                           {"QTDE_DEVOLUCAO", "Pç Dev.", 70, kQtde},
                                           {"PESO_DEVOLUCAO", "Kg Dev.", 90, kPesoDet}});
    view_RecepcaoFisicaDet->SetReadOnly(true);
}

// Loads both receipt grids for the current invoice and then fits the master's bands to the kind of
// invoice. The master opens before the detail, so that the detail's filter already finds a current
// product to compare with.
void TF_Nota_Entrada_Detalhe_Novo::abreRecepcaoFisica() {
    Q_DivergenciaRecepcaoFisica->Close();
    Q_DivergenciaRecepcaoFisicaDet->Close();
    Q_DivergenciaRecepcaoFisica->ParamByName(QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"))
        .SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    Q_DivergenciaRecepcaoFisica->Open();
    // The detail's parameter has a different name from the master's, though both receive the same
    // invoice key.
    Q_DivergenciaRecepcaoFisicaDet->ParamByName(QStringLiteral("P_SEQUENCIAL_NOTA"))
        .SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    Q_DivergenciaRecepcaoFisicaDet->SetFiltered(true);
    Q_DivergenciaRecepcaoFisicaDet->Open();
    // The components' grid is shown only for an invoice with composite items.
    view_RecepcaoFisicaDet->setVisible(
        conta(QStringLiteral("SELECT COUNT(*) QTDE FROM XELPA_MAT.ITEM_ENTRADA_COMPOSTO C JOIN "
                             "XELPA_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = "
                             "C.SEQUENCIAL_ITEM_ENTRADA WHERE I.SEQUENCIAL_NOTA_ENTRADA = :S"),
              campo("SEQUENCIAL_NOTA_ENTRADA")) > 0);
    // A sales return with its occurrence report is conferred against the outbound invoice, without
    // tolerance; any other invoice against its complements and returns.
    ui::DBGrid& grade = *view_RecepcaoFisica;
    // This one flag drives the whole layout: with 1 the outbound band is shown and the tolerance,
    // complement and return columns are hidden; with any other value it is the reverse.
    const bool retorno = solicita_boletim_ocorrencia == 1;
    // A column's visibility applies every column again: the bands come after it.
    const int tolerancia = grade.ColumnByField(QStringLiteral("TOLERANCIA_DESC"));
    grade.SetColumnVisible(tolerancia, !retorno);
    mostraBanda(grade, "QUANTIDADE_SAIDA", retorno);
    mostraBanda(grade, "QTDE_NF_COMPLEMENTO", !retorno);
    mostraBanda(grade, "QTDE_NF_DEVOLUCAO", !retorno);
    // Fitting comes after the visibility changes and before the two manual widenings below, which
    // it would otherwise overwrite.
    grade.resizeColumnsToContents();
    if (retorno) {
        const int produto = grade.ColumnByField(QStringLiteral("DESCRICAO_MATERIAL"));
        // The product column takes over the room of the hidden tolerance column. Qt reports a
        // width of 0 for a hidden column, so the width is taken from the column's definition: with
        // 70 there, a product column fitted at 210 becomes 280.
        grade.setColumnWidth(produto, grade.columnWidth(produto) + grade.Column(tolerancia).width);
    }
    alargaBandas(grade);
    Q_DivergenciaRecepcaoFisica->First();
}

// --- the check (the rules are FechamentoNota's; the editor is its screen adapter)

void TF_Nota_Entrada_Detalhe_Novo::Verifica_Divergencia() {
    // Runs the rules on a snapshot of the screen and applies their result to it. Outside a
    // transaction the divergence dialog is closed by the user before the controls are updated;
    // inside one, the dialog waits for the commit and the controls are updated first.
    const ContextoFechamento contexto = contextoFechamento();
    ResultadoFechamento r;
    naTela([&] { r = fechamento().VerificaDivergencias(contexto); });
    // The flag is only raised here, never lowered, so an earlier "S" survives a check that does
    // not ask for it. b_baixarClick sets it back to "N" before a write-off.
    if (r.enviaWebHooks == QLatin1String("S"))
        EnviaWebHooks = QStringLiteral("S");
    mostraDivergencias(r.divergenciasPendentes);
    aplicaControles(r);
}

// Shows the pending divergences, if there are any, and refreshes the form's own list in either
// case.
void TF_Nota_Entrada_Detalhe_Novo::mostraDivergencias(bool pendentes) {
    if (pendentes) {
        // With a transaction open the method hands itself to AfterCommit and goes on to the
        // refresh below; the later call is the one that shows the dialog.
        if (db::UnitOfWork* unit = db::UnitOfWork::Current(*cabecalho().Database())) {
            // No window waits while the action's transaction holds its locks.
            unit->AfterCommit([this] { mostraDivergencias(true); });
        } else {
            // The dialog has its own Q_Compra, separate from the form's query of the same name, so
            // it needs its own key and reopening.
            auto& dialogo = *F_Consulta_Divergencia_Detalhe_Novo;
            dialogo.Q_Compra->Close();
            dialogo.Q_Compra->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
                .SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
            dialogo.Q_Compra->Open();
            ui::ShowModal(&dialogo);
        }
    }
    // A list that was never opened stays closed; it is loaded when its sub-tab is chosen.
    if (Q_Compra->Active())
        reabreDaNota(*Q_Compra);
}

// --- write-off

QString TF_Nota_Entrada_Detalhe_Novo::confirmaUsuarioBaixa() {
    // Returns the confirmed user in upper case, or an empty string when the company does not ask
    // for confirmation. A cancelled login or a user without permission does not return at all:
    // Abort ends the whole write-off.
    auto permite =
        AbreConsulta(QStringLiteral("SELECT NVL(PERMITE_BAIXAR_DIVERGENCIA_NE, 0) PERMITE FROM "
                                    "XELPA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :EMPRESA"),
                     {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    // A missing parameter row counts the same as a null or 0: no confirmation is asked.
    if (permite->IsEmpty() || permite->FieldByName(QStringLiteral("PERMITE")).AsInteger() != 1)
        return {};
    TF_Login_Confirmacao login(this);
    F_Login_Confirmacao = &login;
    // Clears the global pointer on every way out, including Abort. Being declared after the
    // dialog, it is destroyed first, so the pointer never outlives the object it refers to.
    struct Libera {
        ~Libera() { F_Login_Confirmacao = nullptr; }
    } libera;
    ui::ShowModal(&login);
    if (!login.conectou || login.current_user.isEmpty())
        ui::Abort();
    // The user proved by the password is the one allowed, recorded and audited.
    const QString usuario = login.current_user.trimmed().toUpper();
    // Closed before binding, so that the permission is read again for this user and not left over
    // from an earlier confirmation.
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

// Returns false when the dialog is not confirmed, leaving texto untouched, so callers must test
// the result before using the text. The content of the memo is not checked here.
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

// Writes off the divergences in the way the company is set up for. The order matters to the user:
// the physical receipt is checked first, then the password is asked for, and the justification
// comes last.
void TF_Nota_Entrada_Detalhe_Novo::b_baixarClick() {
    EnviaWebHooks = QStringLiteral("N");
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    naTela([&] { fechamento().VerificaBaixaRecepcaoFisica(nota); });
    const QString confirmado = confirmaUsuarioBaixa();
    // "0" means direct write-off; any other value goes through the approval workflow, which sets
    // the controls itself and so returns before the direct path's locking below.
    if (fonteFechamento().FormaBaixarDivergencia(campo("CODIGO_EMPRESA")) != QLatin1String("0")) {
        verificaAdvertencia(confirmado);
        verificaWorkflow();
        return;
    }
    verificaAdvertenciaObrigatoria();
    QString texto;
    // Cancelling the justification skips the write-off, but the controls below are still brought
    // in line with the invoice's state.
    if (justificativa(texto)) {
        const ContextoFechamento contexto = contextoFechamento();
        ResultadoFechamento r;
        naTela([&] { r = fechamento().BaixaDireta(contexto, confirmado, texto); });
        cabecalho().Edit();
    }
    // The state is read only now, because the write-off may have changed it. F, C and R lock the
    // screen; with D, for instance, it stays open for changes.
    const QString situacaoAtual = situacao();
    ativaDesativaTela(situacaoAtual != QLatin1String("F") && situacaoAtual != QLatin1String("C") &&
                      situacaoAtual != QLatin1String("R"));
}

void TF_Nota_Entrada_Detalhe_Novo::verificaAdvertenciaObrigatoria() {
    // The direct path passes false where verificaAdvertencia, on the approval path, passes true;
    // keep the two apart when changing the rule.
    naTela([&] { fechamento().VerificaObrigatorias(campo("SEQUENCIAL_NOTA_ENTRADA"), false); });
}

void TF_Nota_Entrada_Detalhe_Novo::verificaAdvertencia() {
    // The empty user means that nobody confirmed with a password, just as when
    // confirmaUsuarioBaixa returns an empty string.
    verificaAdvertencia(QString());
}

// Requests approval for the invoice's warnings on behalf of the confirmed user. It may end without
// a request, when there are no warnings or the justification is cancelled, so b_baixarClick calls
// verificaWorkflow afterwards to show what really applies.
void TF_Nota_Entrada_Detalhe_Novo::verificaAdvertencia(const QString& confirmado) {
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    naTela([&] { fechamento().VerificaObrigatorias(nota, true); });
    // Without warnings there is nothing to approve.
    if (!fechamento().PossuiAdvertencias(nota))
        return;
    QString texto;
    if (!justificativa(texto))
        return;
    const ContextoFechamento contexto = contextoFechamento();
    naTela([&] { fechamento().SolicitaAprovacao(contexto, confirmado, texto); });
    cabecalho().Edit();
}

// Sets the controls from the company's write-off mode and the situation of the approval request.
// It changes no data and rereads the request each time, so it can be called after any step that
// may have altered it.
void TF_Nota_Entrada_Detalhe_Novo::verificaWorkflow() {
    if (fonteFechamento().FormaBaixarDivergencia(campo("CODIGO_EMPRESA")) == QLatin1String("0")) {
        b_reabrir->setEnabled(false);
        b_reabrir->setVisible(false);
        ReabrirDivergncias1->setEnabled(false);
        Panel36->setVisible(true);
        pnlWorkflow->setVisible(false);
        return;
    }
    b_reabrir->setVisible(true);
    Panel36->setVisible(false);
    pnlWorkflow->setVisible(true);
    reabreDaNota(*qryWorkflow);
    // The button's caption serves as state, and the comparison includes the ampersand. With any
    // other caption the workflow panel is already refreshed, but the locks below are left alone.
    if (b_conferir_nota->text() != QLatin1String("&Fechar Nota")) {
        b_reabrir->setEnabled(false);
        return;
    }
    // Without a request the text stays empty and falls through to the last branch, the same one a
    // rejected request takes.
    const QString workflow =
        qryWorkflow->IsEmpty()
            ? QString()
            : qryWorkflow->FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).AsString().trimmed();
    // An approved request leaves the controls as they were, neither locked nor released here.
    if (workflow == QLatin1String("Aprovado"))
        return;
    if (workflow == QLatin1String("Pendente") || workflow == QLatin1String("Vistado")) {
        // Locked while the approval is pending: only new, save, leave and the re-check remain.
        FecharNota1->setEnabled(false);
        BaixarDivergncias1->setEnabled(false);
        ReabrirDivergncias1->setEnabled(true);
        // The search goes through all nested children, so inputs added to the form later are
        // locked too if they are of one of these types.
        for (QWidget* w : findChildren<QWidget*>()) {
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
                qobject_cast<ui::DBRadioGroup*>(w) || qobject_cast<ui::DBDateEdit*>(w))
                w->setEnabled(false);
        }
        // This sets both ways: the four listed buttons are enabled even if they were disabled
        // before, and every other tool button is disabled.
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
        // The general unlocking must come first, since the lines after it take back part of what
        // it enables.
        ativaDesativaTela(true);
        const bool inserindo = cabecalho().State() == db::DataSetState::Insert;
        for (QWidget* w :
             std::initializer_list<QWidget*>{DBEdit4, DBEdit25, DBEdit30, DBEdit32, DBEdit2, DBEdit3})
            w->setEnabled(false);
        // The two dates can be changed only while the invoice is being inserted; the fields above
        // stay locked even then.
        for (QWidget* w : std::initializer_list<QWidget*>{DBDateEdit1, dbDataEmissao})
            w->setEnabled(inserindo);
        // In state D the write-off is offered in any case, in state V only for an invoice already
        // saved. So V during insertion leaves the button disabled.
        b_baixar->setEnabled(situacao() == QLatin1String("D") ||
                             (situacao() == QLatin1String("V") && !inserindo));
    }
    // Stays after the unlocking above, so that the button ends up disabled whatever that call did
    // to it.
    b_reabrir->setEnabled(false);
    exibeConsultaChaveAcesso();
}

// Validates the invoice again and then redraws the controls from a fresh reading of the request.
// The screen is not released while that request is still Pendente or Vistado.
void TF_Nota_Entrada_Detalhe_Novo::b_reabrirClick() {
    fechamento().ValidaNota(campo("SEQUENCIAL_NOTA_ENTRADA"));
    verificaWorkflow();
}

// --- analysis of purchase divergences

void TF_Nota_Entrada_Detalhe_Novo::recarregaNota() {
    // The key is taken before Cancel, because cancelling an insertion removes the very row it
    // comes from.
    const QVariant chave = campo("SEQUENCIAL_NOTA_ENTRADA");
    db::Query& cab = cabecalho();
    if (cab.State() == db::DataSetState::Edit || cab.State() == db::DataSetState::Insert)
        cab.Cancel();
    cab.DisableControls();
    // Enables the controls again even if reopening fails; otherwise the screen would stay cut off
    // from the dataset.
    struct Reativa {
        db::DataSet& d;
        ~Reativa() { d.EnableControls(); }
    } reativa{cab};
    ReabreMantendoPosicao(cab, QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    // Cancel may have moved the cursor to another row, and reopening would then keep that
    // position; locating the saved key makes sure of the right invoice.
    cab.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), chave);
}

// Sends the invoice to analysis or undoes the sending, depending on the button's caption, which
// pgcConferenciaChange derives from the invoice's state. The exact text is therefore part of the
// logic and must be the same in both methods.
void TF_Nota_Entrada_Detalhe_Novo::b_EnviarAnaliseClick() {
    const bool enviar = b_EnviarAnalise->text() == QStringLiteral("Enviar para Análise");
    naTela([&] { fechamento().EnviaParaAnalise(campo("SEQUENCIAL_NOTA_ENTRADA"), enviar); });
    // The caption changes only after the rule has run, so a failure that leaves the method keeps
    // the button offering the same action.
    b_EnviarAnalise->setText(enviar ? QStringLiteral("Desfazer Envio")
                                    : QStringLiteral("Enviar para Análise"));
    recarregaNota();
    // Sending passes false to both calls and locks the screen; undoing passes true and frees it.
    liberaTelaAnalise(!enviar);
    ativaDesativaTela(!enviar);
    // verificaWorkflow compares with this exact caption before it touches any lock.
    b_conferir_nota->setText(QStringLiteral("&Fechar Nota"));
    FecharNota1->setText(QStringLiteral("Fechar Nota"));
}

// --- the conference tab

bool TF_Nota_Entrada_Detalhe_Novo::usaConsoleDivergencia() const {
    // A parameter query that is not open counts as not using the console, and so does a null
    // value, which converts to 0.
    return m_lista.Q_NotaEntradaParametro->Active() &&
           m_lista.Q_NotaEntradaParametro->FieldValues(QStringLiteral("UTILIZA_CONSOLE_DIVERGENCIA"))
                   .toInt() == 1;
}

// Prepares the sub-tab just chosen. The filter on Q_Compra is always removed first, so that the
// other sub-tabs show the resolved divergences as well as the pending ones.
void TF_Nota_Entrada_Detalhe_Novo::pgcConferenciaChange() {
    Q_Compra->SetFiltered(false);
    QWidget* ativa = pgcConferencia->ActivePage();
    const bool console = usaConsoleDivergencia();
    if (ativa && ativa->objectName() == QLatin1String("tbsDivergenciaCompra")) {
        Q_Compra->SetFiltered(true);
        b_EnviarAnalise->setEnabled(true);
    }
    // Without the console the queries are not reopened here; only the filter and the button have
    // been set.
    if (!console || !ativa)
        return;
    // Pages are recognised by object name, so renaming one in the form would silently stop its
    // data from being refreshed.
    const QString nome = ativa->objectName();
    if (nome == QLatin1String("tbsDivergenciaNota")) {
        reabreDaNota(*Q_Compra);
    } else if (nome == QLatin1String("tbsDivergenciaCompra")) {
        reabreDaNota(*Q_DivergenciaCompra);
        // Overrides the enabling above: with the console, the button needs at least one purchase
        // divergence, even for undoing a sending.
        b_EnviarAnalise->setEnabled(!Q_DivergenciaCompra->IsEmpty());
        // State O means that the invoice is already in analysis, so the button offers the way
        // back; b_EnviarAnaliseClick reads this text to decide what to do.
        b_EnviarAnalise->setText(situacao() == QLatin1String("O") ? QStringLiteral("Desfazer Envio")
                                                                  : QStringLiteral("Enviar para Análise"));
    } else if (nome == QLatin1String("tbsDivergenciaResolvida")) {
        reabreDaNota(*Q_ItensOcorencias);
    }
}

} // namespace xelpa
