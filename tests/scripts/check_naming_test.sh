#!/usr/bin/env bash
# The naming check passes on a clean little tree and reports each planted name that is not
# UpperCamelCase, and none of the names it must leave alone.
set -euo pipefail
checker=${1:?path of check_naming.py}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/build" "$work/ext"
# A library's class outside src/, as Qt's are: its names are not ours.
printf 'struct TBase { virtual ~TBase() = default; virtual void paintEvent(int) {} };\n' >"$work/ext/Base.h"

cat >"$work/src/Good.h" <<'CPP'
#pragma once
#include <Base.h>
#define DECLARE_HOOKS void hook_one();
struct TGood : TBase {
  DECLARE_HOOKS
  void paintEvent(int) override;
  int size() const { return 0; }
  bool operator==(const TGood&) const = default;
  void LoadFile();
  template <typename T> T Convert(T v) { return v; }
};
// NOLINTBEGIN(readability-identifier-naming): a library's names
int lib_open();
// NOLINTEND(readability-identifier-naming)
int lib_close();  // NOLINT(readability-identifier-naming)
CPP
printf '#include "Good.h"\nint main() { return 0; }\nvoid TGood::LoadFile() {}\n' >"$work/src/Good.cpp"

cat >"$work/src/Bad.h" <<'CPP'
#pragma once
namespace pix {
struct TBad {
  void loadFile();
  template <typename T> void read_all(T) {}
};
int open_stream();
}  // namespace pix
CPP
printf '#include "Bad.h"\nnamespace {\nint helper() { return 1; }\n}\n' >"$work/src/Bad.cpp"

commands() {
  local first=1
  echo "["
  for f in "$@"; do
    [ $first -eq 1 ] || echo ","
    first=0
    echo "{\"directory\": \"$work/build\", \"file\": \"$work/src/$f\", \"command\": \"clang++ -std=c++20 -I$work/src -isystem $work/ext -c $work/src/$f -o $f.o\"}"
  done
  echo "]"
}

commands Good.cpp >"$work/good.json"
out=$("$checker" --root "$work" --commands "$work/good.json" 2>&1) || { echo "$out"; exit 1; }

commands Good.cpp Bad.cpp >"$work/all.json"
status=0
out=$("$checker" --root "$work" --commands "$work/all.json" 2>&1) || status=$?
[ "$status" -eq 1 ] || { echo "expected exit 1, got $status"; echo "$out"; exit 1; }
for name in loadFile read_all open_stream helper; do
  grep -q "function '$name' is not UpperCamelCase" <<<"$out" || { echo "missed $name"; echo "$out"; exit 1; }
done
if grep -E "'(hook_one|paintEvent|size|main|lib_open|lib_close|operator==)'" <<<"$out"; then
  echo "reported a name it must leave alone"; exit 1
fi
echo "naming check: all cases behave"
