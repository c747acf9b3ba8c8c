#!/usr/bin/env python3
"""Refuses forms that copy widget pointers out of a generated Ui object into members.

A form inherits its generated Ui class (every control is then its own member under its Designer
name) or holds the Ui object and reaches the controls through it; a line such as
`B_Grava = tela.B_Grava;` keeps a second copy of a pointer that the Ui object already holds.

The check reads every .h and .cpp under src/, finds the names of the Ui objects each file declares
(`Ui::X tela;`, `Ui::X* ui`, `std::unique_ptr<Ui::X> m_ui`, a template set-up helper's
`Bar& bar`) and counts the assignments whose right
side is a member of one of them. No file may keep one.

    scripts/ui_copies.py           report and exit 1 on a refusal
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

UI_OBJECT = re.compile(
    r"\bUi::\w+\s*(?:\*\s*|&\s*)?(\w+)\s*[;={(]"  # Ui::X tela;  Ui::X* ui = ...;
    r"|unique_ptr<\s*Ui::\w+\s*>\s*(\w+)"  # std::unique_ptr<Ui::X> m_ui
)


def copies(text):
    names = {a or b for a, b in UI_OBJECT.findall(text)}
    # A set-up helper's parameter of a template type: the Ui object its caller hands over.
    for t in re.findall(r"template\s*<\s*(?:class|typename)\s+(\w+)\s*>", text):
        names.update(re.findall(r"\b%s\s*&\s*(\w+)" % t, text))
    names.discard("setupUi")
    if not names:
        return []
    alt = "|".join(re.escape(n) for n in sorted(names))
    copy = re.compile(r"^\s*(?:this->)?\w+\s*=\s*(?:%s)\s*(?:\.|->)\s*\w+\s*;" % alt)
    return [i + 1 for i, line in enumerate(text.splitlines()) if copy.match(line)]


def main():
    refused = []
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        lines = copies(path.read_text(encoding="utf-8"))
        if lines:
            refused.append(
                "%s copies %d widget pointer(s) out of a Ui object (lines %s); inherit the Ui class "
                "or reach the controls through the held Ui object"
                % (path.relative_to(ROOT).as_posix(), len(lines), ", ".join(map(str, lines))))
    for r in refused:
        print(r)
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
