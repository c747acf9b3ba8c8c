#pragma once
// The NF-e's tag queries: each column alias is a field identifier of the published layout, the
// last column a key that never becomes a line. The header's and the items' groups are named in
// upper case (as the database reports an unquoted alias), the supplementary groups (AUTXML, export,
// fuel origin, payments) exactly as the layout's tables spell them. The values come formatted from
// the database (xelpa_nfe.vw_nfe2 and the tables of db/schema/zz_nfe_tx2.sql).

#include <QString>
#include <QStringList>

namespace edocs::tx2 {

// Header (one row per visible NF-e): :ID_NOTA, :IMPRESSORA_EDOC, :NAO_ENVIA_TRANSP, :AMBIENTE,
// :HASHCSRT.
QString SqlTagsNFe();
// The header's layout identifiers in the order they are written (the key ID_NOTA last).
const QStringList& CamposCabecalhoNFe();

// Items, in item order: :ID_NOTA_FISCAL.
QString SqlTagsNFeItem();
// The first import declaration of an item, and that declaration's additions: :ID_ITEM_NOTA.
QString SqlTagsNFeItemDI();
QString SqlTagsNFeItemDIAdicoes();
QString SqlTagsNFeItemCredPresumido();

// Billing: the invoice, then its instalments of positive value: :ID_NOTA.
QString SqlTagsNFeFatura();
QString SqlTagsNFeDuplicatas();
// Export place and the contributor's observation (only the first row is written): :ID_NOTA.
QString SqlTagsNFeExportacao();
QString SqlObsCont();

// The reference queries (:ID_NOTA), in the order the builder runs them.
QStringList SqlReferenciasNFe();

// Parties authorised to download the XML: :ID_NOTA.
QString SqlTagsNFeAutorizaXML();
// Per item (:ID_ITEM_NOTA): export fields, indirect-export rows, the drawback number, fuel origins.
QString SqlTagsNFeItemExportacao();
QString SqlDetExportIndireta();
QString SqlBuscaDrawBack();
QString SqlTagsNFeItemIndicadorOrigemCombustivel();

// Payments: :ID_NOTA_FISCAL, :ENVIOU_B25C (the intermediary indicator, "1" or "0"), :CNPJ_INTERMED and
// :AMBIENTE (the environment letter; the technical notes are looked up for the NF-e's company and model).
QString SqlTagsNFePagamentoCartao();
QString SqlParteNFe();
// The intermediary group: :ENVIOU_B25C, :CNPJ_INTERMED, :ID_PERFIL.
QString SqlParte_YB();

} // namespace edocs::tx2
