-- Company-management codes are 32-bit: the company list is rebuilt with the
-- wider range (the check of a column cannot be changed in place on SQLite).

CREATE TABLE KshKnr_w (
    iKshKnrCd            INTEGER      NOT NULL PRIMARY KEY CHECK (iKshKnrCd BETWEEN 0 AND 2147483647), -- 会社管理コード
    cDataNm              VARCHAR(60)  NOT NULL DEFAULT '',  -- データ名
    cDbNm                VARCHAR(128) NOT NULL,             -- データベース名
    cFldNm               VARCHAR(255) NOT NULL DEFAULT '',  -- フォルダー名 ('' = the data folder)
    dLstBackUpDay        TIMESTAMP,                         -- 最終バックアップ日時
    dLstAutoBackUpDay    TIMESTAMP,                         -- 最終自動バックアップ日時
    cLstAutoBackUpSaki   VARCHAR(255) NOT NULL DEFAULT '',  -- 最終自動バックアップ先
    iShyChuKb            SMALLINT     NOT NULL DEFAULT 0,   -- 使用中 (1 = in use by a backup)
    cShyChuUserNm        VARCHAR(60)  NOT NULL DEFAULT '',  -- 使用中のユーザー名
    cShyChuSyoriNm       VARCHAR(60)  NOT NULL DEFAULT '',  -- 使用中の処理名 ("終了処理", "バックアップ")
    cBikou               VARCHAR(60)  NOT NULL DEFAULT '',  -- 備考
    iLstBkupShhnKns      INTEGER      NOT NULL DEFAULT 0,   -- 最終バックアップ時 商品件数
    iLstBkupTkskKns      INTEGER      NOT NULL DEFAULT 0,   -- 得意先件数
    iLstBkupHssskKns     INTEGER      NOT NULL DEFAULT 0,   -- 発送先件数
    iLstBkupShrskKns     INTEGER      NOT NULL DEFAULT 0,   -- 仕入先件数
    iLstBkupMtsmrKns     INTEGER      NOT NULL DEFAULT 0,   -- 見積件数
    iLstBkupJchKns       INTEGER      NOT NULL DEFAULT 0,   -- 受注件数
    iLstBkupUrgKns       INTEGER      NOT NULL DEFAULT 0,   -- 売上件数
    iLstBkupNyknKns      INTEGER      NOT NULL DEFAULT 0,   -- 入金件数
    iLstBkupHtchKns      INTEGER      NOT NULL DEFAULT 0,   -- 発注件数
    iLstBkupShirKns      INTEGER      NOT NULL DEFAULT 0,   -- 仕入件数
    iLstBkupShharKns     INTEGER      NOT NULL DEFAULT 0,   -- 支払件数
    iLstBkupZaikoFrkKns  INTEGER      NOT NULL DEFAULT 0,   -- 在庫振替件数
    iLstBkupKmttKns      INTEGER      NOT NULL DEFAULT 0,   -- 組立件数
    cLstBkupSrvrPass     VARCHAR(255) NOT NULL DEFAULT ''   -- 最終バックアップ時（サーバー機上パス）
);

INSERT INTO KshKnr_w (iKshKnrCd, cDataNm, cDbNm, cFldNm, dLstBackUpDay, dLstAutoBackUpDay, cLstAutoBackUpSaki, iShyChuKb, cShyChuUserNm, cShyChuSyoriNm, cBikou, iLstBkupShhnKns, iLstBkupTkskKns, iLstBkupHssskKns, iLstBkupShrskKns, iLstBkupMtsmrKns, iLstBkupJchKns, iLstBkupUrgKns, iLstBkupNyknKns, iLstBkupHtchKns, iLstBkupShirKns, iLstBkupShharKns, iLstBkupZaikoFrkKns, iLstBkupKmttKns, cLstBkupSrvrPass)
SELECT iKshKnrCd, cDataNm, cDbNm, cFldNm, dLstBackUpDay, dLstAutoBackUpDay, cLstAutoBackUpSaki, iShyChuKb, cShyChuUserNm, cShyChuSyoriNm, cBikou, iLstBkupShhnKns, iLstBkupTkskKns, iLstBkupHssskKns, iLstBkupShrskKns, iLstBkupMtsmrKns, iLstBkupJchKns, iLstBkupUrgKns, iLstBkupNyknKns, iLstBkupHtchKns, iLstBkupShirKns, iLstBkupShharKns, iLstBkupZaikoFrkKns, iLstBkupKmttKns, cLstBkupSrvrPass FROM KshKnr;
DROP TABLE KshKnr;
ALTER TABLE KshKnr_w RENAME TO KshKnr;
CREATE UNIQUE INDEX ux_KshKnr_cDbNm ON KshKnr (cDbNm);
