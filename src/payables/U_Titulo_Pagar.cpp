/*
 * Shows the payables in a searchable grid and starts the work on them: new, alter, delete,
 * receipt, cheque request and the printed list. A search goes through abreLista, which resets the
 * query text and binds the filters, while pesquisaNaAbertura, handed over as a callback, switches
 * on the criterion of the chosen field and binds the typed value. New and alter share one editor
 * form, reached through mostraEditor, whose result tells whether an audit line is due. Deleting a
 * payable and marking cheque requests each run in their own unit of work.
 */
#include "payables/U_Titulo_Pagar.h"

#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe.h"
#include "payables/Titulo_Pagar_Impressao/RelatoriosTitulosPagar.h"
#include "payables/Titulo_Pagar_Impressao/U_Titulo_Pagar_DataPagamento.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <functional>

namespace payables {

namespace {

// The search field's index: its block ("CRITERIO-" + two digits) and its parameter.
struct CampoPesquisa {
    const char* parametro;
    // The type decides which operators the field offers and how the typed text is converted before
    // it is bound.
    enum Tipo { Texto, Numero, Data } tipo;
};
// The position is the link to both the combo and the SQL: VALOR, at index 9, belongs to combo item
// 9 and block CRITERIO-09. An entry inserted in the middle shifts every later one, so the combo
// and the blocks must shift with it.
const CampoPesquisa kCamposPesquisa[] = {
    {"NUMERO_TITULO", CampoPesquisa::Texto},
    {"CHAVE", CampoPesquisa::Numero},
    {"CODIGO_ESPECIE", CampoPesquisa::Texto},
    {"NUMERO_TITULO_BANCO", CampoPesquisa::Texto},
    {"FAVORECIDO", CampoPesquisa::Texto},
    {"NOME_FANTASIA", CampoPesquisa::Texto},
    {"DATA_EMISSAO", CampoPesquisa::Data},
    {"DATA_VENCIMENTO", CampoPesquisa::Data},
    {"DATA_BAIXA", CampoPesquisa::Data},
    {"VALOR", CampoPesquisa::Numero},
    {"CODIGO_FORNECEDOR", CampoPesquisa::Texto},
    {"NUMERO_ORDEM_VENDA", CampoPesquisa::Texto},
    {"NUMERO_REFERENCIA_FRIGORIFICO", CampoPesquisa::Texto},
    {"NUMERO_REFERENCIA_CLIENTE", CampoPesquisa::Texto},
};

// The first three work on text only and become LIKE. Others take the list from index 3 on with
// mid(3), so this order must be kept.
const QStringList kTodosOperadores{
    QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
    QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
    QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};

struct ColunaLista {
    const char* campo;
    const char* titulo;
    const char* mascara;
    int largura; // pixels: the widest value of the demo's rows and the title
};
// An empty mask means no display format. RETORNO is recognised by its name in the constructor,
// which centres it and gives it its own painter.
const ColunaLista kColunasLista[] = {
    {"CODIGO_EMPRESA", "Empresa", "", 60},
    {"SEQUENCIAL_TITULO_PAGAR", "Chave", "", 55},
    {"CODIGO_ESPECIE", "Espécie", "", 60},
    {"NUMERO_TITULO", "Número", "", 100},
    {"CODIGO_FORNECEDOR", "Fornecedor", "", 80},
    {"RAZAO_SOCIAL_FORNECEDOR", "Favorecido", "", 330},
    {"DATA_VENCIMENTO", "Vencimento", "dd/mm/yyyy", 85},
    {"CIFRA", "Moeda", "", 55},
    {"VALOR", "Valor", "###,###,##0.00", 100},
    {"SITUACAO", "Situação", "", 95},
    {"RETORNO", "PagFor", "", 40},
    {"VALOR_ATUALIZADO", "Valor Atualizado", "###,###,##0.00", 115},
    {"VALOR_PAGO", "Valor Pago", "###,###,##0.00", 95},
    {"NUMERO_TITULO_BANCO", "Nº Título Banco", "", 110},
    {"DATA_VENCIMENTO_ORIGINAL", "Vencto Original", "dd/mm/yyyy", 110},
    {"DATA_BAIXA", "Liquidação", "dd/mm/yyyy", 85},
    {"CODIGO_TIPO_BAIXA", "Tipo Baixa", "", 75},
    {"DESCRICAO_MODALIDADE_PAGAMENTO", "Modalidade Pagamento", "", 160},
    {"CODIGO_BANCO_PAGAMENTO", "Banco Pagamento", "", 115},
    {"CODIGO_AGENCIA_PAGAMENTO", "Agência Pagamento", "", 125},
    {"NUMERO_CONTA_PAGAMENTO", "Conta Corrente Pagamento", "", 175},
    {"DOCUMENTO_PAGAMENTO", "Documento Pagamento", "", 150},
    {"NUMERO_ORDEM_VENDA", "No. Ordem Venda", "", 120},
    {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico", "", 185},
    {"NUMERO_REFERENCIA_CLIENTE", "No. Frigorífico Cliente", "", 160},
};

// The same width as the RETORNO entry above; eventFilter puts it back after a mouse release.
constexpr int kLarguraPagFor = 40;

// The "PagFor" column: a small mark 14 pixels from the cell's left edge and 2 from its top, green
// for a payable waiting for the bank's return, grey otherwise; no text.
class MarcaPagFor : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // The mark follows the cell's text: a number other than 0 gives green, while 0, an empty
        // cell or text that is not a number gives grey.
        const bool retorno = o.text.trimmed().toDouble() != 0;
        // Cleared only after it was read, so the style still draws the background and the
        // selection but no text under the mark.
        o.text.clear();
        QStyle* estilo = o.widget ? o.widget->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        // The same painter goes on to draw other cells, so the pen, brush and antialiasing set
        // here must not outlast this one.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(retorno ? QColor(0x2e, 0x8b, 0x57) : QColor(0xb0, 0xb0, 0xb0));
        painter->drawEllipse(QRect(option.rect.left() + 14, option.rect.top() + 2, 10, 10));
        painter->restore();
    }
};

// Changes the query's text with `muda`, its parameters keeping their values (a new text rebuilds
// them).
void mantendoParametros(db::Query& q, const std::function<void()>& muda) {
    const db::Params valores = q.GetParams();
    // The values are taken before this call. Afterwards they are matched by name: a parameter the
    // new text no longer has is skipped, and one it adds stays as it was built.
    muda();
    for (int i = 0; i < valores.Count(); ++i)
        if (db::Param* p = q.GetParams().FindParam(valores[i].Name()))
            *p = valores[i];
}

QString dataDoCampo(const db::Field& f) {
    return f.IsNull() ? QString() : f.AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString valorDoCampo(const db::Field& f) {
    return text::FormatFloat(QStringLiteral("###,###,##0.00"), f.AsBCD());
}

} // namespace

// Settlement is tested first, so a payable paid late is not red. The comparison is strict: due
// yesterday and unpaid is red, due today is still blue, and so is one without a due date.
CorTitulo CorDoTitulo(const QVariant& dataVencimento, const QVariant& dataBaixa, const QDate& hoje) {
    if (!dataBaixa.isNull() && dataBaixa.isValid())
        return CorTitulo::Padrao;
    if (!dataVencimento.isNull() && dataVencimento.isValid() && dataVencimento.toDate() < hoje)
        return CorTitulo::Vermelho;
    return CorTitulo::Azul;
}

// An index outside the table, such as -1 when nothing is selected, gets the full list, the same as
// a text field.
QStringList OperadoresDoCampo(int campo) {
    if (campo >= 0 && campo < int(std::size(kCamposPesquisa)) &&
        kCamposPesquisa[campo].tipo != CampoPesquisa::Texto)
        return kTodosOperadores.mid(3);
    return kTodosOperadores;
}

// Rewrites the operator in front of the bound parameter on the lines that carry the block's mark.
// With block CRITERIO-09 and operator ">=", " = CAST(:VALOR" on such a line becomes " >=
// CAST(:VALOR". The value itself does not enter the text.
QString AplicaOperadorPesquisa(const QString& sql, const QString& bloco, const QString& operador) {
    const bool like = operador == u"Contendo" || operador == u"Iniciado" || operador == u"Finalizado";
    const QString novo = like ? QStringLiteral("LIKE") : operador;
    // The operator becomes part of the SQL text, so one that is not in the list is refused before
    // anything is replaced.
    if (!like && !kTodosOperadores.mid(3).contains(operador))
        throw core::Exception(QStringLiteral("Operador de pesquisa inválido: \"%1\".").arg(operador));
    // The comparison of the block's line is the operator in front of its bound parameter.
    static const QRegularExpression comparacao(QStringLiteral(R"(\s(=|<>|<=|>=|<|>|LIKE)\s+(?=CAST\(:))"));
    QStringList linhas = sql.split(QLatin1Char('\n'));
    const QString marca = QStringLiteral("/*") + bloco + QLatin1Char('(');
    // Works line by line: the mark and the comparison must stand on the same line of the SQL, or
    // the operator chosen by the user has no effect.
    for (QString& linha : linhas)
        if (linha.contains(marca))
            linha.replace(comparacao, QLatin1Char(' ') + novo + QLatin1Char(' '));
    return linhas.join(QLatin1Char('\n'));
}

TF_Titulo_Pagar::TF_Titulo_Pagar(QWidget* parent)
    : TF_EntryGrid2(parent)
    , MotorTituloPagar(true) {
    setObjectName(QStringLiteral("F_Titulo_Pagar"));
    MainTable = Q_TituloPagar;
    DS_TituloPagar = new db::DataSource(this, Q_TituloPagar);
    DS_TituloPagar->setObjectName(QStringLiteral("DS_TituloPagar"));
    Q_Empresa = new db::Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->SQL().SetText(xelpa::SqlEmpresasDaLista());
    DS_Empresa = new db::DataSource(this, Q_Empresa);
    DS_Empresa->setObjectName(QStringLiteral("DS_Empresa"));

    // The controls exist from here on. The data sources were created and named before this, ready
    // for BindDataControls to tie the controls to them.
    SetupClient(static_cast<Ui::TF_Titulo_Pagar&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    ui::BindDataControls(this);
    Permisses1->setVisible(false);
    B_Print->setEnabled(true);
    Imprime1->setEnabled(true);
    // Fits an office screen of 1366x768 with its title bar.
    resize(1300, 660);

    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    // Several rows can be picked, because the receipt and the cheque request take every selected
    // payable.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const ColunaLista& c : kColunasLista) {
        const bool pagFor = QByteArray(c.campo) == "RETORNO";
        DBGrid1->AddColumn({.fieldName = QLatin1String(c.campo),
                            .caption = QString::fromUtf8(c.titulo),
                            .width = c.largura,
                            .alignment = pagFor ? Qt::AlignCenter : Qt::Alignment(),
                            .displayFormat = QString::fromUtf8(c.mascara),
                            .name = QLatin1String(c.campo)});
    }
    // Set after the columns were added, since it needs the column's index. The view does not take
    // ownership of a delegate, so the grid is passed as its parent and frees it.
    DBGrid1->setItemDelegateForColumn(DBGrid1->ColumnByField(QStringLiteral("RETORNO")),
                                      new MarcaPagFor(DBGrid1));
    // Evaluated while drawing, against the date of that moment: a list left open overnight turns
    // newly overdue rows red at the next repaint.
    DBGrid1->SetOnCustomDraw([this](int row, int, ui::CellStyle& style) {
        switch (CorDoTitulo(DBGrid1->Value(row, QStringLiteral("DATA_VENCIMENTO")),
                            DBGrid1->Value(row, QStringLiteral("DATA_BAIXA")), QDate::currentDate())) {
        case CorTitulo::Vermelho:
            style.foreground = QColor(Qt::red);
            break;
        case CorTitulo::Azul:
            style.foreground = QColor(Qt::blue);
            break;
        case CorTitulo::Padrao:
            break;
        }
    });
    // Both objects are needed: mouse events arrive at the viewport, key events at the grid itself.
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    Grid = DBGrid1;

    F_Titulo_Pagar_DataPagamento = new TF_Titulo_Pagar_DataPagamento(this);
    // The payable editor, owned by the list: every new or altered payable of the list goes through it.
    F_Titulo_Pagar_Detalhe = CriaEditorTitulo(*this);
    // While the company query is closed the combo is not consulted and the key is 0.
    empresaDaLista = [this] {
        return core::Chave(Q_Empresa->Active() ? Combo_Empresa->KeyValue().toLongLong() : 0);
    };
    passoDaPesquisa = [this](db::Query& q) {
        pesquisaNaAbertura(q);
    };

    ui::Connect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    ui::Connect(Word_Search, &QLineEdit::returnPressed, this, [this] { B_PesquisaClick(); });
    ui::Connect(Combo_Empresa, &QComboBox::activated, this, [this] { Combo_EmpresaCloseUp(); });
    ui::Connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    ui::Connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    ui::Connect(CheckBox4, &QCheckBox::clicked, this, [this] { CheckBox4Click(); });
    ui::Connect(B_Recibo, &QToolButton::clicked, this, [this] { B_ReciboClick(true); });
    ui::Connect(b_solicitacao, &QToolButton::clicked, this, [this] { b_solicitacaoClick(); });
    ui::Connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    ui::Connect(DBGrid1, &ui::DBGrid::titleClicked, this,
                [this](int coluna) { OnCliqueTitulo(*DBGrid1, coluna); });
    auto* f9 = new QAction(this);
    // A window shortcut, so F9 searches wherever the focus is within the form, just as the button
    // and Enter in the search box do.
    f9->setShortcut(QKeySequence(Qt::Key_F9));
    f9->setShortcutContext(Qt::WindowShortcut);
    addAction(f9);
    ui::Connect(f9, &QAction::triggered, this, [this] { B_PesquisaClick(); });
}

TF_Titulo_Pagar::~TF_Titulo_Pagar() = default;

void TF_Titulo_Pagar::FormShow() {
    Q_Empresa->Close();
    Q_Empresa->Open();
    Combo_Empresa->RefreshList();
    // Set after the company rows were loaded, and before abreLista reads the combo's key.
    Combo_Empresa->SetKeyValue(0);
    ComboBox1->setCurrentIndex(0);
    // Setting the index by code does not emit activated, so the operator list is filled by calling
    // the handler directly.
    ComboBox1Change();
    B_Recibo->setVisible(xelpa::BuscaConfig(QStringLiteral("Recibo_Titulo_Pagar")).toString().trimmed() ==
                         QLatin1String("1"));
    titulo = false;
    v_origem = QStringLiteral("T");
    // The base's open runs the search's parameters as the search set them.
    abreLista(true);
    TF_EntryGrid2::FormShow();
}

void TF_Titulo_Pagar::B_PesquisaClick() {
    ui::HourGlass espera;
    // Starts from the base text, so a criterion switched on by an earlier search does not linger.
    abreLista(true);
}

void TF_Titulo_Pagar::Combo_EmpresaCloseUp() {
    ui::HourGlass espera;
    // Keeps the query text and the PagFor filter of the last search; the company, the user and the
    // three situation marks are read again.
    abreLista(false);
}

// Closes the query, binds the filters from the controls and opens it again. With reiniciaTexto the
// text also goes back to sql_titulo_pagar; a click on the PagFor box therefore reaches the query
// only with the next search.
void TF_Titulo_Pagar::abreLista(bool reiniciaTexto) {
    db::Query& q = *Q_TituloPagar;
    q.Close();
    if (reiniciaTexto) {
        mantendoParametros(q, [&] { q.SQL().SetText(sql_titulo_pagar); });
        q.ParamByName(QStringLiteral("RETORNO_PAGFOR")).SetAsFloat(CheckBox4->isChecked() ? 1 : 0);
    }
    q.ParamByName(QStringLiteral("EMPRESA")).SetAsChave(core::Chave(Combo_Empresa->KeyValue().toLongLong()));
    q.ParamByName(QStringLiteral("USUARIO")).SetAsString(xelpa::UsuarioAtual());
    // CHAVE is also the parameter of the search by key, so a key bound by an earlier search is
    // cleared here.
    q.ParamByName(QStringLiteral("CHAVE")).SetAsChave(core::Chave());
    auto sn = [](const QCheckBox* c) {
        return c->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    };
    q.ParamByName(QStringLiteral("ABERTO")).SetAsString(sn(CheckBox1));
    q.ParamByName(QStringLiteral("LIQUIDADO")).SetAsString(sn(CheckBox2));
    q.ParamByName(QStringLiteral("VENCIDO")).SetAsString(sn(CheckBox3));
    q.Open();
}

// Adds the typed criterion to the query. Empty text or an index outside the table adds nothing.
// The value is converted before the text is touched, so a number or date that cannot be read
// raises with the query unchanged.
void TF_Titulo_Pagar::pesquisaNaAbertura(db::Query& q) {
    const QString texto = Word_Search->text().trimmed();
    const int indice = ComboBox1->currentIndex();
    if (texto.isEmpty() || indice < 0 || indice >= int(std::size(kCamposPesquisa)))
        return;
    const CampoPesquisa& campo = kCamposPesquisa[indice];
    // The index is padded to two digits: field 3 gives CRITERIO-03.
    const QString bloco = QStringLiteral("CRITERIO-%1").arg(indice, 2, 10, QLatin1Char('0'));
    const QString operador = ComboBox2->currentText();

    QVariant valor;
    switch (campo.tipo) {
    case CampoPesquisa::Numero: {
        bool ok = false;
        const core::Decimal numero = text::StrToDecimalBR(texto, &ok);
        if (!ok)
            throw core::Exception(QStringLiteral("\"%1\" não é um número válido.").arg(texto));
        valor = QVariant::fromValue(numero);
        break;
    }
    case CampoPesquisa::Data: {
        const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        if (!data.isValid())
            throw core::Exception(QStringLiteral("\"%1\" não é uma data válida.").arg(texto));
        valor = QDateTime(data, QTime(0, 0));
        break;
    }
    case CampoPesquisa::Texto: {
        // The case choice changes only the typed text, not the column. With upper case, "abc"
        // becomes "%ABC%" for "Contendo", "ABC%" for "Iniciado" and "%ABC" for "Finalizado"; a
        // comparison such as "=" binds plain "ABC".
        QString v = RadioMaiuscula->isChecked()   ? texto.toUpper()
                    : RadioMinuscula->isChecked() ? texto.toLower()
                                                  : texto;
        if (operador == u"Contendo")
            v = QLatin1Char('%') + v + QLatin1Char('%');
        else if (operador == u"Iniciado")
            v += QLatin1Char('%');
        else if (operador == u"Finalizado")
            v.prepend(QLatin1Char('%'));
        valor = v;
        break;
    }
    }

    // The block and its operator change the text; the typed value is bound to the block's own
    // parameter.
    mantendoParametros(q, [&] {
        // The block is switched on first, because the operator is then replaced in the text that
        // this call leaves in the query.
        xelpa::AtivaBlocosSQL(q, {bloco}, true);
        q.SQL().SetText(AplicaOperadorPesquisa(q.SQL().Text(), bloco, operador));
    });
    // Bound last: mantendoParametros has just put the old values back, and this one replaces what
    // an earlier search left there.
    q.ParamByName(QLatin1String(campo.parametro)).SetValue(valor);
}

void TF_Titulo_Pagar::ComboBox1Change() {
    const QStringList operadores = OperadoresDoCampo(ComboBox1->currentIndex());
    ComboBox2->clear();
    ComboBox2->addItems(operadores);
    // The first item is "Contendo" for a text field and "=" for a number or a date; the operator
    // chosen before is lost.
    ComboBox2->setCurrentIndex(0);
}

void TF_Titulo_Pagar::CheckBox4Click() {
    if (!CheckBox4->isChecked())
        return;
    // Setting a box by code emits no clicked signal, so clearing CheckBox2 below does not run
    // CheckBox2Click, which would untick CheckBox4 again.
    CheckBox1->setChecked(true);
    CheckBox3->setChecked(true);
    CheckBox2->setChecked(false);
}

void TF_Titulo_Pagar::CheckBox2Click() {
    // The PagFor filter goes with unsettled payables, so a click on the settled box, whether it
    // ticks or unticks, drops it.
    CheckBox4->setChecked(false);
}

bool TF_Titulo_Pagar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The "PagFor" column keeps its width.
        DBGrid1->SetColumnWidth(DBGrid1->ColumnByField(QStringLiteral("RETORNO")), kLarguraPagFor);
    } else if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // Enter moves to the next column, from the last back to the first.
            const int colunas = DBGrid1->ColumnCount();
            // The test keeps the modulo from dividing by zero. With the 25 columns of the list,
            // the last index gives (24 + 1) % 25 = 0. Returning true afterwards keeps the key from
            // the grid's own handling.
            if (colunas > 0)
                DBGrid1->SetSelectedColumn((DBGrid1->SelectedColumn() + 1) % colunas);
            return true;
        }
    }
    return TF_EntryGrid2::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// New, alter, delete
