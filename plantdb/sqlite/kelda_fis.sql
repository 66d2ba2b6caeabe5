-- Plant database, schema KELDA_FIS: companies and countries (tax and accounting).
-- SQLite edition. A plant is a folder with one file per schema; this file's objects live in
-- kelda_fis.db, attached as KELDA_FIS (ATTACH '<plant>/kelda_fis.db' AS KELDA_FIS).
-- Foreign keys are declared only between tables of this file: SQLite checks no reference into
-- another attached file, so those are noted as comments (the PostgreSQL schema enforces them).
-- Dates are stored as ISO text 'YYYY-MM-DD HH:MM:SS'; flags are integers 1/0.

-- companies (plants) of the group, with their federal inspection number
CREATE TABLE KELDA_FIS.EMPRESA (
    CODIGO_EMPRESA                     INTEGER PRIMARY KEY,
    RAZAO_SOCIAL                       VARCHAR(100) NOT NULL,
    NOME_FANTASIA                      VARCHAR(100),
    SIF                                VARCHAR(20)
);

-- countries, destination of sales orders
CREATE TABLE KELDA_FIS.PAIS (
    ID_PAIS                            INTEGER PRIMARY KEY,
    NOME                               VARCHAR(100),
    SIGLA                              VARCHAR(10)
);
