/*
 * Edits one bank together with three lists that depend on its code: bar-code types, financial
 * products and statement mappings. The bank row is the list form's own current record, shared and
 * not copied; the detail queries are filtered by its code and reopened when the form is shown or a
 * new bank is first stored. The add and change buttons first pass through GravaBancoParaDetalhe,
 * so the bank is stored before other rows refer to it, and then returns to editing. Dataset events
 * fill keys and defaults on insert and refuse unacceptable rows before they are posted.
 */
#include "banking/Banco/U_Banco_Detalhe.h"

#include "banking/Banco/RegrasBanco.h"
#include "banking/Banco/U_Banco.h"
#include "banking/Banco/U_Banco_Detalhe_Extrato_Bancario.h"
#include "banking/Banco/U_Copia_Config_Boleto.h"
#include "banking/Banco/U_Detalhe_Banco_Cheque.h"
#include "banking/Banco/U_TipoCodBar.h"
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace banking {

namespace {

// The two states in which the row has changes under way; storing the bank and filling its fields
// both depend on this test.
bool emEdicao(const db::DataSet& q) {
    return q.State() == db::DataSetState::Insert || q.State() == db::DataSetState::Edit;
}

// The context menu of a detail grid: "Adiciona" (Insert), "Modifica" (Alt+Enter) and "Exclui"
// (Ctrl+Del) click their buttons when these are enabled; `extra` adds items without short-cut.
void menuDaGrade(ui::DBGrid* grade, QToolButton* adiciona, QToolButton* modifica, QToolButton* exclui,
                 const QList<QPair<QString, QToolButton*>>& extra = {}) {
    // With this policy the grid builds its context menu from the actions added to it below.
    grade->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto item = [grade](const QString& texto, const QKeySequence& atalho, QToolButton* botao) {
        auto* a = new QAction(texto, grade);
        if (!atalho.isEmpty()) {
            // The shortcut works only while the grid or one of its children has the focus. Two
            // grids on this form use the same keys, and a wider scope would make them ambiguous.
            a->setShortcut(atalho);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        grade->addAction(a);
        ui::Connect(a, &QAction::triggered, grade, [botao] {
            // The button's state is read when the action fires, because the menu item itself is
            // not disabled along with it. click() ignores a disabled button but would still fire a
            // hidden one, hence the second test.
            if (botao->isEnabled() && botao->isVisible())
                botao->click();
        });
    };
    item(QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), adiciona);
    item(QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), modifica);
    item(QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), exclui);
    for (const auto& [texto, botao] : extra)
        item(texto, {}, botao);
}

// The query is closed first, so that opening it runs the statement again with the new code instead
// of keeping the previous bank's rows.
void reabre(db::Query& q, const QVariant& codigoBanco) {
    q.Close();
    q.ParamByName(QStringLiteral("CODIGO_BANCO")).SetValue(codigoBanco);
    q.Open();
}

} // namespace

