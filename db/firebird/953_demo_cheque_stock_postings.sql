-- Demo data of the issued-cheque and stock-account postings of company 01: a cheque from the bank
-- account pays the paper purchase's instalment with a discount, and an entry of paper into stock
-- moves its value from the purchase class to the stock account. Settings and classes that
-- another demo script may also bring are added only when missing.
INSERT INTO CON (EMP_CODIGO, CODIGO, NOME, CONTACONTABIL) VALUES ('01', 'BCO', 'Banco Itaú', '1.1.1.02');
INSERT INTO CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA, CONTACONTABIL)
  SELECT '01', '3.51', 'Descontos obtidos', 'E', '3.2.1' FROM RDB$DATABASE
  WHERE NOT EXISTS (SELECT 1 FROM CRD WHERE EMP_CODIGO = '01' AND CODIGO = '3.51');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR)
  SELECT '01', 'DESCRECEBIDO', '3.51' FROM RDB$DATABASE
  WHERE NOT EXISTS (SELECT 1 FROM CFE WHERE EMP_CODIGO = '01' AND CODIGO = 'DESCRECEBIDO');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR)
  SELECT '01', 'HPDESCRECEBIDOS', 'Desconto obtido - @Fornecedor@ - @Documento@' FROM RDB$DATABASE
  WHERE NOT EXISTS (SELECT 1 FROM CFE WHERE EMP_CODIGO = '01' AND CODIGO = 'HPDESCRECEBIDOS');

-- Cheque 000245 of 08/04/2024: 790,00 for the instalment of 800,00 of the purchase 20240300901,
-- with a discount of 10,00.
INSERT INTO ECH (EMP_CODIGO, CODIGO, CON_CODIGO, EST_CODIGO, DTEMISSAO, VALOR, AGENCIA, CC, NUMERO, OBS, STATUS,
  EXPORTAXW, JAEXPORTADO)
  VALUES ('01', '00000000001', 'BCO', '01', '2024-04-08', 790, '0123', '45678-9', '000245', 'NF 7781', 'I', 1, 0);
INSERT INTO RCP (EMP_CODIGO, ECH_CODIGO, SEQUENCIAL, VCP_CPG_CODIGO, VCP_DATA, VCP_SEQUENCIAL, CPG_EST_CODIGO, VALOR,
  JUROS, DESCONTO, MULTA, EXPORTAXW, JAEXPORTADO)
  VALUES ('01', '00000000001', 1, '20240300901', '2024-04-08', 1, '01', 800, 0, 10, 0, 1, 0);

-- Stock entry of 20/03/2024: 300,00 of paper into stock, the class's stock account 1.1.4.01. Its code
-- sorts below every drawn one, so the codes the host draws next are not moved.
INSERT INTO CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA, CONTACONTABIL, CONTACONTABILESTOQUE)
  VALUES ('01', '4.51', 'Papel em estoque', 'S', '4.1.5', '1.1.4.01');
INSERT INTO LAN (EMP_CODIGO, CODIGO, EST_CODIGO, CON_CODIGO, DATA, SEQUENCIAL, VALOR, ORIGEM, NATUREZA, HISTORICO,
  EXPORTAXW, JAEXPORTADO)
  VALUES ('01', '000000000', '01', 'BCO', '2024-03-20', 1, 300, 'X', 'E', 'Entrada de papel A4 no estoque', 1, 0);
INSERT INTO RDL (EMP_CODIGO, LAN_CODIGO, SEQUENCIAL, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR, HISTORICO, NATUREZA)
  VALUES ('01', '000000000', 1, '01', '01', '4.51', 300, 'Papel A4 recebido', 'E');
INSERT INTO RDL (EMP_CODIGO, LAN_CODIGO, SEQUENCIAL, EST_CODIGO, CRS_CODIGO, CRD_CODIGO, VALOR, HISTORICO, NATUREZA)
  VALUES ('01', '000000000', 2, '01', '01', '4.51', 300, 'Papel A4 em estoque', 'S');