// ---------------------------------------------------------------------------------------------

QString TF_Titulo_Pagar::textoDoLog(bool exclusao) const {
    // Describes the query's current row at the moment of the call, so it must run before the row
    // is altered or deleted. A deletion is identified by the payable's number, an alteration by
    // its key, with the collection place added.
    db::Query& q = *Q_TituloPagar;
    auto campo = [&q](const char* nome) -> db::Field& {
        return q.FieldByName(QLatin1String(nome));
    };
    const QString comum = QStringLiteral("; Emissao: ") + dataDoCampo(campo("DATA_EMISSAO")) +
                          QStringLiteral("; Vencimento: ") + dataDoCampo(campo("DATA_VENCIMENTO")) +
                          QStringLiteral("; Valor: ") + valorDoCampo(campo("VALOR")) +
                          QStringLiteral("; Baixa: ") + dataDoCampo(campo("DATA_BAIXA")) +
                          QStringLiteral("; Valor Pago: ") + valorDoCampo(campo("VALOR_PAGO"));
    if (exclusao)
        return QStringLiteral("Número: ") + campo("NUMERO_TITULO").AsString() + comum;
    return QStringLiteral("Chave: ") + campo("SEQUENCIAL_TITULO_PAGAR").AsString() + comum +
           QStringLiteral("; Local de cobrança: ") + campo("CODIGO_EMPRESA_LOCAL").AsString();
}

