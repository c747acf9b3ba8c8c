// The taxes tab: the invoice's tax book (rows generated from the items, manual exempt and other
// rows), the CFOP it is shown for, and the other taxes and withholdings of the invoice.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace xelpa {

namespace {

using core::Decimal;

// Reads a field as an exact decimal and takes null as zero, so callers can compare amounts without
// testing for null first.
Decimal D(db::DataSet& q, const char* nome) {
    db::Field& f = F(q, nome);
    return f.IsNull() ? Decimal() : f.AsBCD();
}

} // namespace

// A tie goes to the even digit: with two places, 0.125 becomes 0.12 and 0.135 becomes 0.14.
// Working on decimals keeps such ties exact, which binary floating point would not.
core::Decimal ArredondaValor(int casas, const core::Decimal& valor) {
    return valor.Round(casas, core::RoundingMode::HalfEven);
}

// Sets up both grids of the tab, which are two views of the same table, TRIBUTACAO_ENTRADA, each
// with its own statements, dialog and dataset events. It has to run once before the other methods
// here, since they use the dialogs and handlers created in it.
void TF_Nota_Entrada_Detalhe_Novo::criaTributacao() {
    UpdateSQL1 = new db::UpdateSql(this);
    UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
    // ORIGEM is written on insert and is absent from the update below, so a row keeps the origin
    // it was created with.
    UpdateSQL1->InsertSQL.SetText(QStringLiteral(R"(
INSERT INTO XELPA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,
       CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, REDUCAO_BASE_ICMS,
       ID_TRIBUTACAO_BASE, ALIQUOTA_ICMS_CORRESP, OBSERVACOES, ORIGEM)
VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, :CODIGO_TIPO_TRIBUTACAO,
        :CODIGO_NATUREZA_OPERACAO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_CREDITADO, :REDUCAO_BASE_ICMS,
        :ID_TRIBUTACAO_BASE, :ALIQUOTA_ICMS_CORRESP, :OBSERVACOES, :ORIGEM))"));
    // The OLD_ parameter carries the key as it was read, so the statement still finds the row if
    // the key field was changed in memory.
    UpdateSQL1->ModifySQL.SetText(QStringLiteral(R"(
UPDATE XELPA_MAT.TRIBUTACAO_ENTRADA
   SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO,
       CODIGO_TIPO_TRIBUTACAO = :CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,
       BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA, IMPOSTO_CREDITADO = :IMPOSTO_CREDITADO,
       REDUCAO_BASE_ICMS = :REDUCAO_BASE_ICMS, IMPOSTO_CALCULADO = :IMPOSTO_CALCULADO,
       ID_TRIBUTACAO_BASE = :ID_TRIBUTACAO_BASE, ALIQUOTA_ICMS_CORRESP = :ALIQUOTA_ICMS_CORRESP,
       OBSERVACOES = :OBSERVACOES
 WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA)"));
    UpdateSQL1->DeleteSQL.SetText(
        QStringLiteral("DELETE FROM XELPA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = "
                       ":OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"));
    // With cached updates, posting a row changes only the copy in memory; the statements above run
    // when the updates are applied.
    Q_Grid_Tributacao->SetCachedUpdates(true);
    Q_Grid_Tributacao->SetUpdateObject(UpdateSQL1);

    Upd_Outra_Tributacao = new db::UpdateSql(this);
    Upd_Outra_Tributacao->setObjectName(QStringLiteral("Upd_Outra_Tributacao"));
    // The other taxes are always stored with tax treatment 1 and origin 'M', both fixed in the
    // statement. Amounts left empty become 0 instead of null.
    Upd_Outra_Tributacao->InsertSQL.SetText(QStringLiteral(R"(
INSERT INTO XELPA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,
       CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, CODIGO_NATUREZA_OPERACAO, DESTACADO,
       ID_TIPO_RETENCAO_IRRF, LIBERADO_IMPOSTO_CREDITADO, ORIGEM)
VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, 1, COALESCE(:BASE_CALCULO, 0),
        COALESCE(:ALIQUOTA, 0), COALESCE(:IMPOSTO_CREDITADO, 0), :CODIGO_NATUREZA_OPERACAO, :DESTACADO,
        :ID_TIPO_RETENCAO_IRRF, :LIBERADO_IMPOSTO_CREDITADO, 'M'))"));
    // The CFOP, the treatment and the origin are not in this update, so editing an existing row
    // leaves them as they were inserted.
    Upd_Outra_Tributacao->ModifySQL.SetText(QStringLiteral(R"(
UPDATE XELPA_MAT.TRIBUTACAO_ENTRADA
   SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO,
       BASE_CALCULO = COALESCE(:BASE_CALCULO, 0), ALIQUOTA = COALESCE(:ALIQUOTA, 0),
       IMPOSTO_CREDITADO = COALESCE(:IMPOSTO_CREDITADO, 0), DESTACADO = :DESTACADO,
       ID_TIPO_RETENCAO_IRRF = :ID_TIPO_RETENCAO_IRRF, LIBERADO_IMPOSTO_CREDITADO = :LIBERADO_IMPOSTO_CREDITADO
 WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA)"));
    Upd_Outra_Tributacao->DeleteSQL.SetText(
        QStringLiteral("DELETE FROM XELPA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = "
                       ":OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"));
    Q_Outra_Tributacao->SetCachedUpdates(true);
    Q_Outra_Tributacao->SetUpdateObject(Upd_Outra_Tributacao);

    // Both dialogs receive the form itself and work on its queries. The BeforePost handler of the
    // other taxes also asks its dialog about the withholding panel, so the dialog must exist
    // before a row is posted.
    F_Nota_Entrada_Detalhe_Tributacao_Novo = new TF_Nota_Entrada_Detalhe_Tributacao_Novo(*this);
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo = new TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(*this);

    // Prepares a row added by hand. The amounts start at 0, and origin "M" sets it apart from the
    // generated rows marked "A", which the buttons treat differently.
    Q_Grid_Tributacao->AfterInsert += [this](db::DataSet& q) {
        // Both grids draw their keys from the same sequence because they insert into the same
        // table; separate counters could produce the same key twice.
        F(q, "SEQUENCIAL_TRIBUTACAO_ENTRADA")
            .SetAsChave(ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_TRIBUTACAO_ENTRADA")));
        F(q, "SEQUENCIAL_NOTA_ENTRADA").SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
        for (const char* c :
             {"IMPOSTO_CREDITADO", "ALIQUOTA", "BASE_CALCULO", "REDUCAO_BASE_ICMS", "IMPOSTO_CALCULADO"})
            F(q, c).SetValue(0);
        F(q, "ORIGEM").SetAsString(QStringLiteral("M"));
    };
    Q_Grid_Tributacao->BeforePost += [this](db::DataSet&) {
        Q_Grid_TributacaoBeforePost();
    };
    Q_Grid_Tributacao->AfterScroll += [this](db::DataSet& q) {
        // Generated rows are not deleted by hand while the items tab is shown.
        const bool vazio = q.IsEmpty();
        // With the items tab shown, rows of origin "A" come from the items, so the delete button
        // goes off on them and on an empty grid.
        if (abaVisivel(TabSheetItens)) {
            b_exclui_tributacao->setEnabled(!vazio && F(q, "ORIGEM").AsString() != QLatin1String("A"));
        } else {
            // Without an items tab any row may be deleted, and an empty grid turns the add button
            // back on. Delete stays on even with no rows, which is why its handler checks for
            // them.
            b_exclui_tributacao->setEnabled(true);
            if (vazio)
                b_adiciona_tributacao->setEnabled(true);
        }
    };

    Q_Outra_Tributacao->AfterInsert += [this](db::DataSet& q) {
        F(q, "SEQUENCIAL_TRIBUTACAO_ENTRADA")
            .SetAsChave(ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_TRIBUTACAO_ENTRADA")));
        F(q, "SEQUENCIAL_NOTA_ENTRADA").SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
        // With an empty CFOP box the field is left unset rather than filled with an empty text.
        if (!Edit1->currentText().trimmed().isEmpty())
            F(q, "CODIGO_NATUREZA_OPERACAO").SetValue(Edit1->currentText().trimmed());
        // Starts as highlighted; Q_Outra_TributacaoBeforePost changes it to 0 when the chosen tax
        // turns out to be a withholding.
        F(q, "DESTACADO").SetValue(1);
        F(q, "LIBERADO_IMPOSTO_CREDITADO").SetValue(0);
    };
    Q_Outra_Tributacao->AfterScroll += [this](db::DataSet&) {
        habilitaBotoesOutraTributacao();
    };
    Q_Outra_Tributacao->BeforePost += [this](db::DataSet&) {
        Q_Outra_TributacaoBeforePost();
    };
    Q_Outra_Tributacao->AfterPost += [this](db::DataSet&) {
        Q_Outra_TributacaoAfterPost();
    };

    ui::Connect(b_gera_tributacao, &QToolButton::clicked, this, [this] { b_gera_tributacaoClick(); });
    ui::Connect(b_adiciona_tributacao, &QToolButton::clicked, this, [this] { b_adiciona_tributacaoClick(); });
    ui::Connect(b_exclui_tributacao, &QToolButton::clicked, this, [this] { b_exclui_tributacaoClick(); });
    ui::Connect(b_add_tributacao, &QToolButton::clicked, this, [this] { b_add_tributacaoClick(); });
    ui::Connect(b_modifica_tributacao, &QToolButton::clicked, this, [this] { b_modifica_tributacaoClick(); });
    ui::Connect(b_del_tributacao, &QToolButton::clicked, this, [this] { b_del_tributacaoClick(); });
    // A double click does not pass through the button, so the button's state is tested here to
    // keep generated rows from being opened.
    ui::Connect(grd_OutrosImpostos, &QAbstractItemView::doubleClicked, this, [this] {
        if (b_modifica_tributacao->isEnabled())
            b_modifica_tributacaoClick();
    });
    // Picking a row shows its CFOP and name directly instead of through Edit1Exit. That avoids the
    // validation and the reopening of the very grid being clicked.
    ui::Connect(grd_Tributacao, &QAbstractItemView::clicked, this, [this] {
        db::Query& q = *Q_Grid_Tributacao;
        if (!q.Active() || q.IsEmpty())
            return;
        const QString cfop = F(q, "CODIGO_NATUREZA_OPERACAO").AsString();
        // An empty box counts as "0", so clicking a row whose CFOP is 0 while the box is empty
        // changes nothing.
        const QString atual = Edit1->currentText().isEmpty() ? QStringLiteral("0") : Edit1->currentText();
        if (!cfop.isEmpty() && cfop != atual) {
            Edit1->setCurrentText(cfop);
            mostraNomeCfop(cfop);
        }
    });
    // The signal comes both from typing and from setCurrentText, so the generate button also
    // follows a CFOP placed by a row click or by the search.
    ui::Connect(Edit1, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        b_gera_tributacao->setEnabled(!t.trimmed().isEmpty() && t.trimmed() != QLatin1String("0"));
    });
    SetOnExit(Edit1, [this](QObject*) { Edit1Exit(); });

    ui::Connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    ui::SetLookupButton(Edit1, SpeedButton1);
    // The grids' menus do what the buttons do.
    PopupMenu5 = CriaMenuGrade(
        grd_Tributacao, "PopupMenu5",
        {{"MenuItem1", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), b_adiciona_tributacao},
         {"MenuItem3", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
          b_exclui_tributacao}});
    // Each entry is tied to the button it stands for. A new action on this grid needs its button
    // first and then an entry here.
    PopupMenu7 = CriaMenuGrade(
        grd_OutrosImpostos, "PopupMenu7",
        {{"Adiciona5", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), b_add_tributacao},
         {"Modifica5", QStringLiteral("Modifica"), QKeySequence(Qt::Key_Return), b_modifica_tributacao},
         {"Exclui5", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), b_del_tributacao}});
}

