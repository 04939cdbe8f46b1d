-- Own company of the sample data, its banks and bank accounts.

INSERT INTO JshInfo (
    iJshInfoCd, cKshNm1Jo, cKshNm1Ge, cKshNm2Jo, cKshNm2Ge,
    cPostNo, cAddress1, cAddress2, cTelNo, cFaxNo, cDhyshNm,
    iKaishaKbn, iShmDay, iDayHyjKb, iWarekiFlg,
    iHnbHsSyr, iTnkHsShr, iSryHsShr, iTaxHsShr, iTnkZeroDecKb, iSryZeroDecKb,
    iHnbTaxKsnHsShr, iShrTaxKsnHsShr, iMainHnbKeitai, iMainShirKeitai,
    iHnbKnrUm, iShirKnrUm, iItkHnbUm, iTaxHskCd,
    iBmnKaisouSu, iBmnHyjKb, iDMenuTab1, iDMenuTab2, iDMenuTab3,
    iTitleKmkUm1, iTitleKmkUm2, iTitleKmkUm3,
    iDnpyNoSaiShyKb, iKznDnpyNoKb, iNyknKkninKb, iKshkmKb, iSubTtlKb, iSubTtlKb1Um,
    iHkkKbn, iDnpyKbn, iHssZumiMarkKb,
    iJshInfoNInt1, iJshInfoNInt2, iJshInfoNInt3, iJshInfoNInt4, iJshInfoNInt5, iJshInfoNInt6,
    cJshInfoNChr1, cJshInfoNChr2, cJshInfoNChr3, cJshInfoNChr4, cJshInfoNChr5,
    cJshInfoNChr6, cJshInfoNChr7, cJshInfoNChr8, mJshInfoNMny1, mJshInfoNMny2)
VALUES (
    1, '株式会社サンプル商事', '', 'サンプル商事', '営業部',
    '101-0047', '東京都千代田区内神田1-2-3', 'サンプルビル5F', '03-1234-5678', '03-1234-5679', '見本 太郎',
    1, 31, 2, 0,
    1, 3, 3, 1, 1, 1,
    2, 2, 3, 3,
    1, 0, 0, 0,
    2, 1, 1, 1, 0,
    1, 1, 1,
    0, 1, 0, 0, 0, 1,
    1, 2, 1,
    0, 2, 0, 0, 1, 1048576,
    '', '', '', '', '',
    '', '', '01', 50000, 0);

INSERT INTO Bank (iBankEDPNo, iBankCd, cBankNm, cBankNm2, cSkinKana, cSkinKey) VALUES
    (1, 9901, 'さくら銀行', '株式会社さくら銀行', 'サクラ', 'ｻｸﾗ'),
    (2, 9902, 'みなと信用金庫', 'みなと信用金庫', 'ミナト', 'ﾐﾅﾄ');

INSERT INTO BankShtn (iBankShtnEDPNo, iBankEDPNo, iBankShtnCd, cBankShtnNm, cBankShtnNm2, cSkinKana, cSkinKey) VALUES
    (1, 1, 101, '神田支店', '神田支店', 'カンダ', 'ｶﾝﾀﾞ'),
    (2, 2, 1, '本店営業部', '本店営業部', 'ホンテン', 'ﾎﾝﾃﾝ');

INSERT INTO JshKouza (iJshKouzaEDPNo, iJshKouzaCd, cKouzaNm, iBankShtnEDPNo, iKouzaShbts, cKouzaNo, cKouzaMeigi) VALUES
    (1, 1, 'さくら銀行 神田支店 普通', 1, 1, '1234567', 'ｶ)ｻﾝﾌﾟﾙｼﾖｳｼﾞ'),
    (2, 2, 'みなと信金 本店 当座', 2, 2, '7654321', 'ｶ)ｻﾝﾌﾟﾙｼﾖｳｼﾞ');
