-- The administrator of the sample company: user code 1, password "sample"
-- (libsodium crypto_pwhash_str, interactive limits), may print, may run every
-- function.

INSERT INTO Visitor (iUserCd, cUserNm, cName, iVisitorNInt1, cPassHash) VALUES
    (1, 'admin', '管理者', 0,
     '$argon2id$v=19$m=65536,t=2,p=1$NYLuiCsL9FRqC9lHPDM9Iw$MbTk/6QWRhML3Q4xoH8rUxxMevRcS7wELbn3EZfAyOs');

INSERT INTO UserUseSyori (cSyoriCd, iUserCd, iAuthority)
SELECT cSyoriCd, 1, 1 FROM SyoriMst;