TF_Banco_Detalhe::TF_Banco_Detalhe(TF_Banco& lista)
    : TF_DetailGrid2(&lista)
    , F_Banco(lista) {
    setObjectName(QStringLiteral("F_Banco_Detalhe"));
    // A data source of this form over the list's query: both forms see the same current row and
    // the same unsaved changes.
    auto* dsBanco = new db::DataSource(this, lista.Q_Banco);
    dsBanco->setObjectName(QStringLiteral("DS_Banco"));

    // The bank code parameter is bound later, in reabreDetalhes. The line break after the leading
    // "--" comment is required: without it the comment would swallow the column names. The update
    // and delete find the row by the id it was read with.
    Q_TipoCodBar = xelpa::CriaConsulta(
        this, QStringLiteral("Q_TipoCodBar"),
        QStringLiteral("SELECT --PRG# 3467\n"
                       "       id_tipo_codbar, codigo_banco, descricao, codigo_barra_padrao\n"
                       "  FROM xelpa_fin.tipo_codbar\n"
                       " WHERE codigo_banco = :CODIGO_BANCO\n"
                       "/* Clausula ORDER BY */\n"
                       " ORDER BY id_tipo_codbar"),
        QStringLiteral("INSERT INTO xelpa_fin.tipo_codbar (id_tipo_codbar, codigo_banco, descricao, "
                       "codigo_barra_padrao)\n"
                       "VALUES (:ID_TIPO_CODBAR, :CODIGO_BANCO, :DESCRICAO, :CODIGO_BARRA_PADRAO)"),
        QStringLiteral("UPDATE xelpa_fin.tipo_codbar SET id_tipo_codbar = :ID_TIPO_CODBAR, codigo_banco = "
                       ":CODIGO_BANCO,\n"
                       "       descricao = :DESCRICAO, codigo_barra_padrao = :CODIGO_BARRA_PADRAO\n"
                       " WHERE id_tipo_codbar = :OLD_ID_TIPO_CODBAR"),
        QStringLiteral("DELETE FROM xelpa_fin.tipo_codbar WHERE id_tipo_codbar = :OLD_ID_TIPO_CODBAR"));
    DS_TipoCodBar = new db::DataSource(this, Q_TipoCodBar);
    DS_TipoCodBar->setObjectName(QStringLiteral("DS_TipoCodBar"));

    // A link between bank and product is added or deleted but not changed, so the update statement
    // is empty. The description comes from the join and is not part of the insert.
    Q_ProdutoFinanceiro = xelpa::CriaConsulta(
        this, QStringLiteral("Q_ProdutoFinanceiro"),
        QStringLiteral(
            "SELECT L.id_banco_produto_financeiro, L.id_produto_financeiro, L.codigo_banco, P.descricao\n"
            "  FROM xelpa_fin.banco_produto_financeiro L\n"
            "  JOIN xelpa_fin.produto_financeiro P ON P.id_produto_financeiro = L.id_produto_financeiro\n"
            " WHERE L.codigo_banco = :CODIGO_BANCO\n"
            "/* Clausula ORDER BY */\n"
            " ORDER BY L.id_produto_financeiro"),
        QStringLiteral("INSERT INTO xelpa_fin.banco_produto_financeiro (id_banco_produto_financeiro, "
                       "id_produto_financeiro,\n"
                       "                                              codigo_banco)\n"
                       "VALUES (:ID_BANCO_PRODUTO_FINANCEIRO, :ID_PRODUTO_FINANCEIRO, :CODIGO_BANCO)"),
        QString(),
        QStringLiteral("DELETE FROM xelpa_fin.banco_produto_financeiro\n"
                       " WHERE id_banco_produto_financeiro = :OLD_ID_BANCO_PRODUTO_FINANCEIRO"));
    DS_ProdutoFinanceiro = new db::DataSource(this, Q_ProdutoFinanceiro);
    DS_ProdutoFinanceiro->setObjectName(QStringLiteral("DS_ProdutoFinanceiro"));

    // The history table is joined twice, once for the credit code and once for the debit code,
    // with left joins because either may be missing. The two descriptions and the two CASE texts
    // exist for the grid alone and are absent from the insert and update, so they are correct only
    // after the query has been read again.
    Q_HistConcBanco = xelpa::CriaConsulta(
        this, QStringLiteral("Q_HistConcBanco"),
        QStringLiteral(
            "SELECT /*PRG# 3467*/ H.id_histor_conciliacao_extrato, H.codigo_banco, "
            "H.historico_correspondente,\n"
            "       H.forma_busca_hist_bancario, H.codigo_historico_bancario, "
            "H.codigo_historico_bancario_deb,\n"
            "       H.atualiza_extrato, C.descricao AS desc_hist_cre, D.descricao AS desc_hist_deb,\n"
            "       CASE H.forma_busca_hist_bancario WHEN 1 THEN 'Texto Iniciado Por' ELSE 'Texto Exato' "
            "END\n"
            "         AS desc_forma_busca,\n"
            "       CASE H.atualiza_extrato WHEN 1 THEN 'Sim' ELSE 'Não' END AS desc_atualiza_extrato\n"
            "  FROM xelpa_fin.historico_conciliacao_extrato H\n"
            "  LEFT JOIN xelpa_fin.historico_bancario C ON C.codigo_historico_bancario = "
            "H.codigo_historico_bancario\n"
            "  LEFT JOIN xelpa_fin.historico_bancario D ON D.codigo_historico_bancario = "
            "H.codigo_historico_bancario_deb\n"
            " WHERE H.codigo_banco = :CODIGO_BANCO\n"
            "/* Clausula ORDER BY */\n"
            " ORDER BY H.historico_correspondente"),
        QStringLiteral(
            "INSERT INTO xelpa_fin.historico_conciliacao_extrato (id_histor_conciliacao_extrato, "
            "codigo_banco,\n"
            "       historico_correspondente, forma_busca_hist_bancario, codigo_historico_bancario,\n"
            "       codigo_historico_bancario_deb, atualiza_extrato)\n"
            "VALUES (:ID_HISTOR_CONCILIACAO_EXTRATO, :CODIGO_BANCO, :HISTORICO_CORRESPONDENTE,\n"
            "        :FORMA_BUSCA_HIST_BANCARIO, :CODIGO_HISTORICO_BANCARIO, "
            ":CODIGO_HISTORICO_BANCARIO_DEB,\n"
            "        :ATUALIZA_EXTRATO)"),
        QStringLiteral("UPDATE xelpa_fin.historico_conciliacao_extrato\n"
                       "   SET id_histor_conciliacao_extrato = :ID_HISTOR_CONCILIACAO_EXTRATO, codigo_banco "
                       "= :CODIGO_BANCO,\n"
                       "       historico_correspondente = :HISTORICO_CORRESPONDENTE,\n"
                       "       forma_busca_hist_bancario = :FORMA_BUSCA_HIST_BANCARIO,\n"
                       "       codigo_historico_bancario = :CODIGO_HISTORICO_BANCARIO,\n"
                       "       codigo_historico_bancario_deb = :CODIGO_HISTORICO_BANCARIO_DEB,\n"
                       "       atualiza_extrato = :ATUALIZA_EXTRATO\n"
                       " WHERE id_histor_conciliacao_extrato = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"),
        QStringLiteral("DELETE FROM xelpa_fin.historico_conciliacao_extrato\n"
                       " WHERE id_histor_conciliacao_extrato = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"));
    DS_HistConcBanco = new db::DataSource(this, Q_HistConcBanco);
    DS_HistConcBanco->setObjectName(QStringLiteral("DS_HistConcBanco"));

    // The boxes, grids and buttons configured from here on are created by this set-up, so nothing
    // above may use them.
    SetupClient(static_cast<Ui::TF_Banco_Detalhe&>(*this));
    ui::BindDataControls(this);
    FirstTabField = DBEdit1;
    resize(1100, 600);

    for (ui::DBEdit* e : {DBEdit9, DBEdit10, DBEditVersaoLayoutArquivoPagFor, DBEditDensidadeGravacaoPagfor})
        e->SetCharCase(ui::CharCase::LowerCase);
    edtNumeroInicialRemessa->SetCharCase(ui::CharCase::UpperCase);
    // The short codes take the width of what they hold.
    for (ui::DBEdit* e : {edtCodigoISPB, DBEditVersaoLayoutArquivoPagFor, DBEditDensidadeGravacaoPagfor,
                          edtNumeroInicialRemessa, DBEdit15, DBEdit12, DBEdit13, DBEdit14})
        e->setMaximumWidth(120);
    // The same list supplies the default of a new bank, so that default is among the choices.
    cxDBComboBox1->SetItems(LeiautesPagFor());
    // Only digits reach the ISPB box.
    edtCodigoISPB->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtCodigoISPB));

    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->AddColumn(
        {.fieldName = QStringLiteral("ID_TIPO_CODBAR"), .caption = QStringLiteral("Código"), .width = 70});
    DBGrid1->AddColumn(
        {.fieldName = QStringLiteral("DESCRICAO"), .caption = QStringLiteral("Descrição"), .width = 420});
    // The bank's default type is drawn in blue.
    DBGrid1->SetOnCustomDraw([this](int row, int, ui::CellStyle& style) {
        // The flag is not one of the grid's columns; it is read from the row by field name.
        if (DBGrid1->Value(row, QStringLiteral("CODIGO_BARRA_PADRAO")).toInt() == 1)
            style.foreground = QColor(Qt::blue);
    });

    DBGrid3->SetReadOnly(true);
    DBGrid3->SetRowSelect(true);
    // Field, caption and width of each statement mapping column, in display order.
    const struct {
        const char* campo;
        const char* titulo;
        int largura;
    } colunasExtrato[] = {
        {"HISTORICO_CORRESPONDENTE", "Descrição Extrato", 190},
        {"CODIGO_HISTORICO_BANCARIO", "Histórico Crédito", 110},
        {"DESC_HIST_CRE", "Descrição", 150},
        {"CODIGO_HISTORICO_BANCARIO_DEB", "Histórico Débito", 110},
        {"DESC_HIST_DEB", "Descrição", 150},
        {"DESC_FORMA_BUSCA", "Forma Busca", 120},
        {"DESC_ATUALIZA_EXTRATO", "Atualiza Extrato", 110},
    };
    // Two columns share the caption "Descrição", so each column is also named after its field to
    // tell them apart. The captions contain accented letters and are therefore converted from
    // UTF-8, while the field names are plain ASCII.
    for (const auto& c : colunasExtrato)
        DBGrid3->AddColumn({.fieldName = QLatin1String(c.campo),
                            .caption = QString::fromUtf8(c.titulo),
                            .width = c.largura,
                            .name = QLatin1String(c.campo)});

    DBGrid2->SetReadOnly(true);
    DBGrid2->SetRowSelect(true);
    DBGrid2->AddColumn({.fieldName = QStringLiteral("ID_PRODUTO_FINANCEIRO"),
                        .caption = QStringLiteral("Código"),
                        .width = 70});
    DBGrid2->AddColumn(
        {.fieldName = QStringLiteral("DESCRICAO"), .caption = QStringLiteral("Descrição"), .width = 420});

    // These handlers are attached to the queries and not to the buttons, so keys, defaults and
    // checks apply whichever editor inserts or posts the row.
    Q_TipoCodBar->AfterInsert += [this](db::DataSet&) {
        Q_TipoCodBarAfterInsert();
    };
    Q_TipoCodBar->BeforePost += [this](db::DataSet&) {
        Q_TipoCodBarBeforePost();
    };
    Q_HistConcBanco->AfterInsert += [this](db::DataSet&) {
        Q_HistConcBancoAfterInsert();
    };
    Q_HistConcBanco->BeforePost += [this](db::DataSet&) {
        Q_HistConcBancoBeforePost();
    };
    // Fills the link's own key and its bank; SpeedButton2Click sets the product right after the
    // insert.
    Q_ProdutoFinanceiro->AfterInsert += [this](db::DataSet& q) {
        q.FieldByName(QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO"))
            .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_BANCO_PRODUTO_FINANCEIRO")));
        q.FieldByName(QStringLiteral("CODIGO_BANCO")).SetValue(CodigoBanco());
    };

    // Both editors receive this form, so they are created after its queries, data sources and
    // widgets.
    F_TipoCodBar = new TF_TipoCodBar(*this);
    F_Banco_Detalhe_Extrato_Bancario = new TF_Banco_Detalhe_Extrato_Bancario(*this);

    xelpa::SetOnExit(DBEdit1, [this](QObject*) { DBEdit1Exit(); });
    ui::Connect(edtCodigoISPB, &QLineEdit::textChanged, this, [this] { edtCodigoISPBChange(); });
    ui::Connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    ui::Connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    // One handler serves all seven cheque position buttons; the button passed along decides which
    // dialog opens.
    for (QPushButton* b : {b_valor, b_extenso1, b_extenso2, b_nominal, b_cidade, b_ano, btVencimento})
        ui::Connect(b, &QPushButton::clicked, this, [this, b] { AbrePosicaoCheque(b); });

    ui::Connect(bt_AdicionaTpCodBar, &QToolButton::clicked, this, [this] { bt_AdicionaTpCodBarClick(); });
    ui::Connect(bt_ModificaTpCodBar, &QToolButton::clicked, this, [this] { bt_ModificaTpCodBarClick(); });
    ui::Connect(bt_ExcluirTpCodBar, &QToolButton::clicked, this, [this] { bt_ExcluirTpCodBarClick(); });
    ui::Connect(b_copiaTpCodBar, &QToolButton::clicked, this, [this] { b_copiaTpCodBarClick(); });
    ui::Connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { bt_ModificaTpCodBar->click(); });
    ui::Connect(DBGrid1, &ui::DBGrid::titleClicked, this,
                [this](int c) { xelpa::OrdenaColunaGrid(*DBGrid1, c); });
    menuDaGrade(DBGrid1, bt_AdicionaTpCodBar, bt_ModificaTpCodBar, bt_ExcluirTpCodBar,
                {{QStringLiteral("Cópia"), b_copiaTpCodBar}});

    ui::Connect(b_adiciona, &QToolButton::clicked, this, [this] { b_adicionaClick(); });
    ui::Connect(b_modifica, &QToolButton::clicked, this, [this] { b_modificaClick(); });
    ui::Connect(b_exclui, &QToolButton::clicked, this, [this] { b_excluiClick(); });
    ui::Connect(DBGrid3, &QAbstractItemView::doubleClicked, this, [this] { b_modifica->click(); });
    ui::Connect(DBGrid3, &ui::DBGrid::titleClicked, this,
                [this](int c) { xelpa::OrdenaColunaGrid(*DBGrid3, c); });
    menuDaGrade(DBGrid3, b_adiciona, b_modifica, b_exclui);
}

