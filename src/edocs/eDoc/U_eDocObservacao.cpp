/*
 * Loads the text of the first document into the memo and writes the edited memo into each document
 * of the list, all through one GravaObservacao call. EditarObservacoes runs the dialog;
 * B_GravaClick goes through gravaObservacoes, which picks the method of the kind, and these meet
 * in grava, where the confirmation, the write and the error message are. The answer to the caller
 * comes from m_gravado, which is set only after the write returned without an exception.
 */
#include "edocs/eDoc/U_eDocObservacao.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QPushButton>
#include <QTextCursor>

namespace edocs {

TF_eDocObservacao* F_eDocObservacao = nullptr;

TF_eDocObservacao::TF_eDocObservacao(TipoObservacao tipo, const QList<core::Chave>& ids, bool somenteLeitura,
                                     QWidget* parent)
    : QDialog(parent)
    , m_tipo(tipo)
    , m_ids(ids) {
    setupUi(this);
    setObjectName(QStringLiteral("F_eDocObservacao"));
    // With an empty list there is no first document to read; the memo keeps its initial text and
    // grava later refuses to write.
    if (!m_ids.isEmpty())
        DBMemo1->setPlainText(LeObservacao(*db::Connection::Default(), m_tipo, m_ids.first()));
    DBMemo1->setReadOnly(somenteLeitura);
    B_Grava->setEnabled(!somenteLeitura);
    ui::Connect(B_Grava, &QPushButton::clicked, this, [this] { B_GravaClick(); });
    ui::Connect(B_Sair, &QPushButton::clicked, this, [this] { reject(); });
    F_eDocObservacao = this;
}

// The pointer is cleared only when it still names this dialog, so destroying an older instance
// leaves a newer one registered.
TF_eDocObservacao::~TF_eDocObservacao() {
    if (F_eDocObservacao == this)
        F_eDocObservacao = nullptr;
}

void TF_eDocObservacao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The caret after the last character.
    DBMemo1->moveCursor(QTextCursor::End);
    DBMemo1->setFocus();
}

void TF_eDocObservacao::B_GravaClick() {
    // The dialog closes also when the save was declined or failed.
    const bool ok = gravaObservacoes();
    done(ok ? QDialog::Accepted : QDialog::Rejected);
}

// Saida leaves the switch by break and is written by the last return, so a value outside the
// listed kinds would also be saved as Saida.
bool TF_eDocObservacao::gravaObservacoes() {
    switch (m_tipo) {
    case TipoObservacao::Entrada:
        return gravarObservacaoEntrada(m_ids);
    case TipoObservacao::CTe:
        return gravarObservacaoCTe(m_ids);
    case TipoObservacao::MDFe:
        return gravarObservacaoMDFe(m_ids);
    case TipoObservacao::Saida:
        break;
    }
    return gravarObservacaoSaida(m_ids);
}

bool TF_eDocObservacao::gravarObservacaoEntrada(const QList<core::Chave>& notas) {
    return grava(TipoObservacao::Entrada, notas, QStringLiteral("NFe"));
}

bool TF_eDocObservacao::gravarObservacaoSaida(const QList<core::Chave>& notas) {
    return grava(TipoObservacao::Saida, notas, QStringLiteral("NFe"));
}

bool TF_eDocObservacao::gravarObservacaoCTe(const QList<core::Chave>& ctes) {
    return grava(TipoObservacao::CTe, ctes, QStringLiteral("CTe"));
}

bool TF_eDocObservacao::gravarObservacaoMDFe(const QList<core::Chave>& mdfes) {
    return grava(TipoObservacao::MDFe, mdfes, QStringLiteral("MDFe"));
}

bool TF_eDocObservacao::grava(TipoObservacao tipo, const QList<core::Chave>& ids, const QString& sigla) {
    if (ids.isEmpty())
        return false;
    // A single document is written without asking. With several, "No" is the default button, and
    // the short name fills both %1 marks, so three CT-e are asked about as "CTe" in both places.
    if (ids.size() > 1 &&
        ui::MessageBox(
            QStringLiteral("Atenção! Existe mais de uma %1 selecionada. Esta observação será aplicada "
                           "em todas %1´s selecionadas.\rCofirma a operação?")
                .arg(sigla),
            QStringLiteral("Atenção"), ui::MB_YESNO | ui::MB_ICONWARNING | ui::MB_DEFBUTTON2) != ui::IDYES)
        return false;
    try {
        GravaObservacao(*db::Connection::Default(), tipo, ids, DBMemo1->toPlainText());
    } catch (const core::EAbort&) {
        // An abort is passed on without a message; B_GravaClick then never reaches done(), so the
        // dialog is not closed from there.
        throw;
    } catch (const core::Exception& erro) {
        ui::MessageDlg(erro.Message(), ui::mtError, ui::mbOK);
        return false;
    }
    m_gravado = true;
    return true;
}

bool EditarObservacoes(QWidget* parent, TipoObservacao tipo, const QList<core::Chave>& ids,
                       bool somenteLeitura) {
    if (ids.isEmpty())
        return false;
    TF_eDocObservacao dialogo(tipo, ids, somenteLeitura, parent);
    ui::ShowModal(&dialogo);
    // The result is the written flag, not the modal result, so leaving by B_Sair gives false.
    return dialogo.gravado();
}

} // namespace edocs
