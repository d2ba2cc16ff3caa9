-- Business core: holidays and the legislation history of the tax parameters.
-- Dates are TIMESTAMP (the time of day is not used).

-- Fixed holidays: the same day and month every year.
-- NIVEL: '1' national, '2' state (UFD_SIGLA), '3' municipal (UFD_SIGLA and MUN_CODIGO).
CREATE TABLE FFX (
  ID          INTEGER NOT NULL,
  MES         SMALLINT NOT NULL,
  DIA         SMALLINT NOT NULL,
  NOME        VARCHAR(60),
  NIVEL       VARCHAR(1) NOT NULL,
  UFD_SIGLA   VARCHAR(2),
  MUN_CODIGO  VARCHAR(10),
  CONSTRAINT PK_FFX PRIMARY KEY (ID)
);
CREATE INDEX IX_FFX_DIA_MES ON FFX (DIA, MES);

-- Movable holidays: one date each.
CREATE TABLE FMV (
  ID          INTEGER NOT NULL,
  DATA        TIMESTAMP NOT NULL,
  NOME        VARCHAR(60),
  NIVEL       VARCHAR(1) NOT NULL,
  UFD_SIGLA   VARCHAR(2),
  MUN_CODIGO  VARCHAR(10),
  CONSTRAINT PK_FMV PRIMARY KEY (ID)
);
CREATE INDEX IX_FMV_DATA ON FMV (DATA);

-- Legislation in force from DATA on; one history for every company. Rates in percent.
CREATE TABLE SLE (
  DATA                    TIMESTAMP NOT NULL,
  ALIQINSS                NUMERIC(15,4),
  TETOINSS                NUMERIC(15,2),
  PERCPGEMP               NUMERIC(15,4),
  PISOINSS                NUMERIC(15,2),
  ALIQIRRF                NUMERIC(15,4),
  VLRMINIRRF              NUMERIC(15,2),
  ALIQPIS                 NUMERIC(15,4),
  ALIQCOFINS              NUMERIC(15,4),
  ALIQCSL                 NUMERIC(15,4),
  VLRMINTRIBPISCOFINSCSL  NUMERIC(15,2),
  PISOPIS                 NUMERIC(15,2),
  ALIQPIS_ENTLR           NUMERIC(15,4),
  ALIQCOFINS_ENTLR        NUMERIC(15,4),
  ALIQPIS_ENTLP           NUMERIC(15,4),
  ALIQCOFINS_ENTLP        NUMERIC(15,4),
  DIAVENCINSS             SMALLINT,
  DIAPGTOISS              SMALLINT,
  CONSIDERARVLRTRIB       SMALLINT,
  CONSTRAINT PK_SLE PRIMARY KEY (DATA)
);