TF_Banco_Detalhe::~TF_Banco_Detalhe() = default;

// Read from the list's current row at every call, so it follows a code just typed, even before the
// bank is stored.
QVariant TF_Banco_Detalhe::CodigoBanco() const {
    return F_Banco.Q_Banco->FieldByName(QStringLiteral("CODIGO_BANCO")).Value();
}

// The details are loaded on each showing because the form is reused for different banks.
void TF_Banco_Detalhe::FormShow() {
    TF_DetailGrid2::FormShow();
    reabreDetalhes();
    const bool inserindo = F_Banco.Q_Banco->State() == db::DataSetState::Insert;
    // For a bank being inserted the database is not asked and the boxes are writable. A stored
    // bank is locked when one of its accounts is tied to a slip homologation.
    LiberaEdicaoBanco(inserindo || !BancoEmHomologacao(CodigoBanco()));
}

// The code is read once, so the three lists are opened for the same bank.
void TF_Banco_Detalhe::reabreDetalhes() {
    const QVariant codigo = CodigoBanco();
    for (db::Query* q : {Q_TipoCodBar, Q_ProdutoFinanceiro, Q_HistConcBanco})
        reabre(*q, codigo);
}

// Locks or frees two edit boxes and one check box; the rest of the form is not affected. Clearing
// the style sheet gives the boxes back their normal look, so the method can be called in either
// direction.
void TF_Banco_Detalhe::LiberaEdicaoBanco(bool libera) {
    // Read-only boxes take the colour of a menu, writable ones the window's.
    const QString cor = libera ? QString() : QStringLiteral("background-color: palette(window);");
    for (ui::DBEdit* e : {DBEdit1, DBEdit2}) {
        e->SetReadOnly(!libera);
        e->setStyleSheet(cor);
    }
    DBCheckBox1->setEnabled(libera);
}

