#pragma once
// The input rules of a PIX key, the same on every bank page that takes one: the key memo's maximum
// length by key type, the digits a phone or CPF/CNPJ key accepts with the "+55" prefix of a phone
// key, and the check on leaving the memo. Key types: "01" Telefone, "02" E-mail, "03" CPF/CNPJ,
// "04" Chave Aleatória, "05" Dados Bancários.

#include <QChar>
#include <QString>

class QPlainTextEdit;

namespace ui {
class DBRadioGroup;
} // namespace ui

namespace banking {

// The key's maximum length for a key type: Telefone 14 ("+55" and eleven digits), E-mail 77,
// CPF/CNPJ 14, any other or none 40.
int TamanhoMaximoChave(const QString& tipo);

// What a typed character does to a key of `tipo` holding `texto`: dropped (a phone or CPF/CNPJ key
// takes digits and backspace only), or accepted with the text to put before it first ("+55" and
// the one digit a phone key holds).
struct TeclaChave {
    bool aceita = true;
    // When not null, the memo's text before the character is inserted (caret at its end).
    QString textoAntes;
};
TeclaChave TeclaNaChave(const QString& tipo, const QString& texto, QChar tecla);

// The message that refuses a key on leaving its memo, empty when the key passes: an e-mail without
// "@", a CPF/CNPJ not of 11 or 14 characters (both trimmed, an empty key passes).
QString RecusaChave(const QString& tipo, const QString& chave);

// Installs the rules on a page's key-type group and key memo: the maximum length follows the
// type (with `limpaAoMudar` the key is emptied on every change of type), typed characters follow
// TeclaNaChave, and leaving the memo shows RecusaChave (error box, the focus stays) or stores the
// key in upper case.
void InstalaRegrasChavePix(ui::DBRadioGroup* tipo, QPlainTextEdit* chave, bool limpaAoMudar);

// The key-type items "Telefone" "01" to "Chave Aleatória" "04", with "Dados Bancários" "05" when
// the page can pay to the account instead; the account-type items "Conta Corrente" "01", "Conta
// Pagamento" "02", "Conta Poupança" "03".
void ItensTipoChave(ui::DBRadioGroup* grupo, bool dadosBancarios);
void ItensTipoConta(ui::DBRadioGroup* grupo);

// Leaving a QR-code memo: its text in upper case.
void SaidaQRCode(QPlainTextEdit* memo);

// Leaving `chave` with the key type chosen in `tipo`: the refusal is shown and the exit aborted,
// else the text is turned to upper case.
void SaidaChavePix(const ui::DBRadioGroup* tipo, QPlainTextEdit* chave);

} // namespace banking