void TF_Titulo_Pagar::Registra_Log_XELPA(QString& log, const QString& action, const QString& form) {
    xelpa::GravaLogAuditoria(log, action, form);
    // The text is cleared in the caller's variable, so it cannot be written a second time for a
    // later action.
    log.clear();
}

bool TF_Titulo_Pagar::mostraEditor(bool ativaOuDesativa, bool novo) {
    EditorTituloPagar& editor = *F_Titulo_Pagar_Detalhe;
    editor.AtivaOuDesativa = ativaOuDesativa;
    // The same editor object serves every call, so the flag of the previous payable must be reset
    // before it can tell whether this one was stored.
    editor.gravou = false;
    // Generating instalments is enabled only when the editor opens for a new payable.
    editor.HabilitaGeracaoParcelas(novo);
    if (novo)
        editor.NovoRegistro(*Q_TituloPagar);
    else if (ativaOuDesativa)
        editor.AlteraRegistro(*Q_TituloPagar);
    else
        ui::ShowModal(&editor); // view only: the row stays as it is
    return editor.gravou;
}

void TF_Titulo_Pagar::B_NovoClick() {
    TF_EntryGrid2::B_NovoClick();
    mostraEditor(true, true);
}

void TF_Titulo_Pagar::B_AlteraClick() {
    TF_EntryGrid2::B_AlteraClick();
    db::Query& q = *Q_TituloPagar;
    if (!q.Active() || q.IsEmpty())
        return;
    // A payable that may only be read opens in view mode and leaves no audit line.
    if (IniciaAlteracao() == Alteracao::SomenteLeitura) {
        mostraEditor(false, false);
        return;
    }
    // Taken before the editor opens, so the audit line holds the values from before the change. It
    // is written only when the editor reports that it stored.
    Log_Xelpa = textoDoLog(false);
    if (mostraEditor(true, false))
        Registra_Log_XELPA(Log_Xelpa, QStringLiteral("Alterar"), objectName());
}

