#pragma once
// The database side of the emission modes, without a screen: the mode stamped on an NF-e before it
// is sent, the EPEC documents still waiting for authorisation, the company's FS-DA permission, the
// point-of-sale registry's emission type and its log, the certificate's days left and the user's
// printer preference of the console. Every write is one unit of work; every value is bound.

#include "platform/core/Chave.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

namespace edocs {

// Stores the mode and the contingency justification on one NF-e row, committed. A failure raises
// "Problemas ao setar a forma de Emissão para Contingência! " + the database's message.
void setarFormaEmissaoNFe(core::Chave id_nota, int forma_emissao, const QString& justificativa);

// The company's NF-e (model 55, with an access key) sent in EPEC and still in processing.
int ContaDocumentosEPEC(const QVariant& codigoEmpresa);

// FS-DA may be chosen: the company's commercial parameter (Null, or no row, permits it).
bool PermiteContingenciaFSDA(const QVariant& codigoEmpresa);

// The emission type of the company's active points of sale, with the contingency's date (none when
// `dataContingencia` is not valid) and reason, committed on `conexao`.
void AtualizarTipoEmissaoPDVs(db::Connection& conexao, int tipoEmissao, const QVariant& codigoEmpresa,
                              const QString& motivoContingencia, const QDateTime& dataContingencia);
// One log row per active online point of sale of the company: the reason as given for the point
// of sale that changed it, a note naming that point of sale for the others, each cut to the
// column's 256 characters (a long reason never loses the log row), committed on `conexao`.
void InserirLogTipoEmissao(db::Connection& conexao, const QVariant& sequencialPDV, int tipoEmissao,
                           const QVariant& idUsuario, const QVariant& codigoEmpresa, const QString& motivo,
                           const QString& usuario, const QVariant& contingenciaForma);

// Whole days from today to the certificate's expiry date as the manager writes it
// ("dd/mm/yyyy hh24:mi:ss"), both truncated to the day, computed by the database. A text that is
// not such a date raises the database's error.
int DiasParaVencimento(const QString& dataVencimento);

// The console's printer preference of the logged-in user.
struct PreferenciaImpressao {
    QVariant id;         // Null: the user has no row yet
    QVariant idEntidade; // the user's entity (Null when the user is no employee)
    bool utilizaEdoc = false;
    QString impressora;
};
PreferenciaImpressao CarregaPreferenciaImpressao();
// Updates the row, or inserts it with a new key (kept in `p.id`), committed.
void SalvaPreferenciaImpressao(PreferenciaImpressao& p);

} // namespace edocs
