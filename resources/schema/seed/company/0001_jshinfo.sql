-- The own company row of every new company: its settings, no names yet.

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
    1, '', '', '', '',
    '', '', '', '', '', '',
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
