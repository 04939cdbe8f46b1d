-- Company database: masters, slips, billing, stock, menus, users, print
-- conditions, journal settings and the small stores of the managers.
--
-- Portable subset of SQLite and PostgreSQL: plain unquoted identifiers,
-- INTEGER, SMALLINT, NUMERIC(19,4), VARCHAR(n), TIMESTAMP, BLOB (PostgreSQL:
-- a domain BLOB over BYTEA). Lengths are CP932 byte limits, checked by the
-- writer. Texts are stored without padding blanks (codes compare as stored).
-- Dates of business are INTEGER yyyymmdd, 0 = no date. Date-times are
-- TIMESTAMP, stored as "yyyy-mm-dd hh:mm:ss.zzz". Amounts, quantities, prices
-- and rates are NUMERIC(19,4). Internal numbers (EDP numbers) are given out
-- by the counters in Saiban, never by the engine.
--
-- Decisions (one per doubt):
--   Tax.mTaxRate is the rate in percent (8 = 8 %). Readers that want a
--     fraction divide by 100. iTaxRateKaiseiShryDay 0 = open end (readers that
--     test IS NULL test = 0). iTaxRateKbCd is unique over all groups. Two
--     classes valid on one day (10 % and the reduced 8 %): order by
--     iTaxRateKbCd last, the standard class has the lower code.
--   KoteiKbn has both the stored value iKoteiKbnCd and the work code iSgyCd.
--     Every class seeded here stores its work code (value = work code), so
--     slip-line kind columns can be compared with work codes directly and a
--     reader that looks names up by iSgyCd finds the same rows.
--   MstKbn has both cMstKbnCd (the code as shown) and cInitMstKbnCd (the code
--     of the older product version, key of the data conversion).
--   JshInfo.iJshInfoNInt6 (barcode module) = width in hundredths of a mm in
--     the high 16 bits, adjustment (0/1/2) in the low 16 bits.
--   UrgDnpy.iUrgDnpyKb holds the transaction kind, item 20003 (1 現金, 2 掛売).
--     KoteiKbn rows of item 20004 carry the same codes with work code 2 for
--     the billed kind, so a billing filter written with item 20004 selects
--     the same slips. Header item 20004 itself is stored in iUrgKb.
--   Slip numbers are not unique (a company may reuse numbers): plain indexes,
--     navigation breaks ties with the EDP number.
--   Mtsmr.iMtsmrDay is nullable: NULL = an estimate without date. Every other
--     slip date is NOT NULL, 0 = none.
--   Tksk.iTkskShmCd is NOT NULL, 0 = no closing group (ad-hoc billing).
--     Readers that test IS NULL test = 0.
--   Visitor (users) lives here, read on the company connection, with the
--     login's salted hash in cPassHash. RyshShrJky lives in the management db.
--   JshInfo here is the own-company row, one row, enforced by iJshInfoCd.
--   The shipped-mark setting JshInfo.iHssZumiMarkKb: 1 = slips may be marked
--     shipped (choice shown), 2 = no marking (choice hidden).
--   The "amount rounding" of the own-company record is JshInfo.iHnbHsSyr.
--   Estimate item 18016 (納入場所) is the ship-to name Mtsmr.cHssskNm.
--   Spelling variants: cHssskTntshNm (also written cHssskTntShNm, the same
--     column since identifiers ignore case). KKmk.iHjKmkCd versus
--     SwkStt/KmkTaio iDRHjyKmkCd, iCRHjyKmkCd, iHjyKmkCd: different tables,
--     each spelled as its readers spell it. The report group relation
--     "[RptGroup-RptClass]" is RptGroupRptClass (no quoted identifiers).
--     The personal backup settings table is knky.
--   iLstUpdU is INTEGER everywhere (user codes are 16-bit, a byte would cut them).
--   PrintJkn and KnskJkn keep their condition block in bJknData and its
--     format text in cJknVer.
--   User function settings are stored per (user, settings number, slot),
--     so windows with different slot layouts do not collide.
--   Decimal places per user and item: UserKmk, falling back to Kmk.iDecKetaSu.
--   Product classes 1 to 3 are the MstKbn items 1022, 1023, 1024, customer
--     classes 1056 to 1058, supplier classes 1068 to 1070.
--   Slip header and line columns follow the item buffers of the business
--     objects. The comment of each column gives its item code. Items whose
--     meaning only the business object knows are kept as texts (...Tsk01 on).
--   An order line's 2014 (mJchZanSry) is the open quantity, 19053
--     (mUrgZumiSry) the quantity already carried to sales.

-- =====================================================================
-- Own company
-- =====================================================================

CREATE TABLE JshInfo (
    iJshInfoCd           INTEGER      NOT NULL DEFAULT 1 PRIMARY KEY CHECK (iJshInfoCd = 1),
    cKshNm1Jo            VARCHAR(40)  NOT NULL DEFAULT '',  -- 自社名称1 (上段)
    cKshNm1Ge            VARCHAR(20)  NOT NULL DEFAULT '',  -- 自社名称1 (下段)
    cKshNm2Jo            VARCHAR(40)  NOT NULL DEFAULT '',  -- 自社名称2 (上段)
    cKshNm2Ge            VARCHAR(20)  NOT NULL DEFAULT '',  -- 自社名称2 (下段)
    cPostNo              VARCHAR(8)   NOT NULL DEFAULT '',  -- 郵便番号
    cAddress1            VARCHAR(40)  NOT NULL DEFAULT '',  -- 住所1
    cAddress2            VARCHAR(40)  NOT NULL DEFAULT '',  -- 住所2
    cTelNo               VARCHAR(16)  NOT NULL DEFAULT '',  -- 電話番号
    cFaxNo               VARCHAR(16)  NOT NULL DEFAULT '',  -- FAX番号
    cDhyshNm             VARCHAR(30)  NOT NULL DEFAULT '',  -- 代表者名
    iKaishaKbn           SMALLINT     NOT NULL DEFAULT 0,   -- 会社区分 (0 = 個人: default department 10000)
    iShmDay              SMALLINT     NOT NULL DEFAULT 31,  -- 自社締日 (0,5,10,15,20,25,31)
    iDayHyjKb            SMALLINT     NOT NULL DEFAULT 2,   -- 日付表示 (1 和暦, 2 西暦)
    iWarekiFlg           SMALLINT     NOT NULL DEFAULT 0,   -- 和暦日付 (1 = era dates)
    iHnbHsSyr            SMALLINT     NOT NULL DEFAULT 1,   -- 金額端数処理 (1 切捨, 2 切上, 3 四捨五入)
    iTnkHsShr            SMALLINT     NOT NULL DEFAULT 1,   -- 単価端数処理 (1 切捨, 2 切上, 3 四捨五入)
    iSryHsShr            SMALLINT     NOT NULL DEFAULT 1,   -- 数量端数処理 (1 切捨, 2 切上, 3 四捨五入)
    iTaxHsShr            SMALLINT     NOT NULL DEFAULT 1,   -- 消費税端数処理 (1 切捨, 2 切上, 3 四捨五入)
    iTnkZeroDecKb        SMALLINT     NOT NULL DEFAULT 0,   -- 単価の小数部が0なら印刷しない
    iSryZeroDecKb        SMALLINT     NOT NULL DEFAULT 0,   -- 数量の小数部が0なら印刷しない
    iHnbTaxKsnHsShr      SMALLINT     NOT NULL DEFAULT 2,   -- 売上税計算 (1 明細, 2 伝票, 3 請求)
    iShrTaxKsnHsShr      SMALLINT     NOT NULL DEFAULT 2,   -- 仕入税計算 (1 明細, 2 伝票, 3 支払)
    iMainHnbKeitai       SMALLINT     NOT NULL DEFAULT 3,   -- 販売形態 (1 現金のみ, 2 掛のみ, 3 両方)
    iMainShirKeitai      SMALLINT     NOT NULL DEFAULT 3,   -- 仕入形態 (1 現金のみ, 2 掛のみ, 3 両方)
    iHnbKnrUm            SMALLINT     NOT NULL DEFAULT 1,   -- 販売管理を使う
    iShirKnrUm           SMALLINT     NOT NULL DEFAULT 0,   -- 仕入管理を使う
    iItkHnbUm            SMALLINT     NOT NULL DEFAULT 0,   -- 委託販売を使う
    iTaxHskCd            INTEGER      NOT NULL DEFAULT 0,   -- 会計ソフトの税方式 (sales digit = /1000, purchase digit = mod 100 / 10)
    iBmnKaisouSu         SMALLINT     NOT NULL DEFAULT 1,   -- 部門階層数 (1, 2)
    iBmnHyjKb            SMALLINT     NOT NULL DEFAULT 1,   -- 部門の印刷 (0 なし, 1 部門名, 2 上位部門名+部門名)
    iDMenuTab1           SMALLINT     NOT NULL DEFAULT 1,   -- ダイレクトメニュー タブ1を使う
    iDMenuTab2           SMALLINT     NOT NULL DEFAULT 0,   -- タブ2を使う
    iDMenuTab3           SMALLINT     NOT NULL DEFAULT 0,   -- タブ3を使う
    iTitleKmkUm1         SMALLINT     NOT NULL DEFAULT 0,   -- レイアウト3で隠す項目1を使う
    iTitleKmkUm2         SMALLINT     NOT NULL DEFAULT 0,   -- 同 項目2
    iTitleKmkUm3         SMALLINT     NOT NULL DEFAULT 0,   -- 同 項目3
    iDnpyNoSaiShyKb      SMALLINT     NOT NULL DEFAULT 0,   -- 伝票番号の重複を許す (1)
    iKznDnpyNoKb         SMALLINT     NOT NULL DEFAULT 0,   -- 既存の伝票番号を入力したとき選択画面を出す (1)
    iNyknKkninKb         SMALLINT     NOT NULL DEFAULT 0,   -- 入金登録の確認をする (1)
    iKshkmKb             SMALLINT     NOT NULL DEFAULT 0,   -- 入金時に消込をする (1)
    iSubTtlKb            SMALLINT     NOT NULL DEFAULT 0,   -- 請求書の小計 (1 = 初期値を得意先小計)
    iSubTtlKb1Um         SMALLINT     NOT NULL DEFAULT 1,   -- 請求書の得意先小計を使える (1)
    iHkkKbn              SMALLINT     NOT NULL DEFAULT 1,   -- 一括発行の開始区分 (1 固定, 2 区分2で開始)
    iDnpyKbn             SMALLINT     NOT NULL DEFAULT 2,   -- 既定の取引区分 (1, 3 = 現金, other = 掛売)
    iHssZumiMarkKb       SMALLINT     NOT NULL DEFAULT 1,   -- 発送済マーク (1 マークする, 2 マークしない)
    iJshInfoNInt1        INTEGER      NOT NULL DEFAULT 0,   -- 予備
    iJshInfoNInt2        INTEGER      NOT NULL DEFAULT 0,   -- 起動時確認 (0 = A010 once, 1 = B010, other = none)
    iJshInfoNInt3        INTEGER      NOT NULL DEFAULT 0,   -- 予備
    iJshInfoNInt4        INTEGER      NOT NULL DEFAULT 0,   -- 予備
    iJshInfoNInt5        INTEGER      NOT NULL DEFAULT 0,   -- 在庫を倉庫別に表示する (1)
    iJshInfoNInt6        INTEGER      NOT NULL DEFAULT 0,   -- バーコード: width (1/100 mm) << 16 | adjustment
    cJshInfoNChr1        VARCHAR(5)   NOT NULL DEFAULT '',  -- 郵便振替 収納企業コード (OCR)
    cJshInfoNChr2        VARCHAR(5)   NOT NULL DEFAULT '',  -- 会社識別コード
    cJshInfoNChr3        VARCHAR(10)  NOT NULL DEFAULT '',  -- 印刷パスワード
    cJshInfoNChr4        VARCHAR(40)  NOT NULL DEFAULT '',  -- プリンターメーカー名
    cJshInfoNChr5        VARCHAR(40)  NOT NULL DEFAULT '',  -- プリンター機種名
    cJshInfoNChr6        VARCHAR(10)  NOT NULL DEFAULT '',  -- 印刷パスワードEAN128
    cJshInfoNChr7        VARCHAR(46)  NOT NULL DEFAULT '',  -- 解像度(20) + 給紙方向(6) + トナー濃度(20)
    cJshInfoNChr8        VARCHAR(2)   NOT NULL DEFAULT '',  -- データID "01".."99" (unique over the companies, checked by the program)
    mJshInfoNMny1        NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 印紙基準金額 (0 = 31500)
    mJshInfoNMny2        NUMERIC(19,4) NOT NULL DEFAULT 0   -- 予備
);

-- Own bank accounts.
CREATE TABLE JshKouza (
    iJshKouzaEDPNo       INTEGER      NOT NULL PRIMARY KEY, -- 自社口座EDPNo
    iJshKouzaCd          INTEGER      NOT NULL,             -- 口座コード (1, 2 ...)
    cKouzaNm             VARCHAR(30)  NOT NULL DEFAULT '',  -- 口座名称
    iBankShtnEDPNo       INTEGER      NOT NULL DEFAULT 0,   -- 銀行支店 (BankShtn)
    iKouzaShbts          SMALLINT     NOT NULL DEFAULT 1,   -- 預金種目 (1 普通, 2 当座)
    cKouzaNo             VARCHAR(11)  NOT NULL DEFAULT '',  -- 口座番号
    cKouzaMeigi          VARCHAR(60)  NOT NULL DEFAULT ''   -- 口座名義 (カナ)
);
CREATE UNIQUE INDEX ux_JshKouza_cd ON JshKouza (iJshKouzaCd);

CREATE TABLE Bank (
    iBankEDPNo           INTEGER      NOT NULL PRIMARY KEY,
    iBankCd              INTEGER      NOT NULL,             -- 銀行コード
    cBankNm              VARCHAR(20)  NOT NULL DEFAULT '',  -- 銀行名
    cBankNm2             VARCHAR(60)  NOT NULL DEFAULT '',  -- 銀行名 (第二名称)
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',  -- 索引カナ
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT ''   -- 索引キー
);
CREATE UNIQUE INDEX ux_Bank_cd ON Bank (iBankCd);

