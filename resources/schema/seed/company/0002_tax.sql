-- Consumption tax rates of group 1. mTaxRate in percent, dates yyyymmdd,
-- end 0 = open. The standard 10 % class has a lower code than the reduced
-- 8 % class valid from the same day, so ordering by the code picks it first.

INSERT INTO Tax (iTaxRateKbCd, iTaxGrpCd, cTaxKbNm, iTaxRateKaiseiKshDay, iTaxRateKaiseiShryDay, mTaxRate) VALUES
    (1, 1, '3%',      19890401, 19970331, 3),
    (2, 1, '5%',      19970401, 20140331, 5),
    (3, 1, '8%',      20140401, 20190930, 8),
    (4, 1, '10%',     20191001, 0,        10),
    (5, 1, '軽減8%',  20191001, 0,        8);
