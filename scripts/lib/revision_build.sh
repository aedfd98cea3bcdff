# Sourced by scripts/gallery and scripts/bench-render for their --against
# option: builds the Windows measuring programs of this checkout (bench/ and
# the counting Direct2D wrapper and heap counter of the tests) against the program code of
# another git revision, so that both builds are measured by the same harness.
#
#   tonfel_build_revision REV TARGET...   sets TONFEL_REVISION_BUILD (its build folder)
#                                         and TONFEL_REVISION_NAME (REV as a short hash)
# Needs $root (this checkout) and $build_root.

tonfel_build_revision() {
  local rev="$1"
  shift
  local hash
  hash="$(git -C "$root" rev-parse --verify --short "$rev^{commit}")" || {
    echo "no such revision: $rev" >&2
    return 1
  }
  local dir="$build_root/revision-$hash"
  if [ ! -f "$dir/src/CMakeLists.txt" ]; then
    rm -rf "$dir/src"
    mkdir -p "$dir/src"
    git -C "$root" archive "$hash" | tar -x -C "$dir/src"
  fi
  # The harness of this checkout over the revision's own.
  rm -rf "$dir/src/bench"
  cp -r "$root/bench" "$dir/src/bench"
  mkdir -p "$dir/src/tests/support"
  cp "$root/tests/support/counting_direct2d.h" "$root/tests/support/heap_count.h" "$dir/src/tests/support/"
  (cd "$dir/src" && cmake --preset windows -B "$dir/windows" >/dev/null &&
    cmake --build "$dir/windows" --target "$@" -j "$(nproc)") >"$dir/build.log" 2>&1 || {
    cat "$dir/build.log" >&2
    echo "could not build $* at $rev" >&2
    return 1
  }
  TONFEL_REVISION_BUILD="$dir/windows"
  TONFEL_REVISION_NAME="$hash"
}
