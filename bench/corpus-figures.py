#!/usr/bin/env python3
"""The shape of the collection in a database file, to hold a generated one
against the figures of a real collection: corpus-figures.py DB

Prints `name value unit` lines; counts over live cards (not the trash).
"""
import re
import sqlite3
import statistics
import sys


def percentile(sorted_values, share):
    # Nearest rank, as the figures of the real collection were taken.
    index = min(len(sorted_values) - 1, max(0, round(share * len(sorted_values)) - 1))
    return sorted_values[index]


def main():
    if len(sys.argv) != 2:
        print("usage: corpus-figures.py DB", file=sys.stderr)
        return 2
    db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
    rows = db.execute("select id, title, content from meta_card_rows").fetchall()
    cards = len(rows)
    if cards == 0:
        print("cards 0 cards")
        return 0

    han = re.compile("[\u4e00-\u9fff]")
    reference = re.compile(r"\[\[[^\]\n]+\]\]")
    bold = re.compile(r"\*\*[^*\n]+\*\*")
    italic = re.compile(r"(?<![*\w])\*[^*\s][^*\n]*\*(?![*\w])")
    list_item = re.compile(r"^\s*[*-] ", re.M)
    formula = re.compile(r"\$\$[^$]+\$\$")

    sizes, lines, titles = [], [], []
    chinese = with_references = references = 0
    marked = {"bold": 0, "italic": 0, "list": 0, "formula": 0}
    for _, title, content in rows:
        sizes.append(len(content.encode("utf-8")))
        lines.append(content.count("\n") + 1)
        titles.append(len(title))
        chinese += 1 if han.search(content) else 0
        found = len(reference.findall(content))
        references += found
        with_references += 1 if found else 0
        for name, pattern in (("bold", bold), ("italic", italic), ("list", list_item),
                              ("formula", formula)):
            marked[name] += 1 if pattern.search(content) else 0
    sizes.sort()
    lines.sort()
    titles.sort()

    def out(name, value, unit):
        print(f"{name} {value} {unit}")

    out("cards", cards, "cards")
    out("content_total", f"{sum(sizes) / 1e6:.1f}", "MB")
    for share in (10, 25, 50, 75, 90, 99):
        out(f"content_bytes_p{share}", percentile(sizes, share / 100), "bytes")
    out("content_bytes_largest", f"{sizes[-1] / 1024:.0f}", "KB")
    for share in (50, 90, 99):
        out(f"lines_p{share}", percentile(lines, share / 100), "lines")
    out("title_chars_median", percentile(titles, 0.5), "chars")
    out("title_chars_p99", percentile(titles, 0.99), "chars")
    out("title_chars_max", titles[-1], "chars")
    out("chinese_cards", f"{100 * chinese / cards:.2f}", "%")

    tag_links = db.execute(
        "select count(*) from meta_card_tag_rows where meta_card_id in "
        "(select id from meta_card_rows)").fetchone()[0]
    most_tags = db.execute(
        "select coalesce(max(n), 0) from (select count(*) as n from meta_card_tag_rows "
        "group by meta_card_id)").fetchone()[0]
    distinct_tags = db.execute(
        "select count(distinct tag_id) from meta_card_tag_rows").fetchone()[0]
    out("tags_per_card_mean", f"{tag_links / cards:.2f}", "tags")
    out("tags_per_card_max", most_tags, "tags")
    out("distinct_tags", distinct_tags, "tags")
    parents = db.execute("select count(*) from edge_rows").fetchone()[0]
    out("parents_per_card_mean", f"{parents / cards:.2f}", "parents")
    out("references_per_card_mean", f"{references / cards:.2f}", "references")
    out("cards_with_references", f"{100 * with_references / cards:.1f}", "%")
    linked = db.execute("select count(*) from reference_rows").fetchone()[0]
    out("reference_rows_per_card", f"{linked / cards:.2f}", "rows")
    for name, count in marked.items():
        out(f"cards_with_{name}", f"{100 * count / cards:.2f}", "%")
    out("content_bytes_mean", f"{statistics.fmean(sizes):.0f}", "bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
