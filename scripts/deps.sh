# Installs the Debian packages the project needs that are not there yet.
# Sourced by the other scripts; uses sudo when not run as root.

# What building and running the editor needs.
TRANSLATE_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
# What the tests need besides: gettext, polib and Babel read what we save,
# clang's libFuzzer and sanitizer runtimes fuzz the catalog core, and Xvfb,
# xdotool and openbox drive real windows with real key presses.
TRANSLATE_TEST_PACKAGES=(
  gettext python3 python3-polib python3-babel
  clang libclang-rt-dev llvm
  xvfb xauth xdotool openbox x11-utils fonts-dejavu-core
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
