#!/usr/bin/env bash
# The layer check passes on a clean little tree and fails on each planted violation.
set -euo pipefail
checker=${1:?path of check_layers.py}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_tree() {
  rm -rf "$work/t"
  mkdir -p "$work/t/src/platform" "$work/t/src/Graphs" "$work/t/src/app" "$work/t/plugins"
  printf '#pragma once\n#include <string>\n' >"$work/t/src/platform/Text.h"
  printf '#include "platform/Text.h"\n' >"$work/t/src/Graphs/Reader.cpp"
  printf '#pragma once\n#include <QMainWindow>\n' >"$work/t/src/app/Window.h"
  printf '#include "app/Window.h"\n' >"$work/t/src/app/Window.cpp"
  cat >"$work/t/commands.json" <<JSON
[{"directory": "$work/t/build", "file": "$work/t/src/Graphs/Reader.cpp",
  "output": "src/Graphs/CMakeFiles/graphs_core.dir/Reader.cpp.o"},
 {"directory": "$work/t/build", "file": "$work/t/src/app/Window.cpp",
  "output": "src/app/CMakeFiles/app_ui.dir/Window.cpp.o"}]
JSON
}

expect() {  # expect <exit code> <text the output must hold or "">
  local out status=0
  out=$(python3 "$checker" --root "$work/t" --commands "$work/t/commands.json" 2>&1) || status=$?
  if [ "$status" -ne "$1" ] || { [ -n "$2" ] && ! grep -qF -- "$2" <<<"$out"; }; then
    echo "expected exit $1 with '$2', got $status:"; echo "$out"; exit 1
  fi
}

make_tree
expect 0 ""

make_tree
printf '#include "app/Window.h"\n' >>"$work/t/src/platform/Text.h"
expect 1 'src/platform/Text.h: includes "app/Window.h" of a higher folder'

make_tree
printf '#include <QString>\n' >>"$work/t/src/platform/Text.h"
expect 1 'graphs_core: src/Graphs/Reader.cpp -> src/platform/Text.h includes <QString>, a Qt header'

make_tree
sed -i 's/graphs_core/graphs_qt/' "$work/t/commands.json"
printf '#include <QWidget>\n' >>"$work/t/src/Graphs/Reader.cpp"
expect 1 'graphs_qt: src/Graphs/Reader.cpp includes <QWidget>, a Qt Widgets header'

make_tree
printf '#include "Graphs/Reader.h"\n' >"$work/t/plugins/Plugin.c"
expect 1 'plugins/Plugin.c: includes "Graphs/Reader.h" of src/'
echo "layer check: all cases behave"
