-- The company's establishment of origin, printed on the transit guides and sanitary certificates.
ALTER TABLE xelpa_fis.empresa ADD COLUMN IF NOT EXISTS estabelecimento_origem varchar(60);
