#!/usr/bin/env python3
"""Reads the results files back with independent readers and checks them.

Runs the store tests' round trip (optionally through a launcher such as wine)
with DIALER_EXPORT_CHECK_DIR set, then reads the .xlsx with openpyxl and the
.csv with Python's csv module and compares every cell with expected.json.

Usage: read_back_results.py [--launcher CMD] STORE_TESTS [--large]
"""
import argparse
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import time

import openpyxl

HEADER = ["序号", "电话号码", "状态", "标注", "拨出时间", "接通时间", "挂断时间", "通话秒数",
          "拨打次数", "姓名", "备注", "手机"]
SHEET_ROWS = 1048576


def local(seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(seconds)) if seconds else ""


def expected_rows(cases):
    rows = []
    for c in cases:
        taken = c["inCall"] and c["ended"] and c["ended"] >= c["inCall"]
        seconds = c["ended"] - c["inCall"] if taken else None
        rows.append([c["serial"], c["number"], c["status"], c["mark"], local(c["dialled"]),
                     local(c["inCall"]), local(c["ended"]), seconds, c["dials"] or None,
                     # 姓名, 备注 and 手机: the test writes the mark, the status and
                     # the mark there
                     c["mark"], c["status"], c["mark"]])
    return rows


def check(label, got, want, failures):
    if got != want:
        failures.append(f"{label}: got {got!r}, want {want!r}")


def excel_text(value):
    # Control characters such as CR are stored as _xHHHH_, which Excel turns
    # back into the character; this openpyxl leaves the escape as it is.
    if isinstance(value, str):
        return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)
    return value


def check_xlsx(path, want, failures):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    check("xlsx frozen", sheet.freeze_panes, "A2", failures)
    rows = list(sheet.iter_rows(values_only=True))
    check("xlsx header", list(rows[0]), HEADER, failures)
    for cell in sheet[1]:
        check(f"xlsx header bold {cell.coordinate}", cell.font.b, True, failures)
    for number, (got, expected) in enumerate(zip(rows[1:], want), start=2):
        # Empty cells read back as None; text stays text, numbers numbers.
        expected = [None if v in ("", None) else v for v in expected]
        check(f"xlsx row {number}", [excel_text(v) for v in got], expected, failures)
    check("xlsx rows", len(rows) - 1, len(want), failures)
    for column in "BCDEFG":
        width = sheet.column_dimensions[column].width
        if not width or width < 10:
            failures.append(f"xlsx column {column} too narrow: {width}")


def check_csv(path, want, failures):
    raw = open(path, "rb").read()
    check("csv BOM", raw[:3], b"\xef\xbb\xbf", failures)
    # Every line ends in CR LF; the bare CR and LF inside quoted cells are data.
    check("csv ends in CR LF", raw.endswith(b"\r\n"), True, failures)
    rows = list(csv.reader(io.StringIO(raw[3:].decode("utf-8"), newline="")))
    check("csv header", rows[0], HEADER, failures)
    for number, (got, expected) in enumerate(zip(rows[1:], want), start=2):
        expected = ["" if v is None else str(v) for v in expected]
        check(f"csv row {number}", got, expected, failures)
    check("csv rows", len(rows) - 1, len(want), failures)


def check_sheets(path, want, per_sheet, failures):
    book = openpyxl.load_workbook(path, read_only=True)
    sheets = book.worksheets
    check("split sheets", len(sheets), -(-len(want) // per_sheet), failures)
    rows = []
    for number, sheet in enumerate(sheets, start=1):
        got = list(sheet.iter_rows(values_only=True))
        check(f"split sheet {number} header", list(got[0]), HEADER, failures)
        check(f"split sheet {number} rows", len(got) - 1 <= per_sheet, True, failures)
        rows += [r[0] for r in got[1:]]
    check("split serials", rows, [w[0] for w in want], failures)


def check_large(path, failures):
    book = openpyxl.load_workbook(path, read_only=True)
    check("large sheets", len(book.worksheets), 2, failures)
    first, second = book.worksheets
    check("large first sheet rows", first.max_row, SHEET_ROWS, failures)
    rows = list(second.iter_rows(values_only=True))
    check("large second header", list(rows[0]), HEADER, failures)
    check("large second rows", [r[:2] for r in rows[1:]],
          [(SHEET_ROWS - 1 + i + 1, str(13800000000 + SHEET_ROWS - 1 + i)) for i in range(3)],
          failures)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", default="")
    parser.add_argument("--large", action="store_true")
    parser.add_argument("store_tests")
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory(prefix="batch-dialer-export-") as folder:
        env = dict(os.environ, DIALER_EXPORT_CHECK_DIR=folder)
        wanted = "ResultsRoundTrip.DISABLED_Large*" if args.large else "ResultsRoundTrip.TheTable*"
        command = args.launcher.replace(";", " ").split() + [
            args.store_tests, f"--gtest_filter={wanted}", "--gtest_also_run_disabled_tests"]
        if args.launcher:
            # The Windows program sees the folder through wine's Z: drive.
            env["DIALER_EXPORT_CHECK_DIR"] = "Z:" + folder.replace("/", "\\")
        subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)
        if args.large:
            check_large(os.path.join(folder, "long.xlsx"), failures)
        else:
            want = expected_rows(json.load(open(os.path.join(folder, "expected.json"),
                                                encoding="utf-8")))
            check_xlsx(os.path.join(folder, "拨号结果_cases.xlsx"), want, failures)
            check_csv(os.path.join(folder, "拨号结果_cases.csv"), want, failures)
            check_sheets(os.path.join(folder, "sheets.xlsx"), want, 3, failures)
        leftovers = [n for n in os.listdir(folder) if n.endswith(".part")]
        check("temporary files left", leftovers, [], failures)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
