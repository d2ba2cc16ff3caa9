-- Payable settlements and payment authorisation: the bank-automation codes of a settlement, the
-- authorisation mark of an instalment, the users' approvals (APG) and their limits (ACE).

-- Bank-automation records of an automatic settlement; null for one written by hand.
ALTER TABLE BVP ADD IAG_CODIGO INTEGER;
ALTER TABLE BVP ADD BPA_CODIGO INTEGER;
ALTER TABLE BVP ADD PPR_CODIGO INTEGER;

-- Authorised (1) once the approvals reach the company's count or a master approved it.
ALTER TABLE VCP ADD AUTORIZADO INTEGER;
ALTER TABLE VCP ADD USU_AUTORIZOU VARCHAR(20);

-- One user's approval of one instalment; it goes with its instalment.
CREATE TABLE APG (
  EMP_CODIGO      VARCHAR(4) NOT NULL,
  VCP_CPG_CODIGO  VARCHAR(11) NOT NULL,
  VCP_DATA        TIMESTAMP NOT NULL,
  VCP_SEQUENCIAL  INTEGER NOT NULL,
  USU_CODIGO      VARCHAR(20) NOT NULL,
  DATAAUT         TIMESTAMP,
  CONSTRAINT PK_APG PRIMARY KEY (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, USU_CODIGO),
  CONSTRAINT FK_APG_VCP FOREIGN KEY (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL)
    REFERENCES VCP (EMP_CODIGO, CPG_CODIGO, DATA, SEQUENCIAL) ON DELETE CASCADE
);

-- A user's access per company: master flag and the greatest instalment amount he may approve.
CREATE TABLE ACE (
  EMP_CODIGO      VARCHAR(4) NOT NULL,
  USU_CODIGO      VARCHAR(20) NOT NULL,
  USU_MASTER      INTEGER,
  LIMITEAUTOPGTO  DOUBLE PRECISION,
  CONSTRAINT PK_ACE PRIMARY KEY (EMP_CODIGO, USU_CODIGO)
);

-- A settlement finds its postings through their origin links.
CREATE INDEX IX_ORL_BVP ON ORL (EMP_CODIGO, CPG_CODIGO, BVP_VCP_SEQUENCIAL, BVP_SEQUENCIAL);
