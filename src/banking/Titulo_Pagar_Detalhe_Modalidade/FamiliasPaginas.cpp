// The handler families of the bank pages, each installed once over its table of members.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/FamiliasPaginas.h"

#include "banking/Banco/U_Banco.h"
#include "banking/CamposBoleto/CamposBoleto.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "banking/codbar/EntradaBoleto.h"
#include "framework/C_Global_Form.h"
#include "framework/Rotinas.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/ModalRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace banking {

namespace {

using Saida = MembroBancoFornecedor::Saida;

// Shared by the handlers that need a bank first: the exits of the bar-code type and of the slip
// code, and the button that lists the types.
const QString kInformeBanco = QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!");
const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

// An empty name stands for a control the page does not have. It must not reach findChild, where it
// could match an unrelated widget. A control of another class than T gives null as well, so
// callers test the result.
template <class T = QWidget> T* membroDo(QWidget& f, const QString& nome) {
    return nome.isEmpty() ? nullptr : f.findChild<T*>(nome);
}

QString textoDe(QWidget* w) {
    // A missing widget or one that is not a line edit reads as empty.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return {};
}

bool campoVazio(const db::Field& c) {
    // Blanks count as empty, but a bank code of 0 counts as filled.
    return c.IsNull() || c.AsString().trimmed().isEmpty();
}

// A name looked up with its errors ignored: empty when there is none.
QString nomeDoBanco(const QVariant& banco) {
    try {
        return xelpa::BuscaCampo(QStringLiteral("XELPA_FIN.BANCO"), QStringLiteral("NOME"),
                                 QStringLiteral("CODIGO_BANCO"), {}, banco)
            .toString();
    } catch (const core::Exception&) {
        return {};
    }
}

QVariant ouNulo(const QString& texto) {
    // A name that was not found is stored as Null and not as an empty text.
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

codbar::TipoLayout layoutDo(QWidget& f, const QString& grupo) {
    auto* g = membroDo<ui::DBRadioGroup>(f, grupo);
    // Only the second item means the typed line. A missing group, no choice or the first item all
    // read as the bar code.
    return g && g->ItemIndex() == 1 ? codbar::TipoLayout::LinhaDigitavel : codbar::TipoLayout::CodigoBarra;
}

void escreveSeEditando(TF_Titulo_Pagar_Detalhe_Modalidade& f, const char* coluna, const QVariant& valor) {
    // Exits also run while the row is only browsed; this test keeps them from writing then.
    if (f.emEdicao())
        f.campo(coluna).SetValue(valor);
}

// The code's search, F3 in the edit, the click, then the edit's exit.
void ligaPesquisa(QWidget* edit, QAbstractButton* botao, bool teclaF3 = true) {
    // With teclaF3 false the key is not tied to the button, and the search is reached by its click
    // alone.
    if (edit && botao && teclaF3)
        ui::SetLookupButton(edit, botao);
}

// The focus to `alvo` from inside the exit of `deixado`, without running that exit again.
void focaDe(QWidget* deixado, QWidget* alvo) {
    // Without a target the focus stays where it is.
    if (!alvo)
        return;
    // When the target is the control being left, the focus is just put back and no exit has to be
    // held off.
    if (deixado && deixado != alvo)
        xelpa::SemOnExit(deixado, [alvo] { alvo->setFocus(Qt::OtherFocusReason); });
    else
        alvo->setFocus(Qt::OtherFocusReason);
}

QVariant pesquisaBanco() {
    // The callers store the result directly in CODIGO_BANCO_FORNECEDOR, so it has to be the code
    // and not the name.
    return xelpa::PesquisaGlobal(
        QStringLiteral("SELECT NOME \"Nome\", CODIGO_BANCO \"Código\" FROM XELPA_FIN.BANCO"
                       " WHERE NOME LIKE :WordSearch"),
        {}, 2, true);
}

// ------------------------------------------------------------------ F1

void saidaBancoFornecedor(TF_Titulo_Pagar_Detalhe_Modalidade& f, const MembroBancoFornecedor& m,
                          QWidget* edit) {
    // The exit looks up the code held by the field, while the edit's own text is used only by
    // Recusa to see whether something was typed.
    db::Field& banco = f.campo("CODIGO_BANCO_FORNECEDOR");
    switch (m.saida) {
    case Saida::Nenhuma:
        return;
    // An unknown or missing bank clears the name.
    case Saida::Sempre:
        escreveSeEditando(f, "BANCO_CREDITO", ouNulo(nomeDoBanco(banco.Value())));
        break;
    // Null and 0 are both taken as no bank, and the name already in the row stays.
    case Saida::ComBanco:
        if (!banco.IsNull() && banco.AsInteger() != 0)
            escreveSeEditando(f, "BANCO_CREDITO", ouNulo(nomeDoBanco(banco.Value())));
        break;
    // These two differ only without a bank: LimpaSemBanco clears the name, SoComBanco leaves it.
    case Saida::LimpaSemBanco:
    case Saida::SoComBanco:
        if (!campoVazio(banco))
            escreveSeEditando(f, "BANCO_CREDITO", ouNulo(nomeDoBanco(banco.Value())));
        else if (m.saida == Saida::LimpaSemBanco)
            escreveSeEditando(f, "BANCO_CREDITO", QVariant());
        break;
    case Saida::Recusa: {
        // A blank code may be left, and the name in the row stays as it is.
        if (textoDe(edit).trimmed().isEmpty())
            break;
        const QString nome = nomeDoBanco(banco.Value());
        if (nome.isEmpty()) {
            ui::MessageDlg(QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"),
                           ui::mtError, ui::mbOK);
            // The name is cleared before Abort, which leaves the function, so the row does not
            // keep the name of the previous bank beside a code that was refused.
            escreveSeEditando(f, "BANCO_CREDITO", QVariant());
            edit->setFocus(Qt::OtherFocusReason);
            ui::Abort();
        }
        escreveSeEditando(f, "BANCO_CREDITO", nome);
        break;
    }
    case Saida::Avisa: {
        if (campoVazio(banco)) {
            escreveSeEditando(f, "BANCO_CREDITO", QVariant());
            break;
        }
        const QString nome = nomeDoBanco(banco.Value());
        escreveSeEditando(f, "BANCO_CREDITO", ouNulo(nome));
        // The exit goes on: the code stays to be corrected, and each exit tells it again.
        if (nome.isEmpty()) {
            ui::MessageDlg(QStringLiteral("Banco não encontrado. Verifique!"), ui::mtError, ui::mbOK);
            edit->setFocus(Qt::OtherFocusReason);
        }
        break;
    }
    }
    // Comes after the switch so that it applies whatever happened to the name, except for Nenhuma
    // and for a refusal, which have left by then.
    if (m.compensacaoBB && !banco.IsNull() && banco.AsInteger() == 1)
        escreveSeEditando(f, "CODIGO_COMPENSACAO", QString(""));
}

void instalaBancoFornecedor(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    for (const MembroBancoFornecedor& m : MembrosBancoFornecedor()) {
        auto* edit = membroDo(f, m.edit);
        auto* botao = membroDo<QAbstractButton>(f, m.botao);
        // A member is installed only with both its edit and its button, so a form lacking one of
        // them is simply passed over.
        if (!edit || !botao)
            continue;
        ligaPesquisa(edit, botao);
        // The member is copied into the handler, while the form is held by reference and must
        // outlive it.
        if (m.saida != Saida::Nenhuma)
            xelpa::SetOnExit(edit, [&f, m, edit](QObject*) { saidaBancoFornecedor(f, m, edit); });
        ui::Connect(botao, &QAbstractButton::clicked, &f, [&f, m, edit] {
            edit->setFocus(Qt::OtherFocusReason);
            const QVariant escolha = pesquisaBanco();
            // A cancelled search leaves the row as it was, and so does a choice made while the row
            // is not being edited.
            if (db::IsNull(escolha) || !f.emEdicao())
                return;
            f.campo("CODIGO_BANCO_FORNECEDOR").SetValue(escolha);
            // The search writes the field without the user leaving the edit, so the exit that
            // fetches the name is run by hand. DBEdit26 has no exit of its own and names DBEdit19,
            // whose exit runs if that edit shows a text.
            if (m.saidaAposPesquisa.isEmpty()) {
                xelpa::ExecutaOnExitDe(edit);
            } else if (auto* outro = membroDo(f, m.saidaAposPesquisa); outro && !textoDe(outro).isEmpty()) {
                xelpa::ExecutaOnExitDe(outro);
            }
        });
    }
}

// ------------------------------------------------------------------ F2, F3, F5, K5

void saidaTipoCodBar(TF_Titulo_Pagar_Detalhe_Modalidade& f, const MembroBoleto& m) {
    db::Field& banco = f.campo("CODIGO_BANCO_FORNECEDOR");
    // Bar-code types belong to a bank, so without one the type cannot be looked up: the focus goes
    // to the bank and the exit ends.
    if (campoVazio(banco)) {
        ui::MessageBox(kInformeBanco, kAdvertencia, ui::MB_ICONWARNING);
        focaDe(membroDo(f, m.tipoEdit), membroDo(f, m.bancoEdit));
        ui::Abort();
    }
    QString descricao;
    try {
        // The bank is part of the search, so a type id of another bank finds no description. A
        // failed lookup leaves the description empty and the exit goes on.
        descricao = xelpa::BuscaCampo(QStringLiteral("XELPA_FIN.TIPO_CODBAR"), QStringLiteral("DESCRICAO"),
                                      QStringLiteral("ID_TIPO_CODBAR"),
                                      QStringLiteral("CODIGO_BANCO = CAST(:BANCO AS numeric)"),
                                      {{QStringLiteral("BANCO"), banco.AsString()}},
                                      f.campo("ID_TIPO_CODBAR").Value())
                        .toString();
    } catch (const core::Exception&) {
    }
    if (auto* l = membroDo<QLabel>(f, m.tipoNome))
        l->setText(descricao);
    // The grid is rebuilt even when the description was not found, since its layout is taken from
    // the radio group.
    f.MontaGridCamposBoleto(layoutDo(f, m.layout));
}

void saidaBancoBoleto(TF_Titulo_Pagar_Detalhe_Modalidade& f, const MembroBoleto& m, QWidget* edit) {
    db::Field& banco = f.campo("CODIGO_BANCO_FORNECEDOR");
    if (auto* l = membroDo<QLabel>(f, m.bancoNome)) {
        // A blank bank empties the label without a lookup, so the warning below can tell an
        // unknown code from a missing one.
        l->setText(campoVazio(banco) ? QString() : nomeDoBanco(banco.Value()));
        // The exit goes on: the code stays to be corrected, and each exit tells it again.
        if (m.avisaBancoDesconhecido && l->text().isEmpty() && !campoVazio(banco)) {
            ui::MessageDlg(QStringLiteral("Banco não encontrado. Verifique!"), ui::mtError, ui::mbOK);
            edit->setFocus(Qt::OtherFocusReason);
        }
    }
    auto* tipo = membroDo(f, m.tipoEdit);
    // NovoCodBanco holds the bank this exit last handled. With 341 in it, a typed 237 is another
    // bank and brings the default type of 237, while 341 typed again is not.
    const bool outroBanco = !textoDe(edit).trimmed().isEmpty() && banco.AsInteger() != f.NovoCodBanco;
    // A blank edit or the same bank keeps the type, provided there is one. The type's exit still
    // runs, to refresh the description and the grid.
    if (!outroBanco && !campoVazio(f.campo("ID_TIPO_CODBAR"))) {
        if (tipo)
            xelpa::ExecutaOnExitDe(tipo);
        return;
    }
    // Another bank brings its default type; the same bank keeps a type chosen by hand.
    const qint64 padrao = campoVazio(banco) ? 0 : TipoCodBarPadrao(banco.AsInteger());
    // Noted before the type's exit runs, so that leaving the bank again finds it unchanged and
    // keeps a type chosen meanwhile.
    f.NovoCodBanco = banco.AsInteger();
    // A bank without a default type leaves the column alone.
    if (padrao > 0)
        escreveSeEditando(f, "ID_TIPO_CODBAR", padrao);
    // This exit finishes the work: it shows the description and rebuilds the grid, or shows its
    // warning when the bank is blank.
    if (tipo)
        xelpa::ExecutaOnExitDe(tipo);
}

// A refusal of the slip entry: an error box, the focus back to the edit, the silent abort.
[[noreturn]] void recusaCodigo(QWidget* edit, const QString& mensagem) {
    ui::MessageDlg(mensagem, ui::mtError, ui::mbOK);
    edit->setFocus(Qt::OtherFocusReason);
    // Callers rely on not coming back from here: saidaCodigoTributo reads its decoded result right
    // after the catch that calls this.
    ui::Abort();
}

void enterCodigo(TF_Titulo_Pagar_Detalhe_Modalidade& f, const MembroBoleto& m, QLineEdit* edit) {
    const QString codigo = edit->text();
    // An empty edit and a lone "!" are not treated as a code, and a row that is not being edited
    // is not filled.
    if (codigo.isEmpty() || codigo == QLatin1String("!") || !f.emEdicao())
        return;
    try {
        // A refusal by the decoder is turned into the page's error box; other exceptions pass on
        // to the caller.
        SetarCodBarraBoleto(f.modalidade(), codigo, layoutDo(f, m.layout), *f.Q_Grid);
    } catch (const codbar::CodigoRecusado& e) {
        recusaCodigo(edit, e.Message());
    }
}

void saidaCodigo(TF_Titulo_Pagar_Detalhe_Modalidade& f, const MembroBoleto& m, QLineEdit* edit) {
    auto* banco = membroDo(f, m.bancoEdit);
    // A code needs the bank of its slip. The test asks for a typed code as well, so an empty edit
    // can be left without choosing a bank first.
    if (banco && textoDe(banco).trimmed().isEmpty() && !edit->text().trimmed().isEmpty()) {
        ui::MessageBox(kInformeBanco, kAdvertencia, ui::MB_ICONWARNING);
        focaDe(edit, banco);
        ui::Abort();
    }
    const codbar::TipoLayout layout = layoutDo(f, m.layout);
    const QString forma = f.campo("MODALIDADE_PAGAMENTO").AsString();
    // The form has to be tested for being empty, because contains is true for an empty text and
    // would check the code with no launch form chosen.
    if (!forma.isEmpty() && m.formasConferidas.join(QStringLiteral(", ")).contains(forma) &&
        !edit->text().isEmpty()) {
        const QString recusa = codbar::ConfereCodigoBoleto(edit->text(), layout);
        // The refusal leaves the function, so a code that fails the check is neither stored nor
        // decoded.
        if (!recusa.isEmpty())
            recusaCodigo(edit, recusa);
        // A checked code is the row's bar code, a typed line turned into one.
        if (m.gravaCodigo && f.emEdicao())
            f.campo("CODIGO_BARRA_BOLETO")
                .SetAsString(layout == codbar::TipoLayout::LinhaDigitavel
                                 ? codbar::LinhaDigitavelParaCodigoBarra(edit->text())
                                 : edit->text());
    }
    // A typed line is decoded on leaving the edit as well as on Enter; a bar code is decoded on
    // Enter alone.
    if (layout == codbar::TipoLayout::LinhaDigitavel)
        enterCodigo(f, m, edit);
}

void instalaBoleto(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    for (const MembroBoleto& m : MembrosBoleto()) {
        auto* banco = membroDo(f, m.bancoEdit);
        auto* bancoBotao = membroDo<QAbstractButton>(f, m.bancoBotao);
        auto* tipo = membroDo(f, m.tipoEdit);
        auto* tipoBotao = membroDo<QAbstractButton>(f, m.tipoBotao);
        // Bank, type, layout, code and grid are looked up and installed separately, so a sheet
        // that lacks one of them still gets the others.
        if (banco && bancoBotao) {
            ligaPesquisa(banco, bancoBotao);
            xelpa::SetOnExit(banco, [&f, m, banco](QObject*) { saidaBancoBoleto(f, m, banco); });
            ui::Connect(bancoBotao, &QAbstractButton::clicked, &f, [&f, banco] {
                banco->setFocus(Qt::OtherFocusReason);
                const QVariant escolha = pesquisaBanco();
                if (db::IsNull(escolha) || !f.emEdicao())
                    return;
                f.campo("CODIGO_BANCO_FORNECEDOR").SetValue(escolha);
                // Runs the bank's exit by hand after the search, which brings the name, the
                // default type and the grid up to date.
                xelpa::ExecutaOnExitDe(banco);
            });
        }
        if (tipo && tipoBotao) {
            // On the sheet whose bank edit is DBEdtCodBancoFornSicoob the type search has no F3
            // key and is reached by the button.
            ligaPesquisa(tipo, tipoBotao, m.bancoEdit != QLatin1String("DBEdtCodBancoFornSicoob"));
            xelpa::SetOnExit(tipo, [&f, m](QObject*) { saidaTipoCodBar(f, m); });
            ui::Connect(tipoBotao, &QAbstractButton::clicked, &f, [&f, m, tipo, banco] {
                // The types are the slip bank's: without a bank there is nothing to list.
                const db::Field& codigoBanco = f.campo("CODIGO_BANCO_FORNECEDOR");
                if (campoVazio(codigoBanco)) {
                    // With tipoSoComBanco the message is left out, but the focus still goes to the
                    // bank and no search opens.
                    if (!m.tipoSoComBanco)
                        ui::MessageBox(kInformeBanco, kAdvertencia, ui::MB_ICONWARNING);
                    // The exit of whatever holds the focus is held off; if that were the type
                    // edit, its exit would give the same warning a second time.
                    focaDe(QApplication::focusWidget(), banco);
                    return;
                }
                // Taken before the focus moves, because moving it can run the exit of another
                // control, which may write to the row.
                const QString bancoDoBoleto = codigoBanco.AsString();
                tipo->setFocus(Qt::OtherFocusReason);
                const QVariant escolha = xelpa::PesquisaGlobal(
                    QStringLiteral(
                        "SELECT DESCRICAO \"Descrição\", ID_TIPO_CODBAR \"Código\" FROM XELPA_FIN.TIPO_CODBAR"
                        " WHERE CODIGO_BANCO = CAST(:BANCO AS numeric) AND DESCRICAO LIKE :WordSearch"),
                    {{QStringLiteral("BANCO"), bancoDoBoleto}}, 2, true);
                if (db::IsNull(escolha) || !f.emEdicao())
                    return;
                f.campo("ID_TIPO_CODBAR").SetValue(escolha);
                // The type's exit shows the description of the choice and rebuilds the grid.
                xelpa::ExecutaOnExitDe(tipo);
            });
        }
        if (auto* grupo = membroDo<ui::DBRadioGroup>(f, m.layout)) {
            grupo->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
            // The first item is chosen before the handler is connected, so setting up the group
            // does not start a lookup or rebuild the grid.
            grupo->SetItemIndex(0);
            ui::Connect(grupo, &ui::DBRadioGroup::itemClicked, &f, [&f, m, grupo, banco](int) {
                // The label beside the code edit takes the caption of the chosen layout.
                if (auto* l = membroDo<QLabel>(f, m.layoutNome); l && grupo->ItemIndex() >= 0)
                    l->setText(grupo->Button(grupo->ItemIndex())->text());
                // With the flag and a bank in the row, the grid is reached by way of the bank's
                // exit and then the type's; otherwise it is built directly.
                if (m.layoutReexecutaBanco && banco && !f.campo("CODIGO_BANCO_FORNECEDOR").IsNull())
                    xelpa::ExecutaOnExitDe(banco);
                else
                    f.MontaGridCamposBoleto(layoutDo(f, m.layout));
            });
        }
        // The slip entry goes on a sheet whose launch forms it checks (the list-driven pages check
        // theirs by their tables).
        auto* codigo = membroDo<QLineEdit>(f, m.codigoEdit);
        if (codigo && (m.listas || !m.formasConferidas.isEmpty())) {
            // Leaving the edit checks the code and may store it; Enter goes straight to decoding
            // without that check.
            xelpa::SetOnExit(codigo, [&f, m, codigo](QObject*) { saidaCodigo(f, m, codigo); });
            ui::Connect(codigo, &QLineEdit::returnPressed, &f,
                        [&f, m, codigo] { enterCodigo(f, m, codigo); });
        }
        if (codigo) {
            if (auto* limpa = membroDo<QAbstractButton>(f, m.limpa))
                ui::Connect(limpa, &QAbstractButton::clicked, &f, [codigo] {
                    codigo->clear();
                    codigo->setFocus(Qt::OtherFocusReason);
                });
        }
        if (auto* grade = membroDo<QTableView>(f, m.grade)) {
            // The grids share the one model of the form, so whatever fills it shows on any sheet
            // that is opened.
            grade->setModel(f.Q_Grid);
            // The description and the value; the column's name is the grid's own business.
            grade->setColumnHidden(CamposBoletoModel::NOME_CAMPO, true);
            grade->horizontalHeader()->setSectionResizeMode(CamposBoletoModel::DESCRICAO_CAMPO,
                                                            QHeaderView::ResizeToContents);
            grade->horizontalHeader()->setStretchLastSection(true);
            // Each line is a field's caption and its value: the columns need no heading.
            grade->horizontalHeader()->hide();
            grade->verticalHeader()->hide();
        }
    }
}

// ------------------------------------------------------------------ K1

void saidaCodigoTributo(TF_Titulo_Pagar_Detalhe_Modalidade& f, const MembroTributo& m, QWidget* edit,
                        const QString& codigo) {
    // An empty code leaves the values decoded earlier in the row.
    if (codigo.isEmpty())
        return;
    codbar::TCodBarFEBRABAN lido;
    try {
        // Decoding comes before the edit test, so a wrong code is refused even while the row is
        // only browsed.
        lido = codbar::DecodificaCodBarFEBRABAN(codigo, f.EmissaoTitulo());
    } catch (const codbar::CodigoRecusado& e) {
        recusaCodigo(edit, e.Message());
    }
    if (!f.emEdicao())
        return;
    // Not every code carries a due date. Without one the column keeps its value and, at the end,
    // the date edit is opened for typing; with one it is closed.
    const bool comVencimento = lido.DataVencimento.isValid();
    if (comVencimento)
        f.campo("DATA_VENCIMENTO_BOLETO").SetValue(lido.DataVencimento);
    const QString blocos[] = {lido.linhaDigitavelBloco1, lido.linhaDigitavelBloco2, lido.linhaDigitavelBloco3,
                              lido.linhaDigitavelBloco4};
    // The columns count from 1 and the array from 0. The temporary name lives until the end of the
    // whole statement, so the pointer given to campo stays valid during the call.
    for (int i = 0; i < 4; ++i)
        f.campo(QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i + 1).toLatin1().constData())
            .SetAsString(blocos[i]);
    // The line is kept twice, in four blocks and joined; both come from the decoder's result and
    // agree.
    f.campo("LINHA_DIGITAVEL_BOLETO").SetAsString(blocos[0] + blocos[1] + blocos[2] + blocos[3]);
    f.campo("VALOR").SetAsBCD(lido.Valor);
    // Set for bank 33 in the table; the other banks get VALOR alone.
    if (m.valorDocumento)
        f.campo("VALOR_DOCUMENTO").SetAsBCD(lido.Valor);
    if (auto* vencimento = membroDo(f, m.vencimento))
        xelpa::HabilitaEdicaoCampo(vencimento, !comVencimento);
}

void saidaBloco(TF_Titulo_Pagar_Detalhe_Modalidade& f, const MembroTributo& m, QLineEdit* bloco) {
    // The blocks count only in the typed-line layout, and an empty one may be left.
    if (layoutDo(f, m.layout) != codbar::TipoLayout::LinhaDigitavel || bloco->text().isEmpty())
        return;
    // value(0) gives an empty name when the member has no blocks, and membroDo then gives null,
    // which is passed on as an empty first block.
    auto* bloco1 = membroDo<QLineEdit>(f, m.blocos.value(0));
    // When the first block itself is left, both arguments are its text.
    const RecusaBloco recusa = ConfereBloco(bloco->text(), bloco1 ? bloco1->text() : QString());
    if (!recusa.mensagem.isEmpty()) {
        ui::MessageDlg(recusa.mensagem, recusa.erro ? ui::mtError : ui::mtWarning, ui::mbOK);
        // The focus stays on the block unless focoNoInicio is set. Then a missing first block
        // leads to the bar-code edit and a wrong check digit to the first block, while a wrong
        // length still stays here.
        QWidget* foco = bloco;
        if (m.focoNoInicio && recusa.doBloco1)
            foco = membroDo(f, m.codigo);
        else if (m.focoNoInicio && recusa.erro)
            foco = bloco1;
        // The exit of this block is held off while the focus moves, so the message does not come
        // twice.
        focaDe(bloco, foco);
        ui::Abort();
    }
    // A block is eleven digits of the code and a check digit. Joining whole blocks gives the line
    // of 4 x 12 = 48 characters, joining the first eleven of each gives the bar code of 4 x 11 =
    // 44.
    QString linha, codigo;
    for (const QString& nome : m.blocos) {
        auto* e = membroDo<QLineEdit>(f, nome);
        const QString t = e ? e->text() : QString();
        linha += t;
        codigo += t.left(11);
    }
    // Each block runs this on its exit, and until the line is complete nothing is written. The
    // blocks may therefore be completed in any order after the first.
    if (linha.size() != 48 || !f.emEdicao())
        return;
    f.campo("CODIGO_BARRA_BOLETO").SetAsString(codigo);
    // From here the typed line follows the same path as a scanned bar code. A refusal puts the
    // focus on the bar-code edit, which exists because the blocks are installed only after it was
    // found.
    saidaCodigoTributo(f, m, membroDo(f, m.codigo), codigo);
}

void instalaTributo(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    for (const MembroTributo& m : MembrosTributo()) {
        auto* codigo = membroDo<QLineEdit>(f, m.codigo);
        // The bar-code edit is the centre of the sheet: without it neither the blocks nor the
        // layout group nor the clear buttons are installed.
        if (!codigo)
            continue;
        xelpa::SetOnExit(codigo,
                         [&f, m, codigo](QObject*) { saidaCodigoTributo(f, m, codigo, codigo->text()); });
        for (const QString& nome : m.blocos)
            if (auto* b = membroDo<QLineEdit>(f, nome))
                xelpa::SetOnExit(b, [&f, m, b](QObject*) { saidaBloco(f, m, b); });
        if (auto* grupo = membroDo<ui::DBRadioGroup>(f, m.layout)) {
            // The standard items are set only if the group has none yet, neither values nor a
            // first button, so items it already has are kept.
            if (grupo->Values().isEmpty() && grupo->Button(0) == nullptr)
                grupo->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
            // Chosen before connecting, so AplicaLayoutTributo does not run during installation.
            grupo->SetItemIndex(0);
            ui::Connect(grupo, &ui::DBRadioGroup::itemClicked, &f, [&f](int) { f.AplicaLayoutTributo(); });
        }
        if (auto* limpa = membroDo<QAbstractButton>(f, m.limpaCodigo))
            ui::Connect(limpa, &QAbstractButton::clicked, &f, [&f, codigo] {
                codigo->clear();
                codigo->setFocus(Qt::OtherFocusReason);
                // The column is cleared along with the edit; otherwise the row would keep a bar
                // code the page no longer shows.
                escreveSeEditando(f, "CODIGO_BARRA_BOLETO", QVariant());
            });
        if (auto* limpa = membroDo<QAbstractButton>(f, m.limpaLinha))
            ui::Connect(limpa, &QAbstractButton::clicked, &f, [&f, m] {
                for (const QString& nome : m.blocos)
                    if (auto* b = membroDo<QLineEdit>(f, nome))
                        b->clear();
                // The blocks are emptied first, then the joined line in the row becomes Null.
                escreveSeEditando(f, "LINHA_DIGITAVEL_BOLETO", QVariant());
            });
    }
}

// ------------------------------------------------------------------ K2

void saidaCodigoInss(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    db::Field& codigo = f.campo("CODIGO_PARAMETRO_PAG_INSS");
    // toLongLong gives 0 for a text that is not a number, so "A1" ends here like an empty code or
    // 0. "0012" goes on and is searched as 12.
    if (codigo.IsNull() || codigo.AsString().trimmed().toLongLong() == 0 || !f.emEdicao())
        return;
    std::unique_ptr<db::Query> q;
    try {
        q = xelpa::AbreConsulta(QStringLiteral("SELECT /*PRG #6018 */ ID_PARAMETRO_PAGAMENTO_INSS, DESCRICAO"
                                               "   FROM XELPA_RH.PARAMETRO_PAGAMENTO_INSS"
                                               "  WHERE CODIGO = :CODIGO_PARAMETRO_PAG_INSS"),
                                {{QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"),
                                  QString::number(codigo.AsString().trimmed().toLongLong())}});
    } catch (const core::Exception&) {
        // A failed query is passed over without a message and the row keeps its id and
        // description.
        return;
    }
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Atenção! \rCódigo de Pagamento não localizado!"), ui::mtError,
                       ui::mbOK);
        // The id and description of an earlier code must not stay beside one that was not found.
        // The exit is not aborted, so the typed code remains.
        f.campo("ID_PARAMETRO_PAGAMENTO_INSS").Clear();
        f.campo("DESCRICAO_PARAMETRO_PAG_INSS").Clear();
        return;
    }
    // The code is what the user types; the id and the description are derived from it and written
    // together, so they describe the same parameter.
    f.campo("ID_PARAMETRO_PAGAMENTO_INSS")
        .SetValue(q->FieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).Value());
    f.campo("DESCRICAO_PARAMETRO_PAG_INSS").SetValue(q->FieldByName(QStringLiteral("DESCRICAO")).Value());
}

