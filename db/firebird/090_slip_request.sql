-- Selection numbers of the slip requests (MVDR.ID).
CREATE SEQUENCE GEN_MVDR_ID;

-- Stored report layouts ("drivers") by report class; the slip layouts are class 7.
CREATE TABLE DRV (
  CLASS_CODIGO  INTEGER NOT NULL,
  CODIGO        INTEGER NOT NULL,
  FORMULARIO    BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_DRV PRIMARY KEY (CLASS_CODIGO, CODIGO)
);
