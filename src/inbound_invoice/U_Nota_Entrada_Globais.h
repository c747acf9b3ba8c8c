#pragma once
// Module-wide switches of the inbound-invoice road.

namespace xelpa {

// True while the editor works on an invoice that a supplier-XML importer has just created and
// saved: the header, close and category rules skip their interactive checks. It ends with the
// import; a new invoice and a change start without it.
extern bool NotaGeradaPorImportacao;

} // namespace xelpa
