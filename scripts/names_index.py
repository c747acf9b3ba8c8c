#!/usr/bin/env python3
"""Writes docs/names.md: where each of the system's names lives in the tree.

The system's names are the forms (`TF_...`), their screens (.ui files), the module's exports, the
datasets and update objects (`Q_...`, `Upd_...`), the routines (PascalCase functions and methods
outside the platform, whose API keeps the platform's own vocabulary) and the stored packages.
Names whose routine was folded into another (a check that became a step of a service, a handler
that became a connected lambda) are listed in docs/names_folded.md with the routine or file that
does their work; each place is looked up in the tree, and one that is not found fails the run.

  scripts/names_index.py           rewrites docs/names.md
  scripts/names_index.py --check   fails, saying so, when docs/names.md is not current
"""
import re
import sys
from collections import defaultdict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "docs" / "names.md"
FOLDED = ROOT / "docs" / "names_folded.md"
FOLDED_ROW = re.compile(r"^\|\s*`(\w+)`\s*\|\s*`([^`]+)`\s*\|")
SOURCES = ["src", "host"]

FORM = re.compile(r"^\s*class\s+(TF_\w+)\b[^;]*$")
DATASET = re.compile(r"\b((?:Q|Upd)_\w+)\s*(?:[;{=]|\{)")
DATASET_DECL = re.compile(r"^\s*(?:[\w:]+::)?[\w:<>]+\s*\*?\s*((?:Q|Upd)_\w+)\s*(?:[;{=])")
EXPORT = re.compile(r'^\s*(?:__attribute__\(\(visibility\("default"\)\)\)\s*)?[\w:\*& ]+?\b((?:ex_|Ex_)\w+|DBSync|DBSetReconnect|LibExit)\s*\(')
METHOD_DEF = re.compile(r"^(?:[\w:<>,\*&]+\s+)*?[\w:<>,\*&]*?\b(\w+)::([A-Z]\w*)\s*\(")
FREE_DEF = re.compile(r"^(?:[\w:<>,\*&]+\s+)+\*?&?([A-Z]\w*)\s*\([^;]*$")
UI_CLASS = re.compile(r'<class>([^<]+)</class>')
PRINT_EXPORT = re.compile(r"\bX\((ex_\w+)\)")
EXPORT_ROUTINE = re.compile(r'QStringLiteral\("(ex_\w+)"\),\s*QStringLiteral\("(\w+)"\)')
NOT_ROUTINES = {"TEST", "TEST_F", "Q_OBJECT", "Q_DECLARE_METATYPE", "Q_PROPERTY"}


def files(suffixes):
    for top in SOURCES:
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix in suffixes and "platform" not in path.relative_to(ROOT).parts[:2]:
                yield path


def rel(path):
    return path.relative_to(ROOT).as_posix()


def collect():
    forms = defaultdict(set)
    screens = []
    exports = defaultdict(set)
    datasets = defaultdict(set)
    routines = defaultdict(set)
    for path in files({".h", ".cpp"}):
        in_extern_c = False
        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            if line.startswith('extern "C"'):
                in_extern_c = True
            elif in_extern_c and line.startswith("}"):
                in_extern_c = False
            m = FORM.match(line)
            if m:
                forms[m.group(1)].add(rel(path))
            m = DATASET_DECL.match(line)
            if m and path.suffix == ".h":
                datasets[m.group(1)].add(rel(path))
            if path.suffix == ".cpp":
                m = EXPORT.match(line)
                if m and (in_extern_c or "visibility" in line) and line.rstrip().endswith(("{", ")")):
                    exports[m.group(1)].add(rel(path))
                if line[:1].isspace() or line.startswith(("//", "#", "return", "}", "using")):
                    continue
                m = METHOD_DEF.match(line)
                if m and m.group(2) not in NOT_ROUTINES and m.group(1) != m.group(2):
                    routines[m.group(2)].add(f"{m.group(1)} — {rel(path)}")
                    continue
                m = FREE_DEF.match(line)
                if m and m.group(1) not in NOT_ROUTINES and not in_extern_c and re.search("[a-z]", m.group(1)):
                    routines[m.group(1)].add(rel(path))
    # Print exports are declared once as a list and answered through the layout table.
    layout_of = {}
    for path in files({".h", ".cpp"}):
        text = path.read_text(encoding="utf-8", errors="replace")
        for name in PRINT_EXPORT.findall(text):
            exports[name].add(rel(path))
        for name, routine in EXPORT_ROUTINE.findall(text):
            layout_of[name] = (routine, rel(path))
    for name, (routine, table_file) in layout_of.items():
        where = sorted(routines.get(routine, []))
        exports[name].add(f"`{routine}`: " + (", ".join(where) if where else f"not built yet ({table_file})"))
    for path in files({".ui"}):
        m = UI_CLASS.search(path.read_text(encoding="utf-8", errors="replace"))
        screens.append((m.group(1) if m else path.stem, rel(path)))
    packages = sorted(rel(p) for p in (ROOT / "db" / "packages").glob("*.sql"))
    return forms, sorted(screens), exports, datasets, routines, packages


