-- Personal backup settings for every user who has none: the daily, weekly
-- and monthly generations, compressed, one backup a day.
INSERT INTO knky (iUserCd, iKnkyNInt1, iKnkyNInt2, iKnkyNInt3)
SELECT v.iUserCd, 0, 0, 1 FROM Visitor v
WHERE NOT EXISTS (SELECT 1 FROM knky k WHERE k.iUserCd = v.iUserCd);
