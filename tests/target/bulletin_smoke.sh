#!/usr/bin/env bash
# Runs a cross-built bulletin program under its emulator on the sample frames, on the
# real clock: "OK" and status 0, a bulletin of the centred frame and the 28 section
# lines in their shape; the same in a directory whose path leaves just room for the
# longest frame name within PATH_MAX; runs killed at random instants, which leave the
# earlier bulletin (or none) or a complete one; then the failure without frames: status
# 217, the report on the deliverable's stream, the earlier bulletin unchanged; a FIFO
# without a reader at the bulletin's name, which fails at once; in a directory that
# everybody may write, pictures that are symbolic links, which are not followed, and
# pictures that only their owner may read, there and in a directory below it; a FIFO
# bulletin whose reader takes nothing; /dev/stdout as the bulletin, standard output a
# pipe, in a directory given by its absolute path and as "./" from inside it; and
# pictures one byte over 1 MiB.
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
# A complete bulletin: LF line ends, a picture, then the 28 section lines in their shape.
# Prints what is wrong and returns 1 otherwise.
check_bulletin() {
  local bulletin=$1 line=0 text
  [ -f "$bulletin" ] || { echo "no bulletin"; return 1; }
  ! grep -q $'\r' "$bulletin" || { echo "CR in the bulletin"; return 1; }
  [ "$(tail -c 1 "$bulletin" | od -An -c | tr -d ' ')" = "\n" ] || { echo "last line without LF"; return 1; }
  while IFS= read -r text; do
    echo "$text" | grep -Eq "${patterns[$line]}" || { echo "section line $((line + 1)): $text"; return 1; }
    line=$((line + 1))
  done < <(tail -n 28 "$bulletin")
  [ $line -eq 28 ] || { echo "$line section lines"; return 1; }
  [ "$(wc -l <"$bulletin")" -gt 28 ] || { echo "no picture in the bulletin"; return 1; }
}
problem=$(check_bulletin "$scratch/frames/lumora.ans") || fail "$problem"

