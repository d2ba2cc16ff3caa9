-- Payable record: instalments numbered per due date, the documents of a payable, and the index
-- of the repeated-document check.

-- An instalment is numbered from 1 within its due date: the due date joins the key, and the
-- settlements name their instalment by it.
ALTER TABLE BVP DROP CONSTRAINT FK_BVP_VCP;
ALTER TABLE VCP DROP CONSTRAINT PK_VCP;
ALTER TABLE VCP ALTER COLUMN DATA SET NOT NULL;
ALTER TABLE VCP ADD CONSTRAINT PK_VCP PRIMARY KEY (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL);
ALTER TABLE BVP ADD CONSTRAINT FK_BVP_VCP FOREIGN KEY (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL)
  REFERENCES VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL) ON DELETE CASCADE;

-- Documents attached to a payable, numbered from 1 within it.
CREATE TABLE CPD (
  EMP_CODIGO  VARCHAR(4) NOT NULL,
  CPG_CODIGO  VARCHAR(11) NOT NULL,
  SEQUENCIAL  INTEGER NOT NULL,
  DATA        TIMESTAMP,
  TDC_CODIGO  VARCHAR(3),
  PATH        VARCHAR(255),
  OBSERVACAO  BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_CPD PRIMARY KEY (EMP_CODIGO, CPG_CODIGO, SEQUENCIAL),
  CONSTRAINT FK_CPD_CPG FOREIGN KEY (EMP_CODIGO, CPG_CODIGO) REFERENCES CPG (EMP_CODIGO, CODIGO) ON DELETE CASCADE
);

-- The repeated-document check compares upper(DOCUMENTO) within a company.
CREATE INDEX IX_CPG_DOCUMENTO ON CPG COMPUTED BY (UPPER(DOCUMENTO));

-- A new payable's code is one more than the company's greatest: read from the top of this index
-- instead of a walk over every code of the company.
CREATE DESCENDING INDEX IX_CPG_CODIGO_DESC ON CPG (EMP_CODIGO, CODIGO);
