#pragma once
// The checks a CT-e passes before the console lets an operation go on, without a screen: the data
// the layout needs before a CT-e joins a send (vehicle capacity, the states of the plate and of the
// owner, the ICMS groups filled), the state-code rule, and the guards of a cancellation (an MDF-e
// still open for the document, a receivable already received, a category issued outside the
// system).

#include "edocs/tx2/MontaNFe.h"
#include "platform/core/Chave.h"

#include <QString>

#include <functional>

namespace db {
class Connection;
}

namespace edocs::cte {

// The state codes a CT-e accepts, two letters each: the 27 federative units and FN.
inline const QString kUFsValidas = QStringLiteral("SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO");

// An empty text, or one that (in upper case) is one of the state codes; a text found only across
// two codes ("PM" of "SPMG") is not.
bool UFValida(const QString& uf);

// Checks CT-e `id_cte` (numero names it in the messages) through its vehicle and header tag rows:
// no vehicle writes a black line and still passes; a capacity in kg longer than 6 characters, a
// plate's or owner's state that fails UFValida, or an ICMS group (CST 00, 20, 60) without its
// base, rate, value (or, for CST 20, with an empty or "0.00" reduction) writes a red line
// beginning "ERRO TAG CTe " + numero, the first one after an empty red line, and fails.
bool validarTagsCTe(db::Connection& conexao, const QString& numero, core::Chave id_cte,
                    const std::function<void(const QString&, tx2::CorLog)>& log);

// The document is listed in an MDF-e whose state is neither 'D' nor 'C' (pass 0 for the kind not
// asked about). The state's description of that MDF-e goes to `descricao`.
bool documentoVinculadoMDFe(db::Connection& conexao, core::Chave id_cte, core::Chave id_nota_fiscal,
                            QString* descricao = nullptr);
// A receivable of the CT-e has an amount received above 0.
bool cteComTituloRecebido(db::Connection& conexao, core::Chave id_cte);
// documento_emitido_fora_sistema of the CT-e's category (0 when Null): only a CT-e whose value is
// 0 is cancelled at the manager.
int documentoEmitidoForaSistema(db::Connection& conexao, core::Chave id_cte);
// No receivable of the outbound invoices in IN-list key 9 is still open (also when they have none):
// their slips are reprinted from the receivables, not from the console.
bool titulosReceberBaixados(db::Connection& conexao);

// The vehicles of a CT-e (:ID_CTE) as the DACTE conference lists them: TIPO_VEICULO, TIPO_RODADO,
// PLACA_VEICULO, UF, RNTRC_PROPRIETARIO.
QString SqlDacteTransportador();

} // namespace edocs::cte
