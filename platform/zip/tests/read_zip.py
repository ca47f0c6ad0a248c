#!/usr/bin/python3
"""Reads an archive back with Python's own reader: checks every entry's CRC,
that its name is marked UTF-8, and writes each entry's bytes into OUTDIR
under its index ("0", "1", ...) with its name in "<index>.name".
Exit 0 when the archive is sound, 1 otherwise."""

import os
import sys
import zipfile


def main(archive, outdir):
    with zipfile.ZipFile(archive) as z:
        if z.testzip() is not None:
            return 1
        for index, info in enumerate(z.infolist()):
            if not info.flag_bits & 0x800:
                return 1
            with open(os.path.join(outdir, str(index)), "wb") as out:
                out.write(z.read(info))
            with open(os.path.join(outdir, "%d.name" % index), "w", encoding="utf-8") as out:
                out.write(info.filename)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
