#!/usr/bin/env python3
"""Checks a results file a real program exported after a short batch.

Usage: check_export.py FILE NUMBER... (the list's numbers, in order; the first
two were called and ended, the rest may or may not have been dialled)
       check_export.py --labels FILE NUMBER|STATUS|LABEL|DIALS... (each row's
number, 状态, 标注 and count of dials, and optionally |PHONE, its 手机; "_"
stands for a space, an empty text or 0 dials for an empty cell)
       check_export.py --names FILE NUMBER|NAME|REMARK... (each row's number and
its 姓名 and 备注; an empty text for an empty cell)
"""
import csv
import io
import sys

HEADER = ["序号", "电话号码", "状态", "标注", "拨出时间", "接通时间", "挂断时间", "通话秒数", "拨打次数",
          "姓名", "备注", "手机"]


def rows_of(path):
    if path.endswith(".csv"):
        raw = open(path, "rb").read()
        assert raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
        return [[c if c != "" else None for c in r]
                for r in csv.reader(io.StringIO(raw[3:].decode("utf-8"), newline=""))]
    import openpyxl
    return [list(r) for r in openpyxl.load_workbook(path).worksheets[0].iter_rows(values_only=True)]


def check_labels(path, expected):
    rows = rows_of(path)
    problems = []
    if rows[0] != HEADER:
        problems.append(f"header {rows[0]}")
    if len(rows) != len(expected) + 1:
        problems.append(f"{len(rows) - 1} rows, not {len(expected)}")
    for i, (row, words) in enumerate(zip(rows[1:], expected), start=1):
        fields = [w.replace("_", " ") for w in words.split("|")]
        number, status, label, dials = fields[:4]
        want = [number, status or None, label or None, int(dials) if int(dials) else None]
        got = [row[1], row[2], row[3], int(row[8]) if row[8] is not None else None]
        if len(fields) > 4:
            want.append(fields[4] or None)
            got.append(row[11] if len(row) > 11 else None)
        if got != want:
            problems.append(f"row {i} reads {got}, not {want}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def check_names(path, expected):
    rows = rows_of(path)
    problems = []
    if rows[0] != HEADER:
        problems.append(f"header {rows[0]}")
    if len(rows) != len(expected) + 1:
        problems.append(f"{len(rows) - 1} rows, not {len(expected)}")
    for i, (row, words) in enumerate(zip(rows[1:], expected), start=1):
        want = [w or None for w in words.split("|")]
        got = [row[1], row[HEADER.index("姓名")], row[HEADER.index("备注")]]
        if got != want:
            problems.append(f"row {i} reads {got}, not {want}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def main():
    if sys.argv[1] == "--labels":
        return check_labels(sys.argv[2], sys.argv[3:])
    if sys.argv[1] == "--names":
        return check_names(sys.argv[2], sys.argv[3:])
    path, numbers = sys.argv[1], sys.argv[2:]
    rows = rows_of(path)
    problems = []
    if rows[0] != HEADER:
        problems.append(f"header {rows[0]}")
    if len(rows) != len(numbers) + 1:
        problems.append(f"{len(rows) - 1} rows, not {len(numbers)}")
    for i, (row, number) in enumerate(zip(rows[1:], numbers), start=1):
        if str(row[0]) != str(i) or row[1] != number:
            problems.append(f"row {i} reads {row[:2]}")
        if i <= 2:
            if row[2] != "OK" or not all(row[4:7]):
                problems.append(f"row {i} was called and ended, yet reads {row}")
            if row[7] is None or int(row[7]) < 0:
                problems.append(f"row {i} has no call seconds: {row}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
