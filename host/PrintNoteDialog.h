#pragma once
// Asks which print export and which invoice to print.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace host {

class PrintNoteDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintNoteDialog(QWidget* parent = nullptr);

    QString exportName() const;
    double sequencial() const;

private:
    QComboBox* m_export;
    QLineEdit* m_sequencial;
};

} // namespace host
