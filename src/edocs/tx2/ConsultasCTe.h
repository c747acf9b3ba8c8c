#pragma once
// The CT-e builder's tag queries. Every query takes the CT-e as :ID_CTE (the complement components
// take :ID_CTE_COMPLEMENTO), names its columns by layout id and ends with the row's key, which is
// never written. The layout rules (3.00, 4.00, older) are in the queries and in the view
// xelpa_fis.v_cte (db/schema/zz_tx2_cte.sql).

#include <QString>
#include <QStringList>

namespace edocs::tx2 {

// The header's layout ids in the header's order (hashCSRT_476 last).
const QStringList& IdsCabecalhoCTe();
// The header: v_cte's row with the hash text (:HASHCSRT) when the company sends it.
QString SqlTagsCTe();
QString SqlTagsCTeInfNFe();
QString SqlTagsCTeInfOutros();
QString SqlTagsCTeCompPrest();
QString SqlTagsCTeCarga();
QString SqlTagsCTeSeguro();
QString SqlCTeDocAnteriorEmissor();
QString SqlCTeDocAnterior();
QString SqlTagsCTeDocMultimodal();
QString SqlTagsCTeComplemento();
QString SqlTagsCTeComplementoCompPrest();
QString SqlTagsCTeValePedagio();
QString SqlTagsCTeVeiculos();
QString SqlTagsCTeMotoristas();
// The billing e-mails and the party of the CT-e's payer.
QString SqlEnvEmailCTe();

} // namespace edocs::tx2
