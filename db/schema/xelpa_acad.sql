-- Academic schema: enrolments.
CREATE SCHEMA IF NOT EXISTS xelpa_acad;
GRANT USAGE ON SCHEMA xelpa_acad TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_acad TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_acad TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

-- Courses.
CREATE TABLE IF NOT EXISTS xelpa_acad.curso (
  id_curso       numeric(12) PRIMARY KEY,
  codigo_empresa numeric(12)
);

-- Enrolments.
CREATE TABLE IF NOT EXISTS xelpa_acad.matricula (
  id_matricula          numeric(12) PRIMARY KEY,
  ano                   numeric(4),
  id_pessoa_matriculada numeric(12),
  situacao              varchar(1),
  id_serie              numeric(12)
);

-- Persons.
CREATE TABLE IF NOT EXISTS xelpa_acad.pessoa (
  id_pessoa numeric(12) PRIMARY KEY,
  nome      varchar
);

-- School series.
CREATE TABLE IF NOT EXISTS xelpa_acad.serie (
  id_serie numeric(12) PRIMARY KEY,
  id_curso numeric(12)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_acad.curso, xelpa_acad.matricula,
  xelpa_acad.pessoa, xelpa_acad.serie
  TO xelpa_user;