_SOURCES = []


def sources():
    """Every .cpp and .h of the tree with its lines, read once."""
    if not _SOURCES:
        _SOURCES.extend((path, path.read_text(encoding="utf-8", errors="replace").splitlines())
                        for path in files({".cpp", ".h"}))
    return _SOURCES


def definitions(target):
    """The files that define `target`: a routine (`Class::name` or a free `name`) or a file path."""
    if "/" in target or "." in target.split("::")[-1]:
        return [target] if (ROOT / target).is_file() else []
    pattern = re.compile(r"^(?:[\w:<>,\*&]+\s+)*?[\w:<>,\*&]*?\b" + re.escape(target) + r"\s*\(")
    found = []
    for path, lines in sources():
        for line in lines:
            if not line[:1].isspace() and not line.startswith("//") and pattern.match(line) and not line.rstrip().endswith(";"):
                found.append(rel(path))
                break
    return found


def folded():
    """docs/names_folded.md: each folded name with the place that does its work, and the places not found."""
    rows, missing = [], []
    if not FOLDED.exists():
        return rows, missing
    for line in FOLDED.read_text(encoding="utf-8").splitlines():
        m = FOLDED_ROW.match(line)
        if not m:
            continue
        name, target = m.groups()
        where = definitions(target)
        if not where:
            missing.append(f"{name}: {target}")
        rows.append((name, f"`{target}` — " + (", ".join(where) if where else "not found")))
    return sorted(rows), missing


def table(header, rows):
    out = [f"| {header[0]} | {header[1]} |", "|---|---|"]
    out += [f"| `{name}` | {where} |" for name, where in rows]
    return out


def render():
    forms, screens, exports, datasets, routines, packages = collect()
    folded_rows, _ = folded()
    lines = [
        "# Names and where they live",
        "",
        "Written by `scripts/names_index.py` (run it after adding or moving a unit; `./test` checks that",
        "this page is current). Search this page for a form, screen, export, dataset, routine or",
        "stored package by its name.",
        "",
        "## Forms",
        "",
    ]
    lines += table(("Form", "Files"), [(n, ", ".join(sorted(f))) for n, f in sorted(forms.items())])
    lines += ["", "## Screens (Designer files, by their top widget)", ""]
    lines += table(("Screen", "File"), screens)
    lines += ["", "## Module exports", ""]
    lines += table(("Export", "Declared — routine: file"), [(n, "<br>".join(sorted(f))) for n, f in sorted(exports.items())])
    lines += ["", "## Datasets and update objects", ""]
    lines += table(("Name", "Declared in"), [(n, ", ".join(sorted(f))) for n, f in sorted(datasets.items())])
    lines += ["", "## Routines (outside the platform)", ""]
    lines += table(("Routine", "Class — file"), [(n, "<br>".join(sorted(f))) for n, f in sorted(routines.items())])
    lines += ["", "## Names folded into other routines (docs/names_folded.md)", ""]
    lines += table(("Name", "Done by — file"), folded_rows)
    lines += ["", "## Stored packages and routines", ""]
    lines += [f"- {p}" for p in packages]
    return "\n".join(lines) + "\n"


def main():
    _, missing = folded()
    if missing:
        print("docs/names_folded.md names places that are not in the tree:\n  " + "\n  ".join(missing),
              file=sys.stderr)
        return 1
    text = render()
    if "--check" in sys.argv[1:]:
        if not OUT.exists() or OUT.read_text(encoding="utf-8") != text:
            print("docs/names.md is not current: run scripts/names_index.py", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
