-- The cost lines of the invoices' payables are the invoices' own distribution (origin 'N'): the
-- payable editor makes them again from the invoice when the payable's value changes.
UPDATE xelpa_fin.custo_titulo_pagar c
   SET origem = 'N'
  FROM xelpa_fin.titulo_pagar t
 WHERE t.sequencial_titulo_pagar = c.sequencial_titulo_pagar
   AND t.origem = 'M' AND t.sequencial_nota_entrada IS NOT NULL
   AND c.origem IS NULL;
