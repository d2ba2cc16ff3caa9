-- The payable the demo host saves: its document type and expense classes of company 01, and the
-- withheld-tax payables rebuilt online as payables are saved.
INSERT INTO TDC (EMP_CODIGO, CODIGO, NOME) VALUES ('01', 'NF', 'Nota fiscal');
INSERT INTO CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA, CONTACONTABIL) VALUES ('01', '4.02', 'Material de consumo', 'S', '4.1.2');
INSERT INTO CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA, CONTACONTABIL) VALUES ('01', '4.03', 'Serviços de terceiros', 'S', '4.1.3');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'TRIBUTOSONLINE', '1');
