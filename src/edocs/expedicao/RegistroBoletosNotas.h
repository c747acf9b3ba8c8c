#pragma once
// The registration road of the console's slips (remittance types "PM" and "PA"): the open bank-slip
// titles of the console's invoices are numbered at the bank when the first one has no number yet,
// registered with the slip-registration service, and their PDFs fetched, stored and printed. On the
// load page the titles are those of every load the console shows (a transshipment load's invoices
// count under its master); on the NF-e page those of the NF-e in view; on any other page none.
// Headless: progress goes to a log sink, warnings to a Perguntador.

#include "banking/boleto/RegistroBoleto.h"

#include "platform/core/Chave.h"
#include "platform/db/Query.h"

#include <QString>
#include <vector>

namespace xelpa {
class Perguntador;
}

namespace edocs::expedicao {

// The page whose titles are registered.
struct OrigemBoletos {
    enum class Pagina { Romaneio, NFe, Outra };
    Pagina pagina = Pagina::Outra;
    std::vector<core::Chave> romaneios; // SEQUENCIAL_ROMANEIO of every row of the load list
    core::Chave idNotaFiscal;           // the NF-e in view
};

// The titles' query, its two optional blocks (CRITERIO-00: the titles of IN-list key 10;
// CRITERIO-01: the outbound invoices of key 9) and the parameters OPCAO_VALOR and DATA_BASE. It
// has the columns of the slip map and NUMERO_TITULO_BANCO, ID_INTEGRACAO_PLUGBOLETO and
// TIPO_IMPRESSAO_PLUGBOLETO of each title.
QString SqlParametrosPlugBoleto();

class RegistroBoletosNotas {
public:
    RegistroBoletosNotas(OrigemBoletos origem, boleto::LogPlugBoleto log, xelpa::Perguntador& perguntador);
    // The datasets are closed and the IN-list keys emptied however the run ends.
    ~RegistroBoletosNotas();
    RegistroBoletosNotas(const RegistroBoletosNotas&) = delete;
    RegistroBoletosNotas& operator=(const RegistroBoletosNotas&) = delete;

    // The TIPO_REMESSA of the default account of the first title ("SM" when empty or no title).
    QString TipoRemessaContaBoleto();
    // Numbers, registers, fetches and prints the titles' slips (the printing through `entrega`).
    void RegistrarBoletosPlugBoleto(const boleto::ClientePlugBoleto& cliente,
                                    const boleto::EntregaArquivo& entrega = {});
    void GerarEImprimirPdfBoletos(const boleto::ClientePlugBoleto& cliente,
                                  const boleto::EntregaArquivo& entrega = {});
    // The title's number at the bank, in a unit of work of its own; a failure is logged in red
    // and the run goes on with the title as it is. True when numbered.
    bool GerarNossoNumero(core::Chave sequencialTitulo);

    void ReabrirListaPlugBoleto();
    void RestaurarSQLParametrosPlugBoleto();
    void FecharConsultasPlugBoleto();

    db::Query Q_NotasPlugBoleto;
    db::Query Q_NotaSaidaPlugBoleto;
    db::Query Q_ParametrosPlugBoleto;
    db::Query Q_Obs_Bancos;
    db::Query Q_SolicitaPlugBoleto;

private:
    void Visi();
    void Q_NotasPlugBoletoBeforeOpen();
    void Q_SolicitaPlugBoletoBeforeOpen();

    OrigemBoletos m_origem;
    boleto::LogPlugBoleto m_log;
    xelpa::Perguntador& m_perguntador;
};

} // namespace edocs::expedicao
