#!/usr/bin/env python3
"""Writes Qt Designer .ui files the way Designer saves them.

Designer saves through QXmlStreamWriter with auto-formatting and an indent of one space: the
declaration `<?xml version="1.0" encoding="UTF-8"?>`, one element per line, an element holding only
text on one line with its text, an empty element as `<tag/>`, `<`, `>`, `&` and `"` escaped (and tab,
line feed and carriage return too inside attributes), UTF-8 text unescaped, a final line feed. The
children and attributes of an element come in the order of Designer's document model (ui4), which
uic reads into: the order between different kinds of child (properties before the layout, the layout
before child widgets) is not kept by that model, the order among children of one kind is. So the
rewrite changes nothing uic sees. Text of only white space is dropped, as the model's reader does.

  scripts/ui_format.py                 rewrite every .ui of the source tree in place
  scripts/ui_format.py FILE|DIR ...    rewrite those
  scripts/ui_format.py --check [...]   rewrite nothing; list the files not in that form, exit 1
"""
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Child elements in the order ui4's write() emits them, per parent element.
CHILD_ORDER = {
    "ui": ["author", "comment", "exportmacro", "class", "widget", "layoutdefault",
           "layoutfunction", "pixmapfunction", "customwidgets", "tabstops", "images", "includes",
           "resources", "connections", "designerdata", "slots", "buttongroups"],
    "widget": ["class", "property", "script", "widgetdata", "attribute", "row", "column", "item",
               "layout", "widget", "action", "actiongroup", "addaction", "zorder"],
    "layout": ["property", "attribute", "item"],
    # A list's item; a layout's item holds one widget, layout or spacer, so keeps its order.
    "item": ["property", "item"],
    "spacer": ["property"],
    "row": ["property"],
    "column": ["property"],
    "action": ["property", "attribute"],
    "actiongroup": ["action", "actiongroup", "property", "attribute"],
    "customwidget": ["class", "extends", "header", "sizehint", "addpagemethod", "container",
                     "sizepolicy", "pixmap", "script", "properties", "slots",
                     "propertyspecifications"],
    "connection": ["sender", "signal", "receiver", "slot", "hints"],
    "sizepolicy": ["hsizetype", "vsizetype", "horstretch", "verstretch"],
    "rect": ["x", "y", "width", "height"],
    "rectf": ["x", "y", "width", "height"],
    "size": ["width", "height"],
    "sizef": ["width", "height"],
    "point": ["x", "y"],
    "pointf": ["x", "y"],
    "date": ["year", "month", "day"],
    "time": ["hour", "minute", "second"],
    "datetime": ["hour", "minute", "second", "year", "month", "day"],
    "font": ["family", "pointsize", "weight", "italic", "bold", "underline", "strikeout",
             "antialiasing", "stylestrategy", "kerning", "hintingpreference", "fontweight"],
    "color": ["red", "green", "blue"],
    "palette": ["active", "inactive", "disabled"],
    "colorgroup": ["colorrole", "color"],
    "colorrole": ["brush"],
    "brush": ["color", "texture", "gradient"],
    "gradient": ["gradientstop"],
    "gradientstop": ["color"],
    "locale": [],
}

# Attributes in the order ui4's write() emits them, per element.
ATTRIBUTE_ORDER = {
    "ui": ["version", "language", "displayname", "idbasedtr", "label", "connectslotsbyname",
           "stdsetdef", "stdSetDef"],
    "widget": ["class", "name", "native"],
    "layout": ["class", "name", "stretch", "rowstretch", "columnstretch", "rowminimumheight",
               "columnminimumwidth"],
    "item": ["row", "column", "rowspan", "colspan", "alignment"],
    "property": ["name", "stdset"],
    "attribute": ["name", "stdset"],
    "string": ["notr", "comment", "extracomment", "id"],
    "stringlist": ["notr", "comment", "extracomment", "id"],
    "sizepolicy": ["hsizetype", "vsizetype", "sizetype"],
    "spacer": ["name"],
    "action": ["name", "menu"],
    "actiongroup": ["name"],
    "locale": ["language", "country"],
    "gradient": ["startx", "starty", "endx", "endy", "centralx", "centraly", "focalx", "focaly",
                 "radius", "angle", "type", "spread", "coordinatemode"],
    "gradientstop": ["position"],
    "brush": ["brushstyle"],
    "colorrole": ["role"],
    "color": ["alpha"],
    "iconset": ["theme", "resource"],
    "pixmap": ["resource"],
    "url": [],
}


def _escape(text, attribute):
    out = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    out = out.replace('"', "&quot;")
    if attribute:
        out = out.replace("\t", "&#9;").replace("\n", "&#10;").replace("\r", "&#13;")
    return out


def _ranked(items, order, key):
    rank = {name: i for i, name in enumerate(order)}
    # Unknown names keep their place after the known ones; sorted() is stable.
    return sorted(items, key=lambda item: rank.get(key(item), len(order)))


def _write(element, depth, lines):
    indent = " " * depth
    attributes = _ranked(element.attrib.items(), ATTRIBUTE_ORDER.get(element.tag, []),
                         lambda kv: kv[0])
    start = element.tag + "".join(f' {k}="{_escape(v, True)}"' for k, v in attributes)
    children = list(element)
    order = CHILD_ORDER.get(element.tag)
    if order is not None:
        children = _ranked(children, order, lambda child: child.tag)
    text = element.text if element.text and not element.text.isspace() else ""
    if children and text:
        raise ValueError(f"<{element.tag}> mixes text and elements")
    if not children:
        lines.append(f"{indent}<{start}>{_escape(text, False)}</{element.tag}>" if text
                     else f"{indent}<{start}/>")
        return
    lines.append(f"{indent}<{start}>")
    for child in children:
        if child.tail and not child.tail.isspace():
            raise ValueError(f"text after <{child.tag}> inside <{element.tag}>")
        _write(child, depth + 1, lines)
    lines.append(f"{indent}</{element.tag}>")


def formatted(data):
    """The Designer form of a .ui file's bytes."""
    root = ET.fromstring(data)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>']
    _write(root, 0, lines)
    return ("\n".join(lines) + "\n").encode("utf-8")


def _ui_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for folder, dirs, files in os.walk(path):
            # Skips hidden folders and build trees.
            dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                             and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
            yield from (os.path.join(folder, f) for f in sorted(files) if f.endswith(".ui"))


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"] or [ROOT]
    bad = []
    for path in _ui_files(paths):
        with open(path, "rb") as f:
            data = f.read()
        try:
            wanted = formatted(data)
        except (ET.ParseError, ValueError) as e:
            print(f"{path}: {e}", file=sys.stderr)
            bad.append(path)
            continue
        if wanted == data:
            continue
        if check:
            print(f"{path}: not in Qt Designer's format; run scripts/ui_format.py {path}",
                  file=sys.stderr)
            bad.append(path)
        else:
            with open(path, "wb") as f:
                f.write(wanted)
            print(f"formatted {path}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
