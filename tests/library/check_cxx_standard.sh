#!/usr/bin/env bash
# A host compiled against include/daruz as C++14 is refused by the header, the first error
# naming the standard it needs; as C++17 it builds without a warning, links with libdaruz.so
# and runs.
#   check_cxx_standard.sh CXX SOURCE_DIR BUILD_DIR LIBRARY
set -euo pipefail
cxx="$1"
source="$2"
build="$3"
library="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
host="$source/tests/library/outside_host/host.cpp"
includes=(-I"$source/include" -I"$build/include")

for std in c++14 gnu++14 c++11; do
  if "$cxx" -std=$std -c -o "$work/old.o" "$host" "${includes[@]}" 2>"$work/old.err"; then
    echo "a host compiled as $std"
    exit 1
  fi
  first="$(grep -m1 'error' "$work/old.err")"
  echo "$std: $first"
  grep -qF '#error "daruz: the library'"'"'s interface needs C++17 or later (-std=c++17)' <<<"$first"
done

"$cxx" -std=c++17 -Wall -Wextra -pedantic -Werror -o "$work/host" "$host" "${includes[@]}" "$library" \
  -Wl,-rpath,"$(dirname "$library")"
"$work/host" "$work/none/none.fdb" | tee "$work/out"
grep -q "^open failed: Houve uma falha na tentativa de conectar com o banco de dados: " "$work/out"