void TF_Titulo_Pagar::DBGrid1DblClick() {
    // Goes through the button, so a double click does nothing while the button is disabled.
    B_Altera->click();
}

void TF_Titulo_Pagar::B_ExcluiClick() {
    TF_EntryGrid2::B_ExcluiClick();
    db::Query& q = *Q_TituloPagar;
    if (!q.Active() || q.IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // The row can no longer be described once it is deleted, so the text is built first.
    Log_Xelpa = textoDoLog(true);
    // The delete and its audit line are one unit: a refused or failed delete leaves no line.
    db::UnitOfWork unidade(q);
    ExcluiTitulo();
    Registra_Log_XELPA(Log_Xelpa, QStringLiteral("Excluir"), objectName());
    unidade.Commit();
}

void TF_Titulo_Pagar::B_FiltroClick() {
    TF_EntryGrid2::B_FiltroClick();
}

// ---------------------------------------------------------------------------------------------
// Reports
// ---------------------------------------------------------------------------------------------

void TF_Titulo_Pagar::B_PrintClick() {
    db::Query& q = *Q_TituloPagar;
    MarcasDaListagem marcas{CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(),
                            CheckBox4->isChecked()};
    auto listagem = CriaListagemTitulosPagar(q, marcas, Combo_Empresa->currentText());
    // The report reads the same query the grid shows; without this the grid would follow every row
    // the report visits.
    q.DisableControls();
    // The destructor switches the controls back on at every exit, also when the preview raises;
    // otherwise the grid would stay frozen.
    struct Reativa {
        db::Query& q;
        ~Reativa() { q.EnableControls(); }
    } reativa{q};
    xelpa::Preview(*listagem);
}

// Returns the keys of the selected rows in the order of the list. When asked, it also tells
// whether the grid's current row is one of them.
QList<QVariant> TF_Titulo_Pagar::TitulosSelecionados(bool* atualSelecionado) const {
    QList<QVariant> chaves;
    const QModelIndexList linhas = DBGrid1->selectionModel()->selectedRows();
    QList<int> ordem;
    for (const QModelIndex& i : linhas)
        ordem << i.row();
    // The selection model gives no promise about the order of its rows, so they are sorted to
    // follow the list from top to bottom.
    std::sort(ordem.begin(), ordem.end());
    for (int linha : ordem)
        chaves << DBGrid1->Value(linha, QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
    if (atualSelecionado) {
        const QModelIndex atual = DBGrid1->currentIndex();
        *atualSelecionado = atual.isValid() && ordem.contains(atual.row());
    }
    return chaves;
}

void TF_Titulo_Pagar::B_ReciboClick(bool naTela) {
    db::Query& q = *Q_TituloPagar;
    if (!q.Active() || q.IsEmpty())
        return;
    bool atual = false;
    const QList<QVariant> chaves = TitulosSelecionados(&atual);
    // The current row must be part of the selection, because the key, company and number passed to
    // the receipt below come from the query's current row.
    if (chaves.isEmpty() || !atual) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"), ui::mtInformation,
                       ui::mbOK);
        DBGrid1->setFocus();
        return;
    }
    // The key list is the session's own; filled and read within this action.
    xelpa::LimpaClausulaIn(0);
    // List 0 was emptied just before, so keys of an earlier receipt do not join these.
    for (const QVariant& chave : chaves)
        xelpa::InsereClausulaIn(0, core::Chave(chave.toLongLong()));
    F_Titulo_Pagar_DataPagamento->ImprimeRecibo(
        q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value(),
        q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value(),
        q.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(), naTela);
}

