#include "export/RowPipe.h"

#include <exception>
#include <system_error>

#include "export/ExportWriter.h"

namespace {

// A value whose text or bytes took more room than this gives it back before its row is filled
// again, so that the reused blocks do not keep the room of the largest memos and objects.
constexpr size_t kKeptRoom = size_t{64} << 10;

void GiveBackLargeRoom(DataValue& value)
{
    if (value.text.capacity() * sizeof(char16_t) > kKeptRoom)
        std::u16string().swap(value.text);
    if (value.bytes.capacity() > kKeptRoom)
        std::vector<uint8_t>().swap(value.bytes);
}

}  // namespace

CRowPipe::CRowPipe(IExportWriter& writer, size_t columns)
    : m_writer(writer), m_nColumns(columns), m_bDigests(writer.DigestsRows())
{
    m_pFilling = &m_blocks[0];
    m_free = {&m_blocks[1], &m_blocks[2]};
}

CRowPipe::~CRowPipe()
{
    Stop(true);
}

std::vector<DataValue>& CRowPipe::NextRow()
{
    Block& block = *m_pFilling;
    if (block.rows.size() <= block.count)
        block.rows.emplace_back(m_nColumns);
    // The room of a large value of the row that was written here before goes back now, on
    // the walking thread, which is about to fill the row anyway.
    std::vector<DataValue>& row = block.rows[block.count];
    for (DataValue& value : row)
        GiveBackLargeRoom(value);
    return row;
}

bool CRowPipe::WriteBlock(Block& block)
{
    bool ok = true;
    try {
        ok = m_bDigests ? m_writer.WriteDigestedRows(block.rows, block.digests, block.count)
                        : m_writer.WriteRows(block.rows, block.count);
    } catch (const std::exception&) {
        ok = false;
    }
    block.count = 0;
    block.bytes = 0;
    return ok;
}

bool CRowPipe::Push()
{
    Block& block = *m_pFilling;
    for (const DataValue& value : block.rows[block.count])
        block.bytes += value.text.size() * sizeof(char16_t) + value.bytes.size();
    if (m_bDigests) {
        if (block.digests.size() <= block.count)
            block.digests.resize(block.count + 1);
        std::string& digest = block.digests[block.count];
        if (digest.capacity() > kKeptRoom)
            std::string().swap(digest);
        try {
            m_writer.DigestRow(block.rows[block.count], digest);
        } catch (const std::exception&) {
            digest.clear();  // the writer then takes the row from its values alone
        }
        block.bytes += digest.size();
    }
    ++block.count;
    if (block.count < kBlockRows && block.bytes < kBlockBytes)
        return !m_bFailed.load();

    if (!m_thread.joinable() && !m_bOneThread) {
        try {
            m_thread = std::thread(&CRowPipe::Run, this);
        } catch (const std::system_error&) {
            m_bOneThread = true;
        }
    }
    if (m_bOneThread) {
        if (!m_bFailed.load() && !WriteBlock(block))
            m_bFailed.store(true);
        block.count = 0;
        block.bytes = 0;
        return !m_bFailed.load();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_full.push_back(m_pFilling);
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_free.empty(); });
    m_pFilling = m_free.front();
    m_free.pop_front();
    m_pFilling->count = 0;
    m_pFilling->bytes = 0;
    return !m_bFailed.load();
}

void CRowPipe::Run()
{
    for (;;) {
        Block* block = nullptr;
        bool write = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_full.empty() || m_bEnd; });
            if (m_full.empty())
                return;
            block = m_full.front();
            m_full.pop_front();
            write = !m_bDiscard && !m_bFailed.load();
        }
        if (write && !WriteBlock(*block))
            m_bFailed.store(true);
        block->count = 0;
        block->bytes = 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(block);
        m_changed.notify_all();
    }
}

bool CRowPipe::Finish(bool discard)
{
    if (!m_thread.joinable()) {
        if (!discard && !m_bFailed.load() && !WriteBlock(*m_pFilling))
            m_bFailed.store(true);
        m_pFilling->count = 0;
        m_pFilling->bytes = 0;
        return !m_bFailed.load();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!discard && m_pFilling->count > 0) {
            m_full.push_back(m_pFilling);
            m_pFilling = nullptr;
        }
    }
    Stop(discard);
    if (m_pFilling == nullptr) {
        // Every block is back in the free list once the thread has ended.
        m_pFilling = m_free.front();
        m_free.pop_front();
    }
    m_pFilling->count = 0;
    m_pFilling->bytes = 0;
    return !m_bFailed.load();
}

void CRowPipe::Stop(bool discard)
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnd = true;
        m_bDiscard = m_bDiscard || discard;
        m_changed.notify_all();
    }
    m_thread.join();
}
