/*
 * Builds small dialogs that bind a line box, a column box and at most one extra control to columns
 * of the bank record the caller passes in. CriaPosicaoCheque turns a button's name into one of
 * seven subclasses, each of which only hands its name, title and columns to PosicaoCheque; the
 * binding is done in that constructor. The boxes work on the caller's dataset through DS_Banco, so
 * the dataset must outlive the dialog.
 */
#include "banking/Banco/U_Detalhe_Banco_Cheque.h"

#include "platform/db/DataSource.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"

namespace banking {

PosicaoCheque::PosicaoCheque(db::DataSet& banco, const QString& nome, const QString& titulo,
                             const Colunas& colunas, bool focaLinha, QWidget* parent)
    : TF_Single_Form(parent)
    , m_focaLinha(focaLinha) {
    setObjectName(nome);
    DS_Banco = new db::DataSource(this, &banco);
    DS_Banco->setObjectName(QStringLiteral("DS_Banco"));
    // The generated form creates the boxes, so it is set up before they are bound, and the title
    // is set after it so that the form's own title does not replace it.
    SetupClient(static_cast<Ui::PosicaoCheque&>(*this));
    setWindowTitle(titulo);
    SpinEditLinha->SetDataSource(DS_Banco);
    SpinEditLinha->SetDataField(QLatin1String(colunas.linha));
    SpinEditColuna->SetDataSource(DS_Banco);
    SpinEditColuna->SetDataField(QLatin1String(colunas.coluna));
    // A null `extra` becomes an empty name that matches neither column below, so both optional
    // controls stay hidden. Another third column would need its own test and control here.
    const QLatin1String extra(colunas.extra ? colunas.extra : "");
    const bool ano = extra == QLatin1String("ANO_QUANTIDADE_CASAS");
    const bool descricao = extra == QLatin1String("DESCRICAO_VENCIMENTO");
    LabelQtdCaracteres->setVisible(ano);
    cmbQtdCaracteres->setVisible(ano);
    LabelDescricao->setVisible(descricao);
    DBEditDescricao->setVisible(descricao);
    if (ano) {
        // The first list is what the user sees, the second what the column takes: choosing "2 -
        // AA" stores 2.
        cmbQtdCaracteres->SetItems({QStringLiteral("4 - AAAA"), QStringLiteral("2 - AA")},
                                   {QStringLiteral("4"), QStringLiteral("2")});
        cmbQtdCaracteres->SetDataSource(DS_Banco);
        cmbQtdCaracteres->SetDataField(extra);
    }
    if (descricao) {
        DBEditDescricao->SetDataSource(DS_Banco);
        DBEditDescricao->SetDataField(extra);
    }
}

void PosicaoCheque::FormShow() {
    TF_Single_Form::FormShow();
    // Comes after the base class's own work, so that this focus is the last one set; the due-date
    // dialog passes false and keeps the focus the base leaves.
    if (m_focaLinha)
        SpinEditLinha->setFocus(Qt::OtherFocusReason);
}

void PosicaoCheque::B_SairClick() {
    // Leaving the box has to come before the base handler leaves the dialog.
    xelpa::ClearActiveControl(this);
    TF_Single_Form::B_SairClick();
}

TF_Detalhe_Banco_Cheque_Valores::TF_Detalhe_Banco_Cheque_Valores(db::DataSet& banco, QWidget* parent)
    : PosicaoCheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Valores"),
                    QStringLiteral("Detalhes do Valor..."), {"LINHA_VALOR", "COLUNA_VALOR", nullptr}, true,
                    parent) {}

TF_Detalhe_Banco_Cheque_Extenso::TF_Detalhe_Banco_Cheque_Extenso(db::DataSet& banco, QWidget* parent)
    : PosicaoCheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso"),
                    QStringLiteral("Detalhes do Extenso 1..."),
                    {"LINHA_EXTENSO1", "COLUNA_EXTENSO1", nullptr}, true, parent) {}

TF_Detalhe_Banco_Cheque_Extenso2::TF_Detalhe_Banco_Cheque_Extenso2(db::DataSet& banco, QWidget* parent)
    : PosicaoCheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso2"),
                    QStringLiteral("Detalhes do Extenso 2..."),
                    {"LINHA_EXTENSO2", "COLUNA_EXTENSO2", nullptr}, true, parent) {}

TF_Detalhe_Banco_Cheque_Nominal::TF_Detalhe_Banco_Cheque_Nominal(db::DataSet& banco, QWidget* parent)
    : PosicaoCheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Nominal"),
                    QStringLiteral("Detalhes do Nominal..."), {"LINHA_NOMINAL", "COLUNA_NOMINAL", nullptr},
                    true, parent) {}

TF_Detalhe_Banco_Cheque_Data::TF_Detalhe_Banco_Cheque_Data(db::DataSet& banco, QWidget* parent)
    : PosicaoCheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Data"),
                    QStringLiteral("Detalhes da Cidade e Data..."), {"LINHA_DATA", "COLUNA_DATA", nullptr},
                    true, parent) {}

// Passing ANO_QUANTIDADE_CASAS is what brings up the digits combo; the class itself has no code
// for it.
TF_Detalhe_Banco_Cheque_Ano::TF_Detalhe_Banco_Cheque_Ano(db::DataSet& banco, QWidget* parent)
    : PosicaoCheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Ano"), QStringLiteral("Detalhes do Ano..."),
                    {"LINHA_ANO", "COLUNA_ANO", "ANO_QUANTIDADE_CASAS"}, true, parent) {}

TF_Detalhe_Banco_Cheque_Vencimento::TF_Detalhe_Banco_Cheque_Vencimento(db::DataSet& banco, QWidget* parent)
    : PosicaoCheque(banco, QStringLiteral("F_Detalhe_Banco_Cheque_Vencimento"),
                    QStringLiteral("Detalhes Vencimento"),
                    {"LINHA_VENCIMENTO", "COLUNA_VENCIMENTO", "DESCRICAO_VENCIMENTO"}, false, parent) {}

// Names are compared exactly, case included. The caller owns the result even when a parent is
// given: it must be destroyed before that parent, which would otherwise delete it as a child as
// well.
std::unique_ptr<PosicaoCheque> CriaPosicaoCheque(const QString& botao, db::DataSet& banco, QWidget* parent) {
    if (botao == u"b_valor")
        return std::make_unique<TF_Detalhe_Banco_Cheque_Valores>(banco, parent);
    if (botao == u"b_extenso1")
        return std::make_unique<TF_Detalhe_Banco_Cheque_Extenso>(banco, parent);
    if (botao == u"b_extenso2")
        return std::make_unique<TF_Detalhe_Banco_Cheque_Extenso2>(banco, parent);
    if (botao == u"b_nominal")
        return std::make_unique<TF_Detalhe_Banco_Cheque_Nominal>(banco, parent);
    if (botao == u"b_cidade")
        return std::make_unique<TF_Detalhe_Banco_Cheque_Data>(banco, parent);
    if (botao == u"b_ano")
        return std::make_unique<TF_Detalhe_Banco_Cheque_Ano>(banco, parent);
    if (botao == u"btVencimento")
        return std::make_unique<TF_Detalhe_Banco_Cheque_Vencimento>(banco, parent);
    return nullptr;
}

} // namespace banking
