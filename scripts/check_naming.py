#!/usr/bin/python3
"""Fails when a function or method declared in src/ is not named in UpperCamelCase.

The rule is clang-tidy's readability-identifier-naming as configured in .clang-tidy (functions and
methods CamelCase; overrides keep their base's names; main; the container protocol's names).
clang-tidy's check walks every declaration of every header, Qt's and the standard library's too,
in every translation unit, and costs four times the parse. This walks only our own files'
declarations, parses with function bodies skipped (names live in declarations), and reads each
of our headers once. Usage: scripts/check_naming.py BUILD-DIR (with compile_commands.json), or
--root TREE --commands FILE for a planted tree (its test).
"""

import argparse
import json
import os
import re
import shlex
import sys
from concurrent.futures import ProcessPoolExecutor

import clang.cindex as ci

SRC = os.path.join(os.path.realpath(os.path.join(os.path.dirname(__file__), "..")), "src") + os.sep
CAMEL = re.compile(r"^[A-Z][a-zA-Z0-9]*$")
IGNORED_METHODS = re.compile(r"^(data|size|begin|end|empty|swap)$")
FUNCTIONS = {ci.CursorKind.FUNCTION_DECL, ci.CursorKind.CXX_METHOD, ci.CursorKind.FUNCTION_TEMPLATE}
SCOPES = {
    ci.CursorKind.NAMESPACE, ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL,
    ci.CursorKind.UNION_DECL, ci.CursorKind.CLASS_TEMPLATE,
    ci.CursorKind.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION, ci.CursorKind.LINKAGE_SPEC,
    ci.CursorKind.UNEXPOSED_DECL,
}
OVERRIDE_MARKS = {ci.CursorKind.CXX_OVERRIDE_ATTR, ci.CursorKind.CXX_FINAL_ATTR}


def Arguments(entry):
    """The compiler arguments of one compile command, without the compiler, output and input."""
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    words = words[1:]
    if words and os.path.basename(words[0]).startswith(("clang", "c++", "g++")):
        words = words[1:]  # a launcher such as ccache came first
    out, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-c"):
            skip = word == "-o"
        elif word != entry["file"]:
            out.append(word)
    return out


def IsOverride(cursor):
    return any(child.kind in OVERRIDE_MARKS for child in cursor.get_children())


def IsViolation(cursor):
    name = cursor.spelling
    if not name or name.startswith("operator") or CAMEL.match(name) or name == "main":
        return False
    if cursor.kind == ci.CursorKind.FUNCTION_TEMPLATE:
        parent = cursor.semantic_parent
        is_method = parent is not None and parent.kind in SCOPES - {ci.CursorKind.NAMESPACE}
    else:
        is_method = cursor.kind == ci.CursorKind.CXX_METHOD
    if is_method and (IgnoredMethod(name) or IsOverride(cursor)):
        return False
    return True


def IgnoredMethod(name):
    return IGNORED_METHODS.match(name) is not None


_lines = {}
_quiet = {}
NOLINT = re.compile(r"NOLINT(NEXTLINE|BEGIN|END)?(\(([^)]*)\))?")


def Lines(path):
    if path not in _lines:
        with open(path, encoding="utf-8", errors="replace") as f:
            _lines[path] = f.read().split("\n")
    return _lines[path]


def QuietLines(path):
    """Line numbers clang-tidy's NOLINT, NOLINTNEXTLINE and NOLINTBEGIN/END comments silence."""
    if path not in _quiet:
        quiet, begun = set(), None
        for number, line in enumerate(Lines(path), 1):
            for mark in NOLINT.finditer(line):
                if mark.group(3) and "readability-identifier-naming" not in mark.group(3):
                    continue
                kind = mark.group(1)
                if kind is None:
                    quiet.add(number)
                elif kind == "NEXTLINE":
                    quiet.add(number + 1)
                elif kind == "BEGIN":
                    begun = number
                elif begun is not None:
                    quiet.update(range(begun, number + 1))
                    begun = None
        _quiet[path] = quiet
    return _quiet[path]


def SpelledHere(cursor, path):
    """False for declarations a macro wrote (Q_OBJECT's methods): their names are not ours."""
    lines, where = Lines(path), cursor.location
    if where.line > len(lines):
        return False
    # Columns count bytes; the names are ASCII, the text before them may not be.
    text = lines[where.line - 1].encode("utf-8")[where.column - 1:]
    return text.startswith(cursor.spelling.encode("utf-8"))


def IsReported(cursor, path):
    return (IsViolation(cursor) and SpelledHere(cursor, path)
            and cursor.location.line not in QuietLines(path))


def Walk(cursor, skip_files, found, seen_files):
    for child in cursor.get_children():
        location = child.location.file
        if location is None:
            continue
        path = os.path.realpath(location.name)
        if not path.startswith(SRC) or path in skip_files:
            continue
        seen_files.add(path)
        if child.kind in FUNCTIONS and IsReported(child, path):
            found.add(f"{path}:{child.location.line}: function '{child.spelling}' is not UpperCamelCase")
        if child.kind in SCOPES:
            Walk(child, skip_files, found, seen_files)


def CheckUnit(job):
    entry, skip_files, src = job
    global SRC
    SRC = src
    index = ci.Index.create()
    options = ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES | ci.TranslationUnit.PARSE_INCOMPLETE
    os.chdir(entry["directory"])
    unit = index.parse(entry["file"], args=Arguments(entry), options=options)
    errors = [str(d) for d in unit.diagnostics if d.severity >= ci.Diagnostic.Error]
    found, seen = set(), set()
    Walk(unit.cursor, set(skip_files), found, seen)
    return entry["file"], errors, found, seen


def main():
    global SRC
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--root")
    parser.add_argument("--commands")
    args = parser.parse_args()
    if args.root:
        SRC = os.path.join(os.path.realpath(args.root), "src") + os.sep
    commands = args.commands or os.path.join(args.build, "compile_commands.json")
    with open(commands) as f:
        entries = [e for e in json.load(f) if os.path.realpath(e["file"]).startswith(SRC)]
    entries.sort(key=lambda e: e["file"])
    # Headers are read by the first units that reach them; the rest skip them. Units run in
    # rounds so later rounds know which headers are done.
    checked, found, failures = set(), set(), []
    workers = os.cpu_count() or 2
    with ProcessPoolExecutor(workers) as pool:
        for start in range(0, len(entries), workers * 4):
            batch = entries[start:start + workers * 4]
            frozen = sorted(checked)
            for file, errors, names, seen in pool.map(CheckUnit, [(e, frozen, SRC) for e in batch]):
                failures += [f"{file}: {e}" for e in errors]
                found |= names
                checked |= seen
    for line in sorted(found) + failures:
        print(line)
    if found or failures:
        print("function names that are not UpperCamelCase, or units that did not parse")
        return 1
    print(f"naming: every function of src/ is UpperCamelCase ({len(entries)} units)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
