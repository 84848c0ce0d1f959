#!/usr/bin/env bash
# The main dialog under a real X server: a user drags a slider, types a value, ticks a box, picks
# a glue mode, changes a colour through the colour dialog, moves a pad and presses OK. The
# picture written must equal a replay of the recorded action; a cancelled dialog writes nothing.
set -euo pipefail

: "${DISPLAY:?needs an X server}" "${CORVANTIX_BIN:?names the bin folder of a build}" "${E2E_OUT:?names a folder for results}"
here=$(cd "$(dirname "$0")" && pwd)
input="$here/../../samples/dusk-landscape.png"
corvantix="$CORVANTIX_BIN/corvantix"
mkdir -p "$E2E_OUT"
out="$E2E_OUT/main-dialog-out.png" replay="$E2E_OUT/main-dialog-replay.png" action="$E2E_OUT/main-dialog-run.json"
cancelled="$E2E_OUT/main-dialog-cancelled.png"
rm -f "$out" "$replay" "$action" "$cancelled"

pid=
# A step that fails leaves no dialog behind.
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null || true' EXIT

fail() {
  echo "main-dialog: $*" >&2
  exit 1
}

# Waits up to ten seconds for a visible window with this exact name; prints its id.
wait_for_window() {
  local name=$1 step=$2 id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1 || true)
    [[ -n $id ]] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "$step: no \"$name\" window after 10 s"
}

wait_for_no_window() {
  local name=$1 step=$2
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "$step: the \"$name\" window is still open after 10 s"
}

# Waits up to 60 seconds for the program to end; its exit code goes to $status.
wait_for_exit() {
  local pid=$1 step=$2
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || { status=0; wait "$pid" || status=$?; pid=; return; }
    sleep 0.1
  done
  fail "$step: corvantix did not end within 60 s"
}

# Dialog client coordinates to the screen.
dialog_origin() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  origin_x=$X origin_y=$Y
}
at() { xdotool mousemove $((origin_x + $1)) $((origin_y + $2)); }
click_at() { at "$1" "$2"; xdotool click 1; sleep 0.3; }
drag() {  # from x1,y1 to x2,y2 in steps
  at "$1" "$2"; xdotool mousedown 1; sleep 0.1
  at $((($1 + $3) / 2)) $((($2 + $4) / 2)); sleep 0.1
  at "$3" "$4"; sleep 0.1
  xdotool mouseup 1; sleep 0.5
}

"$corvantix" apply "$input" "$out" --dialog --record "$action" 2>"$E2E_OUT/main-dialog.err" &
pid=$!
dialog=$(wait_for_window Corvantix "opening the dialog")
sleep 1
dialog_origin "$dialog"

drag 150 25 210 25               # the sun's radius slider
click_at 268 44                  # the cold/hot value field
xdotool key ctrl+a; xdotool type 70
sleep 1.5                        # the typed value commits after a second
click_at 304 113                 # "Vortices"
click_at 180 574                 # the glue list opens
xdotool key Down Down Down Return
sleep 0.5
click_at 303 24                  # the sun's colour swatch
wait_for_window "Select Color" "opening the colour dialog" >/dev/null
xdotool key alt+h ctrl+a; xdotool type '#c02020'; xdotool key Return
wait_for_no_window "Select Color" "closing the colour dialog"
drag 336 270 360 250             # the pad of the flares
import -window root "$E2E_OUT/main-dialog.png"
click_at 905 622                 # OK
wait_for_exit "$pid" "pressing OK"
[[ $status -eq 0 ]] || fail "OK: exit $status ($(cat "$E2E_OUT/main-dialog.err"))"
[[ -s $out && -s $action ]] || fail "OK: the picture or the action file was not written"

"$corvantix" apply "$input" "$replay" --action "$action" || fail "replaying the recorded action"
differing=$(compare -metric AE "$out" "$replay" null: 2>&1 || true)
[[ $differing == 0 ]] || fail "the dialog's picture and the replay differ in $differing pixels"
# What the user did is in the recorded action.
recorded() { jq -r --arg name "$1" '.parameters[] | select(.name == $name) | .value' "$action"; }
expect_recorded() {
  local value
  value=$(recorded "$1")
  [[ $value == "$2" ]] || fail "the action records $1 = $value, not $2"
}
expect_recorded "sun red" 192
expect_recorded "sun green" 32
expect_recorded "sun cold/hot" 70
expect_recorded "vortices" false
[[ $(recorded "sun radius") != 38 ]] || fail "the slider drag did not change the sun's radius"
[[ $(recorded "glue") != sg01 ]] || fail "the glue mode was not picked"

"$corvantix" apply "$input" "$cancelled" --dialog 2>/dev/null &
pid=$!
dialog=$(wait_for_window Corvantix "opening the dialog again")
sleep 1
dialog_origin "$dialog"
click_at 730 622                 # Cancel
wait_for_exit "$pid" "pressing Cancel"
[[ $status -eq 130 ]] || fail "Cancel: exit $status, not 130"
[[ ! -e $cancelled ]] || fail "Cancel: a picture was written"
echo "main-dialog: ok"
