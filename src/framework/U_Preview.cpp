/*
 * Shows a report in a modal window with paging, zoom, printing and saving to PDF. Execute prepares
 * the pages first and gives them to ppViewer1; printing and saving then use those same prepared
 * pages instead of running the report again. The menu items press the matching button or move the
 * focus. Control also flows back: the viewer's events refresh the page number and the status text.
 * NumEdit1 is both the page box and the place where the scrolling keys arrive, through
 * eventFilter.
 */
#include "framework/U_Preview.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/TNumEdit.h"

#include "ui_U_Preview.h"

#include <QComboBox>
#include <QMenu>
#include <QPrinter>
#include <QShowEvent>
#include <QToolButton>

namespace xelpa {

TF_Preview* F_Preview = nullptr;

namespace {

// The zoom list's items: the two that follow the window, then fixed percentages.
struct ItemZoom {
    report::ZoomSetting setting;
    int percent;
};
// The position in this table is the item's index in TessumComboBox1, so both must keep the same
// order. Index 3 means 10 percent and index 8 means 150. The percent is read just for Percentage
// entries, hence the 0 in the first two.
constexpr ItemZoom kZoom[] = {
    {report::ZoomSetting::PageWidth, 0},    {report::ZoomSetting::WholePage, 0},
    {report::ZoomSetting::Percentage, 100}, {report::ZoomSetting::Percentage, 10},
    {report::ZoomSetting::Percentage, 25},  {report::ZoomSetting::Percentage, 50},
    {report::ZoomSetting::Percentage, 75},  {report::ZoomSetting::Percentage, 100},
    {report::ZoomSetting::Percentage, 150},
};

// Steps of the scroll bars that Page Up and Page Down move.
constexpr int kPassosPagina = 10;

} // namespace

TF_Preview::TF_Preview(QWidget* parent)
    : QDialog(parent) {
    Ui::TF_Preview::setupUi(this);
    // setWindowFlags replaces the dialog's whole set, so each title-bar button wanted has to be
    // listed, minimize and maximize included.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    resize(1000, 750);

    NumEdit1->SetDecimals(0);
    NumEdit1->SetAlignment(Qt::AlignCenter);
    // The filter sees keys before the box does, so Home, End and the arrows can move the page
    // instead of the caret.
    NumEdit1->installEventFilter(this);
    ppViewer1->DeadSpace = 30;
    ppViewer1->SetZoom(report::ZoomSetting::PageWidth);

    PopupMenu1 = CriaPopupMenu(this, QStringLiteral("PopupMenu1"), true);
    Imprime1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                            QKeySequence(Qt::CTRL | Qt::Key_P));
    CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N1"));
    Irparapgina1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Irparapgina1"),
                                QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Zoom1"), QStringLiteral("Zoom"),
                         QKeySequence(Qt::CTRL | Qt::Key_Z));
    CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N3"));
    Sair1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Sair1"), QStringLiteral("Sair"),
                         QKeySequence(Qt::Key_Escape));

    ui::Connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    ui::Connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    ui::Connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    ui::Connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    ui::Connect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
    ui::Connect(B_Salva, &QToolButton::clicked, this, [this] { B_SalvaClick(); });
    ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::Connect(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(); });
    ui::Connect(Irparapgina1, &QAction::triggered, this, [this] { Irparapgina1Click(); });
    ui::Connect(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(); });
    ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    ui::Connect(NumEdit1, &ui::TNumEdit::Exit, this, [this] { NumEdit1Exit(); });
    ui::Connect(TessumComboBox1, &QComboBox::activated, this, [this] { TessumComboBox1Change(); });
    ppViewer1->OnPageChange += [this](report::Viewer&) {
        ppViewer1PageChange();
    };
    ppViewer1->OnStatusChange += [this](report::Viewer&) {
        ppViewer1StatusChange();
    };
}

TF_Preview::~TF_Preview() {
    // A later preview may have taken over the pointer, and that one must not be cleared from here.
    if (F_Preview == this)
        F_Preview = nullptr;
}

int TF_Preview::Execute(report::Report& report) {
    // The viewer receives a plain pointer, so this member keeps the pages alive while they are
    // shown. A second Execute frees the earlier pages, which is why SetReport follows at once.
    m_pages = std::make_unique<report::PreparedReport>(report);
    ppViewer1->SetReport(m_pages.get());
    return ui::ShowModal(this);
}

void TF_Preview::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window. Skipping them keeps the zoom the user chose.
    if (!e->spontaneous())
        ui::Run([this] { FormShow(); });
}

void TF_Preview::FormShow() {
    // Reset first, because the focus change at the end of TessumComboBox1Change can set it again
    // through NumEdit1Enter.
    Executed = false;
    TessumComboBox1->setCurrentIndex(0);
    // Setting the index from code does not emit activated, so the zoom has to be applied by hand.
    TessumComboBox1Change();
}

void TF_Preview::SpeedButton3Click() {
    ppViewer1->FirstPage();
}

void TF_Preview::SpeedButton4Click() {
    ppViewer1->PriorPage();
}

void TF_Preview::SpeedButton5Click() {
    ppViewer1->NextPage();
}

void TF_Preview::SpeedButton6Click() {
    ppViewer1->LastPage();
}

