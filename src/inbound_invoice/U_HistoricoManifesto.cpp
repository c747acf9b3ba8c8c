/*
 * Shows the manifest events of one access key and supplies the cell button that other grids use to
 * open such a view. The caller sets chave and then calls AbreHistorico; the constructor reads
 * nothing. LigaBotaoHistorico is independent of the form: it puts a delegate on one column, which
 * draws a button that is not a widget and recognises clicks and hints by comparing the mouse
 * position with the drawn rectangle.
 */
#include "inbound_invoice/U_HistoricoManifesto.h"

#include "framework/ColunasGrade.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>

namespace xelpa {

namespace {

// The reply is shown up to the first 512 characters.
const char* const kSqlHistorico = R"(SELECT H.ID_HISTORICO_MANIFESTO, H.CHAVE_ACESSO, H.EVENTO,
       xelpa_nfe.descricao_evento_manifesto(H.EVENTO) DESCRICAO_EVENTO, H.DATA_EVENTO, H.USUARIO,
       H.JUSTIFICATIVA, SUBSTR(H.WEBSERVICE_RETORNO, 1, 512) WEBSERVICE_RETORNO
  FROM XELPA_NFE.HISTORICO_MANIFESTO H
 WHERE H.CHAVE_ACESSO = :CHAVE
 ORDER BY H.DATA_EVENTO DESC, H.ID_HISTORICO_MANIFESTO DESC)";

const QString kDicaBotao = QStringLiteral("Histórico de Manifesto");

// Paints the cell, then the button at its end; a click on the button runs the action.
class BotaoNaCelula : public QStyledItemDelegate {
public:
    BotaoNaCelula(ui::DBGrid& grade, std::function<bool(int)> mostra, std::function<void()> clica)
        : QStyledItemDelegate(&grade)
        , m_grade(grade)
        , m_mostra(std::move(mostra))
        , m_clica(std::move(clica)) {}

    // Painting, clicks and hints all take the rectangle from here, so what is drawn and what
    // reacts cannot drift apart. The side is the cell's height up to 20 pixels: a cell 100 wide
    // and 24 high starting at 0 has its button from 80 to 99. The +1 is there because
    // QRect::right() is the last pixel inside the rectangle.
    static QRect Botao(const QRect& celula) {
        const int lado = std::min(celula.height(), 20);
        return {celula.right() - lado + 1, celula.top(), lado, celula.height()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        // The normal cell goes first, so the button covers the end of a long text.
        QStyledItemDelegate::paint(p, opcao, indice);
        if (!mostra(indice.row()))
            return;
        QStyleOptionButton b;
        b.rect = Botao(opcao.rect);
        b.text = QStringLiteral("...");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
    }

    bool editorEvent(QEvent* evento, QAbstractItemModel* modelo, const QStyleOptionViewItem& opcao,
                     const QModelIndex& indice) override {
        // Only a left-button release inside the button counts; other events, and rows without a
        // button, keep the standard behaviour.
        if (evento->type() == QEvent::MouseButtonRelease && mostra(indice.row()) &&
            static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton &&
            Botao(opcao.rect).contains(static_cast<QMouseEvent*>(evento)->position().toPoint())) {
            ui::Run([&] {
                // The row becomes current before the action runs, because m_clica receives no row
                // and can only work from the grid's current one.
                m_grade.setCurrentIndex(indice);
                m_clica();
            });
            return true;
        }
        return QStyledItemDelegate::editorEvent(evento, modelo, opcao, indice);
    }

    bool helpEvent(QHelpEvent* evento, QAbstractItemView* vista, const QStyleOptionViewItem& opcao,
                   const QModelIndex& indice) override {
        if (evento->type() == QEvent::ToolTip && mostra(indice.row()) &&
            Botao(opcao.rect).contains(evento->pos())) {
            QToolTip::showText(evento->globalPos(), kDicaBotao, vista);
            return true;
        }
        return QStyledItemDelegate::helpEvent(evento, vista, opcao, indice);
    }

private:
    // Called on painting, on clicks and on hints, so the predicate should be quick and free of
    // side effects. The result starts as false: if the predicate does not complete, the row has no
    // button.
    bool mostra(int linha) const {
        bool sim = false;
        ui::Run([&] { sim = m_mostra(linha); });
        return sim;
    }

    ui::DBGrid& m_grade;
    std::function<bool(int)> m_mostra;
    std::function<void()> m_clica;
};

} // namespace

TF_HistoricoManifesto::TF_HistoricoManifesto(QWidget* parent)
    : TF_DetailGrid2(parent) {
    setObjectName(QStringLiteral("F_HistoricoManifesto"));
    Q_Historico = new db::Query(this);
    Q_Historico->setObjectName(QStringLiteral("Q_Historico"));
    // Events with the same date are ordered by descending id, which keeps the list stable between
    // readings.
    Q_Historico->SQL().SetText(QString::fromUtf8(kSqlHistorico));
    DS_Historico = new db::DataSource(this, Q_Historico);
    DS_Historico->setObjectName(QStringLiteral("DS_Historico"));
    SetupClient(static_cast<Ui::TF_HistoricoManifesto&>(*this));
    ui::BindDataControls(this);
    // The button and the action are hidden together, so neither is left offering a new row in a
    // history that is only read.
    B_Novo->setVisible(false);
    Novo1->setVisible(false);
    B_Grava->setText(QStringLiteral("&Sincronizar"));
    B_Grava->setToolTip(QStringLiteral("Envia Ciencia da Operação para verificar situação da nota"));
    cxGrid1DBTableView1->SetReadOnly(true);
    cxGrid1DBTableView1->SetRowSelect(true);
    // In the date mask mm is the month and nn the minutes.
    ColunasGrade(*cxGrid1DBTableView1, {{"CHAVE_ACESSO", "Chave", 345},
                                        {"DESCRICAO_EVENTO", "Evento", 165},
                                        {"DATA_EVENTO", "Data Evento", 145, "dd/mm/yyyy hh:nn:ss"},
                                        {"USUARIO", "Usuário", 95},
                                        {"JUSTIFICATIVA", "Justificativa", 240}});
}

void TF_HistoricoManifesto::AbreHistorico() {
    // The query is closed first so that Open runs it again with the current key; otherwise the
    // rows of the previous reading would stay.
    Q_Historico->Close();
    Q_Historico->ParamByName(QStringLiteral("CHAVE")).SetAsString(chave);
    Q_Historico->Open();
}

void TF_HistoricoManifesto::B_GravaClick() {
    AbreHistorico();
}

void LigaBotaoHistorico(ui::DBGrid& grade, const QString& campo, std::function<bool(int linha)> mostra,
                        std::function<void()> clica) {
    // The column is looked up once, so the grid must already have its columns. The view does not
    // own a column delegate; this one is freed as a child of the grid.
    grade.setItemDelegateForColumn(grade.ColumnByField(campo),
                                   new BotaoNaCelula(grade, std::move(mostra), std::move(clica)));
    grade.setMouseTracking(true);
}

} // namespace xelpa
