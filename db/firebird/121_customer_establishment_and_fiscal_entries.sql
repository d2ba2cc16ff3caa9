-- The establishment that bills a customer, read with the customer's open slips; and the fiscal
-- entries of a tax assessment, coded in levels like the result centres.

-- The establishment of a customer (EST_CODIGO), one row per customer.
CREATE TABLE CMR (
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  CLI_CODIGO  VARCHAR(6) NOT NULL,
  EST_CODIGO  VARCHAR(20),
  CONSTRAINT PK_CMR PRIMARY KEY (EMP_CODIGO, CLI_CODIGO)
);

-- Fiscal entries of the assessment APF_SEQUENCIAL; a code's children start with its code.
CREATE TABLE LAF (
  EMP_CODIGO      VARCHAR(4) NOT NULL,
  APF_SEQUENCIAL  INTEGER NOT NULL,
  CODIGO          VARCHAR(20) NOT NULL,
  NOME            VARCHAR(60),
  INATIVO         SMALLINT,
  CONSTRAINT PK_LAF PRIMARY KEY (EMP_CODIGO, APF_SEQUENCIAL, CODIGO)
);
