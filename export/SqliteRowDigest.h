#pragma once
// A row bound for SQLite, digested on the thread that reads the file (IExportWriter::DigestRow)
// so that the thread that stores the rows reads one compact block per row: each value as SQLite
// takes it, texts already UTF-8, Currency and Decimal values already in their SQLite form.
//
// The digest is a byte string: a head, one cell per column of the feed, then the UTF-8 texts
// that the cells name by offset. Binary values stay in the row's values; their cells point at
// them (the row is not touched until it has been stored).

#include <cstdint>
#include <string>
#include <vector>

#include "export/ExportSchema.h"
#include "reader/DataValue.h"

struct SqliteDigestHead {
    uint32_t flags = 0;
    uint32_t columns = 0;
};
// The row goes into the table of deleted rows.
constexpr uint32_t kDigestDeleted = 1;
// A value of a Currency or Decimal column kept its text (more digits than a number keeps).
constexpr uint32_t kDigestNumberText = 2;

struct SqliteDigestCell {
    enum class Tag : uint8_t {
        Null,
        Integer,
        Real,
        Text,       // `offset` into the digest, `size` bytes of UTF-8
        Blob,       // `blob`, `size` bytes (a zero-length blob when size is 0)
        FromValue,  // too long for a cell: taken from the row's value
    };
    Tag tag = Tag::Null;
    uint32_t size = 0;
    union {
        int64_t integer = 0;
        double real;
        uint64_t offset;
        const uint8_t* blob;
    };
};

// The digest of a row of `table` with `columns` feed columns (values beyond the row's read as
// NULL). Reuses the room of `digest`.
void DigestSqliteRow(const ExportTable& table, const std::vector<bool>& numberColumns,
                     const std::vector<DataValue>& values, size_t columns, std::string& digest);

// The head and cell `column` of a digest made by DigestSqliteRow (false when it holds none).
bool ReadDigestHead(const std::string& digest, SqliteDigestHead& head);
SqliteDigestCell ReadDigestCell(const char* digest, size_t column);
