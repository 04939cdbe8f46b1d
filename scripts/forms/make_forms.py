#!/usr/bin/env python3
"""Writes resources/forms/<form code>.json, the print forms of the sales slip.

Positions in 0.1 mm from the part's origin, font sizes in points. Run from the
repository root after changing a layout; the JSON files are what the program
reads (and what an installation may replace with its own layouts).
"""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), '..', '..', 'resources', 'forms')
W = 2100


def f(s, g, i, x, y, w, h, size=9, align='left', r=0, font=None, kind=None):
    d = {'s': s, 'g': g, 'i': i, 'x': x, 'y': y, 'w': w, 'h': h, 'size': size}
    if r:
        d['r'] = r
    if align != 'left':
        d['align'] = align
    if font:
        d['font'] = font
    if kind:
        d['kind'] = kind
    return d


def t(x, y, w, h, text, size=8, align='left', bold=False, font=None):
    d = {'x': x, 'y': y, 'w': w, 'h': h, 'text': text, 'size': size}
    if align != 'left':
        d['align'] = align
    if bold:
        d['bold'] = True
    if font:
        d['font'] = font
    return d


def box(x, y, w, h, width=2, fill=None):
    d = {'x': x, 'y': y, 'w': w, 'h': h, 'width': width}
    if fill:
        d['fill'] = fill
    return d


def addressee(fields, texts, x=80, y=110):
    fields += [f(1, 1, 80505, x, y - 30, 400, 28, 7),
               f(1, 1, 80520, x, y, 500, 35, 9),
               f(1, 1, 80521, x, y + 35, 900, 35, 9),
               f(1, 1, 80522, x, y + 70, 900, 35, 9),
               f(1, 1, 80523, x, y + 115, 850, 50, 12),
               f(1, 2, 80523, x, y + 165, 850, 50, 12),
               f(1, 1, 80526, x + 860, y + 115, 120, 50, 12),
               f(1, 1, 80524, x, y + 220, 900, 35, 9),
               f(1, 1, 80525, x, y + 255, 900, 35, 9),
               f(1, 1, 80567, x, y + 290, 440, 30, 7),
               f(1, 1, 80568, x + 450, y + 290, 440, 30, 7)]


def own_company(fields, texts, x=1280, y=110, bank=True):
    fields += [f(1, 1, 80492, x, y, 740, 45, 11),
               f(1, 1, 80493, x, y + 45, 740, 40, 10),
               f(1, 51, 1002, x, y + 90, 300, 32, 8),
               f(1, 51, 3005, x, y + 122, 740, 32, 8),
               f(1, 51, 3006, x, y + 154, 740, 32, 8),
               f(1, 1, 80494, x, y + 186, 360, 32, 8),
               f(1, 1, 80495, x + 370, y + 186, 360, 32, 8),
               f(1, 53, 1010, x, y + 218, 740, 32, 8)]
    if bank:
        fields += [f(1, 52, 1074, x, y + 250, 240, 30, 7),
                   f(1, 52, 3189, x + 240, y + 250, 200, 30, 7),
                   f(1, 52, 1123, x + 440, y + 250, 80, 30, 7),
                   f(1, 52, 1134, x + 520, y + 250, 220, 30, 7),
                   f(1, 52, 1079, x, y + 280, 740, 28, 7)]


def slip_number(fields, texts, date_style):
    texts += [t(1280, 30, 150, 30, '伝票番号', 7), t(1700, 30, 80, 30, '日付', 7)]
    fields += [f(1, 53, 20001, 1430, 30, 260, 30, 9), f(1, 53, 20002, 1780, 30, 300, 30, 9)]
    if date_style == 'full':
        texts.append(t(1280, 68, 150, 30, '請求日', 7))
        fields.append(f(1, 1, 80504, 1430, 68, 400, 30, 9))
    else:
        texts += [t(1280, 68, 150, 30, '請求日', 7), t(1560, 68, 40, 30, '年', 7),
                  t(1660, 68, 40, 30, '月', 7), t(1760, 68, 40, 30, '日', 7)]
        fields += [f(1, 1, 80504, 1430, 68, 125, 30, 9, 'right'), f(1, 2, 80504, 1600, 68, 55, 30, 9, 'right'),
                   f(1, 3, 80504, 1700, 68, 55, 30, 9, 'right')]


