"""Reads and writes xlsx workbooks with openpyxl for the converter's tests.

cells BOOK   prints every sheet's cells as JSON: sheet names in order, and for each cell with
             a value or a format its value, data type, number format, bold flag and fill colour.
sample BOOK  writes the existing workbook the tests convert into: two sheets, a bold title,
             a formula on each sheet, a filled cell and old values in B2:E8 of the second.
"""
import datetime
import json
import sys

import openpyxl
from openpyxl.styles import Font, PatternFill


def value_of(cell):
    value = cell.value
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    return value


def cells(path):
    book = openpyxl.load_workbook(path)
    out = {"sheets": book.sheetnames, "cells": {}}
    for sheet in book.worksheets:
        found = {}
        for row in sheet.iter_rows():
            for cell in row:
                fill = cell.fill.fgColor.rgb if cell.fill.fill_type == "solid" else None
                if cell.value is None and not cell.font.b and fill is None:
                    continue
                found[cell.coordinate] = {
                    "value": value_of(cell),
                    "type": cell.data_type,
                    "format": cell.number_format,
                    "bold": bool(cell.font.b),
                    "fill": fill,
                }
        out["cells"][sheet.title] = found
    json.dump(out, sys.stdout)


def sample(path):
    book = openpyxl.Workbook()
    cover = book.active
    cover.title = "表紙"
    cover["A1"] = "売上報告"
    cover["A1"].font = Font(bold=True)
    cover["B2"] = 5
    cover["B3"] = "=B2*2"
    data = book.create_sheet("データ")
    for row in range(2, 9):
        for column in range(2, 6):
            data.cell(row, column, f"old{row}{column}")
    data["C3"].fill = PatternFill("solid", fgColor="FFFFFF00")
    data["G1"] = "=COUNTA(B:B)"
    book.save(path)


if __name__ == "__main__":
    {"cells": cells, "sample": sample}[sys.argv[1]](sys.argv[2])