void TF_Preview::B_ImprimeClick() {
    // With nothing prepared, or no pages, the command ends before the printer choice opens.
    if (!m_pages || m_pages->PageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (report::ChoosePrinter(printer, m_pages->PageCount(), this))
        m_pages->Print(printer);
}

void TF_Preview::B_SalvaClick() {
    if (!m_pages || m_pages->PageCount() == 0)
        return;
    QString arquivo = EscolheArquivo({.titulo = QStringLiteral("Salvar o relatório"),
                                      .filtro = QStringLiteral("Arquivo PDF (*.pdf)|*.pdf"),
                                      .extensaoPadrao = QStringLiteral("pdf")});
    // An empty name means no file was chosen, and nothing is written.
    if (!arquivo.isEmpty())
        m_pages->SaveToPdf(arquivo);
}

void TF_Preview::B_SairClick() {
    close();
}

// Pressing the button keeps one path for both commands, and a disabled button stops the shortcut
// too.
void TF_Preview::Imprime1Click() {
    B_Imprime->click();
}

void TF_Preview::Sair1Click() {
    B_Sair->click();
}

void TF_Preview::Irparapgina1Click() {
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
    // When the box already has the focus, setFocus brings no FocusIn event, so the entry step is
    // called here. Running it twice does no harm, as it just sets a flag.
    NumEdit1Enter();
}

void TF_Preview::Zoom1Click() {
    TessumComboBox1->setFocus(Qt::ShortcutFocusReason);
}

// The jump to a page hangs on leaving the box or on Enter, so writing the number here does not
// start another one.
void TF_Preview::ppViewer1PageChange() {
    NumEdit1->SetValue(double(ppViewer1->AbsolutePageNo()));
}

void TF_Preview::ppViewer1StatusChange() {
    L_Status->setText(ppViewer1->Status());
}

void TF_Preview::NumEdit1Enter() {
    // The pages are prepared whole before the preview opens, so every page number can be reached.
    Executed = true;
}

void TF_Preview::NumEdit1Exit() {
    ppViewer1->GotoPage(qRound(NumEdit1->Value()));
    // Writes back the page the viewer really ended on. If the typed number did not change the
    // page, no page event can be counted on to correct the box.
    ppViewer1PageChange();
}

bool TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // True for Ctrl alone: Ctrl+Shift+Home acts as plain Home. The mask leaves other modifiers
    // out, such as the keypad one, so Ctrl with the keypad's Home still counts.
    const bool ctrl =
        (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        // Reporting the key as used stops it in eventFilter; passed on, Enter could reach the
        // dialog and press a default button.
        return true;
    case Qt::Key_PageUp:
        // Reads backwards without a gap: at the top of page 3 it goes to the bottom of page 2.
        // Elsewhere on a page, or on page 1, it scrolls up by ten steps.
        if (ppViewer1->AtTop() && ppViewer1->AbsolutePageNo() > 1) {
            ppViewer1->PriorPage();
            ppViewer1->ScrollToBottom();
        } else {
            ppViewer1->ScrollBy(0, -kPassosPagina);
        }
        return true;
    case Qt::Key_PageDown:
        // The mirror case: from the bottom of page 2 of 3 it goes to the top of page 3, while on
        // the last page it just scrolls.
        if (ppViewer1->AtBottom() && ppViewer1->AbsolutePageNo() < ppViewer1->PageCount()) {
            ppViewer1->NextPage();
            ppViewer1->ScrollToTop();
        } else {
            ppViewer1->ScrollBy(0, kPassosPagina);
        }
        return true;
    case Qt::Key_Home:
        ctrl ? ppViewer1->FirstPage() : ppViewer1->ScrollToTop();
        return true;
    case Qt::Key_End:
        ctrl ? ppViewer1->LastPage() : ppViewer1->ScrollToBottom();
        return true;
    case Qt::Key_Left:
        ppViewer1->ScrollBy(-1, 0);
        return true;
    case Qt::Key_Right:
        ppViewer1->ScrollBy(1, 0);
        return true;
    case Qt::Key_Up:
        ppViewer1->ScrollBy(0, -1);
        return true;
    case Qt::Key_Down:
        ppViewer1->ScrollBy(0, 1);
        return true;
    default:
        // Digits and other keys are left to the box, so a page number can still be typed.
        return false;
    }
}

void TF_Preview::TessumComboBox1Change() {
    const int index = TessumComboBox1->currentIndex();
    // The index is -1 when nothing is selected, and a list longer than the table would run past
    // its end; both leave the zoom as it is.
    if (index < 0 || index >= int(std::size(kZoom)))
        return;
    const ItemZoom& zoom = kZoom[index];
    // Index 4 sets 25 percent, while index 1 passes WholePage on, so the viewer fits the page to
    // the window.
    if (zoom.setting == report::ZoomSetting::Percentage)
        ppViewer1->SetZoomPercentage(zoom.percent);
    else
        ppViewer1->SetZoom(zoom.setting);
    // Hands the keyboard back to the page box, so the paging keys work right after a zoom is
    // chosen.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* e) {
    if (watched == NumEdit1) {
        // This case goes on to the base class below, so the box still receives its focus event. A
        // key press instead returns whether it was used.
        if (e->type() == QEvent::FocusIn)
            ui::Run([this] { NumEdit1Enter(); });
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            bool used = false;
            ui::Run([&] { used = NumEdit1KeyDown(key->key(), key->modifiers()); });
            return used;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Preview(report::Report& report) {
    // The pointer destroys the dialog on return, also when Execute throws, and the destructor then
    // clears F_Preview. With no active window the parent is null and the preview stands alone.
    auto preview = std::make_unique<TF_Preview>(QApplication::activeWindow());
    preview->setObjectName(QStringLiteral("F_Preview"));
    F_Preview = preview.get();
    preview->Execute(report);
}

} // namespace xelpa
