#include "PrintNoteDialog.h"

#include "PrintExports.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace host {

PrintNoteDialog::PrintNoteDialog(QWidget* parent)
    : QDialog(parent)
    , m_export(new QComboBox(this))
    , m_sequencial(new QLineEdit(this)) {
    setObjectName(QStringLiteral("F_Imprimir_Nota"));
    setWindowTitle(QStringLiteral("Imprimir nota"));
    m_export->setObjectName(QStringLiteral("CbExportacao"));
    m_export->addItems(PrintExportNames());
    m_sequencial->setObjectName(QStringLiteral("EdSequencial"));
    // The invoice key is a sequence number: digits only, within a double's exact integers.
    m_sequencial->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,15}")), m_sequencial));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("Imprimir"));
    ok->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(m_sequencial, &QLineEdit::textChanged, ok,
            [this, ok] { ok->setEnabled(m_sequencial->hasAcceptableInput()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Exportação:"), m_export);
    form->addRow(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA:"), m_sequencial);
    form->addRow(buttons);
}

QString PrintNoteDialog::exportName() const {
    return m_export->currentText();
}

double PrintNoteDialog::sequencial() const {
    return m_sequencial->text().toDouble();
}

} // namespace host