void instalaCodigoInss(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    // Edit and search button of the INSS payment code on the pages that have one. They write the
    // same columns, so one exit serves them all.
    const std::pair<const char*, const char*> membros[] = {
        {"dbtCodigoPagamentoItau", "psqCodigoPagamentoItau"},
        {"dbtCodigoPagamentoBradesco", "psqCodigoPagamentoBradesco"},
        {"DBEdit11", "SpeedButton9"},
        {"Edt_CodigoPagamentoSicoob", "SpBCodigoPagamentoSicoob"},
        {"edtBanrisulTributoCodPagamento", "btnBanrisulTributoCodPagamento"},
        {"edtSofisaTributoCodPagamento", "btnSofisaTributoCodPagamento"}};
    for (const auto& [nomeEdit, nomeBotao] : membros) {
        auto* edit = membroDo<ui::DBEdit>(f, QLatin1String(nomeEdit));
        auto* botao = membroDo<QAbstractButton>(f, QLatin1String(nomeBotao));
        // Needs both controls, and the edit has to be a DBEdit because its character case is set
        // below.
        if (!edit || !botao)
            continue;
        edit->SetCharCase(ui::CharCase::UpperCase);
        ligaPesquisa(edit, botao);
        xelpa::SetOnExit(edit, [&f](QObject*) { saidaCodigoInss(f); });
        ui::Connect(botao, &QAbstractButton::clicked, &f, [&f, edit] {
            edit->setFocus(Qt::OtherFocusReason);
            const QVariant escolha = xelpa::PesquisaGlobal(
                QStringLiteral(
                    "SELECT /*PRG #6018 */ codigo \"Código\", substr(descricao,1,250) \"Descrição\"  "
                    "FROM XELPA_RH.PARAMETRO_PAGAMENTO_INSS WHERE descricao Like :WordSearch"),
                {}, 1, true);
            if (db::IsNull(escolha) || !f.emEdicao())
                return;
            f.campo("CODIGO_PARAMETRO_PAG_INSS").SetValue(escolha);
            // The search returns the code alone; the edit's exit then fetches the id and the
            // description.
            xelpa::ExecutaOnExitDe(edit);
        });
    }
}

