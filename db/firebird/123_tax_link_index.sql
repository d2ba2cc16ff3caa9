-- The tax links' origin index repeats the one the foreign key FK_VIC_CPG_ORIGEM keeps on the same
-- columns; every link written paid for both.
DROP INDEX IX_VIC_ORIGEM;
