#pragma once
// The CT-e's TX2 text, built headless from the database's tag rows: the header block
// "incluirCTe" … "salvarCTe", one block per row of each group (documents, components, cargo,
// insurance, previous documents, multimodal keys, complemented CT-e with their components, toll
// vouchers, vehicles, drivers) and the e-mail line; then stored in XELPA_FIS.CTE.ARQUIVO_TX2.
// Which fields a layout (3.00, 4.00, older) carries is the tag queries' and v_cte's concern.
//
// The console's send road calls montarLoteCTe once per send (the batch block before layout 4.00)
// and montarTX2CTe for each CT-e, after it has written the CT-e's mode and set it to processing.
// A missing access key raises core::Exception; a database error of a tag query propagates.

#include "edocs/tx2/MontaNFe.h"
#include "edocs/tx2/TextoTX2.h"
#include "platform/core/Chave.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Connection;
}

namespace edocs::tx2 {

// One CT-e being built: the caller sets id_cte (and may preset chave_acesso); the builder fills
// CTe and chave_acesso.
struct TCTe {
    core::Chave id_cte;
    QStringList CTe;
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

// What the builder takes from the screen that drives it: the progress log (exibirLog).
struct ContextoCTe {
    std::function<void(const QString&, CorLog)> log;
};

// Builds the text of CT-e `cte.id_cte` into `cte.CTe`, sets its access key and stores the text.
void montarTX2CTe(TCTe& cte, db::Connection& conexao, const ContextoCTe& contexto = {});

// Takes the next batch number (xelpa_fis.sq_cte_numero_lote) and returns it; before layout 4.00
// (the company's versao_cte_modal) it first adds "incluirenviCTe", "idLote=" + number,
// "versao=" + version, "salvarenviCTe".
qint64 montarLoteCTe(TextoTX2& lote, db::Connection& conexao, qint64 codigo_empresa);
// The same with the company's layout version as given.
qint64 montarLoteCTe(TextoTX2& lote, db::Connection& conexao, const QString& versaoCTeModal);

// The groups, each adding one block per row of its query to `lista`.
void montarTagsDocumentosCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
void montarTagsComponentesCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
void montarTagsCargaCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
void montarTagsSeguroCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
void montarTagsDocAnteriorCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
void montarTagsMultimodalCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
void montarTagsComplementoCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
void montarTagsComponentesComplementoCTe(TextoTX2& lista, db::Connection& conexao,
                                         core::Chave id_cte_complemento);
void montarTagsValePedagioCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
void montarTagsVeiculosCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
void montarTagsMotoristasCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte);
// "emaildestinatario=" + the payer's billing e-mails joined by ","; without one, three red log lines.
void adicionarEmailDestinatarioCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte,
                                   const ContextoCTe& contexto);

// Stores the text (its lines, each with CR LF) in ARQUIVO_TX2. Never raises: a failed store
// leaves the old text.
void salvarTX2CTe(db::Connection& conexao, const TCTe& cte);

} // namespace edocs::tx2
