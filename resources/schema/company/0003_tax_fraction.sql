-- Tax.mTaxRate becomes the rate as a fraction (0.08 = 8 %), which is what
-- every reader of the rate multiplies by 100. Rows stored in percent are
-- converted; new databases get fractions from the seed rows.
-- 100.0, not 100: SQLite divides two integers as integers.

UPDATE Tax SET mTaxRate = mTaxRate / 100.0;