void TF_Titulo_Pagar::b_solicitacaoClick() {
    db::Query& q = *Q_TituloPagar;
    if (!q.Active() || q.IsEmpty())
        return;
    const QList<QVariant> chaves = TitulosSelecionados();
    if (chaves.isEmpty())
        return;
    TF_Relatorio_Solicitacao_Cheque relatorio;
    relatorio.Abre(chaves);
    QPrinter impressora;
    // Cancelling the printer choice ends the action with no payable marked.
    if (!report::ChoosePrinter(impressora, 1, this))
        return;
    // Marked only once the request went to the printer: a failed print leaves the payables as they
    // were, to be requested again.
    if (report::Print(relatorio, impressora) <= 0)
        throw core::Exception(QStringLiteral("A solicitação de cheque não foi impressa."));
    db::UnitOfWork unidade(q);
    // One statement marks all the selected payables, with the keys bound as a single array, so
    // they are marked together or not at all.
    xelpa::ExecutaSql(QStringLiteral("UPDATE XELPA_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 1\n"
                                     " WHERE SEQUENCIAL_TITULO_PAGAR = ANY (CAST(:CHAVES AS NUMERIC[]))"),
                      {{QStringLiteral("CHAVES"), ListaDeChaves(chaves)}});
    unidade.Commit();
}

} // namespace payables
