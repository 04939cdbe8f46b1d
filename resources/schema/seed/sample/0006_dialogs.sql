-- Pack-size and quantity formulas of the sample company, a product sold by
-- area (product 16: quantity = width × length in m²) and a product packed by
-- boxes (product 17: pack size = rows × columns), and a preset sales slip.

INSERT INTO IriSuKsnshk (iKsnshkCd, iKsnshkKb, cKsnshkNm, cKsnshk, cKsnAtaiNm1, cKsnAtaiNm2, cKsnAtaiNm3,
    iKsnDecKetaSu, iKsnHsShr) VALUES
    (1, 2, '面積（幅×長さ）', 'A*B', '幅(m)', '長さ(m)', '', 2, 3),
    (2, 1, '箱入数（列×段）', 'A*B', '列', '段', '', 0, 1),
    (3, 2, '面積×枚数', 'A*B*C', '幅(m)', '長さ(m)', '枚数', 2, 3);

INSERT INTO Shhn (
    iShhnEDPNo, cShhnCd, cShhnNm, cShhnRNm, cSkinKana, cSkinKey, cTni,
    iShhnShbts, iShhnKb1, iShhnKb2, iHnbjTaxKb, iShirjTaxKb, iTaxRateKbCd,
    iHnbIriSu, iShirIrisu, iKsnshkCd, iZaikoKnrUm, iSryDecKetaSu,
    mHyjnKouriTnk, mHnbTnk1, mHnbTnk2, mZkmHnbTnk1, mZkmHnbTnk2, mShirTnk, mGnkTnk, iSoukoEDPNo)
VALUES
    (16, 'D0002', 'カーペット（切売）', 'カーペット', 'カーペット', 'ｶｰﾍﾟ', 'm2',
     1, 10, 12, 1, 1, 0, 0, 0, 1, 0, 2, 3000, 2500, 2300, 2750, 2530, 1200, 1200, 1),
    (17, 'C0003', '菓子詰め合わせ（箱）', '菓子詰合せ', 'カシ', 'ｶｼ', '箱',
     1, 11, 13, 1, 1, 0, 0, 0, 2, 1, 0, 1200, 980, 950, 1058, 1026, 600, 600, 1);

INSERT INTO TkskbtsShhnTnk (iTkskEDPNo, iShhnEDPNo, mUrn, mKkrts) VALUES
    (1, 16, 2400, 0);
