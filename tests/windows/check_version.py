"""Reads the version resource back from a built DLL and checks it.

Usage: check_version.py DLL VERSION PRODUCT FILE_NAME DESCRIPTION

Finds the fixed file information (by its signature) and the string table
values in the file's bytes, as Windows' own version functions would read
them, and fails unless the file and product versions are VERSION, the
product and internal names are PRODUCT, the original file name FILE_NAME
and the description DESCRIPTION.
"""
import struct
import sys


def fixed_versions(data):
    """The file and product versions of VS_FIXEDFILEINFO, as 'a.b.c.d'."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        sys.exit("no fixed file information (VS_FIXEDFILEINFO) in the file")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    return dotted(file_ms, file_ls), dotted(product_ms, product_ls)


def string_value(data, key):
    """The value of a String entry of the StringFileInfo table."""
    encoded = (key + "\0").encode("utf-16-le")
    at = data.find(encoded)
    if at < 0:
        sys.exit(f"no {key} in the version resource")
    # A String entry: length, value length and type (three words), the key,
    # then the value, aligned to four bytes from the entry's start.
    start = at - 6
    value = at + len(encoded)
    value += (4 - (value - start) % 4) % 4
    end = value
    while data[end : end + 2] != b"\0\0":
        end += 2
    return data[value:end].decode("utf-16-le")


def main():
    dll, version, product, file_name, description = sys.argv[1:6]
    data = open(dll, "rb").read()
    four = version + ".0" * (3 - version.count("."))
    failures = []
    file_version, product_version = fixed_versions(data)
    expected = {
        "fixed file version": (file_version, four),
        "fixed product version": (product_version, four),
        "FileVersion": (string_value(data, "FileVersion"), version),
        "ProductVersion": (string_value(data, "ProductVersion"), version),
        "ProductName": (string_value(data, "ProductName"), product),
        "InternalName": (string_value(data, "InternalName"), product),
        "OriginalFilename": (string_value(data, "OriginalFilename"), file_name),
        "FileDescription": (string_value(data, "FileDescription"), description),
    }
    for what, (found, wanted) in expected.items():
        if found != wanted:
            failures.append(f"{what} is {found!r}, not {wanted!r}")
    if failures:
        sys.exit(f"{dll}: " + "; ".join(failures))
    print(f"{dll}: version {file_version}, {product}: {description}")


main()
