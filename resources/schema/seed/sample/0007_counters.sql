-- The internal-number counters at the last number of the sample rows.

UPDATE Saiban SET iLstNo = CASE iSaibanKb
    WHEN 121 THEN 8   -- Tksk
    WHEN 122 THEN 3   -- Hsssk
    WHEN 123 THEN 17  -- Shhn
    WHEN 124 THEN 3   -- Tntsh
    WHEN 125 THEN 2   -- Souko
    WHEN 126 THEN 13  -- MstKbn
    WHEN 127 THEN 4   -- Bmn
    WHEN 129 THEN 2   -- JshKouza
    WHEN 130 THEN 2   -- Bank
    WHEN 131 THEN 2   -- BankShtn
    ELSE iLstNo END;
