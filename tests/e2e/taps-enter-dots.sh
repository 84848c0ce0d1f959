#!/usr/bin/env bash
# Quick clicks, Enter and the memory dots under a real X server: a user taps three sliders,
# stores the look in a dot, rolls Dice, stores another dot, recalls the first, clicks a zoom
# button and presses Enter. Each tap moves its slider, Enter means OK, and after every step
# each of the 25 dots shows the picture of its state. Then Ctrl-C and SIGTERM to an open
# dialog end it at once, with nothing written. Every step leaves a screenshot in E2E_OUT.
set -euo pipefail

: "${DISPLAY:?needs an X server}" "${CORVANTIX_BIN:?names the bin folder of a build}" "${E2E_OUT:?names a folder for results}"
here=$(cd "$(dirname "$0")" && pwd)
input="$here/../../samples/dusk-landscape.png"
corvantix="$CORVANTIX_BIN/corvantix"
mkdir -p "$E2E_OUT"
out="$E2E_OUT/taps-out.png" replay="$E2E_OUT/taps-replay.png" action="$E2E_OUT/taps-run.json"
interrupted="$E2E_OUT/taps-interrupted.png"
rm -f "$out" "$replay" "$action" "$interrupted" "$E2E_OUT"/[0-9][0-9]-*.png*

pid=
scenario=taps-enter-dots click_pause=0.5
# shellcheck source=dialog-steps.bash
source "$here/dialog-steps.bash"
use_private_cache

# The picture each dot should show: 203 empty, 213 and 215 filled (temporary, kept), 202 and
# 208 current (temporary, kept).
declare -a expected
for n in $(seq 0 24); do expected[n]=203; done
expected[0]=202  # the settings the dialog opened with, stored in the first free dot

shots=0
expect_dots() {  # a screenshot of the step, and every dot against its state
  local shot shown n
  shots=$((shots + 1))
  shot="$E2E_OUT/$(printf %02d "$shots")-$1.png"
  import -window root "$shot"
  for n in $(seq 0 24); do
    shown=$(dot_shows "$shot" "$n")
    [[ $shown == "${expected[n]}" ]] || fail "$1: dot $n shows picture $shown, not ${expected[n]}"
  done
}

# A press and its release sent together, as a touchpad tap sends them.
tap_at() { at "$1" "$2"; xdotool click 1; sleep "$click_pause"; }

"$corvantix" apply "$input" "$out" --dialog --record "$action" 2>"$E2E_OUT/taps.err" &
pid=$!
dialog=$(wait_for_window Corvantix "opening the dialog")
sleep 1
dialog_origin "$dialog"
expect_dots opened

# The value at client x of a slider whose drawing rectangle starts at 112 and is 137 wide.
tap_at 200 25                    # the sun's radius: (200 - 4 - 113) * 100 / 123 = 67
tap_at 150 209                   # the flare count: 26
tap_at 240 341                   # the spike count: 100
expect_dots tapped

click_at "$(dot_x 5)" "$(dot_y 5)"  # an empty dot: the look goes into it, kept and current
expected[5]=208 expected[0]=213
expect_dots stored-in-5

click_at 143 622                 # Dice: no dot holds what is on screen now
expected[5]=215
expect_dots dice

click_at "$(dot_x 6)" "$(dot_y 6)"
expected[6]=208
expect_dots stored-in-6

click_at "$(dot_x 5)" "$(dot_y 5)"  # the full dot: its look comes back
expected[5]=208 expected[6]=215
expect_dots recalled-5

click_at 711 398                 # zoom in
expect_dots zoomed
xdotool key Return               # OK, not the zoom button again
wait_for_exit "$pid" "pressing Enter"
[[ $status -eq 0 ]] || fail "Enter: exit $status ($(cat "$E2E_OUT/taps.err"))"
[[ -s $out && -s $action ]] || fail "Enter: the picture or the action file was not written"
expect_recorded "sun radius" 67
expect_recorded "flare count" 26
expect_recorded "spike count" 100
expect_replay_matches

# An interruption ends an open dialog at once, as Cancel does.
for signal in INT TERM; do
  "$corvantix" apply "$input" "$interrupted" --dialog 2>"$E2E_OUT/taps-$signal.err" &
  pid=$!
  wait_for_window Corvantix "opening the dialog for SIG$signal" >/dev/null
  sleep 1
  kill -"$signal" "$pid"
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "SIG$signal: the dialog is still open 2 s later"
  status=0
  wait "$pid" || status=$?
  pid=
  [[ $status -eq 130 ]] || fail "SIG$signal: exit $status, not 130 ($(cat "$E2E_OUT/taps-$signal.err"))"
  [[ ! -e $interrupted ]] || fail "SIG$signal: a picture was written"
done
echo "taps-enter-dots: ok"
