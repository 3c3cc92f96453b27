#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the third-party notices and the Debian package's machine-readable copyright file
from the Debian copyright files of what the launcher carries, taken as they are, so that no
licence text is retyped.

    make_notices.py DEPS_COPYRIGHT_DIR ZLIB_COPYRIGHT OFL_COPYRIGHT NOTICES_OUT COPYRIGHT_OUT

DEPS_COPYRIGHT_DIR is the folder tools/setup.sh fills (libsdl3, imgui, fonts-inter-variable,
versions); ZLIB_COPYRIGHT is the system's zlib1g copyright file; OFL_COPYRIGHT is a Debian
copyright file holding the full text of the SIL Open Font License 1.1 as a stand-alone licence
paragraph (Inter's own file only points at it).
"""
import os
import sys


def paragraphs(text):
    """The file's paragraphs, each a list of lines; lines starting with # are comments."""
    result, current = [], []
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if line.strip():
            current.append(line)
        elif current:
            result.append(current)
            current = []
    if current:
        result.append(current)
    return result


def field(paragraph, name):
    """A field's first line and its continuation lines, joined by newlines; None when absent."""
    for i, line in enumerate(paragraph):
        if line.startswith(name + ":"):
            lines = [line[len(name) + 1:].strip()]
            for more in paragraph[i + 1:]:
                if not more[:1].isspace():
                    break
                lines.append(more.strip())
            return "\n".join(lines).strip("\n")
    return None


def licence_text(path, name):
    """The body of the stand-alone "License: NAME" paragraph, as continuation lines."""
    for p in paragraphs(read(path)):
        if p[0].split() == ["License:", name]:
            return p[1:]
    sys.exit(f"make_notices: no stand-alone licence {name} in {path}")


def first_copyright(path):
    """The Copyright field of the first Files paragraph (the upstream work)."""
    for p in paragraphs(read(path)):
        if field(p, "Files") is not None:
            return field(p, "Copyright")
    sys.exit(f"make_notices: no Files paragraph in {path}")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def plain(lines):
    """Continuation lines as plain text: one leading space off, " ." as an empty line."""
    out = []
    for line in lines:
        line = line[1:] if line.startswith(" ") else line
        out.append("" if line.strip() == "." else line)
    return "\n".join(out)


def folded(value):
    """A multi-line field value in the copyright format."""
    lines = value.split("\n")
    return lines[0] + "".join("\n " + (l if l else ".") for l in lines[1:])


def main():
    deps, zlib_copyright, ofl_copyright, notices_out, copyright_out = sys.argv[1:6]
    versions = dict(line.split(" ", 1) for line in read(os.path.join(deps, "versions")).splitlines())
    sdl, imgui, inter = (os.path.join(deps, n) for n in ("libsdl3", "imgui", "fonts-inter-variable"))
    rule = "=" * 78 + "\n"

    parts = [
        "Third-party notices of quorvex-launcher\n\n"
        "The launcher's program file carries Dear ImGui, SDL 3 and two faces (Regular and\n"
        "SemiBold) cut from the Inter typeface, compiled in, and uses the system's zlib. Below\n"
        "are the Debian copyright files of the packages they were taken from, as they are,\n"
        "and the full text of the SIL Open Font License 1.1, under which Inter is given.\n",
    ]
    for title, path, package in (
            ("Dear ImGui (MIT licence, which Debian calls Expat)", imgui, "imgui"),
            ("SDL 3 (zlib licence; some files under other permissive terms, named below)", sdl, "libsdl3"),
            ("Inter typeface (SIL Open Font License 1.1, text at the end)", inter, "fonts-inter-variable"),
            ("zlib (zlib licence), the system's library", zlib_copyright, "zlib1g")):
        version = versions.get(package, "of the build machine")
        parts.append(rule + f"{title}\nDebian package {package} {version}: its copyright file\n" +
                     rule + "\n" + read(path).rstrip("\n") + "\n")
    parts.append(rule + "SIL Open Font License 1.1, full text\n" + rule + "\n" +
                 plain(licence_text(ofl_copyright, "OFL-1.1")) + "\n")
    with open(notices_out, "w", encoding="utf-8") as f:
        f.write("\n".join(parts))

    # The package's own copyright file: the launcher under MIT, and what it carries, with the
    # licence texts from the same Debian files.
    stanzas = [
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: quorvex-launcher\n"
        "Comment: The launcher's program file carries Dear ImGui, SDL 3 and two faces cut\n"
        " from the Inter typeface, compiled in. Their Debian copyright files are in full in\n"
        " /usr/share/doc/quorvex-launcher/THIRD-PARTY-NOTICES.",
        "Files: *\nCopyright: 2026 Quorvex launcher developers\nLicense: Expat",
        f"Files: imgui/*\nCopyright: {folded(first_copyright(imgui))}\nLicense: Expat\n"
        f"Comment: Dear ImGui, from Debian's imgui {versions['imgui']}.",
        f"Files: SDL/*\nCopyright: {folded(first_copyright(sdl))}\nLicense: Zlib\n"
        f"Comment: SDL 3, from Debian's libsdl3 {versions['libsdl3']}. A few of its files\n"
        " are under other permissive terms, named in THIRD-PARTY-NOTICES.",
        f"Files: Inter/*\nCopyright: {folded(first_copyright(inter))}\nLicense: OFL-1.1\n"
        f"Comment: The Inter typeface, from Debian's fonts-inter-variable\n"
        f" {versions['fonts-inter-variable']}.",
        "License: Expat\n" + "\n".join(licence_text(imgui, "Expat")),
        "License: Zlib\n" + "\n".join(licence_text(sdl, "Zlib")),
        "License: OFL-1.1\n" + "\n".join(licence_text(ofl_copyright, "OFL-1.1")),
    ]
    with open(copyright_out, "w", encoding="utf-8") as f:
        f.write("\n\n".join(stanzas) + "\n")


if __name__ == "__main__":
    main()