// Looks up the typed code among the stored banks and copies that bank's name and home page into
// the row. When no bank has the code, both fields are emptied.
void TF_Banco_Detalhe::DBEdit1Exit() {
    db::DataSet& banco = *F_Banco.Q_Banco;
    // Outside insert and edit the row must not be written to, so merely leaving the box changes
    // nothing.
    if (!emEdicao(banco))
        return;
    const auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT nome, home_page FROM xelpa_fin.banco WHERE codigo_banco = :CODIGO_BANCO"),
        {{QStringLiteral("CODIGO_BANCO"), CodigoBanco()}});
    for (const char* c : {"NOME", "HOME_PAGE"})
        banco.FieldByName(QLatin1String(c))
            .SetValue(q->IsEmpty() ? QVariant() : q->FieldByName(QLatin1String(c)).Value());
}

// Limits the box to 8 characters as soon as it holds text; QLineEdit cuts a longer text to the new
// limit.
void TF_Banco_Detalhe::edtCodigoISPBChange() {
    if (!edtCodigoISPB->text().isEmpty())
        edtCodigoISPB->setMaxLength(8);
}

// Stores pending changes of the bank so that detail rows can refer to it, then puts it back into
// editing so the user can go on. The add and change handlers call this first.
void TF_Banco_Detalhe::GravaBancoParaDetalhe() {
    db::DataSet& banco = *F_Banco.Q_Banco;
    // Taken before saving, because afterwards the state no longer tells a new bank from an
    // existing one.
    const bool inserindo = banco.State() == db::DataSetState::Insert;
    if (emEdicao(banco))
        Grava();
    // Saving can leave the row in browse state, and so can having had nothing to save; in both
    // cases editing is resumed.
    if (banco.State() == db::DataSetState::Browse)
        banco.Edit();
    // The detail lists of a bank just stored are read with its code.
    if (inserindo)
        reabreDetalhes();
}

