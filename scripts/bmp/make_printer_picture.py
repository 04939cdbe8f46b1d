# Draws the printer picture of the print dialogs (38 x 38, RGBA) as a PNG:
#   python3 scripts/bmp/make_printer_picture.py resources/bmp/Printer.png
import zlib, struct, sys
W = H = 38
px = [[(0, 0, 0, 0)] * W for _ in range(H)]
def rect(x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            px[y][x] = c
def frame(x0, y0, x1, y1, c):
    for x in range(x0, x1):
        px[y0][x] = c; px[y1 - 1][x] = c
    for y in range(y0, y1):
        px[y][x0] = c; px[y][x1 - 1] = c
dark = (60, 64, 72, 255); body = (150, 156, 166, 255); light = (200, 205, 212, 255)
paper = (255, 255, 255, 255); ink = (90, 110, 160, 255)
# paper coming in at the top
rect(10, 3, 28, 14, paper); frame(10, 3, 28, 14, dark)
for y in (6, 8, 10):
    rect(13, y, 25, y + 1, ink)
# body
rect(4, 13, 34, 28, body); frame(4, 13, 34, 28, dark)
rect(5, 14, 33, 16, light)
# slot and light
rect(9, 22, 29, 24, dark)
rect(28, 17, 31, 19, (40, 190, 70, 255))
# paper going out
rect(9, 24, 29, 35, paper); frame(9, 24, 29, 35, dark)
for y in (27, 29, 31):
    rect(12, y, 26, y + 1, ink)
raw = b''.join(b'\x00' + b''.join(struct.pack('4B', *p) for p in row) for row in px)
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 6, 0, 0, 0)) \
    + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
