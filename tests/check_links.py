#!/usr/bin/env python3
"""Every link of the README and of docs/ leads somewhere.

Reads README.md and every Markdown file under docs/, and checks each link and picture
that is not a web address: the file it names must be one of the sources, and an
#anchor must name a heading of the Markdown file it points to, spelt the way the web's
Markdown readers spell it (the guide's window gives its headings the same names).
Links in code are not links. Prints one line for each broken link, and exits 1 if
there is any.
    usage: check_links.py SOURCE_DIR
"""

import re
import sys
import unicodedata
from pathlib import Path
from urllib.parse import unquote

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
ATX_HEADING = re.compile(r"^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SETEXT_UNDERLINE = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
# [text](target "title") and ![alt](target); the text may hold one level of brackets.
INLINE_LINK = re.compile(r"!?\[((?:[^\[\]]|\[[^\[\]]*\])*)\]\(\s*(<[^>]*>|[^\s()]*)(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)", re.MULTILINE)
HTML_LINK = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)=\"([^\"]*)\"", re.IGNORECASE)
HTML_ANCHOR = re.compile(r"<a\b[^>]*?\b(?:name|id)=\"([^\"]*)\"", re.IGNORECASE)
SCHEME = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:")


def text_lines(markdown):
    """(line number, line) of the text outside fenced code blocks."""
    fence = None
    for number, line in enumerate(markdown.splitlines(), start=1):
        match = FENCE.match(line)
        if fence is None and match:
            fence = match.group(1)
        elif fence is not None:
            if line.strip().startswith(fence[0] * len(fence)) and not line.strip().strip(fence[0]):
                fence = None
        else:
            yield number, line


def plain(inline):
    """A heading's text as a reader shows it: no marks of emphasis, code or links."""
    text = CODE_SPAN.sub(lambda m: m.group(2).strip(), inline)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text)
    return re.sub(r"(\*+|(?<!\w)_+|_+(?!\w))", "", text)


def slug(heading):
    """The anchor the web's Markdown readers give a heading: lower case, letters, digits,
    '-' and '_' kept, each blank a '-', everything else dropped."""
    kept = []
    for char in plain(heading).strip().lower():
        if char == " ":
            kept.append("-")
        elif char in "-_" or unicodedata.category(char)[0] in "LNM":
            kept.append(char)
    return "".join(kept)


def anchors(markdown):
    """Every anchor a Markdown file offers: its headings' (the second heading of the same
    name gets '-1', the third '-2') and its HTML anchors'."""
    found = set()
    seen = {}
    previous = None
    for _, line in text_lines(markdown):
        heading = None
        match = ATX_HEADING.match(line)
        if match:
            heading = match.group(2) or ""
        elif previous and previous.strip() and SETEXT_UNDERLINE.match(line):
            heading = previous
        if heading is not None:
            name = slug(heading)
            count = seen.get(name, 0)
            seen[name] = count + 1
            found.add(name if count == 0 else f"{name}-{count}")
        found.update(HTML_ANCHOR.findall(line))
        previous = line if not match else None
    return found


def links(markdown):
    """(line number, target) of every link and picture outside code. A link's text may
    run over several lines of its paragraph."""
    paragraph = []

    def found():
        first = paragraph[0][0]
        # A code span keeps its length and loses its brackets: its line stays where it
        # was, and no link is read in it.
        text = CODE_SPAN.sub(lambda m: "x" * len(m.group(0)), "\n".join(line for _, line in paragraph))
        for pattern in (INLINE_LINK, REFERENCE, HTML_LINK):
            for match in pattern.finditer(text):
                target = match.group(match.lastindex).strip("<>")
                yield first + text.count("\n", 0, match.start(match.lastindex)), target

    for number, line in text_lines(markdown):
        if line.strip():
            paragraph.append((number, line))
        elif paragraph:
            yield from found()
            paragraph = []
    if paragraph:
        yield from found()


def problems(root, document):
    """Why each broken link of one document is broken."""
    markdown = document.read_text(encoding="utf-8")
    for number, target in links(markdown):
        where = f"{document.relative_to(root)}:{number}: {target}"
        if not target:
            yield f"{where}: an empty link"
            continue
        if SCHEME.match(target):
            continue  # a web address: not one of the sources
        path, _, fragment = target.partition("#")
        path = unquote(path)
        if path.startswith("/"):
            yield f"{where}: a path from the root of the disk, not from this file"
            continue
        destination = (document.parent / path).resolve() if path else document
        if root not in destination.parents and destination != root:
            yield f"{where}: outside the sources"
        elif not destination.exists():
            yield f"{where}: no such file"
        elif fragment:
            if destination.suffix != ".md":
                yield f"{where}: an anchor in a file that is not Markdown"
            elif unquote(fragment) not in anchors(destination.read_text(encoding="utf-8")):
                yield f"{where}: no heading with the anchor #{fragment}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("usage: ")[1])
    root = Path(sys.argv[1]).resolve()
    documents = [root / "README.md"] + sorted((root / "docs").rglob("*.md"))
    broken = [line for document in documents for line in problems(root, document)]
    for line in broken:
        print(line)
    checked = sum(1 for document in documents for _ in links(document.read_text(encoding="utf-8")))
    print(f"{checked} links in {len(documents)} documents, {len(broken)} broken")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
