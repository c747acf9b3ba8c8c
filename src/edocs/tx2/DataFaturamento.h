#pragma once
// The console's billing-date guard and its choice of the manager's printer.

#include <QString>

namespace db {
class Connection;
class DataSet;
} // namespace db

namespace edocs::tx2 {

// Checks one invoice against the billing date chosen for the day (texts dd/mm/yyyy; the exit date
// may carry a time) in XELPA_FIS.CONTROLE_DATA_FATURAMENTO: the refusal's text, or an empty text
// when the invoice passes (the date is open and the invoice's exit date is that day).
QString validarDataFaturamentoNota(db::Connection& conexao, const QString& dataFaturamento,
                                   const QString& dataSaida, qint64 codigoEmpresa);

// With the control switched on (`parametro` 1), checks every invoice of the load manifest in normal
// emission (`forma_emissao` 1, `DATA_SAIDA_ENTRADA`) from its first row: the first refusal's text,
// or empty. The console shows the refusal as an error box and ends its action.
QString validarDataFaturamentoRomaneio(db::Connection& conexao, int parametro, const QString& dataFaturamento,
                                       qint64 codigoEmpresa, db::DataSet& romaneio);

// The printer a manager print request names: the combo box's text when printing through the
// manager is ticked and its entry is not the first ("Impressora Padrão eDoc"); else empty (the
// manager's default).
QString impressoraSelecionadaEdoc(bool utilizaImpressaoEdoc, int indiceEscolhido,
                                  const QString& textoEscolhido);

// The printer the NF-e's header names: the user's saved printer, unless the user has no
// preference, does not print through the manager, or has the first entry chosen.
QString impressoraEdocDaPreferencia(bool temPreferencia, int utilizaImpressaoEdoc, const QString& impressora,
                                    bool primeiraEntradaEscolhida);

} // namespace edocs::tx2
