-- The export mark of a receivable settlement, which the export's selection of settlements may ask
-- for (not yet exported: 0; exported: 1), as it does of the other exported records.
ALTER TABLE BVD ADD JAEXPORTADO INTEGER DEFAULT 0;
