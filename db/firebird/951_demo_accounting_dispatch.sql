-- The demo establishment's company in the accounting service, for the dispatch of postings.
UPDATE EST SET EMPCONTABIL = '0001' WHERE EMP_CODIGO = '01' AND CODIGO = '01';
