-- Settlement postings of the accounting export: the advances used in settlements, the issued
-- cheque that paid a payable settlement, and the cheque's payable instalments that the payable
-- settlements' selects join.

-- Customer advances (ACL_CODIGO) used in the settlement of a plain instalment of a receivable.
CREATE TABLE ACD (
  EMP_CODIGO          VARCHAR(4) NOT NULL,
  ACL_CODIGO          VARCHAR(11) NOT NULL,
  CRE_CODIGO          VARCHAR(11) NOT NULL,
  BVD_VDR_SEQUENCIAL  INTEGER NOT NULL,
  BVD_SEQUENCIAL      INTEGER NOT NULL,
  CONSTRAINT PK_ACD PRIMARY KEY (EMP_CODIGO, ACL_CODIGO, CRE_CODIGO, BVD_VDR_SEQUENCIAL, BVD_SEQUENCIAL)
);
CREATE INDEX IX_ACD_BVD ON ACD (EMP_CODIGO, CRE_CODIGO, BVD_VDR_SEQUENCIAL, BVD_SEQUENCIAL);

-- Supplier advances (AFR_CODIGO) used in the settlement of a payable instalment.
CREATE TABLE VBA (
  EMP_CODIGO          VARCHAR(4) NOT NULL,
  AFR_CODIGO          VARCHAR(11) NOT NULL,
  CPG_CODIGO          VARCHAR(11) NOT NULL,
  BVP_VCP_DATA        TIMESTAMP NOT NULL,
  BVP_VCP_SEQUENCIAL  INTEGER NOT NULL,
  BVP_SEQUENCIAL      INTEGER NOT NULL,
  VALOR               DOUBLE PRECISION,
  CONSTRAINT PK_VBA PRIMARY KEY (EMP_CODIGO, AFR_CODIGO, CPG_CODIGO, BVP_VCP_DATA, BVP_VCP_SEQUENCIAL, BVP_SEQUENCIAL)
);
CREATE INDEX IX_VBA_BVP ON VBA (EMP_CODIGO, CPG_CODIGO, BVP_VCP_SEQUENCIAL, BVP_SEQUENCIAL);

-- The issued cheque that paid a payable settlement.
ALTER TABLE BVP ADD ECH_CODIGO VARCHAR(11);
