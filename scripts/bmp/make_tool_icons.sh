#!/usr/bin/env bash
# Draws the tool-bar pictures of the functions (32 x 32 PNG, transparent
# corners): a rounded tile in the colour of the function's group with the
# function's key character in IPA Gothic. Needs ImageMagick and fonts-ipafont:
#   scripts/bmp/make_tool_icons.sh resources/bmp
set -euo pipefail
out=${1:?folder}
font=$(fc-match -f '%{file}' 'IPAGothic')
convert=${CONVERT:-/usr/bin/convert}
# code  character  tile colour
while read -r code char colour; do
  "$convert" -size 32x32 xc:none -fill "$colour" -draw 'roundrectangle 1,1 30,30 6,6' \
    -fill '#ffffff22' -draw 'roundrectangle 2,2 29,14 5,5' \
    -font "$font" -pointsize 21 -fill white -gravity center -annotate +0+1 "$char" \
    -strip "PNG32:$out/${code}S.png"
done <<'LIST'
D010 見 #3f6fb5
D020 受 #3f6fb5
D030 伝 #3f6fb5
D040 売 #1f5fa8
D050 発 #2e8b57
D060 納 #2e8b57
D070 荷 #2e8b57
D080 請 #2e8b57
D090 入 #7a4fb0
L010 変 #c06a1c
L020 帳 #c06a1c
L030 仕 #c06a1c
L040 払 #c06a1c
L050 取 #8a6d3b
L060 出 #8a6d3b
L070 ツ #6b7280
L080 状 #6b7280
L090 録 #6b7280
L100 手 #6b7280
L110 印 #2e8b57
LIST