// The kind of CFOP the parties' states call for: inside the state, foreign, or outside the state.
QString TF_Nota_Entrada_Detalhe_Novo::tipoNaturezaDasPartes() {
    // SP with SP gives "DE", SP with EX gives "EI" and SP with RJ gives "FE". The search filter
    // and the check in Edit1Exit both use this result, so the list offers what the check accepts.
    const QString ufEmpresa = campo("UF_EMPRESA").toString();
    const QString ufParte = campo("UF_CLIENTE_FORNECEDOR").toString();
    // Equality is tested first, so two equal values give "DE" whatever they are, even when both
    // are "EX" or both are empty.
    if (ufEmpresa == ufParte)
        return QStringLiteral("DE");
    return ufParte == QLatin1String("EX") ? QStringLiteral("EI") : QStringLiteral("FE");
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton1Click() {
    Edit1->setFocus(Qt::OtherFocusReason);
    QString sql = QStringLiteral("SELECT NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\"\n"
                                 "  FROM XELPA_MAT.NATUREZA_OPERACAO\n WHERE OPERACAO = 'E'");
    QVariantMap valores;
    // A freight invoice may take any entry CFOP.
    if (campo("EH_FRETE").toInt() != 1) {
        // The condition and its value are added together, so the query never holds a parameter
        // without a value. The ORDER BY is appended afterwards because it must come last.
        sql += QStringLiteral(" AND TIPO_NATUREZA = :TIPO_NATUREZA");
        valores.insert(QStringLiteral("TIPO_NATUREZA"), tipoNaturezaDasPartes());
    }
    const QVariant cfop =
        PesquisaGlobal5(sql + QStringLiteral("\n ORDER BY NOME"), valores, 2, QStringLiteral("Descrição"));
    // Null means that nothing was chosen, and the current CFOP then stays.
    if (db::IsNull(cfop))
        return;
    Edit1->setCurrentText(cfop.toString());
    // Setting the text only refreshes the generate button. The exit handler is needed to validate
    // the CFOP, show its name and reopen the grid.
    Edit1Exit();
}

// --- the tax book

void TF_Nota_Entrada_Detalhe_Novo::abreTributacao() {
    // Without a CFOP neither query is opened or refreshed.
    if (Edit1->currentText().trimmed().isEmpty())
        return;
    // A missing freight flag is passed as 0, because a comparison with null in SQL is neither true
    // nor false.
    const QVariant frete = db::IsNull(campo("EH_FRETE")) ? QVariant(0) : campo("EH_FRETE");
    // Closed first so that the new parameter counts on reopening. Both grids must receive the same
    // freight flag or they would show the invoice under different rules.
    Q_Grid_Tributacao->Close();
    Q_Grid_Tributacao->ParamByName(QStringLiteral("FRETE")).SetValue(frete);
    reabreDaNota(*Q_Grid_Tributacao);
    Q_Outra_Tributacao->Close();
    Q_Outra_Tributacao->ParamByName(QStringLiteral("FRETE")).SetValue(frete);
    reabreDaNota(*Q_Outra_Tributacao);
    const QString texto = Edit1->currentText().trimmed();
    b_gera_tributacao->setEnabled(!texto.isEmpty() && texto != QLatin1String("0"));
    // When the book has rows, the CFOP of the current one replaces what was in the box, so that
    // box, name and grid agree.
    if (!Q_Grid_Tributacao->IsEmpty()) {
        Edit1->setCurrentText(F(*Q_Grid_Tributacao, "CODIGO_NATUREZA_OPERACAO").AsString());
        Edit1Exit();
    }
    Edit1Exit();
}

void TF_Nota_Entrada_Detalhe_Novo::b_gera_tributacaoClick() {
    // The importer's key counts only while the importer saves its invoice; a key left from an
    // earlier import never redirects the invoice on the screen.
    const QVariant nota = m_lista.notaGeradaPorImportacao && !db::IsNull(SequenceNotaEntradaImportacao)
                              ? SequenceNotaEntradaImportacao
                              : campo("SEQUENCIAL_NOTA_ENTRADA");
    // The regeneration runs as one unit of work, and the grids are read again only after it has
    // ended, so they show the finished book.
    db::UnitOfWork::Run([&](db::UnitOfWork&) { regeneraTributacao(nota); });
    abreTributacao();
}

// Validates the typed CFOP, shows its name and reloads the book. It is also called directly after
// the search and when the book is opened, so a refusal can interrupt those paths as well.
void TF_Nota_Entrada_Detalhe_Novo::Edit1Exit() {
    const QString texto = Edit1->currentText().trimmed();
    // Generating needs a CFOP other than 0.
    b_gera_tributacao->setEnabled(!texto.isEmpty() && texto != QLatin1String("0"));
    // An empty box is accepted without a message, so the user can leave it. The name shown before
    // stays.
    if (texto.isEmpty())
        return;
    // The column is compared as text, so letters typed in the box simply find no row instead of
    // causing a conversion error in the database.
    auto cfop = AbreConsulta(QStringLiteral("SELECT NOME, TIPO_NATUREZA FROM XELPA_MAT.NATUREZA_OPERACAO "
                                            "WHERE CAST(CODIGO_NATUREZA_OPERACAO AS varchar) = :CFOP"),
                             {{QStringLiteral("CFOP"), texto}});
    // Reports the problem and records it in encontrouDivergencia. It aborts only when the box can
    // take the focus; otherwise it returns, so each caller must be ready to go on after it.
    auto recusa = [&](const QString& mensagem, bool abaImpostos) {
        ui::MessageDlg(mensagem, ui::mtError, ui::mbOK);
        encontrouDivergencia = true;
        if (PodeReceberFoco(Edit1) || (abaImpostos && Edit1->isEnabled())) {
            // The tab has to be brought to the front before the focus is set, since a control on a
            // hidden page cannot take it.
            if (abaImpostos)
                PageControl1->SetActivePage(TabSheetImpostos);
            Edit1->setFocus(Qt::OtherFocusReason);
            ui::Abort();
        }
    };
    if (cfop->IsEmpty()) {
        recusa(QStringLiteral("CFOP inexistente !"), false);
        // Needed because recusa may return, and the lines below read a row that does not exist in
        // this case.
        return;
    }
    // The CFOP must fit the parties' states.
    if (campo("EH_FRETE").toInt() == 0 && paisEmpresa() != 5860) {
        // Reached only for an invoice that is not freight and a company outside country 5860. For
        // a company in SP and a supplier in RJ, "FE" is expected and a CFOP of kind "DE" is
        // refused.
        const QString esperado = tipoNaturezaDasPartes();
        if (F(*cfop, "TIPO_NATUREZA").AsString() != esperado) {
            if (esperado == QLatin1String("DE"))
                recusa(QStringLiteral("Não pode utilizar esta CFOP, pois não é de Dentro do Estado!"), false);
            else if (esperado == QLatin1String("EI"))
                recusa(QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação !"),
                       false);
            else
                recusa(QStringLiteral("Não pode utilizar esta CFOP, pois não é Fora do Estado!"), true);
        }
    }
    // The CFOP shows its name.
    Label32->setText(F(*cfop, "NOME").AsString());
    // Reached after a valid CFOP and also after a state mismatch that recusa could only record, so
    // the name and the grid are refreshed in both cases.
    reabreDaNota(*Q_Grid_Tributacao);
}

void TF_Nota_Entrada_Detalhe_Novo::b_adiciona_tributacaoClick() {
    // The handler repeats the button's state so that a call which does not come from a click obeys
    // it too.
    if (!b_adiciona_tributacao->isEnabled())
        return;
    if (Edit1->currentText().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Informe a Natureza de Operação!"), ui::mtError, ui::mbOK);
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The header comes first because the new row copies the invoice key from it in AfterInsert.
    gravaCabecalhoAntesDeGerar();
    // The dialog is prepared before the insert begins, so the new row meets it already reset.
    F_Nota_Entrada_Detalhe_Tributacao_Novo->PreparaNovo();
    F_Nota_Entrada_Detalhe_Tributacao_Novo->NovoRegistro(*Q_Grid_Tributacao);
    PageControl1Change();
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Grid_TributacaoBeforePost() {
    db::Query& q = *Q_Grid_Tributacao;
    // The CFOP and its name come from the screen for every posted row, edited ones included. Edit1
    // and Label32 therefore have to match when a row is posted.
    F(q, "CODIGO_NATUREZA_OPERACAO").SetValue(Edit1->currentText().trimmed());
    F(q, "DESCRICAO_NATUREZA_OPERACAO").SetValue(Label32->text());
    static const char* const tipos[] = {"Tributado", "Isentas", "Outras", "Diferença"};
    // The codes start at 1 and the array at 0, so code 2 reads tipos[1], "Isentas". A code outside
    // 1 to 4 leaves the description as it was, and the range test keeps the index inside the
    // array.
    const int tipo = F(q, "CODIGO_TIPO_TRIBUTACAO").AsInteger();
    if (tipo >= 1 && tipo <= 4)
        F(q, "TRIBUTACAO").SetValue(QString::fromUtf8(tipos[tipo - 1]));
    // The standard note is proposed only for a new row without one. On an edited row an empty note
    // stays empty, so a note the user removed does not come back.
    if (F(q, "OBSERVACOES").IsNull() && q.State() == db::DataSetState::Insert)
        F(q, "OBSERVACOES")
            .SetValue(Observacao_Imposto(Edit1->currentText().trimmed(), F(q, "CODIGO_TIPO_IMPOSTO").Value(),
                                         F(q, "CODIGO_TIPO_TRIBUTACAO").Value(), campo("CODIGO_EMPRESA")));
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_tributacaoClick() {
    if (!b_exclui_tributacao->isEnabled())
        return;
    // The delete button can be on over an empty grid when the items tab is hidden, so the absence
    // of rows is reported here rather than assumed away.
    if (!Q_Grid_Tributacao->Active() || Q_Grid_Tributacao->IsEmpty()) {
        ui::MessageBox(QStringLiteral("Não existe Tributação gerada para ser removida!"),
                       QStringLiteral(".:: Advertência ::."), ui::MB_ICONWARNING);
        ui::Abort();
    }
    F_Nota_Entrada_Detalhe_Tributacao_Novo->ExcluiRegistro(*Q_Grid_Tributacao);
    reabreDaNota(*Q_Grid_Tributacao);
    PageControl1Change();
}

QVariant TF_Nota_Entrada_Detalhe_Novo::Observacao_Imposto(const QVariant& cfop, const QVariant& tipo_imposto,
                                                          const QVariant& tipo_tributacao,
                                                          const QVariant& codigo_empresa) {
    // The CFOP is compared as text on both sides. A note without a company fits them all: for
    // company 3, NVL(null, 3) gives 3 and the row matches, while a note for company 5 does not.
    auto q = AbreConsulta(QStringLiteral(R"(
SELECT OBSERVACAO FROM XELPA_MAT.OBSERVACAO_IMPOSTO
 WHERE CAST(SEQUENCIAL_NATUREZA_OPERACAO AS varchar) = CAST(:CFOP AS varchar)
   AND CODIGO_TIPO_IMPOSTO = :TIPO_IMPOSTO AND CODIGO_TIPO_TRIBUTACAO = :TIPO_TRIBUTACAO
   AND NVL(CODIGO_EMPRESA, :CODIGO_EMPRESA) = :CODIGO_EMPRESA
 LIMIT 1)"),
                          {{QStringLiteral("CFOP"), cfop.toString()},
                           {QStringLiteral("TIPO_IMPOSTO"), tipo_imposto},
                           {QStringLiteral("TIPO_TRIBUTACAO"), tipo_tributacao},
                           {QStringLiteral("CODIGO_EMPRESA"), codigo_empresa}});
    // Without a matching note the result is an empty text rather than null, and the caller writes
    // it as the row's note.
    return q->IsEmpty() ? QVariant(QString()) : F(*q, "OBSERVACAO").Value();
}

// --- other taxes

void TF_Nota_Entrada_Detalhe_Novo::habilitaBotoesOutraTributacao() {
    // A row of origin "A" can be neither modified nor deleted here, and an empty grid turns both
    // buttons off. The origin is read only after the emptiness test, as there is no current row
    // otherwise.
    db::Query& q = *Q_Outra_Tributacao;
    const bool manual = !q.IsEmpty() && F(q, "ORIGEM").AsString() != QLatin1String("A");
    b_modifica_tributacao->setEnabled(manual);
    // Deleting depends on the invoice as well: with status C or F it is off, even for a manual
    // row. The modify button looks only at the row.
    b_del_tributacao->setEnabled(manual && situacao() != QLatin1String("C") &&
                                 situacao() != QLatin1String("F"));
}

void TF_Nota_Entrada_Detalhe_Novo::b_add_tributacaoClick() {
    if (!b_add_tributacao->isEnabled())
        return;
    // As in the tax book, the invoice comes before the row, whose AfterInsert takes the invoice
    // key from the header.
    gravaCabecalhoAntesDeGerar();
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo->NovoRegistro(*Q_Outra_Tributacao);
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_tributacaoClick() {
    if (!b_modifica_tributacao->isEnabled() || Q_Outra_Tributacao->IsEmpty())
        return;
    // With this flag off, b_gera_tributacaoClick takes the invoice on the screen rather than the
    // key left by the importer.
    m_lista.notaGeradaPorImportacao = false;
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo->AlteraRegistro(*Q_Outra_Tributacao);
}

void TF_Nota_Entrada_Detalhe_Novo::b_del_tributacaoClick() {
    // The row test stands beside the button test because the button shows the state of the last
    // scroll, while the query is asked now.
    if (!b_del_tributacao->isEnabled() || Q_Outra_Tributacao->IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo->ExcluiRegistro(*Q_Outra_Tributacao);
}

// The checks run in order: tax type, withholding code, then base. Each failure shows its message
// and aborts, which cancels the post, so Q_Outra_TributacaoAfterPost runs only for a row that
// passed them all.
void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoBeforePost() {
    db::Query& q = *Q_Outra_Tributacao;
    auto* dialogo = F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo;
    // The country is read from the parameter the grid was opened with, so the check uses the same
    // country as the rows on display.
    const int pais = q.ParamByName(QStringLiteral("CODIGO_PAIS")).Value().toInt();
    const bool frete = campo("EH_FRETE").toInt() != 0;
    // An entry tax of the country, allowed for the category, outside the tax book's own.
    auto tipo = AbreConsulta(QStringLiteral(R"(
SELECT TI.RETENCAO_FONTE, NVL(TI.BASE_CALCULO_CUMULATIVA, 0) BASE_CALCULO_CUMULATIVA
  FROM XELPA_FIS.TIPO_IMPOSTO TI
 WHERE TI.CODIGO_TIPO_IMPOSTO = :TIPO AND )") +
                                 kTipoImpostoDeEntrada + QStringLiteral(R"(
   AND (:PAIS <> 55 OR TI.CODIGO_TIPO_IMPOSTO NOT IN (1, 2, 3, 4, 8) AND (:FRETE = 1 OR TI.CODIGO_TIPO_IMPOSTO <> 11)))"),
                             {{QStringLiteral("TIPO"), F(q, "CODIGO_TIPO_IMPOSTO").Value()},
                              {QStringLiteral("PAIS"), pais},
                              {QStringLiteral("CATEGORIA"), campo("SEQUENCIAL_CATEGORIA_ENTRADA")},
                              {QStringLiteral("FRETE"), frete ? 1 : 0}});
    // For country 55 the types 1, 2, 3, 4 and 8 find no row, and type 11 finds one only on a
    // freight invoice. With type 11 and no freight the row is refused; with freight this condition
    // lets it through. Other countries skip these exclusions.
    if (tipo->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Tipo imposto inválido !"), ui::mtError, ui::mbOK);
        dialogo->FocaImposto();
        ui::Abort();
    }
    // A withholding tax is not highlighted on the document.
    if (F(*tipo, "RETENCAO_FONTE").AsInteger() == 1)
        F(q, "DESTACADO").SetValue(0);
    // The withholding code.
    if (dialogo->PanelCodigoRetencaoVisivel() && F(q, "CODIGO_RETENCAO").IsNull()) {
        // The code is demanded only while the dialog shows its panel; with the panel hidden an
        // empty code is accepted and handled below.
        ui::MessageDlg(
            QStringLiteral("Atenção! É obrigatório informar o Código de Retenção. Por favor verifique."),
            ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    if (F(q, "CODIGO_RETENCAO").IsNull()) {
        // Clearing the code must clear the id too, or the row would keep the withholding of a code
        // it no longer has.
        F(q, "ID_TIPO_RETENCAO_IRRF").Clear();
    } else {
        // The id is resolved from the pair of tax type and code, so a code that exists for another
        // tax still gives null and is refused.
        const QVariant id =
            dialogo->RetencaoPermitida(F(q, "CODIGO_TIPO_IMPOSTO").Value(), F(q, "CODIGO_RETENCAO").Value());
        if (db::IsNull(id)) {
            ui::MessageDlg(kRetencaoNaoPermitida, ui::mtWarning, ui::mbOK);
            ui::Abort();
        }
        F(q, "ID_TIPO_RETENCAO_IRRF").SetValue(id);
    }
    // A base that is not cumulative cannot exceed the invoice total, both rounded to cents.
    if (F(*tipo, "BASE_CALCULO_CUMULATIVA").AsInteger() == 0) {
        const Decimal base = D(q, "BASE_CALCULO");
        // A total that is null or cannot be read counts as zero, so any base that rounds to at
        // least 0.01 is then refused.
        const Decimal total = core::DecimalFromVariant(campo("VALOR_TOTAL")).value_or(Decimal());
        // With a total of 100.00, a base of 100.004 rounds to 100.00 and passes, while 100.006
        // rounds to 100.01 and is refused. Equal amounts pass.
        if (ArredondaValor(2, base) > ArredondaValor(2, total)) {
            // The message shows the amounts before rounding, with two to ten decimals, so the user
            // can see a difference smaller than a cent.
            ui::MessageDlg(QStringLiteral("ATENÇÃO: a base de cálculo informada (") +
                               text::FormatFloat(QStringLiteral("#.00########"), base) +
                               QStringLiteral(") está maior que o total da nota (") +
                               text::FormatFloat(QStringLiteral("#.00########"), total) + QStringLiteral(")"),
                           ui::mtWarning, ui::mbOK);
            // The focus is set before Abort because nothing after Abort runs.
            dialogo->FocaBase();
            ui::Abort();
        }
    }
}

// The generator receives only the invoice key, so it works on the invoice as a whole and not just
// on the row that was posted.
void TF_Nota_Entrada_Detalhe_Novo::Q_Outra_TributacaoAfterPost() {
    habilitaDataEntrada();
    // The tax book is generated again inside the row's save.
    ExecutaSql(QStringLiteral("SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(:NOTA)"),
               {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
}

} // namespace xelpa
