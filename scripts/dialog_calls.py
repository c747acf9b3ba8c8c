#!/usr/bin/env python3
"""Fails, naming file and line, when a rule service calls the message dialogs.

A rule runs with or without a screen, so it never shows a message itself: it asks and tells through
the asker it is given (`framework/Perguntador.h`). Only a form's own source shows the dialogs, and
the asker's screen side. A form is
  - a unit with a Designer file beside it (`U_Dados_XML_Novo.cpp` beside `U_Dados_XML_Novo.ui`),
  - a unit whose header declares a class deriving from a form base (a Qt widget or dialog, or a
    form class found so), or
  - a source of such a form split by theme: `<form unit>_<part>.cpp` beside the form's unit.
The dialogs are the calls of `platform/ui/Dialogs.h` (`ui::MessageDlg`, `ui::MessageBox`,
`ui::ShowMessage`, `ui::Confirm`) and Qt's `QMessageBox`; the module's dialog helpers, the functions
of the allowed units below that show them (found in those units), and the screen's own asker
(`PerguntadorTela`: a rule takes the asker it is given, the screen's or the batch's) count as
dialogs too.

  scripts/dialog_calls.py          checks the folders below
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# The folders whose rules run without a screen too (the import and the register's rules).
FOLDERS = ["src/xml_import", "src/inbound_invoice", "src/framework"]
# Units that are no form and still show the dialogs, each for its reason.
ALLOWED = {
    "src/framework/Perguntador.cpp": "the asker's screen side",
    "src/xml_import/screens/GeracoesImportador.cpp": "which screen a document opens, called by the fetch dialog",
    "src/inbound_invoice/AnexosNotaEntrada.cpp": "the editor's attachment list, a screen's dataset events",
    "src/framework/U_XELPA_Controles.cpp": "screen helpers called by forms: the grid export and its file chooser",
    "src/framework/U_XELPA_Banco.cpp": "a form's check of the CTe right, called by no rule",
    "src/framework/U_XELPA_Fiscal.cpp": "the screen adapter of the item ICMS calculation, called by no rule",
}
DIALOG = re.compile(r"\bui::(?:MessageDlg|MessageBox|ShowMessage|Confirm)\s*\(|\bQMessageBox\b")
SCREEN_ASKER = re.compile(r"\bPerguntadorTela\b")
# A function defined at the start of a line: its name before the parameter list.
DEFINITION = re.compile(r"^[A-Za-z_][\w:<>,&*\s]*?\b(\w+)\s*\([^;]*$")
FORM_BASES = {"QWidget", "QDialog", "QMainWindow", "QFrame"}
CLASS = re.compile(r"\bclass\s+(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{", re.S)


def form_classes(headers):
    """Every class of the tree deriving, directly or through another, from a form base."""
    bases = {}
    for h in headers:
        for name, parents in CLASS.findall(h.read_text(encoding="utf-8", errors="replace")):
            bases.setdefault(name, set()).update(re.findall(r"(?:[\w:]+::)?(\w+)\s*(?:<[^>]*>)?\s*(?:,|$)",
                                                            parents.strip()))
    forms = set(FORM_BASES)
    grew = True
    while grew:
        grew = False
        for name, parents in bases.items():
            if name not in forms and parents & forms:
                forms.add(name)
                grew = True
    return forms - FORM_BASES


def helpers(texts):
    """The functions of the allowed units that show the dialogs themselves: the module's helpers."""
    names = set()
    for text in texts:
        current = None
        for line in text.splitlines():
            m = DEFINITION.match(line)
            if m and not line.startswith((" ", "\t", "}", "#", "namespace", "class", "struct")):
                current = m.group(1)
            if current and DIALOG.search(line):
                names.add(current)
    return names


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def main():
    headers = list((ROOT / "src").rglob("*.h"))
    forms = form_classes(headers)
    form_units = set()
    for h in headers:
        declared = {name for name, _ in CLASS.findall(h.read_text(encoding="utf-8", errors="replace"))}
        if declared & forms:
            form_units.add(h.with_suffix(""))
    form_units.update(u.with_suffix("") for u in (ROOT / "src").rglob("*.ui"))

    def is_form(source):
        unit = source.with_suffix("")
        if unit in form_units:
            return True
        # A form's source split by theme: its unit's name and a part, beside the unit.
        return any(unit.parent == f.parent and unit.name.startswith(f.name + "_") for f in form_units)

    # The asker's own functions are what a rule calls instead.
    allowed_texts = [strip_comments((ROOT / rel).read_text(encoding="utf-8", errors="replace"))
                     for rel in ALLOWED
                     if rel.endswith(".cpp") and not rel.startswith("src/framework/Perguntador.") and (ROOT / rel).exists()]
    helper_names = helpers(allowed_texts)
    helper = re.compile(r"\b(?:%s)\s*\(" % "|".join(sorted(helper_names))) if helper_names else None

    problems = []
    for folder in FOLDERS:
        for source in sorted((ROOT / folder).rglob("*")):
            if source.suffix not in (".cpp", ".h") or is_form(source):
                continue
            rel = source.relative_to(ROOT).as_posix()
            # An allowed unit's header declares its helpers.
            if rel in ALLOWED or rel[: -len(source.suffix)] + ".cpp" in ALLOWED:
                continue
            text = strip_comments(source.read_text(encoding="utf-8", errors="replace"))
            for number, line in enumerate(text.splitlines(), 1):
                if DIALOG.search(line) or SCREEN_ASKER.search(line) or (helper and helper.search(line)):
                    problems.append(f"{rel}:{number}: {line.strip()}")
    if problems:
        print("A rule service shows a dialog; it asks and tells through its Perguntador instead:")
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
