// The console's shared action pattern: the coloured log box, the buttons a long operation disables
// while it runs, and the selection buttons of the page lists.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>

namespace edocs {

using namespace interno;

// Walks the whole list and writes SEL by the mode, then returns to the row it started from. A
// negative `limite` means no limit and counts only for Marca: with 50, rows 0 to 49 get 1 and the
// rows from 50 on get 0, even those ticked before.
void MarcaLista(db::DataSet& lista, Marcacao modo, int limite) {
    if (!lista.Active() || lista.IsEmpty())
        return;
    // The edit state is settled before the bookmark is taken and the cursor starts to move.
    lista.CheckBrowseMode();
    const db::Bookmark onde = lista.GetBookmark();
    lista.DisableControls();
    int linha = 0;
    for (lista.First(); !lista.Eof(); lista.Next(), ++linha) {
        db::Field& sel = lista.FieldByName(QStringLiteral("SEL"));
        const int atual = sel.IsNull() ? 0 : sel.AsInteger();
        int novo = modo == Marcacao::Marca ? 1 : modo == Marcacao::Desmarca ? 0 : (atual == 1 ? 0 : 1);
        if (modo == Marcacao::Marca && limite >= 0 && linha >= limite)
            novo = 0;
        // Rows that already hold the value are not edited. A null SEL counts as 0 but is written
        // in any case, so after the walk no row is left null; Inverte turns it into 1.
        if (sel.IsNull() || novo != atual) {
            lista.Edit();
            sel.SetAsInteger(novo);
            lista.Post();
        }
    }
    if (lista.BookmarkValid(onde))
        lista.GotoBookmark(onde);
    lista.EnableControls();
}

void TF_eDoc::exibirLog(const QString& linha, const QColor& cor) {
    // The cursor goes to the end first, because colour and weight are set for the current position
    // and append uses them for the new line. Lines in a colour other than black come out bold.
    QTextCursor fim = RichProgresso->textCursor();
    fim.movePosition(QTextCursor::End);
    RichProgresso->setTextCursor(fim);
    RichProgresso->setTextColor(cor);
    RichProgresso->setFontWeight(cor == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    RichProgresso->append(linha);
    if (RichProgresso->isVisible() && RichProgresso->isEnabled())
        RichProgresso->setFocus();
    if (!linha.isEmpty() && xelpa::BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860)
        ui::MessageDlg(QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue "
                                      "abaixo o erro retornado.\r") +
                           linha,
                       ui::mtWarning, ui::mbOK);
    // Lets the log repaint in the middle of a long operation. User input is held back, so a click
    // cannot start another action from inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_eDoc::habilitaBotoes(bool habilitar, bool manterDocumentos) {
    for (QWidget* b : std::initializer_list<QWidget*>{
             btnEnvia, btnResolve, btnCancela, btnImprime, btnPreview, btnReenvia, btnExporta, btnInutiliza,
             btnEncerra, btnAtualizaStatus, btnDocumentos, btnTermoCompromisso, btnComprovante})
        b->setEnabled(habilitar);
    // The three document buttons are switched off by the loop above and back on here, so with
    // `manterDocumentos` they end enabled whatever `habilitar` says.
    if (manterDocumentos)
        for (QWidget* b : std::initializer_list<QWidget*>{btnDocumentos, btnTermoCompromisso, btnComprovante})
            b->setEnabled(true);
}

void TF_eDoc::marcaPagina(Marcacao modo) {
    // The page in view's list; the NF-e page has none.
    for (const auto& [pagina, lista] : m_listasSelecao)
        if (pagina == PageControl1->currentWidget()) {
            int limite = -1;
            // The question comes only when the list has more rows than the limit; "No" ticks them
            // all. The number in its text is fixed, so it must be changed together with
            // kLimiteSelecaoRomaneio.
            if (pagina == TabSheetRomaneio && modo == Marcacao::Marca &&
                lista->RecordCount() > kLimiteSelecaoRomaneio &&
                ui::MessageDlg(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"),
                               ui::mtConfirmation, ui::mbYesNo) == ui::mrYes)
                limite = kLimiteSelecaoRomaneio;
            MarcaLista(*lista, modo, limite);
            return;
        }
}

// Reopens the current page's list, so that it shows the new states, and ticks again the rows of
// `selecao`, matched by ID_NOTA_FISCAL. Errors go to the log instead of to the caller, which lets
// this be called from within an exception handler.
void TF_eDoc::remarcarSelecionados(db::DataSet& selecao) {
    try {
        db::DataSet* lista = documentoAtual();
        if (!lista || !selecao.Active())
            return;
        // Only a db::Query is reopened; another kind of dataset is searched as it stands.
        if (auto* q = dynamic_cast<db::Query*>(lista)) {
            q->Close();
            q->Open();
        }
        const bool comSel = lista->FindField(QStringLiteral("SEL")) != nullptr;
        for (selecao.First(); !selecao.Eof(); selecao.Next()) {
            // A document that is no longer in the reopened list is passed over.
            if (!lista->Locate(QStringLiteral("ID_NOTA_FISCAL"),
                               selecao.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).Value()))
                continue;
            // This loop only sets ticks; the other rows keep the SEL that the reopened query gave
            // them.
            if (comSel) {
                lista->Edit();
                lista->FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
                lista->Post();
            }
            if (PageControl1->currentWidget() == TabSheetNFe && texto(*lista, "SITUACAO") == u"C")
                GroupCancelamento->setVisible(true);
        }
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorProgresso);
    }
}

void TF_eDoc::b_SelecionarTodosClick() {
    marcaPagina(Marcacao::Marca);
}

void TF_eDoc::b_DesmarcarTodosClick() {
    marcaPagina(Marcacao::Desmarca);
}

void TF_eDoc::b_InverterSelecaoClick() {
    marcaPagina(Marcacao::Inverte);
}

void TF_eDoc::CopiarChaveAcesso1Click() {
    // Without a current NF-e the clipboard keeps what it had.
    if (Q_NFe->Active() && !Q_NFe->IsEmpty())
        QApplication::clipboard()->setText(texto(*Q_NFe, "CHAVE_ACESSO"));
}

} // namespace edocs
