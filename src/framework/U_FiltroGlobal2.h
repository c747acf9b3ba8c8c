#pragma once
// The structured criteria filter of TF_EntryGrid5: rows of connector, field, operator and one or
// two values, turned into the WHERE block of the query between its comment markers
// ("/* Clausula WHERE */", "/* Clausula ORDER BY */"); the dialog tests and reopens the query
// itself. Typed values are bound as parameters of the query, never written into its text.

#include "framework/C_Filter.h"

#include "ui_U_FiltroGlobal2.h"
#include <QVector>

class QLabel;
class QToolButton;

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db
namespace ui {
class DBComboBox;
class DBEdit;
class DBGrid;
} // namespace ui

namespace xelpa {

// Prepares the always-empty criteria row set (CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2) with
// cached updates and an update object that never writes: an in-memory list of criteria.
void PreparaConsultaCriterios(db::Query& query, db::UpdateSql& update);

// Copies every row of `from` into `to` (closed and reopened first), fields by position.
void CopiaCriterios(db::Query& from, db::Query& to);

class TF_FiltroGlobal2 : public OKCancelaForm, public Ui::TF_FiltroGlobal2 {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);

    // Every control of U_FiltroGlobal2.ui is a member of the generated class this form inherits:
    // DBComboBox3 the connector, DBComboBox1 the field, DBComboBox2 the operator, DBEdit1 and DBEdit2
    // the two values.

    // The criteria rows; the controls edit the current row.
    db::Query* Q_Criterio;
    db::UpdateSql* Upd_Criterio;
    db::DataSource* DS_Criterio;
    db::Query* QryTeste;

    // The filter was applied by the last run.
    bool OK = false;

    // Shows the dialog and, on OK, rewrites the query's WHERE block and reopens it.
    void Filtro(db::Query& MTable);

    // Handlers
    void B_OK1Click();
    void B_Cancela1Click();
    void Q_CriterioAfterInsert();
    void DBComboBox2Change();
    void DBEdit1Click();
    void DBEdit2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Valor {
        QString nome;
        QVariant valor;
        int tipo; // db::ParamType
    };
    QString operadorAtual() const;
    void habilitaValor(ui::DBEdit* edit, bool editable);
    // The parameter reference of one typed value, by the field's kind; the silent abort after
    // the date message when a date cannot be read.
    QString literal(db::Query& table, const QString& campo, const QString& valor);
    void aplicaValores(db::Query& q, const QVector<Valor>& base);

    QVector<Valor> ParametersValues;
    QVector<Valor> m_criterio;
    QString CampoDefault;
};

} // namespace xelpa
