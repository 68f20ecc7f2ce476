#!/usr/bin/env python3
"""Writes sample.rar: a RAR 4 archive with stored (uncompressed) members, for the archive tests.

No RAR packer is free software, so the fixture is composed here from the published RAR 4 block
layout. Members (Windows host, backslash separators, DOS times read as UTC in the tests):
    Docs\\              directory
    Docs\\readme.txt    "Hello RAR" (9 bytes), read-only, 2010-06-15 12:30:00
    top.bin             "x" * 300, 2012-01-02 03:04:06
"""
import struct
import sys
import zlib


def dos_time(y, mo, d, h, mi, s):
    return ((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) | (mi << 5) | (s // 2)


def block(head_type, flags, body):
    size = 7 + len(body)
    rest = struct.pack("<BHH", head_type, flags, size) + body
    crc = zlib.crc32(rest) & 0xFFFF
    return struct.pack("<H", crc) + rest


def member(name, data, attr, when, directory=False):
    raw = name.encode()
    flags = 0x8000 | (0xE0 if directory else 0)
    body = struct.pack("<IIBIIBBHI", len(data), len(data), 2, zlib.crc32(data) & 0xFFFFFFFF,
                       dos_time(*when), 20, 0x30, len(raw), attr) + raw
    return block(0x74, flags, body) + data


def main(out):
    parts = [b"Rar!\x1a\x07\x00", block(0x73, 0, b"\0" * 6)]
    parts.append(member("Docs", b"", 0x10, (2010, 6, 15, 12, 30, 0), directory=True))
    parts.append(member("Docs\\readme.txt", b"Hello RAR", 0x21, (2010, 6, 15, 12, 30, 0)))
    parts.append(member("top.bin", b"x" * 300, 0x20, (2012, 1, 2, 3, 4, 6)))
    parts.append(block(0x7B, 0x4000, b""))
    with open(out, "wb") as f:
        f.write(b"".join(parts))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "sample.rar")
