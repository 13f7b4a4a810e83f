#pragma once
// Hands the rows of one table from the record walk to the writer on a second thread, so that
// reading the file and writing the target go on at the same time on two cores. Rows travel
// in blocks: the walk fills one block while the writer writes another, and a block is handed
// over when it holds kBlockRows rows or kBlockBytes bytes of texts and binary values, so a
// table of large memos or OLE objects is never held whole. A table whose rows fit in one
// block is written on the caller's thread, without a second thread.
//
// The values of a block are reused from block to block (their text and byte blocks keep
// their room), so a walk makes no heap block per cell once the blocks are warm.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reader/DataValue.h"

class IExportWriter;

class CRowPipe {
public:
    static constexpr size_t kBlockRows = 1024;
    static constexpr size_t kBlockBytes = size_t{4} << 20;

    // Rows of `columns` values each, for `writer` (which outlives the pipe).
    CRowPipe(IExportWriter& writer, size_t columns);
    ~CRowPipe();  // drops what was not written and ends the second thread
    CRowPipe(const CRowPipe&) = delete;
    CRowPipe& operator=(const CRowPipe&) = delete;

    // The row to fill next; it stays the same row until Push.
    std::vector<DataValue>& NextRow();
    // The row from NextRow is complete. False once the writer has failed.
    bool Push();
    // Writes what is left (or with `discard` drops it) and waits for the writer; false when
    // the writer failed on any row.
    bool Finish(bool discard);

private:
    struct Block {
        std::vector<std::vector<DataValue>> rows;
        std::vector<std::string> digests;  // per row, when the writer digests rows
        size_t count = 0;
        size_t bytes = 0;
    };

    // Writes the rows of a block; false when the writer failed.
    bool WriteBlock(Block& block);
    void Run();
    void Stop(bool discard);

    IExportWriter& m_writer;
    size_t m_nColumns;
    bool m_bDigests = false;  // the writer digests each row on the walking thread
    Block m_blocks[3];
    Block* m_pFilling = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block*> m_full;  // handed over, in order
    std::deque<Block*> m_free;
    bool m_bEnd = false;      // no more blocks will come
    bool m_bDiscard = false;  // drop the blocks not yet written
    std::atomic<bool> m_bFailed{false};  // the writer failed; rows are no longer written
    bool m_bOneThread = false;           // no second thread could be started: write in place
    std::thread m_thread;
};
