#!/usr/bin/env python3
"""Refuses an include that points up the layers, Qt below the line, or widgets below the kit."""

import pathlib
import re
import sys

PROTOCOLS = {"rdp", "vnc", "broker", "agent", "p2p"}
SHARED = {"base", "crypto", "desktop"}
MAY_INCLUDE = {
    "base": set(),
    "crypto": {"base"},
    "desktop": {"base", "crypto"},
    **{protocol: SHARED for protocol in PROTOCOLS},
    "platform": SHARED,
    "model": SHARED | PROTOCOLS | {"platform"},
    "ui": {"base", "crypto", "platform"},
    "screens": SHARED | PROTOCOLS | {"platform", "model", "ui"},
    "app": SHARED | PROTOCOLS | {"platform", "model", "ui", "screens"},
}
WITHOUT_QT = SHARED | PROTOCOLS
WITHOUT_WIDGETS = {"platform", "model"}
INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]+)')
QT_HEADER = re.compile(r"Q[A-Zt]|q\w+\.h$")
WIDGET_HEADER = re.compile(r"QtWidgets|QApplication$|Q\w*(Widget|Dialog|Button|Layout|Label|Edit)$")


def fault(layer, delimiter, header):
    if delimiter == "<":
        if layer in WITHOUT_QT and QT_HEADER.match(header):
            return f"{layer} must not use Qt"
        if layer in WITHOUT_WIDGETS and WIDGET_HEADER.match(header):
            return f"{layer} must not use widgets"
        return None
    if header.endswith(".moc"):
        return None
    target = header.split("/")[0]
    if target not in MAY_INCLUDE or ".." in header:
        return "includes are written from src/"
    if target != layer and target not in MAY_INCLUDE[layer]:
        return f"{layer} must not include {target}"
    return None


def main():
    source = pathlib.Path(__file__).resolve().parent.parent / "src"
    faults = []
    for path in sorted([*source.rglob("*.h"), *source.rglob("*.cpp")]):
        name = path.relative_to(source)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            reason = match and fault(name.parts[0], *match.groups())
            if reason:
                faults.append(f"src/{name}:{number}: {match[2]}: {reason}")
    return "\n".join(faults) or 0


if __name__ == "__main__":
    sys.exit(main())
