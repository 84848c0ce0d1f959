#!/usr/bin/env bash
# The preview pane under a real X server: a user zooms in twice, drags the view, clicks to put
# the sun there and presses OK. The recorded action's centre must be the clicked image pixel.
set -euo pipefail

: "${DISPLAY:?needs an X server}" "${CORVANTIX_BIN:?names the bin folder of a build}" "${E2E_OUT:?names a folder for results}"
here=$(cd "$(dirname "$0")" && pwd)
corvantix="$CORVANTIX_BIN/corvantix"
mkdir -p "$E2E_OUT"
input="$E2E_OUT/preview-in.png" out="$E2E_OUT/preview-out.png" action="$E2E_OUT/preview-run.json"
rm -f "$input" "$out" "$action"

pid=
scenario=preview click_pause=0.5
# shellcheck source=dialog-steps.bash
source "$here/dialog-steps.bash"

# 1600 x 1000: the fit zoom is 4 (25 %), so two zoom-ins give 50 %.
convert "$here/../../samples/dusk-landscape.png" -resize '1600x1000!' "$input"

"$corvantix" apply "$input" "$out" --dialog --record "$action" 2>"$E2E_OUT/preview.err" &
pid=$!
dialog=$(wait_for_window Corvantix "opening the dialog")
sleep 1
dialog_origin "$dialog"

click_at 711 398                 # zoom in: 33 %
click_at 711 398                 # zoom in: 50 %
import -window root "$E2E_OUT/preview-zoomed.png"
# Each zoom keeps the middle image point: the pan is (278, 124) image pixels at 50 %.
at 700 250; xdotool mousedown 1; sleep 0.2
at 680 235; sleep 0.2
at 660 220; sleep 0.2
xdotool mouseup 1; sleep 0.5     # dragged by (-40, -30): the pan becomes (358, 184)
import -window root "$E2E_OUT/preview-panned.png"
click_at 600 200                 # the sun goes to the image pixel under the pointer
import -window root "$E2E_OUT/preview-placed.png"
click_at 905 622                 # OK
wait_for_exit "$pid" "pressing OK"
[[ $status -eq 0 ]] || fail "OK: exit $status ($(cat "$E2E_OUT/preview.err"))"
[[ -s $out && -s $action ]] || fail "OK: the picture or the action file was not written"

# The 520-wide image starts at client x 421 and y 0; at 50 % each pane pixel is 2 image pixels:
# x = (600 - 421) * 2 + 358 = 716, y = 200 * 2 + 184 = 584.
pixel() { awk -v f="$1" -v size="$2" 'BEGIN { printf "%d", f * size + 0.5 }'; }
x=$(pixel "$(recorded "X center")" 1600) y=$(pixel "$(recorded "Y center")" 1000)
[[ $x == 716 && $y == 584 ]] || fail "the recorded centre is image pixel ($x, $y), not the clicked (716, 584)"
echo "preview: ok"
