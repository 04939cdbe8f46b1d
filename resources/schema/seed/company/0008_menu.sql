-- Functions of this system and their menus. Only functions that a package of
-- this system answers get a row. cHaitaKb: 0 = no exclusive control beyond one
-- window per user, 1 = one user of the company at a time, 2 = needs the
-- company to itself. iAplNigiKb 0 = package function with exclusive control.

INSERT INTO SyoriMst (cSyoriCd, cSyoriName, cHaitaKb, iUseFlg, iAplNigiKb, cKidouFile, iDMenuID) VALUES
    ('D010', '見積入力',                 '0', 1, 0, '', 10),
    ('D020', '受注入力',                 '0', 1, 0, '', 20),
    ('D030', '伝票入力メニュー',         '0', 1, 0, '', 30),
    ('D040', '売上伝票入力',             '0', 1, 0, '', 40),
    ('D050', '発行・請求メニュー',       '0', 1, 0, '', 50),
    ('D060', '納品書・請求書一括発行',   '1', 1, 0, '', 60),
    ('D070', '荷札・宛名ラベル発行',     '0', 1, 0, '', 70),
    ('D080', '請求締切・請求書発行',     '1', 1, 0, '', 80),
    ('D090', '入金伝票入力',             '0', 1, 0, '', 90),
    ('L010', 'データコンバート',         '2', 1, 0, '', 110),
    ('L020', '帳票レイアウト編集',       '0', 1, 0, '', 120),
    ('L030', '仕訳データ作成',           '1', 1, 0, '', 130),
    ('L040', '払込票印刷',               '0', 1, 0, '', 140),
    ('L050', 'テキストデータ入力',       '1', 1, 0, '', 150),
    ('L060', 'テキストデータ出力',       '0', 1, 0, '', 160),
    ('L070', 'ツールメニュー',           '0', 1, 0, '', 170),
    ('L080', 'ユーザー処理状況',         '0', 1, 0, '', 180),
    ('L090', '操作ログ',                 '0', 1, 0, '', 190),
    ('L100', '帳票レイアウトマニュアル', '0', 1, 0, '', 200),
    ('L110', '一括帳票印刷',             '1', 1, 0, '', 210);

-- Main menu: kind 2 heads (positions n, 0, 0), kind 1 commands, kind 3 separators.
INSERT INTO MenuBar (iMenuPos1, iMenuPos2, iMenuPos3, iMenuKb, cSyoriCd, cMenuNm, cAccessKey) VALUES
    (1, 0,  0, 2, NULL,   '日次',                     'D'),
    (1, 1,  0, 1, 'D010', '見積入力',                 'M'),
    (1, 2,  0, 1, 'D020', '受注入力',                 'J'),
    (1, 3,  0, 1, 'D040', '売上伝票入力',             'U'),
    (1, 4,  0, 1, 'D090', '入金伝票入力',             'N'),
    (1, 5,  0, 3, NULL,   '',                         ''),
    (1, 6,  0, 1, 'D060', '納品書・請求書一括発行',   'I'),
    (1, 7,  0, 1, 'D070', '荷札・宛名ラベル発行',     'L'),
    (1, 8,  0, 1, 'D080', '請求締切・請求書発行',     'S'),
    (1, 9,  0, 3, NULL,   '',                         ''),
    (1, 10, 0, 1, 'D030', '伝票入力メニュー',         'O'),
    (1, 11, 0, 1, 'D050', '発行・請求メニュー',       'K'),
    (2, 0,  0, 2, NULL,   'ツール',                   'T'),
    (2, 1,  0, 1, 'L010', 'データコンバート',         'C'),
    (2, 2,  0, 1, 'L030', '仕訳データ作成',           'W'),
    (2, 3,  0, 3, NULL,   '',                         ''),
    (2, 4,  0, 1, 'L110', '一括帳票印刷',             'B'),
    (2, 5,  0, 1, 'L040', '払込票印刷',               'P'),
    (2, 6,  0, 3, NULL,   '',                         ''),
    (2, 7,  0, 1, 'L050', 'テキストデータ入力',       'I'),
    (2, 8,  0, 1, 'L060', 'テキストデータ出力',       'E'),
    (2, 9,  0, 3, NULL,   '',                         ''),
    (2, 10, 0, 1, 'L020', '帳票レイアウト編集',       'R'),
    (2, 11, 0, 1, 'L100', '帳票レイアウトマニュアル', 'M'),
    (2, 12, 0, 3, NULL,   '',                         ''),
    (2, 13, 0, 1, 'L070', 'ツールメニュー',           'S'),
    (2, 14, 0, 1, 'L080', 'ユーザー処理状況',         'U'),
    (2, 15, 0, 1, 'L090', '操作ログ',                 'G');

