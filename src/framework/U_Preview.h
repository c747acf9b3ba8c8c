#pragma once
// The module's report preview: the pages of one run of a report, with page navigation, a page
// box, zoom choices, print, save as PDF and leave. Shown modally through Execute.

#include "ui_U_Preview.h"
#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace ui {
class TNumEdit;
}

namespace report {
class PreparedReport;
class Report;
class Viewer;
} // namespace report

namespace xelpa {

class TF_Preview : public QDialog, public Ui::TF_Preview {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    // Runs the report into pages and shows them modally; returns the modal result.
    int Execute(report::Report& report);
    // The pages shown (null before Execute).
    const report::PreparedReport* Pages() const { return m_pages.get(); }

    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* Sair1;

    void FormShow();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void B_ImprimeClick();
    void B_SalvaClick();
    void B_SairClick();
    void Imprime1Click();
    void Sair1Click();
    void Irparapgina1Click();
    void Zoom1Click();
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void NumEdit1Enter();
    void NumEdit1Exit();
    // The page box's keys; true when the key was used.
    bool NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void TessumComboBox1Change();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::unique_ptr<report::PreparedReport> m_pages;
    // The pages were generated to the end in this showing.
    bool Executed = false;
};

// The preview being shown, for the code that opens it.
extern TF_Preview* F_Preview;

// Shows a report in a new preview owned by the caller's scope (the preview is released also after
// an error).
void Preview(report::Report& report);

} // namespace xelpa
