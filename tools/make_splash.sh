#!/usr/bin/env bash
# Draws the splash movie with the ffmpeg program into data/SplashVideo.mp4: 3 s at 30 frames a
# second, 1280x720, H.264 (yuv420p, main profile) in MP4 with its index at the front, no sound.
# A dark screen with a scope's cross-hair, the game's title fading in over it, then a fade to
# black. The build never runs this; the file it writes is committed.
#
#   tools/make_splash.sh [OUT_FILE]      (default: data/SplashVideo.mp4 of this repository)
set -euo pipefail

command -v ffmpeg >/dev/null || { echo "make_splash: ffmpeg is not installed (apt-get install ffmpeg)" >&2; exit 1; }

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-$ROOT/data/SplashVideo.mp4}"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
[ -f "$FONT" ] || { echo "make_splash: $FONT is missing (apt-get install fonts-dejavu-core)" >&2; exit 1; }

W=1280 H=720 SECONDS_LONG=3 FPS=30
CX=$((W / 2)) CY=$((H / 2))

# The cross-hair: four thin bars with a gap at the centre, ticks on them, and a red dot.
reticle="drawbox=x=$((CX - 300)):y=$((CY - 1)):w=260:h=3:color=0x8a96a0:t=fill"
reticle+=",drawbox=x=$((CX + 40)):y=$((CY - 1)):w=260:h=3:color=0x8a96a0:t=fill"
reticle+=",drawbox=x=$((CX - 1)):y=$((CY - 130)):w=3:h=90:color=0x8a96a0:t=fill"
reticle+=",drawbox=x=$((CX - 1)):y=$((CY + 40)):w=3:h=90:color=0x8a96a0:t=fill"
for d in 80 140 200; do
  reticle+=",drawbox=x=$((CX - d - 1)):y=$((CY - 8)):w=3:h=17:color=0x8a96a0:t=fill"
  reticle+=",drawbox=x=$((CX + d - 1)):y=$((CY - 8)):w=3:h=17:color=0x8a96a0:t=fill"
done
reticle+=",drawbox=x=$((CX - 8)):y=$((CY + 80 - 1)):w=17:h=3:color=0x8a96a0:t=fill"
reticle+=",drawbox=x=$((CX - 5)):y=$((CY - 5)):w=11:h=11:color=0xd02020:t=fill"

# The title comes in from 0.6 s to 1.3 s and stays; the whole picture fades in and out.
title_alpha="if(lt(t,0.6),0,if(lt(t,1.3),(t-0.6)/0.7,1))"
title="drawtext=fontfile=$FONT:text=SNIPER:fontsize=150:fontcolor=0xf2f2f2:x=(w-text_w)/2:y=$((CY - 280)):alpha='$title_alpha'"
subtitle="drawtext=fontfile=$FONT:text=CITY MISSIONS:fontsize=40:fontcolor=0xd02020:x=(w-text_w)/2:y=$((CY + 200)):alpha='$title_alpha'"

ffmpeg -v error -y -nostdin \
  -f lavfi -i "color=c=0x0e1216:s=${W}x${H}:r=$FPS:d=$SECONDS_LONG" \
  -vf "$reticle,$title,$subtitle,fade=t=in:st=0:d=0.4,fade=t=out:st=2.5:d=0.5,format=yuv420p" \
  -c:v libx264 -profile:v main -preset slow -crf 24 -threads 1 -g $FPS \
  -an -map_metadata -1 -fflags +bitexact -flags:v +bitexact -movflags +faststart \
  "$OUT"
echo "make_splash: wrote $OUT ($(stat -c %s "$OUT") bytes)"
