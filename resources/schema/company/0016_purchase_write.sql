-- Purchase slips written through their business object: the payment days
-- and the slip a red slip refers to.
ALTER TABLE ShirDnpy ADD COLUMN iShharYoteiDay INTEGER NOT NULL DEFAULT 0;
ALTER TABLE ShirDnpy ADD COLUMN iShharDayShmkr INTEGER NOT NULL DEFAULT 0;
ALTER TABLE ShirDnpy ADD COLUMN iMotoShirEDPNo INTEGER NOT NULL DEFAULT 0;
ALTER TABLE ShirDnpy ADD COLUMN cMotoShirDnpyNo VARCHAR(15) NOT NULL DEFAULT '';
