-- A stock document's item is looked up by its document and line number: the key puts the product
-- between them, and without these indexes the look-up reads every item of the document. Not
-- unique: a new line takes the number after the count of the document's lines, which a deleted
-- line lowers, so two lines may share one.
CREATE INDEX IX_IEN_SEQUENCIAL ON IEN (EMP_CODIGO, ENT_CODIGO, SEQUENCIAL);
CREATE INDEX IX_ISI_SEQUENCIAL ON ISI (EMP_CODIGO, SIT_CODIGO, SEQUENCIAL);
CREATE INDEX IX_ITE_SEQUENCIAL ON ITE (EMP_CODIGO, TES_CODIGO, SEQUENCIAL);
CREATE INDEX IX_IDI_SEQUENCIAL ON IDI (EMP_CODIGO, DIC_CODIGO, SEQUENCIAL);
CREATE INDEX IX_IDF_SEQUENCIAL ON IDF (EMP_CODIGO, DIF_CODIGO, SEQUENCIAL);
