# Steps the dialog scenarios share, sourced after they set `scenario` (the name failures carry),
# `pid` (the corvantix they run, once started) and `click_pause` (seconds after each click).
pictures="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../../resources/pictures"

# A step that fails leaves no dialog behind.
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null || true' EXIT

fail() {
  echo "$scenario: $*" >&2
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
click_at() { at "$1" "$2"; xdotool click 1; sleep "$click_pause"; }

# Waits up to ten seconds for a file with something in it.
wait_for_file() {
  for _ in $(seq 100); do
    [[ -s $1 ]] && return
    sleep 0.1
  done
  fail "$2: no $1 after 10 s"
}

# The value the recorded action file `$action` holds for a parameter.
recorded() { jq -r --arg name "$1" '.parameters[] | select(.name == $name) | .value' "$action"; }
expect_recorded() {
  local value
  value=$(recorded "$1")
  [[ $value == "$2" ]] || fail "the action records $1 = $value, not $2"
}

# The dialog's picture equals another picture pixel for pixel: expect_same_picture A B WHAT.
expect_same_picture() {
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [[ $differing == 0 ]] || fail "the dialog's picture and $3 differ in $differing pixels"
}

# A cache folder of the scenario's own, so that it starts with no memory dots; it goes at the end.
use_private_cache() {
  XDG_CACHE_HOME=$(mktemp -d)
  export XDG_CACHE_HOME
  trap '{ [[ -n $pid ]] && kill "$pid" 2>/dev/null; } || true; rm -rf "$XDG_CACHE_HOME"' EXIT
}

# OK's picture `$out` equals the program's replay of the recorded `$action` into `$replay`.
expect_replay_matches() {
  "$corvantix" apply "$input" "$replay" --action "$action" || fail "replaying the recorded action"
  expect_same_picture "$out" "$replay" "the replay"
}

drag() {  # from x1,y1 to x2,y2 in steps
  at "$1" "$2"; xdotool mousedown 1; sleep 0.1
  at $((($1 + $3) / 2)) $((($2 + $4) / 2)); sleep 0.1
  at "$3" "$4"; sleep 0.1
  xdotool mouseup 1; sleep 0.5
}

dot5_x=400 dot5_y=518  # the middle of memory dot 5, at (394, 512) to (406, 524)
# Dot 5's 8 x 8 picture on the screen, drawn one pixel left of and one below its top-left:
# expect_dot_picture SCREENSHOT BITMAP-ID STEP.
expect_dot_picture() {
  local shot=$1 picture=$2 step=$3 differing
  convert "$shot" -crop 8x8+$((origin_x + 393))+$((origin_y + 513)) +repage "$shot.dot5.png"
  differing=$(compare -metric AE "$shot.dot5.png" "$pictures/bitmap-$picture.png" null: 2>&1 || true)
  [[ $differing == 0 ]] || fail "$step: dot 5 does not show picture $picture ($differing pixels differ)"
}

# The top-left corners of the 25 memory dots, in client pixels, dot 0 first.
dot_ring=(402 449 406 461 406 473 402 486 398 499 394 512 394 525 398 537 405 548 413 558 424 566 436 575 449 581
          464 585 479 585 493 581 506 575 518 566 527 554 533 541 537 526 537 511 533 497 527 484 518 472)
dot_x() { echo $((dot_ring[2 * $1] + 6)); }
dot_y() { echo $((dot_ring[2 * $1 + 1] + 6)); }
# Which of the dot pictures (bitmaps 202 to 216) dot N shows on a screenshot: dot_shows SHOT N.
dot_shows() {
  local shot=$1 n=$2 picture found=none
  convert "$shot" -crop 8x8+$((origin_x + dot_ring[2 * n] - 1))+$((origin_y + dot_ring[2 * n + 1] + 1)) +repage \
    "$shot.dot.png"
  for picture in 202 203 208 210 211 212 213 214 215 216; do
    if [[ $(compare -metric AE "$shot.dot.png" "$pictures/bitmap-$picture.png" null: 2>&1 || true) == 0 ]]; then
      found=$picture
      break
    fi
  done
  rm -f "$shot.dot.png"
  echo "$found"
}
