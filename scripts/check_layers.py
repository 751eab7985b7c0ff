#!/usr/bin/env python3
"""Checks the layers of src/ against what the files include.

1. A file under src/<folder> includes only its own folder and the folders below it (LAYERS);
   folders of one level are peers and do not include each other.
2. No Qt header is reachable (through quoted includes) from a source of a *_core target.
3. No Qt Widgets header is reachable from a source of a target that is not a *_ui target (or
   the program that starts them).
4. The image plug-ins under plugins/ include nothing of src/.

Targets and their sources come from a build tree's compile_commands.json. Exits 1 and lists
every violation, with the chain of includes that reaches it.
"""

import argparse
import json
import os
import re
import sys

# Bottom to top. A folder may include folders of a lower level only.
LAYERS = {
    "platform": 0,
    "settings": 1,
    "widgets": 1,
    "Graphs": 2,
    "browse": 3,
    "media": 3,
    "files": 3,
    "tools": 4,
    "app": 5,
    "cli": 5,
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")
WIDGET_MODULES = ("QtWidgets", "QtPrintSupport", "QtOpenGLWidgets")
# Programs whose main() starts the widgets of a _ui target.
WIDGET_PROGRAMS = {"pixolet"}


def qt_include_dir():
    for candidate in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6",
                      "/usr/include/qt6"):
        if os.path.isdir(os.path.join(candidate, "QtWidgets")):
            return candidate
    return None


def widget_headers():
    base = qt_include_dir()
    names = set()
    if base:
        for module in WIDGET_MODULES:
            folder = os.path.join(base, module)
            if os.path.isdir(folder):
                names.update(n for n in os.listdir(folder) if n.startswith("Q"))
    return names


class Includes:
    """Parsed includes of every file, resolved against the include roots."""

    def __init__(self, root):
        self.root = root
        self.roots = [os.path.join(root, "src"), os.path.join(root, "plugins")]
        self.cache = {}

    def of(self, path):
        if path not in self.cache:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            self.cache[path] = INCLUDE.findall(text)
        return self.cache[path]

    def resolve(self, including, name):
        for base in [os.path.dirname(including)] + self.roots:
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                return candidate
        return None

    def reachable_system(self, source):
        """Every <...> include reachable from source, each with the chain of files to it."""
        seen, found, stack = {source}, {}, [(source, [source])]
        while stack:
            path, chain = stack.pop()
            for kind, name in self.of(path):
                if kind == "<":
                    found.setdefault(name, chain)
                    continue
                target = self.resolve(path, name)
                if target and target not in seen:
                    seen.add(target)
                    stack.append((target, chain + [target]))
        return found


def is_qt(name):
    first = name.split("/")[0]
    return first.startswith("Q") or first.startswith("qt") or first.startswith("Qt")


def is_widget(name, widgets):
    parts = name.split("/")
    if parts[0] in WIDGET_MODULES:
        return True
    return len(parts) == 1 and name in widgets


def top_folder(root, path):
    rel = os.path.relpath(path, os.path.join(root, "src"))
    return None if rel.startswith("..") else rel.split(os.sep)[0]


def check_layers(root, files, includes, problems):
    for path in files:
        folder = top_folder(root, path)
        if folder not in LAYERS:
            continue
        for kind, name in includes.of(path):
            other = name.split("/")[0]
            if kind != '"' or other not in LAYERS or other == folder:
                continue
            if LAYERS[other] >= LAYERS[folder]:
                relation = "a peer" if LAYERS[other] == LAYERS[folder] else "a higher folder"
                problems.append(f"{os.path.relpath(path, root)}: includes \"{name}\" of {relation}")


def check_plugins(root, includes, problems):
    plugins = os.path.join(root, "plugins")
    for folder, _, names in os.walk(plugins):
        for n in names:
            path = os.path.join(folder, n)
            if not n.endswith((".c", ".cpp", ".h")):
                continue
            for kind, name in includes.of(path):
                if kind == '"' and name.split("/")[0] in LAYERS:
                    problems.append(f"{os.path.relpath(path, root)}: includes \"{name}\" of src/")


def check_targets(root, commands, includes, problems):
    widgets = widget_headers()
    src = os.path.join(root, "src") + os.sep
    for entry in commands:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        match = TARGET.search(entry.get("output", "") or entry.get("command", ""))
        if not path.startswith(src) or not match:
            continue
        target = match.group(1)
        core, ui = target.endswith("_core"), target.endswith("_ui")
        if ui or target in WIDGET_PROGRAMS:
            continue
        for name, chain in includes.reachable_system(path).items():
            why = None
            if core and is_qt(name):
                why = "a Qt header"
            elif is_widget(name, widgets):
                why = "a Qt Widgets header"
            if why:
                trail = " -> ".join(os.path.relpath(p, root) for p in chain)
                problems.append(f"{target}: {trail} includes <{name}>, {why}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--commands", required=True, help="compile_commands.json of a build tree")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    with open(args.commands) as f:
        commands = json.load(f)

    includes = Includes(root)
    files = []
    for folder, dirs, names in os.walk(os.path.join(root, "src")):
        files += [os.path.join(folder, n) for n in names if n.endswith((".cpp", ".h", ".c"))]
    problems = []
    check_layers(root, sorted(files), includes, problems)
    check_plugins(root, includes, problems)
    check_targets(root, commands, includes, problems)
    for p in sorted(set(problems)):
        print(p)
    if problems:
        print(f"{len(set(problems))} layer violation(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
