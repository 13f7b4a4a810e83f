#!/usr/bin/env python3
"""The input of the attachment benchmark: a table of N rows with one small attachment each.

Usage: make_attachment_bench.py SEED N OUT [--grow GROW_MDB]

SEED is complexDataTestV2007.accdb (tests/data). OUT is a copy of it in which Table1 holds its
4 rows and N appended ones, and the flat table of its column "attach-data" its 3 attachments and
one more for each appended row. An appended row of Table1 is a copy of row "row1" with an id of
its own (4 characters, the primary key) and an attachment key of its own (the "attach-data"
cell, 5 up); its attachment is a copy of the flat table's first one ("test_data.txt") that
carries that key in "_attach-data" and a counter of its own in "Table1_attach-data".

The pages are laid out by grow_mdb.py from the shared tools (GROW_MDB or --grow names it; by
default ../shared/tools beside the repository): its file reading, page builder and page plan,
with the appended rows of each table given their own keys here. Indexes are left as they are,
as grow_mdb.py leaves them: the file is for readers.
"""

import argparse
import os
import runpy
import struct
import sys
import types

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_GROW = os.path.join(HERE, "..", "..", "shared", "tools", "grow_mdb.py")
CODE_DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def load_grow(path):
    if not os.path.isfile(path):
        sys.exit("make_attachment_bench: grow_mdb.py not found at %s (set GROW_MDB or --grow)" % path)
    # Its functions, run as a module of their own (its command-line part does not run).
    return types.SimpleNamespace(**runpy.run_path(path, run_name="grow_mdb"))


def id_code(n):
    """A 4-character upper-case code; never "rowN", which the seed's ids are."""
    out = ""
    for _ in range(4):
        out = CODE_DIGITS[n % 36] + out
        n //= 36
    return out


class Grower:
    def __init__(self, g, data):
        self.g = g
        self.db = g.Db(data)
        self.L = self.db.L

    def long_offset(self, row, col):
        """Where a Long Integer (or complex key) column's 4 bytes lie in the row: in the fixed
        area, or, as the flat tables keep their keys, as a variable-length value."""
        if col[self.L.c_flags] & 1:
            return self.L.row_ncols + self.g.u16(col, self.L.c_fixoff)
        start, end = self.var_span(row, col)
        if end - start != 4:
            sys.exit("make_attachment_bench: a key column does not hold 4 bytes")
        return start

    def var_span(self, row, col):
        """Start and end of a variable-length value of a Jet 4 row."""
        u16 = self.g.u16
        n = len(row)
        ncols = u16(row, 0)
        mask = (ncols + 7) // 8
        k = u16(col, self.L.c_var)
        at = lambda i: u16(row, n - mask - 4 - 2 * i)
        return at(k), at(k + 1)

    def grow(self, table, source, extra, patch):
        """The file with `extra` copies of the row `source` appended to `table`, each given to
        patch(row, i) (a bytearray, changed in place, same length) first."""
        g, L, db = self.g, self.L, self.db
        P = L.page
        tpg = db.find_table(table)
        td = db.tdef(tpg)
        old_pages = db.table_pages(tpg, td)
        first = db.npages
        plan = list(g.plan_pages(L, [len(source)], extra))
        map_row_page = first + len(plan)
        all_pages = old_pages + list(range(first, map_row_page))
        nmaps = max(all_pages) // L.map_bits + 1
        used_maps = sorted({p // L.map_bits for p in all_pages})
        map_page_of = {j: map_row_page + 1 + i for i, j in enumerate(used_maps)}
        map_row = bytearray(max(1 + 4 * nmaps, len(db.row(g.u32(td, L.td_map)))))
        map_row[0] = 1
        for j, bp in map_page_of.items():
            struct.pack_into("<I", map_row, 1 + 4 * j, bp)
        bitmaps = {j: bytearray(P) for j in used_maps}
        for bm in bitmaps.values():
            bm[0], bm[1] = 5, 1
        for p in all_pages:
            bm = bitmaps[p // L.map_bits]
            bm[4 + (p % L.map_bits) // 8] |= 1 << (p % 8)

        head = bytearray(db.data)
        t = tpg * P
        struct.pack_into("<I", head, t + L.td_rows, g.u32(td, L.td_rows) + extra)
        struct.pack_into("<I", head, t + L.td_map, map_row_page << 8)
        pages = [head]
        for i, n in plan:
            page = g.build_page(L, tpg, [source] * n)
            for j in range(n):
                at = g.u16(page, L.dp_offsets + 2 * j) & g.OFFSET_MASK
                row = bytearray(page[at:at + len(source)])
                patch(row, i + j)
                page[at:at + len(source)] = row
            pages.append(page)
        pages.append(g.build_page(L, 0, [bytes(map_row)]))
        pages.extend(bitmaps[j] for j in used_maps)
        return b"".join(pages)

    def row_where(self, table, column, wanted):
        """The first live row of `table` whose text `column` is `wanted`, and the columns."""
        db = self.db
        tpg = db.find_table(table)
        td = db.tdef(tpg)
        cols = db.columns(td)
        for row in db.live_rows(tpg, td):
            value = db.var(row, cols[column])
            if value is not None and db.text(value) == wanted:
                return bytes(row), cols
        sys.exit("make_attachment_bench: no row %s = %r in %s" % (column, wanted, table))


def flat_table_of(grower, column):
    for name in grower.db.tables():
        if name.startswith("f_") and name.endswith("_" + column):
            return name
    sys.exit("make_attachment_bench: no flat table of %r" % column)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("seed")
    ap.add_argument("n", type=int)
    ap.add_argument("out")
    ap.add_argument("--grow", default=os.environ.get("GROW_MDB", DEFAULT_GROW))
    a = ap.parse_args()
    g = load_grow(a.grow)
    with open(a.seed, "rb") as f:
        data = f.read()
    first_key = 5

    # Table1: copies of row1, each with its id and its attachment key.
    grower = Grower(g, data)
    row, cols = grower.row_where("Table1", "id", "row1")
    id_start, id_end = grower.var_span(row, cols["id"])
    # The id as stored: UTF-16LE, or compressed (FFh FEh, then one byte a character).
    if row[id_start:id_start + 2] == b"\xff\xfe" and id_end - id_start == 6:
        encode, id_start = (lambda text: text.encode("ascii")), id_start + 2
    elif id_end - id_start == 8:
        encode = lambda text: text.encode("utf-16-le")
    else:
        sys.exit("make_attachment_bench: row1's id is not a text of 4 characters")
    key_at = grower.long_offset(row, cols["attach-data"])

    def owner(r, i):
        r[id_start:id_end] = encode(id_code(i))
        struct.pack_into("<i", r, key_at, first_key + i)

    data = grower.grow("Table1", row, a.n, owner)

    # The flat table: copies of its first attachment, one for each appended row.
    grower = Grower(g, data)
    flat = flat_table_of(grower, "attach-data")
    row, cols = grower.row_where(flat, "FileName", "test_data.txt")
    owner_at = grower.long_offset(row, cols["_attach-data"])
    counter_at = grower.long_offset(row, cols["Table1_attach-data"])

    def attachment(r, i):
        struct.pack_into("<i", r, owner_at, first_key + i)
        struct.pack_into("<i", r, counter_at, 4 + i)

    data = grower.grow(flat, row, a.n, attachment)
    with open(a.out, "wb") as f:
        f.write(data)
    print("%s: Table1 with %d more rows, each with one attachment; %d bytes" % (a.out, a.n, len(data)))


if __name__ == "__main__":
    main()