// Links one more financial product to the bank. The search leaves out products the bank already
// has, so the same one cannot be picked twice, and closing the search without a choice adds
// nothing.
void TF_Banco_Detalhe::SpeedButton2Click() {
    GravaBancoParaDetalhe();
    const QVariant produto = xelpa::PesquisaGlobal(
        QStringLiteral("SELECT P.id_produto_financeiro \"Código\", P.descricao \"Descrição\"\n"
                       "  FROM xelpa_fin.produto_financeiro P\n"
                       " WHERE UPPER(P.descricao) LIKE :WordSearch\n"
                       "   AND NOT EXISTS (SELECT 1 FROM xelpa_fin.banco_produto_financeiro L\n"
                       "                    WHERE L.id_produto_financeiro = P.id_produto_financeiro\n"
                       "                      AND L.codigo_banco = :CODIGO_BANCO)\n"
                       " ORDER BY P.descricao"),
        {{QStringLiteral("CODIGO_BANCO"), CodigoBanco()}}, 1, true);
    if (db::IsNull(produto))
        return;
    db::Query& q = *Q_ProdutoFinanceiro;
    // The unit is opened on the query before the insert, and the row is applied before the commit;
    // a failure in between leaves the commit unreached.
    db::UnitOfWork unit(q);
    // The insert event fills the key and the bank code, so only the product and its description
    // are set below.
    q.Insert();
    q.FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).SetValue(produto);
    // Looked up for the grid alone: the insert statement does not write it, but without it the new
    // line would show no description until the next read.
    q.FieldByName(QStringLiteral("DESCRICAO"))
        .SetValue(xelpa::BuscaCampo(QStringLiteral("xelpa_fin.produto_financeiro"),
                                    QStringLiteral("descricao"), QStringLiteral("id_produto_financeiro"),
                                    QString(), produto));
    unit.Apply(q);
    unit.Commit();
}

