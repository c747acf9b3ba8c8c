#pragma once
// The NF-e text-file generator without its window: up to 200 of the company's own documents of one
// origin become NF-e texts (RegistrosNFe.h), each kept in the database as its last generated text,
// and one file holding them all is written into the folder of the company's sales parameters, for
// an outside NF-e emitter to import. For a company that issues through the web emitter it only
// gathers the documents' NF-e ids (key 2 of XELPA.CLAUSULA_IN) for the conference DANFE.
//
// What a user sees of a run (the progress window, the messages, the missing-documents dialog, the
// conference DANFE, the transmit question) goes through AcompanhamentoNFe, which the form
// implements; a run without a screen passes the silent one.

#include <QString>
#include <QUrl>

#include <array>

namespace edocs {

inline constexpr int kMaximoNotasNFe = 200;

// The sequential numbers of the documents to generate (only the first `count` are read).
using TNronf = std::array<int, kMaximoNotasNFe>;
// Rows of four texts: the sequential number, the number, the series, the recipient.
using TMnota = std::array<std::array<QString, 4>, kMaximoNotasNFe>;

// The step of a run the progress window shows in bold.
enum class EtapaNFe { Buscando, Montando, Gravando };

class AcompanhamentoNFe {
public:
    virtual ~AcompanhamentoNFe() = default;
    // The gauge's maximum; the reading label's text for one document or several.
    virtual void Inicia(int quantidade) { (void)quantidade; }
    // The step in bold (the previous one back to normal); the window repaints.
    virtual void Etapa(EtapaNFe etapa) { (void)etapa; }
    // The progress window becomes visible (an interactive run with documents to build).
    virtual void MostraJanela() {}
    // One document more on the gauge.
    virtual void Avanca() {}
    // "Arquivo <nome> gerado com sucesso!" + CR + "Salvo em: <pasta>".
    virtual void Informa(const QString& mensagem) { (void)mensagem; }
    // The requested documents for which no text was written: the missing-documents dialog.
    virtual void Faltantes(const TMnota& notas, int linhas) {
        (void)notas;
        (void)linhas;
    }
    // The progress window closes.
    virtual void Fecha() {}
    // The conference DANFE of the NF-e in key 2 of XELPA.CLAUSULA_IN, previewed; true when its
    // document query holds a row.
    virtual bool Conferencia() { return false; }
    // "NF-e(s) gerada(s) com sucesso!\rDeseja transmití-la(s)?"; true for Yes.
    virtual bool PerguntaTransmitir() { return false; }
    // Opens the web emitter's page.
    virtual void AbreEmissorWeb(const QUrl& endereco) { (void)endereco; }
};

// The company's NF-e text parameters (XELPA_VEN.PARAMETROS of the current company); every value 0 or
// empty when the company has no row.
struct ParametrosNFeTexto {
    QString pasta;              // PASTA_DESTINO_NFE
    int ambiente = 0;           // IDENTIFICACAO_AMBIENTE_NFE: 1 production, 2 homologation
    QString ip;                 // IP_NFE (trimmed)
    QString porta;              // PORTA_NFE (trimmed)
    int tipoEmissor = 0;        // TIPO_EMISSOR: 1 web emitter, 2 text file
    int imprimeConferencia = 0; // IMPRIME_DANFE_CONFERENCIA
};
ParametrosNFeTexto LeParametrosNFeTexto();

// The web emitter's page, "http://" + IP + ":" + port + "/xelpa-nfe/"; an empty address when the
// host is not a plain host name or address or the port is not a number from 1 to 65535, so a
// value of the parameters can never make another kind of address.
QUrl EnderecoEmissorWeb(const QString& ip, const QString& porta);

// The run: `count` documents of `nronf` (at most 200), origin `tpnf`, first number `nfini` for the
// renumbering of origin "F" in homologation (-1 for none), `funcaoEmissor` 1 for an interactive
// run (progress window, conference DANFE, transmit question). Failures are exceptions whose text
// names the step; the texts and the file are written together or not at all.
void GeraNFe(const TNronf& nronf, int count, const QString& tpnf, qint64 nfini, int funcaoEmissor,
             AcompanhamentoNFe& acompanhamento);

} // namespace edocs
