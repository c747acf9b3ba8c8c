// The input rules of a PIX key memo.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"

#include "framework/C_Global_Form.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QStringList>
#include <QTextCursor>

namespace banking {

namespace {

// Phone and CPF/CNPJ keys; the other types take any character.
bool soDigitos(const QString& tipo) {
    return tipo == QLatin1String("01") || tipo == QLatin1String("03");
}

// The key type chosen in a group: its value, or "01".."05" by position without values.
QString tipoEscolhido(const ui::DBRadioGroup* grupo) {
    // No group or no choice gives an empty type, which the rules treat as a key without a digit
    // rule and with the length limit of 40.
    const int i = grupo ? grupo->ItemIndex() : -1;
    if (i < 0)
        return {};
    // Index 0 without values becomes "01": the position plus one, padded with a zero to two
    // digits.
    return i < grupo->Values().size() ? grupo->Values().at(i)
                                      : QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// Typed characters of a key memo, checked before the memo takes them.
class FiltroChave : public QObject {
public:
    // The memo is the filter's parent and deletes it. The group is only pointed to, so it must
    // live as long as the memo takes keys.
    FiltroChave(const ui::DBRadioGroup* tipo, QPlainTextEdit* chave)
        : QObject(chave)
        , m_tipo(tipo) {}

    // Returning true drops the key, returning false lets the memo handle it. The prefix of a phone
    // key is put in by changing the memo first and then letting the same key through.
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress)
            return false;
        auto* memo = static_cast<QPlainTextEdit*>(alvo);
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        // Keys without text, such as the arrows, and the editing, leaving and control combinations
        // pass before any rule is asked, so a full memo can still be corrected and left.
        if (tecla->text().isEmpty() || tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Tab ||
            tecla->key() == Qt::Key_Backtab || tecla->key() == Qt::Key_Escape ||
            (tecla->modifiers() & Qt::ControlModifier))
            return false;
        const QString tipo = tipoEscolhido(m_tipo);
        const TeclaChave efeito = TeclaNaChave(tipo, memo->toPlainText(), tecla->text().at(0));
        if (!efeito.aceita)
            return true;
        // The limit is measured on the text as it will stand once the prefix is in, not on what
        // the memo shows now.
        const QString antes = efeito.textoAntes.isNull() ? memo->toPlainText() : efeito.textoAntes;
        const bool selecao = memo->textCursor().hasSelection();
        // A selection will be replaced by the typed character, so a full key still takes one then.
        // Without a selection, a phone key of 14 characters drops the fifteenth.
        if (!selecao && antes.size() >= TamanhoMaximoChave(tipo))
            return true;
        if (!efeito.textoAntes.isNull()) {
            memo->setPlainText(efeito.textoAntes);
            // Setting the text moves the caret to the start; without this the pending digit would
            // land before the "+". Holding "1" and typing "1" gives "+551" and then "+5511".
            memo->moveCursor(QTextCursor::End);
        }
        return false;
    }

private:
    const ui::DBRadioGroup* m_tipo;
};

} // namespace

int TamanhoMaximoChave(const QString& tipo) {
    if (tipo == QLatin1String("01") || tipo == QLatin1String("03"))
        return 14;
    if (tipo == QLatin1String("02"))
        return 77;
    return 40;
}

TeclaChave TeclaNaChave(const QString& tipo, const QString& texto, QChar tecla) {
    TeclaChave efeito;
    if (!soDigitos(tipo))
        return efeito;
    // isDigit also accepts digits of other scripts, which lie above '9' in Unicode; the second
    // test drops them.
    if (!tecla.isDigit() || tecla.unicode() > '9') {
        efeito.aceita = false;
        return efeito;
    }
    // The prefix is added when the second digit is typed. With "+55" and eleven digits the key
    // reaches exactly its limit of 14.
    if (tipo == QLatin1String("01") && texto.size() == 1 && texto.at(0).isDigit())
        efeito.textoAntes = QStringLiteral("+55") + texto;
    return efeito;
}