// Removes the link and leaves the product itself in place, since the query's delete statement
// names the link table. The bank goes back to editing even if the user then declines.
void TF_Banco_Detalhe::SpeedButton4Click() {
    db::DataSet& banco = *F_Banco.Q_Banco;
    if (banco.State() == db::DataSetState::Browse)
        banco.Edit();
    if (!Q_ProdutoFinanceiro->Active() || Q_ProdutoFinanceiro->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir o registro ?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    xelpa::ExcluiRegistroAtual(*Q_ProdutoFinanceiro, {});
}

// The button's object name selects the dialog, so renaming a button in the form also changes what
// it opens. A null result means there is nothing to show for that name.
void TF_Banco_Detalhe::AbrePosicaoCheque(QWidget* botao) {
    const std::unique_ptr<PosicaoCheque> dialogo =
        CriaPosicaoCheque(botao->objectName(), *F_Banco.Q_Banco, this);
    if (dialogo)
        ui::ShowModal(dialogo.get());
}

// ------------------------------------------------------------------ bar-code types

void TF_Banco_Detalhe::bt_AdicionaTpCodBarClick() {
    // The bank is stored first, because the new type carries its code.
    GravaBancoParaDetalhe();
    // Tested after the bank has been stored, so that a change in the button's state made by the
    // saving counts.
    if (bt_AdicionaTpCodBar->isEnabled() && bt_AdicionaTpCodBar->isVisible())
        F_TipoCodBar->NovoRegistro(*Q_TipoCodBar);
}

// The emptiness check comes after the saving because storing a new bank reopens the list of types.
void TF_Banco_Detalhe::bt_ModificaTpCodBarClick() {
    GravaBancoParaDetalhe();
    if (Q_TipoCodBar->IsEmpty())
        return;
    if (bt_ModificaTpCodBar->isEnabled() && bt_ModificaTpCodBar->isVisible())
        F_TipoCodBar->AlteraRegistro(*Q_TipoCodBar);
}

// Unlike the add and change handlers, this one does not store the bank first: a type that can be
// deleted already exists in the list.
void TF_Banco_Detalhe::bt_ExcluirTpCodBarClick() {
    if (!bt_ExcluirTpCodBar->isEnabled() || !bt_ExcluirTpCodBar->isVisible())
        return;
    if (!Q_TipoCodBar->Active() || Q_TipoCodBar->IsEmpty()) {
        ui::MessageBox(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!"),
                       kTituloAdvertencia, ui::MB_ICONWARNING | ui::MB_OK);
        return;
    }
    // One question: with a field map it names the map, which goes with the type; without one it is
    // the usual confirmation. Nothing is deleted before the answer.
    const QVariant id = Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR")).Value();
    // A type with 3 field rows gets the question that mentions them, one with 0 rows the plain
    // one. Both branches end in the same yes-or-no value.
    const bool confirmado =
        QuantidadeCamposTipo(id) > 0
            ? ui::MessageBox(QStringLiteral("Existem registros de campos para esse tipo de CodBar.\n"
                                            "Deseja excluir eles para poder continuar?"),
                             QStringLiteral(".:: Confirmação ::."),
                             ui::MB_ICONQUESTION | ui::MB_YESNO) == ui::mrYes
            : ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) ==
                  ui::mrYes;
    if (!confirmado)
        return;
    // Deletes the field rows and the type together, so an agreed delete cannot leave a map without
    // its type.
    ExcluiTipoCodBar(*Q_TipoCodBar);
    // The delete touches the types alone; the bank is returned to editing so the user can continue
    // with it.
    if (F_Banco.Q_Banco->State() == db::DataSetState::Browse)
        F_Banco.Q_Banco->Edit();
}

