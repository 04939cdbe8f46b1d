-- Customer facts the slip engine warns on.
--   iTrhkChuiKb   取引注意: 1 = a slip for this customer is entered with a warning
--   mYoshinGendo  与信限度額: 0 = no limit; otherwise a slip that takes the
--                 receivable balance above it is entered with a warning

ALTER TABLE Tksk ADD COLUMN iTrhkChuiKb SMALLINT NOT NULL DEFAULT 0;
ALTER TABLE Tksk ADD COLUMN mYoshinGendo NUMERIC(19,4) NOT NULL DEFAULT 0;
