-- The sample company: its names and address, its banks and bank accounts.

UPDATE JshInfo SET cKshNm1Jo = '株式会社サンプル商事', cKshNm2Jo = 'サンプル商事', cKshNm2Ge = '営業部',
    cPostNo = '101-0047', cAddress1 = '東京都千代田区内神田1-2-3', cAddress2 = 'サンプルビル5F',
    cTelNo = '03-1234-5678', cFaxNo = '03-1234-5679', cDhyshNm = '見本 太郎'
WHERE iJshInfoCd = 1;

INSERT INTO Bank (iBankEDPNo, iBankCd, cBankNm, cBankNm2, cSkinKana, cSkinKey) VALUES
    (1, 9901, 'さくら銀行', '株式会社さくら銀行', 'サクラ', 'ｻｸﾗ'),
    (2, 9902, 'みなと信用金庫', 'みなと信用金庫', 'ミナト', 'ﾐﾅﾄ');

INSERT INTO BankShtn (iBankShtnEDPNo, iBankEDPNo, iBankShtnCd, cBankShtnNm, cBankShtnNm2, cSkinKana, cSkinKey) VALUES
    (1, 1, 101, '神田支店', '神田支店', 'カンダ', 'ｶﾝﾀﾞ'),
    (2, 2, 1, '本店営業部', '本店営業部', 'ホンテン', 'ﾎﾝﾃﾝ');

INSERT INTO JshKouza (iJshKouzaEDPNo, iJshKouzaCd, cKouzaNm, iBankShtnEDPNo, iKouzaShbts, cKouzaNo, cKouzaMeigi) VALUES
    (1, 1, 'さくら銀行 神田支店 普通', 1, 1, '1234567', 'ｶ)ｻﾝﾌﾟﾙｼﾖｳｼﾞ'),
    (2, 2, 'みなと信金 本店 当座', 2, 2, '7654321', 'ｶ)ｻﾝﾌﾟﾙｼﾖｳｼﾞ');
