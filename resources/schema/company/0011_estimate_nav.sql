-- Estimates without a date (iMtsmrDay NULL) sort as 0, before every date, on
-- both engines: the navigation orders by coalesce(iMtsmrDay, 0), and these
-- indexes of the same expression keep each move one index probe.

DROP INDEX ix_Mtsmr_day;
DROP INDEX ix_Mtsmr_no;
CREATE INDEX ix_Mtsmr_day ON Mtsmr ((coalesce(iMtsmrDay, 0)), cMtsmrNo, iMtsmrEDPNo);
CREATE INDEX ix_Mtsmr_no ON Mtsmr (cMtsmrNo, (coalesce(iMtsmrDay, 0)), iMtsmrEDPNo);
