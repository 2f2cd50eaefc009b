#!/usr/bin/env bash
# Synthesises every sound of the game with sox into data/sounds/: effects as 22050 Hz mono
# 16-bit WAV, the two music loops as mono Ogg Vorbis. Runs are repeatable (sox -R), so the
# committed files change only when this script does.
#
#   tools/make_sounds.sh [OUT_DIR]      (default: data/sounds beside this script's repository)
set -euo pipefail

command -v sox >/dev/null || { echo "make_sounds: sox is not installed (apt-get install sox)" >&2; exit 1; }

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="${1:-$ROOT/data/sounds}"
mkdir -p "$OUT"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT

R=22050
SOX=(sox -R -V1)

# --- building blocks --------------------------------------------------------------------------

# syn NAME DUR SYNTH-ARGS... [-- EFFECTS...]: one mono voice from nothing.
syn() {
  local name=$1 dur=$2
  shift 2
  local gen=() fx=()
  while (($#)) && [[ $1 != -- ]]; do gen+=("$1"); shift; done
  (($#)) && shift
  fx=("$@")
  "${SOX[@]}" -n -r $R -c 1 -b 16 "$T/$name.wav" synth "$dur" "${gen[@]}" "${fx[@]}"
}

# chord NAME DUR TYPE "F1 F2 ..." [EFFECTS...]: several tones of one wave shape, mixed to mono.
chord() {
  local name=$1 dur=$2 type=$3 freqs=($4)
  shift 4
  local gen=() f
  for f in "${freqs[@]}"; do gen+=("$type" "$f"); done
  "${SOX[@]}" -n -r $R -c ${#freqs[@]} -b 16 "$T/$name.multi.wav" synth "$dur" "${gen[@]}"
  "${SOX[@]}" "$T/$name.multi.wav" -c 1 "$T/$name.wav" "$@"
}

# decay DUR: an envelope falling as (1 - t/DUR)^3, close to an exponential decay.
decay() { echo "fade t 0 $1 $1 fade t 0 $1 $1 fade t 0 $1 $1"; }

# mix NAME WEIGHT1 IN1 WEIGHT2 IN2 ... [-- EFFECTS...]: sum of the inputs.
mix() {
  local name=$1
  shift
  local args=()
  while (($#)) && [[ $1 != -- ]]; do args+=(-v "$1" "$T/$2.wav"); shift 2; done
  (($#)) && shift
  if ((${#args[@]} == 3)); then
    "${SOX[@]}" "${args[@]}" "$T/$name.wav" "$@"
  else
    "${SOX[@]}" -m "${args[@]}" "$T/$name.wav" "$@"
  fi
}

# cat NAME IN1 IN2 ...: one after the other.
cat_() {
  local name=$1
  shift
  local args=() f
  for f in "$@"; do args+=("$T/$f.wav"); done
  "${SOX[@]}" "${args[@]}" "$T/$name.wav"
}

# silence NAME DUR
silence() { "${SOX[@]}" -n -r $R -c 1 -b 16 "$T/$1.wav" trim 0 "$2"; }

# at NAME OFFSET IN: IN delayed by OFFSET seconds.
at() { "${SOX[@]}" "$T/$3.wav" "$T/$1.wav" pad "$2" 0; }

# emit NAME PEAK_DB: normalise to a peak level and write the effect file.
emit() { "${SOX[@]}" "$T/$1.wav" -r $R -c 1 -b 16 "$OUT/$1.wav" gain -n "$2"; }

# hz MIDI: equal-tempered frequency of a MIDI note.
hz() { awk -v n="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((n - 69) / 12) }'; }

# --- weapons ----------------------------------------------------------------------------------

# gunshot NAME LENGTH CRACK_HP BODY_LP BOOM_FROM BOOM_TO BOOM_WEIGHT REVERB
gunshot() {
  local n=$1 len=$2 hp=$3 lp=$4 b0=$5 b1=$6 bw=$7 rev=$8
  syn "$n.crack" 0.09 whitenoise -- highpass "$hp" $(decay 0.09)
  syn "$n.body" "$len" whitenoise -- lowpass "$lp" $(decay "$len")
  syn "$n.boom" "$len" sine "$b0-$b1" -- $(decay "$len")
  mix "$n.dry" 0.9 "$n.crack" 0.8 "$n.body" "$bw" "$n.boom" -- overdrive 8 pad 0 0.05
  if [[ $rev != 0 ]]; then
    "${SOX[@]}" "$T/$n.dry.wav" "$T/$n.wav" reverb "$rev" 50 80 pad 0 0.3 trim 0 "$(awk -v l="$len" 'BEGIN{print l+0.35}')"
  else
    cp "$T/$n.dry.wav" "$T/$n.wav"
  fi
  emit "$n" -1
}
gunshot gunshot_light 0.35 2500 5000 160 60 0.5 0
gunshot gunshot_medium 0.6 1800 3500 130 45 0.8 20
gunshot gunshot_heavy 1.0 1200 2500 110 35 1.0 40

# Silenced: a muffled puff with a small mechanical click, no boom.
syn sil.puff 0.22 pinknoise -- bandpass 900 1.2q $(decay 0.22)
syn sil.click 0.03 whitenoise -- highpass 3000 $(decay 0.03)
mix gunshot_silenced 1 sil.puff 0.4 sil.click -- pad 0 0.05
emit gunshot_silenced -6

# A metallic click: a noise tick with a short ring.
click() {
  syn "$1.tick" 0.025 whitenoise -- highpass "$2" $(decay 0.025)
  syn "$1.ring" 0.08 sine "$3" -- $(decay 0.08)
  mix "$1" 1 "$1.tick" 0.5 "$1.ring"
}
click rl.out 2500 2200
click rl.in 1500 1400
click rl.bolt 2000 1800
syn rl.slide 0.16 whitenoise -- bandpass 1800 2q fade t 0.04 0.16 0.08
silence rl.gap1 0.3
silence rl.gap2 0.35
silence rl.gap3 0.12
cat_ reload rl.out rl.gap1 rl.in rl.gap2 rl.slide rl.gap3 rl.bolt
emit reload -3

# Scope servo: a short rising whir.
syn zoom 0.3 sawtooth 280-520 -- lowpass 1200 tremolo 40 40 fade t 0.03 0.3 0.08
emit zoom -9

# Brass case on stone: three bounces of a metallic ring.
chord sh.ring 0.12 sine "3150 4720 6080" $(decay 0.12)
at sh.b2 0.11 sh.ring
at sh.b3 0.19 sh.ring
mix shell_drop 1 sh.ring 0.55 sh.b2 0.3 sh.b3
emit shell_drop -6

# A bullet passing: band-limited noise swelling and fading with a moving notch.
syn bullet_whoosh 0.8 pinknoise -- highpass 400 lowpass 3000 phaser 0.8 0.74 3 0.4 0.5 -t fade q 0.35 0.8 0.45
emit bullet_whoosh -3

# --- hits and impacts -------------------------------------------------------------------------

# hit NAME LOWPASS THUMP_HZ LENGTH
hit() {
  syn "$1.n" "$4" brownnoise -- lowpass "$2" $(decay "$4")
  syn "$1.t" "$4" sine "$3-$(( $3 / 2 ))" -- $(decay "$4")
  syn "$1.s" 0.04 whitenoise -- bandpass 1200 1q $(decay 0.04)
  mix "$1" 1 "$1.n" 0.8 "$1.t" 0.35 "$1.s" -- pad 0 0.03
  emit "$1" -2
}
hit hit_1 900 110 0.18
hit hit_2 700 90 0.22
hit hit_3 1200 130 0.15

# Bullet on a wall or car: a sharp crack and a falling ricochet ping.
syn hw.crack 0.05 whitenoise -- highpass 1500 $(decay 0.05)
syn hw.ping 0.35 sine 2600-1700 -- $(decay 0.35)
syn hw.dust 0.25 pinknoise -- lowpass 2000 $(decay 0.25)
mix hit_wall 1 hw.crack 0.5 hw.ping 0.5 hw.dust -- pad 0 0.03
emit hit_wall -2

# crash NAME LENGTH "RING FREQS" GLASS(0|1)
crash() {
  local n=$1 len=$2
  syn "$n.thump" 0.3 sine 90-40 -- $(decay 0.3)
  syn "$n.noise" "$len" whitenoise -- lowpass 4000 $(decay "$len")
  chord "$n.metal" "$len" sine "$3" $(decay "$len") tremolo 18 30
  if [[ $4 == 1 ]]; then
    chord "$n.glass" 0.5 sine "5200 6300 7400 8100" $(decay 0.5) tremolo 31 60
    at "$n.glass2" 0.12 "$n.glass"
    mix "$n" 0.9 "$n.thump" 0.8 "$n.noise" 0.45 "$n.metal" 0.25 "$n.glass2" -- pad 0 0.05
  else
    mix "$n" 0.9 "$n.thump" 0.8 "$n.noise" 0.5 "$n.metal" -- pad 0 0.05
  fi
  emit "$n" -1
}
crash crash_1 0.9 "410 1130 2480" 0
crash crash_2 1.2 "350 980 2210 3370" 1
crash crash_3 0.7 "520 1390 2790" 0

# A body dropping: two soft thuds.
syn bf.t 0.3 brownnoise -- lowpass 300 $(decay 0.3)
syn bf.s 0.3 sine 70-40 -- $(decay 0.3)
mix bf.one 1 bf.t 0.8 bf.s
at bf.two 0.18 bf.one
mix body_fall 1 bf.one 0.5 bf.two -- pad 0 0.05
emit body_fall -3

# --- people and vehicles ----------------------------------------------------------------------

# Engine idle, seamless 2 s loop (every period divides 2 s).
syn ce.a 2 sawtooth 45 -- lowpass 350
syn ce.b 2 square 90 -- lowpass 500
syn ce.r 2 brownnoise -- lowpass 200
mix car_engine 1 ce.a 0.5 ce.b 0.4 ce.r -- tremolo 25 35
emit car_engine -6

# Siren wail: 650 -> 1350 -> 650 Hz in 2 s, twice. A linear sweep between these averages
# 1000 Hz, so each 1 s segment holds whole cycles and the joins and the loop are click-free.
syn ps.up 1 sawtooth 650-1350 -- lowpass 3500
syn ps.down 1 sawtooth 1350-650 -- lowpass 3500
cat_ police_siren ps.up ps.down ps.up ps.down
emit police_siren -6

# A scream: a voiced sawtooth with vibrato through two vowel formants.
syn sc.v 1.1 sawtooth 620-880 -- overdrive 5 bandpass 1000 2q
syn sc.w 1.1 sawtooth 620-880 -- bandpass 2600 3q
mix scream 1 sc.v 0.6 sc.w -- tremolo 7 30 fade q 0.08 1.1 0.5
emit scream -3

# Heart: lub-dub, one beat a second, loopable.
syn hb.lub 0.14 sine 60-40 -- $(decay 0.14)
syn hb.dub 0.12 sine 70-45 -- $(decay 0.12)
at hb.dub2 0.24 hb.dub
mix hb.pair 1 hb.lub 0.8 hb.dub2
"${SOX[@]}" "$T/hb.pair.wav" "$T/heartbeat.wav" pad 0 1 trim 0 1
emit heartbeat -3

# --- interface --------------------------------------------------------------------------------

syn bt.blip 0.07 sine 1250 -- $(decay 0.07)
syn bt.tick 0.012 whitenoise -- highpass 4000 $(decay 0.012)
mix button 1 bt.blip 0.3 bt.tick
emit button -8

# Coin: the familiar two-step chime, B5 then E6.
syn co.a 0.08 square "$(hz 83)" -- lowpass 5000 fade t 0 0.08 0.01
syn co.b 0.35 square "$(hz 88)" -- lowpass 5000 $(decay 0.35)
cat_ coin co.a co.b
emit coin -8

syn ct.w 0.05 sine 1800 -- $(decay 0.05)
syn ct.n 0.02 whitenoise -- bandpass 2500 2q $(decay 0.02)
mix countdown_tick 1 ct.w 0.4 ct.n
emit countdown_tick -6

# Car change: a rising two-tone swap with a soft whoosh.
syn cc.a 0.12 triangle 440-660 -- $(decay 0.12)
syn cc.b 0.2 triangle 660-990 -- $(decay 0.2)
cat_ cc.tones cc.a cc.b
syn cc.w 0.32 pinknoise -- bandpass 1500 1q fade q 0.12 0.32 0.2
mix car_change 1 cc.tones 0.3 cc.w
emit car_change -6

# arpeggio NAME NOTE_LEN LAST_LEN MIDI...: plucked notes in turn, the last one held.
arpeggio() {
  local n=$1 len=$2 last=$3
  shift 3
  local parts=() i=0 m
  for m in "$@"; do
    i=$((i + 1))
    local l=$len
    (($# == i)) && l=$last
    chord "$n.$i" "$l" triangle "$(hz "$m") $(hz $((m + 12)))" $(decay "$l")
    parts+=("$n.$i")
  done
  cat_ "$n" "${parts[@]}"
}
# Complete: rising C major arpeggio ending on a held chord tone; fail: falling minor line.
arpeggio lc.arp 0.12 0.7 72 76 79 84
chord lc.chord 0.7 triangle "$(hz 60) $(hz 64) $(hz 67)" $(decay 0.7)
at lc.chord2 0.36 lc.chord
mix level_complete 1 lc.arp 0.5 lc.chord2 -- reverb 30
emit level_complete -3
arpeggio lf.arp 0.2 0.9 67 63 60 55
mix level_fail 1 lf.arp -- lowpass 2500 reverb 30
emit level_fail -3

# --- music ------------------------------------------------------------------------------------

# bar NAME BAR_LEN PAD_TYPE "PAD MIDI" BASS_MIDI ARP_STEP "ARP MIDI..."
bar() {
  local n=$1 len=$2 type=$3 pad=($4) bass=$5 step=$6 arp=($7)
  local f=() m
  for m in "${pad[@]}"; do f+=("$(hz "$m")"); done
  chord "$n.pad" "$len" "$type" "${f[*]}" lowpass 1800 fade q 0.3 "$len" 0.8
  local half
  half=$(awk -v l="$len" 'BEGIN{print l/2}')
  syn "$n.b1" "$half" sine "$(hz "$bass")" -- fade q 0.02 "$half" 0.3
  cat_ "$n.bass" "$n.b1" "$n.b1"
  local parts=() i=0
  for m in "${arp[@]}"; do
    i=$((i + 1))
    syn "$n.a$i" "$step" pluck "$(hz "$m")" -- $(decay "$step")
    parts+=("$n.a$i")
  done
  cat_ "$n.arp" "${parts[@]}"
  mix "$n" 0.5 "$n.pad" 0.6 "$n.bass" 0.55 "$n.arp"
}

# Menu: 80 bpm, eight bars of 3 s in A minor: Am F C G Am F Dm E.
menu_chords=(
  "57 60 64|45|69 72 76 81 76 72 69 76"
  "53 57 60|41|65 69 72 77 72 69 65 72"
  "55 60 64|48|67 72 76 79 76 72 67 76"
  "55 59 62|43|67 71 74 79 74 71 67 74"
  "57 60 64|45|69 72 76 81 76 72 69 76"
  "53 57 60|41|65 69 72 77 72 69 65 72"
  "53 57 62|38|62 65 69 74 69 65 62 69"
  "56 59 64|40|64 68 71 76 71 68 64 71"
)
bars=()
i=0
for c in "${menu_chords[@]}"; do
  i=$((i + 1))
  IFS='|' read -r pad bass arp <<<"$c"
  bar "mm$i" 3 triangle "$pad" "$bass" 0.375 "$arp"
  bars+=("mm$i")
done
cat_ mm.all "${bars[@]}"
"${SOX[@]}" "$T/mm.all.wav" -r $R -c 1 -C 2 "$OUT/menu_music.ogg" reverb 40 50 70 trim 0 24 gain -n -3

# Gameplay: 120 bpm, twelve bars of 2 s in D minor with a pulse bass and drums:
# Dm Bb Gm A | Dm Bb Gm A | Dm Bb C A.
syn gd.kick 0.25 sine 120-40 -- $(decay 0.25)
syn gd.snare 0.18 whitenoise -- bandpass 1800 0.8q $(decay 0.18)
syn gd.hat 0.05 whitenoise -- highpass 7000 $(decay 0.05)
silence gd.sil 2
at gd.k2 1.0 gd.kick
at gd.s1 0.5 gd.snare
at gd.s2 1.5 gd.snare
hats=()
for o in 0.25 0.75 1.25 1.75; do
  at "gd.h$o" "$o" gd.hat
  hats+=(0.5 "gd.h$o")
done
mix gd.drums 1 gd.sil 1 gd.kick 1 gd.k2 0.7 gd.s1 0.7 gd.s2 "${hats[@]}" -- trim 0 2
game_chords=(
  "50 53 57|38" "46 50 53|34" "43 46 50|31" "45 49 52|33"
  "50 53 57|38" "46 50 53|34" "43 46 50|31" "45 49 52|33"
  "50 53 57|38" "46 50 53|34" "48 52 55|36" "45 49 52|33"
)
bars=()
i=0
for c in "${game_chords[@]}"; do
  i=$((i + 1))
  IFS='|' read -r pad bass <<<"$c"
  f=()
  for m in $pad; do f+=("$(hz "$m")"); done
  chord "gm$i.pad" 2 sawtooth "${f[*]}" lowpass 900 fade q 0.2 2 0.4
  syn "gm$i.n" 0.25 sawtooth "$(hz "$bass")" -- lowpass 600 $(decay 0.25)
  "${SOX[@]}" "$T/gm$i.n.wav" "$T/gm$i.bass.wav" repeat 7
  mix "gm$i" 0.35 "gm$i.pad" 0.7 "gm$i.bass" 0.6 gd.drums -- trim 0 2
  bars+=("gm$i")
done
cat_ gm.all "${bars[@]}"
"${SOX[@]}" "$T/gm.all.wav" -r $R -c 1 -C 2 "$OUT/gameplay_music.ogg" reverb 20 trim 0 24 gain -n -3

echo "make_sounds: wrote $(ls "$OUT" | wc -l) files to $OUT ($(du -sh "$OUT" | cut -f1))"
