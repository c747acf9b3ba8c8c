#pragma once
// The MDF-e's tag queries: each column alias is a field identifier of the published layout,
// spelled as the TX2 names it; the last column is a key or a constant that never becomes a line.
// Every query takes :ID_MDFE; the values come formatted from the database (xelpa_fis.v_mdfe and
// the detail tables, db/schema/zz_tx2_mdfe.sql). A technical-note switch is bound as an integer
// (1 in force, 0 not) under its own name: :NT_2021_001, :NT_2021_002, :NT_2022_001.

#include <QString>

namespace edocs::tx2 {

// The header: also :HASHCSRT (empty when the hash is not sent).
QString SqlTagsMDFe();
QString SqlTagsMDFeMunicipioCarregamento();
QString SqlTagsMDFePercurso();
// The unloading municipalities (the key is the municipality's code) and, for each (:MUNICIPIO),
// its CT-e, CT, NF-e and NF documents.
QString SqlTagsMunicipioDescarga();
QString SqlTagsMDFeCTe();
QString SqlTagsMDFeCT();
QString SqlTagsMDFeNFe();
QString SqlTagsMDFeNF();
QString SqlTagsMDFeLacre();
// Road modal (vehicle 1): :NT_2021_001.
QString SqlTagsMDFeModalRodoviario();
QString SqlTagsMDFeCiotRodoviario();
QString SqlTagsMDFeCondutor();
QString SqlTagsMDFeReboque();
// Toll vouchers: :NT_2021_001.
QString SqlTagsMDFeValePedagio();
// Contracting parties: :NT_2022_001.
QString SqlTagsMDFeContratante();
// Insurance (the key is ID_MDFE_SEGURO) and its endorsements (:ID_MDFE_SEGURO).
QString SqlTagsMDFeSeguro();
QString SqlTagsMDFeAverbacao();
// Freight payments: :NT_2021_001, :NT_2021_002, :NT_2022_001.
QString SqlTagsMDFeInfPag();
QString SqlTagsMDFeComp();
QString SqlTagsMDFeInfPrazo();

} // namespace edocs::tx2
