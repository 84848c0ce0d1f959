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
scenario=main-dialog click_pause=0.3
# shellcheck source=dialog-steps.bash
source "$here/dialog-steps.bash"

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

expect_replay_matches
# What the user did is in the recorded action.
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
