#!/usr/bin/env bash
# Checks that the set-up installs everything the build found on this machine.
#
#   check_packages.sh CMAKE_CACHE PACKAGE...
#
# For every file or folder under /usr that CMake's configure step found (each PATH or FILEPATH
# entry of the cache: package folders, libraries, include folders, tools, data files), at least
# one Debian package that owns it must be one of the PACKAGEs or a hard dependency of one of
# them (Depends and Pre-Depends, followed recursively; every alternative of "a | b" and every
# installed provider of a virtual package counts). Works offline from dpkg's own records.
# Prints the files whose owners are missing with those owners and exits 1; exits 0 otherwise.
set -euo pipefail

cache="${1:?usage: check_packages.sh CMAKE_CACHE PACKAGE...}"
shift
[ -r "$cache" ] || { echo "check_packages: cannot read $cache" >&2; exit 2; }

# Every package that the named ones bring in, from the records of the installed packages.
closure=$(dpkg-query -W -f='${Package}\t${Provides}\t${Depends}, ${Pre-Depends}\n' | awk -F'\t' '
  function bare(s) { gsub(/\([^)]*\)/, "", s); gsub(/:[a-z0-9]+/, "", s); gsub(/[ \t]/, "", s); return s }
  {
    pkg = $1
    deps[pkg] = $3
    n = split($2, prov, ",")
    for (i = 1; i <= n; i++) { v = bare(prov[i]); if (v != "") providers[v] = providers[v] " " pkg }
    installed[pkg] = 1
  }
  END {
    n = split(roots, queue, " "); head = 1
    while (head <= n) {
      name = queue[head++]
      if (name == "" || (name in seen)) continue
      seen[name] = 1
      # A virtual name brings in each installed package that provides it.
      if (name in providers) { m = split(providers[name], ps, " "); for (j = 1; j <= m; j++) queue[++n] = ps[j] }
      if (!(name in installed)) continue
      k = split(deps[name], groups, ",")
      for (g = 1; g <= k; g++) {
        a = split(groups[g], alts, "|")
        for (j = 1; j <= a; j++) { d = bare(alts[j]); if (d != "") queue[++n] = d }
      }
    }
    for (name in seen) print name
  }' roots="$*")

# Packages owning a path, one a line, without architecture; nothing when no package owns it.
owners_of() {
  { dpkg-query -S "$1" 2>/dev/null || true; } | sed -n 's/: .*//p' | tr ',' '\n' | sed 's/^ *//; s/:.*//' | sort -u
}

missing_pkgs=()
failed=0
while IFS=' ' read -r entry path; do
  [ -e "$path" ] || continue
  # A package folder is judged by the config file CMake read there (a folder may be shared
  # by several packages, the config file is not).
  if [ -d "$path" ] && [[ "$entry" == *_DIR ]]; then
    pkg=${entry%_DIR}
    for f in "$path/${pkg}Config.cmake" "$path/${pkg,,}-config.cmake"; do
      if [ -e "$f" ]; then path=$f; break; fi
    done
  fi
  owners=$(owners_of "$path")
  [ -n "$owners" ] || owners=$(owners_of "$(readlink -f "$path")")
  if [ -z "$owners" ]; then
    echo "check_packages: $path is used by the build but no Debian package owns it"
    failed=1
    continue
  fi
  if ! grep -qxF -f <(printf '%s\n' $owners) <(printf '%s\n' $closure); then
    echo "check_packages: $path comes from $(echo $owners | tr ' ' '|'), which the set-up does not install"
    missing_pkgs+=($owners)
    failed=1
  fi
done < <(sed -n -E 's/^([A-Za-z0-9_.+-]+):(FILEPATH|PATH)=(\/usr\/.*)$/\1 \3/p' "$cache" | grep -v ' /usr/local')

if [ "$failed" -ne 0 ]; then
  if [ ${#missing_pkgs[@]} -gt 0 ]; then
    echo "check_packages: add to PACKAGES in scripts/setup.sh: $(printf '%s\n' "${missing_pkgs[@]}" | sort -u | tr '\n' ' ')"
  fi
  exit 1
fi
echo "check_packages: every file the build found comes from a package the set-up installs"
