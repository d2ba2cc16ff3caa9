#!/usr/bin/env bash
# Installs the built library into a temporary prefix and builds a host outside the project
# against it twice, with pkg-config and with find_package(daruz), and runs both. A host compiled
# with the other libstdc++ string ABI must fail to build, naming the cause. The installed
# create-demo-db makes a schema-only database from the installed scripts, on which the CMake
# host saves its first records.
#   check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
here="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

libdir="$(dirname "$(find "$prefix" -name daruz.pc -path '*/pkgconfig/*')")/.."
libdir="$(cd "$libdir" && pwd)"
real="$(readlink -f "$libdir/libdaruz.so")"
soname="$(objdump -p "$real" | awk '$1 == "SONAME" { print $2 }')"
[ "$soname" = "libdaruz.so.1" ] || { echo "SONAME: $soname"; exit 1; }
[ "$(readlink -f "$libdir/libdaruz.so.1")" = "$real" ] || { echo "libdaruz.so.1 is not the library"; exit 1; }
if readelf -S "$real" | grep -q '\.debug_info'; then
  echo "the installed library carries its debug information ($(stat -c %s "$real") bytes)"
  exit 1
fi
version="$(sed -n 's/^#define DARUZ_VERSION "\(.*\)"$/\1/p' "$prefix/include/daruz/Version.h")"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion daruz)" = "$version" ] || { echo "daruz.pc: $(pkg-config --modversion daruz)"; exit 1; }
grep -q "PACKAGE_VERSION \"$version\"" "$libdir/cmake/daruz/daruzConfigVersion.cmake" ||
  { echo "the CMake package does not carry $version"; exit 1; }

missing="$work/nowhere/none.fdb"
# pkg-config: the host's own compiler line.
mkdir "$work/pc"
# shellcheck disable=SC2046
g++ -std=c++17 -Wall -Wextra -pedantic -Werror -o "$work/pc/host" "$here/outside_host/host.cpp" \
  $(pkg-config --cflags --libs daruz) -Wl,-rpath,"$libdir"
"$work/pc/host" "$missing" | tee "$work/pc/out"
grep -qx "version $version" "$work/pc/out"
grep -q "^open failed: Houve uma falha na tentativa de conectar com o banco de dados: " "$work/pc/out"

# CMake: find_package(daruz) and daruz::daruz.
cmake -S "$here/outside_host" -B "$work/cm" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cm" >/dev/null
"$work/cm/host" "$missing" | tee "$work/cm/out"
grep -qx "version $version" "$work/cm/out"

# The installed database scripts and create-demo-db: the database a host with only the
# installed tree makes, and its first records on it.
[ -x "$prefix/share/daruz/scripts/create-demo-db" ] || { echo "create-demo-db is not installed"; exit 1; }
diff <(cd "$here/../../db/firebird" && ls -- *.sql) <(cd "$prefix/share/daruz/db/firebird" && ls) ||
  { echo "the installed database scripts differ from db/firebird"; exit 1; }
"$here/check_first_records.sh" "$prefix/share/daruz/scripts/create-demo-db" "$here/../../README.md" "$work/cm/first_records"

# The other string ABI: refused when the host compiles.
if g++ -std=c++20 -D_GLIBCXX_USE_CXX11_ABI=0 -c -o "$work/abi.o" "$here/outside_host/host.cpp" \
  $(pkg-config --cflags daruz) 2>"$work/abi.err"; then
  echo "a host with _GLIBCXX_USE_CXX11_ABI=0 compiled"
  exit 1
fi
grep -m1 'error: #error' "$work/abi.err"
grep -q '_GLIBCXX_USE_CXX11_ABI=0' "$work/abi.err"
echo "installed: $(cd "$prefix" && find . -type f -o -type l | sort | tr '\n' ' ')"
