#!/usr/bin/env bash
# as_ordinary_user.sh TEST_BINARY [ARGUMENTS...]
# Runs a test binary as an ordinary user (nobody, 65534), for the tests whose
# outcome depends on who saves: root may write any folder and chown any file,
# an ordinary user may not. Run as root it copies the binary where that user
# can reach it and drops to the user with setpriv; run as anyone else the
# plain suite already is that case, and it reports a skip (77).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 TEST_BINARY [ARGUMENTS...]" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the plain run already runs as an ordinary user"
  exit 77
fi
command -v setpriv >/dev/null || { echo "setpriv (util-linux) is missing"; exit 77; }
binary=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
install -m 0755 "$binary" "$work/tests"
install -d -o 65534 -g 65534 "$work/tmp"
cd "$work/tmp"
# A clean environment but for the sanitizers' settings, which the suite's
# own run was given.
setpriv --reuid=65534 --regid=65534 --clear-groups --reset-env \
  env HOME="$work/tmp" TMPDIR="$work/tmp" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" "$work/tests" "$@"
