-- What the item mapping of the newest supplier-XML importer reads beyond the other schemas.

-- The supplier by the issuer's tax id, compared in upper case (a CNPJ may hold letters): the
-- remembered product codes of all the document's items are joined to the links of that supplier.
CREATE INDEX IF NOT EXISTS fornecedor_cgc_maiusculo ON xelpa_mat.fornecedor (upper(cgc));
