#!/usr/bin/env bash
# scripts/deps.sh against a fake apt: deps_test.sh SOURCE_DIR
# The sets nest; a jackd2 user gets libjack-jackd2-dev first; nothing is ever removed (apt is asked
# with --no-remove, and a plan that removes a package stops before installing); without root or
# sudo it prints the line to run and exits 1; a held package-manager lock is waited for.
set -euo pipefail
src="$1"
deps="$src/scripts/deps.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/ringmerge-deps-XXXXXX")"
trap 'kill "${holder:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The sets: each one a line, play within test within ci, none empty.
for s in play test ci web; do
  [ -n "$("$deps" --list "$s")" ] || fail "the $s set is empty"
done
for pair in "play test" "test ci"; do
  read -r small big <<<"$pair"
  extra="$(comm -23 <("$deps" --list "$small" | sort -u) <("$deps" --list "$big" | sort -u))"
  [ -z "$extra" ] || fail "$extra in $small but not in $big"
done
"$deps" --list play | grep -qx libgtest-dev && fail "play installs the test framework"
"$deps" --list nonsense >/dev/null 2>&1 && fail "an unknown set was listed"

# A PATH of the tools the script needs and fakes of id, dpkg-query and apt-get (no sudo).
bin="$work/bin"
mkdir -p "$bin"
for t in bash env sed awk grep tail cat mkdir dirname stat sleep tr printf comm sort id; do
  ln -s "$(command -v "$t")" "$bin/$t"
done
rm "$bin/id"
cat >"$bin/id" <<'EOF'
#!/bin/bash
echo "$FAKE_UID"
EOF
cat >"$bin/dpkg-query" <<'EOF'
#!/bin/bash
for p in $FAKE_INSTALLED; do [ "$p" = "${@: -1}" ] && { printf 'install ok installed'; exit 0; }; done
exit 1
EOF
cat >"$bin/apt-get" <<'EOF'
#!/bin/bash
echo "$*" >>"$FAKE_CALLS"
case " $* " in
  *" -s "*) printf '%b' "$FAKE_PLAN" ;;
  *" --print-uris "*) echo "'http://x/a.deb' a.deb 2500000 MD5Sum:0"; echo "'http://x/b.deb' b.deb 500000 MD5Sum:0" ;;
esac
EOF
chmod +x "$bin"/id "$bin"/dpkg-query "$bin"/apt-get
everything="$("$deps" --list play | tr '\n' ' ')"

# run UID INSTALLED PLAN: deps.sh play with the fakes; its output in $out, its code in $code
run() {
  : >"$work/calls"
  code=0
  # (through a file, so that a lock holder can see how far it got)
  env -i PATH="$bin" FAKE_UID="$1" FAKE_INSTALLED="$2" FAKE_PLAN="$3" FAKE_CALLS="$work/calls" \
    RINGMERGE_LOG="$work/log" RINGMERGE_DEPS_LOCKS="$work/lock" "$bin/bash" "$deps" play >"$work/out" 2>&1 || code=$?
  out="$(cat "$work/out")"
}
calls() { cat "$work/calls"; }

# Installed already: apt is not asked at all.
run 0 "$everything" ""
[ "$code" = 0 ] && [ ! -s "$work/calls" ] || fail "a complete set still called apt (exit $code): $(calls)"

# Not root and no sudo: the line to run, exit 1, apt untouched.
run 1000 "${everything/libsdl2-mixer-dev/} jackd2" ""
[ "$code" = 1 ] || fail "exit $code without root, not 1: $out"
grep -q "sudo: command not found" <<<"$out" && fail "sudo was called: $out"
grep -q "apt-get install -y --no-remove --no-install-recommends libjack-jackd2-dev libsdl2-mixer-dev$" <<<"$out" ||
  fail "no apt-get line for what is missing: $out"
[ ! -s "$work/calls" ] || fail "apt was called without root: $(calls)"

# A jackd2 user: libjack-jackd2-dev comes first, the install removes nothing.
run 0 "${everything/libsdl2-mixer-dev/} jackd2" 'Inst libjack-jackd2-dev (1 Debian)\nInst libsdl2-mixer-dev (1 Debian)\nInst libz [1] (2 Debian)\n'
[ "$code" = 0 ] || fail "exit $code: $out"
grep -q -- "install -y -q --no-remove --no-install-recommends -o Dpkg::Use-Pty=0 libjack-jackd2-dev libsdl2-mixer-dev$" \
  <"$work/calls" || fail "not installed with --no-remove, libjack-jackd2-dev first: $(calls)"
grep -q "downloading 3 MB and installing 2 packages" <<<"$out" || fail "no download size: $out"
grep -qx "  apt-get remove libjack-jackd2-dev libsdl2-mixer-dev" <<<"$out" ||
  fail "the undo line is not the new packages alone (an upgraded one stays): $out"

# A plan that would remove a package: stopped before anything is installed, the package named.
run 0 "${everything/libsdl2-dev/}" 'Remv libfoo [1]\nInst libsdl2-dev (1 Debian)\n'
[ "$code" = 1 ] || fail "exit $code for a plan that removes a package: $out"
grep -q "would remove libfoo" <<<"$out" || fail "the package to be removed is not named: $out"
grep -q "install -y" <"$work/calls" && fail "installed although something would be removed: $(calls)"

# A held lock: waited for with a message, then installed.
: >"$work/lock"
# The holder lets go once deps.sh has said it waits (or after a minute), however slow the machine.
: >"$work/out"
python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "w"); fcntl.lockf(f, fcntl.LOCK_EX); print(flush=True)
end = time.time() + 60
while time.time() < end and b"waiting for the package manager" not in open(sys.argv[2], "rb").read():
    time.sleep(0.05)' "$work/lock" "$work/out" >"$work/held" &
holder=$!
for _ in $(seq 600); do [ -s "$work/held" ] && break; sleep 0.1; done
run 0 "${everything/libpng-dev/}" 'Inst libpng-dev (1 Debian)\n'
[ "$code" = 0 ] || fail "exit $code after the lock was freed: $out"
grep -q "waiting for the package manager: process $holder " <<<"$out" || fail "no word of the held lock: $out"
grep -q "install -y" <"$work/calls" || fail "not installed once the lock was freed: $(calls)"
echo "deps.sh: all cases passed"