// The copy works from the current type, so an empty or closed list is answered with a warning and
// no dialog.
void TF_Banco_Detalhe::b_copiaTpCodBarClick() {
    if (!Q_TipoCodBar->Active() || Q_TipoCodBar->IsEmpty()) {
        ui::MessageBox(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!"),
                       kTituloAdvertencia, ui::MB_ICONWARNING | ui::MB_OK);
        return;
    }
    {
        // The inner block ends the dialog's life before the list is read again. The origin's codes
        // and names must be set before it is shown.
        TF_Copia_Config_Boleto copia(this);
        copia.codigoBancoOrigem = core::Chave(CodigoBanco().toLongLong());
        copia.idTipoCodBarOrigem = Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR")).AsChave();
        copia.MostraOrigem(F_Banco.Q_Banco->FieldByName(QStringLiteral("NOME")).AsString(),
                           Q_TipoCodBar->FieldByName(QStringLiteral("DESCRICAO")).AsString());
        ui::ShowModal(&copia);
    }
    // The list is read again whatever happened in the dialog, and the type's id is passed to find
    // the row again. A core::Exception raised by this reading ends here, so it does not interrupt
    // the click.
    try {
        xelpa::ReabreMantendoPosicao(*Q_TipoCodBar, QStringLiteral("ID_TIPO_CODBAR"));
    } catch (const core::Exception&) {
    }
}

