#pragma once
// The point-of-sale coupon operations as the module exports them, for a front end that loads the
// module (dlopen / dlsym by these names) after the host's DBSync attached the session. Plain C.
//
// A front end makes one console with CriarEDocNFCe (its own database connection, its own manager
// settings) and frees it with LiberarEDocNFCe; every operation takes that console first. The
// operations return 0 on success and 1 on failure, whose text UltimoErroNFCe gives (UTF-8).
// Texts are UTF-8; the texts of a result stay valid until the next call on the same console.
// `mmFita` is the front end's rich-text log memo (a QTextEdit, as a QObject*) or null.
// Calls come on the front end's user-interface thread.

#ifdef __cplusplus
class QObject;
extern "C" {
#else
typedef struct QObject QObject;
#endif

typedef struct TF_eDocNFCe TF_eDocNFCe;

// TTipoConexao: 0 tcBDE (the session database), 1 tcDBE (the point-of-sale connection).
// TOrigemEnvio_Log: 0 oePDV, 1 oeGerenciadoreDOC, 2 oeThreadEnvio.
// TTipoEnvioNFCe: 0 teNFCE, 1 TeNFE, 2 TeCFE.

typedef struct TRetornoManagerNFCe {
    double id_documento;
    const char* protocolo;
    const char* chaveAcesso;
    const char* digitoChaveAcesso;
    const char* codigoRetorno;
    const char* descricaoRetorno;
    const char* situacao;
    const char* descricaoSituacao;
    const char* eMailEnviado;
    const char* destinatariosEmail;
    const char* descricaoFormaEmissao;
    const char* dataCancelamento;
    const char* dataAutorizacao;
    const char* numero_documento;
    const char* serie_documento;
    const char* protocoloCancelamento;
    const char* xmlDestinatario;
    const char* retorno_completo;
} TRetornoManagerNFCe;

typedef struct TStatusNFCeC {
    const char* Ambiente;
    const char* SitScan;
    const char* SitSefaz;
    int Modo;
} TStatusNFCeC;

typedef TF_eDocNFCe* (*CriarEDocNFCeFn)(void);
typedef void (*LiberarEDocNFCeFn)(TF_eDocNFCe* edoc);
typedef const char* (*UltimoErroNFCeFn)(TF_eDocNFCe* edoc);
typedef int (*setarParametrosEDocNFCeFn)(TF_eDocNFCe* edoc, int empresa, int tipoConexao,
                                         double Sequencial_PDV, int Origem_Envio_log);
typedef int (*RegistrarLogNFCeFn)(TF_eDocNFCe* edoc, const char* Ocorrencia, QObject* mmFita, double idCupom);
typedef int (*ConsultarNFCeFn)(TF_eDocNFCe* edoc, double id_Cupom, const char* chave_Acesso, QObject* mmFita,
                               int TipoEnvio, TRetornoManagerNFCe* retorno);
typedef int (*ResolverNFCeFn)(TF_eDocNFCe* edoc, double id_cupom, const char* chave_Acesso, QObject* mmFita,
                              int TipoEnvio, const char** resposta);
typedef int (*DescartarNFCeFn)(TF_eDocNFCe* edoc, double id_cupom, const char* chave_Acesso, QObject* mmFita,
                               int TipoEnvio);
typedef int (*ConsultarStatusNFCeFn)(TF_eDocNFCe* edoc, QObject* mmFita, TStatusNFCeC* status);
typedef int (*ValidarStatusNFCeFn)(TF_eDocNFCe* edoc, const char* retorno, TStatusNFCeC* status);
typedef int (*TratarRejeicaoManagerNFCeFn)(TF_eDocNFCe* edoc, const char* retorno, double idCupom);
typedef int (*GravarXMLRetornoSefazFn)(TF_eDocNFCe* edoc, const char* XMLEnvio_RetornadoSEFAZ,
                                       const char* RetornoSEFAZ, double id_cupom);

// The emission mode the front end chose (TFormaEmissao): its code (1 normal, 9 offline
// contingency, ...), its name and the contingency reason. `resultado` gets the operation's Boolean
// (0 or 1); the pre-send refusals are shown in the warning box.
typedef int (*EnviarNFCeFn)(TF_eDocNFCe* edoc, double idCupom, QObject* mmFita, int codigo,
                            const char* descricao, const char* MotivoContingencia, int TipoEnvio,
                            int* resultado);
typedef int (*ReenviarNFCeFn)(TF_eDocNFCe* edoc, double idCupom, QObject* mmFita, int codigo,
                              const char* descricao, const char* MotivoContingencia, const char* UserName,
                              int TipoEnvio, int docPendente, int* resultado);

// Cancellation (a refusal or failure is shown in the message boxes and answers 1), voiding (its
// result as a status line: protocolo, codigoRetorno, descricaoRetorno, retorno_completo), the
// reprint and preview, the e-mail and the XML recovery.
typedef int (*CancelarNFCeFn)(TF_eDocNFCe* edoc, double id_Cupom, const char* chave_Acesso,
                              const char* Justificativa, QObject* mmFita, const char* UserName,
                              int TipoEnvio);
typedef int (*InutilizarNFCeFn)(TF_eDocNFCe* edoc, const char* Serie, const char* NotaIni,
                                const char* NotaFin, const char* motivo, int MostrarExcecao, int TipoEnvio,
                                TRetornoManagerNFCe* retorno);
typedef int (*ImprimirNFCeFn)(TF_eDocNFCe* edoc, const char* chave_acesso, QObject* mmFita);
typedef int (*EnviarEmailNFCeFn)(TF_eDocNFCe* edoc, double idCupom, const char* Emails,
                                 const char* Chave_Acesso, QObject* mmFita, int TipoEnvio);
typedef int (*RecuperarXMLNFCeFn)(TF_eDocNFCe* edoc, const char* chave_acesso, QObject* mmFita,
                                  double id_Cupom, int TipoEnvio);

// The SAT coupons: send (the result's status line), re-send (`resultado` 0 or 1) and cancellation.
typedef int (*EnviarCFeSATFn)(TF_eDocNFCe* edoc, double id_Cupom, QObject* mmFita, int codigo,
                              const char* descricao, const char* MotivoContingencia, int TipoEnvio,
                              TRetornoManagerNFCe* retorno);
typedef int (*ReenviarCFeFn)(TF_eDocNFCe* edoc, double idCupom, QObject* mmFita, int codigo,
                             const char* descricao, const char* MotivoContingencia, const char* UserName,
                             int TipoEnvio, int* resultado);
typedef int (*CancelarCFeFn)(TF_eDocNFCe* edoc, double id_Cupom, const char* chave_Acesso,
                             const char* Justificativa, QObject* mmFita, const char* UserName, int TipoEnvio);

#ifdef __cplusplus
} // extern "C"
#endif
