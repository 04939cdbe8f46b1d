-- Management database: the company list, the running functions of every
-- program on the data, the message texts and the data version.
--
-- Portable subset of SQLite and PostgreSQL: plain unquoted identifiers,
-- INTEGER, SMALLINT, NUMERIC(19,4), VARCHAR(n), TIMESTAMP, BLOB.
-- Lengths are CP932 byte limits, checked by the writer. Texts are stored
-- without padding blanks. Date-times are stored as "yyyy-mm-dd hh:mm:ss.zzz".
--
-- Decisions:
--   KshKnr column order is the order of the company-management record
--   (row = record). iKshKnrCd is 32-bit (widened by a later step).
--   The in-use columns (7th to 9th) are named iShyChuKb, cShyChuUserNm and
--   cShyChuSyoriNm. cLstBkupSrvrPass holds a path, not a password.
--   RyshShrJky lives here, with the company database name cDbNm, so that
--   two programs working on the same company see each other. cDbNm '' marks
--   an entry of a program running in maintenance mode (no company).
--   iSyoriStartDay is a date-time despite its i prefix.
--   JshInfo here holds only the data version, one row.

CREATE TABLE KshKnr (
    iKshKnrCd            INTEGER      NOT NULL PRIMARY KEY CHECK (iKshKnrCd BETWEEN 0 AND 255), -- 会社管理コード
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
CREATE UNIQUE INDEX ux_KshKnr_cDbNm ON KshKnr (cDbNm);

-- Running functions (exclusive control, user status). One row per running
-- function of a program, removed when the function ends. iPrcsID and
-- cTmnlNm let a program recognise the entries of a program that died.
CREATE TABLE RyshShrJky (
    cDbNm                VARCHAR(128) NOT NULL DEFAULT '',  -- company database ('' = maintenance mode)
    iUserCd              INTEGER      NOT NULL,             -- ユーザーコード
    cSyoriCd             VARCHAR(30)  NOT NULL,             -- 処理コード ("0010" = the program itself)
    iSyoriStartDay       TIMESTAMP    NOT NULL,             -- 処理開始日時
    cTmnlNm              VARCHAR(64)  NOT NULL DEFAULT '',  -- 端末名 (host name)
    iPrcsID              INTEGER      NOT NULL DEFAULT 0    -- プロセスID
);
CREATE INDEX ix_RyshShrJky_db_syori ON RyshShrJky (cDbNm, cSyoriCd);
CREATE INDEX ix_RyshShrJky_db_user ON RyshShrJky (cDbNm, iUserCd);

-- Message texts by message code (read by the data conversion for its error log).
CREATE TABLE MsgMst (
    cMsgCd               VARCHAR(64)  NOT NULL PRIMARY KEY, -- メッセージコード
    cMsg                 VARCHAR(1024) NOT NULL DEFAULT ''  -- メッセージ
);

-- Data version of the installation, one row.
CREATE TABLE JshInfo (
    iJshInfoCd           INTEGER      NOT NULL DEFAULT 1 PRIMARY KEY CHECK (iJshInfoCd = 1),
    cDataVer             VARCHAR(10)  NOT NULL DEFAULT ''   -- データバージョン
);
