-- Plant database, schema KELDA_MAT: stock locations, cold rooms, addresses, materials, suppliers and invoices (materials).
-- SQLite edition. A plant is a folder with one file per schema; this file's objects live in
-- kelda_mat.db, attached as KELDA_MAT (ATTACH '<plant>/kelda_mat.db' AS KELDA_MAT).
-- Foreign keys are declared only between tables of this file: SQLite checks no reference into
-- another attached file, so those are noted as comments (the PostgreSQL schema enforces them).
-- Dates are stored as ISO text 'YYYY-MM-DD HH:MM:SS'; flags are integers 1/0.

-- stock locations, each of one company
CREATE TABLE KELDA_MAT.ALMOXARIFADO (
    CODIGO_ALMOXARIFADO                INTEGER PRIMARY KEY,
    NOME                               VARCHAR(100) NOT NULL,
    CODIGO_EMPRESA                     INTEGER NOT NULL
);
-- References into other schemas:
--   CODIGO_EMPRESA -> KELDA_FIS.EMPRESA (CODIGO_EMPRESA)
CREATE INDEX KELDA_MAT.IX_ALMOXARIFADO_EMPRESA ON ALMOXARIFADO (CODIGO_EMPRESA);

-- cold rooms; the operator types the room code, labels refer to the room id
CREATE TABLE KELDA_MAT.CAMARA (
    ID_CAMARA                          INTEGER PRIMARY KEY,
    CODIGO_CAMARA                      INTEGER,
    DESCRICAO                          VARCHAR(100),
    NUMERO_CAMARA                      INTEGER
);
CREATE INDEX KELDA_MAT.IX_CAMARA_CODIGO ON CAMARA (CODIGO_CAMARA);

-- storage addresses inside a stock location and cold room
CREATE TABLE KELDA_MAT.ENDERECO_ALMOXARIFADO (
    ID_ENDERECO_ALMOXARIFADO           INTEGER PRIMARY KEY,
    DESCRICAO                          VARCHAR(100),
    CODIGO_ALMOXARIFADO                INTEGER,
    ID_CAMARA                          INTEGER,
    FOREIGN KEY (CODIGO_ALMOXARIFADO) REFERENCES ALMOXARIFADO (CODIGO_ALMOXARIFADO),
    FOREIGN KEY (ID_CAMARA) REFERENCES CAMARA (ID_CAMARA)
);
CREATE INDEX KELDA_MAT.IX_END_ALMOX_ALMOXARIFADO ON ENDERECO_ALMOXARIFADO (CODIGO_ALMOXARIFADO);
CREATE INDEX KELDA_MAT.IX_END_ALMOX_CAMARA ON ENDERECO_ALMOXARIFADO (ID_CAMARA);

-- materials; a product is the sales face of a material, kept in its warehouse
CREATE TABLE KELDA_MAT.MATERIAL (
    CODIGO_MATERIAL                    INTEGER PRIMARY KEY,
    DESCRICAO                          VARCHAR(100),
    CODIGO_ALMOXARIFADO                INTEGER,
    FOREIGN KEY (CODIGO_ALMOXARIFADO) REFERENCES ALMOXARIFADO (CODIGO_ALMOXARIFADO)
);

-- suppliers, each tied to its business entity
CREATE TABLE KELDA_MAT.FORNECEDOR (
    CODIGO_FORNECEDOR                  INTEGER PRIMARY KEY,
    RAZAO_SOCIAL                       VARCHAR(100),
    ID_ENTIDADE                        INTEGER
);
-- References into other schemas:
--   ID_ENTIDADE -> KELDA_VEN.ENTIDADE (ID_ENTIDADE)
CREATE INDEX KELDA_MAT.IX_FORNECEDOR_ENTIDADE ON FORNECEDOR (ID_ENTIDADE);

-- categories of incoming invoices
CREATE TABLE KELDA_MAT.CATEGORIA_NOTA_ENTRADA (
    SEQUENCIAL_CATEGORIA_ENTRADA       INTEGER PRIMARY KEY,
    DESCRICAO                          VARCHAR(100)
);

-- incoming invoices (supplier purchases and customer returns)
CREATE TABLE KELDA_MAT.NOTA_ENTRADA (
    SEQUENCIAL_NOTA_ENTRADA            INTEGER PRIMARY KEY,
    NOTA_ENTRADA                       INTEGER,
    SERIE                              VARCHAR(5),
    ESPECIE                            VARCHAR(10),
    DATA_ENTRADA                       DATE,
    CODIGO_EMPRESA                     INTEGER,
    CODIGO_FORNECEDOR                  INTEGER,
    CODIGO_CLIENTE                     INTEGER,
    SEQUENCIAL_CATEGORIA_ENTRADA       INTEGER,
    FOREIGN KEY (CODIGO_FORNECEDOR) REFERENCES FORNECEDOR (CODIGO_FORNECEDOR),
    FOREIGN KEY (SEQUENCIAL_CATEGORIA_ENTRADA) REFERENCES CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA)
);
-- References into other schemas:
--   CODIGO_CLIENTE -> KELDA_FIN.CLIENTE (CODIGO_CLIENTE)
--   CODIGO_EMPRESA -> KELDA_FIS.EMPRESA (CODIGO_EMPRESA)
CREATE INDEX KELDA_MAT.IX_NOTA_ENTRADA_NUMERO ON NOTA_ENTRADA (NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR);

-- outgoing invoices of sales orders
CREATE TABLE KELDA_MAT.NOTA_SAIDA (
    SEQUENCIAL_NOTA_SAIDA              INTEGER PRIMARY KEY,
    NOTA_SAIDA                         INTEGER,
    SERIE                              VARCHAR(5),
    ESPECIE                            VARCHAR(10),
    SEQUENCIAL_PEDIDO                  INTEGER,
    CODIGO_CLIENTE                     INTEGER,
    SEQUENCIAL_CATEGORIA_PEDIDO        INTEGER,
    ID_NOTA_FISCAL                     INTEGER,
    DATA_EMISSAO                       DATE,
    DATA_CANCELAMENTO                  DATE
);
-- References into other schemas:
--   SEQUENCIAL_PEDIDO -> KELDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO)
--   CODIGO_CLIENTE -> KELDA_FIN.CLIENTE (CODIGO_CLIENTE)
--   SEQUENCIAL_CATEGORIA_PEDIDO -> KELDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO)
--   ID_NOTA_FISCAL -> KELDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL)
CREATE INDEX KELDA_MAT.IX_NOTA_SAIDA_PEDIDO ON NOTA_SAIDA (SEQUENCIAL_PEDIDO);

-- Stock locations as the lookup lists read them.
CREATE VIEW KELDA_MAT.V_ALMOXARIFADO AS
SELECT A.CODIGO_ALMOXARIFADO,
       A.NOME,
       A.CODIGO_EMPRESA
  FROM ALMOXARIFADO A;
