#pragma once
// The console's delivery papers of the selected invoices: the delivery receipt ("Comprovante de
// Entrega"), two copies of each chunk of at most `linhas` items with the invoice's totals on its
// last chunk, and the list of receipt stubs ("Relação de Canhotos"). The queries read the NF-e of
// IN-list key 1 (receipts) and key 13 (stubs); the reports are the console's, shown or printed by it.

#include "platform/core/Chave.h"

#include <memory>

namespace db {
class DataSet;
class Query;
} // namespace db

namespace report {
class Report;
}

namespace edocs {

// Q_ComprovanteQuebra: one row per copy of each chunk of the items of the NF-e in key 1 that have
// an outbound invoice: QUEBRA, QUEBRA_FINAL, INICIO_SELECAO, FIM_SELECAO, VIA (1, 2), the
// invoice's number, date, customer, issuer and order; by invoice, chunk and copy.
std::unique_ptr<db::Query> AbreQuebrasComprovante(int linhas);
// ppComprovante over an open Q_ComprovanteQuebra, which outlives it.
std::unique_ptr<report::Report> CriaComprovanteEntrega(db::DataSet& quebras);

// Q_Canhotos: the NF-e of key 13 of the allowed companies with customer, order and value.
std::unique_ptr<db::Query> AbreCanhotos();
// ppCanhotos over an open Q_Canhotos.
std::unique_ptr<report::Report> CriaRelacaoCanhotos(db::DataSet& canhotos);

// 1 when the sales category of the invoice's outbound document makes papers without fiscal value;
// 0 when there is none.
int retornaDocSemValidadeFiscal(core::Chave id_nota_fiscal);

} // namespace edocs
