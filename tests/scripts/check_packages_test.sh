#!/usr/bin/env bash
# The package check of the set-up passes with the set-up's list and names a package the list
# misses: the Qt OpenGL development package, which qt6-base-dev only recommends (a fresh machine
# installing without recommendations then cannot configure).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="${1:?usage: check_packages_test.sh CMAKE_CACHE}"
eval "$(sed -n '/^PACKAGES=(/,/^)/p' "$root/scripts/setup.sh")"
passed=0 failed=0

if "$root/scripts/check_packages.sh" "$cache" "${PACKAGES[@]}" >/dev/null; then
  passed=$((passed + 1))
else
  echo "FAIL: the check refuses the set-up's own list"; failed=$((failed + 1))
fi

reduced=()
for p in "${PACKAGES[@]}"; do [ "$p" = libqt6opengl6-dev ] || reduced+=("$p"); done
out=$("$root/scripts/check_packages.sh" "$cache" "${reduced[@]}"); rc=$?
if [ "$rc" -eq 1 ] && grep -q 'add to PACKAGES.*libqt6opengl6-dev' <<<"$out"; then
  passed=$((passed + 1))
else
  echo "FAIL: without libqt6opengl6-dev the check gave rc=$rc and:"; echo "$out"; failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
