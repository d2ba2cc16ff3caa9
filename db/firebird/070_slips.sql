-- Bank slips: the collection agents' accounts and number ranges, the banks' check digits, what
-- the slip query reads of the other registries, the numbering lock rows, the selection of
-- instalments of a slip request, and the customer-service readjustments the slips list.

-- Collection agent: the bank account (agency PREFAG, account CONTA, each with its check
-- digit), the agreement code with the bank, the wallet's modality and the account's operation
-- code. BLOQINI is the last slip number handed out and BLOQFIM the last of the range, both
-- in the layout of the agent's numbers (agreement code, when the numbers carry it, then the
-- digits); IDBLOQUETE tells the ranges apart. NAOUTILIZARCODCONVENIO 1 leaves the agreement
-- code out of the numbers of some banks.
ALTER TABLE COB ADD CONTA VARCHAR(8);
ALTER TABLE COB ADD DVCONTA VARCHAR(2);
ALTER TABLE COB ADD PREFAG VARCHAR(4);
ALTER TABLE COB ADD DVPREFAG VARCHAR(1);
ALTER TABLE COB ADD CONVENIO VARCHAR(20);
ALTER TABLE COB ADD MODALIDADE INTEGER;
ALTER TABLE COB ADD CODIGOOPERACAO VARCHAR(3);
ALTER TABLE COB ADD BLOQINI VARCHAR(30);
ALTER TABLE COB ADD BLOQFIM VARCHAR(30);
ALTER TABLE COB ADD IDBLOQUETE INTEGER;
ALTER TABLE COB ADD NAOUTILIZARCODCONVENIO INTEGER;

-- Bank: the check digit of its number.
ALTER TABLE BAN ADD DV VARCHAR(1);

-- Instalment: the last day of the planned discount.
ALTER TABLE VDR ADD DTCONCESSAODESC TIMESTAMP;

-- Customer: the customer who pays its slips (CLI_PAGADOR, a customer code of the same company)
-- and payment by automatic debit (1).
ALTER TABLE CLI ADD CLI_PAGADOR VARCHAR(6);
ALTER TABLE CLI ADD DEBAUTOMATICO INTEGER;

-- Establishment: the telephone printed on its slips.
ALTER TABLE EST ADD DDD VARCHAR(4);
ALTER TABLE EST ADD FONE VARCHAR(8);

-- Company: the logo, its content starting with a type tag ("BMP:", "JPG:", ...).
ALTER TABLE EMP ADD LOGOTIPO BLOB SUB_TYPE 0;

-- Issued invoice: the NFS-e number and verification code the city hall gave it; CANCELADA 1
-- once cancelled.
ALTER TABLE NFS ADD NFE_NUMERO VARCHAR(47);
ALTER TABLE NFS ADD NFE_CODVERI VARCHAR(40);
ALTER TABLE NFS ADD CANCELADA SMALLINT DEFAULT 0;

-- Lock rows of the slip numbering: one per company and collection agent, created on first use.
-- The numbering updates the agent's row without changing it, so concurrent drawers of the
-- same agent wait for each other.
CREATE TABLE KNUMERABOLETOS (
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  COB_CODIGO  VARCHAR(4) NOT NULL,
  CONSTRAINT PK_KNUMERABOLETOS PRIMARY KEY (EMP_CODIGO, COB_CODIGO)
);

-- The instalments selected by one slip request, told apart by ID; removed when the request
-- ends.
CREATE TABLE MVDR (
  ID              INTEGER NOT NULL,
  EMP_CODIGO      VARCHAR(4) NOT NULL,
  CRE_CODIGO      VARCHAR(11) NOT NULL,
  VDR_SEQUENCIAL  INTEGER NOT NULL
);
CREATE INDEX IX_MVDR_ID ON MVDR (ID, EMP_CODIGO);

-- Financial index, and one readjustment of an index: the percentage and the period (YYYYMM)
-- it was last readjusted in.
CREATE TABLE IND (
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  CODIGO      VARCHAR(20) NOT NULL,
  NOME        VARCHAR(60),
  CONSTRAINT PK_IND PRIMARY KEY (EMP_CODIGO, CODIGO)
);

CREATE TABLE AQI (
  EMP_CODIGO              VARCHAR(4) NOT NULL,
  CODIGO                  VARCHAR(20) NOT NULL,
  PERCENTUAL              NUMERIC(15,4),
  ANOMESREAJUSTEANTERIOR  VARCHAR(6),
  CONSTRAINT PK_AQI PRIMARY KEY (EMP_CODIGO, CODIGO)
);
CREATE INDEX IX_AQI_ANOMES ON AQI (EMP_CODIGO, ANOMESREAJUSTEANTERIOR);
