-- Core of the schema: schema version, companies, users, system and company settings.
-- Applied in file-name order to a database created with DEFAULT CHARACTER SET WIN1252.
-- Statements end with ";" (no COMMIT), each running on its own; a script that needs a block sets
-- its own terminator (SET TERM) and sets it back.

CREATE TABLE INFO (
  SISTEMA VARCHAR(10) NOT NULL,
  VERSAOBD INTEGER,
  CONSTRAINT PK_INFO PRIMARY KEY (SISTEMA)
);

CREATE TABLE EMP (
  CODIGO VARCHAR(4) NOT NULL,
  NOME VARCHAR(60),
  BRUMEL INTEGER,
  CONSTRAINT PK_EMP PRIMARY KEY (CODIGO)
);

CREATE TABLE USU (
  CODIGO VARCHAR(20) NOT NULL,
  NOME VARCHAR(60),
  SENHA VARCHAR(60),
  CONSTRAINT PK_USU PRIMARY KEY (CODIGO)
);

-- System settings: one row per stored key, the value as text.
CREATE TABLE CFG (
  CODIGO VARCHAR(40) NOT NULL,
  VALOR VARCHAR(4000),
  CONSTRAINT PK_CFG PRIMARY KEY (CODIGO)
);

-- Company settings: one row per stored key and company.
CREATE TABLE CFE (
  EMP_CODIGO VARCHAR(4) NOT NULL,
  CODIGO VARCHAR(40) NOT NULL,
  VALOR VARCHAR(4000),
  CONSTRAINT PK_CFE PRIMARY KEY (EMP_CODIGO, CODIGO),
  CONSTRAINT FK_CFE_EMP FOREIGN KEY (EMP_CODIGO) REFERENCES EMP (CODIGO)
);

-- The schema these scripts build.
INSERT INTO INFO (SISTEMA, VERSAOBD) VALUES ('QP', 459);