# A directory of 4084 bytes with its '/': DIR/360.png.asc is PATH_MAX - 1 bytes long.
long="$scratch"
while [ $((${#long} + 1)) -lt 4084 ]; do
  room=$((4084 - ${#long} - 2))
  [ $room -gt 200 ] && room=200
  [ $((4084 - ${#long} - 2 - room)) -eq 1 ] && room=$((room - 1))
  long="$long/$(printf 'd%.0s' $(seq "$room"))"
  mkdir "$long" || fail "mkdir of ${#long} bytes"
done
long="$long/"
[ ${#long} -eq 4084 ] || fail "long directory of ${#long} bytes"
cp "$scratch"/frames/*.png.asc "$long"
for run in 1 2; do
  "${emulator[@]}" "$program" "$long" >"$scratch/out" 2>"$scratch/err" || fail "long directory: $(cat "$scratch/out" "$scratch/err")"
done
problem=$(check_bulletin "${long}lumora.ans") || fail "long directory: $problem"
[ "$(ls -A "$long" | wc -l)" -eq 362 ] || fail "long directory: left over: $(ls -A "$long" | grep -v png.asc)"

# Runs killed at random instants within a run's time, with and without an earlier
# bulletin; the next complete run leaves no temporary file.
start=$(date +%s%N)
"${emulator[@]}" "$program" "$scratch/frames/" >/dev/null 2>&1 || fail "run before the kills"
run_us=$((($(date +%s%N) - start) / 1000))
RANDOM=305
printf 'earlier\n' >"$scratch/earlier"
for earlier in no yes; do
  for kill in $(seq 20); do
    if [ $earlier = yes ]; then cp "$scratch/earlier" "$scratch/frames/lumora.ans"; else rm -f "$scratch/frames/lumora.ans"; fi
    "${emulator[@]}" "$program" "$scratch/frames/" >/dev/null 2>&1 &
    pid=$!
    delay_us=$(((RANDOM * 32768 + RANDOM) % run_us))
    sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    bulletin="$scratch/frames/lumora.ans"
    if [ ! -e "$bulletin" ]; then
      [ $earlier = no ] || fail "kill $kill: the earlier bulletin is gone"
    elif [ $earlier = no ] || ! cmp -s "$bulletin" "$scratch/earlier"; then
      problem=$(check_bulletin "$bulletin") || fail "kill $kill (earlier bulletin: $earlier): $problem"
    fi
  done
  "${emulator[@]}" "$program" "$scratch/frames/" >/dev/null 2>&1 || fail "run after the kills"
  [ "$(ls -A "$scratch/frames" | wc -l)" -eq 362 ] || fail "left over after the kills: $(ls -A "$scratch/frames" | grep -v png.asc)"
done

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

# A FIFO at the bulletin's name without a reader: the run fails at once instead of
# waiting for one, and the FIFO stays.
rm -f "$scratch/frames/lumora.ans"
mkfifo "$scratch/frames/lumora.ans"
timeout 300 "${emulator[@]}" "$program" "$scratch/frames/" >"$scratch/out" 2>"$scratch/err"
status=$?
[ $status -ne 124 ] || fail "the run waited for a reader of the FIFO"
[ $status -eq 217 ] || fail "status $status with a FIFO at the bulletin's name"
sed -n 2p "$report" | grep -Eq '^EFCreateError ?: Unable to create file' || fail "report: $(cat "$report")"
[ -p "$scratch/frames/lumora.ans" ] || fail "the FIFO is gone"

# A run that fails at the first picture it loads: status 217, EFOpenError, the earlier
# bulletin unchanged. Prints what is wrong and returns 1 otherwise.
expect_picture_refused() {
  local dir=$1 status
  printf 'earlier\n' >"$dir/lumora.ans"
  timeout 300 "${emulator[@]}" "$program" "$dir/" >"$scratch/out" 2>"$scratch/err"
  status=$?
  [ $status -eq 217 ] || { echo "status $status"; return 1; }
  sed -n 2p "$report" | grep -Eq '^EFOpenError ?: Unable to open file' || { echo "report: $(cat "$report")"; return 1; }
  [ "$(cat "$dir/lumora.ans")" = earlier ] || { echo "earlier bulletin changed"; return 1; }
}

# A directory that everybody may write, every picture a link to a file: not followed.
mkdir "$scratch/open"
chmod 0777 "$scratch/open"
printf 'not to be shown\n' >"$scratch/hidden"
for step in $(seq 0 360); do ln -s "$scratch/hidden" "$scratch/open/$step.png.asc"; done
problem=$(expect_picture_refused "$scratch/open") || fail "links in an open directory: $problem"

# Pictures that only their owner may read, in a directory that everybody may write, and in
# one of the run's own below it: nothing is published that others could not read.
mkdir "$scratch/open/own"
for dir in "$scratch/open" "$scratch/open/own"; do
  rm -f "$dir"/*.png.asc
  for step in $(seq 0 360); do printf 'not to be shown\n' >"$dir/$step.png.asc"; done
  chmod 0600 "$dir"/*.png.asc
  problem=$(expect_picture_refused "$dir") || fail "private pictures in $dir: $problem"
done

# A FIFO at the bulletin's name whose reader takes nothing, and a bulletin larger than the
# FIFO holds: the run fails once the write has lasted 10 seconds.
mkdir "$scratch/stall"
head -c 300000 /dev/zero | tr '\0' 'x' | fold -w 100 >"$scratch/stall/0.png.asc"
for step in $(seq 1 360); do ln "$scratch/stall/0.png.asc" "$scratch/stall/$step.png.asc"; done
mkfifo "$scratch/stall/lumora.ans"
exec 3<>"$scratch/stall/lumora.ans"
timeout 300 "${emulator[@]}" "$program" "$scratch/stall/" >"$scratch/out" 2>"$scratch/err"
status=$?
exec 3<&-
[ $status -ne 124 ] || fail "the run waited for ever on a reader that takes nothing"
[ $status -eq 217 ] || fail "status $status with a stalled FIFO at the bulletin's name"
sed -n 2p "$report" | grep -Eq '^EWriteError ?: Stream write error$' || fail "report: $(cat "$report")"

# The bulletin's name a link to /dev/stdout, standard output a pipe: the bulletin goes
# down the pipe, then "OK". The directory given by its absolute path, and as "./" from
# inside it, whose way the climb through ".." judges (with the emulator's mount IDs): the
# link is followed only where that way is safe.
mkdir "$scratch/stdout"
cp "$scratch/frames/"*.png.asc "$scratch/stdout/"
ln -s /dev/stdout "$scratch/stdout/lumora.ans"
for dir in "$scratch/stdout/" ./; do
  (cd "$scratch/stdout" && "${emulator[@]}" "$program" "$dir" 2>"$scratch/err" | cat >"$scratch/out"
   exit "${PIPESTATUS[0]}")
  status=$?
  [ $status -eq 0 ] || fail "status $status with /dev/stdout as the bulletin of $dir: $(cat "$scratch/out" "$scratch/err")"
  [ "$(tail -n 1 "$scratch/out")" = "OK" ] || fail "no OK after the bulletin of $dir on standard output"
  head -n -1 "$scratch/out" >"$scratch/piped"
  problem=$(check_bulletin "$scratch/piped") || fail "bulletin of $dir on standard output: $problem"
  [ -L "$scratch/stdout/lumora.ans" ] || fail "the link to /dev/stdout was replaced by the run of $dir"
done

# Every picture one byte longer than 1 MiB.
mkdir "$scratch/long"
head -c 1048577 /dev/zero | tr '\0' 'x' >"$scratch/long/0.png.asc"
for step in $(seq 1 360); do ln "$scratch/long/0.png.asc" "$scratch/long/$step.png.asc"; done
problem=$(expect_picture_refused "$scratch/long") || fail "pictures over 1 MiB: $problem"
echo "1 passed, 0 failed"
