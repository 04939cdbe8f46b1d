-- Stock transfers written through their business object: what the transfer
-- slips of the older version carry beyond the base columns, and the items
-- and classifications of the transfer slip.
ALTER TABLE ZaikoFrkDnpy ADD COLUMN iZaikoFrkNInt1 INTEGER NOT NULL DEFAULT 0;
ALTER TABLE ZaikoFrkDnpyMs ADD COLUMN cBikou2 VARCHAR(104) NOT NULL DEFAULT '';

INSERT INTO Kmk (iKmkCd, cKmkNm, cKmkRNm, cKmkPrtNm, iKetaSu, iDecKetaSu, iKmkKb, iHyj) VALUES
    (26001, '振替伝票番号', '振替伝票番号', '振替伝票番号', 13, 0, 0, 1),
    (26002, '振替日付', '振替日付', '振替日付', 8, 0, 0, 1),
    (26003, '振替区分', '振替区分', '振替区分', 1, 0, 0, 1),
    (26010, '振替明細区分', '振替明細区分', '振替明細区分', 2, 0, 0, 1),
    (26052, '行番号', '行番号', '行番号', 2, 0, 0, 1);

-- 26003: 1 between the own warehouses, 2 goods kept at a customer, 3 at a supplier.
-- 26010: 1 a product moved, 10 a text line.
INSERT INTO KoteiKbn (iKmkCd, iKoteiKbnCd, cKoteiKbnNm, cKoteiKbnRNm, iSgyCd) VALUES
    (26003, 1, '倉庫間', '倉庫間振替', 1),
    (26003, 2, '得意先', '得意先預け', 2),
    (26003, 3, '仕入先', '仕入先預け', 3),
    (26010, 1, '振替', '商品振替', 1),
    (26010, 10, '記事', '記事', 10);
