-- Consumption tax rates of group 1. mTaxRate as a fraction (0.08 = 8 %), dates
-- yyyymmdd, end 0 = open. The standard 10 % class has a lower code than the
-- reduced 8 % class valid from the same day, so ordering by the code picks it first.

INSERT INTO Tax (iTaxRateKbCd, iTaxGrpCd, cTaxKbNm, iTaxRateKaiseiKshDay, iTaxRateKaiseiShryDay, mTaxRate) VALUES
    (1, 1, '3%',      19890401, 19970331, 0.03),
    (2, 1, '5%',      19970401, 20140331, 0.05),
    (3, 1, '8%',      20140401, 20190930, 0.08),
    (4, 1, '10%',     20191001, 0,        0.1),
    (5, 1, '軽減8%',  20191001, 0,        0.08);
