-- Flags the library's selections compare with a value take that value when an insert leaves them
-- out: a receivable is not renegotiated (the accounting export selects RENEGOCIADO = 0), a
-- payable instalment is open (the open-instalment look-ups and the settlements select
-- QUITADO = 0). Rows stored before keep what they hold.
ALTER TABLE CRE ALTER COLUMN RENEGOCIADO SET DEFAULT 0;
ALTER TABLE VCP ALTER COLUMN QUITADO SET DEFAULT 0;
