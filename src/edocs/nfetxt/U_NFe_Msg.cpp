#include "edocs/nfetxt/U_NFe_Msg.h"

#include "platform/ui/Application.h"

#include <QPushButton>
#include <QStyle>

namespace edocs {

namespace {
constexpr int kAlturaSemDica = 233;
constexpr int kAlturaComDica = 370;
} // namespace

TF_NFe_Msg::TF_NFe_Msg(QWidget* parent)
    : QDialog(parent) {
    setupUi(this);
    setObjectName(QStringLiteral("F_NFe_Msg"));
    // Only the system menu (and its close box) on the border.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The grid's rows in the small font of a list, so that a 40-character recipient fits its column.
    QFont pequena = StringGrid1->font();
    pequena.setPointSizeF(pequena.pointSizeF() * 0.9);
    StringGrid1->setFont(pequena);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    ui::Connect(BitBtn_Dica, &QPushButton::clicked, this, [this] { BitBtn_DicaClick(); });
    ui::Connect(BitBtn_Ok, &QPushButton::clicked, this, [this] { BitBtn_OkClick(); });
}

void TF_NFe_Msg::preencher_grid(const TMnota& mtx_nota, qint16 mtx_linha) {
    const int linhas = std::clamp<int>(mtx_linha, 0, kMaximoNotasNFe);
    StringGrid1->setRowCount(linhas);
    // The number and series columns are wide enough for "Nota: " + nine digits and "Série: " + three
    // in this toolkit's font; the three keep the grid's whole width.
    StringGrid1->setColumnWidth(0, 112);
    StringGrid1->setColumnWidth(1, 76);
    StringGrid1->setColumnWidth(2, 298);
    for (int r = 0; r < linhas; ++r)
        for (int c = 0; c < 3; ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem(mtx_nota[size_t(r)][size_t(c + 1)]));
}

void TF_NFe_Msg::ajustaAltura(int altura) {
    // The layout takes the hint panel's change first, so the dialog may shrink below it.
    layout()->activate();
    resize(width(), altura);
}

void TF_NFe_Msg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    BitBtn_Dica->setText(QStringLiteral("Dica >>"));
    Panel_Dica->hide();
    ajustaAltura(kAlturaSemDica);
    BitBtn_Dica->setFocus();
}

void TF_NFe_Msg::BitBtn_DicaClick() {
    const bool mostra = Panel_Dica->isHidden();
    Panel_Dica->setVisible(mostra);
    BitBtn_Dica->setText(mostra ? QStringLiteral("Dica <<") : QStringLiteral("Dica >>"));
    ajustaAltura(mostra ? kAlturaComDica : kAlturaSemDica);
}

void TF_NFe_Msg::BitBtn_OkClick() {
    accept();
}

} // namespace edocs
