# Writes the workbook the spreadsheet test opens, or prints the cells of one the runtime wrote.
import datetime
import sys

import openpyxl

if sys.argv[1] == "make":
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws["A1"] = "name"
    ws["B1"] = "amount"
    ws["A2"] = "Bjørn €"
    ws["B2"] = 12.5
    ws["A3"] = "x & <y>"
    ws["B3"] = 7
    ws["C3"] = True
    ws["D4"] = "=B2+B3"
    ws["B2"].number_format = "0.00"
    ws["A5"] = datetime.date(2024, 3, 13)
    ws["B5"] = datetime.time(14, 5, 9)
    other = wb.create_sheet("Other")
    other["B2"] = "only"
    wb.save(sys.argv[2])
else:
    wb = openpyxl.load_workbook(sys.argv[2])
    print(";".join(wb.sheetnames))
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    print(ws.title, c.coordinate, repr(c.value), c.number_format)
