#!/usr/bin/env bash
# Checks the editor as a desktop installs it. Validates the desktop entry and
# the AppStream metainfo, builds the Debian package in the build folder, lists
# it, runs lintian on it, unpacks it into a temporary root and starts the
# unpacked program on a catalog named on its command line: offscreen, and in
# a virtual X display under openbox, where a translation is made, stored and
# saved from the keyboard, and Debian's polib reads the saved file back. The
# window as it first showed is kept in BUILD_DIR/package-window.png.
#   scripts/package_check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/xvfb.sh
ensure_packages "${TRANSLATE_PACKAGES[@]}" "${TRANSLATE_PACKAGING_PACKAGES[@]}"

build=${1:-${TRANSLATE_BUILD_DIR:-build}}
id=io.github.translate_editor.Translate
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  # Every background job: start_xvfb starts a session bus beside the server.
  for pid in "${pids[@]}" $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}

echo "== desktop entry and metainfo"
desktop-file-validate "data/$id.desktop"
appstreamcli validate --no-net "data/$id.metainfo.xml"

echo "== Debian package"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
package=translate-editor
deb="$build/${package}_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB)
[ -f "$deb" ] || fail "cpack made no $deb"
dpkg-deb -c "$deb" | tee "$work/contents"
for path in usr/bin/translate "usr/share/applications/$id.desktop" \
  "usr/share/icons/hicolor/scalable/apps/$id.svg" "usr/share/metainfo/$id.metainfo.xml" \
  usr/share/man/man1/translate.1.gz "usr/share/doc/$package/copyright" \
  "usr/share/doc/$package/changelog.gz"; do
  grep -q " \./$path\$" "$work/contents" || fail "the package lacks /$path"
done
grep -v ' \./usr/' "$work/contents" | grep -v ' \./$' && fail "the package installs outside /usr"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# By hand: what dpkg-shlibdeps cannot see. Found by it: the Qt libraries.
for needed in gettext qt6-qpa-plugins libqt6svg6 libpq5 libsqlite3-0 libenchant-2-2 \
  libqt6widgets6 libqt6core6 libc6; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed"
done
# A package of the archive under our name would replace the editor at the next
# upgrade whenever its version is higher; one that installs our program's
# path must be a conflict, or installing one of the two fails halfway.
[ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "the package is not named $package"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
# Read whole before matching, as grep -q would leave a broken pipe to pipefail.
others=$(apt-cache show "$package" 2>/dev/null | sed -n 's/^Maintainer: //p' || true)
if [ -n "$others" ] && grep -vqxF "$maintainer" <<<"$others"; then
  fail "Debian's archive already has a package named $package"
fi
conflicts=$(dpkg-deb -f "$deb" Conflicts)
echo "Conflicts: $conflicts"
archive=$(apt-cache show translate 2>/dev/null || true)
if grep -qx 'Package: translate' <<<"$archive"; then
  [[ ", $conflicts," == *", translate,"* ]] || fail "Conflicts lacks Debian's translate, which also installs /usr/bin/translate"
fi

echo "== lintian"
status=0
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || status=$?
grep -v 'running with root' "$work/lintian" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"

echo "== the unpacked program"
root="$work/root"
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml"
grep -qx 'Exec=translate %f' "$root/usr/share/applications/$id.desktop" || fail "Exec line"
grep -qx 'MimeType=text/x-gettext-translation;text/x-gettext-translation-template;' \
  "$root/usr/share/applications/$id.desktop" || fail "MimeType line"
program="$root/usr/bin/translate"

run="$work/run"
mkdir "$run"
printf '# Translation configuration File\r\nName=Tester\r\nLanguage=French\r\nCharset=UTF-8\r\nRight To Left=False\r\n' \
  >"$run/Trans.cfg"
cat >"$run/catalog.po" <<'PO'
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

#: src/open.c:10
msgid "Open"
msgstr ""

#: src/save.c:20
msgid "Save"
msgstr "Enregistrer"
PO
cp "$run/catalog.po" "$work/catalog.orig"

# Offscreen: the program must start and keep running on the catalog, and
# print the usage line only for a command line it does not take.
for args in "catalog.po" "--help" "catalog.po catalog.po"; do
  status=0
  # shellcheck disable=SC2086
  (cd "$run" && QT_QPA_PLATFORM=offscreen timeout 4 "$program" $args 2>"$work/stderr") || status=$?
  [ "$status" -eq 124 ] || { cat "$work/stderr"; fail "translate $args ended with $status"; }
  if [ "$args" = catalog.po ]; then
    grep -q -i -e usage -e 'could not' -e error "$work/stderr" &&
      { cat "$work/stderr"; fail "translate $args complained"; }
  else
    grep -qx 'Usage: translate \[FILE\]' "$work/stderr" || fail "translate $args printed no usage"
  fi
done
cmp -s "$run/catalog.po" "$work/catalog.orig" || fail "starting changed the catalog"

# A real display: the window opens maximized, shows the icon, and holds the
# catalog, so that a translation stored from the keyboard is saved there.
start_xvfb "$work" || fail "no virtual display"
pids+=($!)
start_window_manager || fail "no window manager"
pids+=($!)
(cd "$run" && exec "$program" catalog.po) >/dev/null 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Translate$' | head -n 1)
[ -n "$window" ] || fail "no window showed"
for _ in $(seq 100); do
  xprop -id "$window" _NET_WM_STATE | grep -q MAXIMIZED_HORZ && break
  sleep 0.1
done
xprop -id "$window" _NET_WM_STATE | grep -q MAXIMIZED_HORZ || fail "the window is not maximized"
sleep 1
import -window root "$build/package-window.png"
# Read whole before matching: grep -q would stop at the first match and let
# pipefail report the writer's broken pipe as a missing icon.
icon=$(xprop -id "$window" _NET_WM_ICON)
grep -q 'Icon (16 x 16)' <<<"$icon" || fail "the window has no icon"
xdotool windowactivate --sync "$window" 2>/dev/null || true
# Keys that work wherever the focus is: Copy String as it is, Save Message.
xdotool key --clearmodifiers ctrl+b
xdotool key --clearmodifiers ctrl+Return
sleep 0.3
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 50); do cmp -s "$run/catalog.po" "$work/catalog.orig" || break; sleep 0.1; done
sleep 0.3
xdotool key Return
"$(oracle_python)" - "$run/catalog.po" <<'PY' || fail "the saved catalog does not hold the stored translation"
import sys, polib
entries = {e.msgid: e.msgstr for e in polib.pofile(sys.argv[1])}
print("saved:", entries)
sys.exit(0 if entries == {"Open": "Open", "Save": "Enregistrer"} else 1)
PY
echo "package check: passed"