CREATE TABLE BankShtn (
    iBankShtnEDPNo       INTEGER      NOT NULL PRIMARY KEY,
    iBankEDPNo           INTEGER      NOT NULL,             -- 銀行
    iBankShtnCd          INTEGER      NOT NULL,             -- 支店コード
    cBankShtnNm          VARCHAR(20)  NOT NULL DEFAULT '',  -- 支店名
    cBankShtnNm2         VARCHAR(28)  NOT NULL DEFAULT '',  -- 支店名 (第二名称)
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX ux_BankShtn_cd ON BankShtn (iBankEDPNo, iBankShtnCd);

-- =====================================================================
-- Dictionary: items, fixed and master classifications, ranges, remarks
-- =====================================================================

-- Item master: item code -> name, digits and decimals. For a text item
-- iKetaSu is its byte limit.
CREATE TABLE Kmk (
    iKmkCd               INTEGER      NOT NULL PRIMARY KEY, -- 項目コード
    cKmkNm               VARCHAR(60)  NOT NULL DEFAULT '',  -- 項目名
    cKmkRNm              VARCHAR(60)  NOT NULL DEFAULT '',  -- 略称
    cKmkPrtNm            VARCHAR(60)  NOT NULL DEFAULT '',  -- 印刷名
    iKetaSu              INTEGER      NOT NULL DEFAULT 0,   -- 整数桁数 (text: bytes)
    iDecKetaSu           INTEGER      NOT NULL DEFAULT 0,   -- 小数桁数 (0..4)
    iKmkKb               INTEGER      NOT NULL DEFAULT 0,   -- 項目区分 (20 = 商品検索パターン)
    iHyj                 SMALLINT     NOT NULL DEFAULT 1,   -- 表示 (1 = used)
    iUseFlg              SMALLINT     NOT NULL DEFAULT 1,   -- 使用 (data conversion, first setting)
    iKmkNInt1            INTEGER      NOT NULL DEFAULT 0,   -- 設定 (data conversion member 4)
    iKmkNInt2            INTEGER      NOT NULL DEFAULT 0,   -- 設定 (member 5)
    iKmkNInt3            INTEGER      NOT NULL DEFAULT 0,   -- 設定 (member 8)
    iKmkNInt4            INTEGER      NOT NULL DEFAULT 0,   -- 設定 (member 11)
    iKmkNInt5            INTEGER      NOT NULL DEFAULT 0    -- 設定 (member 12)
);
CREATE INDEX ix_Kmk_kb ON Kmk (iKmkKb, iHyj, iKmkCd);

-- Decimal places of an item for one user (missing row: Kmk.iDecKetaSu).
CREATE TABLE UserKmk (
    iUserCd              INTEGER      NOT NULL,
    iKmkCd               INTEGER      NOT NULL,
    iDecKetaSu           INTEGER      NOT NULL DEFAULT 0,
    PRIMARY KEY (iUserCd, iKmkCd)
);

-- Fixed classifications: item code + stored value -> name and work code.
CREATE TABLE KoteiKbn (
    iKmkCd               INTEGER      NOT NULL,             -- 分類の項目コード
    iKoteiKbnCd          INTEGER      NOT NULL,             -- 値
    cKoteiKbnNm          VARCHAR(66)  NOT NULL DEFAULT '',  -- 名称
    cKoteiKbnRNm         VARCHAR(66)  NOT NULL DEFAULT '',  -- 第二名称 (message text)
    iSgyCd               SMALLINT     NOT NULL DEFAULT 0,   -- 作業コード (work code)
    iUseFlg              SMALLINT     NOT NULL DEFAULT 1,   -- 使用 (1)
    PRIMARY KEY (iKmkCd, iKoteiKbnCd)
);
CREATE INDEX ix_KoteiKbn_sgy ON KoteiKbn (iKmkCd, iSgyCd);

-- Master classifications kept by the user (slip classes, customer, supplier
-- and product classes ...).
CREATE TABLE MstKbn (
    iMstKbnEDPNo         INTEGER      NOT NULL PRIMARY KEY,
    iKmkCd               INTEGER      NOT NULL,             -- 分類の項目コード
    cMstKbnCd            VARCHAR(4)   NOT NULL,             -- 区分コード
    cInitMstKbnCd        VARCHAR(10)  NOT NULL DEFAULT '',  -- 旧版の区分コード
    cMstKbnNm            VARCHAR(30)  NOT NULL DEFAULT '',  -- 区分名
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',  -- 索引カナ
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT ''   -- 索引キー
);
CREATE UNIQUE INDEX ux_MstKbn_cd ON MstKbn (iKmkCd, cMstKbnCd);
CREATE INDEX ix_MstKbn_init ON MstKbn (iKmkCd, cInitMstKbnCd);

-- Allowed range of an item's value.
CREATE TABLE SntkKmk (
    iKmkCd               INTEGER      NOT NULL PRIMARY KEY,
    mHaniKgn             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 下限
    mHaniJgn             NUMERIC(19,4) NOT NULL DEFAULT 0   -- 上限
);

-- Fixed phrases (remarks) per item.
CREATE TABLE Tky (
    iKmkCd               INTEGER      NOT NULL,
    iTkyCd               INTEGER      NOT NULL,             -- 摘要コード
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKey             VARCHAR(26)  NOT NULL DEFAULT '',
    cTky                 VARCHAR(30)  NOT NULL DEFAULT '',  -- 摘要
    PRIMARY KEY (iKmkCd, iTkyCd)
);

-- Captions of screen controls changed by data.
CREATE TABLE AffairParam (
    cDispID              VARCHAR(30)  NOT NULL,
    iStateCd             INTEGER      NOT NULL DEFAULT 0,
    iCtrlPain            INTEGER      NOT NULL DEFAULT 0,
    iGroupCd             INTEGER      NOT NULL DEFAULT 0,
    iKmkCd               INTEGER      NOT NULL DEFAULT 0,
    cCtrlCaption         VARCHAR(40)  NOT NULL DEFAULT '',
    PRIMARY KEY (cDispID, iStateCd, iCtrlPain, iGroupCd, iKmkCd)
);

-- Postal code dictionary, several rows per code.
CREATE TABLE PostNo (
    cPostNo              VARCHAR(8)   NOT NULL,             -- "nnn-nnnn"
    iPostNoSeq           INTEGER      NOT NULL DEFAULT 0,
    cAddress1            VARCHAR(40)  NOT NULL DEFAULT '',
    cPostNoNChr1         VARCHAR(5)   NOT NULL DEFAULT '',
    cPostNoNChr2         VARCHAR(5)   NOT NULL DEFAULT '',
    cPostNoNChr3         VARCHAR(5)   NOT NULL DEFAULT '',
    cPostNoNChr4         VARCHAR(28)  NOT NULL DEFAULT '',
    PRIMARY KEY (cPostNo, iPostNoSeq)
);

-- =====================================================================
-- Tax
-- =====================================================================

CREATE TABLE Tax (
    iTaxRateKbCd         INTEGER      NOT NULL PRIMARY KEY, -- 税率区分
    iTaxGrpCd            INTEGER      NOT NULL DEFAULT 1,   -- 税グループ
    cTaxKbNm             VARCHAR(20)  NOT NULL DEFAULT '',  -- 名称
    iTaxRateKaiseiKshDay INTEGER      NOT NULL DEFAULT 0,   -- 適用開始日 yyyymmdd
    iTaxRateKaiseiShryDay INTEGER     NOT NULL DEFAULT 0,   -- 適用終了日 yyyymmdd, 0 = open end
    mTaxRate             NUMERIC(19,4) NOT NULL DEFAULT 0   -- 税率 in percent (8 = 8 %)
);
CREATE INDEX ix_Tax_grp_day ON Tax (iTaxGrpCd, iTaxRateKaiseiKshDay, iTaxRateKaiseiShryDay);

-- =====================================================================
-- Organisation: departments, staff, warehouses
-- =====================================================================

CREATE TABLE Bmn (
    iBmnEDPNo            INTEGER      NOT NULL PRIMARY KEY,
    cBmnCd               VARCHAR(5)   NOT NULL,             -- 部門コード (upper level = first 2 + "00")
    cBmnNm               VARCHAR(20)  NOT NULL DEFAULT '',  -- 部門名
    cBmnRNm              VARCHAR(10)  NOT NULL DEFAULT '',  -- 略称
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX ux_Bmn_cd ON Bmn (cBmnCd);

CREATE TABLE Tntsh (
    iJshTntshEDPNo       INTEGER      NOT NULL PRIMARY KEY,
    cJshTntshCd          VARCHAR(4)   NOT NULL,             -- 担当者コード
    cTntshNm             VARCHAR(20)  NOT NULL DEFAULT '',  -- 担当者名
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT '',
    iBmnEDPNo            INTEGER      NOT NULL DEFAULT 0    -- 部門 (0 = none)
);
CREATE UNIQUE INDEX ux_Tntsh_cd ON Tntsh (cJshTntshCd);

CREATE TABLE Souko (
    iSoukoEDPNo          INTEGER      NOT NULL PRIMARY KEY,
    cSoukoCd             VARCHAR(13)  NOT NULL,             -- 倉庫コード
    cSoukoNm             VARCHAR(40)  NOT NULL DEFAULT '',  -- 倉庫名
    cSoukoRNm            VARCHAR(20)  NOT NULL DEFAULT ''   -- 略称
);
CREATE UNIQUE INDEX ux_Souko_cd ON Souko (cSoukoCd);

-- =====================================================================
-- Customers, ship-to addresses, consumers, closing groups
-- =====================================================================

CREATE TABLE TkskShmGrp (
    iTkskShmCd           INTEGER      NOT NULL PRIMARY KEY, -- 締グループ (0 随時請求, 1..31 締日)
    cTkskShmGrpNm        VARCHAR(30)  NOT NULL DEFAULT ''
);

-- Customers, billing customers included.
CREATE TABLE Tksk (
    iTkskEDPNo           INTEGER      NOT NULL PRIMARY KEY, -- at most 6 digits (payment barcodes)
    cTkskCd              VARCHAR(13)  NOT NULL,             -- 得意先コード
    cInitTkskCd          VARCHAR(13)  NOT NULL DEFAULT '',  -- 旧版の得意先コード
    cTkskNm              VARCHAR(60)  NOT NULL DEFAULT '',  -- 得意先名
    cTkskRNm             VARCHAR(40)  NOT NULL DEFAULT '',  -- 略称
    cKanaNm              VARCHAR(30)  NOT NULL DEFAULT '',  -- フリガナ
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',  -- 索引カナ
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT '',  -- 索引キー
    cPostNo              VARCHAR(8)   NOT NULL DEFAULT '',
    cAddress1            VARCHAR(40)  NOT NULL DEFAULT '',
    cAddress2            VARCHAR(40)  NOT NULL DEFAULT '',
    cTelNo1              VARCHAR(16)  NOT NULL DEFAULT '',
    cTelNo2              VARCHAR(16)  NOT NULL DEFAULT '',
    cFaxNo               VARCHAR(16)  NOT NULL DEFAULT '',
    cTkskMailAddress     VARCHAR(100) NOT NULL DEFAULT '',
    cTkskTntshNm         VARCHAR(14)  NOT NULL DEFAULT '',  -- 先方担当者
    cShzkNm              VARCHAR(20)  NOT NULL DEFAULT '',  -- 所属
    cKsh                 VARCHAR(4)   NOT NULL DEFAULT '',  -- 敬称
    cTkskFChr1           VARCHAR(40)  NOT NULL DEFAULT '',  -- 自由項目1
    cTkskFChr2           VARCHAR(40)  NOT NULL DEFAULT '',  -- 自由項目2
    cTtsDnpyKgyCd        VARCHAR(6)   NOT NULL DEFAULT '',  -- 統一伝票 取引先コード
    cChktnCd             VARCHAR(10)  NOT NULL DEFAULT '',  -- 着店コード
    cMemo                VARCHAR(100) NOT NULL DEFAULT '',  -- メモ
    iTkskType            SMALLINT     NOT NULL DEFAULT 0,   -- 得意先種別
    iTkskKb1             INTEGER      NOT NULL DEFAULT 0,   -- 得意先区分1 (MstKbn 1056)
    iTkskKb2             INTEGER      NOT NULL DEFAULT 0,   -- 得意先区分2 (MstKbn 1057)
    iTkskKb3             INTEGER      NOT NULL DEFAULT 0,   -- 得意先区分3 (MstKbn 1058)
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,   -- 自社担当者
    iSkyTkskEDPNo        INTEGER      NOT NULL DEFAULT 0,   -- 請求先 (itself when the same)
    iTkskShmCd           INTEGER      NOT NULL DEFAULT 0,   -- 締グループ (0 = ad hoc)
    iHnbKeitai           SMALLINT     NOT NULL DEFAULT 2,   -- 取引区分の初期値 (1 現金, 2 掛売)
    iTnkKb               SMALLINT     NOT NULL DEFAULT 0,   -- 単価区分 (0 標準, 1..4 売価1..4)
    mKkrts               NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 掛率 (%)
    iTaxKsnTmng          SMALLINT     NOT NULL DEFAULT 2,   -- 税計算 (1 明細, 2 伝票, 3 請求)
    iTaxHsShr            SMALLINT     NOT NULL DEFAULT 1,   -- 税端数処理 (1 切捨, 2 切上, 3 四捨五入)
    iTkskNInt1           INTEGER      NOT NULL DEFAULT 6,   -- 課税区分 (item 1129, 6 = 商品に従う)
    iTkskNInt2           INTEGER      NOT NULL DEFAULT 0,   -- 予備 (labels: 0 = printable)
    iItkKykKb            SMALLINT     NOT NULL DEFAULT 0,   -- 委託契約 (0 = none)
    iUrikkKjnDay         INTEGER      NOT NULL DEFAULT 0,   -- 売掛基準日
    mUrikkKjnDayZndk     NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 売掛基準日残高
    mSshnUrikkZndk       NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 最新売掛残高
    iKshShmkrKb          SMALLINT     NOT NULL DEFAULT 0,   -- 回収条件 (1 日数, 2 月+日, other = 請求日)
    iKshShmkrKkn         SMALLINT     NOT NULL DEFAULT 0,   -- 回収日数
    iKshYoteiTsk         SMALLINT     NOT NULL DEFAULT 0,   -- 回収月 (0 当月, 1 翌月 ...)
    iKshYoteiDay         SMALLINT     NOT NULL DEFAULT 0,   -- 回収日 (31 = 末日)
    iShtSkyshYsk         INTEGER      NOT NULL DEFAULT 0,   -- 指定請求書様式 (ReportParam, 0 未設定)
    iShtNhnshYsk         INTEGER      NOT NULL DEFAULT 0,   -- 指定納品書様式
    iShtTkhbnSeal        INTEGER      NOT NULL DEFAULT 0,   -- 指定荷札様式
    iJshKouzaEDPNo1      INTEGER      NOT NULL DEFAULT 0,   -- 振込先口座1 (0 = none)
    iJshKouzaEDPNo2      INTEGER      NOT NULL DEFAULT 0,   -- 振込先口座2
    iFsn1                INTEGER      NOT NULL DEFAULT 0,   -- 付箋1
    iFsn2                INTEGER      NOT NULL DEFAULT 0,   -- 付箋2
    cDkjKmkNaiyou1       VARCHAR(20)  NOT NULL DEFAULT '',  -- 独自項目1 (item 13041)
    cDkjKmkNaiyou2       VARCHAR(20)  NOT NULL DEFAULT '',  -- 13042
    cDkjKmkNaiyou3       VARCHAR(20)  NOT NULL DEFAULT '',  -- 13043
    cDkjKmkNaiyou4       VARCHAR(20)  NOT NULL DEFAULT '',  -- 13044
    cDkjKmkNaiyou5       VARCHAR(20)  NOT NULL DEFAULT '',  -- 13045
    cDkjKmkNaiyou6       VARCHAR(20)  NOT NULL DEFAULT '',  -- 13046
    cDkjKmkNaiyou7       VARCHAR(20)  NOT NULL DEFAULT '',  -- 13047
    cDkjKmkNaiyou8       VARCHAR(20)  NOT NULL DEFAULT '',  -- 13048
    cDkjKmkNaiyou9       VARCHAR(20)  NOT NULL DEFAULT '',  -- 13049
    cDkjKmkNaiyou10      VARCHAR(20)  NOT NULL DEFAULT '',  -- 13050
    iDkjKmkSch1          INTEGER      NOT NULL DEFAULT 0,   -- 独自数値1 (item 13051)
    iDkjKmkSch2          INTEGER      NOT NULL DEFAULT 0,   -- 13052
    iDkjKmkSch3          INTEGER      NOT NULL DEFAULT 0,   -- 13053
    iDkjKmkSch4          INTEGER      NOT NULL DEFAULT 0,   -- 13054
    iDkjKmkSch5          INTEGER      NOT NULL DEFAULT 0    -- 13055
);
CREATE UNIQUE INDEX ux_Tksk_cd ON Tksk (cTkskCd);
CREATE INDEX ix_Tksk_init ON Tksk (cInitTkskCd);
CREATE INDEX ix_Tksk_shm ON Tksk (iTkskShmCd);
CREATE INDEX ix_Tksk_sky ON Tksk (iSkyTkskEDPNo);
CREATE INDEX ix_Tksk_tntsh ON Tksk (iJshTntshEDPNo);

-- Ship-to addresses, each belonging to a customer (0 = any customer).
CREATE TABLE Hsssk (
    iHssskEDPNo          INTEGER      NOT NULL PRIMARY KEY,
    cHssskCd             VARCHAR(13)  NOT NULL,             -- 発送先コード
    cInitHssskCd         VARCHAR(13)  NOT NULL DEFAULT '',  -- 旧版の発送先コード
    iTkskEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 得意先
    cHssskNm             VARCHAR(60)  NOT NULL DEFAULT '',  -- 発送先名
    cKanaNm              VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT '',
    cPostNo              VARCHAR(8)   NOT NULL DEFAULT '',
    cAddress1            VARCHAR(40)  NOT NULL DEFAULT '',
    cAddress2            VARCHAR(40)  NOT NULL DEFAULT '',
    cTelNo               VARCHAR(16)  NOT NULL DEFAULT '',
    cFaxNo               VARCHAR(16)  NOT NULL DEFAULT '',
    cHssskTntshNm        VARCHAR(14)  NOT NULL DEFAULT '',  -- 先方担当者 (also spelled cHssskTntShNm)
    cShzkNm              VARCHAR(20)  NOT NULL DEFAULT '',
    cKsh                 VARCHAR(4)   NOT NULL DEFAULT '',
    cChktnCd             VARCHAR(10)  NOT NULL DEFAULT '',  -- 着店コード
    cHssskFChr1          VARCHAR(40)  NOT NULL DEFAULT '',
    cHssskFChr2          VARCHAR(40)  NOT NULL DEFAULT '',
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_Hsssk_cd ON Hsssk (cHssskCd);
CREATE INDEX ix_Hsssk_tksk ON Hsssk (iTkskEDPNo);
CREATE INDEX ix_Hsssk_init ON Hsssk (cInitHssskCd);

-- Consumers (the edition that sells to consumers uses them in place of customers).
CREATE TABLE Kkyak (
    iKkyakEDPNo          INTEGER      NOT NULL PRIMARY KEY,
    cKkyakCd             VARCHAR(13)  NOT NULL,
    cKkyakNm             VARCHAR(60)  NOT NULL DEFAULT '',
    cPostNo              VARCHAR(8)   NOT NULL DEFAULT '',
    cAddress1            VARCHAR(40)  NOT NULL DEFAULT '',
    cAddress2            VARCHAR(40)  NOT NULL DEFAULT '',
    cTelNo               VARCHAR(16)  NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX ux_Kkyak_cd ON Kkyak (cKkyakCd);

-- Counted by the backup in the consumer edition in place of Tksk.
CREATE TABLE Rrkyti (
    iRrkytiEDPNo         INTEGER      NOT NULL PRIMARY KEY,
    cRrkytiCd            VARCHAR(13)  NOT NULL DEFAULT '',
    cRrkytiNm            VARCHAR(60)  NOT NULL DEFAULT ''
);

-- =====================================================================
-- Products, set components, prices, stock
-- =====================================================================

CREATE TABLE IriSuKsnshk (
    iKsnshkCd            INTEGER      NOT NULL PRIMARY KEY, -- 計算式コード (0 = none)
    iKsnshkKb            SMALLINT     NOT NULL DEFAULT 0,   -- 1 = yields the pack size (1028), 2 = the quantity (1087)
    cKsnshkNm            VARCHAR(30)  NOT NULL DEFAULT '',  -- 名称
    cKsnshk              VARCHAR(100) NOT NULL DEFAULT ''   -- 計算式
);

CREATE TABLE Shhn (
    iShhnEDPNo           INTEGER      NOT NULL PRIMARY KEY,
    cShhnCd              VARCHAR(13)  NOT NULL,             -- 商品コード
    cShhnNm              VARCHAR(40)  NOT NULL DEFAULT '',  -- 商品名
    cShhnRNm             VARCHAR(45)  NOT NULL DEFAULT '',  -- 略称
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT '',
    cJanCd               VARCHAR(13)  NOT NULL DEFAULT '',  -- JANコード
    cKikk                VARCHAR(30)  NOT NULL DEFAULT '',  -- 規格
    cTni                 VARCHAR(4)   NOT NULL DEFAULT '',  -- 単位
    iShhnShbts           SMALLINT     NOT NULL DEFAULT 1,   -- 商品種別 (1 通常, 2 セット, 3 その他)
    iShhnKb1             INTEGER      NOT NULL DEFAULT 0,   -- 商品区分1 (MstKbn 1022)
    iShhnKb2             INTEGER      NOT NULL DEFAULT 0,   -- 商品区分2 (MstKbn 1023)
    iShhnKb3             INTEGER      NOT NULL DEFAULT 0,   -- 商品区分3 (MstKbn 1024)
    iHnbjTaxKb           SMALLINT     NOT NULL DEFAULT 1,   -- 販売時課税区分 (item 1129)
    iShirjTaxKb          SMALLINT     NOT NULL DEFAULT 1,   -- 仕入時課税区分
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,   -- 税率区分 (0 = the slip's)
    iHnbIriSu            INTEGER      NOT NULL DEFAULT 0,   -- 販売入数
    iShirIrisu           INTEGER      NOT NULL DEFAULT 0,   -- 仕入入数
    iKsnshkCd            INTEGER      NOT NULL DEFAULT 0,   -- 入数計算式
    iKikkKtbnShyKb       SMALLINT     NOT NULL DEFAULT 0,   -- 規格を使う (1018)
    iColorShyKb          SMALLINT     NOT NULL DEFAULT 0,   -- 色を使う (1019)
    iSizeShyKb           SMALLINT     NOT NULL DEFAULT 0,   -- サイズを使う (1020)
    iZaikoKnrUm          SMALLINT     NOT NULL DEFAULT 0,   -- 在庫管理する
    iSryDecKetaSu        SMALLINT     NOT NULL DEFAULT 0,   -- 数量の小数桁数
    mHyjnKouriTnk        NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 標準小売単価
    mHnbTnk1             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 売価1 (税抜)
    mHnbTnk2             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 売価2
    mHnbTnk3             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 売価3
    mHnbTnk4             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 売価4
    mZkmHnbTnk1          NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 売価1 (税込)
    mZkmHnbTnk2          NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZkmHnbTnk3          NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZkmHnbTnk4          NUMERIC(19,4) NOT NULL DEFAULT 0,
    mShirTnk             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 仕入単価
    mGnkTnk              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 原価単価
    mShhnNMny1           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 予備金額1
    iNmmnInsts           SMALLINT     NOT NULL DEFAULT 0,   -- ナマモノ指示 (1)
    iWrmnInsts           SMALLINT     NOT NULL DEFAULT 0,   -- ワレモノ指示 (1)
    iSoukoEDPNo          INTEGER      NOT NULL DEFAULT 0    -- 既定の倉庫
);
CREATE UNIQUE INDEX ux_Shhn_cd ON Shhn (cShhnCd);

-- Components of a set product (iShhnShbts 2), fields of the component record.
CREATE TABLE ShhnKsi (
    iShhnEDPNo           INTEGER      NOT NULL,             -- セット商品
    iKsiNo               INTEGER      NOT NULL,             -- 構成番号 1..
    iKsiShhnEDPNo        INTEGER      NOT NULL DEFAULT 0,   -- 構成商品 (field 0)
    cShhnNm              VARCHAR(40)  NOT NULL DEFAULT '',  -- 商品名 (2)
    cKikk                VARCHAR(20)  NOT NULL DEFAULT '',  -- 規格 (3)
    cColor               VARCHAR(20)  NOT NULL DEFAULT '',  -- 色 (4)
    cSize                VARCHAR(20)  NOT NULL DEFAULT '',  -- サイズ (5)
    iHakoSu              INTEGER      NOT NULL DEFAULT 0,   -- 箱数 (6)
    cTni                 VARCHAR(4)   NOT NULL DEFAULT '',  -- 単位 (7)
    iHnbIriSu            INTEGER      NOT NULL DEFAULT 0,   -- 入数 (8)
    iKsnshkCd            INTEGER      NOT NULL DEFAULT 0,   -- 計算式 (9)
    mKsnshkAtai1         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- (10)
    mKsnshkAtai2         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- (11)
    mKsnshkAtai3         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- (12)
    mSry                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- セット1つあたりの数量 (13)
    mTnk                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 単価 (14)
    iSoukoEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- 倉庫 (15)
    cKsiFChr1            VARCHAR(40)  NOT NULL DEFAULT '',  -- 任意項目1-4 (16-19)
    cKsiFChr2            VARCHAR(40)  NOT NULL DEFAULT '',
    cKsiFChr3            VARCHAR(40)  NOT NULL DEFAULT '',
    cKsiFChr4            VARCHAR(40)  NOT NULL DEFAULT '',
    cKsiTsk01            VARCHAR(40)  NOT NULL DEFAULT '',  -- 追加項目1-8 (20-27)
    cKsiTsk02            VARCHAR(40)  NOT NULL DEFAULT '',
    cKsiTsk03            VARCHAR(40)  NOT NULL DEFAULT '',
    cKsiTsk04            VARCHAR(40)  NOT NULL DEFAULT '',
    cKsiTsk05            VARCHAR(40)  NOT NULL DEFAULT '',
    cKsiTsk06            VARCHAR(40)  NOT NULL DEFAULT '',
    cKsiTsk07            VARCHAR(40)  NOT NULL DEFAULT '',
    cKsiTsk08            VARCHAR(40)  NOT NULL DEFAULT '',
    PRIMARY KEY (iShhnEDPNo, iKsiNo),
    FOREIGN KEY (iShhnEDPNo) REFERENCES Shhn (iShhnEDPNo) ON DELETE CASCADE
);

-- Customer-specific prices and codes.
CREATE TABLE TkskbtsShhnTnk (
    iTkskEDPNo           INTEGER      NOT NULL,
    iShhnEDPNo           INTEGER      NOT NULL,
    cTkskInstsShhnCd     VARCHAR(20)  NOT NULL DEFAULT '',  -- 得意先の商品コード
    mUrn                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 売単価
    mKkrts               NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 掛率 (%)
    PRIMARY KEY (iTkskEDPNo, iShhnEDPNo)
);

-- Stock per product, warehouse and attribute combination.
CREATE TABLE SkbtsShhnZaiko (
    iShhnEDPNo           INTEGER      NOT NULL,
    iSoukoEDPNo          INTEGER      NOT NULL,
    cKikk                VARCHAR(20)  NOT NULL DEFAULT '',  -- 規格
    cColor               VARCHAR(20)  NOT NULL DEFAULT '',  -- 色
    cSize                VARCHAR(20)  NOT NULL DEFAULT '',  -- サイズ
    mZaikoSu             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 在庫数
    PRIMARY KEY (iShhnEDPNo, iSoukoEDPNo, cKikk, cColor, cSize)
);
CREATE INDEX ix_SkbtsShhnZaiko_souko ON SkbtsShhnZaiko (iSoukoEDPNo, iShhnEDPNo);

-- Stock carried forward per product, warehouse and day.
CREATE TABLE ZaikoKrksh (
    iShhnEDPNo           INTEGER      NOT NULL,
    iSoukoEDPNo          INTEGER      NOT NULL,
    iKrkshDay            INTEGER      NOT NULL,             -- 繰越日
    mKrkshSu             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 繰越数量
    PRIMARY KEY (iShhnEDPNo, iSoukoEDPNo, iKrkshDay)
);

-- =====================================================================
-- Suppliers
-- =====================================================================

CREATE TABLE ShirskShmGrp (
    iShirskShmCd         INTEGER      NOT NULL PRIMARY KEY, -- 締グループ (0 随時支払)
    cShirskShmGrpNm      VARCHAR(30)  NOT NULL DEFAULT ''
);

CREATE TABLE Shirsk (
    iShirskEDPNo         INTEGER      NOT NULL PRIMARY KEY,
    cShirskCd            VARCHAR(13)  NOT NULL,             -- 仕入先コード
    cShirskNm            VARCHAR(60)  NOT NULL DEFAULT '',
    cKanaNm              VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT '',
    cPostNo              VARCHAR(8)   NOT NULL DEFAULT '',
    cAddress1            VARCHAR(40)  NOT NULL DEFAULT '',
    cAddress2            VARCHAR(40)  NOT NULL DEFAULT '',
    cTelNo               VARCHAR(16)  NOT NULL DEFAULT '',
    cFaxNo               VARCHAR(16)  NOT NULL DEFAULT '',
    cShirskTntshNm       VARCHAR(14)  NOT NULL DEFAULT '',
    cShzkNm              VARCHAR(20)  NOT NULL DEFAULT '',
    iShirskKb1           INTEGER      NOT NULL DEFAULT 0,   -- 仕入先区分1 (MstKbn 1068)
    iShirskKb2           INTEGER      NOT NULL DEFAULT 0,   -- (1069)
    iShirskKb3           INTEGER      NOT NULL DEFAULT 0,   -- (1070)
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,
    iShharShirskEDPNo    INTEGER      NOT NULL DEFAULT 0,   -- 支払先
    iShirskShmCd         INTEGER      NOT NULL DEFAULT 0,   -- 締グループ (0 = pay any time)
    iShirKeitai          SMALLINT     NOT NULL DEFAULT 2,   -- 取引区分の初期値 (1 現金, 2 掛)
    iTaxKsnTmng          SMALLINT     NOT NULL DEFAULT 2,   -- 税計算 (1 明細, 2 伝票, 3 支払)
    iTaxHsShr            SMALLINT     NOT NULL DEFAULT 1,
    iShharShmkrKb        SMALLINT     NOT NULL DEFAULT 0,   -- 支払条件 (1 日数, 2 月+日)
    iShharShmkrKkn       SMALLINT     NOT NULL DEFAULT 0,
    iShharYoteiTsk       SMALLINT     NOT NULL DEFAULT 0,
    iShharYoteiDay       SMALLINT     NOT NULL DEFAULT 0,
    cMemo                VARCHAR(100) NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX ux_Shirsk_cd ON Shirsk (cShirskCd);

CREATE TABLE ShirskbtsShhnTnk (
    iShirskEDPNo         INTEGER      NOT NULL,
    iShhnEDPNo           INTEGER      NOT NULL,
    cShirskInstsShhnCd   VARCHAR(20)  NOT NULL DEFAULT '',
    mShirTnk             NUMERIC(19,4) NOT NULL DEFAULT 0,
    mKkrts               NUMERIC(19,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (iShirskEDPNo, iShhnEDPNo)
);

-- =====================================================================
-- Estimates (item buffer 62 header items, 38 per line)
-- =====================================================================

CREATE TABLE Mtsmr (
    iMtsmrEDPNo          INTEGER      NOT NULL PRIMARY KEY, -- key slot
    cMtsmrNo             VARCHAR(13)  NOT NULL DEFAULT '',  -- 18001 見積番号
    iMtsmrDay            INTEGER,                           -- 18002 見積日 (NULL = no date)
    cMtsmrKnm            VARCHAR(44)  NOT NULL DEFAULT '',  -- 18003 件名
    iJoutai              SMALLINT     NOT NULL DEFAULT 0,   -- 18004 状態
    iMtsmrKb             SMALLINT     NOT NULL DEFAULT 0,   -- 18005 見積区分
    iJoutaiKktDay        INTEGER      NOT NULL DEFAULT 0,   -- 18006 状態確定日
    cShhriJkn            VARCHAR(30)  NOT NULL DEFAULT '',  -- 18007 取引条件
    iNouki               INTEGER      NOT NULL DEFAULT 0,   -- 18008 納期
    cMtsmrBikou          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18069 備考
    iMtsmrKgn            INTEGER      NOT NULL DEFAULT 0,   -- 18010 有効期限
    iTkskEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 1041 得意先
    cTkskNm              VARCHAR(60)  NOT NULL DEFAULT '',  -- 1042 得意先名
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,   -- 1012 税率区分
    iMtsmrHzk1           INTEGER      NOT NULL DEFAULT 0,   -- 18011 日付1
    iMtsmrHzk2           INTEGER      NOT NULL DEFAULT 0,   -- 18012
    iMtsmrHzk3           INTEGER      NOT NULL DEFAULT 0,   -- 18013
    iMtsmrHzk4           INTEGER      NOT NULL DEFAULT 0,   -- 18014
    iMtsmrHzk5           INTEGER      NOT NULL DEFAULT 0,   -- 18015
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,   -- 1009 担当者
    iHssskEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- 1062 発送先 (0 = none)
    cHssskNm             VARCHAR(60)  NOT NULL DEFAULT '',  -- 18016 納入場所
    iFsn1                INTEGER      NOT NULL DEFAULT 0,   -- 1048 付箋1
    iFsn2                INTEGER      NOT NULL DEFAULT 0,   -- 1049 付箋2
    cTky                 VARCHAR(96)  NOT NULL DEFAULT '',  -- 18017 メモ
    iMstKbnEDPNo         INTEGER      NOT NULL DEFAULT 0,   -- 2032 区分 (MstKbn)
    cMtsmrFChr1          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18052 任意項目1
    cMtsmrFChr2          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18053
    cMtsmrFChr3          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18054
    cMtsmrFChr4          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18055
    cMtsmrTsk01          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18024 追加項目1
    cMtsmrTsk02          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18025
    cMtsmrTsk03          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18026
    cMtsmrTsk04          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18027
    cMtsmrTsk05          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18028
    cMtsmrTsk06          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18029
    cMtsmrTsk07          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18030
    cMtsmrTsk08          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18031
    cMtsmrTsk09          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18032
    cMtsmrTsk10          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18033
    cMtsmrTsk11          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18034
    cMtsmrTsk12          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18035
    cMtsmrTsk13          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18036
    cMtsmrTsk14          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18037
    cMtsmrTsk15          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18038
    cMtsmrTsk16          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18039
    cMtsmrTsk17          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18040
    cMtsmrTsk18          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18041
    cMtsmrTsk19          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18042
    cMtsmrTsk20          VARCHAR(40)  NOT NULL DEFAULT '',  -- 18043
    mZnkTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2016 外税額
    mMtsmrNMny1          NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 18063 追加金額
    mZkmTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2017 内税額
    mChsTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2018 消費税 (tax lines)
    mZnkTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2019 外税対象額
    mZkmTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2020 内税対象額 (tax included)
    mZeigaiTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2021 非課税額
    mTtlKngk             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2022 合計金額
    iMsGyouSu            INTEGER      NOT NULL DEFAULT 0,   -- 2036 明細行数
    mArariKngk           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2028 粗利
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,   -- 1007 最終更新者
    dLstUpdDay           TIMESTAMP,                         -- 1008 最終更新日時 (concurrency)
    iMtsmrNKb1           INTEGER      NOT NULL DEFAULT 0,   -- consumer edition: staff class (MstKbn 18024)
    iMtsmrNInt2          INTEGER      NOT NULL DEFAULT 0,   -- consumer edition: consumer (Kkyak)
    cInitMtsmrNo         VARCHAR(15)  NOT NULL DEFAULT ''   -- 旧版の見積番号
);
CREATE INDEX ix_Mtsmr_day ON Mtsmr (iMtsmrDay, cMtsmrNo, iMtsmrEDPNo);
CREATE INDEX ix_Mtsmr_no ON Mtsmr (cMtsmrNo, iMtsmrDay, iMtsmrEDPNo);
CREATE INDEX ix_Mtsmr_tksk ON Mtsmr (iTkskEDPNo);
CREATE INDEX ix_Mtsmr_init ON Mtsmr (cInitMtsmrNo);

CREATE TABLE MtsmrMs (
    iMtsmrEDPNo          INTEGER      NOT NULL,
    iMtsmrMsNo           INTEGER      NOT NULL,             -- 18060 行番号
    iMtsmrMsKb           SMALLINT     NOT NULL DEFAULT 0,   -- 18022 明細区分
    iShhnEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 1013 商品
    cShhnNm              VARCHAR(40)  NOT NULL DEFAULT '',  -- 1014 商品名
    cKikk                VARCHAR(20)  NOT NULL DEFAULT '',  -- 1018 規格
    cColor               VARCHAR(20)  NOT NULL DEFAULT '',  -- 1019 色
    cSize                VARCHAR(20)  NOT NULL DEFAULT '',  -- 1020 サイズ
    iKsnshkCd            INTEGER      NOT NULL DEFAULT 0,   -- 1089 計算式
    mKsnshkAtai1         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1091 計算値1
    mKsnshkAtai2         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1092
    mKsnshkAtai3         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1093
    iHnbIriSu            INTEGER      NOT NULL DEFAULT 0,   -- 1028 入数
    iHakoSu              INTEGER      NOT NULL DEFAULT 0,   -- 1086 箱数
    mSry                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1087 数量
    cTni                 VARCHAR(4)   NOT NULL DEFAULT '',  -- 1021 単位
    mTnk                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1088 単価
    mGnkTnk              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 10024 原価単価
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,   -- 1012 税率区分
    iTaxKb               SMALLINT     NOT NULL DEFAULT 0,   -- 1129 課税区分
    iKaniTaxJgyKb        SMALLINT     NOT NULL DEFAULT 0,   -- 2003 簡易課税事業区分
    cBikou               VARCHAR(30)  NOT NULL DEFAULT '',  -- 18023 備考
    mZnkTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2023 外税額
    mZkmTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2024 内税額
    mChsTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2025 消費税額 (tax line)
    mKngk                NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2026 金額
    mArariKngk           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2031 粗利
    cMtsmrMsFChr1        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18056 任意項目1
    cMtsmrMsFChr2        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18057
    cMtsmrMsFChr3        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18058
    cMtsmrMsFChr4        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18059
    cMtsmrMsTsk01        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18044 追加項目1
    cMtsmrMsTsk02        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18045
    cMtsmrMsTsk03        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18046
    cMtsmrMsTsk04        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18047
    cMtsmrMsTsk05        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18048
    cMtsmrMsTsk06        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18049
    cMtsmrMsTsk07        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18050
    cMtsmrMsTsk08        VARCHAR(40)  NOT NULL DEFAULT '',  -- 18051
    cMtsmrMsNChr1        VARCHAR(40)  NOT NULL DEFAULT '',  -- consumer edition: free product text (printed as 1013)
    PRIMARY KEY (iMtsmrEDPNo, iMtsmrMsNo),
    FOREIGN KEY (iMtsmrEDPNo) REFERENCES Mtsmr (iMtsmrEDPNo) ON DELETE CASCADE
);

-- =====================================================================
-- Orders received (item buffer 56 header items, 43 per line)
-- =====================================================================

CREATE TABLE JchDnpy (
    iJchEDPNo            INTEGER      NOT NULL PRIMARY KEY, -- key slot
    cJchDnpyNo           VARCHAR(13)  NOT NULL DEFAULT '',  -- 19001 受注番号
    iJchDnpyDay          INTEGER      NOT NULL DEFAULT 0,   -- 19002 受注日
    iRnkSkKb             SMALLINT     NOT NULL DEFAULT 0,   -- 19003 連携先 (1 売上, 2 在庫振替)
    iJchJoutai           SMALLINT     NOT NULL DEFAULT 0,   -- 19004 受注状態
    iChksKb              SMALLINT     NOT NULL DEFAULT 0,   -- 2004 直送
    iMtsmrEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- source estimate (code -1 slot)
    cMtsmrNo             VARCHAR(13)  NOT NULL DEFAULT '',  -- 18001 見積番号
    iTkskEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 1041 得意先
    cTkskNm              VARCHAR(60)  NOT NULL DEFAULT '',  -- 1042 得意先名
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,   -- 1012 税率区分
    iHssskEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- 1062 発送先
    cHssskNm             VARCHAR(60)  NOT NULL DEFAULT '',  -- 1063 発送先名
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,   -- 1009 担当者
    iSkyTkskEDPNo        INTEGER      NOT NULL DEFAULT 0,   -- 1187 請求先
    cSkyTkskNm           VARCHAR(60)  NOT NULL DEFAULT '',  -- 1188 請求先名
    iHssZumi             SMALLINT     NOT NULL DEFAULT 0,   -- 2006 発送済
    iFsn1                INTEGER      NOT NULL DEFAULT 0,   -- 1048 付箋1
    iFsn2                INTEGER      NOT NULL DEFAULT 0,   -- 1049 付箋2
    cTky                 VARCHAR(60)  NOT NULL DEFAULT '',  -- 19006 メモ
    iMstKbnEDPNo         INTEGER      NOT NULL DEFAULT 0,   -- 2032 区分 (MstKbn)
    cJchDnpyFChr1        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19037 任意項目1
    cJchDnpyFChr2        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19038
    cJchDnpyFChr3        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19039
    cJchDnpyFChr4        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19040
    cJchDnpyTsk01        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19009 追加項目1
    cJchDnpyTsk02        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19010
    cJchDnpyTsk03        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19011
    cJchDnpyTsk04        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19012
    cJchDnpyTsk05        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19013
    cJchDnpyTsk06        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19014
    cJchDnpyTsk07        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19015
    cJchDnpyTsk08        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19016
    cJchDnpyTsk09        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19017
    cJchDnpyTsk10        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19018
    cJchDnpyTsk11        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19019
    cJchDnpyTsk12        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19020
    cJchDnpyTsk13        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19021
    cJchDnpyTsk14        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19022
    cJchDnpyTsk15        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19023
    cJchDnpyTsk16        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19024
    cJchDnpyTsk17        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19025
    cJchDnpyTsk18        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19026
    cJchDnpyTsk19        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19027
    cJchDnpyTsk20        VARCHAR(40)  NOT NULL DEFAULT '',  -- 19028
    mZnkTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2016 外税額
    mZkmTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2017 内税額
    mChsTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2018 消費税 (tax lines)
    mZnkTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2019 外税対象額
    mZkmTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2020 内税対象額
    mZeigaiTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2021 非課税額
    mTtlKngk             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2022 合計金額
    iMsGyouSu            INTEGER      NOT NULL DEFAULT 0,   -- 2036 明細行数
    mArariKngk           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2028 粗利
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,   -- 1007 最終更新者
    dLstUpdDay           TIMESTAMP                          -- 1008 最終更新日時 (concurrency)
);
CREATE INDEX ix_JchDnpy_day ON JchDnpy (iJchDnpyDay, cJchDnpyNo, iJchEDPNo);
CREATE INDEX ix_JchDnpy_no ON JchDnpy (cJchDnpyNo, iJchDnpyDay, iJchEDPNo);
CREATE INDEX ix_JchDnpy_tksk ON JchDnpy (iTkskEDPNo);
CREATE INDEX ix_JchDnpy_sky ON JchDnpy (iSkyTkskEDPNo);
CREATE INDEX ix_JchDnpy_mtsmr ON JchDnpy (iMtsmrEDPNo);

CREATE TABLE JchDnpyMs (
    iJchEDPNo            INTEGER      NOT NULL,
    iJchMsNo             INTEGER      NOT NULL,             -- 19045 行番号 (1..n without gaps)
    iJchMsKb             SMALLINT     NOT NULL DEFAULT 0,   -- 19007 明細区分
    iSoukoEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- 1032 倉庫
    iHssYoteiDay         INTEGER      NOT NULL DEFAULT 0,   -- 2005 出荷予定日
    iHssZumi             SMALLINT     NOT NULL DEFAULT 0,   -- 2006 発送済
    mJchZanSry           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2014 受注残数
    iShhnEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 1013 商品
    cShhnNm              VARCHAR(40)  NOT NULL DEFAULT '',  -- 1014 商品名
    cKikk                VARCHAR(20)  NOT NULL DEFAULT '',  -- 1018
    cColor               VARCHAR(20)  NOT NULL DEFAULT '',  -- 1019
    cSize                VARCHAR(20)  NOT NULL DEFAULT '',  -- 1020
    iKsnshkCd            INTEGER      NOT NULL DEFAULT 0,   -- 1089
    mKsnshkAtai1         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1091
    mKsnshkAtai2         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1092
    mKsnshkAtai3         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1093
    iHnbIriSu            INTEGER      NOT NULL DEFAULT 0,   -- 1028 入数
    iHakoSu              INTEGER      NOT NULL DEFAULT 0,   -- 1086 箱数
    mSry                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1087 数量
    cTni                 VARCHAR(4)   NOT NULL DEFAULT '',  -- 1021 単位
    mTnk                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1088 単価
    mGnkTnk              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 10024 原価単価
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,   -- 1012
    iTaxKb               SMALLINT     NOT NULL DEFAULT 0,   -- 1129
    iKaniTaxJgyKb        SMALLINT     NOT NULL DEFAULT 0,   -- 2003
    cBikou               VARCHAR(30)  NOT NULL DEFAULT '',  -- 19008 備考
    mZnkTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2023
    mZkmTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2024
    mChsTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2025
    mKngk                NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2026 金額
    mArariKngk           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2031 粗利
    mUrgZumiSry          NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 19053 売上済数量
    cJchMsFChr1          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19041 任意項目1
    cJchMsFChr2          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19042
    cJchMsFChr3          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19043
    cJchMsFChr4          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19044
    cJchMsTsk01          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19029 追加項目1
    cJchMsTsk02          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19030
    cJchMsTsk03          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19031
    cJchMsTsk04          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19032
    cJchMsTsk05          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19033
    cJchMsTsk06          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19034
    cJchMsTsk07          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19035
    cJchMsTsk08          VARCHAR(40)  NOT NULL DEFAULT '',  -- 19036
    PRIMARY KEY (iJchEDPNo, iJchMsNo),
    FOREIGN KEY (iJchEDPNo) REFERENCES JchDnpy (iJchEDPNo) ON DELETE CASCADE
);

-- =====================================================================
-- Sales slips (item buffer 73 header items, 45 per line)
-- =====================================================================

CREATE TABLE UrgDnpy (
    iUrgEDPNo            INTEGER      NOT NULL PRIMARY KEY, -- position 1, EDP number
    cUrgDnpyNo           VARCHAR(13)  NOT NULL DEFAULT '',  -- 20001 売上伝票番号
    iUrgDnpyDay          INTEGER      NOT NULL DEFAULT 0,   -- 20002 売上日
    iUrgDnpyKb           SMALLINT     NOT NULL DEFAULT 0,   -- 20003 取引区分 (1 現金, 2 掛売)
    iUrgKb               SMALLINT     NOT NULL DEFAULT 0,   -- 20004 売上区分
    iTaxKsnTmng          SMALLINT     NOT NULL DEFAULT 0,   -- 20005 税計算 (1 明細, 2 伝票, 3 請求)
    iTaxHsShr            SMALLINT     NOT NULL DEFAULT 0,   -- 1053 税端数処理
    iChksKb              SMALLINT     NOT NULL DEFAULT 0,   -- 2004 直送
    iItkKb               SMALLINT     NOT NULL DEFAULT 0,   -- 20006 委託 (1)
    iAkdnSht             SMALLINT     NOT NULL DEFAULT 0,   -- 20007 赤伝 (0/1 通常, 2 赤伝, 3 変更不可)
    iMotoUrgEDPNo        INTEGER      NOT NULL DEFAULT 0,   -- position 11, cancelled slip of a red slip
    cMotoUrgDnpyNo       VARCHAR(13)  NOT NULL DEFAULT '',  -- 20060 元伝票番号
    iMtsmrEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- position 13, source estimate
    cMtsmrNo             VARCHAR(13)  NOT NULL DEFAULT '',  -- 18001 見積番号
    iTkskEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 1041 得意先
    cTkskNm              VARCHAR(60)  NOT NULL DEFAULT '',  -- 1042 得意先名
    cKsh                 VARCHAR(4)   NOT NULL DEFAULT '',  -- 20008 敬称
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,   -- 1012 税率区分
    iHssskEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- 1062 発送先 (0 = none)
    cHssskNm             VARCHAR(60)  NOT NULL DEFAULT '',  -- 1063 発送先名
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,   -- 1009 担当者
    iSkyTkskEDPNo        INTEGER      NOT NULL DEFAULT 0,   -- 1187 請求先
    cSkyTkskNm           VARCHAR(60)  NOT NULL DEFAULT '',  -- 1188 請求先名
    iSkyYoteiDay         INTEGER      NOT NULL DEFAULT 0,   -- 2008 請求予定日 (the day billing tests)
    iSkyshHkkDay         INTEGER      NOT NULL DEFAULT 0,   -- 2009 請求書発行日
    iSkyshHkkZumi        SMALLINT     NOT NULL DEFAULT 0,   -- 20009 請求書発行済
    iZuijiSkyKb          SMALLINT     NOT NULL DEFAULT 0,   -- 2010 随時請求 (1 = ad hoc, 0 = by cutoff)
    iKshDayShmkr         INTEGER      NOT NULL DEFAULT 0,   -- 20010 回収予定日 (支払期限)
    iHssYoteiDay         INTEGER      NOT NULL DEFAULT 0,   -- 2005 発送予定日
    iHssZumi             SMALLINT     NOT NULL DEFAULT 0,   -- 2006 発送済
    iNhnshHkkZumi        SMALLINT     NOT NULL DEFAULT 0,   -- 20011 納品書発行済
    iFsn1                INTEGER      NOT NULL DEFAULT 0,   -- 1048 付箋1
    iFsn2                INTEGER      NOT NULL DEFAULT 0,   -- 1049 付箋2
    cTky                 VARCHAR(60)  NOT NULL DEFAULT '',  -- 20013 摘要 (limit: Kmk 20013 iKetaSu)
    iKshkmZumi           SMALLINT     NOT NULL DEFAULT 0,   -- 2012 消込済
    iUrgDnpyNInt1        INTEGER      NOT NULL DEFAULT 0,   -- position 36 (splits tax-included lines in the journal)
    iMstKbnEDPNo         INTEGER      NOT NULL DEFAULT 0,   -- 2032 販売区分 (MstKbn)
    cUrgDnpyFChr1        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20044 任意項目1
    cUrgDnpyFChr2        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20045
    cUrgDnpyFChr3        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20046
    cUrgDnpyFChr4        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20047
    cUrgDnpyTsk01        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20016 追加項目1
    cUrgDnpyTsk02        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20017
    cUrgDnpyTsk03        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20018
    cUrgDnpyTsk04        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20019
    cUrgDnpyTsk05        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20020
    cUrgDnpyTsk06        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20021 (repaints lines and footer)
    cUrgDnpyTsk07        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20022
    cUrgDnpyTsk08        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20023
    cUrgDnpyTsk09        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20024
    cUrgDnpyTsk10        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20025
    cUrgDnpyTsk11        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20026
    cUrgDnpyTsk12        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20027
    cUrgDnpyTsk13        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20028
    cUrgDnpyTsk14        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20029
    cUrgDnpyTsk15        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20030
    cUrgDnpyTsk16        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20031
    cUrgDnpyTsk17        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20032
    cUrgDnpyTsk18        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20033
    cUrgDnpyTsk19        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20034
    cUrgDnpyTsk20        VARCHAR(40)  NOT NULL DEFAULT '',  -- 20035
    mZnkTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2016 外税額
    mZkmTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2017 内税額
    mSmiktTax            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2037 請求時消費税
    mChsTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2018 消費税 (tax lines)
    mZnkTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2019 外税対象額
    mZkmTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2020 内税対象額 (tax included)
    mZeigaiTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2021 非課税額
    mTtlKngk             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2022 合計金額
    iMsGyouSu            INTEGER      NOT NULL DEFAULT 0,   -- 2036 明細行数
    mArariKngk           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2028 粗利
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,   -- 1007 最終更新者
    dLstUpdDay           TIMESTAMP,                         -- 1008 最終更新日時 (concurrency)
    iUrgDnpyNInt2        INTEGER      NOT NULL DEFAULT 0,   -- 払込票の印刷回数
    cInitUrgDnpyNo       VARCHAR(15)  NOT NULL DEFAULT ''   -- 旧版の伝票番号
);
CREATE INDEX ix_UrgDnpy_day ON UrgDnpy (iUrgDnpyDay, cUrgDnpyNo, iUrgEDPNo);
CREATE INDEX ix_UrgDnpy_no ON UrgDnpy (cUrgDnpyNo, iUrgDnpyDay, iUrgEDPNo);
CREATE INDEX ix_UrgDnpy_tksk ON UrgDnpy (iTkskEDPNo);
CREATE INDEX ix_UrgDnpy_sky ON UrgDnpy (iSkyTkskEDPNo, iSkyYoteiDay);
CREATE INDEX ix_UrgDnpy_hss ON UrgDnpy (iHssYoteiDay);
CREATE INDEX ix_UrgDnpy_nhnsh ON UrgDnpy (iUrgDnpyKb, iNhnshHkkZumi);
CREATE INDEX ix_UrgDnpy_skysh ON UrgDnpy (iUrgDnpyKb, iSkyshHkkZumi);
CREATE INDEX ix_UrgDnpy_init ON UrgDnpy (cInitUrgDnpyNo);

CREATE TABLE UrgDnpyMs (
    iUrgEDPNo            INTEGER      NOT NULL,
    iUrgMsNo             INTEGER      NOT NULL,             -- 20052 行番号 (1..99)
    iUrgMsKb             SMALLINT     NOT NULL DEFAULT 0,   -- 20014 明細区分
    iSoukoEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- 1032 倉庫
    iHssZumi             SMALLINT     NOT NULL DEFAULT 0,   -- 2006 発送済
    iJchEDPNo            INTEGER      NOT NULL DEFAULT 0,   -- position 4, order
    cJchDnpyNo           VARCHAR(13)  NOT NULL DEFAULT '',  -- 19001 受注番号
    iJchMsNo             INTEGER      NOT NULL DEFAULT 0,   -- 19045 受注行番号
    mJchZanSry           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2014 受注残数
    iShhnEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 1013 商品 (0 = none)
    cShhnNm              VARCHAR(40)  NOT NULL DEFAULT '',  -- 1014 商品名
    cKikk                VARCHAR(20)  NOT NULL DEFAULT '',  -- 1018 規格
    cColor               VARCHAR(20)  NOT NULL DEFAULT '',  -- 1019 色
    cSize                VARCHAR(20)  NOT NULL DEFAULT '',  -- 1020 サイズ
    iKsnshkCd            INTEGER      NOT NULL DEFAULT 0,   -- 1089 計算式
    mKsnshkAtai1         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1091 計算値1
    mKsnshkAtai2         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1092
    mKsnshkAtai3         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1093
    iHnbIriSu            INTEGER      NOT NULL DEFAULT 0,   -- 1028 入数
    iHakoSu              INTEGER      NOT NULL DEFAULT 0,   -- 1086 箱数
    mSry                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1087 数量
    cTni                 VARCHAR(4)   NOT NULL DEFAULT '',  -- 1021 単位
    mTnk                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1088 単価
    mGnkTnk              NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 10024 原価単価
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,   -- 1012 税率区分
    iTaxKb               SMALLINT     NOT NULL DEFAULT 0,   -- 1129 課税区分 (1 外税, 2 内税 ...)
    iKaniTaxJgyKb        SMALLINT     NOT NULL DEFAULT 0,   -- 2003 簡易課税事業区分
    cBikou               VARCHAR(30)  NOT NULL DEFAULT '',  -- 20015 備考
    iKshkmZumi           SMALLINT     NOT NULL DEFAULT 0,   -- 2012 消込済
    mZnkTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2023 外税額
    mZkmTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2024 内税額
    mChsTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2025 消費税額 (kind 9 line)
    mKngk                NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2026 金額
    mArariKngk           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2031 粗利
    cUrgMsFChr1          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20048 任意項目1
    cUrgMsFChr2          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20049
    cUrgMsFChr3          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20050
    cUrgMsFChr4          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20051
    cUrgMsTsk01          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20036 追加項目1
    cUrgMsTsk02          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20037
    cUrgMsTsk03          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20038
    cUrgMsTsk04          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20039
    cUrgMsTsk05          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20040
    cUrgMsTsk06          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20041
    cUrgMsTsk07          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20042
    cUrgMsTsk08          VARCHAR(40)  NOT NULL DEFAULT '',  -- 20043
    PRIMARY KEY (iUrgEDPNo, iUrgMsNo),
    FOREIGN KEY (iUrgEDPNo) REFERENCES UrgDnpy (iUrgEDPNo) ON DELETE CASCADE
);
CREATE INDEX ix_UrgDnpyMs_jch ON UrgDnpyMs (iJchEDPNo, iJchMsNo);
CREATE INDEX ix_UrgDnpyMs_shhn ON UrgDnpyMs (iShhnEDPNo);

-- =====================================================================
-- Deposit slips (item buffer 37 header items, 19 per line)
-- =====================================================================

CREATE TABLE NyknDnpy (
    iNyknEDPNo           INTEGER      NOT NULL PRIMARY KEY, -- position 1, EDP number
    cNyknDnpyNo          VARCHAR(13)  NOT NULL DEFAULT '',  -- 21001 入金伝票番号
    iNyknDnpyDay         INTEGER      NOT NULL DEFAULT 0,   -- 21002 入金日
    iTkskEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 1115 得意先 (billed on it)
    cTkskNm              VARCHAR(60)  NOT NULL DEFAULT '',  -- 1116 得意先名
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,   -- 1009 担当者
    iFsn1                INTEGER      NOT NULL DEFAULT 0,   -- 1048 付箋1
    iFsn2                INTEGER      NOT NULL DEFAULT 0,   -- 1049 付箋2
    iKshkmZumi           SMALLINT     NOT NULL DEFAULT 0,   -- 2012 消込済
    cNyknDnpyFChr1       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21038 任意項目1
    cNyknDnpyFChr2       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21039
    cNyknDnpyFChr3       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21040
    cNyknDnpyFChr4       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21041
    cNyknDnpyTsk01       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21010 追加項目1
    cNyknDnpyTsk02       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21011
    cNyknDnpyTsk03       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21012
    cNyknDnpyTsk04       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21013
    cNyknDnpyTsk05       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21014
    cNyknDnpyTsk06       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21015
    cNyknDnpyTsk07       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21016
    cNyknDnpyTsk08       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21017
    cNyknDnpyTsk09       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21018
    cNyknDnpyTsk10       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21019
    cNyknDnpyTsk11       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21020
    cNyknDnpyTsk12       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21021
    cNyknDnpyTsk13       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21022
    cNyknDnpyTsk14       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21023
    cNyknDnpyTsk15       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21024
    cHrkmNo              VARCHAR(50)  NOT NULL DEFAULT '',  -- 21025 払込番号 (slip of a preliminary report)
    cNyknDnpyTsk17       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21026
    cNyknDnpyTsk18       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21027
    cNyknDnpyTsk19       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21028
    cNyknDnpyTsk20       VARCHAR(40)  NOT NULL DEFAULT '',  -- 21029
    mTtlKngk             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2022 合計金額
    iMsGyouSu            INTEGER      NOT NULL DEFAULT 0,   -- 2036 明細行数
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,   -- 1007 最終更新者
    dLstUpdDay           TIMESTAMP                          -- 1008 最終更新日時 (concurrency)
);
CREATE INDEX ix_NyknDnpy_day ON NyknDnpy (iNyknDnpyDay, cNyknDnpyNo, iNyknEDPNo);
CREATE INDEX ix_NyknDnpy_no ON NyknDnpy (cNyknDnpyNo, iNyknDnpyDay, iNyknEDPNo);
CREATE INDEX ix_NyknDnpy_tksk ON NyknDnpy (iTkskEDPNo, iNyknDnpyDay);
CREATE INDEX ix_NyknDnpy_hrkm ON NyknDnpy (cHrkmNo);

CREATE TABLE NyknDnpyMs (
    iNyknEDPNo           INTEGER      NOT NULL,
    iNyknMsNo            INTEGER      NOT NULL,             -- 21046 行番号
    iNyknMsKb            SMALLINT     NOT NULL DEFAULT 0,   -- 21003 入金区分 (0 = unused line)
    iTgtKjtDay           INTEGER      NOT NULL DEFAULT 0,   -- 21006 手形期日
    cTgtNo               VARCHAR(20)  NOT NULL DEFAULT '',  -- 21007 手形番号
    cBikou               VARCHAR(60)  NOT NULL DEFAULT '',  -- 21005 摘要
    iKshkmZumi           SMALLINT     NOT NULL DEFAULT 0,   -- 2012 消込済
    mKngk                NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2026 金額
    cNyknMsFChr1         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21042 任意項目1
    cNyknMsFChr2         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21043
    cNyknMsFChr3         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21044
    cNyknMsFChr4         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21045
    cNyknMsTsk01         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21030 追加項目1
    cNyknMsTsk02         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21031
    cNyknMsTsk03         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21032
    cNyknMsTsk04         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21033
    cNyknMsTsk05         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21034
    cNyknMsTsk06         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21035
    cNyknMsTsk07         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21036
    cNyknMsTsk08         VARCHAR(40)  NOT NULL DEFAULT '',  -- 21037
    PRIMARY KEY (iNyknEDPNo, iNyknMsNo),
    FOREIGN KEY (iNyknEDPNo) REFERENCES NyknDnpy (iNyknEDPNo) ON DELETE CASCADE
);

-- =====================================================================
-- Purchase orders, purchases, payments. This system reads them (copies,
-- journal, backup counts) and does not enter them: the columns are those
-- the readers use. A purchasing business object adds its items in a later
-- migration.
-- =====================================================================

CREATE TABLE HtchDnpy (
    iHtchEDPNo           INTEGER      NOT NULL PRIMARY KEY,
    cHtchDnpyNo          VARCHAR(13)  NOT NULL DEFAULT '',  -- 発注番号
    iHtchDnpyDay         INTEGER      NOT NULL DEFAULT 0,   -- 発注日
    iShirskEDPNo         INTEGER      NOT NULL DEFAULT 0,   -- 仕入先
    cShirskNm            VARCHAR(60)  NOT NULL DEFAULT '',
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,
    iNyukaYoteiDay       INTEGER      NOT NULL DEFAULT 0,   -- 入荷予定日
    iFsn1                INTEGER      NOT NULL DEFAULT 0,
    iFsn2                INTEGER      NOT NULL DEFAULT 0,
    cTky                 VARCHAR(60)  NOT NULL DEFAULT '',
    mZnkTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZkmTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,
    mChsTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZnkTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZkmTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZeigaiTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,
    mTtlKngk             NUMERIC(19,4) NOT NULL DEFAULT 0,
    iMsGyouSu            INTEGER      NOT NULL DEFAULT 0,   -- header position 47
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP
);
CREATE INDEX ix_HtchDnpy_day ON HtchDnpy (iHtchDnpyDay, cHtchDnpyNo, iHtchEDPNo);

CREATE TABLE HtchDnpyMs (
    iHtchEDPNo           INTEGER      NOT NULL,
    iHtchMsNo            INTEGER      NOT NULL,
    iHtchMsKb            SMALLINT     NOT NULL DEFAULT 0,   -- 23008 明細区分
    iSoukoEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- 1032
    iShhnEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 1013
    cShhnNm              VARCHAR(40)  NOT NULL DEFAULT '',  -- 1014
    cKikk                VARCHAR(20)  NOT NULL DEFAULT '',
    cColor               VARCHAR(20)  NOT NULL DEFAULT '',
    cSize                VARCHAR(20)  NOT NULL DEFAULT '',
    iKsnshkCd            INTEGER      NOT NULL DEFAULT 0,
    mKsnshkAtai1         NUMERIC(19,4) NOT NULL DEFAULT 0,
    mKsnshkAtai2         NUMERIC(19,4) NOT NULL DEFAULT 0,
    mKsnshkAtai3         NUMERIC(19,4) NOT NULL DEFAULT 0,
    iShirIrisu           INTEGER      NOT NULL DEFAULT 0,   -- 1028
    iHakoSu              INTEGER      NOT NULL DEFAULT 0,   -- 1086
    mSry                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1087
    cTni                 VARCHAR(4)   NOT NULL DEFAULT '',  -- 1021
    mTnk                 NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 1088
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,   -- 1012
    iTaxKb               SMALLINT     NOT NULL DEFAULT 0,   -- 1129
    cBikou               VARCHAR(30)  NOT NULL DEFAULT '',
    mZnkTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2023
    mZkmTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2024
    mChsTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2025
    mKngk                NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 2026
    PRIMARY KEY (iHtchEDPNo, iHtchMsNo),
    FOREIGN KEY (iHtchEDPNo) REFERENCES HtchDnpy (iHtchEDPNo) ON DELETE CASCADE
);

CREATE TABLE ShirDnpy (
    iShirEDPNo           INTEGER      NOT NULL PRIMARY KEY,
    cShirDnpyNo          VARCHAR(13)  NOT NULL DEFAULT '',  -- 仕入伝票番号
    cInitShirDnpyNo      VARCHAR(15)  NOT NULL DEFAULT '',  -- 旧版の伝票番号
    iShirDnpyDay         INTEGER      NOT NULL DEFAULT 0,   -- 仕入日
    iShirDnpyKb          SMALLINT     NOT NULL DEFAULT 0,   -- 1 現金仕入, 2 掛仕入
    iShirskEDPNo         INTEGER      NOT NULL DEFAULT 0,
    cShirskNm            VARCHAR(60)  NOT NULL DEFAULT '',
    iShharShirskEDPNo    INTEGER      NOT NULL DEFAULT 0,   -- 支払先 (0 on cash purchases)
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,
    iZuijiShharKb        SMALLINT     NOT NULL DEFAULT 0,   -- 随時支払 (1)
    iAkdnSht             SMALLINT     NOT NULL DEFAULT 0,   -- 赤伝 (2 = red slip)
    iShirDnpyNInt1       INTEGER      NOT NULL DEFAULT 0,   -- splits tax-included lines in the journal
    iItkKb               SMALLINT     NOT NULL DEFAULT 0,
    iFsn1                INTEGER      NOT NULL DEFAULT 0,
    iFsn2                INTEGER      NOT NULL DEFAULT 0,
    cTky                 VARCHAR(60)  NOT NULL DEFAULT '',
    mZnkTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZkmTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,
    mSmiktTax            NUMERIC(19,4) NOT NULL DEFAULT 0,
    mChsTaxTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZnkTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZkmTtl              NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZeigaiTtl           NUMERIC(19,4) NOT NULL DEFAULT 0,
    mTtlKngk             NUMERIC(19,4) NOT NULL DEFAULT 0,
    iMsGyouSu            INTEGER      NOT NULL DEFAULT 0,   -- header position 54
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP
);
CREATE INDEX ix_ShirDnpy_day ON ShirDnpy (iShirDnpyDay, cShirDnpyNo, iShirEDPNo);
CREATE INDEX ix_ShirDnpy_init ON ShirDnpy (cInitShirDnpyNo);

CREATE TABLE ShirDnpyMs (
    iShirEDPNo           INTEGER      NOT NULL,
    iShirMsNo            INTEGER      NOT NULL,
    iShirMsKb            SMALLINT     NOT NULL DEFAULT 0,   -- 24010 明細区分
    iSoukoEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- 1032
    cShirMsCd            VARCHAR(13)  NOT NULL DEFAULT '',  -- 明細コード
    iShirMsCdKb          SMALLINT     NOT NULL DEFAULT 0,   -- 明細コード区分
    iShhnEDPNo           INTEGER      NOT NULL DEFAULT 0,
    cShhnNm              VARCHAR(40)  NOT NULL DEFAULT '',
    cKikk                VARCHAR(20)  NOT NULL DEFAULT '',
    cColor               VARCHAR(20)  NOT NULL DEFAULT '',
    cSize                VARCHAR(20)  NOT NULL DEFAULT '',
    iKsnshkCd            INTEGER      NOT NULL DEFAULT 0,
    mKsnshkAtai1         NUMERIC(19,4) NOT NULL DEFAULT 0,
    mKsnshkAtai2         NUMERIC(19,4) NOT NULL DEFAULT 0,
    mKsnshkAtai3         NUMERIC(19,4) NOT NULL DEFAULT 0,
    iShirIrisu           INTEGER      NOT NULL DEFAULT 0,
    iHakoSu              INTEGER      NOT NULL DEFAULT 0,
    mSry                 NUMERIC(19,4) NOT NULL DEFAULT 0,
    cTni                 VARCHAR(4)   NOT NULL DEFAULT '',
    mTnk                 NUMERIC(19,4) NOT NULL DEFAULT 0,
    iTaxRateKbCd         INTEGER      NOT NULL DEFAULT 0,
    iTaxKb               SMALLINT     NOT NULL DEFAULT 0,   -- 1129 (2 = tax included)
    cBikou               VARCHAR(30)  NOT NULL DEFAULT '',
    mZnkTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,
    mZkmTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,
    mChsTaxYn            NUMERIC(19,4) NOT NULL DEFAULT 0,
    mKngk                NUMERIC(19,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (iShirEDPNo, iShirMsNo),
    FOREIGN KEY (iShirEDPNo) REFERENCES ShirDnpy (iShirEDPNo) ON DELETE CASCADE
);

CREATE TABLE ShharDnpy (
    iShharEDPNo          INTEGER      NOT NULL PRIMARY KEY,
    cShharDnpyNo         VARCHAR(13)  NOT NULL DEFAULT '',  -- 支払伝票番号
    iShharDnpyDay        INTEGER      NOT NULL DEFAULT 0,   -- 支払日
    iShirskEDPNo         INTEGER      NOT NULL DEFAULT 0,
    cShirskNm            VARCHAR(60)  NOT NULL DEFAULT '',
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,
    iJshKouzaCd          INTEGER      NOT NULL DEFAULT 0,   -- 振込元の自社口座
    mBankFrkmTsry        NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 振込手数料
    iFrkmTsryFtn         SMALLINT     NOT NULL DEFAULT 0,   -- 手数料負担 (1 = own company)
    iFsn1                INTEGER      NOT NULL DEFAULT 0,
    iFsn2                INTEGER      NOT NULL DEFAULT 0,
    mTtlKngk             NUMERIC(19,4) NOT NULL DEFAULT 0,
    iMsGyouSu            INTEGER      NOT NULL DEFAULT 0,
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP
);
CREATE INDEX ix_ShharDnpy_day ON ShharDnpy (iShharDnpyDay, cShharDnpyNo, iShharEDPNo);

CREATE TABLE ShharDnpyMs (
    iShharEDPNo          INTEGER      NOT NULL,
    iShharMsNo           INTEGER      NOT NULL,
    iShharMsKb           SMALLINT     NOT NULL DEFAULT 0,   -- 25004 支払区分
    iTgtKjtDay           INTEGER      NOT NULL DEFAULT 0,   -- 手形期日
    cTgtNo               VARCHAR(20)  NOT NULL DEFAULT '',  -- 手形番号
    cBikou               VARCHAR(60)  NOT NULL DEFAULT '',
    mKngk                NUMERIC(19,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (iShharEDPNo, iShharMsNo),
    FOREIGN KEY (iShharEDPNo) REFERENCES ShharDnpy (iShharEDPNo) ON DELETE CASCADE
);

-- Stock transfers (an order may be carried to one) and assemblies.
CREATE TABLE ZaikoFrkDnpy (
    iZaikoFrkEDPNo       INTEGER      NOT NULL PRIMARY KEY,
    cZaikoFrkDnpyNo      VARCHAR(13)  NOT NULL DEFAULT '',
    iZaikoFrkDnpyDay     INTEGER      NOT NULL DEFAULT 0,
    iFrkKb               SMALLINT     NOT NULL DEFAULT 0,   -- 振替区分
    iTkskEDPNo           INTEGER      NOT NULL DEFAULT 0,
    iShirskEDPNo         INTEGER      NOT NULL DEFAULT 0,
    iJshTntshEDPNo       INTEGER      NOT NULL DEFAULT 0,
    cTky                 VARCHAR(71)  NOT NULL DEFAULT '',
    iMsGyouSu            INTEGER      NOT NULL DEFAULT 0,
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP
);
CREATE INDEX ix_ZaikoFrkDnpy_day ON ZaikoFrkDnpy (iZaikoFrkDnpyDay, cZaikoFrkDnpyNo, iZaikoFrkEDPNo);

CREATE TABLE ZaikoFrkDnpyMs (
    iZaikoFrkEDPNo       INTEGER      NOT NULL,
    iZaikoFrkMsNo        INTEGER      NOT NULL,
    iZaikoFrkMsKb        SMALLINT     NOT NULL DEFAULT 0,   -- 10 = no product
    iShhnEDPNo           INTEGER      NOT NULL DEFAULT 0,
    cShhnNm              VARCHAR(40)  NOT NULL DEFAULT '',
    iSoukoEDPNo          INTEGER      NOT NULL DEFAULT 0,   -- 振替元倉庫
    iSakiSoukoEDPNo      INTEGER      NOT NULL DEFAULT 0,   -- 振替先倉庫
    mSry                 NUMERIC(19,4) NOT NULL DEFAULT 0,
    cBikou               VARCHAR(37)  NOT NULL DEFAULT '',
    PRIMARY KEY (iZaikoFrkEDPNo, iZaikoFrkMsNo),
    FOREIGN KEY (iZaikoFrkEDPNo) REFERENCES ZaikoFrkDnpy (iZaikoFrkEDPNo) ON DELETE CASCADE
);

CREATE TABLE KmttDnpy (
    iKmttEDPNo           INTEGER      NOT NULL PRIMARY KEY,
    cKmttDnpyNo          VARCHAR(13)  NOT NULL DEFAULT '',  -- 組立伝票番号
    iKmttDnpyDay         INTEGER      NOT NULL DEFAULT 0,
    iShhnEDPNo           INTEGER      NOT NULL DEFAULT 0,   -- 組み立てた商品
    iSoukoEDPNo          INTEGER      NOT NULL DEFAULT 0,
    mSry                 NUMERIC(19,4) NOT NULL DEFAULT 0,
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP
);

-- =====================================================================
-- Billing and payment cutoffs
-- =====================================================================

-- One row per billing customer and billing day.
CREATE TABLE SkySmkr (
    iTkskEDPNo           INTEGER      NOT NULL,             -- 請求先
    iSkyshHkkDay         INTEGER      NOT NULL,             -- 請求日
    iZnkSkyDay           INTEGER      NOT NULL DEFAULT 0,   -- 前回請求日
    mZnkSkyYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 前回請求額
    mZnkUrikkKrksh       NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 前回繰越額
    mKnkNyknYn           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 今回入金額
    mKnkZnkUrgYn         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 今回売上 外税対象
    mKnkZkmUrgYn         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 今回売上 内税対象
    mKnkZeigaiUrgYn      NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 今回売上 非課税
    mKnkZnkTaxYn         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 今回外税額
    mKnkZkmTaxYn         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 今回内税額
    mKnkChsTaxYn         NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 今回消費税調整額
    mKnkSkyYn            NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 今回請求額
    mZnSkyYn             NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 請求残高
    iKshYoteiDay         INTEGER      NOT NULL DEFAULT 0,   -- 回収予定日
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP,
    PRIMARY KEY (iTkskEDPNo, iSkyshHkkDay)
);
CREATE INDEX ix_SkySmkr_day ON SkySmkr (iSkyshHkkDay, iTkskEDPNo);

CREATE TABLE ShharShmkr (
    iShirskEDPNo         INTEGER      NOT NULL,
    iShharShmkrDay       INTEGER      NOT NULL,             -- 締日
    mKrkshZndk           NUMERIC(19,4) NOT NULL DEFAULT 0,  -- 繰越残高
    mShharShmkrNMny1     NUMERIC(19,4) NOT NULL DEFAULT 0,
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP,
    PRIMARY KEY (iShirskEDPNo, iShharShmkrDay)
);

-- =====================================================================
-- Preset slips: the record of the preset dialog, slot by slot
-- (header slots 0..52, line r item j at 53 + 38 r + j).
-- =====================================================================

CREATE TABLE OkmrDnpy (
    iOkmrEDPNo           INTEGER      NOT NULL PRIMARY KEY,
    iOkmrDnpyShbts       SMALLINT     NOT NULL,             -- slot 0: 1 見積, 2 受注, 3 売上 ...
    iOkmrNo              INTEGER      NOT NULL,             -- おきまり番号
    cOkmrNm              VARCHAR(30)  NOT NULL DEFAULT '',  -- 名称
    cSkinKana            VARCHAR(30)  NOT NULL DEFAULT '',
    cSkinKey             VARCHAR(5)   NOT NULL DEFAULT '',
    iMsGyouSu            INTEGER      NOT NULL DEFAULT 0,
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP
);
CREATE UNIQUE INDEX ux_OkmrDnpy_no ON OkmrDnpy (iOkmrDnpyShbts, iOkmrNo);

CREATE TABLE OkmrDnpyMs (
    iOkmrEDPNo           INTEGER      NOT NULL,
    iSlotNo              INTEGER      NOT NULL,
    cData                VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (iOkmrEDPNo, iSlotNo),
    FOREIGN KEY (iOkmrEDPNo) REFERENCES OkmrDnpy (iOkmrEDPNo) ON DELETE CASCADE
);

-- =====================================================================
-- Functions, menus, users and rights
-- =====================================================================

CREATE TABLE SyoriMst (
    cSyoriCd             VARCHAR(30)  NOT NULL PRIMARY KEY, -- 処理コード
    cSyoriName           VARCHAR(30)  NOT NULL DEFAULT '',  -- 処理名 (menu name, window caption)
    cHaitaKb             VARCHAR(2)   NOT NULL DEFAULT '0', -- 排他区分 (0 none, 1 one user at a time, 2 company to itself)
    iUseFlg              SMALLINT     NOT NULL DEFAULT 1,   -- 使用 (1 = shown)
    iAplNigiKb           SMALLINT     NOT NULL DEFAULT 0,   -- 起動区分 (0 package with exclusive control, 1/2 outside program with/without, other package without)
    cKidouFile           VARCHAR(255) NOT NULL DEFAULT '',  -- 起動ファイル (outside programs)
    iDMenuID             INTEGER      NOT NULL DEFAULT -1   -- 表示順 (-1 = not offered)
);
CREATE INDEX ix_SyoriMst_order ON SyoriMst (iDMenuID);

-- Main menu, read whole in column order.
CREATE TABLE MenuBar (
    iMenuPos1            SMALLINT     NOT NULL,             -- 第1階層
    iMenuPos2            SMALLINT     NOT NULL DEFAULT 0,   -- 第2階層 (0 = the menu head)
    iMenuPos3            SMALLINT     NOT NULL DEFAULT 0,   -- 第3階層
    iMenuKb              SMALLINT     NOT NULL,             -- 1 command, 2 menu head, 3 separator
    cSyoriCd             VARCHAR(30),                       -- 処理コード (NULL for heads and separators)
    cMenuNm              VARCHAR(32)  NOT NULL DEFAULT '',  -- 表示名
    cAccessKey           VARCHAR(4)   NOT NULL DEFAULT '',  -- アクセスキー, shown as "(&K)"
    PRIMARY KEY (iMenuPos1, iMenuPos2, iMenuPos3)
);
CREATE INDEX ix_MenuBar_syori ON MenuBar (cSyoriCd);

-- Tool bar, read whole in column order.
CREATE TABLE ToolBar (
    iMenuPos             SMALLINT     NOT NULL PRIMARY KEY, -- ボタン位置
    iMenuKb              SMALLINT     NOT NULL,             -- 1 button, 3 separator
    cSyoriCd             VARCHAR(30),                       -- 処理コード (NULL for separators)
    cImage               VARCHAR(60)  NOT NULL DEFAULT ''   -- アイコン, below bmp/
);

-- Direct menu, read whole in column order (first twelve columns).
CREATE TABLE DirectMenu (
    iVTabPos             SMALLINT     NOT NULL,             -- タブ (1..3, 4, 9)
    iMenuPos1            SMALLINT     NOT NULL,             -- グループ
    iMenuPos2            SMALLINT     NOT NULL,             -- 項目
    iMenuKb              SMALLINT     NOT NULL,             -- 1 function, 2 heading
    cSyoriCd             VARCHAR(30),                       -- 処理コード ("N070" = user entry, NULL for headings)
    cMenuNm              VARCHAR(32)  NOT NULL DEFAULT '',  -- 表示名 ('' = SyoriMst.cSyoriName)
    cImage1              VARCHAR(60)  NOT NULL DEFAULT '',  -- 画像1, below bmp/
    cImage2              VARCHAR(60)  NOT NULL DEFAULT '',
    cImage3              VARCHAR(60)  NOT NULL DEFAULT '',
    cImage4              VARCHAR(60)  NOT NULL DEFAULT '',
    cImage5              VARCHAR(60)  NOT NULL DEFAULT '',  -- 画像5 (second picture of the button)
    iExtraNo             SMALLINT     NOT NULL DEFAULT 0,
    PRIMARY KEY (iVTabPos, iMenuPos1, iMenuPos2)
);

-- Users. cPassHash: libsodium crypto_pwhash_str text ('' = no login possible).
CREATE TABLE Visitor (
    iUserCd              INTEGER      NOT NULL PRIMARY KEY CHECK (iUserCd BETWEEN -32768 AND 32767), -- ユーザーコード
    cUserNm              VARCHAR(20)  NOT NULL DEFAULT '',  -- ログイン名
    cName                VARCHAR(30)  NOT NULL DEFAULT '',  -- ユーザー名
    iVisitorNInt1        INTEGER      NOT NULL DEFAULT 0,   -- bit 0 = may not print
    iVisitorNInt2        INTEGER      NOT NULL DEFAULT 0,   -- 予備
    cPassHash            VARCHAR(255) NOT NULL DEFAULT '',
    dLstUpdDay           TIMESTAMP
);

CREATE TABLE UserUseSyori (
    cSyoriCd             VARCHAR(30)  NOT NULL,
    iUserCd              INTEGER      NOT NULL,
    iAuthority           SMALLINT     NOT NULL DEFAULT 0,   -- 権限 (0 none, 1 or more may run)
    PRIMARY KEY (iUserCd, cSyoriCd)
);
CREATE INDEX ix_UserUseSyori_syori ON UserUseSyori (cSyoriCd);

-- User function settings: (user, settings number, slot) -> text.
-- Settings numbers: 5 見積, 6 受注, 8 売上, 10 入金 ... Slots 0 and 1 (user,
-- number) are the key and are not stored.
CREATE TABLE UserKinouStt (
    iUserCd              INTEGER      NOT NULL,
    iKinouSttNo          INTEGER      NOT NULL,             -- 設定番号 (item 4022)
    iSlotNo              INTEGER      NOT NULL,
    cSttAtai             VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (iUserCd, iKinouSttNo, iSlotNo)
);

-- Personal backup settings, one row per user.
CREATE TABLE knky (
    iUserCd              INTEGER      NOT NULL PRIMARY KEY,
    iKnkyNInt1           INTEGER      NOT NULL DEFAULT 0,   -- 世代数 (<= 0: daily/weekly/monthly)
    iKnkyNInt2           INTEGER      NOT NULL DEFAULT 0,   -- 高速バックアップ
    iKnkyNInt3           INTEGER      NOT NULL DEFAULT 0    -- 1日1回
);

-- Operation log. cOpeCd: "0010" start, "0011" end, '' for other entries.
CREATE TABLE OpeLog (
    dOpeDay              TIMESTAMP    NOT NULL,             -- 日時
    iUserCd              INTEGER      NOT NULL DEFAULT 0,
    cSyoriCd             VARCHAR(30)  NOT NULL DEFAULT '',  -- 処理コード
    cOpeCd               VARCHAR(4)   NOT NULL DEFAULT '',  -- 操作コード
    iOpeKb               SMALLINT     NOT NULL DEFAULT 0,   -- 種類 (1 印刷, 3 PDF/取込, 4 更新 ...)
    cOpeNm               VARCHAR(40)  NOT NULL DEFAULT '',  -- 操作 ("締め開始" ...)
    cOpeText1            VARCHAR(255) NOT NULL DEFAULT '',
    cOpeText2            VARCHAR(255) NOT NULL DEFAULT '',
    iOpeNo               INTEGER      NOT NULL DEFAULT 0,   -- ジョブ番号
    cTmnlNm              VARCHAR(64)  NOT NULL DEFAULT ''   -- 端末名
);
CREATE INDEX ix_OpeLog_day ON OpeLog (dOpeDay);
CREATE INDEX ix_OpeLog_user ON OpeLog (iUserCd, dOpeDay);

-- Counters: slip numbers by settings number (5 見積, 6 受注, 8 売上, 10 入金)
-- and internal numbers by table (101 on). The next number is iLstNo + 1.
CREATE TABLE Saiban (
    iSaibanKb            INTEGER      NOT NULL PRIMARY KEY,
    cSaibanNm            VARCHAR(40)  NOT NULL DEFAULT '',
    iLstNo               INTEGER      NOT NULL DEFAULT 0,   -- 最終番号
    iMaxNo               INTEGER      NOT NULL DEFAULT 2147483647
);

-- =====================================================================
-- Print conditions, search conditions, print scenes, report catalogue
-- =====================================================================

-- Saved print conditions per function code and name.
CREATE TABLE PrintJkn (
    cDispID              VARCHAR(30)  NOT NULL,             -- 処理コード
    cJknNm               VARCHAR(50)  NOT NULL,             -- 条件名称
    iOmomi               INTEGER      NOT NULL DEFAULT 0,   -- 重み (lists: descending)
    dLstUpdDay           TIMESTAMP,                         -- last saved (latest = last used)
    bJknData             BLOB,                              -- condition block (<= 7500 bytes)
    cJknVer              VARCHAR(255) NOT NULL DEFAULT '1', -- block format
    PRIMARY KEY (cDispID, cJknNm)
);
CREATE INDEX ix_PrintJkn_omomi ON PrintJkn (cDispID, iOmomi);
CREATE INDEX ix_PrintJkn_upd ON PrintJkn (cDispID, dLstUpdDay);

-- Saved search conditions (function code with last character "1").
CREATE TABLE KnskJkn (
    cDispID              VARCHAR(30)  NOT NULL,
    cJknNm               VARCHAR(50)  NOT NULL,
    iOmomi               INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP,
    bJknData             BLOB,
    cJknVer              VARCHAR(255) NOT NULL DEFAULT '1',
    PRIMARY KEY (cDispID, cJknNm)
);

CREATE TABLE KyotuKnsk (
    cDispID              VARCHAR(30)  NOT NULL,
    cJknTitle            VARCHAR(50)  NOT NULL,
    dLstUpdDay           TIMESTAMP,
    bJknData             BLOB,
    PRIMARY KEY (cDispID, cJknTitle)
);

CREATE TABLE PrtScene (
    iPrdType             SMALLINT     NOT NULL,             -- 0 consumer edition, 1 others
    cSceneTitle          VARCHAR(50)  NOT NULL,             -- シーン名
    iCustomizeKbn        SMALLINT     NOT NULL DEFAULT 1,   -- 1 = registered by the operator
    iRangeDnpy           SMALLINT     NOT NULL DEFAULT 0,   -- 伝票日付の範囲 (1..12, 0 none)
    iDetailShow          SMALLINT     NOT NULL DEFAULT 0,
    iChgMsgShow          SMALLINT     NOT NULL DEFAULT 0,
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP,
    PRIMARY KEY (iPrdType, cSceneTitle)
);
CREATE INDEX ix_PrtScene_upd ON PrtScene (dLstUpdDay);

CREATE TABLE PrtSceneMs (
    iPrdType             SMALLINT     NOT NULL,
    cSceneTitle          VARCHAR(50)  NOT NULL,
    iOrder               INTEGER      NOT NULL,             -- 印刷順 1..n
    cReportCNm           VARCHAR(7)   NOT NULL DEFAULT '',
    iReportNo            INTEGER      NOT NULL DEFAULT 0,
    cPrtJknNm            VARCHAR(50)  NOT NULL DEFAULT '',  -- 印刷条件 ('' none)
    cDispID              VARCHAR(30)  NOT NULL DEFAULT '',
    cSchJknNm            VARCHAR(50)  NOT NULL DEFAULT '',  -- 検索条件 ('' none)
    PRIMARY KEY (iPrdType, cSceneTitle, iOrder),
    FOREIGN KEY (iPrdType, cSceneTitle) REFERENCES PrtScene (iPrdType, cSceneTitle) ON DELETE CASCADE
);

CREATE TABLE ReportParam (
    iReportID            INTEGER      NOT NULL PRIMARY KEY, -- report number = iReportID mod 10000
    iReportNo            INTEGER      NOT NULL DEFAULT 0,
    cReportCNm           VARCHAR(7)   NOT NULL DEFAULT '',  -- 帳票クラス ("D040A00" ...)
    cReportNm            VARCHAR(60)  NOT NULL DEFAULT '',
    iSupplyKbn           SMALLINT     NOT NULL DEFAULT 0,   -- 1 = pre-printed paper
    iDispOrder           INTEGER      NOT NULL DEFAULT 0,
    iHyj                 SMALLINT     NOT NULL DEFAULT 1
);
CREATE INDEX ix_ReportParam_class ON ReportParam (cReportCNm, iReportNo);
CREATE INDEX ix_ReportParam_order ON ReportParam (cReportCNm, iDispOrder);

CREATE TABLE RptRelParam (
    cReportCNm           VARCHAR(7)   NOT NULL,
    cSyoriCd             VARCHAR(30)  NOT NULL,
    PRIMARY KEY (cReportCNm, cSyoriCd)
);

CREATE TABLE ReportGroup (
    iReportGroupNo       INTEGER      NOT NULL PRIMARY KEY,
    cReportGroupNm       VARCHAR(60)  NOT NULL DEFAULT ''
);

CREATE TABLE RptGroupRptClass (
    iReportGroupNo       INTEGER      NOT NULL,
    cReportCNm           VARCHAR(7)   NOT NULL,
    PRIMARY KEY (iReportGroupNo, cReportCNm)
);
CREATE INDEX ix_RptGroupRptClass_class ON RptGroupRptClass (cReportCNm);

-- Label slots of a report: MAX(iLineNo) = labels per sheet.
CREATE TABLE ReportFieldParam (
    cReportCNm           VARCHAR(7)   NOT NULL,
    iReportNo            INTEGER      NOT NULL,
    iLineNo              INTEGER      NOT NULL,
    PRIMARY KEY (cReportCNm, iReportNo, iLineNo)
);

-- =====================================================================
-- Journal export: conditions, patterns, correspondences, history and the
-- accounting product's imported masters
-- =====================================================================

CREATE TABLE KkoSwkSksJkn (
    iJknCd               INTEGER      NOT NULL PRIMARY KEY, -- always 1
    cJknNm               VARCHAR(50)  NOT NULL DEFAULT '',
    iSytrykKsk           SMALLINT     NOT NULL DEFAULT 0,   -- 出力形式 (1-based)
    iDnpyNoFbnHh         SMALLINT     NOT NULL DEFAULT 2,   -- 伝票番号 (1 なし, 2 最大+1, 3 開始番号から)
    iKsDnpyNo            INTEGER      NOT NULL DEFAULT 1,
    iSykKknKs            INTEGER      NOT NULL DEFAULT 0,   -- 期間 from
    iSykKknSry           INTEGER      NOT NULL DEFAULT 0,   -- 期間 to
    iMsytrk              SMALLINT     NOT NULL DEFAULT 1,   -- 未出力のみ
    iKkUrDnpy            SMALLINT     NOT NULL DEFAULT 1,   -- 掛売上
    iKUrDnpy             SMALLINT     NOT NULL DEFAULT 1,   -- 現金売上
    iNyknDnpy            SMALLINT     NOT NULL DEFAULT 1,   -- 入金
    iKkShirDnpy          SMALLINT     NOT NULL DEFAULT 1,   -- 掛仕入
    iGnknShirDnpy        SMALLINT     NOT NULL DEFAULT 1,   -- 現金仕入
    iShhriDnpy           SMALLINT     NOT NULL DEFAULT 1,   -- 支払
    iSykHh               SMALLINT     NOT NULL DEFAULT 1,   -- 集計 (1 伝票, 2 取引先, 3 全体)
    iFusn1               SMALLINT     NOT NULL DEFAULT 1,
    iFusn2               SMALLINT     NOT NULL DEFAULT 1,
    iUrgNyknBmnSht       SMALLINT     NOT NULL DEFAULT 1,   -- 部門 (0 なし, 1 担当者, 2-4 区分1-3)
    iShirShhriBmnSht     SMALLINT     NOT NULL DEFAULT 1,
    iTkskbtKmkSht        SMALLINT     NOT NULL DEFAULT 0,
    iShirskbtKmkSht      SMALLINT     NOT NULL DEFAULT 0,
    iUrgNyknTaxSht       SMALLINT     NOT NULL DEFAULT 0,
    iShirShhriTaxSht     SMALLINT     NOT NULL DEFAULT 0,
    iItkHnbDnpySht       SMALLINT     NOT NULL DEFAULT 1,   -- 委託 (1 含む, 2 除く, 3 のみ)
    iSwkSksKns           INTEGER      NOT NULL DEFAULT 0,
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,
    dLstUpdDay           TIMESTAMP,
    iKkoSwkSksJkn2       INTEGER      NOT NULL DEFAULT 0,   -- low 16 bits sales, high 16 bits purchase flag
    iKkoSwkSksJkn3       INTEGER      NOT NULL DEFAULT 0,   -- bit n-1: deposit kind n per partner
    iKkoSwkSksJkn4       INTEGER      NOT NULL DEFAULT 0,   -- bit n-1: payment kind n per partner
    iKkoSwkSksJkn5       INTEGER      NOT NULL DEFAULT 0    -- 1 = direct transfer
);

CREATE TABLE SwkStt (
    iJknCd               INTEGER      NOT NULL,
    iSwkSybt             SMALLINT     NOT NULL,             -- 1 掛売, 2 小売, 3 入金, 4 掛仕入, 5 現金仕入, 6 支払
    iMsKbn               SMALLINT     NOT NULL,             -- 明細区分
    iDRKmkCd             INTEGER      NOT NULL DEFAULT 0,   -- 借方科目
    iDRHjyKmkCd          INTEGER      NOT NULL DEFAULT 0,   -- 借方補助
    iCRKmkCd             INTEGER      NOT NULL DEFAULT 0,   -- 貸方科目
    iCRHjyKmkCd          INTEGER      NOT NULL DEFAULT 0,   -- 貸方補助
    iBmnSht              SMALLINT     NOT NULL DEFAULT 0,   -- 0 なし, 1 借方, 2 貸方, 3 両方
    iSwkStt1             INTEGER      NOT NULL DEFAULT 0,
    iSwkStt2             INTEGER      NOT NULL DEFAULT 0,
    iSwkStt3             INTEGER      NOT NULL DEFAULT 0,
    iSwkStt4             INTEGER      NOT NULL DEFAULT 0,
    iSwkStt5             INTEGER      NOT NULL DEFAULT 0,
    cSwkStt1             VARCHAR(50)  NOT NULL DEFAULT '',
    cSwkStt2             VARCHAR(50)  NOT NULL DEFAULT '',
    cSwkStt3             VARCHAR(50)  NOT NULL DEFAULT '',
    cSwkStt4             VARCHAR(50)  NOT NULL DEFAULT '',
    cSwkStt5             VARCHAR(50)  NOT NULL DEFAULT '',
    PRIMARY KEY (iJknCd, iSwkSybt, iMsKbn)
);

CREATE TABLE KmkTaio (
    iJknCd               INTEGER      NOT NULL,
    iUrgShirKbn          SMALLINT     NOT NULL,             -- 1 得意先, 2 仕入先, 11-19, 31-39 per detail kind
    cCd                  VARCHAR(13)  NOT NULL,             -- 得意先コード / 仕入先コード
    iKmkCd               INTEGER      NOT NULL DEFAULT 0,   -- 科目 (KKmk)
    iHjyKmkCd            INTEGER      NOT NULL DEFAULT 0,   -- 補助科目 (KKmk.iHjKmkCd)
    iKmkTaio1            INTEGER      NOT NULL DEFAULT 0,
    iKmkTaio2            INTEGER      NOT NULL DEFAULT 0,
    iKmkTaio3            INTEGER      NOT NULL DEFAULT 0,
    iKmkTaio4            INTEGER      NOT NULL DEFAULT 0,
    iKmkTaio5            INTEGER      NOT NULL DEFAULT 0,
    cKmkTaio1            VARCHAR(50)  NOT NULL DEFAULT '',
    cKmkTaio2            VARCHAR(50)  NOT NULL DEFAULT '',
    cKmkTaio3            VARCHAR(50)  NOT NULL DEFAULT '',
    cKmkTaio4            VARCHAR(50)  NOT NULL DEFAULT '',
    cKmkTaio5            VARCHAR(50)  NOT NULL DEFAULT '',
    PRIMARY KEY (iJknCd, iUrgShirKbn, cCd)
);

CREATE TABLE BmnTaio (
    iJknCd               INTEGER      NOT NULL,
    iUrgShirKbn          SMALLINT     NOT NULL,             -- 1 売上・入金, 2 仕入・支払
    cCd                  VARCHAR(4)   NOT NULL,             -- 担当者コード / 区分コード
    iBmnCd               INTEGER      NOT NULL DEFAULT 0,   -- 会計の部門 (value of KBmn.cBmnCd)
    iBmnTaio1            INTEGER      NOT NULL DEFAULT 0,
    iBmnTaio2            INTEGER      NOT NULL DEFAULT 0,
    iBmnTaio3            INTEGER      NOT NULL DEFAULT 0,
    iBmnTaio4            INTEGER      NOT NULL DEFAULT 0,
    iBmnTaio5            INTEGER      NOT NULL DEFAULT 0,
    cBmnTaio1            VARCHAR(50)  NOT NULL DEFAULT '',
    cBmnTaio2            VARCHAR(50)  NOT NULL DEFAULT '',
    cBmnTaio3            VARCHAR(50)  NOT NULL DEFAULT '',
    cBmnTaio4            VARCHAR(50)  NOT NULL DEFAULT '',
    cBmnTaio5            VARCHAR(50)  NOT NULL DEFAULT '',
    PRIMARY KEY (iJknCd, iUrgShirKbn, cCd)
);

-- Slips already turned into journal lines.
CREATE TABLE KkoSwkSksRrk (
    iDnpyShbts           SMALLINT     NOT NULL,             -- 1 売上, 2 入金, 3 仕入, 4 支払
    iDnpyEDPNo           INTEGER      NOT NULL,
    iLstUpdU             INTEGER      NOT NULL DEFAULT 0,   -- the slip's last updater then
    dLstUpdDay           TIMESTAMP,                         -- the slip's last update then
    PRIMARY KEY (iDnpyShbts, iDnpyEDPNo)
);
CREATE INDEX ix_KkoSwkSksRrk_edp ON KkoSwkSksRrk (iDnpyEDPNo, iDnpyShbts);

-- Accounts and sub-accounts of the accounting product ("m_kamoku.csv", "m_hojo.csv").
CREATE TABLE KKmk (
    iKmkTshNo            INTEGER      NOT NULL DEFAULT 0,
    iHjKmkTshNo          INTEGER      NOT NULL DEFAULT 0,
    cKnjKmkCd            VARCHAR(9)   NOT NULL DEFAULT '',
    cInitKnjKmkCd        VARCHAR(9)   NOT NULL DEFAULT '',
    iKmkCd               INTEGER      NOT NULL,             -- 科目コード
    iHjKmkCd             INTEGER      NOT NULL DEFAULT 0,   -- 補助科目コード (0 = the account)
    cInitEiji            VARCHAR(8)   NOT NULL DEFAULT '',
    cInitKana            VARCHAR(8)   NOT NULL DEFAULT '',
    cKmkNm               VARCHAR(61)  NOT NULL DEFAULT '',
    cKmkRNm              VARCHAR(33)  NOT NULL DEFAULT '',
    iKmkKb               INTEGER      NOT NULL DEFAULT 0,
    iTshkKb              SMALLINT     NOT NULL DEFAULT 0,
    iKrktTaxCd           INTEGER      NOT NULL DEFAULT 0,
    iKshktTaxCd          INTEGER      NOT NULL DEFAULT 0,
    iBmnKnr              SMALLINT     NOT NULL DEFAULT 0,
    iKKmkNInt1           INTEGER      NOT NULL DEFAULT 0,
    iKKmkNInt2           INTEGER      NOT NULL DEFAULT 0,
    cKKmkNChr1           VARCHAR(50)  NOT NULL DEFAULT '',
    cKKmkNChr2           VARCHAR(50)  NOT NULL DEFAULT '',
    PRIMARY KEY (iKmkCd, iHjKmkCd)
);
CREATE INDEX ix_KKmk_order ON KKmk (iKmkTshNo, iHjKmkTshNo);

-- Departments of the accounting product ("m_bumon.csv").
CREATE TABLE KBmn (
    iBmnTshNo            INTEGER      NOT NULL DEFAULT 0,
    cBmnCd               VARCHAR(5)   NOT NULL PRIMARY KEY, -- "0" / "10000" = 全社
    cInitEiji            VARCHAR(8)   NOT NULL DEFAULT '',
    cInitKana            VARCHAR(8)   NOT NULL DEFAULT '',
    cBmnNm               VARCHAR(30)  NOT NULL DEFAULT '',
    cBmnRNm              VARCHAR(16)  NOT NULL DEFAULT '',
    iKBmnNInt1           INTEGER      NOT NULL DEFAULT 0,
    iKBmnNInt2           INTEGER      NOT NULL DEFAULT 0,
    cKBmnNChr1           VARCHAR(50)  NOT NULL DEFAULT '',
    cKBmnNChr2           VARCHAR(50)  NOT NULL DEFAULT ''
);
CREATE INDEX ix_KBmn_order ON KBmn (iBmnTshNo);