def detail_table(fields, texts, boxes, rules, lines, y0, pitch):
    cols = [(80, 820, '品番・品名'), (900, 200, '数量'), (1100, 100, '単位'), (1200, 250, '単価'),
            (1450, 300, '金額'), (1750, 270, '摘要')]
    for x, w, cap in cols:
        boxes.append(box(x, y0, w, 45, 2, '#e8eef5'))
        texts.append(t(x, y0, w, 45, cap, 8, 'center'))
        boxes.append(box(x, y0 + 45, w, lines * pitch, 2))
    for n in range(1, lines):
        rules.append([80, y0 + 45 + n * pitch, 2020, y0 + 45 + n * pitch, 1])
    ry = y0 + 45
    # Texts fit their row (a narrow row takes smaller type): the product code
    # in the upper part, clear of the row line, the name below it.
    small = pitch < 50
    split = round(pitch * 0.42)
    fields += [f(2, 51, 1013, 90, ry + 1, 400, split - 1, 5 if small else 6),
               f(2, 1, 1014, 90, ry + split, 800, pitch - split - 1, 7 if small else 8),
               # the reduced-rate mark stands left of the amount, outside its box
               f(2, 1, 80612, 1455, ry, 40, pitch, 8),
               f(2, 1, 1087, 900, ry, 190, pitch, 9, 'right'),
               f(2, 1, 1021, 1100, ry, 100, pitch, 8, 'center'),
               f(2, 51, 1088, 1200, ry, 200, pitch, 9, 'right'),
               f(2, 51, 80437, 1402, ry, 46, pitch, 6),
               f(2, 1, 80545, 1497, ry, 243, pitch, 9, 'right'),
               f(2, 1, 80546, 1760, ry + 1, 250, pitch / 2 - 1, 6 if small else 7),
               f(2, 2, 80546, 1760, ry + pitch / 2, 250, pitch / 2, 6 if small else 7)]
    return y0 + 45 + lines * pitch


def totals_footer(fields, texts, boxes, yf, show_amounts=True):
    fields += [f(9, 1, 80547, 80, yf + 5, 1000, 35, 8), f(9, 1, 80613, 80, yf + 88, 1100, 36, 7)]
    texts.append(t(80, yf + 45, 120, 35, '摘要', 8))
    fields.append(f(9, 1, 80551, 200, yf + 45, 900, 35, 9))
    for k, (cap, item) in enumerate([('税抜金額', 80548), ('消費税等', 80549), ('合計', 80550)]):
        boxes.append(box(1200, yf + k * 42, 250, 42, 2, '#e8eef5'))
        texts.append(t(1200, yf + k * 42, 250, 42, cap, 8, 'center'))
        boxes.append(box(1450, yf + k * 42, 300, 42, 2))
        fields.append(f(9, 1, item, 1455, yf + k * 42, 285, 42, 10 if item == 80550 else 9, 'right'))


def slip_block(lines, height, date_style='full', goods=False, addressed=True):
    fields, texts, boxes, rules = [], [], [], []
    texts.append(t(700, 20, 700, 70, '{title}', 16, 'center', True))
    if addressed:
        addressee(fields, texts)
    # A goods receipt carries the receiver's block where the own company stands elsewhere.
    if not goods:
        own_company(fields, texts)
    slip_number(fields, texts, date_style)
    # below the addressee's spare texts, above the detail table
    fields.append(f(1, 1, 80506, 80, 430, 900, 32, 8))
    if goods:
        texts.append(t(1280, 415, 200, 30, '受領者', 7))
        # the honorific 80559 follows the last name line on its right
        fields += [f(1, 1, 80554, 1280, 110, 590, 45, 11), f(1, 2, 80554, 1280, 155, 590, 40, 10),
                   f(1, 3, 80554, 1280, 195, 740, 35, 9), f(1, 1, 80555, 1280, 232, 300, 30, 8),
                   f(1, 1, 80556, 1280, 262, 740, 30, 8), f(1, 1, 80557, 1280, 292, 740, 30, 8),
                   f(1, 1, 80559, 1880, 110, 140, 45, 11), f(1, 2, 80559, 1880, 155, 140, 40, 10)]
        boxes.append(box(1880, 330, 140, 120, 2))
        texts.append(t(1880, 330, 140, 30, '受領印', 7, 'center'))
    pitch = 50 if lines <= 8 else 45
    yf = detail_table(fields, texts, boxes, rules, lines, 465, pitch) + 8
    totals_footer(fields, texts, boxes, yf)
    if yf + 130 > height:
        raise SystemExit('slip block too tall: %d lines in %d' % (lines, height))
    return {'rowPitch': pitch, 'texts': texts, 'boxes': boxes, 'rules': rules, 'fields': fields}


