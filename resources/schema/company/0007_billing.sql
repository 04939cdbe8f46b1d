-- Billing cutoff: the carried-over amount of a cutoff row, its tax by rate,
-- and the slips a cutoff billed.
--
-- A cutoff row (SkySmkr) holds, for one billing customer and billing day:
--   mZnkSkyYn       前回請求額  billed at the previous cutoff
--   mZnkUrikkKrksh  前回残高    billing balance brought in
--   mKnkNyknYn      今回入金額  deposits of the period
--   mKrksYn         繰越額      balance brought in less the deposits
--   mKnkZnkUrgYn .. mKnkZeigaiUrgYn  sales of the period by tax handling
--   mKnkZnkTaxYn, mKnkZkmTaxYn       tax added, tax contained
--   mKnkChsTaxYn    消費税調整   tax lines of the slips
--   mKnkSkyYn       今回請求額  billed this time
--   mZnSkyYn        請求残高    balance after this cutoff
-- SkySmkrTax holds the same period's taxable amounts and tax per tax class
-- (the figures of a qualified invoice).

ALTER TABLE SkySmkr ADD COLUMN mKrksYn NUMERIC(19,4) NOT NULL DEFAULT 0;

CREATE TABLE SkySmkrTax (
    iTkskEDPNo           INTEGER      NOT NULL,             -- 請求先
    iSkyshHkkDay         INTEGER      NOT NULL,             -- 請求日
    iTaxRateKbCd         INTEGER      NOT NULL,             -- 税率区分
    mTaxRate             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 税率 (fraction, 0.1 = 10 %)
    mZnkTaishoYn         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 外税対象額
    mZnkTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 外税額
    mZkmTaishoYn         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 内税対象額 (tax included)
    mZkmTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 内税額
    PRIMARY KEY (iTkskEDPNo, iSkyshHkkDay, iTaxRateKbCd)
);

-- Sales slips are billed by the cutoff whose day their iSkyshHkkDay holds.
CREATE INDEX ix_UrgDnpy_billed ON UrgDnpy (iSkyTkskEDPNo, iSkyshHkkDay);
