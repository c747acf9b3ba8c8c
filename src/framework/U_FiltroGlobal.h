#pragma once
// The criterion filter builder of the master browse forms: the user composes a WHERE condition
// (free SQL, run with the user's own database rights) helped by buttons for fields, operators
// and values, and picks sort columns; the dialog wraps the browse form's base SQL, tests the
// result against the database and hands the new SQL back.
//
// A value typed for a criterion button never becomes SQL text: the criterion gets a parameter
// (":FILTRO_1", ...) and the value goes into ValoresCriterio, which the caller binds with the
// returned SQL and keeps with its filter memory.

#include "framework/C_Filter.h"
#include "platform/db/Types.h"

#include "ui_U_FiltroGlobal.h"
#include <QVector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class PageControl;
}

namespace xelpa {

// One parameter handed along with a filtered SQL text: value, name, data type.
struct ParametroFiltro {
    QVariant Valor;
    QString Nome;
    db::ParamType Tipo = db::ParamType::Unknown;
};

// A list written as comma text and back, as string lists are stored (entries holding
// blanks, commas or quotes are quoted, with inner quotes doubled).
QString ListaParaTextoVirgula(const QStringList& list);
QStringList TextoVirgulaParaLista(const QString& text);

// Reads a date typed as dd/mm/yyyy; an invalid QDate when unreadable.
QDate LeDataDigitada(const QString& text);

class TF_FiltroGlobal : public OKCancelaForm, public Ui::TF_FiltroGlobal {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal(QWidget* parent = nullptr);

    // Every control of U_FiltroGlobal.ui is a member of the generated class this form inherits. The
    // buttons: SpeedButton1 "&Limpar", SpeedButton2 "&Restaurar"; SpeedButton3 =, SpeedButton6 <>,
    // SpeedButton14 <, SpeedButton16 >, SpeedButton13 <=, SpeedButton15 >=, SpeedButton4 (,
    // SpeedButton5 ), SpeedButton9 E, SpeedButton8 OU, SpeedButton7 "Iniciado por", SpeedButton11
    // "Contendo", SpeedButton10 "Finalizado por", SpeedButton12 "Período".

    // The test query (the tool bar's B_OK and B_Cancela come from the base)
    db::Query* Query1;

    QString SQLCommand;
    QString ResultCommand;
    QVector<ParametroFiltro> ParametersValues;
    int ParametersCount = 0;
    QString Valor;
    QString SQL_MAINTABLE;
    QString CONDICAO_EXTRA;
    // The values of the criterion's parameters (set by the caller from its memory, read back).
    QVector<ParametroFiltro> ValoresCriterio;

    // Runs the dialog over the query (Oculto: the OK step without showing it). Returns the new
    // SQL on OK, the query's unchanged SQL text otherwise.
    QString Filtro(db::Query& MainTable, bool Oculto);
    // One criterion for the selected field, asked in an input box; empty when none.
    QString Expressao(const QString& titulo, const QString& operador);
    QString ExpressaoLike(int opcao);

    // The chosen sort entries as comma text.
    QString OrdemTextoVirgula() const;
    void SetOrdemTextoVirgula(const QString& text);

    // Handlers
    void B_OKClick();
    void B_CancelaClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton12Click();
    void B_adicionaClick();
    void B_RemoveClick();
    void ListFieldOrderDblClick();
    void ListFieldOrderSelectDblClick();
    void ListFieldWhereDblClick() {}

private:
    void acrescenta(const QString& text);
    // The selected field of ListFieldWhere, or empty.
    QString campoSelecionado() const;
    // A parameter reference for a value of the field, by the field's kind; the silent abort
    // after the date message when a date cannot be read.
    QString valorFormatado(const QString& campo, const QString& valor, const QString& mensagemData);
    QString novoParametro(const QVariant& valor, db::ParamType tipo);
    QString condicao() const;
    QString ordem() const;
    // The OK step; false when the test failed (message shown).
    bool passoOK();

    db::Query* m_table = nullptr;
    QString m_strWhere;
};

} // namespace xelpa
