#pragma once
// The papers of an invoiced load, without a screen: the invoices' financial rows and which of them
// get duplicates (collected in the company's portfolio, 'CA') or bank slips, the duplicate query
// the customer print routines read, how the configured duplicate layout is printed, and the
// credit voucher, missing delivery receipts and pallet voucher with their reports.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace db {
class DataSet;
class Query;
} // namespace db

namespace report {
class Report;
}

namespace edocs::faturamento {

// IN-list keys: the selected NF-e, the outbound invoices that get duplicates, those that get slips.
constexpr int kChaveNotasDocumentos = 7;
constexpr int kChaveDuplicatas = 8;
constexpr int kChaveBoletos = 9;

// Q_Documentos_Financeiros: one row per outbound invoice of the NF-e in key 7, newest first:
// CODIGO_EMPRESA, DISTRIBUIR (of the load), MARCHANT (orders of the load whose representative is
// the customer's own entity with a commission of composition 'R'), SEQUENCIAL_ROMANEIO, DUPLICATA
// ('S' when the order's collection kind, else the invoice's first receivable's, is 'CA') and
// SEQUENCIAL_NOTA_SAIDA.
std::unique_ptr<db::Query> AbreDocumentosFinanceiros();

// The duplicate queries a customer print routine reads.
enum class ConsultaDuplicata { Impressao, MetodoC, Marchant, SemTitulo };
// By the company's line of business: neither "FRIG" nor "SOAP" the portfolio receivables; a meat
// plant with merchant orders or a distributing load ('C') one duplicate per invoice; otherwise
// every receivable, or, when the load has orders of commission type 3 (`marchantsRomaneio`), the
// duplicates built from the payment terms.
ConsultaDuplicata EscolheConsultaDuplicata(const QString& ramoAtividade, int marchant,
                                           const QString& distribuir, int marchantsRomaneio);
// Q_Impressao_Duplicata, Q_Impressao_Duplicata_MetodoC, Q_Duplicata_Marchant, Q_DuplicataSemTitulo:
// over the invoices of key 8.
QString SqlDuplicata(ConsultaDuplicata consulta);
// Q_VerificaMarchant: the orders of the load whose representative has commission type 3.
int VerificaMarchant(qint64 sequencialRomaneio);

// How the configured duplicate layout (IMPRIME_DUPLICATA, upper case) is printed.
enum class SaidaDuplicata { Padrao, Rotina, Nenhuma, NaoHomologada };
SaidaDuplicata SaidaDoLayout(const QString& layout, const QStringList& rotinas);
// The customer print routines the console may run by name: the setting
// Software\Xelpa\eDoc\RotinasDuplicata, names separated by ";".
QStringList RotinasDuplicata();

// QVoucher: the unused credit vouchers of the customer returns whose inbound return note is the
// NF-e; ppVoucher over it.
std::unique_ptr<db::Query> AbreVoucher(qint64 idNotaFiscal);
std::unique_ptr<report::Report> CriaVoucher(db::DataSet& vouchers);
// Q_Relatorio: the customers' invoices without a delivery-receipt number, older than the company's
// number of days, of the customers served by the loads of key 14 (companies that ask for the
// list); ppRelatorio over it.
std::unique_ptr<db::Query> AbreCanhotosPendentes();
std::unique_ptr<report::Report> CriaCanhotosPendentes(db::DataSet& pendentes);
// Q_ValePallet: the four copies of the pallet voucher of the NF-e's order, when the NF-e is not
// cancelled; ValePallet over it.
std::unique_ptr<db::Query> AbreValePallet(qint64 idNotaFiscal);
std::unique_ptr<report::Report> CriaValePallet(db::DataSet& vale);

} // namespace edocs::faturamento
