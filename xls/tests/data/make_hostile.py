#!/usr/bin/env python3
"""Writes damaged copies of xlwt.xls, each patched in place at bytes of the
Workbook stream (which xlwt writes from the file's first sector on, after
the 512-byte header), so the tests can check the reader's exact errors and
warnings on a real file:

- encrypted.xls: the globals' INTERFACEHDR record becomes a FILEPASS.
- biff5.xls: the globals' BOF says BIFF5.
- no_workbook.xls: the stream's directory name is "Workbooq".
- book_stream.xls: the stream's directory name is "Book", as in BIFF5 files.
- sheet_offset.xls: the first sheet's BOUNDSHEET8 points past the stream.
- sheet_not_bof.xls: the first sheet's BOUNDSHEET8 points at a record that
  is no BOF.
- sst_out_of_range.xls: the LABELSST of "left" (row 5, column A) names a
  string the table does not hold.

    python3 xls/tests/data/make_hostile.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
STREAM = 512  # the Workbook stream's first byte in the file


def find_once(data, pattern, start=0):
    at = data.find(pattern, start)
    if at < 0 or data.find(pattern, at + 1) >= 0:
        raise SystemExit("pattern %r not found exactly once" % pattern)
    return at


def boundsheet_offset(data, name):
    """The file position of the lbPlyPos field of the sheet `name`."""
    head = b"\x85\x00" + struct.pack("<H", 8 + len(name))
    found = [at for at in range(len(data)) if data.startswith(head, at)
             and data[at + 12:at + 12 + len(name)] == name.encode("latin-1")]
    if len(found) != 1:
        raise SystemExit("BOUNDSHEET8 of %s not found exactly once" % name)
    return found[0] + 4


def rename_stream(data, name):
    entry = find_once(data, "Workbook".encode("utf-16-le"))
    encoded = (name + "\0").encode("utf-16-le")
    data[entry:entry + 64] = encoded + bytes(64 - len(encoded))
    data[entry + 64:entry + 66] = struct.pack("<H", len(encoded))


def main():
    original = open(os.path.join(HERE, "xlwt.xls"), "rb").read()
    if original[STREAM:STREAM + 8] != b"\x09\x08\x10\x00\x00\x06\x05\x00":
        raise SystemExit("the Workbook stream does not start at the first sector")
    copies = {}

    data = bytearray(original)
    header = find_once(data, b"\xe1\x00\x02\x00", STREAM)  # INTERFACEHDR
    data[header:header + 2] = b"\x2f\x00"
    copies["encrypted.xls"] = data

    data = bytearray(original)
    data[STREAM + 4:STREAM + 6] = struct.pack("<H", 0x0500)
    copies["biff5.xls"] = data

    data = bytearray(original)
    rename_stream(data, "Workbooq")
    copies["no_workbook.xls"] = data

    data = bytearray(original)
    rename_stream(data, "Book")
    copies["book_stream.xls"] = data

    data = bytearray(original)
    at = boundsheet_offset(data, "Values")
    data[at:at + 4] = struct.pack("<I", 0x00FFFFFF)
    copies["sheet_offset.xls"] = data

    data = bytearray(original)
    at = boundsheet_offset(data, "Values")
    data[at:at + 4] = struct.pack("<I", header - STREAM)  # the INTERFACEHDR
    copies["sheet_not_bof.xls"] = data

    # LABELSST, 10 bytes: row 4, column 0, then the XF and the index.
    data = bytearray(original)
    label = find_once(data, b"\xfd\x00\x0a\x00\x04\x00\x00\x00")
    data[label + 10:label + 14] = struct.pack("<I", 999)
    copies["sst_out_of_range.xls"] = data

    for name, data in copies.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
