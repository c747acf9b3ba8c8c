#pragma once
// The fixed item lists the bank pages' radio groups share (caption and stored value), and the
// upper-case edits of a page.

#include <initializer_list>

namespace ui {
class DBEdit;
class DBRadioGroup;
} // namespace ui

namespace banking {

// "Física" F, "Jurídica" J.
void ItensPessoa(ui::DBRadioGroup* grupo);
// The Itaú service types: "Dividendos" 10 to "Diversos" 98.
void ItensServicoItau(ui::DBRadioGroup* grupo);
// The CNAB 240 purposes: " Crédito em Conta" 01 to "Pagamento de prebenda ..." 19.
void ItensFinalidadeCnab240(ui::DBRadioGroup* grupo);
// The tax services of the Itaú and Bradesco tax sub-pages: 22, 90, 98.
void ItensServicoTributoPagamento(ui::DBRadioGroup* grupo);
// The IPVA instalment: "Pagamento de DPVAT" 0 to "Parcela Nº 6" 8.
void ItensParcelaIpva(ui::DBRadioGroup* grupo);
// The debit kind of SICOOB and Sofisa: 01, 02, 03.
void ItensFormaDebito(ui::DBRadioGroup* grupo);
// Safra's occurrence codes ("Inclusão" 01 to "Desbloqueio" 06) and document kinds.
void ItensOcorrenciaSafra(ui::DBRadioGroup* grupo);
void ItensDocumentoSafra(ui::DBRadioGroup* grupo);

void Maiusculas(std::initializer_list<ui::DBEdit*> edits);

} // namespace banking
