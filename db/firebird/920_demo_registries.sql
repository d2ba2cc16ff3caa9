-- Demo of the commercial registries: the revenue class the demo's customer advance goes to is
-- analytic, and São Paulo has a few more municipalities for the state's JSON list.
UPDATE CRD SET TIPO = 'A' WHERE EMP_CODIGO = '01' AND CODIGO = '3.02';
INSERT INTO MUN (UFD_SIGLA, CODIGO, NOME) VALUES ('SP', '09007', 'Campinas');
INSERT INTO MUN (UFD_SIGLA, CODIGO, NOME) VALUES ('SP', '47304', 'Santana de Parnaíba');
