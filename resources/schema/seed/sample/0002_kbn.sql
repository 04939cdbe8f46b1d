-- Master classifications of the sample company.
INSERT INTO MstKbn (iMstKbnEDPNo, iKmkCd, cMstKbnCd, cInitMstKbnCd, cMstKbnNm, cSkinKana, cSkinKey) VALUES
    (1,  2032, '0001', '1', '店頭販売', 'テントウ', 'ﾃﾝﾄｳ'),
    (2,  2032, '0002', '2', '外商', 'ガイショウ', 'ｶﾞｲｼｮ'),
    (3,  2032, '0003', '3', '通信販売', 'ツウシン', 'ﾂｳｼﾝ'),
    (4,  1056, '0001', '1', '東京地区', 'トウキョウ', 'ﾄｳｷｮ'),
    (5,  1056, '0002', '2', '関西地区', 'カンサイ', 'ｶﾝｻｲ'),
    (6,  1057, '0001', '1', '製造業', 'セイゾウ', 'ｾｲｿﾞ'),
    (7,  1057, '0002', '2', '小売業', 'コウリ', 'ｺｳﾘ'),
    (8,  1057, '0003', '3', 'サービス業', 'サービス', 'ｻｰﾋﾞ'),
    (9,  1022, '0001', '1', '文具', 'ブング', 'ﾌﾞﾝｸﾞ'),
    (10, 1022, '0002', '2', '事務機器', 'ジムキキ', 'ｼﾞﾑｷ'),
    (11, 1022, '0003', '3', '食品', 'ショクヒン', 'ｼｮｸﾋ'),
    (12, 1023, '0001', '1', '自社仕入', 'ジシャ', 'ｼﾞｼｬ'),
    (13, 1023, '0002', '2', '取寄せ', 'トリヨセ', 'ﾄﾘﾖｾ');

-- Closing groups: 0 = ad hoc, 1..31 = closing day of the month.
INSERT INTO TkskShmGrp (iTkskShmCd, cTkskShmGrpNm) VALUES
    (0,  '随時請求'),
    (20, '20日締め'),
    (31, '末日締め');

INSERT INTO ShirskShmGrp (iShirskShmCd, cShirskShmGrpNm) VALUES
    (0,  '随時支払'),
    (31, '末日締め');
