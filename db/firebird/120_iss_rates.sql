-- ISS rates that a service sale falls back on when neither the customer nor the service has one
-- of its own: per establishment and modality, and the simple-regime tables of an establishment
-- with their rates by the date they take effect.

-- The ISS rate (percent) of an establishment for one service modality.
CREATE TABLE AES (
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  EST_CODIGO  VARCHAR(20) NOT NULL,
  MDS_CODIGO  VARCHAR(20) NOT NULL,
  ALIQISS     NUMERIC(15,4),
  CONSTRAINT PK_AES PRIMARY KEY (EMP_CODIGO, EST_CODIGO, MDS_CODIGO)
);

-- A simple-regime rate table, and the establishment it belongs to.
CREATE TABLE TAS (
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  CODIGO      VARCHAR(20) NOT NULL,
  NOME        VARCHAR(60),
  EST_CODIGO  VARCHAR(20),
  CONSTRAINT PK_TAS PRIMARY KEY (EMP_CODIGO, CODIGO)
);

-- The rate (percent) of a simple-regime table from DATA on, until the next row of the table.
CREATE TABLE VAS (
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  TAS_CODIGO  VARCHAR(20) NOT NULL,
  DATA        TIMESTAMP NOT NULL,
  ALIQUOTA    NUMERIC(15,4),
  CONSTRAINT PK_VAS PRIMARY KEY (EMP_CODIGO, TAS_CODIGO, DATA)
);

-- The end of a customer service's suspension.
ALTER TABLE SCL ADD DTSUSPENDFIM TIMESTAMP;