// ------------------------------------------------------------------ K3, K4, K7

void instalaFgtsELancamento(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    for (const char* nome :
         {"CkBPgtoFGTSSicoob", "cxDBCheckBox1", "cxDBCheckBox2", "ckPagFGTSBB", "ckPagFGTSReal"})
        if (auto* caixa = membroDo<ui::DBCheckBox>(f, QLatin1String(nome)))
            ui::Connect(caixa, &QAbstractButton::clicked, &f, [&f] {
                // Outside an edit a click neither writes nor lays the page out again.
                if (!f.emEdicao())
                    return;
                // The contributor type is a default for a new row with the box ticked. Unticking
                // the box, or ticking it on a stored row, leaves the type alone.
                if (f.modalidade().State() == db::DataSetState::Insert &&
                    f.campo("PAGAMENTO_FGTS").AsString().trimmed() == QLatin1String("1"))
                    f.campo("TIPO_CONTRIBUINTE").SetAsInteger(2);
                f.MostraCamposModalidade();
            });
    for (const char* nome :
         {"DBLkC_ModalidadeSicoob", "cmbBanrisulModalidade", "cmbSafraModalidade", "cmbSofisaModalidade"})
        if (auto* combo = membroDo<ui::DBLookupComboBox>(f, QLatin1String(nome)))
            ui::Connect(combo, qOverload<int>(&QComboBox::activated), &f, [&f, combo](int) {
                // The caption is stored before the layout is refreshed. Outside an edit the column
                // is left alone, but the page is still laid out.
                if (f.emEdicao())
                    f.campo("DESCRICAO_MODALIDADE").SetAsString(combo->currentText());
                f.MostraCamposModalidade();
            });
}

} // namespace

