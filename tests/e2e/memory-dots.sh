#!/usr/bin/env bash
# The memory dots under a real X server: a user stores the look in a dot, changes the sun, brings
# the look back from the dot and presses OK. The recorded action holds the stored look, and the
# kept dot is drawn again when the dialog opens the next time.
set -euo pipefail

: "${DISPLAY:?needs an X server}" "${CORVANTIX_BIN:?names the bin folder of a build}" "${E2E_OUT:?names a folder for results}"
here=$(cd "$(dirname "$0")" && pwd)
input="$here/../../samples/dusk-landscape.png"
corvantix="$CORVANTIX_BIN/corvantix"
mkdir -p "$E2E_OUT"
out="$E2E_OUT/memory-dots-out.png" action="$E2E_OUT/memory-dots-run.json"
rm -f "$out" "$action"

pid=
scenario=memory-dots click_pause=0.5
# shellcheck source=dialog-steps.bash
source "$here/dialog-steps.bash"
use_private_cache

"$corvantix" apply "$input" "$out" --dialog --record "$action" 2>"$E2E_OUT/memory-dots.err" &
pid=$!
dialog=$(wait_for_window Corvantix "opening the dialog")
sleep 1
dialog_origin "$dialog"

click_at "$dot5_x" "$dot5_y"     # an empty dot: the look goes into it, kept
click_at 268 22                  # the sun radius value field
xdotool key ctrl+a; xdotool type 90
sleep 1.5                        # the typed value commits after a second
click_at "$dot5_x" "$dot5_y"     # the full dot: its look comes back
import -window root "$E2E_OUT/memory-dots.png"
expect_dot_picture "$E2E_OUT/memory-dots.png" 208 "after the recall (orange circle)"
click_at 905 622                 # OK
wait_for_exit "$pid" "pressing OK"
[[ $status -eq 0 ]] || fail "OK: exit $status ($(cat "$E2E_OUT/memory-dots.err"))"
radius=$(jq -r '.parameters[] | select(.name == "sun radius") | .value' "$action")
[[ $radius != 90 ]] || fail "the recall did not bring the stored sun radius back"

"$corvantix" apply "$input" "$E2E_OUT/memory-dots-again.png" --dialog 2>/dev/null &
pid=$!
dialog=$(wait_for_window Corvantix "opening the dialog again")
sleep 1
dialog_origin "$dialog"
import -window root "$E2E_OUT/memory-dots-again.png.shot.png"
expect_dot_picture "$E2E_OUT/memory-dots-again.png.shot.png" 215 "the next run (blue-grey circle)"
click_at 730 622                 # Cancel
wait_for_exit "$pid" "pressing Cancel"
[[ $status -eq 130 ]] || fail "Cancel: exit $status, not 130"
echo "memory-dots: ok"
