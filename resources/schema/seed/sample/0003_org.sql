-- Departments, staff and warehouses of the sample company.

INSERT INTO Bmn (iBmnEDPNo, cBmnCd, cBmnNm, cBmnRNm, cSkinKana, cSkinKey) VALUES
    (1, '1000', '営業部', '営業', 'エイギョウ', 'ｴｲｷﾞｮ'),
    (2, '1010', '営業一課', '営一', 'エイギョウイッカ', 'ｴｲｲﾂ'),
    (3, '1020', '営業二課', '営二', 'エイギョウニカ', 'ｴｲﾆｶ'),
    (4, '2000', '管理部', '管理', 'カンリ', 'ｶﾝﾘ');

INSERT INTO Tntsh (iJshTntshEDPNo, cJshTntshCd, cTntshNm, cSkinKana, cSkinKey, iBmnEDPNo) VALUES
    (1, '0001', '山田 太郎', 'ヤマダ タロウ', 'ﾔﾏﾀﾞ', 2),
    (2, '0002', '佐藤 花子', 'サトウ ハナコ', 'ｻﾄｳ', 3),
    (3, '0003', '鈴木 一郎', 'スズキ イチロウ', 'ｽｽﾞｷ', 4);

INSERT INTO Souko (iSoukoEDPNo, cSoukoCd, cSoukoNm, cSoukoRNm) VALUES
    (1, '001', '本社倉庫', '本社'),
    (2, '002', '大阪倉庫', '大阪');
