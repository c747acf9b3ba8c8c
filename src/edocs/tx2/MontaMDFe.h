#pragma once
// The MDF-e's TX2 (model 58, layout 3.00), built headless from the database's tag rows: the
// header, the loading municipalities, the states crossed, each unloading municipality with its
// CT-e, CT, NF-e and NF documents, the seals, the road modal with its CIOT, drivers, trailers,
// toll vouchers and contracting parties, the insurance with its endorsements, and the freight
// payment with its components and instalments; then stored in XELPA_FIS.MDFE.ARQUIVO_TX2.
//
// The console's send road calls montarLoteMDFe with the selected manifests and posts the batch; it
// passes in ContextoMDFe what only the screen and the manager know. A refusal raises
// core::Exception with the system's text.

#include "edocs/manager/ModoEmissao.h"
#include "edocs/tx2/TextoTX2.h"
#include "platform/core/Chave.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace db {
class Connection;
}

namespace edocs::tx2 {

// One manifest being built.
struct TMDFe {
    core::Chave id_mdfe;
    QStringList MDFe;
    QString chave_acesso;
    QString descricaoFormaEmissao;
    // Filled by the send's replies, not by the build.
    QString situacao;
    QString descricao_situacao;
    QString retorno_completo;
};

// What the builder takes from the screen that drives it.
struct ContextoMDFe {
    // The environment caption (lblAmbiente); its first letter is the environment, "P" when empty.
    QString ambiente;
    // The mode box shows its second item ("Contingência").
    bool contingencia = false;
    // The reason typed or chosen in the contingency box (motivoContingencia).
    std::function<QString()> motivoContingencia;
    // The manager's NumeroAutomatico for "MDFE" (NumeracaoAutomaticaManager); not set: "0".
    std::function<QString()> numeracaoAutomatica;
};

// The technical notes the MDF-e switches on, with their versions.
inline const QString kNT2021001 = QStringLiteral("2021.001");
inline const QString kNT2021002 = QStringLiteral("2021.002");
inline const QString kNT2022001 = QStringLiteral("2022.001");

// The batch: refused while the manager numbers the manifests itself; one batch number for all,
// "Formato=tx2", then each manifest in the given order (form, state 'P', its lines). The
// manifests' lines and keys are left in `mdfes`.
QStringList montarLoteMDFe(db::Connection& conexao, std::vector<TMDFe>& mdfes, const ContextoMDFe& contexto);

// The next value of xelpa_fis.sq_mdfe_numero_lote.
qint64 proximoLoteMDFe(db::Connection& conexao);
// Code 2 "CONTINGENCIA" in contingency, else code 1 "NORMAL".
TFormaEmissao formaEmissaoMDFe(bool contingencia);
// Stores the emission form (and, in contingency, the server's time and the reason; otherwise
// clears both) in a unit of work of its own, and copies the form's text into the manifest.
void setarFormaEmissaoMDFe(db::Connection& conexao, TMDFe& mdfe, const TFormaEmissao& forma,
                           const QString& motivo);
// State 'P' and the transmitting user, in a unit of work of its own.
void setarSituacaoMDFeProcessamento(db::Connection& conexao, core::Chave id_mdfe);
// Builds the lines of `mdfe.id_mdfe` into `mdfe.MDFe`, sets its access key and stores the text.
void gerarMDFe(TMDFe& mdfe, qint64 lote, db::Connection& conexao, const ContextoMDFe& contexto);
// Stores the manifest's text in ARQUIVO_TX2; a failure is ignored (the send goes on).
void gravarTX2MDFe(db::Connection& conexao, const TMDFe& mdfe);

// The blocks, each appended to `lista` (one block per row of its query).
void gerarInfMunCarrega(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe,
                        const ContextoMDFe& contexto);
void gerarInfPercurso(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe,
                      const ContextoMDFe& contexto);
// Each unloading municipality with its documents inside.
void gerarInfMunDescarga(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe,
                         const ContextoMDFe& contexto);
void gerarInfCTe(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, qint64 municipio);
void gerarInfCT(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, qint64 municipio);
void gerarInfNFe(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, qint64 municipio);
void gerarInfNF(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, qint64 municipio);
void gerarLacres(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto);
void gerarRodo(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto);
void gerarInfCIOT(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto);
void gerarCondutor(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto);
void gerarVeicReboque(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe,
                      const ContextoMDFe& contexto);
void gerarDisp(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto);
void gerarInfContratante(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe,
                         const ContextoMDFe& contexto);
// Each insurance with its endorsements inside.
void gerarSeg(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto);
void gerarInfPag(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto);
void gerarComp(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto);
void gerarInfPrazo(TextoTX2& lista, db::Connection& conexao, const TMDFe& mdfe, const ContextoMDFe& contexto);

// The technical-note switches. dadosVigenciaMDFe: the manifest's company and model (Null reads
// "58"); false when its row does not exist.
bool dadosVigenciaMDFe(db::Connection& conexao, core::Chave id_mdfe, qint64& codigo_empresa, QString& modelo);
// The note's validity date for the manifest; 01/01/2021 when the manifest does not exist.
QDateTime dataVigenciaNotaTecnicaMDFe(db::Connection& conexao, const QString& nota, const QString& versao,
                                      core::Chave id_mdfe, const QString& ambiente);
// In force: a validity date later than 01/01/2021 and not later than the server's current time.
bool notaTecnicaVigenteMDFe(db::Connection& conexao, const QString& nota, const QString& versao,
                            core::Chave id_mdfe, const QString& ambiente);
bool vigenciaNT2021001MDFe(db::Connection& conexao, core::Chave id_mdfe, const QString& ambiente);

} // namespace edocs::tx2