-- Tool bar: kind 1 buttons, kind 3 separators. Icons below bmp/.
INSERT INTO ToolBar (iMenuPos, iMenuKb, cSyoriCd, cImage) VALUES
    (1,  1, 'D010', 'D010S.png'),
    (2,  1, 'D020', 'D020S.png'),
    (3,  1, 'D040', 'D040S.png'),
    (4,  1, 'D090', 'D090S.png'),
    (5,  3, NULL,   ''),
    (6,  1, 'D060', 'D060S.png'),
    (7,  1, 'D080', 'D080S.png'),
    (8,  1, 'D070', 'D070S.png'),
    (9,  3, NULL,   ''),
    (10, 1, 'L110', 'L110S.png');

-- Direct menu: per tab a page heading (n, 0, 0), group headings (n, g, 0) and
-- function buttons (n, g, i). Pictures below bmp/: code + "N.bmp" and "I.bmp".
INSERT INTO DirectMenu (iVTabPos, iMenuPos1, iMenuPos2, iMenuKb, cSyoriCd, cMenuNm, cImage1, cImage5) VALUES
    (1, 0, 0, 2, NULL,   '日常業務',   '', ''),
    (1, 1, 0, 2, NULL,   '販売業務',   '', ''),
    (1, 1, 1, 1, 'D010', '',           'D010N.bmp', 'D010I.bmp'),
    (1, 1, 2, 1, 'D020', '',           'D020N.bmp', 'D020I.bmp'),
    (1, 1, 3, 1, 'D040', '',           'D040N.bmp', 'D040I.bmp'),
    (1, 1, 4, 1, 'D090', '',           'D090N.bmp', 'D090I.bmp'),
    (1, 2, 0, 2, NULL,   '請求・出荷', '', ''),
    (1, 2, 1, 1, 'D060', '',           'D060N.bmp', 'D060I.bmp'),
    (1, 2, 2, 1, 'D080', '',           'D080N.bmp', 'D080I.bmp'),
    (1, 2, 3, 1, 'D070', '',           'D070N.bmp', 'D070I.bmp'),
    (1, 3, 0, 2, NULL,   '照会',       '', ''),
    (1, 3, 1, 1, 'D030', '',           'D030N.bmp', 'D030I.bmp'),
    (1, 3, 2, 1, 'D050', '',           'D050N.bmp', 'D050I.bmp'),
    (2, 0, 0, 2, NULL,   'ツール',     '', ''),
    (2, 1, 0, 2, NULL,   'データ',     '', ''),
    (2, 1, 1, 1, 'L010', '',           'L010N.bmp', 'L010I.bmp'),
    (2, 1, 2, 1, 'L030', '',           'L030N.bmp', 'L030I.bmp'),
    (2, 1, 3, 1, 'L050', '',           'L050N.bmp', 'L050I.bmp'),
    (2, 1, 4, 1, 'L060', '',           'L060N.bmp', 'L060I.bmp'),
    (2, 2, 0, 2, NULL,   '印刷',       '', ''),
    (2, 2, 1, 1, 'L110', '',           'L110N.bmp', 'L110I.bmp'),
    (2, 2, 2, 1, 'L040', '',           'L040N.bmp', 'L040I.bmp'),
    (2, 2, 3, 1, 'L020', '',           'L020N.bmp', 'L020I.bmp'),
    (2, 2, 4, 1, 'L100', '',           'L100N.bmp', 'L100I.bmp'),
    (2, 3, 0, 2, NULL,   '管理',       '', ''),
    (2, 3, 1, 1, 'L070', '',           'L070N.bmp', 'L070I.bmp'),
    (2, 3, 2, 1, 'L080', '',           'L080N.bmp', 'L080I.bmp'),
    (2, 3, 3, 1, 'L090', '',           'L090N.bmp', 'L090I.bmp');
