#!/usr/bin/env bash
# Runs a cross-built bulletin program under its emulator on the sample frames, on the
# real clock: "OK" and status 0, a bulletin of the centred frame and the 28 section
# lines in their shape; then the failure without frames: status 217, the report on the
# deliverable's stream, the earlier bulletin unchanged.
# Usage: bulletin_smoke.sh PROGRAM REPORT_STREAM(stdout|stderr) FRAME_GENERATOR EMULATOR...
set -u
program=$1 stream=$2 generator=$3
shift 3
emulator=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

python3 "$generator" "$scratch/frames" >/dev/null || fail "frame generator"
"${emulator[@]}" "$program" "$scratch/frames/" >"$scratch/out" 2>"$scratch/err"
status=$?
[ $status -eq 0 ] || fail "status $status: $(cat "$scratch/out" "$scratch/err")"
[ "$(od -An -c "$scratch/out" | tr -d ' ')" = "OK\n" ] || fail "standard output: $(cat "$scratch/out")"
[ ! -s "$scratch/err" ] || fail "standard error: $(cat "$scratch/err")"

bulletin="$scratch/frames/lumora.ans"
! grep -q $'\r' "$bulletin" || fail "CR in the bulletin"
[ "$(tail -c 1 "$bulletin" | od -An -c | tr -d ' ')" = "\n" ] || fail "last line without LF"
tail -n 28 "$bulletin" >"$scratch/sections"
patterns=(
  '^$' "^\|08_,\.-'~'-\.,__.*\|15Today\|08 .*" '^$'
  '^\|08Today is : \|(08|15)[0-9]{1,2}-[0-9]{1,2}-[0-9]{2}( \[ \|07Leap Year\|08 \])?$'
  '^\|08Its the \|15[1-7]\|07th day of the week$'
  '^\|08Its the \|15[0-9]{1,2}\|07th day of the month$'
  '^\|08Its the \|15[0-9]{1,3}\|07th day of the year$'
  '^\|08Week No : \|15\|07[0-9]{1,2}$'
  '^$' "^\|08_,\.-'~'-\.,__.*\|15Moon\|08 .*" '^$'
  '^\|08Moon Distance       : \|07[0-9]{6}(\.[0-9]+)?\|08 Km$'
  '^\|08Age of Moon         : \|07[0-9.E-]+\|08 Days$'
  '^\|08Nearest Moon Phase  : \|(15New Moon|07.+)$'
  '^\|08Next New Moon       : \|07[0-9-]+$'
  '^\|08Next Full Moon      : \|07[0-9-]+$'
  '^\|08Next Blue Moon      : \|07[0-9-]+$'
  '^\|08Moon Phase Angle    : \|07-?[0-9]{1,3}$'
  '^\|08Current Phase       : \|07[0-9.E-]+$'
  '^\|08Next Perigee        : \|07[0-9-]+$'
  '^\|08Next Apogee         : \|07[0-9-]+$'
  '^\|08Next Perihel        : \|07[0-9-]+$'
  '^\|08Next Aphel          : \|07[0-9-]+$'
  '^$' "^\|08_,\.-'~'-\.,__.*\|15Other\|08 .*" '^$'
  '^\|08Easter              : \|07[0-9-]+$'
  '^\|08Chinese New Year    : \|07[0-9-]+$'
)
line=0
while IFS= read -r text; do
  echo "$text" | grep -Eq "${patterns[$line]}" || fail "section line $((line + 1)): $text"
  line=$((line + 1))
done <"$scratch/sections"
[ $line -eq 28 ] || fail "$line section lines"
[ "$(wc -l <"$bulletin")" -gt 28 ] || fail "no picture in the bulletin"

# No frame at all: the report and status 217, the earlier bulletin unchanged.
mkdir "$scratch/empty"
printf 'earlier\n' >"$scratch/empty/lumora.ans"
"${emulator[@]}" "$program" "$scratch/empty/" >"$scratch/out" 2>"$scratch/err"
status=$?
[ $status -eq 217 ] || fail "status $status without frames"
report="$scratch/$([ "$stream" = stdout ] && echo out || echo err)"
other="$scratch/$([ "$stream" = stdout ] && echo err || echo out)"
head -n 1 "$report" | grep -Eq '^An unhandled exception occurred at \$[0-9A-F]{8} ?:$' || fail "report: $(cat "$report")"
sed -n 2p "$report" | grep -Eq '^EFrameNotFound ?: No picture frame found' || fail "report: $(cat "$report")"
[ ! -s "$other" ] || fail "output on the other stream: $(cat "$other")"
[ "$(cat "$scratch/empty/lumora.ans")" = earlier ] || fail "earlier bulletin changed"
echo "1 passed, 0 failed"
