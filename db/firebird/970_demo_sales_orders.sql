-- Sales orders: establishment 01 of company 01 lies in São Paulo (as its customer 000001 does),
-- and the ream of paper carries its CFOPs, tax situations and weight.
UPDATE EST SET MUN_UFD_SIGLA = 'SP', MUN_CODIGO = '50308' WHERE EMP_CODIGO = '01' AND CODIGO = '01';
UPDATE PRO SET PESO = 2.5, CFOP_CODIGODENTROESTADO = '5102', CFOP_CODIGOFORAESTADO = '6102', STA_CODIGO = '0',
  STB_CODIGO = '00' WHERE EMP_CODIGO = '01' AND CODIGO = '0000000001';
