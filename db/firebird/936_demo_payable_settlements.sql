-- Demo data of the payable settlements: the financial account the settlement posts to, the class
-- of the interest it pays, and the payment authorisation (one approval of user FINANCEIRO, who
-- may approve instalments up to 5.000,00).
INSERT INTO CRD (EMP_CODIGO, CODIGO, NOME, NATUREZA, CONTACONTABIL) VALUES ('01', '4.11', 'Juros pagos', 'S', '4.3.1');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'AUTOPGTO', '1');
INSERT INTO CFE (EMP_CODIGO, CODIGO, VALOR) VALUES ('01', 'QTDAUTPAG', '1');
INSERT INTO ACE (EMP_CODIGO, USU_CODIGO, USU_MASTER, LIMITEAUTOPGTO) VALUES ('01', 'FINANCEIRO', 0, 5000);
