#pragma once
// The NF-e's TX2 block, built headless from the database's tag rows: the header with its
// references, billing, export, contributor note and AUTXML parts, one item block per item with its
// DI, presumed-credit, export and fuel-origin parts, the payment parts (YA, YB), the e-mail lines,
// then stored in XELPA_NFE.NOTA_FISCAL.ARQUIVO_TX2.
//
// The console's send road calls montarLoteNFe (or ProximoNumeroLote and LinhasDoLote) for the
// batch and montarTX2NFe for each NF-e, passing what only the screen knows in ContextoNFe. A
// refusal raises core::Exception with the system's text (the caller discards the partly built
// block); a payment code not yet valid logs its red line, puts the NF-e back to 'D' and ends with
// the silent abort (core::EAbort).

#include "edocs/tx2/TextoTX2.h"
#include "platform/core/Chave.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Connection;
}

namespace edocs::tx2 {

// The progress log's colours: a step, a success, a failure.
enum class CorLog { Progresso, Sucesso, Falha };

// What the builder takes from the screen that drives it.
struct ContextoNFe {
    // The environment caption ("Produção", "Homologação"); its first letter is the environment.
    // Empty: the payment group asks `ambienteDoManager` (the manager's status), else production.
    QString ambiente;
    std::function<QString()> ambienteDoManager;
    // The printer the header names (impressoraEdocDaPreferencia); empty for the manager's default.
    QString impressoraEdoc;
    // The progress log (the console's exibirLog).
    std::function<void(const QString&, CorLog)> log;
    // The workstation's clock (the payment codes' validity); the current time when not set.
    std::function<QDateTime()> agora;
};

// One NF-e being built.
struct BlocoNFe {
    core::Chave id_nota;
    QStringList NFe;
    QString chave_acesso;
};

// Builds the block of NF-e `nfe.id_nota` into `nfe.NFe`, sets its access key and stores the text.
void montarTX2NFe(BlocoNFe& nfe, db::Connection& conexao, const ContextoNFe& contexto);

// Takes the next batch number, appends "NumLote=" + number and returns the number.
qint64 montarLoteNFe(TextoTX2& lista, db::Connection& conexao);

// The header's groups and the item groups, each on its open tag queries' rows.
void montarTagsReferenciasNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota);
void montarTagsCobrancaNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota);
void montarTagsExportacaoNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota);
void montarTagsObsContNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota);
void montarTagsAutorizacaoXMLNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota);
void montarTagsItensNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota);
void montarTagsImportacaoNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota);
void montarTagsCreditoPresumidoNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota);
void montarTagsExportacaoItemNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota);
void montarTagsExportacaoIndiretaNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota);
void montarTagsOrigemCombustivelNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_item_nota);
// The payment parts; may end the build (see above).
void montarTagsPagamentoNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota,
                            const ContextoNFe& contexto);

// Refuses an inbound NF-e (tpNF 0) of an entry category that moves no stock and has no reversal
// movement for its cancellation.
void validarCategoriaEntrada(db::Connection& conexao, int tpNF, core::Chave id_nota,
                             const ContextoNFe& contexto);
// Refuses a series outside 920 to 969 for a natural-person issuer.
void validarSeriePessoaFisica(int serie, bool pessoaFisica);

// Stores the block's text (its lines, each with CR LF) in ARQUIVO_TX2, in a unit of work of its own.
// Never raises: a failed store leaves the old text.
void salvarTX2NFe(db::Connection& conexao, core::Chave id_nota, const QStringList& linhas);
// Puts the NF-e back to 'D' (being entered), in a unit of work of its own.
void setarSituacaoNFeDigitacao(db::Connection& conexao, core::Chave id_nota);

// The environment's letter: the first character of the caption in upper case, "P" when empty.
QString LetraAmbiente(const QString& ambiente);

// Shared with the other document builders:
// The day version `versao` ("1", "1.01") of a technical note comes into force for the company's
// document model in the environment of that letter (xelpa_pdv.datavigencianotatecnica); an
// invalid date-time when the note is not listed.
QDateTime vigenciaNotaTecnica(db::Connection& conexao, const QString& nota, qint64 empresa,
                              const QString& modelo, const QString& versao, const QString& ambiente);
// The database server's date and time (LOCALTIMESTAMP(0), fixed within a transaction).
QDateTime HoraDoServidor(db::Connection& conexao);

} // namespace edocs::tx2
