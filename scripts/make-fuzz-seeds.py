#!/usr/bin/env python3
"""Seed corpora of the fuzz targets, cut from the bundled test databases.

fuzz/corpus-file: small whole files, and the first pages of the larger ones
fuzz/corpus-page: one data page per seed (with the long-value pages that follow it),
                  behind the selector byte of the page target
fuzz/corpus-text: value bytes: compressed and plain texts found on data pages, memo
                  references, and fixed-size values, behind the text target's selector byte
"""
import hashlib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "tests", "data")
FUZZ = os.path.join(ROOT, "fuzz")

WHOLE_FILE_LIMIT = 160 * 1024
PREFIX_BYTES = 96 * 1024
PAGES_PER_FILE = 10


def write(corpus, data):
    os.makedirs(corpus, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(data)


def fixtures():
    for name in sorted(os.listdir(DATA)):
        if name.endswith((".mdb", ".accdb")):
            with open(os.path.join(DATA, name), "rb") as f:
                yield name, f.read()


def main():
    file_corpus = os.path.join(FUZZ, "corpus-file")
    page_corpus = os.path.join(FUZZ, "corpus-page")
    text_corpus = os.path.join(FUZZ, "corpus-text")
    for name, data in fixtures():
        jet3 = data[20] == 0
        page_size = 2048 if jet3 else 4096
        if len(data) <= WHOLE_FILE_LIMIT:
            write(file_corpus, data)
        else:
            write(file_corpus, data[:PREFIX_BYTES])

        pages = [data[i:i + page_size] for i in range(0, len(data) - page_size + 1, page_size)]
        data_pages = [i for i, p in enumerate(pages) if i > 0 and p[0] == 1]
        step = max(1, len(data_pages) // PAGES_PER_FILE)
        for i in data_pages[::step][:PAGES_PER_FILE]:
            for table in (0, 2):
                selector = bytes([(1 if jet3 else 0) | table])
                write(page_corpus, selector + pages[i] + b"".join(pages[i + 1:i + 3]))

        # Texts: runs that start with the compression marker or look like UTF-16 text.
        found = 0
        for i in data_pages:
            page = pages[i]
            at = page.find(b"\xff\xfe")
            while at >= 0 and found < 12:
                value = page[at:at + 48]
                write(text_corpus, bytes([0x08 if jet3 else 0x00]) + value)
                write(text_corpus, bytes([0x01]) + value[2:])
                found += 1
                at = page.find(b"\xff\xfe", at + 2)
        # A memo reference at the start of page 1 of a file whose page 2 is the page after
        # a data page of the fixture.
        if data_pages:
            i = data_pages[0]
            ref = bytes([20, 0, 0, 0x40, 0, 2, 0, 0]) + bytes(4)
            body = ref + bytes(page_size - len(ref)) + pages[i]
            write(text_corpus, bytes([0x0B if jet3 else 0x03, 0, 0]) + body)

    # Fixed-size values for every formatter, and plain texts.
    values = [
        (0x05, bytes(8)), (0x15, (12345).to_bytes(4, "little")), (0x35, bytes([0x10] * 8)),
        (0x65, bytes.fromhex("0000000000e0e540")), (0x75, bytes(range(16))),
        (0x85, bytes([0x80]) + bytes(12) + (1234567).to_bytes(4, "little")),
    ]
    for selector, value in values:
        write(text_corpus, bytes([selector]) + value)
    for type_code in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 18, 0x30):
        write(text_corpus, bytes([0x04, type_code, 2]) + bytes(range(1, 18)))
    write(text_corpus, b"\x00" + "Hello, world".encode("utf-16-le"))
    write(text_corpus, b"\x02" + "narrow".encode("utf-16-le"))
    write(text_corpus, b"\x08" + b"Jet 3 text \xe9")
    return 0


if __name__ == "__main__":
    sys.exit(main())
