#!/usr/bin/env bash
# Redraws the program's pictures (bitmaps 137, 139, 141 and icon 128) with ImageMagick.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert

# 137: the monitor's placeholder, stretched over any cell. Black status text goes on
# any part of it, so every colour keeps a contrast of at least 4.5:1 with black.
$IM -size 400x308 gradient:#e4ebf2-#b3c3d2 \
  -fill '#7f95aa' -draw 'roundrectangle 120,80 280,186 12,12' -draw 'rectangle 164,62 212,80' \
  -fill '#c9d6e3' -draw 'circle 200,134 200,94' -fill '#7f95aa' -draw 'circle 200,134 200,106' \
  -fill '#b8e0ff' -draw 'circle 192,124 192,116' -fill '#7f95aa' -draw 'rectangle 120,226 280,230' \
  -colors 256 PNG8:bitmaps/137.png

# 139: the about box picture.
$IM -size 900x525 gradient:#1d3f5e-#0b1520 \
  -fill '#e8eef4' -draw 'roundrectangle 100,180 340,340 18,18' -draw 'rectangle 166,152 238,180' \
  -fill '#1d3f5e' -draw 'circle 220,262 220,202' -fill '#e8eef4' -draw 'circle 220,262 220,220' \
  -fill '#9fd3ff' -draw 'circle 208,248 208,236' \
  -font DejaVu-Sans-Bold -fill '#e8eef4' -pointsize 96 -annotate +380+270 'Norvanta' \
  -font DejaVu-Sans -pointsize 30 -fill '#9fb7cc' -annotate +386+330 'Version 1.29' \
  -pointsize 22 -annotate +386+372 'Network camera monitor' \
  -fill '#9fd3ff' -draw 'rectangle 386,292 860,296' -colors 256 PNG8:bitmaps/139.png

# 141: the logo at the main window's top right.
$IM -size 94x55 xc:#1d3f5e \
  -fill '#e8eef4' -draw 'roundrectangle 6,16 50,44 4,4' -draw 'rectangle 18,11 30,16' \
  -fill '#1d3f5e' -draw 'circle 28,30 28,20' -fill '#e8eef4' -draw 'circle 28,30 28,24' \
  -font DejaVu-Sans-Bold -pointsize 26 -fill '#e8eef4' -annotate +58+40 'N' -colors 256 PNG8:bitmaps/141.png

# 128: the program's icon.
$IM -size 48x48 xc:none -fill '#1d3f5e' -draw 'roundrectangle 1,1 46,46 9,9' \
  -fill '#e8eef4' -draw 'roundrectangle 7,14 41,38 4,4' -draw 'rectangle 14,10 24,14' \
  -fill '#1d3f5e' -draw 'circle 24,26 24,17' -fill '#9fd3ff' -draw 'circle 24,26 24,21' icons/128.png
