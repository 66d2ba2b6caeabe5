-- Plant database, schema KELDA_NFE: electronic invoices.
-- SQLite edition. A plant is a folder with one file per schema; this file's objects live in
-- kelda_nfe.db, attached as KELDA_NFE (ATTACH '<plant>/kelda_nfe.db' AS KELDA_NFE).
-- Foreign keys are declared only between tables of this file: SQLite checks no reference into
-- another attached file, so those are noted as comments (the PostgreSQL schema enforces them).
-- Dates are stored as ISO text 'YYYY-MM-DD HH:MM:SS'; flags are integers 1/0.

-- electronic invoices issued for outgoing invoices
CREATE TABLE KELDA_NFE.NOTA_FISCAL (
    ID_NOTA_FISCAL                     INTEGER PRIMARY KEY,
    CHAVE_ACESSO                       VARCHAR(44),
    DATA_CRIACAO                       DATE
);
