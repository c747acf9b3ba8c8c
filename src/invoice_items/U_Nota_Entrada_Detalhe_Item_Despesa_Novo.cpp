/*
 * Lists a supplier's trip expenses, lets the user filter and tick them, and passes the ticked list
 * to the routine that distributes them to the item. AbreDespesas binds company and supplier and
 * opens the query. It has to run before a search, because btnLocalizarClick reads both values back
 * from the query's parameters before it replaces the statement. A search wraps the statement saved
 * at construction, so filters do not pile up. Ticks are held in the SELECIONADO column, and each
 * post or search recalculates the total label from the loaded rows.
 */
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"

#include "framework/PesquisaBase.h"
#include "invoice_items/DistribuicaoItemEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace invoice_items {

// Points to the instance created last, because the constructor overwrites it without a test.
TF_Nota_Entrada_Detalhe_Item_Despesa_Novo* F_Nota_Entrada_Detalhe_Item_Despesa_Novo = nullptr;

namespace {

// One grid column. The position of an entry in kColunas is also its position in the grid and in
// the cbCampo list, so the search can go from the chosen list entry straight to the field name.
struct ColunaDespesa {
    const char* campo;
    const char* titulo;
    int banda; // -1: none; else the index in kBandas
    // True: the search compares in upper case as text. False: the search text has to parse as a
    // number.
    bool texto;
};
// The constructor loops over exactly three bands, so a band added here also needs a larger loop
// and a larger index array there.
const char* const kBandas[] = {"Veículo", "Conta contábil", "Objeto de Custo"};
// Reordering these entries also changes which field FormShow preselects, since it picks index 2,
// now ID_BEM.
const ColunaDespesa kColunas[] = {
    {"SELECIONADO", "Selecionado", -1, false},
    {"ID_CTE_VIAGEM", "Viagem", -1, false},
    {"ID_BEM", "Cód. Veiculo", 0, false},
    {"DESCRICAO_BEM", "Descrição Veiculo", 0, true},
    {"CONTA_CONTABIL", "Conta", 1, true},
    {"DESCRICAO_CONTA", "Descrição Conta", 1, true},
    {"CODIGO_OBJETO_CUSTO", "Cód. Obj. Custo", 2, false},
    {"DESCRICAO_OBJ_CUSTO", "Descrição Objeto Custo", 2, true},
    {"DESPESA_VALOR", "Valor Despesa", -1, false},
};

} // namespace

TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(db::DataSet& item,
                                                                                     QWidget* parent)
    : TF_EntryGrid2(parent)
    , m_item(&item) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo"));
    Q_ViagemDespesa = CriaDespesasViagemFornecedor(this);
    // Kept before any filter is applied; each search builds on this text and an empty search
    // restores it.
    m_sqlInicial = Q_ViagemDespesa->SQL().Text();
    DS_ViagemDespesa = new db::DataSource(this, Q_ViagemDespesa);
    DS_ViagemDespesa->setObjectName(QStringLiteral("DS_ViagemDespesa"));

    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo&>(*this));
    setWindowTitle(QStringLiteral("Distribuição Financiera de Despesa"));
    ui::BindDataControls(this);

    // AddBand returns the grid's own band index, so the positions used in kColunas are translated
    // through this array.
    int bandas[3];
    for (int i = 0; i < 3; ++i)
        bandas[i] = cxGridDespesa->AddBand(QString::fromUtf8(kBandas[i]));
    for (const ColunaDespesa& c : kColunas) {
        const QString campo = QLatin1String(c.campo);
        // Only the tick and the amount can be edited; the other columns are read-only. The amount
        // is also the only column with a footer sum.
        const bool selecao = campo == u"SELECIONADO";
        const bool valor = campo == u"DESPESA_VALOR";
        cxGridDespesa->AddColumn({.fieldName = campo,
                                  .caption = QString::fromUtf8(c.titulo),
                                  .displayFormat = valor ? QStringLiteral("0.00") : QString(),
                                  .readOnly = !selecao && !valor,
                                  .checkBox = selecao,
                                  .footerKind = valor ? ui::SummaryKind::Sum : ui::SummaryKind::None,
                                  .footerFormat = valor ? QStringLiteral(" ,0.00;- ,0.00") : QString(),
                                  .band = c.banda < 0 ? -1 : bandas[c.banda]});
    }
    cxGridDespesa->SetFooterVisible(true);
    Grid = cxGridDespesa;
    MainTable = Q_ViagemDespesa;
    for (QToolButton* b : {B_Novo, B_Altera, B_Exclui, B_Filtro, B_Print})
        b->hide();
    // The chosen caption itself is passed to PredicadoPesquisa as the operator, so changing a text
    // here changes what that function receives.
    cbOperador->addItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                          QStringLiteral("Finalizado"), QStringLiteral("="), QStringLiteral("<"),
                          QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                          QStringLiteral("<>")});

    // Keeps the total in step with ticks and amounts typed in the grid; it also runs for each row
    // that marca posts.
    Q_ViagemDespesa->AfterPost += [this](db::DataSet&) {
        ds_ViagemDespesaUpdateData();
    };
    // Set again at each opening, because a search closes the query and opens it with another
    // statement.
    Q_ViagemDespesa->AfterOpen += [](db::DataSet& d) {
        d.FieldByName(QStringLiteral("DESPESA_VALOR")).DisplayFormat = QStringLiteral("0.00");
    };
    ui::Connect(btnLocalizar, &QPushButton::clicked, this, [this] { btnLocalizarClick(); });
    ui::Connect(edPesquisa, &QLineEdit::editingFinished, this, [this] { edPesquisaExit(); });
    ui::Connect(btnMarcarTodosImportar, &QPushButton::clicked, this,
                [this] { btnMarcarTodosImportarClick(); });
    ui::Connect(btnDesmarcarTodosImportar, &QPushButton::clicked, this,
                [this] { btnDesmarcarTodosImportarClick(); });
    ui::Connect(btnInverterTodosImportar, &QPushButton::clicked, this,
                [this] { btnInverterTodosImportarClick(); });
    ui::Connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
    F_Nota_Entrada_Detalhe_Item_Despesa_Novo = this;
}

TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::~TF_Nota_Entrada_Detalhe_Item_Despesa_Novo() {
    // A newer instance may have taken over the pointer; only its current owner clears it.
    if (F_Nota_Entrada_Detalhe_Item_Despesa_Novo == this)
        F_Nota_Entrada_Detalhe_Item_Despesa_Novo = nullptr;
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::AbreDespesas(const QVariant& codigoEmpresa,
                                                             const QVariant& codigoFornecedor) {
    Q_ViagemDespesa->Close();
    Q_ViagemDespesa->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(codigoEmpresa);
    Q_ViagemDespesa->ParamByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(codigoFornecedor);
    Q_ViagemDespesa->Open();
}

// The field list is rebuilt from the grid at each showing, which keeps its order equal to that of
// kColunas. The total starts at zero and changes with the first post or search.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::FormShow() {
    TF_EntryGrid2::FormShow();
    cbCampo->clear();
    for (int i = 0; i < cxGridDespesa->ColumnCount(); ++i)
        cbCampo->addItem(cxGridDespesa->ColumnCaption(i));
    cbCampo->setCurrentIndex(2);
    cbOperador->setCurrentIndex(0);
    lblTotal->setText(text::FormatFloat(QStringLiteral(",0000000000.00"), core::Decimal()));
}

// Leaving an empty search box does not search. To get the full list back the user has to press the
// button, which accepts an empty text.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::edPesquisaExit() {
    if (!edPesquisa->text().isEmpty())
        btnLocalizarClick();
}