void CamaraCompensacaoClick(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    ui::DBRadioGroup* camara = f.rgpBanrisulCamaraCompensacao;
    // Index 2 is the PIX item, as the refusal at the end shows.
    const bool pix = camara->ItemIndex() == 2;
    // While the group is disabled, the PIX controls keep the state they were given elsewhere.
    if (camara->isEnabled()) {
        for (QWidget* w : std::initializer_list<QWidget*>{f.pnlBanrisulPix, f.ckb_Banrisul_tipo_chave_pix,
                                                          f.ckb_Banrisul_tipo_conta_pix})
            w->setEnabled(pix);
        xelpa::HabilitaEdicaoCampo(f.edt_Banrisul_chave_pix, pix);
    }
    const bool transferencia = f.campo("MODALIDADE_PAGAMENTO").AsString() == QLatin1String("45");
    // A PIX key has a place only in launch form "45"; under any other form it is cleared,
    // whichever chamber was clicked.
    if (!transferencia && f.emEdicao()) {
        f.campo("CHAVE_PIX").Clear();
        f.campo("TIPO_CHAVE").Clear();
    }
    // Comes last because it aborts: the controls have been set and the key cleared by then. PIX
    // with form "45" passes, PIX with "03" is refused.
    if (pix && !transferencia) {
        ui::MessageBox(QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = "
                                      "\"Transferências via PIX\""),
                       QStringLiteral(".:: Opção Não Disponível ::."), ui::MB_ICONINFORMATION);
        ui::Abort();
    }
}

