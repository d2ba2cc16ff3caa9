-- Selection numbers of the slip requests (MVDR.ID).
CREATE SEQUENCE GEN_MVDR_ID;

-- Stored report layouts ("drivers") by report class; the slip layouts are class 7.
CREATE TABLE DRV (
  CLASS_CODIGO  INTEGER NOT NULL,
  CODIGO        INTEGER NOT NULL,
  FORMULARIO    BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_DRV PRIMARY KEY (CLASS_CODIGO, CODIGO)
);

-- The slip query joins a selection by all four columns: without this index each instalment
-- would scan the whole selection.
CREATE INDEX IX_MVDR_SELECAO ON MVDR (ID, EMP_CODIGO, CRE_CODIGO, VDR_SEQUENCIAL);
