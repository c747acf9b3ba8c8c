#pragma once
// The launch-form selectors of the pages whose launch forms are a fixed table (Itaú, Santander and
// Bradesco for the CNAB 240 layout): the combo has stored its caption in DESCRICAO_MODALIDADE; the
// choice then writes the code and the columns that launch form fixes, and lays the page out.

#include <QVariant>

namespace db {
class DataSet;
}

namespace banking {

class TF_Titulo_Pagar_Detalhe_Modalidade;

// `titulo` is the payable of the row (its supplier and its electronic-payment observation).
void FormaItauChange(TF_Titulo_Pagar_Detalhe_Modalidade& f, const db::DataSet& titulo);
void FormaSantanderChange(TF_Titulo_Pagar_Detalhe_Modalidade& f, const db::DataSet& titulo);
void FormaBradescoCNAB240Change(TF_Titulo_Pagar_Detalhe_Modalidade& f, const db::DataSet& titulo);

// The bank of the supplier's account for the payable `titulo`: the one stored in the modality row
// `idModalidade`, else the supplier's, else that of its first active account; null when none.
QVariant BancoPropostoDaConta(const QVariant& titulo, const QVariant& idModalidade);

} // namespace banking