namespace {

void instalaDemais(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    for (ui::DBRadioGroup* g : {f.rgpBanrisulCamaraCompensacao, f.rgpSafraCamaraCompensacao})
        ui::Connect(g, &ui::DBRadioGroup::itemClicked, &f, [&f](int) { CamaraCompensacaoClick(f); });

    // F7: the bank registry, modal; nothing is reloaded on return.
    for (const char* nome :
         {"SpeedButton5", "SpeedButton7", "SpeedButton11", "cadBanco", "SpeedButton15", "SpeedButton17",
          "SpeedButton19", "SpeedButton21", "SpeedButton14", "SpeedButton25", "SpeedButton31",
          "SpeedButton36", "SpeedButton35", "btnCadastraBancoSafra"})
        if (auto* b = membroDo<QAbstractButton>(f, QLatin1String(nome)))
            ui::Connect(b, &QAbstractButton::clicked, &f, [&f] {
                // Built for the click and destroyed when the modal run ends, so a later click
                // opens a fresh one.
                TF_Banco bancos(&f);
                ui::ShowModal(&bancos);
            });

    // F8: these launch-form selectors change only with the mouse.
    struct SemTeclado : QObject {
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* e) override {
            // True stops the event before the combo sees it; mouse and other events go through.
            return e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride;
        }
    };
    for (const char* nome : {"DBComboBox1", "DBComboBox2"})
        if (auto* c = membroDo(f, QLatin1String(nome)))
            c->installEventFilter(new SemTeclado(c));

