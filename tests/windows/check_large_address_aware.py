#!/usr/bin/env python3
"""Fails unless every program named is a 32-bit x86 Windows executable whose
file header carries IMAGE_FILE_LARGE_ADDRESS_AWARE, read from the PE header
itself: the DOS header's e_lfanew (at 0x3c) leads to "PE\\0\\0", then the
COFF file header, whose Machine is its first field and Characteristics its
last, 18 bytes on.

Usage: check_large_address_aware.py PROGRAM...
"""
import struct
import sys

MACHINE_I386 = 0x014C
EXECUTABLE_IMAGE = 0x0002
LARGE_ADDRESS_AWARE = 0x0020
MACHINE_32BIT = 0x0100
DLL = 0x2000


def characteristics(path):
    """The Machine and Characteristics of path's COFF header, or a reason
    why path is not a PE image."""
    with open(path, "rb") as file:
        data = file.read(4096)
    if data[:2] != b"MZ" or len(data) < 0x40:
        return None, "no DOS header"
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if pe + 24 > len(data) or data[pe : pe + 4] != b"PE\0\0":
        return None, "no PE signature at 0x%x" % pe
    machine, flags = struct.unpack_from("<H", data, pe + 4)[0], struct.unpack_from("<H", data, pe + 4 + 18)[0]
    return (machine, flags), None


def main(programs):
    failures = 0
    for path in programs:
        header, reason = characteristics(path)
        if header is None:
            print("FAIL: %s: %s" % (path, reason))
            failures += 1
            continue
        machine, flags = header
        wanted = EXECUTABLE_IMAGE | MACHINE_32BIT | LARGE_ADDRESS_AWARE
        if machine != MACHINE_I386 or flags & wanted != wanted or flags & DLL:
            print("FAIL: %s: machine 0x%x, characteristics 0x%x: not a large-address-aware 32-bit x86 program"
                  % (path, machine, flags))
            failures += 1
        else:
            print("%s: characteristics 0x%x, large-address-aware" % (path, flags))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]) if len(sys.argv) > 1 else "usage: check_large_address_aware.py PROGRAM...")
