/*
 * Edits one layout's description and opens the template designer for it. The form has no table of
 * its own: its controls work on the current row of the list's MainTable. B_AbrirArquivoClick first
 * stores pending changes and checks the description, then DesignReport loads the template by the
 * row's id and runs the designer.
 */
#include "printing/layoutnota/U_LayoutNotaFiscalDetalhe.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "printing/layoutnota/LayoutNotaFiscal.h"
#include "printing/layoutnota/U_DesenhoLayoutNota.h"
#include "printing/layoutnota/U_LayoutNotaFiscal.h"

namespace printing::layoutnota {

TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(TF_LayoutNotaFiscal& lista)
    : TF_DetailGrid5(&lista)
    , m_lista(lista) {
    setObjectName(QStringLiteral("F_LayoutNotaFiscalDetalhe"));
    auto* ds = new db::DataSource(this, lista.MainTable);
    ds->setObjectName(QStringLiteral("DS_MainTable"));
    SetupClient(static_cast<Ui::TF_LayoutNotaFiscalDetalhe&>(*this));
    ui::BindDataControls(this);
    DBEditDescricao->SetCharCase(ui::CharCase::UpperCase);
    resize(520, 220);
    ui::Connect(B_AbrirArquivo, &QPushButton::clicked, this, [this] { B_AbrirArquivoClick(); });
}

TF_LayoutNotaFiscalDetalhe::~TF_LayoutNotaFiscalDetalhe() = default;

void TF_LayoutNotaFiscalDetalhe::B_AbrirArquivoClick() {
    db::Query& tabela = *m_lista.MainTable;
    // In browse state nothing is pending, so the save is skipped and the table is not put into
    // edit.
    if (tabela.State() == db::DataSetState::Insert || tabela.State() == db::DataSetState::Edit) {
        ExecutaOnExit();
        Grava();
        // The save ends the edit, so the row is reopened for the user to go on typing after the
        // designer closes.
        tabela.Edit();
    }
    if (tabela.FieldByName(QStringLiteral("DESCRICAO")).AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"),
                       ui::mtError, ui::mbOK);
        ui::Abort();
    }
    DesignReport();
}

void TF_LayoutNotaFiscalDetalhe::DesignReport() {
    const qint64 id = m_lista.MainTable->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).AsLargeInt();
    // The template is read by id rather than from the list's row. With no layout found, the
    // designer gets an empty text and starts from its initial template.
    const std::optional<LayoutNota> layout = LeLayout(id);
    const QString descricao = m_lista.MainTable->FieldByName(QStringLiteral("DESCRICAO")).AsString();
    TF_DesenhoLayoutNota designer(id, descricao, layout ? layout->Layout : QString(), this);
    // The designer lives on the stack, which works because this call returns only once it is
    // closed.
    ui::ShowModal(&designer);
}

} // namespace printing::layoutnota