    // F9: the clear buttons of the utility and tax sub-pages are K1's. F10: a favoured party's
    // name makes it a person.
    for (const char* nome :
         {"DBEdit32", "edtSofisaFavorecido", "edtBanrisulFavorecido", "edtSafraFavorecido", "DBEdit4"})
        if (auto* e = membroDo<QLineEdit>(f, QLatin1String(nome)))
            xelpa::SetOnExit(e, [&f, e](QObject*) {
                // An emptied name leaves the person type as it is.
                if (!e->text().isEmpty() && f.emEdicao())
                    f.campo("TIPO_PESSOA_FAVORECIDO").SetAsString(QStringLiteral("F"));
            });

    // F11: showing these pages draws these groups in the normal style.
    const std::pair<const char*, std::initializer_list<const char*>> mostras[] = {
        {"TabBrasil", {"rgTipoPessoaBB"}},
        {"TabReal", {"rgTipoPessoaReal"}},
        {"TabCreditoCCBB", {"rgCamaraCompensacaoReal", "rgTipoServicoReal"}},
        {"TabCreditoCCReal", {"rgCamaraCompensacaoReal", "rgTipoServicoReal"}},
        {"TabCreditoCCUnb", {"rgCamaraCompensacaoReal", "rgTipoServicoReal"}},
        {"TabCreditoCCItau", {"rgCamaraCompensacaoReal", "rgTipoServicoReal"}},
        {"TabCreditoCCSantander", {"rgCamaraCompensacaoReal", "rgTipoServicoReal"}},
        {"TabCreditoCCBradesco", {"rgCamaraCompensacaoReal", "rgTipoServicoReal"}}};
    for (const auto& [nomePagina, grupos] : mostras) {
        QWidget* pagina = membroDo(f, QLatin1String(nomePagina));
        QTabWidget* abas = nullptr;
        // Qt places a page in a stack inside its tab widget, so the tab widget is searched upwards
        // and not taken as the direct parent.
        for (QWidget* p = pagina ? pagina->parentWidget() : nullptr; p && !abas; p = p->parentWidget())
            abas = qobject_cast<QTabWidget*>(p);
        if (!abas)
            continue;
        QStringList nomes;
        for (const char* g : grupos)
            nomes << QLatin1String(g);
        ui::Connect(abas, &QTabWidget::currentChanged, &f, [&f, abas, pagina, nomes] {
            // The signal comes for every page of the tab widget; only the page of this entry goes
            // on.
            if (abas->currentWidget() != pagina)
                return;
            for (const QString& n : nomes)
                if (QWidget* g = membroDo(f, n)) {
                    // font() gives a read-only view, so a copy is changed and set back. Family and
                    // size stay as they were.
                    QFont fonte = g->font();
                    fonte.setBold(false);
                    fonte.setItalic(false);
                    g->setFont(fonte);
                }
        });
    }

    // K6: a value typed into the field grid goes into the row at once.
    ui::Connect(f.Q_Grid, &QAbstractItemModel::dataChanged, &f,
                [&f](const QModelIndex& de, const QModelIndex&, const QList<int>&) {
                    // The index tells which line of the grid changed, and that line is written to
                    // the row; when the signal covers several lines, it is the first of them.
                    if (f.emEdicao())
                        f.Q_Grid->SetaValorCampoBoleto(f.modalidade(), de.row());
                });
}

} // namespace

// ------------------------------------------------------------------ the members

const std::vector<MembroBancoFornecedor>& MembrosBancoFornecedor() {
    // Turns the literals of the table into names. An empty saidaApos means that the edit's own
    // exit follows the search.
    const auto membro = [](const char* edit, const char* botao, Saida saida, bool compensacaoBB = false,
                           const char* saidaApos = "") {
        return MembroBancoFornecedor{QLatin1String(edit), QLatin1String(botao), saida, compensacaoBB,
                                     QLatin1String(saidaApos)};
    };
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid. The third value of an entry chooses what leaving the edit does with the bank's
    // name.
    static const std::vector<MembroBancoFornecedor> m = {
        membro("DBEdit19", "SpeedButton2", Saida::Sempre),
        membro("DBEdit26", "SpeedButton3", Saida::Nenhuma, false, "DBEdit19"),
        membro("DBEdit115", "SpeedButton4", Saida::Sempre),
        membro("DBEdit6", "SpeedButton8", Saida::ComBanco),
        membro("dbeCodBancoForn", "psqBancoBB1", Saida::SoComBanco, true),
        membro("dbeCodBancoFornReal", "psqBancoReal1", Saida::LimpaSemBanco),
        membro("dbeCodBancoFornUnb", "psqBancoUnb1", Saida::LimpaSemBanco),
        membro("dbeCodBancoFornCtb", "psqBancoCtb1", Saida::LimpaSemBanco),
        membro("dbeCodBancoFornItau", "psqBancoItau1", Saida::LimpaSemBanco),
        membro("dbeCodBancoFornSantander", "psqBancoSantander1", Saida::LimpaSemBanco),
        membro("dbeCodBancoFornBradesco", "psqBancoBradesco", Saida::Avisa),
        membro("edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", Saida::Recusa),
        membro("DBEdit156", "SpeedButton29", Saida::Recusa),
        membro("edtSafraBancoFornecedor", "btnSafraBancoFornecedor", Saida::Recusa),
        membro("edtSofisaBancoFornecedor", "btnSofisaBancoFornecedor", Saida::Recusa),
    };
    return m;
}

