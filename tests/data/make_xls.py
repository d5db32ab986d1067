# Writes the .xls workbooks the binary-workbook test reads with xlwt, and damaged copies of one.
# Usage: make_xls.py DIR
import datetime
import os
import struct
import sys

import xlwt

out = sys.argv[1]
wb = xlwt.Workbook()
ws = wb.add_sheet("Data")
ws.write(0, 0, "name")
ws.write(0, 1, "Bjørn €")
ws.write(0, 2, 12.5)
ws.write(0, 3, 7)                  # a small integer: stored compactly
ws.write(0, 4, -1234567.25)
ws.write(1, 0, True)
ws.write(1, 1, "x" * 9000)         # longer than one record: continues in the next
ws.write(1, 2, datetime.date(2024, 3, 13), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
ws.write(1, 3, 0.5, xlwt.easyxf(num_format_str="0.00%"))
ws.write(3, 5, "last")
for i in range(300):               # enough strings to spread the string table over several records
    ws.write(10 + i, 0, f"row {i} ü")
other = wb.add_sheet("Other")
other.write(1, 1, "only")
wb.save(os.path.join(out, "in.xls"))

old = xlwt.Workbook()
old.dates_1904 = True
s = old.add_sheet("S")
s.write(0, 0, datetime.date(2024, 3, 13), xlwt.easyxf(num_format_str="YYYY-MM-DD"))
old.save(os.path.join(out, "d1904.xls"))

good = open(os.path.join(out, "in.xls"), "rb").read()
bad = {
    "empty.xls": b"",
    "text.xls": b"just some text, not a workbook" * 40,
    "half.xls": good[: len(good) // 2],
    "header.xls": good[:512],
}
# The first allocation-table sector made to point at itself: a chain that runs in a circle.
fat0 = struct.unpack_from("<I", good, 0x4C)[0]
loop = bytearray(good)
struct.pack_into("<I", loop, (fat0 + 1) * 512 + 4 * struct.unpack_from("<I", good, 0x30)[0],
                 struct.unpack_from("<I", good, 0x30)[0])
bad["loop.xls"] = bytes(loop)
# Sector numbers far outside the file.
far = bytearray(good)
struct.pack_into("<I", far, 0x30, 0x00FFFFFF)
bad["far.xls"] = bytes(far)
# The string table claims a string longer than all its records.
sst = bytearray(good)
at = good.find(b"\xfc\x00")
while at >= 0 and struct.unpack_from("<H", good, at + 2)[0] < 8:
    at = good.find(b"\xfc\x00", at + 1)
struct.pack_into("<HB", sst, at + 12, 0xFFFF, 1)
bad["sst.xls"] = bytes(sst)
for name, data in bad.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