// The id is drawn when the row is inserted, not when it is stored, so the default check before
// posting already has one to compare. CopiaTipoCodBar uses the same sequence, which keeps copied
// and typed ids apart. A new type starts as not the default.
void TF_Banco_Detalhe::Q_TipoCodBarAfterInsert() {
    db::DataSet& q = *Q_TipoCodBar;
    q.FieldByName(QStringLiteral("ID_TIPO_CODBAR"))
        .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_TIPO_CODBAR")));
    q.FieldByName(QStringLiteral("CODIGO_BANCO")).SetValue(CodigoBanco());
    q.FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).SetAsInteger(0);
}

// Keeps a bank to a single default type. If type 12 is the default, saving 12 again passes because
// its own id is excluded, while marking 15 as default is refused. A type not marked as default is
// stored without a query.
void TF_Banco_Detalhe::Q_TipoCodBarBeforePost() {
    db::DataSet& q = *Q_TipoCodBar;
    const bool padrao = q.FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).AsInteger() == 1;
    if (padrao && ExisteOutroTipoPadrao(q.FieldByName(QStringLiteral("CODIGO_BANCO")).Value(),
                                        q.FieldByName(QStringLiteral("ID_TIPO_CODBAR")).Value())) {
        db::Tell([] {
            ui::MessageBox(
                QStringLiteral(
                    "Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco."),
                QStringLiteral(".:: Informação ::."), ui::MB_ICONINFORMATION | ui::MB_OK);
        });
        // The message alone would let the post continue; the abort is what stops it.
        core::Abort();
    }
}

// ------------------------------------------------------------------ statement mapping

void TF_Banco_Detalhe::b_adicionaClick() {
    // A mapping row carries the bank's code, so the bank has to be stored before the editor opens.
    GravaBancoParaDetalhe();
    F_Banco_Detalhe_Extrato_Bancario->NovoRegistro(*Q_HistConcBanco);
    // Read again because the history descriptions and the yes-or-no texts come from the select and
    // not from the edited row.
    xelpa::ReabreMantendoPosicao(*Q_HistConcBanco, QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"));
}

void TF_Banco_Detalhe::b_modificaClick() {
    GravaBancoParaDetalhe();
    // Checked after the saving, which reopens this list when the bank was new.
    if (Q_HistConcBanco->IsEmpty())
        return;
    F_Banco_Detalhe_Extrato_Bancario->AlteraRegistro(*Q_HistConcBanco);
    xelpa::ReabreMantendoPosicao(*Q_HistConcBanco, QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"));
}

// No reading follows the delete: the remaining rows keep the joined texts they already have.
void TF_Banco_Detalhe::b_excluiClick() {
    GravaBancoParaDetalhe();
    if (Q_HistConcBanco->IsEmpty())
        return;
    F_Banco_Detalhe_Extrato_Bancario->ExcluiRegistro(*Q_HistConcBanco);
}

// The new row starts with values the select shows as "Sim" for updating the statement (1) and
// "Texto Exato" for the search form (0). The key is drawn from its sequence at once.
void TF_Banco_Detalhe::Q_HistConcBancoAfterInsert() {
    db::DataSet& q = *Q_HistConcBanco;
    q.FieldByName(QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"))
        .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO")));
    q.FieldByName(QStringLiteral("CODIGO_BANCO")).SetValue(CodigoBanco());
    q.FieldByName(QStringLiteral("ATUALIZA_EXTRATO")).SetAsInteger(1);
    q.FieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).SetAsInteger(0);
}

// A description made of blanks alone, such as three spaces, counts as empty. The trimmed text is
// used for the test only; the field keeps what was typed.
void TF_Banco_Detalhe::Q_HistConcBancoBeforePost() {
    if (Q_HistConcBanco->FieldByName(QStringLiteral("HISTORICO_CORRESPONDENTE"))
            .AsString()
            .trimmed()
            .isEmpty()) {
        db::Tell([] {
            ui::MessageDlg(QStringLiteral("Campo descrição precisa ser preenchido."), ui::mtInformation,
                           ui::mbOK);
        });
        // Stops the post after the message, so the row stays unsaved.
        core::Abort();
    }
}

} // namespace banking