def receipt_block(height):
    fields, texts, boxes, rules = [], [], [], []
    texts.append(t(700, 20, 700, 80, '{title}', 20, 'center', True))
    addressee(fields, texts, 80, 130)
    own_company(fields, texts, 1280, 110, bank=False)
    slip_number(fields, texts, 'full')
    boxes.append(box(300, 480, 1300, 110, 3))
    fields.append(f(1, 1, 80552, 320, 480, 1260, 110, 22, 'center'))
    texts.append(t(320, 600, 1260, 40, '上記正に領収いたしました', 9, 'center'))
    texts.append(t(300, 650, 200, 40, '内消費税等', 8))
    fields.append(f(1, 1, 80553, 500, 650, 400, 40, 10, 'right'))
    texts.append(t(300, 700, 120, 40, '但し', 8))
    fields += [f(1, 1, 80551, 420, 700, 850, 40, 9), f(9, 1, 80551, 420, 745, 900, 35, 8),
               f(1, 1, 80574, 1500, 650, 500, 40, 9), f(1, 1, 99021, 80, 30, 300, 50, 14),
               f(1, 1, 1010, 1280, 700, 740, 35, 8), f(9, 1, 80550, 1500, 745, 500, 35, 8, 'right'),
               f(9, 1, 80547, 80, 790, 1000, 35, 8)]
    boxes.append(box(1700, 480, 300, 150, 1))
    fields.append(f(1, 1, 99022, 1700, 480, 300, 150, 10, 'center'))
    return {'rowPitch': 50, 'texts': texts, 'boxes': boxes, 'rules': rules, 'fields': fields}


def unified_block(lines, height):
    fields, texts, boxes, rules = [], [], [], []
    texts.append(t(600, 20, 900, 60, '{title}', 14, 'center', True))
    texts.append(t(80, 20, 400, 30, '(統一伝票)', 7))
    texts += [t(80, 90, 200, 30, '社名', 7), t(80, 200, 200, 30, '店名', 7), t(1280, 90, 200, 30, '取引先名', 7),
              t(1280, 200, 200, 30, '伝票番号', 7), t(1600, 200, 150, 30, '発注日', 7), t(1280, 250, 250, 30, '取引先コード', 7)]
    fields += [f(1, 1, 80531, 80, 120, 1010, 45, 11), f(1, 1, 80558, 1100, 120, 100, 45, 11),
               f(1, 1, 80533, 80, 165, 300, 30, 8), f(1, 1, 80534, 80, 230, 1100, 30, 8),
               f(1, 1, 80535, 80, 260, 1100, 30, 8), f(1, 1, 80569, 80, 300, 1100, 35, 9),
               f(1, 1, 80530, 1280, 120, 740, 45, 11), f(1, 2, 80530, 1280, 165, 740, 30, 8),
               f(1, 53, 20001, 1400, 200, 200, 30, 9), f(1, 1, 80532, 1750, 200, 270, 30, 9),
               f(1, 1, 13038, 1530, 250, 100, 30, 9), f(1, 2, 13038, 1640, 250, 100, 30, 9)]
    cols = [(80, 640, '品名・規格'), (720, 200, '品番'), (920, 150, '数量'), (1070, 230, '原単価'),
            (1300, 250, '原価金額'), (1550, 200, '売単価'), (1750, 270, '売価金額')]
    y0 = 340
    pitch = 60
    for x, w, cap in cols:
        boxes.append(box(x, y0, w, 40, 2, '#f1ece0'))
        texts.append(t(x, y0, w, 40, cap, 8, 'center'))
        boxes.append(box(x, y0 + 40, w, lines * pitch, 2))
    for n in range(1, lines):
        rules.append([80, y0 + 40 + n * pitch, 2020, y0 + 40 + n * pitch, 1])
    ry = y0 + 40
    fields += [f(2, 1, 80542, 90, ry + 4, 620, 28, 8), f(2, 1, 80540, 90, ry + 32, 620, 26, 7),
               f(2, 1, 1013, 725, ry + 4, 190, 26, 6), f(2, 1, 11001, 725, ry + 30, 190, 28, 6),
               f(2, 1, 80536, 920, ry, 110, pitch, 9, 'right'), f(2, 2, 80536, 1032, ry, 35, pitch, 7),
               f(2, 1, 80537, 1070, ry, 180, pitch, 9, 'right'), f(2, 2, 80537, 1252, ry, 45, pitch, 7),
               f(2, 1, 80538, 1300, ry, 240, pitch, 9, 'right'), f(2, 1, 10019, 1550, ry, 190, pitch, 9, 'right'),
               f(2, 1, 80539, 1750, ry, 260, pitch, 9, 'right')]
    yf = ry + lines * pitch + 5
    texts += [t(80, yf, 120, 40, '箱数', 8), t(720, yf, 200, 40, '合計', 8, 'center'), t(80, yf + 45, 120, 35, '備考', 8),
              t(1280, yf + 45, 200, 35, '担当者', 8)]
    fields += [f(9, 1, 80412, 200, yf, 150, 40, 9, 'right'), f(9, 1, 80536, 920, yf, 110, 40, 9, 'right'),
               f(9, 2, 80536, 1032, yf, 35, 40, 7), f(9, 1, 80538, 1300, yf, 240, 40, 10, 'right'),
               f(9, 1, 80539, 1750, yf, 260, 40, 10, 'right'), f(9, 1, 80611, 1550, yf, 190, 40, 8, 'right'),
               f(9, 1, 20013, 200, yf + 45, 1000, 35, 9), f(9, 1, 80541, 1480, yf + 45, 540, 35, 9),
               f(9, 1, 1063, 200, yf + 80, 1000, 35, 8), f(9, 1, 80532, 1480, yf + 80, 300, 35, 8)]
    if yf + 120 > height:
        raise SystemExit('unified block too tall')
    return {'rowPitch': pitch, 'texts': texts, 'boxes': boxes, 'rules': rules, 'fields': fields}


