#!/usr/bin/env bash
# thumbnailer_run_test.sh THUMBNAILER SAMPLES_SCRIPT: runs the thumbnailer as a file manager
# does, with no display, on a sample of every format (each must give a picture of its model)
# and on damaged and hostile files (each must fail at once: non-zero, one line on standard
# error, no output file).
set -uo pipefail
thumbnailer=$1
samples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$samples" write "$work/in"
read -r -a good < <(/usr/bin/python3 -c "import sys; sys.path.insert(0, '$(dirname "$samples")'); import thumbnail_samples as s; print(' '.join(s.GOOD))")
read -r -a bad < <(/usr/bin/python3 -c "import sys; sys.path.insert(0, '$(dirname "$samples")'); import thumbnail_samples as s; print(' '.join(s.BAD))")
failures=0
run() {  # run NAME INPUT: the thumbnailer without a display, its error output in $work/err
  rm -f "$work/out.png"
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$thumbnailer" -s 128 "$2" "$work/out.png" \
    >/dev/null 2>"$work/err"
}
for name in "${good[@]}"; do
  if ! run "$name" "$work/in/$name"; then
    echo "FAIL $name: exit $? ($(cat "$work/err"))"; failures=$((failures + 1)); continue
  fi
  if ! "$samples" probe "$work/out.png"; then failures=$((failures + 1)); fi
done
# A file:// URI with an escaped space names the same file.
cp "$work/in/cube.STL" "$work/in/a cube.stl"
if run uri "file://$work/in/a%20cube.stl" && "$samples" probe "$work/out.png"; then
  echo "file URI: ok"
else
  echo "FAIL file URI"; failures=$((failures + 1))
fi
for name in "${bad[@]}" unknown.png; do
  run "$name" "$work/in/$name"
  code=$?
  lines=$(wc -l <"$work/err")
  if [ "$code" -eq 0 ] || [ "$code" -eq 124 ] || [ -e "$work/out.png" ] || [ "$lines" -lt 1 ]; then
    echo "FAIL $name: exit $code, output $( [ -e "$work/out.png" ] && echo written || echo none)"
    failures=$((failures + 1))
  else
    echo "$name: refused (exit $code): $(tail -n 1 "$work/err")"
  fi
done
[ "$failures" -eq 0 ] && echo "thumbnailer_run_test: every sample answered as it should"
exit "$failures"
