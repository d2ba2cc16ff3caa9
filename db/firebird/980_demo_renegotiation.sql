-- Renegotiation of company 01's open instalments: interest, fine and discount are apportioned
-- over the new receivable's services (COBRATEARSER), which gets the standard service 0001 of
-- modality 01 and the standard item, the ream of paper with its CFOP and tax situations
-- (ESPECSERPRORENEG). With both off the facade refuses every renegotiation.
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'COBRATEARSER', '1');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'ESPECSERPRORENEG', '1');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'SER_RENEG', '0001');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'MDS_RENEG', '01');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'PRO_RENEG', '0000000001');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'CFOP', '5102');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'STA', '0');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'STB', '00');
