#pragma once
// The flat interface between the host program and the module: exported names and their types.
// The host resolves these names with dlsym; the module defines them extern "C".

struct pg_conn;
class QObject;

namespace module_interface {

// DBSync(ignored, host's database handle, ignored): attaches the module to the host's session.
using DBSyncFn = void (*)(void* ignored1, pg_conn* handle, void* ignored3);
// Ex_F_Nota_Entrada_Novo(ignored, modal): opens the inbound-invoice register.
using ExNotaEntradaNovoFn = void (*)(void* ignored, bool modal);
// Ex_F_Titulo_Pagar(ignored, modal): opens the payable list (optional: a module without it has no
// payable list).
using ExTituloPagarFn = void (*)(void* ignored, bool modal);
// Ex_F_Banco(ignored, modal): opens the bank list (optional, as the payable list).
using ExBancoFn = void (*)(void* ignored, bool modal);
// Ex_F_eDoc_MDFe(ignored, modal): opens the document console on the session company's closed
// transport manifests (optional, as the payable list).
using ExEDocMDFeFn = void (*)(void* ignored, bool modal);
// Ex_F_eDoc_NFSe(ignored, modal): opens the document console on the session company's service
// invoices (optional, as the payable list).
using ExEDocNFSeFn = void (*)(void* ignored, bool modal);
// LibExit(): frees the start-up objects before the host unloads the module.
using LibExitFn = void (*)();
// A print export: (calling form as owner, the host's page-printer object, SEQUENCIAL_NOTA_ENTRADA).
using PrintExportFn = void (*)(QObject* owner, QObject* printer, double sequencial);

// The print exports, the one list of names that may print: the module defines one export per name
// (each calling its layout through the printing table), and the host's print command accepts only
// these names. X(name) for each.
#define XELPA_PRINT_EXPORTS(X)                                                                               \
    X(ex_ImpressaoNotaEntradaIsmerad)                                                                        \
    X(ex_imprime_nota_entrada_pollenar)                                                                      \
    X(ex_ImpressaoNotaEntradaOndraselKettimar)                                                               \
    X(ex_imprime_nota_entrada_cordaine_tarnwold)                                                             \
    X(ex_imprime_nota_entrada_cordaine_mordale)                                                              \
    X(ex_imprime_nota_entrada_cordaine)                                                                      \
    X(ex_imprime_nota_entrada_cordaine_continuo)                                                             \
    X(ex_imprime_nota_entrada_cordaine_sephory)                                                              \
    X(ex_imprime_nota_entrada_cordaine_calvenor)                                                             \
    X(ex_imprime_nota_entrada_yselmor)                                                                       \
    X(ex_ImprimeNotaEntradaYselmorNovo)                                                                      \
    X(ex_imprime_nota_entrada_zantorep)                                                                      \
    X(ex_imprime_nota_entrada_lutebrin)                                                                      \
    X(ex_imprime_nota_entrada_wendrix)                                                                       \
    X(ex_ImprimeNotaEntradaPemrose)                                                                          \
    X(ex_imprime_nota_entrada_tolvane)                                                                       \
    X(ex_imprime_nota_entrada_quenby)                                                                        \
    X(ex_imprime_nota_entrada_vastrel)                                                                       \
    X(ex_impressao_guia_transito_quenby)                                                                     \
    X(ex_impressao_certificado_sanitario_quenby)

#define XELPA_PRINT_EXPORT_NAME(name) #name,
inline constexpr const char* kPrintExports[] = {XELPA_PRINT_EXPORTS(XELPA_PRINT_EXPORT_NAME)};
#undef XELPA_PRINT_EXPORT_NAME

// DBSetReconnect(reconnect, context): how the module gets a session again after it was lost. When
// the user asks to reconnect, the module calls reconnect(context) on the GUI thread; the host opens
// its session again as at login (PQreset of its handle, or a new handle, with the session rows
// written) and returns the handle, which the module attaches to without closing it; null when it
// could not. Called once after DBSync; a null `reconnect` takes the reconnection away.
using ReconnectFn = pg_conn* (*)(void* context);
using DBSetReconnectFn = void (*)(ReconnectFn reconnect, void* context);

inline constexpr const char* kDBSync = "DBSync";
inline constexpr const char* kDBSetReconnect = "DBSetReconnect";
inline constexpr const char* kExNotaEntradaNovo = "Ex_F_Nota_Entrada_Novo";
inline constexpr const char* kExTituloPagar = "Ex_F_Titulo_Pagar";
inline constexpr const char* kExBanco = "Ex_F_Banco";
inline constexpr const char* kExEDocMDFe = "Ex_F_eDoc_MDFe";
inline constexpr const char* kExEDocNFSe = "Ex_F_eDoc_NFSe";
inline constexpr const char* kLibExit = "LibExit";
inline constexpr const char* kModuleFile = "libxelpa_nota_entrada.so";

} // namespace module_interface