const std::vector<MembroBoleto>& MembrosBoleto() {
    const auto membro = [](const char* banco, const char* bancoBotao, const char* bancoNome, const char* tipo,
                           const char* tipoBotao, const char* tipoNome, const char* layout,
                           const char* layoutNome) {
        // Fills the bank, type and layout parts of a sheet; the remaining names stay empty and the
        // flags at their defaults until entrada or the lines after the table set them.
        MembroBoleto m;
        m.bancoEdit = QLatin1String(banco);
        m.bancoBotao = QLatin1String(bancoBotao);
        m.bancoNome = QLatin1String(bancoNome);
        m.tipoEdit = QLatin1String(tipo);
        m.tipoBotao = QLatin1String(tipoBotao);
        m.tipoNome = QLatin1String(tipoNome);
        m.layout = QLatin1String(layout);
        m.layoutNome = QLatin1String(layoutNome);
        return m;
    };
    // The slip entry (K5) and the field grid of a slip sheet.
    const auto entrada = [](MembroBoleto& b, const char* codigo, const char* limpa, QStringList formas,
                            const char* grade) {
        // Changes the member it is given, where folha and lista take a copy and return it filled,
        // so that they can stand inside the initializer.
        b.codigoEdit = QLatin1String(codigo);
        b.limpa = QLatin1String(limpa);
        b.formasConferidas = std::move(formas);
        b.grade = QLatin1String(grade);
    };
    // A sheet of a page whose launch forms are a fixed table.
    const auto folha = [&](MembroBoleto m, const char* codigo, const char* limpa, QStringList formas,
                           const char* grade) {
        entrada(m, codigo, limpa, std::move(formas), grade);
        return m;
    };
    const auto lista = [&](MembroBoleto m, const char* codigo, const char* limpa, QStringList formas,
                           const char* grade) {
        entrada(m, codigo, limpa, std::move(formas), grade);
        // Marks the sheet as list-driven, which by itself is enough for instalaBoleto to install
        // the exit and Enter of its code edit.
        m.listas = true;
        return m;
    };
    // Built inside a function that runs at once, so members can still be changed by position
    // before the vector becomes constant.
    static const std::vector<MembroBoleto> m = [&] {
        std::vector<MembroBoleto> v{
            membro("edBanco", "B_Banco_Pagfor", "lbbanco", "dbtTipoCodBar", "psqTipoCodBar", "lblTipoCodBar",
                   "rg_Linha_Barra", "lb_Linha_Barra"),
            membro("DBEdit13", "SpeedButton10", "Label21", "dbtTipoCodBarHSBC", "psqTipoCodBarHSBC",
                   "lblTipoCodBarHSBC", "rgTipoLayoutHSBC", "Label20"),
            membro("dbtCodBancoFornBB", "psqBancoBB", "lblBancoForn", "dbtTipoCodBarBB", "psqTipoCodBarBB",
                   "lblTipoCodBarBB", "rgTipoLayoutBB", "lblCodBarBB"),
            membro("dbtCodBancoFornReal", "psqBancoReal", "lblBancoFornReal", "dbtTipoCodBarReal",
                   "psqTipoCodBarReal", "lblTipoCodBarReal", "rgTipoLayoutReal", "lblCodBarReal"),
            membro("dbtCodBancoFornUnb", "psqBancoUnb", "lblBancoFornUnb", "dbtTipoCodBarUnb",
                   "psqTipoCodBarUnb", "lblTipoCodBarUnb", "rgTipoLayoutUnb", "lblCodBarUnb"),
            membro("dbtCodBancoFornCtb", "psqBancoCtb", "lblBancoFornCtb", "dbtTipoCodBarCtb",
                   "psqTipoCodBarCtb", "lblTipoCodBarCtb", "rgTipoLayoutCtb", "lblCodBarCtb"),
            folha(membro("dbtCodBancoFornItau", "psqBancoItau", "lblBancoFornItau", "dbtTipoCodBarItau",
                         "psqTipoCodBarItau", "lblTipoCodBarItau", "rgTipoLayoutItau", "lblCodBarItau"),
                  "edtCodBarItau", "SpeedButton22",
                  {QStringLiteral("13"), QStringLiteral("19"), QStringLiteral("28"), QStringLiteral("30"),
                   QStringLiteral("31")},
                  "DBCtrlGrid5"),
            folha(membro("dbtCodBancoFornSantander", "psqBancoSantander", "lblBancoFornSantander",
                         "dbtTipoCodBarSantander", "psqTipoCodBarSantander", "lblTipoCodBarSantander",
                         "rgTipoLayoutSantander", "lblCodBarSantander"),
                  "edtCodBarSantander", "SpeedButton23",
                  {QStringLiteral("11"), QStringLiteral("30"), QStringLiteral("31")}, "DBCtrlGrid6"),
            folha(membro("dbtCodBancoFornBradesco", "psqBancoBradesco1", "lblBancoFornBradesco",
                         "dbtTipoCodBarBradesco", "psqTipoCodBarbradesco", "lblTipoCodBarBradesco",
                         "rgTipoLayoutBradesco", "Label230"),
                  "edtCodBarBradesco", "SpeedButton26",
                  {QStringLiteral("19"), QStringLiteral("30"), QStringLiteral("31")}, "DBCtrlGrid7"),
            lista(membro("DBEdtCodBancoFornSicoob", "SpBBancoFornSicoob", "LblBancoFornSicoob",
                         "DBEdTipoCodBarSicoob", "SpBTipoCodigoBarraSicoob", "LblTipoCodigoBarraSicoob",
                         "RdGTipoLayoutSicoob", "Label296"),
                  "EdtCodBarraSicoob", "SpBCodigoBarraSicoob", {QStringLiteral("30"), QStringLiteral("31")},
                  "DBCtrlGrid8"),
            lista(membro("edtBanrisulBancoFornecedorTT", "btnBanrisulBancoTT", "LblBancoFornBanrisul",
                         "edtBanrisulTipoCodBarraTT", "btnBanrisulTipoCodigoBarra",
                         "LblTipoCodigoBarraBanrisul", "rgpBanrisulTipoLayout", "lblBanrisulCodBarras"),
                  "edtBanrisulCodBarraTT", "btnBanrisulCodBarraLimpa",
                  {QStringLiteral("30"), QStringLiteral("31")}, "DBCtrlGrid10"),
            lista(membro("edtSafraBancoFornecedorTT", "btnSafraBancoTT", "LblBancoFornSafra",
                         "edtSafraTipoCodBarraTT", "btnSafraTipoCodigoBarra", "LblTipoCodigoBarraSafra",
                         "rgpSafraTipoLayout", "lblSafraCodBarras"),
                  "edtSafraCodBarraTT", "btnSafraCodBarraLimpa",
                  {QStringLiteral("CAB"), QStringLiteral("COB")}, "grdSafraCodigoBarras"),
            lista(membro("edtSofisaBancoFornecedorTT", "btnSofisaBancoTT", "LblBancoFornSofisa",
                         "edtSofisaTipoCodBarraTT", "btnSofisaTipoCodigoBarra", "LblTipoCodigoBarraSofisa",
                         "rgpSofisaTipoLayout", "lblSofisaCodBarras"),
                  "edtSofisaCodBarraTT", "btnSofisaCodBarraLimpa",
                  {QStringLiteral("30"), QStringLiteral("31")}, "DBCtrlGrid9"),
        };
        // These positions count from 0 in the order of the table: 0 is the edBanco sheet, 2 BB, 7
        // Santander and 8 Bradesco. A member inserted or moved above shifts them, and the flags
        // would then go to another sheet.
        v[0].layoutReexecutaBanco = true;
        v[2].tipoSoComBanco = true;
        v[7].gravaCodigo = true;
        v[8].avisaBancoDesconhecido = true;
        // The first six members were made without a code edit and grid, which are added here,
        // again by position.
        entrada(v[0], "ed_Codigo_Barra", "SpeedButton1", {QStringLiteral("31")}, "DBCtrlGrid1");
        entrada(v[1], "edtCodBarHSBC", "SpeedButton12", {QStringLiteral("31")}, "DBCtrlGrid2");
        entrada(v[2], "edtCodBarBB", "btnApagaCodBarBB", {QStringLiteral("30"), QStringLiteral("31")},
                "DBCtrlGrid3");
        entrada(v[3], "edtCodBarReal", "SpeedButton16", {QStringLiteral("30"), QStringLiteral("31")},
                "DBCtrlGrid4");
        entrada(v[4], "edtCodBarUnb", "SpeedButton18", {QStringLiteral("30"), QStringLiteral("31")},
                "dbCtrlGrdUnb");
        entrada(v[5], "edtCodBarCtb", "SpeedButton20", {QStringLiteral("081")}, "dbCtrlGrdCtb");
        return v;
    }();
    return m;
}

