#pragma once
// What the search dialogs share (TF_PesquisaGlobal, TF_PesquisaGlobal2, TF_PesquisaGlobal5 and
// TF_PesquisaGlobal5Report): OK and Cancel, the grid over the dialog's query, the pop-up menus,
// the value of the chosen row, and the search by a chosen column written between the
// statement's comment markers.
//
// A typed search value is always a bound parameter, never text of the statement; a column enters
// the statement only as the quoted name of one of the statement's own result columns, as the
// server names it.
//
// The controls are members of the dialogs' generated Ui classes, which each dialog inherits (the
// tool bar's through ComBarraPesquisa); the shared code reaches the few it works with through the
// dialog's accessors (botaoOK, grade, painel ...).
//
// No Q_OBJECT here: the dialogs carry the meta-object.

#include "framework/BaseForm.h"

#include "ui_BarraPesquisa.h"
#include "ui_BarraPesquisaLocaliza.h"

#include <QStringList>
#include <QVariant>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace db {
class DataSource;
class Query;
class SqlLines;
} // namespace db
namespace ui {
class DBGrid;
}

namespace xelpa {

// Style of a search dialog: a plain list, or a list with the search panel.
enum pgStyle { pgSingle, pgWordSearch };

// The marker line of the search condition in the dialogs' statements.
inline const QString kClausulaWhere = QStringLiteral("/* Clausula WHERE */");
// The parameter that carries the typed search value.
inline const QString kParametroPesquisa = QStringLiteral("VALOR_PESQUISA");

// The comparison part of a search condition: the operator and the parameter (ending with one
// blank), and the value to bind to the parameter (with the wildcards of the LIKE operators).
struct Comparacao {
    QString texto;
    QString valor;
};

// "Contendo", "Iniciado" and "Finalizado" compare with LIKE (value between '%', value and '%',
// '%' and value); "=", "<", "<=", ">", ">=" and "<>" compare with themselves. The value is
// trimmed. Any other operator is refused.
Comparacao PredicadoPesquisa(const QString& operador, const QString& valor);

// A name as a quoted SQL identifier (inner double quotes doubled).
QString IdentificadorSQL(const QString& name);

// The result columns of the query's statement as the server names them, in order: one run of the
// statement that returns no rows, with the query's parameter values.
QStringList NomesColunasServidor(db::Query& query);

// The quoted server name of a field of the query's result (`nomes` from NomesColunasServidor).
// A name that is no field of the result is refused.
QString ColunaDoResultado(db::Query& query, const QStringList& nomes, const QString& fieldName);

// Replaces the lines from the last WHERE marker up to the last ORDER BY marker with the marker
// and `condicao`.
void TrocaClausulaWhere(db::SqlLines& sql, const QStringList& condicao);

// Closes the query when the scope ends (the dialogs leave their query closed after each use).
struct FechaAoSair {
    db::Query* query;
    ~FechaAoSair();
};

class PesquisaBase : public BaseForm {
public:
    db::DataSource* DataSource1;
    db::Query* Query;
    // The form's pop-up menu: the search item (F3), N1, OK1 (Enter in the grid), Cancela1 (Esc).
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    // The search box's pop-up menu: one item (Enter) that searches and then focuses the grid.
    QMenu* PopupMenu2 = nullptr;

    // 1-based column whose value Open returns.
    int ResultField = 1;
    // Show the search panel.
    bool WordSearch = false;
    // Kept for the callers that set it; no operation uses it.
    QWidget* TableForm = nullptr;

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    void DBGrid1DblClick();
    void DBGrid3D1DblClick();
    void OK1Click();
    void Cancela1Click();

protected:
    PesquisaBase(QWidget* parent, const QString& name);

    // The heir's tool bar buttons OK, Cancel and the hidden B_Tabela, and its grid over Query.
    virtual QToolButton* botaoOK() const = 0;
    virtual QToolButton* botaoCancela() const = 0;
    virtual QToolButton* botaoTabela() const = 0;
    virtual ui::DBGrid* grade() const = 0;

    // Construction steps, after the heir's .ui and tool bar are set up: the form's pop-up menu with the
    // search item, the search box's menu with its item, the handlers.
    QAction* criaMenus(const QString& nomePesquisa, const QString& captionPesquisa, QLineEdit* caixa,
                       const QString& nomeItemCaixa, const QString& captionItemCaixa);
    void ligaComandos();

