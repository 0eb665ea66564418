#!/usr/bin/env python3
"""Writes lists with openpyxl and has the .xlsx list reader read them.

Writes the workbooks and expected.txt (file, sheet and rows, as the test
shows them) into a temporary folder, then runs the store tests'
XlsxListReader.ListsWrittenByOpenpyxl (optionally through a launcher such as
wine) with DIALER_OPENPYXL_LISTS naming the folder.

Usage: openpyxl_lists.py [--launcher CMD] STORE_TESTS
"""
import argparse
import os
import subprocess
import sys
import tempfile

import openpyxl

HEADER = ["序号", "姓名", "电话", "备注"]


def shown(value):
    """A cell as the test shows it: text/kind, kinds E T N R, a rounded number's text as ~."""
    if value is None:
        return "/E"
    if isinstance(value, str):
        return value + "/T"
    if isinstance(value, float) and value != int(value):
        return "~/R"
    digits = str(int(value))
    # How a rounded number is written is the writer's choice: its kind is what counts.
    return digits + "/N" if len(digits.lstrip("-")) <= 15 else "~/R"


def show_rows(rows):
    out = []
    for row in rows:
        cells = list(row)
        while cells and cells[-1] is None:
            cells.pop()
        out.append("|".join(shown(c) for c in cells))
    return "\x1e".join(out)


def write_lists(folder):
    expected = []

    # A note sheet before the list, numbers of every kind, leading zeros in
    # text, an empty name: the usual workbook.
    book = openpyxl.Workbook()
    notes = book.active
    notes.title = "说明"
    notes.append(["请勿修改表头"])
    sheet = book.create_sheet("客户")
    rows = [HEADER,
            [1, "王五", 13800138000, "老客户"],
            [2, "赵六", "013800138000", None],
            [3, None, 8613800138000, "晚上打"],
            [4, "钱七", 13800000000.0, "float"],
            [5, "孙八", 12345678901234567, "too long"],
            [6, "周九", 0.5, "half"]]
    for row in rows:
        sheet.append(row)
    book.save(os.path.join(folder, "名单.xlsx"))
    expected.append(("名单.xlsx", "客户", show_rows(rows)))

    # The streaming writer, a few hundred rows, saved under another name.
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("号码")
    rows = [HEADER] + [[i, f"客户{i}", 13900000000 + i, f"备注{i}"] for i in range(1, 301)]
    for row in rows:
        sheet.append(row)
    book.save(os.path.join(folder, "streamed.data"))
    expected.append(("streamed.data", "号码", show_rows(rows)))

    with open(os.path.join(folder, "expected.txt"), "w", encoding="utf-8", newline="\n") as f:
        for name, sheet_name, shown_rows in expected:
            f.write(f"{name}\t{sheet_name}\t{shown_rows}\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", default="")
    parser.add_argument("store_tests")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="batch-dialer-lists-") as folder:
        write_lists(folder)
        env = dict(os.environ, DIALER_OPENPYXL_LISTS=folder)
        if args.launcher:
            # The Windows program sees the folder through wine's Z: drive.
            env["DIALER_OPENPYXL_LISTS"] = "Z:" + folder.replace("/", "\\")
        command = args.launcher.replace(";", " ").split() + [
            args.store_tests, "--gtest_filter=XlsxListReader.ListsWrittenByOpenpyxl"]
        result = subprocess.run(command, env=env, stdout=subprocess.PIPE, text=True,
                                errors="replace")
        print(result.stdout)
        if result.returncode != 0:
            return 1
        if "[  PASSED  ] 1 test" not in result.stdout:
            print("the check did not run")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
