#!/usr/bin/env bash
# Builds every fuzz/*_fuzz.cpp as a libFuzzer target with AddressSanitizer and
# UndefinedBehaviorSanitizer, outside the CMake build. Needs clang and libclang-rt-dev.
#
# The sources of the runtime, framework-system, report and invoice folders (or the folders in
# FUZZ_SRC_DIRS, relative to src/) are compiled once into a static archive; each target links
# only what it uses. A source that does not compile is reported and left out.
#
# Targets link with FUZZ_LIBS (default: zlib, libjpeg, libpng, giflib, FreeType, CUPS, threads).
# A target that fails to build is reported and the others are still built; the exit status is
# then 1.
#
# Usage: fuzz/build.sh [target...]   (default: every *_fuzz.cpp); output in fuzz/build/.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="${FUZZ_BUILD_DIR:-$here/build}"
cxx="${CXX_FUZZ:-clang++}"
dirs="${FUZZ_SRC_DIRS:-platform platform/ui platform/db framework/system reports/engine reports/output documents/invoices}"
jobs="$(nproc 2>/dev/null || echo 4)"
read -r -a libs <<<"${FUZZ_LIBS:--lz -ljpeg -lpng -lgif -lfreetype -lcups -pthread}"

flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -I "$root/src" -I "$root/include" -I /usr/include/freetype2
       -fsanitize=address,undefined -fno-sanitize-recover=undefined)

# The fuzzing toolchain is not part of the normal build's set-up.
if ! command -v "$cxx" >/dev/null 2>&1 || ! dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1; then
  echo "fuzz: installing clang and libclang-rt-14-dev"
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang libclang-rt-14-dev
fi

mkdir -p "$out/obj"

# Library objects, compiled in parallel; failures are listed, not fatal.
sources=()
for d in $dirs; do
  for f in "$root/src/$d"/*.cpp; do
    [ -e "$f" ] && sources+=("$f")
  done
done
export cxx out root
export FLAGS="${flags[*]} -fsanitize=fuzzer-no-link"
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} bash -c '
  src="{}"; rel="${src#$root/src/}"; obj="$out/obj/${rel//\//_}.o"
  if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$root/src" -name "*.h" -newer "$obj" -print -quit)" ]; then
    $cxx $FLAGS -c "$src" -o "$obj" 2>"$obj.log" || { rm -f "$obj"; echo "fuzz/build.sh: skipped $rel (see $obj.log)" >&2; }
  fi'

rm -f "$out/libfuzzlib.a"
objs=("$out"/obj/*.o)
[ -e "${objs[0]}" ] && ar rcs "$out/libfuzzlib.a" "${objs[@]}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
status=0
for t in "${targets[@]}"; do
  t="${t%.cpp}"
  echo "fuzz/build.sh: building $t"
  rm -f "$out/$t"
  if ! "$cxx" "${flags[@]}" -fsanitize=fuzzer "$here/$t.cpp" "$out/libfuzzlib.a" "${libs[@]}" \
      -o "$out/$t"; then
    echo "fuzz/build.sh: FAILED to build $t" >&2
    status=1
  fi
done
exit $status
