#!/usr/bin/env bash
# Builds the Debian package and tries it in a throw-away root: installs it
# there with dpkg (its own package database, no maintainer scripts run),
# checks the files and the dependencies, runs the installed tapwright-cli
# (--version, a render of an installed example, the README's command-line
# examples word for word, the manual page), removes the package again and
# checks that nothing of it is left.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

deb=$(bash "$root/scripts/package.sh")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

# What the package pulls in by name.
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
            fonts-ipafont-gothic qt6-translations-l10n; do
  [[ ", $depends," == *", $need"[\ ,]* ]] || fail "Depends lacks $need: $depends"
done

# A root with an empty package database.
target=$scratch/root
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates" "$target/var/lib/dpkg/triggers"
touch "$target/var/lib/dpkg/status" "$target/var/lib/dpkg/available"
dpkgr=(dpkg --root="$target" --log=/dev/null --force-depends --force-not-root --force-script-chrootless)
"${dpkgr[@]}" --install "$deb" > "$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log" >&2; fail "dpkg --install failed"; }

expected=(
  usr/bin/tapwright
  usr/bin/tapwright-cli
  usr/share/applications/tapwright.desktop
  usr/share/icons/hicolor/16x16/apps/tapwright.png
  usr/share/icons/hicolor/32x32/apps/tapwright.png
  usr/share/man/man1/tapwright-cli.1.gz
  usr/share/tapwright/examples/coeff0.txt
  usr/share/tapwright/examples/tones16s.wav
)
for f in "${expected[@]}"; do
  [ -e "$target/$f" ] || fail "not installed: /$f"
done

# The installed program, run with the system's libraries and a home of its own.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
cli=$target/usr/bin/tapwright-cli
version=$("$cli" --version)
[ "$version" = "tapwright-cli $(dpkg-deb -f "$deb" Version)" ] || fail "--version says '$version'"
(cd "$target/usr/share/tapwright/examples" &&
  "$cli" render --coeff coeff0.txt --wave tones16s.wav --mode 2 "$scratch/waves.png" \
    2> "$scratch/render.err") || { cat "$scratch/render.err" >&2; fail "render failed"; }
[ ! -s "$scratch/render.err" ] || { cat "$scratch/render.err" >&2; fail "render wrote to stderr"; }
[ "$(head -c 8 "$scratch/waves.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "render wrote no PNG"
PATH=$target/usr/bin:$PATH python3 "$root/scripts/readme_examples.py" "$root/README.md" \
  "$target/usr/share/tapwright/examples" "$scratch" || fail "the README's command-line examples differ"
man -l "$target/usr/share/man/man1/tapwright-cli.1.gz" 2>&1 | grep -q 'tapwright-cli filter' ||
  fail "the manual page does not read"

"${dpkgr[@]}" --purge tapwright > "$scratch/remove.log" 2>&1 || {
  cat "$scratch/remove.log" >&2; fail "dpkg --purge failed"; }
left=$(cd "$target" && find usr -not -type d 2>/dev/null || true)
[ -z "$left" ] || fail "left after removal: $left"

echo "package: $(basename "$deb") built, installed, run and removed in a throw-away root"
