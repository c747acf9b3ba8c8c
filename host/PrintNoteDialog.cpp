/*
 * Fills the export list from PrintExportNames and keeps the print button disabled until the key
 * passes the validator, so an accepted dialog holds a complete choice for the two getters.
 */
#include "PrintNoteDialog.h"

#include "PrintExports.h"

#include "ui_PrintNoteDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace host {

PrintNoteDialog::PrintNoteDialog(QWidget* parent)
    : QDialog(parent) {
    // The form object is local: the widgets it creates belong to the dialog, so the two kept
    // pointers outlive it.
    Ui::PrintNoteDialog tela;
    tela.setupUi(this);
    m_export = tela.CbExportacao;
    m_sequencial = tela.EdSequencial;
    m_export->addItems(PrintExportNames());
    // The invoice key is a sequence number: digits only, within a double's exact integers.
    m_sequencial->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,15}")), m_sequencial));

    QPushButton* ok = tela.BtImprimir;
    ok->setEnabled(false);
    connect(m_sequencial, &QLineEdit::textChanged, ok,
            [this, ok] { ok->setEnabled(m_sequencial->hasAcceptableInput()); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(tela.BtCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

QString PrintNoteDialog::exportName() const {
    return m_export->currentText();
}

// The largest accepted key, 999999999999999, lies below 2^53, so it converts exactly.
double PrintNoteDialog::sequencial() const {
    return m_sequencial->text().toDouble();
}

} // namespace host
