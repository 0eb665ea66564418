#!/usr/bin/env python3
"""Writes the list benchmark's openpyxl workbook: N rows of 序号, 姓名, 电话, 备注
as xlsx_import_bench --write writes them with libxlsxwriter.

Usage: xlsx_lists.py N FILE
"""
import sys

import openpyxl


def main():
    rows, path = int(sys.argv[1]), sys.argv[2]
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("名单")
    sheet.append(["序号", "姓名", "电话", "备注"])
    for r in range(1, rows + 1):
        sheet.append([r, f"客户{r}", 13800000000 + r, f"第{r % 97}批"])
    book.save(path)


if __name__ == "__main__":
    main()
