-- Plant database, schema KELDA_FIN: customers (finance).
-- SQLite edition. A plant is a folder with one file per schema; this file's objects live in
-- kelda_fin.db, attached as KELDA_FIN (ATTACH '<plant>/kelda_fin.db' AS KELDA_FIN).
-- Foreign keys are declared only between tables of this file: SQLite checks no reference into
-- another attached file, so those are noted as comments (the PostgreSQL schema enforces them).
-- Dates are stored as ISO text 'YYYY-MM-DD HH:MM:SS'; flags are integers 1/0.

-- customers
CREATE TABLE KELDA_FIN.CLIENTE (
    CODIGO_CLIENTE                     INTEGER PRIMARY KEY,
    RAZAO_SOCIAL                       VARCHAR(100),
    NOME_FANTAZIA                      VARCHAR(100)
);
