-- Payable settlements keyed by their instalment's due date: instalments are numbered from 1
-- within their due date, so two instalments of one payable may share a number, and the key of
-- their settlements takes the date as the instalment's key does. Rows stored before keep their
-- values; no two of them can share the longer key.
ALTER TABLE BVP DROP CONSTRAINT PK_BVP;
ALTER TABLE BVP ADD CONSTRAINT PK_BVP PRIMARY KEY (EMP_CODIGO, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, SEQUENCIAL);
