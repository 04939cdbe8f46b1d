-- The sample company of a fresh installation and the data version.

INSERT INTO KshKnr (iKshKnrCd, cDataNm, cDbNm, cFldNm, cBikou)
VALUES (1, '株式会社サンプル商事', 'FDK_SAMPLE01', '', 'サンプルデータ');

INSERT INTO JshInfo (iJshInfoCd, cDataVer) VALUES (1, '1');