def pay_block(codes):
    """Payment slip (払込取扱票): left the slip the agency keeps, right the payer's receipt."""
    fields, texts, boxes, rules = [], [], [], []
    texts += [t(60, 15, 500, 55, '払込取扱票', 14, bold=True),
              t(1320, 15, 760, 55, '振替払込請求書兼受領証', 11, bold=True),
              t(60, 75, 300, 30, '口座記号番号', 7), t(700, 75, 200, 30, '金額', 7),
              t(60, 240, 200, 30, '加入者名', 7), t(60, 380, 200, 30, 'ご依頼人', 7),
              t(60, 700, 200, 30, '通信欄', 7)]
    rules.append([1280, 0, 1280, 1485, 1])
    for k in range(5):
        boxes.append(box(60 + k * 48, 110, 46, 60, 1))
        fields.append(f(1, 1, 80453 + k, 60 + k * 48, 110, 46, 60, 12, 'center'))
        fields.append(f(1, 2, 80453 + k, 1320 + k * 40, 110, 38, 50, 10, 'center'))
    boxes.append(box(310, 110, 46, 60, 1))
    fields += [f(1, 1, 80458, 310, 110, 46, 60, 12, 'center'), f(1, 2, 80458, 1530, 110, 38, 50, 10, 'center')]
    for k in range(7):
        boxes.append(box(370 + k * 46, 110, 44, 60, 1))
        fields.append(f(1, 1, 80459 + k, 370 + k * 46, 110, 44, 60, 12, 'center'))
        fields.append(f(1, 2, 80459 + k, 1580 + k * 40, 110, 38, 50, 10, 'center'))
    for k in range(8):
        boxes.append(box(700 + k * 60, 110, 58, 70, 1))
        fields.append(f(1, 1, 80466 + k, 700 + k * 60, 110, 58, 70, 14, 'center'))
        fields.append(f(1, 2, 80466 + k, 1680 + k * 48 - 360, 400, 46, 55, 11, 'center'))
    fields += [f(1, 1, 80450, 60, 185, 200, 40, 9), f(1, 1, 80451, 280, 185, 100, 40, 9),
               f(1, 1, 80452, 400, 185, 200, 40, 9),
               f(1, 1, 99021, 700, 190, 480, 40, 10, 'right'), f(1, 1, 99033, 700, 230, 480, 35, 8, 'right'),
               f(1, 1, 80474, 60, 270, 1100, 50, 12), f(1, 1, 80475, 60, 320, 1100, 45, 11),
               f(1, 2, 80474, 1320, 180, 740, 40, 10), f(1, 3, 80474, 1320, 220, 740, 40, 10),
               f(1, 2, 80475, 1320, 260, 740, 40, 10),
               f(1, 1, 13007, 60, 410, 700, 35, 9), f(1, 2, 13007, 60, 445, 700, 35, 9),
               f(1, 1, 13008, 60, 480, 700, 35, 9), f(1, 2, 13008, 60, 515, 700, 35, 9),
               f(1, 1, 80476, 60, 560, 1100, 45, 12), f(1, 1, 80477, 60, 605, 1100, 45, 12),
               f(1, 1, 80478, 60, 650, 1100, 45, 11),
               f(1, 1, 80489, 60, 1040, 250, 40, 9), f(1, 1, 20010, 320, 1040, 450, 40, 10),
               f(1, 1, 80488, 800, 1040, 420, 40, 9), f(1, 53, 20001, 900, 40, 360, 32, 8)]
    texts.append(t(1320, 370, 200, 30, '金額', 7))
    texts.append(t(1320, 480, 200, 30, 'ご依頼人', 7))
    for k in range(4):
        fields.append(f(1, 2, 80476 + k, 1320, 520 + k * 45, 620, 45, 10))
        fields.append(f(1, k + 1, 80487, 1950, 520 + k * 45, 120, 45, 10))
    for k in range(7):
        fields.append(f(1, k + 1, 80480, 60, 735 + k * 40, 1180, 38, 9))
    # beside the payer's address, clear of the subscriber name lines
    fields += [f(1, 1, 99032, 800, 410, 400, 40, 11), f(1, 2, 99032, 800, 450, 400, 40, 11)]
    for k in range(3):
        fields.append(f(1, k + 1, 99031, 1320, 760 + k * 40, 740, 38, 9))
    for k in range(6):
        fields.append(f(1, k + 1, 99028, 1320, 900 + k * 40, 740, 38, 9))
    if codes == 'ocr':
        for k, item in enumerate([99023, 99024, 99025, 99022]):
            fields.append(f(1, 1, item, 60 + k * 300, 1160, 290, 60, 11, font='ocr', kind='ocr'))
            fields.append(f(1, 3, item, 60 + k * 300, 1125, 60, 35, 7))
            fields.append(f(1, 2, item, 1320 + (k % 2) * 380, 1140 + (k // 2) * 60, 370, 55, 10, kind='ocr'))
    elif codes == 'conveni':
        fields.append(f(1, 1, 99040, 140, 1120, 1100, 150, 9, kind='gs1-128'))
        fields.append(f(1, 1, 99041, 100, 1150, 1100, 60, 14, 'center'))
    if codes in ('ocr', 'conveni'):
        for k in range(40):
            fields.append(f(1, k + 1, 99026, 60 + k * 27, 1320, 26, 45, 10, 'center', kind='ocr'))
        for k in range(44):
            fields.append(f(1, k + 1, 99027, 60 + k * 27, 1380, 26, 45, 10, 'center', kind='ocr'))
    return {'rowPitch': 50, 'texts': texts, 'boxes': boxes, 'rules': rules, 'fields': fields}


def kept_keys(path, d):
    """The generated form over the file already there: what the generator does
    not make (the slip layout, the parts' kinds) stays as the file has it."""
    if not os.path.exists(path):
        return d
    with open(path, encoding='utf-8') as fh:
        old = json.load(fh)
    merged = dict(old)
    merged.update(d)
    old_parts = old.get('parts', [])
    if len(old_parts) == len(d['parts']):
        merged['parts'] = [dict(o, **n) for o, n in zip(old_parts, d['parts'])]
    return merged


def form(code, number, name, parts, lines, blocks, functions=None, paper='A4'):
    d = {'code': code, 'number': number, 'name': name, 'paper': paper, 'width': W, 'height': 2970,
         'lines': lines, 'parts': parts, 'blocks': blocks,
         'sampleNote': '見本　収納代行の設定が見本の値のままです',
         # beside the payment slip's title, clear of it and of the slip number
         'sampleRect': [570, 2, 700, 36]}
    if functions:
        d['functions'] = functions
    path = os.path.join(OUT, code + '.json')
    d = kept_keys(path, d)
    with open(path, 'w', encoding='utf-8') as fh:
        json.dump(d, fh, ensure_ascii=False, indent=1)
        fh.write('\n')


def three(titles, blocks, kinds):
    return [{'x': 0, 'y': 990 * k, 'block': kinds[k], 'title': titles[k]} for k in range(3)]


def two(titles, kinds):
    return [{'x': 0, 'y': 1485 * k, 'block': kinds[k], 'title': titles[k]} for k in range(2)]


def main():
    os.makedirs(OUT, exist_ok=True)
    s6 = slip_block(6, 990)
    s6c = slip_block(6, 990, 'ymd')
    g6 = slip_block(6, 990, 'ymd', goods=True)
    s10 = slip_block(10, 1485)
    s10c = slip_block(10, 1485, 'ymd')
    rc = receipt_block(990)
    un = unified_block(6, 990)
    for v, note in (('00', ''), ('08', '(連続用紙)')):
        form('D040A' + v, 400100 + int(v), '納品書(控)・請求書・納品書' + note,
             three(['納品書(控)', '請求書', '納品書'], None, ['s', 's', 's']), 6, {'s': s6})
        form('D040B' + v, 400200 + int(v), '納品書・領収証(控)・領収証' + note,
             three(['納品書', '領収証(控)', '領収証'], None, ['s', 'r', 'r']), 6, {'s': s6, 'r': rc})
        form('D040C' + v, 400300 + int(v), '納品書(控)・請求書・納品書 年月日別' + note,
             three(['納品書(控)', '請求書', '納品書'], None, ['s', 's', 's']), 6, {'s': s6c})
        form('D040F' + v, 400600 + int(v), '請求書・納品書' + note,
             two(['請求書', '納品書'], ['s', 's']), 10, {'s': s10c})
        form('D040H' + v, 400800 + int(v), '請求書・払込取扱票(ご依頼人控付)' + note,
             two(['請求書', ''], ['s', 'pay']), 10, {'s': s10c, 'pay': pay_block(None)})
        form('D090B' + v, 900200 + int(v), '領収証' + note,
             three(['領収証', '領収証', '領収証'], None, ['r', 'r', 'r']), 0, {'r': rc}, ['D040', 'D090'])
    for v, note in (('00', ''), ('16', '(連続用紙)')):
        form('D040D' + v, 400400 + int(v), '請求書・納品書・物品受領書' + note,
             three(['請求書', '納品書', '物品受領書'], None, ['s', 's', 'g']), 6, {'s': s6c, 'g': g6})
        form('D040E' + v, 400500 + int(v), '納品書・物品受領書・納品書(控)' + note,
             three(['納品書', '物品受領書', '納品書(控)'], None, ['s', 'g', 'n']), 6,
             {'s': s6c, 'g': g6, 'n': slip_block(6, 990, 'ymd', addressed=False)})
    form('D040G00', 400700, '請求書・払込取扱票', two(['請求書', ''], ['s', 'pay']), 10,
         {'s': s10c, 'pay': pay_block(None)})
    form('D040G08', 400708, '請求書・払込取扱票(連続用紙)', two(['請求書', ''], ['s', 'pay']), 10,
         {'s': s10c, 'pay': pay_block(None)})
    form('D040G10', 400710, '請求書・払込取扱票(収納代行 OCR)', two(['請求書', ''], ['s', 'pay']), 10,
         {'s': s10c, 'pay': pay_block('ocr')})
    form('D040G11', 400711, '請求書・払込取扱票(コンビニ収納)', two(['請求書', ''], ['s', 'pay']), 10,
         {'s': s10c, 'pay': pay_block('conveni')})
    unified_titles = ['納品書(控)', '受領書', '納品書']
    for code, number, name in (('D040I00', 400900, '統一伝票(チェーンストア用 タイプ用)'),
                               ('D040I01', 400901, '統一伝票(チェーンストア用 手書き兼用)'),
                               ('D040J00', 401000, '統一伝票(百貨店用)'),
                               ('D040K00', 401100, '統一伝票(専門店用)'),
                               ('D040L00', 401200, '統一伝票(ターンアラウンド用)'),
                               ('D040M00', 401300, '統一伝票(仕入伝票兼用)')):
        form(code, number, name, three(unified_titles, None, ['u', 'u', 'u']), 6, {'u': un})
    form('D040N00', 401400, '払込取扱票(2枚)', two(['', ''], ['pay', 'pay']), 0, {'pay': pay_block(None)})
    form('D040N08', 401408, '払込取扱票(収納代行 OCR 2枚)', two(['', ''], ['pay', 'pay']), 0,
         {'pay': pay_block('ocr')})
    form('D040N09', 401409, '払込取扱票(コンビニ収納 2枚)', two(['', ''], ['pay', 'pay']), 0,
         {'pay': pay_block('conveni')})
    form('D040O00', 401500, '払込取扱票(ご依頼人控なし 2枚)', two(['', ''], ['pay', 'pay']), 0,
         {'pay': pay_block(None)})


if __name__ == '__main__':
    main()
