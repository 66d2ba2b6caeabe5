#!/usr/bin/env bash
# The module, the host and qc-plant configure with QC_BUILD_TESTS=OFF on a machine without GoogleTest,
# freexl and Qt Test: here those are hidden from CMake and from pkg-config. With the tests, the same
# configure fails, which shows that they are hidden indeed.
#   configure-without-test-libraries.sh SOURCE_DIR CMAKE GENERATOR
set -euo pipefail
src=$1
cmake=$2
generator=$3
tmp=$(mktemp -d /tmp/qc-configure.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

mkdir "$tmp/pkgconfig"
IFS=: read -r -a pcdirs <<<"$(pkg-config --variable pc_path pkg-config)"
for dir in "${pcdirs[@]}"; do
  for pc in "$dir"/*.pc; do
    [ -e "$pc" ] || continue
    name=$(basename "$pc")
    case "$name" in freexl.pc | gtest*.pc | gmock*.pc | benchmark*.pc) continue ;; esac
    # The first folder of the search path wins, as in pkg-config itself.
    [ -e "$tmp/pkgconfig/$name" ] || ln -s "$pc" "$tmp/pkgconfig/$name"
  done
done

# The targets of a configured build, as "name:" (Ninja) or "... name" (Makefiles).
targets() { "$cmake" --build "$tmp/build" --target help 2>/dev/null | sed -E 's/^\.\.\. //; s/:.*//'; }

configure() {
  rm -rf "$tmp/build"
  PKG_CONFIG_LIBDIR="$tmp/pkgconfig" "$cmake" -S "$src" -B "$tmp/build" -G "$generator" -DQC_BUILD_TESTS="$1" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$tmp/configure.log" 2>&1
}

if ! configure OFF; then
  cat "$tmp/configure.log"
  echo "configure-without-test-libraries: QC_BUILD_TESTS=OFF does not configure without the test libraries" >&2
  exit 1
fi
built=$(targets)
for target in qc_modulo qc-host qc-plant; do
  if ! grep -qx -- "$target" <<<"$built"; then
    echo "configure-without-test-libraries: $target is not built" >&2
    exit 1
  fi
done
if grep -q "^qc_tests_" <<<"$built"; then
  echo "configure-without-test-libraries: a test program is built with QC_BUILD_TESTS=OFF" >&2
  exit 1
fi
if configure ON; then
  echo "configure-without-test-libraries: the test libraries were not hidden (the tests configured)" >&2
  exit 1
fi
echo "configure-without-test-libraries: the module, qc-host and qc-plant configure without the test libraries"