QString RecusaChave(const QString& tipo, const QString& chave) {
    const QString limpa = chave.trimmed();
    // A blank key passes, so the memo can be left without filling it.
    if (limpa.isEmpty())
        return {};
    if (tipo == QLatin1String("02") && !chave.contains(QLatin1Char('@')))
        return QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar.");
    // The length is taken after trimming: 11 or 14 characters pass, 12 is refused. The characters
    // themselves are not examined here.
    if (tipo == QLatin1String("03") && limpa.size() != 11 && limpa.size() != 14)
        return QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar.");
    return {};
}

void ItensTipoChave(ui::DBRadioGroup* grupo, bool dadosBancarios) {
    QStringList itens{QStringLiteral("Telefone"), QStringLiteral("E-mail"), QStringLiteral("CPF/CNPJ"),
                      QStringLiteral("Chave Aleatória")};
    QStringList valores{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"),
                        QStringLiteral("04")};
    if (dadosBancarios) {
        itens << QStringLiteral("Dados Bancários");
        valores << QStringLiteral("05");
    }
    grupo->SetItems(itens, valores);
    // One column for each item keeps the group on a single row, with four or five items.
    grupo->SetColumns(static_cast<int>(itens.size()));
}

void ItensTipoConta(ui::DBRadioGroup* grupo) {
    grupo->SetItems({QStringLiteral("Conta Corrente"), QStringLiteral("Conta Pagamento"),
                     QStringLiteral("Conta Poupança")},
                    {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
    grupo->SetColumns(3);
}

namespace {

// A memo's new text: through its field while the row is edited, else on the memo alone.
void trocaTexto(QPlainTextEdit* memo, const QString& texto) {
    // An unchanged text writes nothing, so merely passing through the memo does not touch the row.
    if (texto == memo->toPlainText())
        return;
    auto* db = qobject_cast<ui::DBMemo*>(memo);
    db::Field* campo = db ? db->Field() : nullptr;
    // A field is written only while its dataset is editing or inserting; in any other state just
    // the displayed text changes.
    if (campo && campo->Owner() &&
        (campo->Owner()->State() == db::DataSetState::Edit ||
         campo->Owner()->State() == db::DataSetState::Insert))
        campo->SetAsString(texto);
    else
        memo->setPlainText(texto);
}

} // namespace

void SaidaQRCode(QPlainTextEdit* memo) {
    trocaTexto(memo, memo->toPlainText().toUpper());
}

void SaidaChavePix(const ui::DBRadioGroup* tipo, QPlainTextEdit* chave) {
    // The check comes before the upper-casing, so a refused key stays as it was typed.
    const QString recusa = RecusaChave(tipoEscolhido(tipo), chave->toPlainText());
    if (!recusa.isEmpty()) {
        ui::MessageDlg(recusa, ui::mtError, ui::mbOK);
        chave->setFocus(Qt::OtherFocusReason);
        // Ends the exit here, so the text below is not stored.
        ui::Abort();
    }
    trocaTexto(chave, chave->toPlainText().toUpper());
}

void InstalaRegrasChavePix(ui::DBRadioGroup* tipo, QPlainTextEdit* chave, bool limpaAoMudar) {
    chave->installEventFilter(new FiltroChave(tipo, chave));
    // With limpaAoMudar a key typed for one type is not left standing under another. The clearing
    // goes through the field when its row is not being browsed, else to the memo alone.
    ui::Connect(tipo, &ui::DBRadioGroup::itemClicked, chave, [chave, limpaAoMudar](int) {
        if (!limpaAoMudar)
            return;
        auto* memo = qobject_cast<ui::DBMemo*>(chave);
        db::Field* campo = memo ? memo->Field() : nullptr;
        if (campo && campo->Owner() && campo->Owner()->State() != db::DataSetState::Browse)
            campo->Clear();
        else
            chave->clear();
    });
    // The type is read from the group at the moment of leaving, not when the rules are installed.
    xelpa::SetOnExit(chave, [tipo, chave](QObject*) { SaidaChavePix(tipo, chave); });
}

} // namespace banking