const std::vector<MembroTributo>& MembrosTributo() {
    const auto membro = [](int banco, const char* pagina, const char* codigo, QStringList blocos,
                           const char* vencimento, const char* layout, const char* limpaCodigo,
                           const char* limpaLinha, const char* valor) {
        MembroTributo m;
        m.banco = banco;
        m.pagina = QLatin1String(pagina);
        m.codigo = QLatin1String(codigo);
        m.blocos = std::move(blocos);
        m.vencimento = QLatin1String(vencimento);
        m.valor = QLatin1String(valor);
        m.layout = QLatin1String(layout);
        m.limpaCodigo = QLatin1String(limpaCodigo);
        m.limpaLinha = QLatin1String(limpaLinha);
        // Tells saidaBloco where a refusal sends the focus for these two banks.
        m.focoNoInicio = banco == 41 || banco == 637;
        m.valorDocumento = banco == 33;
        return m;
    };
    const auto blocos = [](const char* primeiro, const char* modelo) {
        // The first name is given whole because it need not follow the pattern: on the Banrisul
        // sheet block 1 begins with "Edt" and blocks 2 to 4 with "edt".
        QStringList b{QLatin1String(primeiro)};
        for (int i = 2; i <= 4; ++i)
            b << QString::fromLatin1(modelo).arg(i);
        return b;
    };
    // One sheet for each bank, so TributoDoBanco can take the first match. The argument for the
    // value edit comes last here although the helper sets it before the layout.
    static const std::vector<MembroTributo> m = {
        membro(33, "TabContasTributosComCodigoBarrasSantander", "edtCodBarraSantanderCtaTriComCodigoBarra",
               blocos("edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig%1SantanderCtaTriComCodigoBarra"),
               "edtDataVencimentoSantanderCtaTriComCodigoBarra", "rgTipoLayoutSantanderCtaTriComCodigoBarra",
               "SpeedButton24", "SpeedButton28", "edtValorSantanderCtaTriComCodigoBarra"),
        membro(237, "TabContasTributosComCodigoBarras", "edtCodBarraBradescoCtaTriComCodigoBarra",
               blocos("edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig%1BradescoCtaTriComCodigoBarra"),
               "edtDataVencimentoCtaTriComCodigoBarra", "rgTipoLayoutBradescoCtaTriComCodigoBarra",
               "SpeedButton27", "SpeedButton13", "edtValorCtaTriComCodigoBarra"),
        membro(756, "TbSContasTributosComCodigoBarrasSicoob", "EdtCodBarraSicoobCtaTriComCodigoBarra",
               blocos("EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig%1SicoobCtaTriComCodigoBarra"),
               "EdtDataVencimentoSicoobCtaTriComCodigoBarra", "RdGTipoLayoutTributosSicoob", "SpeedButton30",
               "SpeedButton32", "edtValorSicoobCtaTriComCodigoBarra"),
        membro(637, "tabSofisaContasTributosComCodigoBarras", "EdtCodBarraSofisaCtaTriComCodigoBarra",
               blocos("EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig%1SofisaCtaTriComCodigoBarra"),
               "EdtDataVencimentoSofisaCtaTriComCodigoBarra", "RdGTipoLayoutTributosSofisa",
               "btnCodBarraSofisaCtaTriComCodigoBarra", "btnSofisaCodBrrasLimpaLinhaDigitavel",
               "edtValorSofisaCtaTriComCodigoBarra"),
        membro(41, "tabBanrisulContasTributosComCodigoBarras", "EdtCodBarraBanrisulCtaTriComCodigoBarra",
               blocos("EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig%1BanrisulCtaTriComCodigoBarra"),
               "edtDataVencimentoBanrisulCtaTriComCodigoBarra", "RdGTipoLayoutTributosBanrisul",
               "SpeedButton39", "btnBanrisulCodBrrasLimpaLinhaDigitavel",
               "edtValorBanrisulCtaTriComCodigoBarra"),
    };
    return m;
}

QString GrupoLayoutBoleto(int banco, const QString& leiaute) {
    switch (banco) {
    case 1:
        return QStringLiteral("rgTipoLayoutBB");
    case 33:
        return QStringLiteral("rgTipoLayoutSantander");
    case 41:
        return QStringLiteral("rgpBanrisulTipoLayout");
    case 237:
        // This bank has two slip sheets: "CNAB 240" leads to its own group, any other layout text
        // to rg_Linha_Barra.
        return leiaute == QLatin1String("CNAB 240") ? QStringLiteral("rgTipoLayoutBradesco")
                                                    : QStringLiteral("rg_Linha_Barra");
    case 341:
        return QStringLiteral("rgTipoLayoutItau");
    case 356:
        return QStringLiteral("rgTipoLayoutReal");
    case 399:
        return QStringLiteral("rgTipoLayoutHSBC");
    case 409:
        return QStringLiteral("rgTipoLayoutUnb");
    case 422:
        return QStringLiteral("rgpSafraTipoLayout");
    case 637:
        return QStringLiteral("rgpSofisaTipoLayout");
    case 745:
        return QStringLiteral("rgTipoLayoutCtb");
    case 756:
        return QStringLiteral("RdGTipoLayoutSicoob");
    default:
        // An empty name for a bank without a slip sheet; layoutDo reads such a name as the
        // bar-code layout.
        return {};
    }
}

const MembroTributo* TributoDoBanco(int banco) {
    // The pointer goes into the static table and stays valid. Null means the bank has no sheet for
    // bills and taxes with a bar code.
    for (const MembroTributo& m : MembrosTributo())
        if (m.banco == banco)
            return &m;
    return nullptr;
}

RecusaBloco ConfereBloco(const QString& bloco, const QString& bloco1) {
    // The length comes first, because the code below reads the twelfth character. The two flags of
    // a result are erro, which turns the warning into an error, and doBloco1, which says that the
    // first block is missing.
    if (bloco.size() != 12)
        return {QStringLiteral(
                    "Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique."),
                false, false};
    // The other blocks cannot be checked without the first, which tells how their check digits are
    // computed. For the first block itself this passes, its length having just been tested.
    if (bloco1.size() < 12)
        return {
            QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por "
                           "favor verifique."),
            false, true};
    const auto digito = [](QChar c) {
        // A character outside '0' to '9' counts as 0.
        return c.isDigit() && c.unicode() <= '9' ? c.unicode() - '0' : 0;
    };
    // The third character of the first block chooses the modulus for all four blocks: 6 or 7 means
    // 10, any other 11. A first block beginning "826" is checked by modulus 10, one beginning
    // "828" by modulus 11.
    const int indicador = digito(bloco1.at(2));
    const int modulo = indicador == 6 || indicador == 7 ? 10 : 11;
    // The digit is computed from the first eleven characters and compared with the twelfth.
    if (xelpa::DigitoArrecadacao(bloco.left(11), modulo) != digito(bloco.at(11)))
        return {QStringLiteral("Atenção! Dígito Verificardo não confere!"), true, false};
    return {};
}

void FocaDe(QWidget* deixado, QWidget* alvo) {
    // Gives code outside this unit the same focus move that does not run the exit again.
    focaDe(deixado, alvo);
}

void InstalaFamiliasPaginas(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    // To be run once for a form, as a second run would connect the click handlers twice. The
    // controls and Q_Grid must exist by then, because they are looked up and connected now and not
    // at the time of use.
    instalaBancoFornecedor(f);
    instalaBoleto(f);
    instalaTributo(f);
    instalaCodigoInss(f);
    instalaFgtsELancamento(f);
    instalaDemais(f);
}

} // namespace banking
