#pragma once
// The CT-e row's writes around a send without a screen: the emission mode stamped before the
// build, the processing state, the authorised XML kept on the row, and the discard of the
// manager's copy. Each write is one unit of work of its own, committed at once, so that a
// failure later in a send leaves the row in a state a resolve can take up.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/RetornoManager.h"
#include "edocs/manager/SituacaoNFe.h"
#include "platform/core/Chave.h"

#include <QString>

namespace db {
class Connection;
}

namespace edocs::cte {

// 'P' with the transmitting user (the database user).
void setarSituacaoCTeProcessamento(db::Connection& conexao, core::Chave id_cte);

// The mode code on the row (1 Normal, 5 FS-DA, 7 SVC-RS, 8 SVC-SP); FS-DA also keeps the server's
// date and the contingency reason, every other mode clears both. A failure raises "Problemas ao
// setar a forma de Emissão do CTe! " followed by the database's message.
void setarFormaEmissaoCTe(db::Connection& conexao, core::Chave id_cte, int forma_emissao,
                          const QString& justificativa);

// Stores the authorised XML in ARQUIVO_CTE: the reply's XML, else the manager's xml of the key. An
// error reply or an empty one stores nothing (the column keeps what it had, so a resolve fetches it
// again) and is handed back in `erro`; a failed request likewise. A database failure raises
// "Problemas ao setar o XML no CTe!\r" followed by its message.
XmlSalvo salvarXMLCTe(db::Connection& conexao, const GerenciadorDocumentos& manager,
                      const TRetornoManager& retorno);

// True when the authorised CT-e has no stored XML yet (a resolve fetches it again).
bool autorizadaSemXml(db::Connection& conexao, core::Chave id_cte);

// Removes the manager's copy of a CT-e. A manager that does not hold it ("não foi encontrad") is
// no failure; any other error raises "Problemas ao descartar CTe do Manager e-Doc!" followed by the
// error's text.
void descartarCTe(const GerenciadorDocumentos& manager, const QString& chave);

// The cancellation event's XML of a CT-e, from the manager's consult of its key (the reply cut
// to the event, as the insurer takes it for the cancellation of a registration). Empty when the
// reply holds no event; an error of the manager raises.
QString xmlCancelamentoCTe(const GerenciadorDocumentos& manager, const QString& chave);

// The description of a CT-e state (xelpa_fis_pkg_cte.descricao_situacao, at most 100 characters).
QString descricaoSituacaoCTe(db::Connection& conexao, const QString& situacao);

} // namespace edocs::cte
