#!/usr/bin/env bash
# Fails on an #include that runs up the layers of src/: each folder may
# include its own headers, those of the folders below it and the standard
# library; only the Qt backend and the shell include Qt. Prints every line
# that runs up, as FILE:LINE: the include and what its folder may include.
#
#   app      qt view dialogs res fw        qt       fw
#   view     dialogs pass dsp io plot res fw
#   pass     dsp io fw                     dialogs  res fw
#   dsp, io, plot   fw                     res      fw
#   fw       (itself only; fw/scripted may include fw)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"

allowed() {
  case $1 in
    fw/scripted) echo "fw" ;;
    fw) echo "" ;;
    res | dsp | io | plot) echo "fw" ;;
    dialogs) echo "res fw" ;;
    pass) echo "dsp io fw" ;;
    view) echo "dialogs pass dsp io plot res fw" ;;
    qt) echo "fw" ;;
    app) echo "qt view dialogs res fw" ;;
    *) echo "?" ;;
  esac
}
uses_qt() { [ "$1" = qt ] || [ "$1" = app ]; }

status=0
while IFS= read -r file; do
  folder=$(dirname "$file")
  [ "$folder" = . ] && continue
  may=$(allowed "$folder")
  if [ "$may" = "?" ]; then
    echo "$file: folder $folder is in no layer" >&2
    status=1
    continue
  fi
  while IFS=: read -r line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1/' <<<"$text")
    quoted=0
    [[ $text =~ \#[[:space:]]*include[[:space:]]*\" ]] && quoted=1
    if [ $quoted = 0 ]; then
      # <...>: the standard library and the system; Qt only above the line.
      if [[ $target =~ ^Q ]] && ! uses_qt "$folder"; then
        echo "$file:$line: $text runs up: $folder has no Qt" >&2
        status=1
      fi
      continue
    fi
    dir=${target%/*}
    [ "$dir" = "$target" ] && dir=.
    ok=0
    if [ "$dir" = "$folder" ]; then
      ok=1
    else
      for layer in $may; do [ "$dir" = "$layer" ] && ok=1; done
    fi
    if [ $ok = 0 ]; then
      echo "$file:$line: $text runs up: $folder includes only ${may:-itself}" >&2
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)

[ $status = 0 ] && echo "layers: every include runs down"
exit $status