// Builds the filtered statement and reopens the query. Example: "<=" with 12,5 on Valor Despesa
// gives a condition on X.despesa_valor of the form "<= CAST(:parameter AS numeric)", with the
// parsed number bound to the parameter.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnLocalizarClick() {
    ui::HourGlass espera;
    const int coluna = cbCampo->currentIndex();
    if (coluna < 0 || coluna >= int(std::size(kColunas)))
        return;
    const ColunaDespesa& c = kColunas[coluna];
    const QString campo = QStringLiteral("X.") + QString::fromLatin1(c.campo).toLower();
    const QString texto = edPesquisa->text().trimmed();
    QString sql = m_sqlInicial;
    QString valor;
    if (!texto.isEmpty()) {
        if (c.texto) {
            valor = texto.toUpper();
        } else {
            // An unreadable number returns before the query is touched, so the present list and
            // its ticks stay.
            bool ok = false;
            const core::Decimal numero = text::StrToDecimalBR(texto, &ok);
            if (!ok) {
                ui::MessageDlg(QStringLiteral("Valor Inválido!"), ui::mtError, ui::mbOK);
                return;
            }
            valor = numero.ToString();
        }
        // The typed value is a bound parameter; the column is one of the grid's own fields.
        const xelpa::Comparacao cmp = xelpa::PredicadoPesquisa(cbOperador->currentText(), valor);
        // A LIKE needs text on both sides, so a numeric column is then cast to varchar as well.
        // With the other operators a numeric column is compared as a number, where 9 is less than
        // 10.
        const bool like = cmp.texto.startsWith(u"LIKE");
        const QString lado =
            (c.texto || like) ? QStringLiteral("upper(CAST(%1 AS varchar))").arg(campo) : campo;
        // The value is bound as a string, hence the cast. The operator is taken as everything
        // before the first space of the predicate.
        const QString direita = (c.texto || like)
                                    ? cmp.texto
                                    : cmp.texto.section(u' ', 0, 0) + QStringLiteral(" CAST(:") +
                                          xelpa::kParametroPesquisa + QStringLiteral(" AS numeric)");
        // The original statement becomes the subquery X, so its own conditions and parameters stay
        // in force and the filter sees its output columns.
        sql = QStringLiteral("SELECT * FROM (%1) X WHERE %2 %3").arg(m_sqlInicial, lado, direita);
        valor = cmp.valor;
    }
    // Both values are taken before the text is replaced and set again afterwards, so the filtered
    // list stays with the same company and supplier.
    const QVariant empresa = Q_ViagemDespesa->ParamByName(QStringLiteral("CODIGO_EMPRESA")).AsVariant();
    const QVariant fornecedor = Q_ViagemDespesa->ParamByName(QStringLiteral("CODIGO_FORNECEDOR")).AsVariant();
    Q_ViagemDespesa->Close();
    Q_ViagemDespesa->SQL().SetText(sql);
    Q_ViagemDespesa->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(empresa);
    Q_ViagemDespesa->ParamByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(fornecedor);
    // The search parameter exists in the statement only when a search text was given.
    if (!texto.isEmpty())
        Q_ViagemDespesa->ParamByName(xelpa::kParametroPesquisa).SetAsString(valor);
    Q_ViagemDespesa->Open();
    ds_ViagemDespesaUpdateData();
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::marca(int valor) {
    db::DataSet& d = *Q_ViagemDespesa;
    const int atual = d.RecNo();
    d.DisableControls();
    // Turns the controls on again on every way out, also when a post throws.
    struct Reativa {
        db::DataSet& d;
        ~Reativa() { d.EnableControls(); }
    } reativa{d};
    for (d.First(); !d.Eof(); d.Next()) {
        db::Field& f = d.FieldByName(QStringLiteral("SELECIONADO"));
        // When inverting, 1 becomes 0 and any other value becomes 1.
        const int novo = valor >= 0 ? valor : (f.AsInteger() == 1 ? 0 : 1);
        d.Edit();
        f.SetAsInteger(novo);
        d.Post();
    }
    // Returns to the row the user was on. This happens before the guard's destructor, so the grid
    // wakes up on that row.
    if (atual > 0)
        d.SetRecNo(atual);
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnMarcarTodosImportarClick() {
    marca(1);
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnDesmarcarTodosImportarClick() {
    marca(0);
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnInverterTodosImportarClick() {
    marca(-1);
}

// Adds DESPESA_VALOR over the rows ticked with 1; an amount that does not convert counts as zero.
// Rows of 100.00 ticked, 50.00 not ticked and 25.50 ticked give 125.50. It reads by row number and
// does not move the cursor, which matters because it runs from AfterPost inside the loop of marca.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::ds_ViagemDespesaUpdateData() {
    core::Decimal total;
    db::DataSet& d = *Q_ViagemDespesa;
    const int colunaSelecao = d.FieldByName(QStringLiteral("SELECIONADO")).Index();
    const int colunaValor = d.FieldByName(QStringLiteral("DESPESA_VALOR")).Index();
    for (int linha = 0; linha < d.LoadedRowCount(); ++linha)
        if (d.RowValue(linha, colunaSelecao).toInt() == 1)
            total += core::DecimalFromVariant(d.RowValue(linha, colunaValor)).value_or(core::Decimal());
    lblTotal->setText(text::FormatFloat(QStringLiteral(",00000000.00"), total));
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnGravarClick() {
    // The destructor closes the form on every way out, also when saving throws.
    struct Fecha {
        TF_Nota_Entrada_Detalhe_Item_Despesa_Novo* f;
        ~Fecha() { f->close(); }
    } fecha{this};
    // m_item becomes null when the item's dataset is destroyed; nothing is saved then.
    if (m_item)
        GravaDespesasViagem(*Q_ViagemDespesa, *m_item);
}

} // namespace invoice_items