    // The value of the 1-based column of the current row (Null without a row).
    QVariant valorColuna(int coluna) const;
    // Clicks B_OK, or, while the form is being shown, as soon as the showing ends (a modal form
    // closes only once it is up).
    void clicaOK();
    void Shown() override;
    // The grid's columns sized to what they show: when the dialog shows (unless the heir has its
    // own widths) and after each search that sets the columns again.
    void ajustaColunas();
    bool colunasPeloConteudo = true;

    // The search item and the search box's Enter: run the search (the search box's item then
    // focuses the grid).
    virtual void clicaPesquisa() = 0;

private:
    bool m_mostrando = false;
};

// The search by a chosen column of TF_PesquisaGlobal2, TF_PesquisaGlobal5 and
// TF_PesquisaGlobal5Report: the column list, the operator list, the search box and the case
// options; the condition and the title-click sort.
class PesquisaColunaBase : public PesquisaBase {
public:
    // Sorts by the clicked column, ascending; the search condition stays.
    void DBGrid1TitleClick(int column);

    // The comparison part of the search condition, its value bound to a parameter.
    static Comparacao Predicado(const QString& operador, const QString& valor);

protected:
    using PesquisaBase::PesquisaBase;

    // The heir's search panel: the column list, the operator list, the search box and the case
    // options.
    struct Painel {
        QComboBox* colunas;      // ComboBox1
        QComboBox* operadores;   // ComboBox2
        QLineEdit* texto;        // Word_Search
        QRadioButton* maiuscula; // RadioMaiuscula
        QRadioButton* minuscula; // RadioMinuscula
        QRadioButton* identico;  // RadioIdentico
    };
    virtual Painel painel() const = 0;
    // The panel of a generated Ui class that names its controls as the search dialogs do.
    template <class Tela> static Painel painelDe(const Tela& tela) {
        return {tela.ComboBox1,      tela.ComboBox2,      tela.Word_Search,
                tela.RadioMaiuscula, tela.RadioMinuscula, tela.RadioIdentico};
    }

    // The statement's lines: "SELECT * FROM (" (or the heir's head), the caller's SQL, ") X", and
    // the two markers; `valores` binds the statement's own :NAME parameters. The server's column
    // names are read again at the next search.
    void montaSQL(const QString& cabecalho, const QString& sql, const QString& rodape,
                  const QVariantMap& valores = {});
    // The column list from the open query's fields but those in `fora` (any case); preselects
    // the 1-based positions in both lists.
    void preencheListas(int defaultField, int defaultOperator, const QStringList& fora = {});
    // A field of the result as the statement's own quoted column name.
    QString colunaSQL(const QString& fieldName);
    // Writes "WHERE " + the chosen column (as the case options say) + the comparison between the
    // markers, then `extra` lines, and binds the typed value. Does not open the query.
    void escreveCondicao(const QStringList& extra = {});
    // True when the open query's result has exactly one row (reads at most one block more).
    bool umaLinha() const;

private:
    QStringList m_colunasServidor;
};

// A search dialog's tool bar: its generated Ui class `Barra` inherited (the buttons are the
// dialog's own members under their names), set up before the heir's content, and its buttons
// handed to the shared code.
template <class Base, class Barra> class ComBarraPesquisa : public Base, public Barra {
protected:
    ComBarraPesquisa(QWidget* parent, const QString& name)
        : Base(parent, name)
        , Barra() {
        this->SetupToolBar(static_cast<Barra&>(*this));
    }

    QToolButton* botaoOK() const final { return Barra::B_OK; }
    QToolButton* botaoCancela() const final { return Barra::B_Cancela; }
    QToolButton* botaoTabela() const final { return Barra::B_Tabela; }
};

// The search dialogs of the "5" screens (TF_PesquisaGlobal5 and TF_PesquisaGlobal5Report): the tool
// bar with B_Localiza, enabled only while the search box holds a text, and the focus at show.
class PesquisaLocalizaBase : public ComBarraPesquisa<PesquisaColunaBase, Ui::BarraPesquisaLocaliza> {
public:
    QAction* Pesquisar1 = nullptr;
    QAction* Localizar1 = nullptr;
    // 1 while the search panel is in use, else 0.
    int Tag = 0;

    virtual void B_LocalizaClick() = 0;
    void Word_SearchChange();

protected:
    using ComBarraPesquisa::ComBarraPesquisa;
    // After the heir's .ui: menus and handlers.
    void ligaLocaliza();
    // With the search panel the search box takes the focus, its text selected; else the grid.
    void focaInicio();
    // Writes the condition (escreveCondicao) and opens: one row chooses it, more stay on the first.
    void abreComCondicao(const QStringList& extra = {});
};

} // namespace xelpa
