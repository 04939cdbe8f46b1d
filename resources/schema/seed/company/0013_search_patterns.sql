-- Product search patterns: the product classes 1 to 3 are offered as
-- patterns of the product search (a pattern's classes are the MstKbn rows
-- of its item).
UPDATE Kmk SET iKmkKb = 20 WHERE iKmkCd IN (1022, 1023, 1024);
