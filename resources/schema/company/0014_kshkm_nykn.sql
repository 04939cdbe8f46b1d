-- The deposit that reconciled a sales slip (its iNyknEDPNo; 0 when none is
-- known: not reconciled, reconciled by hand, or before this step), so that
-- deleting that deposit, or changing it so that it no longer pays the sales
-- slip, takes the sales slip's mark away in the same transaction.
ALTER TABLE UrgDnpy ADD COLUMN iKshkmNyknEDPNo INTEGER NOT NULL DEFAULT 0;
CREATE INDEX ix_UrgDnpy_kshkm ON UrgDnpy (iKshkmNyknEDPNo) WHERE iKshkmNyknEDPNo <> 0;
