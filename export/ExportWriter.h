#pragma once
// One target of a save (SQLite database, SQL script, CSV or TSV folder). The driver hands it
// the schema, then each table's rows, then asks it to finish; it writes to the temporary path
// it was given and never to the final one. Failures are results: false, with the reason in
// Error().

#include <functional>
#include <string>
#include <vector>

#include "reader/DataValue.h"
#include "export/ExportSchema.h"

class IExportWriter {
public:
    virtual ~IExportWriter() = default;
    virtual bool Begin(const ExportSchema& schema) = 0;
    virtual bool BeginTable(size_t table) = 0;
    // One row: one value per column of the table, the status column included.
    virtual bool WriteRow(const std::vector<DataValue>& values) = 0;
    // The first `count` of `rows`, in order, as WriteRow takes them one by one; a target that
    // stores a block of rows faster at once does so.
    virtual bool WriteRows(const std::vector<std::vector<DataValue>>& rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (!WriteRow(rows[i]))
                return false;
        return true;
    }

    // Rows handed over between two threads (CRowPipe): a target that answers true to
    // DigestsRows does part of its work on a row on the thread that reads the file, in row
    // order, as soon as the row is complete (DigestRow, into `digest`, which it may reuse), and
    // then receives each row with its digest in WriteDigestedRows on the other thread. The
    // row's values stay in place until it is written.
    virtual bool DigestsRows() const { return false; }
    virtual void DigestRow(const std::vector<DataValue>& values, std::string& digest)
    {
        (void)values;
        digest.clear();
    }
    virtual bool WriteDigestedRows(const std::vector<std::vector<DataValue>>& rows,
                                   const std::vector<std::string>& digests, size_t count)
    {
        (void)digests;
        return WriteRows(rows, count);
    }
    virtual bool EndTable() = 0;
    // Keys and indexes, foreign keys, queries and relationships; then everything is written
    // out and flushed to the disk.
    virtual bool Finish() = 0;
    const std::string& Error() const { return m_strError; }

    // Receives the log lines of the writer (indexes made non-unique, queries without a view).
    std::function<void(const std::u16string&)> m_log;

protected:
    void Log(const std::u16string& line)
    {
        if (m_log)
            m_log(line);
    }
    bool Fail(const std::string& error)
    {
        if (m_strError.empty())
            m_strError = error;
        return false;
    }
    std::string m_strError;
};
