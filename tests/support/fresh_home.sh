#!/bin/sh
# Runs one test command (every test's, through CTest) with folders of its own: HOME, the XDG data,
# state, config and cache folders and TMPDIR all point into a fresh folder, removed once the test
# has ended, so no test reads or writes the user's save, log, replays or settings. (A test binary
# run by hand makes the same folders for itself: support/test_support.cpp.)
# The command replaces this shell (CTest's time limit stops the test itself); a watcher removes
# the folder after it, however it ended.
base="$(mktemp -d "${TMPDIR:-/tmp}/ringmerge-test-home-XXXXXX")" || exit 1
mkdir -p "$base/home" "$base/data" "$base/state" "$base/config" "$base/cache" "$base/tmp" || exit 1
test=$$
# (started from a subshell, so it is no child of the test's)
( (while kill -0 "$test" 2>/dev/null; do sleep 0.5; done; rm -rf "$base") </dev/null >/dev/null 2>&1 &)
HOME="$base/home" XDG_DATA_HOME="$base/data" XDG_STATE_HOME="$base/state" XDG_CONFIG_HOME="$base/config" \
  XDG_CACHE_HOME="$base/cache" TMPDIR="$base/tmp" RINGMERGE_TEST_HOME="$base" exec "$@"
