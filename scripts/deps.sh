# Installs the Debian packages the project needs that are not there yet.
# Sourced by the other scripts; uses sudo when not run as root.

# What building and running the editor needs.
TRANSLATE_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-qpa-plugins libqt6svg6 libenchant-2-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libpq-dev
)
# What the tests need besides: gettext, polib and Babel read what we save,
# clang's libFuzzer and sanitizer runtimes fuzz the catalog core, Xvfb,
# xdotool and openbox drive real windows with real key presses, and
# util-linux's setpriv runs the file tests again as an ordinary user; the
# team memory's tests start a PostgreSQL server of their own, and the French,
# Arabic and English dictionaries serve the spelling tests.
TRANSLATE_TEST_PACKAGES=(
  gettext python3 python3-polib python3-babel
  clang libclang-rt-dev llvm
  xvfb xauth xdotool openbox x11-utils fonts-dejavu-core dbus-daemon
  util-linux
  postgresql-15
  hunspell-fr hunspell-ar hunspell-en-us
)

# What checking the desktop files and the Debian package needs: the
# validators, CPack's dpkg-shlibdeps, lintian, and a virtual display with a
# window manager to start the unpacked program in.
TRANSLATE_PACKAGING_PACKAGES=(
  desktop-file-utils appstream dpkg-dev lintian
  xvfb xauth x11-utils xdotool openbox imagemagick fonts-dejavu-core python3-polib dbus-daemon
)

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The first python3 on the path that can import polib and Babel: an
# interpreter of pyenv or a virtual environment may come first without them.
oracle_python() {
  local candidate
  for candidate in $(type -ap python3); do
    "$candidate" -c 'import polib, babel' 2>/dev/null && { echo "$candidate"; return 0; }
  done
  echo python3
}
