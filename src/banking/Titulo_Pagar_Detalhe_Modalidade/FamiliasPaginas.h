#pragma once
// The handler families of the bank pages: the controls the pages repeat (the supplier's bank, a
// slip's bank and bar-code type, the "Tipo Lay-Out" group, the bank registry button, the clear
// buttons, the favoured party's person type, the utility and tax bar-code sub-page, the INSS
// payment code, the FGTS box, the launch-form lookup, the slip entry and the clearing house) are
// handled once each; each page's members are data, tables of object names. The handlers are
// installed on the members whose controls the form holds; a member the form does not hold yet is
// left out, and takes its handlers as soon as its page has the controls.

#include "banking/codbar/CodBarFEBRABAN.h"

#include <QString>
#include <vector>

class QWidget;

namespace banking {

class TF_Titulo_Pagar_Detalhe_Modalidade;

// F1, the bank of the supplier's account: its name into BANCO_CREDITO on exit, by variant.
struct MembroBancoFornecedor {
    enum class Saida {
        Sempre,        // A: always, any error ignored
        ComBanco,      // B: only for a bank neither empty nor 0
        LimpaSemBanco, // C: a bank; none clears the name
        SoComBanco,    // C without the clearing
        Recusa,        // D: an unknown bank is refused
        Avisa,         // an unknown bank is told and keeps the focus; none clears the name
        Nenhuma,       // no exit of its own
    };
    QString edit, botao;
    Saida saida = Saida::Sempre;
    bool compensacaoBB = false; // bank 1 empties CODIGO_COMPENSACAO
    QString saidaAposPesquisa;  // after a search, this edit's exit when it is not empty
};

// F2, F3, F5 and K5: the slip sheet of a page.
struct MembroBoleto {
    QString bancoEdit, bancoBotao, bancoNome; // F2
    QString tipoEdit, tipoBotao, tipoNome;    // F3
    QString layout, layoutNome;               // F5
    QString codigoEdit, limpa;                // K5: unbound bar-code edit, its clear button
    QStringList formasConferidas;             // K5: the launch forms the slip entry checks
    bool listas = false;                      // a page whose launch forms come from its list (K5)
    bool tipoSoComBanco = false;              // F3 search stops without a message when the bank is empty
    bool layoutReexecutaBanco = false;        // F5 runs the slip bank's exit instead (Bradesco)
    bool avisaBancoDesconhecido = false;      // F2 tells an unknown slip bank and keeps the focus
    bool gravaCodigo = false;                 // K5: a checked code is also stored as the bar code
    QString grade;                            // the view of the field grid
};

// K1: the utility and tax bar-code sub-page of a bank.
struct MembroTributo {
    int banco = 0;
    QString pagina, codigo;
    QStringList blocos; // the four typed-line block edits
    QString vencimento, valor, layout, limpaCodigo, limpaLinha;
    // Banks 41 and 637 send the focus to the bar-code edit or block 1 after a refusal.
    bool focoNoInicio = false;
    // Santander also writes the decoded value to VALOR_DOCUMENTO.
    bool valorDocumento = false;
};

const std::vector<MembroBancoFornecedor>& MembrosBancoFornecedor();
const std::vector<MembroBoleto>& MembrosBoleto();
const std::vector<MembroTributo>& MembrosTributo();

// The "Tipo Lay-Out" group of the slip sheet of a bank's page (237: by its payment-file layout).
QString GrupoLayoutBoleto(int banco, const QString& leiaute);

// The K1 member of a bank (237: the CNAB 240 page); null for a bank without that sub-page.
const MembroTributo* TributoDoBanco(int banco);

// The refusal of a typed-line block left (empty: it passes), the check of K1.2 steps 3 to 5:
// `bloco` is the block's text, `bloco1` block 1's.
struct RecusaBloco {
    QString mensagem;
    bool erro = false;     // an error box (else a warning)
    bool doBloco1 = false; // block 1 is incomplete
};
RecusaBloco ConfereBloco(const QString& bloco, const QString& bloco1);

// K7: the clearing house chosen on the Banrisul or Safra page (the Banrisul group is read): the
// Banrisul PIX controls follow "PIX", a row that is not a PIX transfer loses its key, and "PIX"
// outside a PIX transfer is refused.
void CamaraCompensacaoClick(TF_Titulo_Pagar_Detalhe_Modalidade& f);

// The focus to `alvo` from inside the exit of `deixado`, without running that exit again.
void FocaDe(QWidget* deixado, QWidget* alvo);

// Installs every family on the editor's controls.
void InstalaFamiliasPaginas(TF_Titulo_Pagar_Detalhe_Modalidade& f);

} // namespace banking
