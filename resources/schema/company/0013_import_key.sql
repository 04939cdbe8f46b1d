-- The deposit import: the identity of the collection data row a deposit was
-- registered from (kind, payment number, amount, received date and time),
-- so that a row is never registered twice, also by two imports at once.
-- Empty for deposits entered by hand.
ALTER TABLE NyknDnpy ADD COLUMN cTrkmKey VARCHAR(80) NOT NULL DEFAULT '';
CREATE UNIQUE INDEX ix_NyknDnpy_trkm ON NyknDnpy (cTrkmKey) WHERE cTrkmKey <> '';
