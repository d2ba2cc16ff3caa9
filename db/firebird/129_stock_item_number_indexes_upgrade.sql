-- Every stock document's item table has its index IX_<table>_SEQUENCIAL on (EMP_CODIGO,
-- <document>_CODIGO, SEQUENCIAL), ascending and not unique, also in a database made before
-- 128_stock_item_number_indexes.sql: this script makes the indexes a database lacks and may run
-- again. An index of such a name is judged by its table, its columns in order, its order, its
-- uniqueness and its state: one of that definition left inactive is made active again; any other
-- stops the script before it changes anything, naming the index (a unique one would refuse two
-- lines of one number, which a document may hold), and so do a database without its INFO row and
-- one of schema version below 460 (127_code_draw_indexes_upgrade.sql comes first). Without the
-- indexes a look-up of one item reads every item of its document. The schema version rises to 461
-- once the indexes stand; a later version stays. The last line the script prints, once all of this
-- is done, is "Done: every index of the stock items' look-ups stands; schema version <version>.":
-- isql-fb exits with 0 also when it cannot open the database, and then prints no such line.
SET TERM ^ ;
EXECUTE BLOCK RETURNS (RESULTADO VARCHAR(80)) AS
  -- Stops the script with Motivo, as the exception STOCK_ITEM_INDEXES_REFUSED: the exception is
  -- made (or, when the database holds one of that name, altered) in a transaction that the raise
  -- itself rolls back, so the schema keeps no trace of it.
  DECLARE PROCEDURE RECUSA (MOTIVO VARCHAR(4000)) AS
  BEGIN
    IN AUTONOMOUS TRANSACTION DO
    BEGIN
      EXECUTE STATEMENT 'CREATE OR ALTER EXCEPTION STOCK_ITEM_INDEXES_REFUSED ''''';
      EXECUTE STATEMENT ('EXECUTE BLOCK (M VARCHAR(1000) = ?) AS BEGIN EXCEPTION STOCK_ITEM_INDEXES_REFUSED M; END')
        (IIF(CHAR_LENGTH(MOTIVO) > 1000, SUBSTRING(MOTIVO FROM 1 FOR 997) || '...', MOTIVO));
    END
  END
  -- Each item table beside its document's.
  DECLARE TABELAS VARCHAR(100) = 'IEN:ENT ISI:SIT ITE:TES IDI:DIC IDF:DIF';
  DECLARE I INTEGER;
  DECLARE TABELA VARCHAR(3);
  DECLARE DEFINICAO VARCHAR(40);
  DECLARE INDICE VARCHAR(31);
  DECLARE VERSAO INTEGER;
  DECLARE NA_TABELA VARCHAR(31);
  DECLARE DESCENDENTE SMALLINT;
  DECLARE UNICO SMALLINT;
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
  IF (VERSAO IS NULL OR VERSAO < 460) THEN
    EXECUTE PROCEDURE RECUSA('The schema version of the database (INFO.VERSAOBD) is ' ||
                             COALESCE(VERSAO, 'empty') || ', below 460, the first this script upgrades: ' ||
                             'run 127_code_draw_indexes_upgrade.sql first. Nothing was changed.');
  -- A transaction of its own: after other scripts in one isql session, the session's snapshot
  -- may predate their tables and indexes.
  IN AUTONOMOUS TRANSACTION DO
  BEGIN
    -- Every index judged before any is made: a conflict leaves the database as it was.
    I = 1;
    WHILE (I < CHAR_LENGTH(TABELAS)) DO
    BEGIN
      TABELA = SUBSTRING(TABELAS FROM I FOR 3);
      DEFINICAO = 'EMP_CODIGO, ' || SUBSTRING(TABELAS FROM I + 4 FOR 3) || '_CODIGO, SEQUENCIAL';
      INDICE = 'IX_' || TABELA || '_SEQUENCIAL';
      NA_TABELA = NULL;
      SELECT TRIM(RDB$RELATION_NAME), IIF(RDB$INDEX_TYPE = 1, 1, 0), IIF(RDB$UNIQUE_FLAG = 1, 1, 0)
        FROM RDB$INDICES WHERE RDB$INDEX_NAME = :INDICE INTO :NA_TABELA, :DESCENDENTE, :UNICO;
      IF (NA_TABELA IS NOT NULL) THEN
      BEGIN
        COLUNAS = '';
        FOR SELECT TRIM(RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = :INDICE
            ORDER BY RDB$FIELD_POSITION INTO :COLUNA DO
          COLUNAS = COLUNAS || IIF(COLUNAS = '', CAST('' AS VARCHAR(2)), ', ') || COLUNA;
        IF (NA_TABELA <> TABELA OR COLUNAS <> DEFINICAO OR DESCENDENTE = 1 OR UNICO = 1) THEN
          CONFLITOS = CONFLITOS || IIF(CONFLITOS = '', CAST('The' AS VARCHAR(5)), '; the') || ' index ' || INDICE || ' is ' ||
                      IIF(UNICO = 1, CAST('unique ' AS VARCHAR(7)), '') ||
                      IIF(DESCENDENTE = 1, 'descending', CAST('ascending' AS VARCHAR(10))) || ' on ' || NA_TABELA || ' (' ||
                      COLUNAS || '), where the item look-ups read one ascending and not unique on ' || TABELA ||
                      ' (' || DEFINICAO || ')';
      END
      I = I + 8;
    END
    IF (CONFLITOS <> '') THEN
      EXECUTE PROCEDURE RECUSA(CONFLITOS || '. Nothing was changed: drop or rename each such index and run ' ||
                               'the script again.');
    I = 1;
    WHILE (I < CHAR_LENGTH(TABELAS)) DO
    BEGIN
      TABELA = SUBSTRING(TABELAS FROM I FOR 3);
      DEFINICAO = 'EMP_CODIGO, ' || SUBSTRING(TABELAS FROM I + 4 FOR 3) || '_CODIGO, SEQUENCIAL';
      INDICE = 'IX_' || TABELA || '_SEQUENCIAL';
      INATIVO = NULL;
      SELECT COALESCE(RDB$INDEX_INACTIVE, 0) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :INDICE INTO :INATIVO;
      IF (INATIVO IS NULL) THEN
        EXECUTE STATEMENT 'CREATE INDEX ' || INDICE || ' ON ' || TABELA || ' (' || DEFINICAO || ')';
      ELSE IF (INATIVO <> 0) THEN
        EXECUTE STATEMENT 'ALTER INDEX ' || INDICE || ' ACTIVE';
      I = I + 8;
    END
  END
  UPDATE INFO SET VERSAOBD = 461 WHERE SISTEMA = 'QP' AND VERSAOBD < 461;
  SELECT VERSAOBD FROM INFO WHERE SISTEMA = 'QP' INTO :VERSAO;
  RESULTADO = 'Done: every index of the stock items'' look-ups stands; schema version ' || VERSAO || '.';
  SUSPEND;
END^
SET TERM ; ^
