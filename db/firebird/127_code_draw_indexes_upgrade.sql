-- Every table a code is drawn for has its descending index IX_<table>_CODIGO_DESC on
-- (EMP_CODIGO, CODIGO), stock transfers too (TES), also in a database made before
-- 126_code_draw_indexes.sql: this script makes the indexes a database lacks and may run again.
-- An index of such a name is judged by its table, its columns in order, its order and its state:
-- one of that definition left inactive is made active again; one on another table or other
-- columns, or ascending, stops the script before it changes anything, naming the index, and so
-- do a database without its INFO row and one of schema version below 459. Without the indexes a
-- draw sorts every code of the company. The schema version rises to 460 once the indexes stand;
-- a later version stays. The last line the script prints, once all of this is done, is "Done:
-- every index of the code draws stands; schema version <version>.": isql-fb exits with 0 also when
-- it cannot open the database, and then prints no such line.
SET TERM ^ ;
EXECUTE BLOCK RETURNS (RESULTADO VARCHAR(80)) AS
  -- Stops the script with Motivo, as the exception CODE_DRAW_INDEXES_REFUSED: the exception is
  -- made (or, when the database holds one of that name, altered) in a transaction that the raise
  -- itself rolls back, so the schema keeps no trace of it.
  DECLARE PROCEDURE RECUSA (MOTIVO VARCHAR(4000)) AS
  BEGIN
    IN AUTONOMOUS TRANSACTION DO
    BEGIN
      EXECUTE STATEMENT 'CREATE OR ALTER EXCEPTION CODE_DRAW_INDEXES_REFUSED ''''';
      EXECUTE STATEMENT ('EXECUTE BLOCK (M VARCHAR(1000) = ?) AS BEGIN EXCEPTION CODE_DRAW_INDEXES_REFUSED M; END')
        (IIF(CHAR_LENGTH(MOTIVO) > 1000, SUBSTRING(MOTIVO FROM 1 FOR 997) || '...', MOTIVO));
    END
  END
  DECLARE TABELAS VARCHAR(100) =
    'ACL CLI COB CRE CRS DIC DIF ENT FRN LAN NBL NFS PEV PRO RIT SER SIT TES TPP TRA VRP';
  DECLARE I INTEGER;
  DECLARE TABELA VARCHAR(3);
  DECLARE INDICE VARCHAR(31);
  DECLARE VERSAO INTEGER;
  DECLARE NA_TABELA VARCHAR(31);
  DECLARE DESCENDENTE SMALLINT;
  DECLARE INATIVO SMALLINT;
  DECLARE COLUNA VARCHAR(31);
  DECLARE COLUNAS VARCHAR(2000);
  DECLARE CONFLITOS VARCHAR(4000) = '';
BEGIN
  -- IIF's answer is as wide as its wider operand: CHAR operands of two widths are cast to VARCHAR
  -- where the answer is joined, so that no blanks pad it.
  -- The session's own transaction reads INFO: a session that ran the schema's scripts before
  -- this one holds its row uncommitted.
  SELECT VERSAOBD FROM INFO WHERE SISTEMA = 'QP' INTO :VERSAO;
  IF (ROW_COUNT = 0) THEN
    EXECUTE PROCEDURE RECUSA('The database has no INFO row of system QP (its schema version): it was not made ' ||
                             'from these scripts. Nothing was changed.');
  IF (VERSAO IS NULL OR VERSAO < 459) THEN
    EXECUTE PROCEDURE RECUSA('The schema version of the database (INFO.VERSAOBD) is ' ||
                             COALESCE(VERSAO, 'empty') || ', below 459, the first this script upgrades. ' ||
                             'Nothing was changed.');
  -- A transaction of its own: after other scripts in one isql session, the session's snapshot
  -- may predate their tables and indexes.
  IN AUTONOMOUS TRANSACTION DO
  BEGIN
    -- Every index judged before any is made: a conflict leaves the database as it was.
    I = 1;
    WHILE (I < CHAR_LENGTH(TABELAS)) DO
    BEGIN
      TABELA = SUBSTRING(TABELAS FROM I FOR 3);
      INDICE = 'IX_' || TABELA || '_CODIGO_DESC';
      NA_TABELA = NULL;
      SELECT TRIM(RDB$RELATION_NAME), IIF(RDB$INDEX_TYPE = 1, 1, 0)
        FROM RDB$INDICES WHERE RDB$INDEX_NAME = :INDICE INTO :NA_TABELA, :DESCENDENTE;
      IF (NA_TABELA IS NOT NULL) THEN
      BEGIN
        COLUNAS = '';
        FOR SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = :INDICE
            ORDER BY RDB$FIELD_POSITION INTO :COLUNA DO
          COLUNAS = COLUNAS || IIF(COLUNAS = '', CAST('' AS VARCHAR(2)), ', ') || COLUNA;
        IF (NA_TABELA <> TABELA OR COLUNAS <> 'EMP_CODIGO, CODIGO' OR DESCENDENTE = 0) THEN
          CONFLITOS = CONFLITOS || IIF(CONFLITOS = '', CAST('The' AS VARCHAR(5)), '; the') || ' index ' || INDICE || ' is ' ||
                      IIF(DESCENDENTE = 1, 'descending', CAST('ascending' AS VARCHAR(10))) || ' on ' || NA_TABELA || ' (' ||
                      COLUNAS || '), where the code draws read one descending on ' || TABELA ||
                      ' (EMP_CODIGO, CODIGO)';
      END
      I = I + 4;
    END
    IF (CONFLITOS <> '') THEN
      EXECUTE PROCEDURE RECUSA(CONFLITOS || '. Nothing was changed: drop or rename each such index and run ' ||
                               'the script again.');
    I = 1;
    WHILE (I < CHAR_LENGTH(TABELAS)) DO
    BEGIN
      TABELA = SUBSTRING(TABELAS FROM I FOR 3);
      INDICE = 'IX_' || TABELA || '_CODIGO_DESC';
      INATIVO = NULL;
      SELECT COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :INDICE INTO :INATIVO;
      IF (INATIVO IS NULL) THEN
        EXECUTE STATEMENT 'CREATE DESCENDING INDEX ' || INDICE || ' ON ' || TABELA || ' (EMP_CODIGO, CODIGO)';
      ELSE IF (INATIVO <> 0) THEN
        EXECUTE STATEMENT 'ALTER INDEX ' || INDICE || ' ACTIVE';
      I = I + 4;
    END
  END
  UPDATE INFO SET VERSAOBD = 460 WHERE SISTEMA = 'QP' AND VERSAOBD < 460;
  SELECT VERSAOBD FROM INFO WHERE SISTEMA = 'QP' INTO :VERSAO;
  RESULTADO = 'Done: every index of the code draws stands; schema version ' || VERSAO || '.';
  SUSPEND;
END^
SET TERM ; ^
