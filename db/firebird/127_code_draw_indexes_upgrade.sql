-- Every table a code is drawn for has its descending index, stock transfers too (TES), also in a
-- database made before 126_code_draw_indexes.sql: this script makes the indexes a database lacks,
-- keeps those it has, and may run again. Without them a draw sorts every code of the company.
-- The schema version rises once the indexes stand.
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE TABELAS VARCHAR(100) =
    'ACL CLI COB CRE CRS DIC DIF ENT FRN LAN NBL NFS PEV PRO RIT SER SIT TES TPP TRA VRP';
  DECLARE I INTEGER = 1;
  DECLARE TABELA VARCHAR(3);
BEGIN
  -- A transaction of its own: after other scripts in one isql session, the session's snapshot
  -- may predate their tables and indexes.
  IN AUTONOMOUS TRANSACTION DO
    WHILE (I < CHAR_LENGTH(TABELAS)) DO
    BEGIN
      TABELA = SUBSTRING(TABELAS FROM I FOR 3);
      IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_' || :TABELA || '_CODIGO_DESC')) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX IX_' || TABELA || '_CODIGO_DESC ON ' || TABELA ||
          ' (EMP_CODIGO, CODIGO)';
      I = I + 4;
    END
  UPDATE INFO SET VERSAOBD = 460 WHERE SISTEMA = 'QP' AND (VERSAOBD IS NULL OR VERSAOBD < 460);
END^
SET TERM ; ^
