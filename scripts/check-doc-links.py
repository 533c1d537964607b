#!/usr/bin/env python3
"""Checks that the documentation's links resolve. Run by hand: scripts/check-doc-links.py

Reads README.md and every docs/*.md (and bench/FIGURES.md), and names each link that leads nowhere:
- a Markdown link `[text](target)` whose relative target is no file or folder (from the page's
  folder), or whose `#anchor` names no heading of the target page;
- a page named in the text as a path from the repository root (`docs/X.md`, `bench/X.md`) that
  does not exist.
Addresses with a scheme (https:, mailto:) are not followed. Ends with status 1 when any is named.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LINK = re.compile(r"(?<!!)\[[^\]]*\]\(([^)\s]+)\)")
NAMED_PAGE = re.compile(r"(?<![\w/.-])((?:docs|bench)/[\w.-]+\.md)\b")
FENCE = re.compile(r"^\s*(```|~~~)")


def anchors(page: Path) -> set[str]:
    """The anchors GitHub makes of a page's headings."""
    found = set()
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith("#"):
            title = line.lstrip("#").strip().lower()
            title = re.sub(r"[^\w\- ]", "", title)
            found.add(title.replace(" ", "-"))
    return found


def text_outside_code_blocks(page: Path):
    inside = False
    for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
        if FENCE.match(line):
            inside = not inside
            continue
        if not inside:
            yield number, line


def check(page: Path) -> list[str]:
    problems = []
    where = page.relative_to(ROOT)
    for number, line in text_outside_code_blocks(page):
        for target in LINK.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue
            path, _, anchor = target.partition("#")
            resolved = (page.parent / path).resolve() if path else page
            if not resolved.exists():
                problems.append(f"{where}:{number}: no such file: {target}")
            elif anchor and resolved.suffix == ".md" and anchor not in anchors(resolved):
                problems.append(f"{where}:{number}: no such heading: {target}")
        for named in NAMED_PAGE.findall(line):
            if not (ROOT / named).exists():
                problems.append(f"{where}:{number}: names a missing page: {named}")
    return problems


def main() -> int:
    pages = [ROOT / "README.md", ROOT / "bench" / "FIGURES.md", *sorted((ROOT / "docs").glob("*.md"))]
    problems = [problem for page in pages if page.exists() for problem in check(page)]
    for problem in problems:
        print(problem)
    print(f"{len(pages)} pages checked, {len(problems)} broken links")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
