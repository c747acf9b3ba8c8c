/*
 * Dialog that runs a document template chosen by its code. When the code changes, edtDocumentoExit
 * clears the panel and MontaParametros builds an input per visible parameter, with the parameter's
 * name as the widget's object name. That name is the link for everything after: lookups find their
 * input by it, and ValoresDoPainel uses it as the key of the values given to ExecutaModelo. The
 * screenless entries fill the same widgets and then take the same path as the buttons.
 */
#include "printing/modelos/U_ImprimeDocumento.h"

#include "framework/U_PesquisaGlobal5.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/SqlParser.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "printing/modelos/DocumentoOdt.h"
#include "printing/modelos/ImpressaoModelo.h"

#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

namespace printing::modelos {

namespace {

// Pixel sizes: a panel row, the window without parameters, a list input, and the least window
// width.
constexpr int kLinha = 25;
constexpr int kAlturaVazia = 145;
constexpr int kAlturaLista = 50;
constexpr int kLarguraMinima = 480;

// F3 on a parameter's input opens its lookup.
class TeclaPesquisa : public QObject {
public:
    // The target is also the parent, so the filter is deleted together with its input when the
    // panel is cleared.
    TeclaPesquisa(QWidget* alvo, std::function<void()> pesquisa)
        : QObject(alvo)
        , m_pesquisa(std::move(pesquisa)) {
        alvo->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3) {
            ui::Run([&] { m_pesquisa(); });
            // Returning true consumes the key, so the input itself never sees F3.
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_pesquisa;
};

// Blank lines are dropped, but the lines kept are not trimmed: " 12" keeps its space.
QStringList linhas(const QPlainTextEdit& lista) {
    QStringList r;
    for (const QString& l : lista.toPlainText().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            r << l;
    return r;
}

} // namespace

TF_ImprimeDocumento::TF_ImprimeDocumento(QWidget* parent)
    : TF_Print_Form5(parent) {
    setObjectName(QStringLiteral("F_ImprimeDocumento"));
    SetupClient(static_cast<Ui::TF_ImprimeDocumento&>(*this));
    setWindowTitle(QStringLiteral("Impressão de Documentos"));
    ui::Connect(btnDocumento, &QToolButton::clicked, this, [this] { btnDocumentoClick(); });
    ui::Connect(edtDocumento, &QLineEdit::editingFinished, this, [this] { edtDocumentoExit(); });
    ui::Connect(edtDocumento, &QLineEdit::textChanged, this, [this](const QString& t) { NovoDocumento = t; });
    LimpaParametros();
}

// Text that is not a number, or is too large for 64 bits, reads as 0 and is then looked up as
// such.
qint64 TF_ImprimeDocumento::idDocumento() const {
    bool ok = false;
    const qint64 id = edtDocumento->text().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

void TF_ImprimeDocumento::btnDocumentoClick() {
    edtDocumento->setFocus();
    const QVariant codigo = xelpa::PesquisaGlobal5(SqlPesquisaModelos(), {}, 1);
    if (codigo.isNull())
        return;
    edtDocumento->setText(codigo.toString());
    // setText does not emit editingFinished, so the exit is called by hand to load the chosen
    // template.
    edtDocumentoExit();
}

void TF_ImprimeDocumento::edtDocumentoExit() {
    NovoDocumento = edtDocumento->text();
    // Raw texts are compared, so going from "7" to "07" rebuilds the panel and drops what was
    // typed in it.
    if (NovoDocumento == AntigoDocumento)
        return;
    // Remembered before the lookup: editingFinished can fire on Enter and again on leaving the
    // field, and the second time returns above without repeating the message.
    AntigoDocumento = NovoDocumento;
    LimpaParametros();
    if (NovoDocumento.trimmed().isEmpty())
        return;
    const std::optional<QString> descricao = DescricaoModelo(idDocumento());
    if (!descricao) {
        ui::MessageDlg(kDocumentoNaoLocalizado, ui::mtWarning, ui::mbOK);
        // The user has already been told, so this only stops the caller: executa does not go on to
        // run the template, and preencheSemTela turns it into false.
        throw core::EAbort();
    }
    lblDocumento->setText(*descricao);
    MontaParametros(idDocumento());
}

// The panel grows in every case, the window only while it stays 70 pixels below the free screen
// height. With 800 free the limit is 730: a window of 710 asked to grow by 25 would reach 735 and
// stays at 710.
void TF_ImprimeDocumento::cresce(int pixels) {
    gbParametros->setFixedHeight(gbParametros->height() + pixels);
    const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (tela && tela->availableGeometry().height() - 70 >= height() + pixels)
        setFixedHeight(height() + pixels);
}

void TF_ImprimeDocumento::LimpaParametros() {
    // Deleted at once and not later, because the next template may use the same parameter names
    // and findChild must not meet an old input. findChildren returns a list of its own, so the
    // loop is not disturbed by the deletions.
    for (QWidget* w : gbParametros->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete w;
    gbParametros->setFixedHeight(kLinha);
    setFixedHeight(kAlturaVazia);
    setMinimumWidth(kLarguraMinima);
    lblDocumento->setText(QStringLiteral("<Nenhum>"));
}

// Lays the rows out by hand, with `topo` as the top of the current row. The first parameter sits
// at 25; two text parameters make the panel 25 + 2 * 25 = 75 high and the window 145 + 50 = 195 if
// the screen has room.
void TF_ImprimeDocumento::MontaParametros(qint64 id) {
    int topo = 0;
    for (const ParametroModelo& p : Parametros(id, false)) {
        cresce(kLinha);
        topo += kLinha;
        auto* rotulo = new QLabel(p.Label, gbParametros);
        rotulo->setObjectName(QStringLiteral("lbl") + p.Nome);
        rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rotulo->setGeometry(2, topo + 3, 100, 17);
        int x = 104;
        // A stored size below 20, such as 0, would leave an input too narrow to use.
        const int largura = qMax(p.Tamanho, 20);
        QWidget* entrada = nullptr;
        if (p.Texto()) {
            auto* texto = new QLineEdit(p.ValorDefault, gbParametros);
            texto->setGeometry(x, topo, largura, 21);
            entrada = texto;
        } else if (p.Data()) {
            auto* data = new QDateEdit(QDate::currentDate(), gbParametros);
            data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            data->setGeometry(x, topo, largura, 21);
            entrada = data;
        } else if (p.Lista()) {
            auto* lista = new QPlainTextEdit(gbParametros);
            lista->setGeometry(x, topo, largura, kAlturaLista);
            lista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            lista->setToolTip(QStringLiteral("Pressione Ctrl+ENTER para adicionar itens"));
            entrada = lista;
        }
        // A parameter of an unknown type has no input: it gets its label but no lookup button, and
        // ValoresDoPainel returns nothing for it.
        if (entrada) {
            entrada->setObjectName(p.Nome);
            entrada->setProperty("ordem", p.Ordem);
            // Children added to a parent that is already visible stay hidden until shown, hence
            // the show() on each widget.
            entrada->show();
            x += largura;
        }
        rotulo->show();
        if (p.Pesquisa && entrada) {
            x += 2;
            auto* botao = new QToolButton(gbParametros);
            botao->setObjectName(QStringLiteral("psq") + p.Nome);
            botao->setText(QStringLiteral("..."));
            botao->setAutoRaise(true);
            botao->setGeometry(x, topo, 22, 21);
            botao->show();
            // Copied for the handlers below, which outlive the loop's parameter row.
            const QString nome = p.Nome;
            if (p.Lista()) {
                ui::Connect(botao, &QToolButton::clicked, this, [this, nome] { PesquisaListaClick(nome); });
            } else {
                // Only inputs of a single value get a description label; a list has many codes, so
                // its lookup just adds lines.
                auto* descricao = new QLabel(gbParametros);
                descricao->setObjectName(QStringLiteral("lblPsq") + p.Nome);
                descricao->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
                descricao->setGeometry(x + 25, topo + 3, 220, 17);
                descricao->show();
                ui::Connect(botao, &QToolButton::clicked, this,
                            [this, nome] { PesquisaParametroClick(nome); });
                if (auto* texto = qobject_cast<QLineEdit*>(entrada))
                    ui::Connect(texto, &QLineEdit::editingFinished, this,
                                [this, nome] { ParametroExit(nome); });
            }
            // F3 goes through the button's click, so both ways into the lookup run the same
            // handler.
            new TeclaPesquisa(entrada, [botao] { botao->click(); });
        }
        // A list is 50 pixels high and takes two rows. Placed at 50, it moves `topo` to 75, and
        // the next parameter starts at 100, right below it.
        if (p.Lista()) {
            topo += kLinha;
            cresce(28);
        }
    }
    // Wide enough for the widest row of the panel.
    int direita = 0;
    for (QWidget* w : gbParametros->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        direita = qMax(direita, w->geometry().right());
    // For a text input 300 wide with a lookup, the button is at 406 and the description at 431,
    // 220 wide; its right edge is 650, so the window needs 690.
    setMinimumWidth(qMax(kLarguraMinima, direita + 40));
}

QString TF_ImprimeDocumento::comandoPesquisa(const QString& nome) const {
    // The search dialog runs the text as it stands: it must be one statement that reads.
    const QString sql = ComandoPesquisa(idDocumento(), nome);
    if (!UmSelect(sql))
        throw core::Exception(
            QStringLiteral("A pesquisa do parâmetro %1 não é um único comando SELECT.").arg(nome));
    return sql;
}

void TF_ImprimeDocumento::PesquisaParametroClick(const QString& nome) {
    const QString sql = comandoPesquisa(nome);
    // A null result means nothing was chosen: the typed text stays and only the focus returns to
    // the input.
    const QVariant valor = xelpa::PesquisaGlobal5(sql, {}, 1);
    QWidget* alvo = gbParametros->findChild<QWidget*>(nome);
    if (auto* texto = qobject_cast<QLineEdit*>(alvo); texto && !valor.isNull()) {
        texto->setText(valor.toString());
        // Called by hand because setText does not emit editingFinished, and the description would
        // still be that of the old code.
        ParametroExit(nome);
    }
    if (alvo)
        alvo->setFocus();
}

void TF_ImprimeDocumento::ParametroExit(const QString& nome) {
    auto* texto = gbParametros->findChild<QLineEdit*>(nome);
    auto* descricao = gbParametros->findChild<QLabel*>(QStringLiteral("lblPsq") + nome);
    if (!texto || !descricao)
        return;
    // Cleared before anything else, so an empty or unknown code does not keep the previous
    // description.
    descricao->clear();
    if (texto->text().isEmpty())
        return;
    // The lookup's rows, read-only; the first whose code reads as the typed text gives the description.
    auto linhasPesquisa = ExecutaSomenteLeitura(nome, ComandoPesquisa(idDocumento(), nome), {});
    // A description needs a second column; with the code alone the label stays empty.
    if (linhasPesquisa->FieldCount() < 2)
        return;
    for (linhasPesquisa->First(); !linhasPesquisa->Eof(); linhasPesquisa->Next())
        if (TextoDoCampo(linhasPesquisa->Fields(0)) == texto->text().trimmed()) {
            descricao->setText(linhasPesquisa->Fields(1).AsString());
            return;
        }
}

void TF_ImprimeDocumento::PesquisaListaClick(const QString& nome) {
    const QString sql = comandoPesquisa(nome);
    // The lookup may name the other inputs: their current values are bound.
    QVariantMap valores;
    const ValoresParametros painel = ValoresDoPainel();
    // Names match in any case, but the value is stored under the spelling used in the SQL. A list
    // input gives only its first line, or an empty text when it has none.
    for (const QString& p : db::ParseSql(sql).names)
        for (auto it = painel.cbegin(); it != painel.cend(); ++it)
            if (it.key().compare(p, Qt::CaseInsensitive) == 0)
                valores.insert(
                    p, it->typeId() == QMetaType::QStringList ? QVariant(it->toStringList().value(0)) : *it);
    // The lists are written before the search opens, so that a lookup reading XELPA.CLAUSULA_IN
    // sees what the panel holds now.
    GravaListas(Parametros(idDocumento(), false), painel);
    const QVariant valor = xelpa::PesquisaGlobal5(sql, valores, 1, QString(), 2);
    auto* lista = gbParametros->findChild<QPlainTextEdit*>(nome);
    if (!lista)
        return;
    // The chosen code is added as a new line below those already there; codes already listed are
    // not checked.
    if (!valor.isNull())
        lista->appendPlainText(valor.toString());
    lista->setFocus();
}

ValoresParametros TF_ImprimeDocumento::ValoresDoPainel() const {
    ValoresParametros r;
    // Only direct children count: a QDateEdit holds a line edit of its own, which a deeper search
    // would return as one more parameter. Labels and buttons fail all three casts and are skipped.
    for (QWidget* w : gbParametros->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* texto = qobject_cast<QLineEdit*>(w))
            r.insert(w->objectName(), texto->text());
        else if (auto* data = qobject_cast<QDateEdit*>(w))
            r.insert(w->objectName(), QDateTime(data->date(), QTime(0, 0)));
        else if (auto* lista = qobject_cast<QPlainTextEdit*>(w))
            r.insert(w->objectName(), linhas(*lista));
    }
    return r;
}

void TF_ImprimeDocumento::executa(bool visualiza) {
    if (edtDocumento->text().trimmed().isEmpty()) {
        ui::MessageBox(QStringLiteral("Informe um modelo antes !!!"), ui::kCaptionAdvertencia,
                       ui::MB_ICONWARNING);
        return;
    }
    // The code may have changed without the field losing focus, so the panel is brought up to date
    // before its values are read. An unchanged code returns at once and keeps the typed values.
    edtDocumentoExit();
    ExecutaModelo(idDocumento(), ValoresDoPainel(), visualiza ? Estrada::Visualiza : Estrada::Imprime, this);
}

void TF_ImprimeDocumento::B_VisualizaClick() {
    executa(true);
}

void TF_ImprimeDocumento::B_ImprimeClick() {
    executa(false);
}

// Returns false when the template is not found, after the message has been shown. If the dialog
// already holds this code the panel is not rebuilt, so inputs that `params` does not name keep
// their values.
bool TF_ImprimeDocumento::preencheSemTela(qint64 id, const ValoresParametros& params) {
    edtDocumento->setText(QString::number(id));
    try {
        edtDocumentoExit();
    } catch (const core::EAbort&) {
        return false;
    }
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Names without an input in the panel give null here and are passed over.
        QWidget* w = gbParametros->findChild<QWidget*>(it.key(), Qt::FindDirectChildrenOnly);
        if (auto* texto = qobject_cast<QLineEdit*>(w))
            texto->setText(it->toString());
        else if (auto* data = qobject_cast<QDateEdit*>(w))
            data->setDate(it->toDate().isValid()
                              ? it->toDate()
                              : QDate::fromString(it->toString(), QStringLiteral("dd/MM/yyyy")));
        else if (auto* lista = qobject_cast<QPlainTextEdit*>(w))
            lista->setPlainText(it->typeId() == QMetaType::QStringList
                                    ? it->toStringList().join(QLatin1Char('\n'))
                                    : it->toString());
    }
    return true;
}

void TF_ImprimeDocumento::VisualizaDocumentoSemTela(qint64 id, const ValoresParametros& params) {
    if (preencheSemTela(id, params))
        executa(true);
}

void TF_ImprimeDocumento::ImprimeDocumentoSemTela(qint64 id, const ValoresParametros& params) {
    if (preencheSemTela(id, params))
        executa(false);
}

} // namespace printing::modelos
