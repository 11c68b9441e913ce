"""Reads a zip archive with Python's zipfile and prints one JSON object:
the test of every entry (CRC and sizes), then per entry its name, UTF-8 flag,
method, sizes, CRC and the SHA-256 of its bytes."""
import hashlib
import json
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    entries = []
    for info in z.infolist():
        data = z.read(info)
        entries.append({
            "name": info.filename,
            "utf8": bool(info.flag_bits & 0x800),
            "method": info.compress_type,
            "size": info.file_size,
            "compressed": info.compress_size,
            "crc": info.CRC,
            "sha256": hashlib.sha256(data).hexdigest(),
            "year": info.date_time[0],
        })
    print(json.dumps({"bad": bad, "comment": z.comment.decode("utf-8"), "entries": entries}))
