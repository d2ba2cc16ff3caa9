-- Export of postings to the accounting service: the registries' accounting columns, the
-- per-establishment mapping tables and the selector tables of the export's filters.
-- Codes of the accounting service are texts of up to 30 characters.

-- Registries with the columns the export reads.

-- Revenue/expense classes (CRD, with the accounting accounts) come with the receivable record
-- (041_receivable_record.sql).

-- Financial accounts.
CREATE TABLE CON (
  EMP_CODIGO     VARCHAR(4) NOT NULL,
  CODIGO         VARCHAR(20) NOT NULL,
  NOME           VARCHAR(60),
  CONTACONTABIL  VARCHAR(30),
  CONSTRAINT PK_CON PRIMARY KEY (EMP_CODIGO, CODIGO)
);

-- Customers: their account and the account of their advances.
ALTER TABLE CLI ALTER CONTACONTABIL TYPE VARCHAR(30);
ALTER TABLE CLI ADD CONTACONTABILACL VARCHAR(30);

-- Suppliers: their account and the account of advances to them.
ALTER TABLE FRN ADD CONTACONTABIL VARCHAR(30);
ALTER TABLE FRN ADD CONTACONTABILAFR VARCHAR(30);

-- Establishments: ESTCONTABIL is the establishment's code in the accounting service.
ALTER TABLE EST ADD ESTCONTABIL VARCHAR(30);

-- Cost centres: CRS_CONTABIL is the centre's code in the accounting service, CONTACONTABIL its
-- account.
ALTER TABLE CRS ADD CRS_CONTABIL VARCHAR(30);
ALTER TABLE CRS ADD CONTACONTABIL VARCHAR(30);

-- Receivables: CONTACONTABILCLIENTE, when filled, replaces the customer's account.
ALTER TABLE CRE ADD CONTACONTABILCLIENTE VARCHAR(30);

-- Mapping tables: the accounting code of a library code for one establishment of a company.
-- A row wins over the registry's own column.

CREATE TABLE MCCCRD (
  EMP_CODIGO     VARCHAR(4) NOT NULL,
  EST_CODIGO     VARCHAR(30) NOT NULL,
  CRD_CODIGO     VARCHAR(20) NOT NULL,
  CONTACONTABIL  VARCHAR(30),
  CONSTRAINT PK_MCCCRD PRIMARY KEY (EMP_CODIGO, EST_CODIGO, CRD_CODIGO)
);

-- EST_CODIGO of a financial account's row: transfers look accounts up under the
-- establishments' accounting codes, every other posting under the library's codes.
CREATE TABLE MCCCON (
  EMP_CODIGO     VARCHAR(4) NOT NULL,
  EST_CODIGO     VARCHAR(30) NOT NULL,
  CON_CODIGO     VARCHAR(20) NOT NULL,
  CONTACONTABIL  VARCHAR(30),
  CONSTRAINT PK_MCCCON PRIMARY KEY (EMP_CODIGO, EST_CODIGO, CON_CODIGO)
);

CREATE TABLE MCCCLI (
  EMP_CODIGO        VARCHAR(4) NOT NULL,
  EST_CODIGO        VARCHAR(30) NOT NULL,
  CLI_CODIGO        VARCHAR(20) NOT NULL,
  CONTACONTABIL     VARCHAR(30),
  CONTACONTABILACL  VARCHAR(30),
  CONSTRAINT PK_MCCCLI PRIMARY KEY (EMP_CODIGO, EST_CODIGO, CLI_CODIGO)
);

CREATE TABLE MCCFRN (
  EMP_CODIGO        VARCHAR(4) NOT NULL,
  EST_CODIGO        VARCHAR(30) NOT NULL,
  FRN_CODIGO        VARCHAR(20) NOT NULL,
  CONTACONTABIL     VARCHAR(30),
  CONTACONTABILAFR  VARCHAR(30),
  CONSTRAINT PK_MCCFRN PRIMARY KEY (EMP_CODIGO, EST_CODIGO, FRN_CODIGO)
);

-- A cost centre's code in the accounting service.
CREATE TABLE MCRCCRS (
  EMP_CODIGO    VARCHAR(4) NOT NULL,
  EST_CODIGO    VARCHAR(30) NOT NULL,
  CRS_CODIGO    VARCHAR(20) NOT NULL,
  CRS_CONTABIL  VARCHAR(30),
  CONSTRAINT PK_MCRCCRS PRIMARY KEY (EMP_CODIGO, EST_CODIGO, CRS_CODIGO)
);

-- A cost centre's account.
CREATE TABLE MCCCRS (
  EMP_CODIGO     VARCHAR(4) NOT NULL,
  EST_CODIGO     VARCHAR(30) NOT NULL,
  CRS_CODIGO     VARCHAR(20) NOT NULL,
  CONTACONTABIL  VARCHAR(30),
  CONSTRAINT PK_MCCCRS PRIMARY KEY (EMP_CODIGO, EST_CODIGO, CRS_CODIGO)
);

-- Selectors of the export's filters: the rows of one ID name a set of establishments, document
-- types or financial accounts of a company.

CREATE TABLE MEST (
  ID          INTEGER NOT NULL,
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  EST_CODIGO  VARCHAR(20) NOT NULL,
  CONSTRAINT PK_MEST PRIMARY KEY (ID, EMP_CODIGO, EST_CODIGO)
);

CREATE TABLE MTDC (
  ID          INTEGER NOT NULL,
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  TDC_CODIGO  VARCHAR(20) NOT NULL,
  CONSTRAINT PK_MTDC PRIMARY KEY (ID, EMP_CODIGO, TDC_CODIGO)
);

CREATE TABLE MCON (
  ID          INTEGER NOT NULL,
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  CON_CODIGO  VARCHAR(20) NOT NULL,
  CONSTRAINT PK_MCON PRIMARY KEY (ID, EMP_CODIGO, CON_CODIGO)
);
