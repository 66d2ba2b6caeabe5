-- Plant database, schema KELDA: suite-wide settings and per-user company permissions.
-- SQLite edition. A plant is a folder with one file per schema; this file's objects live in
-- kelda.db, attached as KELDA (ATTACH '<plant>/kelda.db' AS KELDA).
-- Foreign keys are declared only between tables of this file: SQLite checks no reference into
-- another attached file, so those are noted as comments (the PostgreSQL schema enforces them).
-- Dates are stored as ISO text 'YYYY-MM-DD HH:MM:SS'; flags are integers 1/0.

-- companies each database user may work with (read by the permitted-companies view)
CREATE TABLE KELDA.USUARIO_EMPRESA (
    USUARIO                            VARCHAR(30) NOT NULL,
    CODIGO_EMPRESA                     INTEGER NOT NULL,
    PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);
-- References into other schemas:
--   CODIGO_EMPRESA -> KELDA_FIS.EMPRESA (CODIGO_EMPRESA)

-- plant settings as name/value pairs
CREATE TABLE KELDA.PARAMETRO_PLANTA (
    NOME                               VARCHAR(60) NOT NULL PRIMARY KEY,
    VALOR                              VARCHAR(400)
);
