/*
 * Runs the dialog that edits one attachment and the read-only window that lists an invoice's
 * attachments. In the dialog, choosing a file only records its path and puts its name in the row;
 * the bytes are read when Grava passes the path to AnexosTituloPagar. Once a save succeeds, the
 * path and the payable's callback are dropped, so they serve one record. The window must be filled
 * by AbreNota before a click can open a file.
 */
#include "payables/Titulo_Pagar_Anexos/U_Titulo_Pagar_Detalhe_Anexos.h"

#include "framework/AnexoArquivo.h"
#include "framework/U_XELPA_Banco.h"
#include "payables/Titulo_Pagar_Anexos/AnexosTituloPagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/ModalRunner.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QToolButton>

namespace payables {

TF_Titulo_Pagar_Detalhe_Anexos::TF_Titulo_Pagar_Detalhe_Anexos(AnexosTituloPagar& anexos, QWidget* parent)
    : TF_DetailGrid5(parent)
    , m_anexos(anexos) {
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"));
    // Works on the query of the attachments object, the same one the tab's grid shows, so the
    // dialog edits the tab's current row.
    DS_TituloPagarAnexos = new db::DataSource(this, anexos.Q_TituloPagarAnexos);
    DS_TituloPagarAnexos->setObjectName(QStringLiteral("DS_TituloPagarAnexos"));
    SetupClient(static_cast<Ui::TF_Titulo_Pagar_Detalhe_Anexos&>(*this));
    setWindowTitle(QStringLiteral("Título Pagar Detalhe Anexos"));
    ui::BindDataControls(this);
    edtDescricao->setProperty("maxLength", 250);
    FirstTabField = edtArquivo;
    // A cancelled dialog returns a null string, which B_AnexoClick takes as no choice.
    EscolheArquivo = [](QWidget* pai) {
        return QFileDialog::getOpenFileName(pai, QString(), QString(), QStringLiteral("*.*"));
    };
    ui::Connect(B_Anexo, &QToolButton::clicked, this, [this] { B_AnexoClick(); });
    ui::SetLookupButton(edtArquivo, B_Anexo);
}

void TF_Titulo_Pagar_Detalhe_Anexos::FormShow() {
    // A path left by a dialog closed without saving would otherwise be stored with the next record
    // shown.
    arquivoAnexado.clear();
    FirstTabField = edtArquivo;
    TF_DetailGrid5::FormShow();
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_AnexoClick() {
    const QString caminho = EscolheArquivo ? EscolheArquivo(this) : QString();
    if (caminho.isEmpty())
        return;
    // The field can be written only while the dataset is in edit or insert, so a row being browsed
    // is put into edit first; an insertion stays one.
    db::DataSet& l = xelpa::TabelaDefinida(MainTable);
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    arquivoAnexado = caminho;
    edtDescricao->setFocus(Qt::OtherFocusReason);
    // Only the name goes to the row: for /tmp/nota.pdf the field gets nota.pdf, while
    // arquivoAnexado keeps the full path for reading the file.
    l.FieldByName(QStringLiteral("NOME_ARQUIVO")).SetAsString(QFileInfo(caminho).fileName());
}

void TF_Titulo_Pagar_Detalhe_Anexos::Grava() {
    db::DataSet& l = xelpa::TabelaDefinida(MainTable);
    // With nothing being edited this is a quiet no-op, so the buttons can call it without testing
    // the state.
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        return;
    // If this throws, the lines below do not run: the path and the callback stay, and a second
    // attempt stores the payable and the file as the first would have.
    m_anexos.Grava(arquivoAnexado, GravaTitulo);
    arquivoAnexado.clear();
    // The payable is stored by now, so a further attachment started with B_NovoClick must not
    // store it again.
    GravaTitulo = nullptr;
    gravou = true;
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_NovoClick() {
    edtArquivo->setFocus(Qt::OtherFocusReason);
    ExecutaOnExit();
    // A refused or failed save leaves by exception, so Novo does not replace the row still being
    // typed.
    Grava();
    Novo();
    // The dialog is already on screen, so its show step is run by hand to reset the path and the
    // first field for the new record.
    if (ShowHandlerAtivo())
        FormShow();
}

void TF_Titulo_Pagar_Detalhe_Anexos::B_GravaClick() {
    ExecutaOnExit();
    Grava();
    close();
}

// ------------------------------------------------------------------ the invoice's attachments

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(
    xelpa::AnexoArquivo& abridor, QWidget* parent)
    : TF_Single_Form(parent)
    , m_abridor(abridor) {
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"));
    Q_NotaEntradaAnexos = xelpa::ConsultaDaTela(this, "Q_NotaEntradaAnexos", "DS_NotaEntradaAnexos",
                                                xelpa::AnexoArquivo::SqlAnexosNotaEntrada());
    // ConsultaDaTela returns just the query; the data source is found by the name passed to it, so
    // the two strings must agree.
    DS_NotaEntradaAnexos = findChild<db::DataSource*>(QStringLiteral("DS_NotaEntradaAnexos"));
    SetupClient(static_cast<Ui::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada&>(*this));
    setWindowTitle(QStringLiteral("Titulo Pagar Detalhe Anexos Nota Entrada"));
    ui::BindDataControls(this);
    cxGridAnexos->SetReadOnly(true);
    cxGridAnexos->SetRowSelect(true);
    cxGridAnexos->AddColumn({QStringLiteral("ORIGEM"), QStringLiteral("Origem"), 160});
    cxGridAnexos->AddColumn({QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300});
    // The handlers below outlive the constructor, so they capture this column index by value.
    const int arquivo =
        cxGridAnexos->AddColumn({QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"), 220});
    // The file name is a link.
    cxGridAnexos->SetOnCustomDraw([arquivo](int, int coluna, ui::CellStyle& estilo) {
        if (coluna == arquivo)
            estilo.foreground = QColor(Qt::blue);
    });
    ui::Connect(cxGridAnexos, &QAbstractItemView::clicked, this, [this, arquivo](const QModelIndex& i) {
        if (i.column() == arquivo)
            AbreAnexo(i.row());
    });
}

bool TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::AbreNota(const QVariant& sequencialNotaEntrada) {
    db::Query& q = *Q_NotaEntradaAnexos;
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(sequencialNotaEntrada);
    q.Open();
    return !q.IsEmpty();
}

void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::AbreAnexo(int linha) {
    db::Query& q = *Q_NotaEntradaAnexos;
    // A row number counts only among the loaded rows: with 3 loaded, 0 to 2 pass.
    if (!q.Active() || linha < 0 || linha >= q.LoadedRowCount())
        return;
    const QString tipo = q.RowValue(linha, q.FieldByName(QStringLiteral("TIPO")).Index()).toString();
    const QVariant id = q.RowValue(linha, q.FieldByName(QStringLiteral("ID_ANEXO")).Index());
    // The list mixes attachments from two tables, so the id alone does not say where the file is.
    // TIPO "N" selects the invoice's table, and other values the payable's.
    m_abridor.Abre(
        tipo == QLatin1String("N") ? xelpa::TabelaAnexo::NotaEntrada : xelpa::TabelaAnexo::TituloPagar, id);
}

void AbreAnexosNotaEntrada(QWidget* parent, const QVariant& sequencialNotaEntrada,
                           xelpa::AnexoArquivo& abridor) {
    // Lives on the stack and is destroyed when the modal run ends. It keeps a reference to
    // abridor, which must last until then.
    TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada janela(abridor, parent);
    if (janela.AbreNota(sequencialNotaEntrada))
        ui::ShowModal(&janela);
    else
        ui::MessageDlg(QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."), ui::mtWarning,
                       ui::mbOK);
}

} // namespace payables
