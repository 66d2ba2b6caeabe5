-- Plant database, schema KELDA_PEC: slaughter lots, slaughter destinations and deboning weighings (livestock).
-- SQLite edition. A plant is a folder with one file per schema; this file's objects live in
-- kelda_pec.db, attached as KELDA_PEC (ATTACH '<plant>/kelda_pec.db' AS KELDA_PEC).
-- Foreign keys are declared only between tables of this file: SQLite checks no reference into
-- another attached file, so those are noted as comments (the PostgreSQL schema enforces them).
-- Dates are stored as ISO text 'YYYY-MM-DD HH:MM:SS'; flags are integers 1/0.

-- slaughter destinations (markets and habilitations); TIPO_DESTINO 'D' = destination
CREATE TABLE KELDA_PEC.DESTINO_ABATE (
    ID_DESTINO_ABATE                   INTEGER PRIMARY KEY,
    SIGLA                              VARCHAR(10),
    DESCRICAO                          VARCHAR(100),
    TIPO_DESTINO                       VARCHAR(1),
    ATIVO                              INTEGER
);

-- motives for downgrading quarters, keyed by abbreviation
CREATE TABLE KELDA_PEC.MOTIVO_DESCLASSIFICACAO (
    SIGLA                              VARCHAR(10) NOT NULL PRIMARY KEY,
    DESCRICAO                          VARCHAR(100)
);

-- rural properties (farms) the cattle are bought from, with their town and state
CREATE TABLE KELDA_PEC.PROPRIEDADE_RURAL (
    ID_PROPRIEDADE_RURAL               INTEGER PRIMARY KEY,
    NOME                               VARCHAR(100),
    CIDADE                             VARCHAR(60),
    UF                                 VARCHAR(2)
);

-- cattle purchase orders of a company, each from one rural property
CREATE TABLE KELDA_PEC.ORDEM_COMPRA_GADO (
    ID_ORDEM_COMPRA_GADO               INTEGER PRIMARY KEY,
    CODIGO_EMPRESA                     INTEGER,
    DATA                               DATE,
    ID_PROPRIEDADE_RURAL               INTEGER,
    FOREIGN KEY (ID_PROPRIEDADE_RURAL) REFERENCES PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL)
);
CREATE INDEX KELDA_PEC.IX_ORDEM_COMPRA_GADO_PROPRIEDADE ON ORDEM_COMPRA_GADO (ID_PROPRIEDADE_RURAL);
-- References into other schemas:
--   CODIGO_EMPRESA -> KELDA_FIS.EMPRESA (CODIGO_EMPRESA)

-- slaughter lots: a day's lot of cattle of one purchase order
CREATE TABLE KELDA_PEC.LOTE_ABATE (
    ID_LOTE_ABATE                      INTEGER PRIMARY KEY,
    DATA                               DATE,
    SEQUENCIA                          INTEGER,
    ID_ORDEM_COMPRA_GADO               INTEGER,
    ID_DESTINO_ABATE                   INTEGER,
    FOREIGN KEY (ID_ORDEM_COMPRA_GADO) REFERENCES ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO),
    FOREIGN KEY (ID_DESTINO_ABATE) REFERENCES DESTINO_ABATE (ID_DESTINO_ABATE)
);
CREATE INDEX KELDA_PEC.IX_LOTE_ABATE_DATA ON LOTE_ABATE (DATA);
CREATE INDEX KELDA_PEC.IX_LOTE_ABATE_ORDEM_COMPRA ON LOTE_ABATE (ID_ORDEM_COMPRA_GADO);

-- one slaughtered animal of a lot, with the final destination of each half
CREATE TABLE KELDA_PEC.REGISTRO_ABATE (
    ID_REGISTRO_ABATE                  INTEGER PRIMARY KEY,
    ID_LOTE_ABATE                      INTEGER NOT NULL,
    PROCEDENCIA_FINAL                  INTEGER,
    PROCEDENCIA_FINAL_B                INTEGER,
    FOREIGN KEY (ID_LOTE_ABATE) REFERENCES LOTE_ABATE (ID_LOTE_ABATE),
    FOREIGN KEY (PROCEDENCIA_FINAL) REFERENCES DESTINO_ABATE (ID_DESTINO_ABATE),
    FOREIGN KEY (PROCEDENCIA_FINAL_B) REFERENCES DESTINO_ABATE (ID_DESTINO_ABATE)
);
CREATE INDEX KELDA_PEC.IX_REGISTRO_ABATE_LOTE_ABATE ON REGISTRO_ABATE (ID_LOTE_ABATE);

-- carcass weighings of a slaughter lot
CREATE TABLE KELDA_PEC.CARCACA_PESAGEM (
    ID_CARCACA_PESAGEM                 INTEGER PRIMARY KEY,
    ID_LOTE_ABATE                      INTEGER NOT NULL,
    PESO                               NUMERIC,
    DATA_PESAGEM                       DATE,
    FOREIGN KEY (ID_LOTE_ABATE) REFERENCES LOTE_ABATE (ID_LOTE_ABATE)
);
CREATE INDEX KELDA_PEC.IX_CARCACA_PESAGEM_LOTE_ABATE ON CARCACA_PESAGEM (ID_LOTE_ABATE);

-- deboning weighings: a label (quarter) consumed by a production order
CREATE TABLE KELDA_PEC.PESAGEM_DESOSSA (
    ID_PESAGEM_DESOSSA                 INTEGER PRIMARY KEY,
    ID_LOTE_ENTRADA                    INTEGER,
    ID_ORDEM_PRODUCAO                  INTEGER,
    PESO                               NUMERIC,
    DATA_MOVIMENTO                     DATE,
    USUARIO                            VARCHAR(30)
);
-- References into other schemas:
--   ID_LOTE_ENTRADA -> KELDA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA)
--   ID_ORDEM_PRODUCAO -> KELDA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO)
CREATE INDEX KELDA_PEC.IX_PESAGEM_DESOSSA_LOTE_ENTRADA ON PESAGEM_DESOSSA (ID_LOTE_ENTRADA);
CREATE INDEX KELDA_PEC.IX_PESAGEM_DESOSSA_ORDEM_PRODUCAO ON PESAGEM_DESOSSA (ID_ORDEM_PRODUCAO);
