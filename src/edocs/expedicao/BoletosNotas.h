#pragma once
// The slips after invoices are sent: by the remittance type of the collection account of the
// invoices' first receivable ("SM" or empty: the classic slip run; "PM" and "PA": the
// slip-registration service; any other: nothing), the authorised invoices' outbound invoices whose
// collection kind is not a portfolio one ("CA") get their slips issued and sent. Headless: the
// slip run and the registration road are the caller's (the console's slip form and its
// registration), so the rules run without a screen.

#include "edocs/expedicao/ArquivoExpedicao.h"

#include <QString>
#include <vector>

namespace edocs::expedicao {

enum class OperacaoBoleto { Enviar, Reenviar };

// What the slip follow-up asks of its caller.
class ViasBoleto {
public:
    virtual ~ViasBoleto() = default;
    // The classic run over the outbound invoices of IN-list key 9, sending a slip only when none
    // exists; true when it succeeded.
    virtual bool EmitirBoletos(OperacaoBoleto operacao, core::Chave codigoEmpresa) = 0;
    // The registration road ("PM"/"PA") for the console's invoices.
    virtual void RegistrarBoletos() = 0;
    // Warns that an account has no slip homologation for a collection kind.
    virtual void AvisaSemHomologacao(core::Chave contaCorrente, core::Chave especieCobranca) = 0;
};

// An invoice of the batch just sent.
struct NotaBoleto {
    core::Chave idNotaFiscal;
    QString situacao;
};

class BoletosNotas {
public:
    BoletosNotas(ViasBoleto& vias, Log log);

    // The remittance type ("SM" when the account has none).
    QString TipoRemessa(const std::vector<NotaBoleto>& notas) const;
    // The road by the remittance type; "SM" sends again when the first invoice already has a
    // slip's typed line.
    void VerificarGeracaoBoletos(const std::vector<NotaBoleto>& notas);
    // Issues the slips of the authorised invoices (IN-list key 7) whose collection kind is not
    // "CA" (key 9); both keys are emptied afterwards, also on error.
    void GerarBoletosNotas(const std::vector<NotaBoleto>& notas, OperacaoBoleto operacao);
    // Over the receivables of the invoices in key 7 by collection kind, account and supplier
    // authorisation: one with an authorisation passes, any other only with a homologation of its
    // account and kind. Receivables of no account or kind fail; no receivable at all passes.
    bool ValidarContasBoletos();

private:
    ViasBoleto& m_vias;
    Log m_log;
};

} // namespace edocs::expedicao
