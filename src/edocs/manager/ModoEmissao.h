#pragma once
// Emission modes: how the console's mode selector, the manager's status and configuration replies
// and the document rows name a mode, and the manager's mode requests. The texts are read here,
// without a screen, so that the console, the point-of-sale operations and the tests share one
// reading.
//
// A mode has a code (the tpEmis of the NF-e and CT-e layouts: 1 Normal, 3 SCAN, 4 EPEC, 5 FS-DA,
// 6 SVC-AN, 7 SVC-RS, 8 SVC-SP), a name in the selector ("FS-DA", "SVC-AN", ...) and a word of the
// manager ("FSDA", "SVCAN", ...).

#include <QString>
#include <QStringList>

namespace edocs {

class GerenciadorDocumentos;

struct TFormaEmissao {
    qint16 codigo = 1;
    QString descricao;
    QString MotivoContingencia;
};

// One status reply of the manager (its Modo coded as the status reply names it: 0 Normal, 1 FS-DA,
// 2 DPEC, 3 SCAN, 4 SVC-AN or EPEC, 5 SVC-RS).
struct TStatusNFCe {
    QString Ambiente;
    QString SitScan;
    QString SitSefaz;
    int Modo = 0;
};

// ---- the selector
// The position of FS-DA in every selector.
inline constexpr int kPosicaoFSDA = 1;
// What a disabled entry's text ends with.
inline const QString kSufixoDesabilitado = QStringLiteral(" (Desabilitado)");

// The NF-e selector's entries: "Normal", "FS-DA", the company's backup authoriser (svc: "SVC-AN"
// or "SVC-RS"), "EPEC".
QStringList ModosNFe(const QString& svc);
// The transport documents' entries: "Normal", "FS-DA", "SVC-RS", "SVC-SP".
QStringList ModosCTe();
// The mode chosen in the NF-e selector: position 1 is FS-DA (5); otherwise by the entry's text
// "SVC-AN" (6), "SVC-RS" (7), "EPEC" (4); anything else, "SCAN" included, is Normal (1).
TFormaEmissao FormaEmissaoNFe(int posicao, const QString& texto);
// The mode chosen in the transport documents' selector, by position: 1 FS-DA (5), 2 SVC-RS (7),
// 3 SVC-SP (8), else Normal (1).
TFormaEmissao FormaEmissaoCTe(int posicao);
// The selector's position for a mode word of the manager's replies (case ignored): "NORMAL" 0,
// "FSDA" or "FS" 1, "SVCAN" or "SVCRS" 2, "EPEC" 3; -1 for a word the selector does not show
// (the selector then stays where it is).
int PosicaoDoModo(const QString& palavra);
// An entry's text with the disabled mark: " (Desabilitado)" appended once.
QString TextoDesabilitado(const QString& texto);

// ---- the manager's words
// The NF-e mode word of a selector name: "FS-DA" FSDA, "SVC-AN" SVCAN, "SVC-RS" SVCRS; any other
// name (Normal, EPEC, DPEC, SCAN, a word already the manager's) as it stands.
QString ModoManagerNFe(const QString& modo);
// The NFC-e mode word of an emission form: "1" 1, "5" FSDA, "9" 10; anything else empty.
QString ModoManagerNFCe(const QString& formaEmissao);
// The information box after a mode change the manager accepted.
QString MensagemModoAlterado(const QString& modo);

// ---- replies
// Reads a status reply (AMBIENTE=, MODOATUAL=, SCAN=, NORMAL=, [Estatística]) into status. A mode
// word the table does not list leaves status.Modo as it was.
void ValidarStatusNFeParametros(const QString& retorno, TStatusNFCe& status);
// The value of one name=value line of a configuration reply (lines split at CR, LF or both; the
// name compared without regard to case); empty when absent.
QString ValorDaConfiguracao(const QString& retorno, const QString& nome);
// A mode reply as the log shows it: the text after the first character of the delimiter (all of
// it when the delimiter does not occur), trimmed.
QString TextoDoModo(const QString& retorno, const QString& delimitador);

// The non-blank pieces of a ";"-separated list (contingency reasons, printers), trimmed, in order.
QStringList PartesDaLista(const QString& lista);
// The position of the saved printer among the pieces of the list (compared trimmed); 0 when it is
// not listed; -1 when the list is empty.
int PosicaoDaImpressora(const QStringList& impressoras, const QString& salva);

// A reply that reports a paralysed tax-authority service: cStat 108 (momentary) or 109 (without a
// forecast) together with "PARALISADO" in any case. The log line in `mensagem`.
bool ServicoSefazParalisado(const QString& retorno, QString* mensagem = nullptr);

// The EPEC watch's timer as the NF-e settings arm it.
struct ArmeEPEC {
    bool ligado = false;       // the timer runs
    int intervaloMs = 0;       // its interval when the watch is on
    bool semIntervalo = false; // the watch is on but no interval is set: warn and abort
};
ArmeEPEC ArmaControleEPEC(int ativaControleEpec, int intervaloMinutos, bool habilitar);
inline const QString kSemIntervaloEPEC = QStringLiteral(
    "Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor "
    "Verique!");

// The certificate banner for d days left with a threshold of t days: empty when d >= t.
QString AvisoCertificado(int dias, int limite);
inline const QString kCertificadoNaoEncontrado =
    QStringLiteral("Data de Validade do Certificado não encontrada!");

// ---- requests (each value encoded by the client; the reply check applied where named)
// The NF-e mode change: GET nfe/modo?Modo=<word>. The reply is returned only when it passed the
// reply check; an error reply raises ErroManager. An empty mode asks nothing and returns "".
QString AlterarModoNFe(const GerenciadorDocumentos& manager, const QString& modo);
// The NFC-e mode change: GET nfce/modo?modo=<word of the emission form>, then the reply check.
QString SetarModoManagerNFCe(const GerenciadorDocumentos& manager, const QString& formaEmissao);
// GET nfe/modo?GetConfig=1 (or nfce/...): the configuration reply as received.
QString ConsultaFormaEmissaoNFE(const GerenciadorDocumentos& manager);
QString ConsultaFormaEmissaoNFCE(const GerenciadorDocumentos& manager);
// True when GET nfce/modo answers without an error reply.
bool verificarManagerAtivoNFCe(const GerenciadorDocumentos& manager);
// GET nfe/status, checked; an expired-certificate reply is returned as it came.
QString ConsultarStatusNFeParametros(const GerenciadorDocumentos& manager);
// The NumeroAutomatico value of the document kind's configuration ("NFE", "NFCE", "MDFE", "CTE");
// any other kind asks nothing and gives "".
QString NumeracaoAutomaticaManager(const GerenciadorDocumentos& manager, const QString& tipo);
// The manager's mode word at opening: the ModoOperacao of nfe/modo?getconfig (mdfe/... for
// the MDF-e page).
QString ModoOperacaoManager(const GerenciadorDocumentos& manager, const QString& tipo);
// The certificate's expiry date as the manager answers it, checked: GET <tipo>/modo with
// GETVENCIMENTOCERTIFICADO, the group and the tax id, and the city's name for "nfse".
QString VencimentoCertificado(const GerenciadorDocumentos& manager, const QString& tipo, const QString& grupo,
                              const QString& cnpj, const QString& cidade);

// The coupons' reading of a status reply: the mode is the text before "NORMAL=" ("Normal" 0, "FSDA"
// or "FS" 1, "DPEC" 2, "SCAN" 3; any other text keeps the record's mode) and the manager's marks
// after "SCAN=" and "NORMAL=" are 4 characters.
TStatusNFCe ValidarStatusNFCe(const QString& retorno);

} // namespace edocs
