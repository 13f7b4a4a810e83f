/*
 * Computes sort orders and filter marks over the model's stored lines, in stored order and
 * unfiltered. CStoredLineReader reads each line's cells as UTF-8 through its own clones of the
 * blocks' formatters and caches the last block it located. SortedLines turns each cell into a
 * number, date, yes/no or text key and orders the lines. MatchingLines marks the lines with a cell
 * containing a text. Both functions call a progress listener that can stop them. ShownOrder
 * combines a sort and a filter into the list of lines to show.
 */
#include "app/LineOrder.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/CollationKeys.h"
#include "app/RecordModel.h"
#include "app/SortKeys.h"
#include "catalog/RecordFormatter.h"
#include "catalog/RecordRows.h"
#include "reader/ReaderTypes.h"

namespace {

// Lines between two calls of the progress listener.
constexpr size_t kProgressStep = 8192;

bool GoOn(const OrderProgress& progress, size_t done, size_t total)
{
    // The listener runs only when done is a multiple of 8192, including at 0, so a stop takes
    // effect at the next such line.
    return !progress || done % kProgressStep != 0 || progress(done, total);
}

QStringView ViewOf(std::u16string_view text)
{
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CStoredLineReader::CStoredLineReader(const CRecordModel& model) : m_model(model), m_nLineCount(model.StoredLineCount())
{
    // One formatter of its own for each formatter of the model's blocks.
    for (size_t line = 0; line < m_nLineCount;) {
        // Walks block by block: each step jumps past the rest of the block that holds line. Each
        // distinct formatter is cloned once, keyed by the model's formatter address.
        const auto [block, inner] = model.StoredBlock(line);
        if (block == nullptr)
            break;
        if (const std::shared_ptr<CRecordFormatter>& own = block->Formatter(); own && !m_formatters.count(own.get()))
            m_formatters[own.get()] = own->Clone();
        line += block->LineCount() - inner;
    }
}

CStoredLineReader::~CStoredLineReader() = default;

const CRecordLines& CStoredLineReader::Line(size_t line)
{
    m_line.Clear();
    const auto [block, inner] = m_model.StoredBlock(line);
    if (block == nullptr) {
        m_line.BeginLine();
        return m_line;
    }
    CRecordFormatter* formatter = nullptr;
    if (const auto it = m_formatters.find(block->Formatter().get()); it != m_formatters.end())
        formatter = it->second.get();
    // A placed line needs a formatter to be read. Without a clone, it reads as one blank line
    // instead of through the model's own formatter.
    if (formatter == nullptr && block->Formatter() != nullptr && block->IsPlaced(inner)) {
        m_line.BeginLine();  // the file could not be shared again: the line reads as blank
        return m_line;
    }
    block->AppendLineTexts(inner, m_line, formatter);
    return m_line;
}

CStoredLineReader::Located CStoredLineReader::Locate(size_t line)
{
    // Lines in the block located last are resolved without asking the model again. This suits
    // sequential reading, where consecutive lines mostly share a block.
    if (m_block.rows != nullptr && line >= m_nBlockFirst && line < m_nBlockEnd) {
        Located at = m_block;
        at.inner = line - m_nBlockFirst;
        return at;
    }
    const auto [block, inner] = m_model.StoredBlock(line);
    if (block == nullptr)
        return {};
    m_block.rows = block;
    m_block.formatter = nullptr;
    if (const auto it = m_formatters.find(block->Formatter().get()); it != m_formatters.end())
        m_block.formatter = it->second.get();
    m_nBlockFirst = line - inner;
    m_nBlockEnd = m_nBlockFirst + block->LineCount();
    Located at = m_block;
    at.inner = inner;
    return at;
}

// The returned vector and its views stay valid only until the next Cells or Cell call, because
// both reuse m_cells and m_strCells.
const std::vector<std::string_view>& CStoredLineReader::Cells(size_t line)
{
    m_cells.clear();
    const Located at = Locate(line);
    if (at.rows == nullptr)
        return m_cells;
    int32_t page = 0;
    int slot = 0;
    RowStatus status = RowStatus::Live;
    if (at.rows->PlaceOf(at.inner, page, slot, status)) {
        if (at.formatter != nullptr)
            at.formatter->LineTexts(page, slot, status, m_cells);  // no cells when it cannot be read
        return m_cells;
    }
    // A line that keeps its texts: they are made UTF-8 here.
    const CRecordLines& texts = Line(line);
    m_strCells.clear();
    std::vector<size_t> ends;
    for (int c = 0; c < texts.CellCount(0); ++c) {
        // All cells are concatenated into one buffer and their end offsets are recorded. The views
        // are taken only afterwards, because growing the string could move its storage.
        m_strCells += ViewOf(texts.Cell(0, c)).toUtf8().toStdString();
        ends.push_back(m_strCells.size());
    }
    size_t begin = 0;
    for (const size_t end : ends) {
        m_cells.push_back(std::string_view(m_strCells).substr(begin, end - begin));
        begin = end;
    }
    return m_cells;
}

std::string_view CStoredLineReader::Cell(size_t line, int column)
{
    const Located at = Locate(line);
    if (at.rows == nullptr || column < 0)
        return {};
    int32_t page = 0;
    int slot = 0;
    RowStatus status = RowStatus::Live;
    // A placed line is read through the cloned formatter. Without a clone, the view stays empty.
    if (at.rows->PlaceOf(at.inner, page, slot, status)) {
        std::string_view cell;
        if (at.formatter != nullptr)
            at.formatter->CellText(page, slot, status, static_cast<size_t>(column), cell);
        return cell;
    }
    const CRecordLines& texts = Line(line);
    m_strCells.clear();
    // A column past the line's cells yields an empty string.
    if (column < texts.CellCount(0))
        m_strCells = ViewOf(texts.Cell(0, column)).toUtf8().toStdString();
    return m_strCells;
}

CCellContains::CCellContains(const QString& text) : m_text(text)
{
    // Scanning stops at the first non-ASCII character. After that m_lower is incomplete, but it is
    // used only while m_bAscii holds.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            m_bAscii = false;
            break;
        }
        m_lower += static_cast<char>(Lower(static_cast<unsigned char>(c.unicode())));
    }
}

bool CCellContains::operator()(std::string_view cell) const
{
    if (m_text.isEmpty())
        return true;
    // The byte scan either finds the text or proves the cell is pure ASCII. Only a cell with
    // non-ASCII bytes falls through to QString's Unicode case-insensitive search.
    if (m_bAscii) {
        bool ascii = true;
        if (FindAscii(cell, ascii))
            return true;  // QString finds it too: ASCII letters fold alike both ways
        if (ascii)
            return false;
    }
    return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size())).contains(m_text, Qt::CaseInsensitive);
}

bool CCellContains::FindAscii(std::string_view cell, bool& ascii) const
{
    // One pass: each byte is tried as the start of the text and checked for ASCII, so a cell
    // without the text is read once.
    const auto* bytes = reinterpret_cast<const unsigned char*>(cell.data());
    const size_t size = cell.size();
    const size_t n = m_lower.size();
    // The caller guarantees a non-empty text, so m_lower[0] exists.
    const auto first = static_cast<unsigned char>(m_lower[0]);
    const unsigned char firstUpper = first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 32) : first;
    unsigned char high = 0;
    for (size_t at = 0; at < size; ++at) {
        const unsigned char c = bytes[at];
        // Each byte joins the ASCII check before the length test, so bytes past the last possible
        // start are checked too.
        high |= c;
        if ((c != first && c != firstUpper) || at + n > size)
            continue;
        size_t i = 1;
        while (i < n && Lower(bytes[at + i]) == static_cast<unsigned char>(m_lower[i]))
            ++i;
        if (i == n)
            return true;
    }
    // The flag is set only on a miss. On a hit the function returns before this line, and the
    // caller does not need the flag.
    ascii = high < 0x80;
    return false;
}

SortKind SortKindOf(uint8_t columnType)
{
    if (IsNumberType(columnType))
        return SortKind::Number;
    switch (columnType) {
    case COL_DATETIME:
        return SortKind::Date;
    case COL_BOOLEAN:
        return SortKind::YesNo;
    default:
        return SortKind::Text;
    }
}

std::optional<double> NumberKey(QStringView text)
{
    char digits[64];
    // Texts of 64 or more units, or with any non-ASCII unit, get no key. The rest are copied to a
    // char buffer for std::from_chars.
    if (text.isEmpty() || text.size() >= static_cast<qsizetype>(sizeof(digits)))
        return std::nullopt;
    qsizetype n = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
        digits[n++] = static_cast<char>(c.unicode());
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits, digits + n, value);
    // The whole text must parse. For example, "1e3" gives 1000, while "12 " and "+3" give no key,
    // since from_chars accepts neither trailing text nor a leading plus. "nan" does parse, and
    // SortedLines treats the result as no number.
    if (error != std::errc() || end != digits + n)
        return std::nullopt;
    return value;
}

std::optional<double> NumberKey(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

namespace {

// The date key of a text given as its code units (UTF-16 or UTF-8: only ASCII units count).
template <typename Unit>
std::optional<double> DateKeyOf(const Unit* units, size_t count)
{
    // Month, day, year, then hours, minutes and seconds when a time follows.
    int parts[6] = {0, 0, 0, 0, 0, 0};
    int n = 0;
    bool inNumber = false;
    for (size_t i = 0; i < count; ++i) {
        const auto c = static_cast<uint32_t>(units[i]);
        if (c >= '0' && c <= '9') {
            if (!inNumber) {
                // A seventh digit group makes the text keyless.
                if (n == 6)
                    return std::nullopt;
                ++n;
                inNumber = true;
            }
            int& part = parts[n - 1];
            // Parts are capped before the next digit is added, so a long digit run cannot overflow
            // int.
            if (part > 100000)
                return std::nullopt;
            part = part * 10 + static_cast<int>(c - '0');
        } else {
            inNumber = false;
            // Only '/', ':', space and '-' may separate groups. Any other unit, including a
            // non-ASCII one, makes the text keyless.
            if (c != '/' && c != ':' && c != ' ' && c != '-')
                return std::nullopt;
        }
    }
    if (n != 3 && n != 6)
        return std::nullopt;
    // The parts are packed as year, month, day, hours, minutes and seconds, two decimal places
    // each below the year. For example, "1/2/3" gives date (3*100+1)*100+2 = 30102, and with no
    // time the key is 30102000000.
    const double date = (static_cast<double>(parts[2]) * 100 + parts[0]) * 100 + parts[1];
    return ((date * 100 + parts[3]) * 100 + parts[4]) * 100 + parts[5];
}

}  // namespace

std::optional<double> DateKey(QStringView text)
{
    return DateKeyOf(text.utf16(), static_cast<size_t>(text.size()));
}

std::optional<double> DateKey(std::string_view text)
{
    return DateKeyOf(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::optional<std::vector<uint32_t>> SortedLines(CStoredLineReader& reader, int column, SortKind kind, bool descending,
                                                 const OrderProgress& progress)
{
    const size_t total = reader.LineCount();
    // Lines with a key, sorted by it; lines whose cell is blank or has no key of the column's
    // kind follow them (blank ones last), each group in stored order.
    std::vector<uint32_t> unkeyed;
    std::vector<uint32_t> blank;
    // Only the key store for the column's kind is sized for every line. The other is created
    // empty.
    CNumberKeys numbers(kind == SortKind::Text ? 0 : total);
    CTextKeys texts(kind == SortKind::Text ? total : 0);
    for (size_t line = 0; line < total; ++line) {
        if (!GoOn(progress, line, total))
            return std::nullopt;
        const std::string_view cell = reader.Cell(line, column);
        const auto at = static_cast<uint32_t>(line);
        if (cell.empty()) {
            blank.push_back(at);
            continue;
        }
        std::optional<double> key;
        switch (kind) {
        case SortKind::Number: key = NumberKey(cell); break;
        case SortKind::Date: key = DateKey(cell); break;
        case SortKind::YesNo:
            // Yes is stored as -1 and No as 0, so Yes comes first, as the values order.
            if (cell == "True" || cell == "Yes")
                key = -1;
            else if (cell == "False" || cell == "No")
                key = 0;
            break;
        // Text cells go straight to the text keys, so with the Text kind only blank cells are left
        // unkeyed.
        case SortKind::Text:
            texts.Add(at, cell);
            continue;
        }
        // A NaN orders against nothing: it counts as no number.
        if (!key || std::isnan(*key)) {
            unkeyed.push_back(at);
            continue;
        }
        numbers.Add(at, *key);
    }
    // A final listener call at total/total reports completion and gives one last chance to stop.
    if (progress && !progress(total, total))
        return std::nullopt;

    std::vector<uint32_t> order;
    if (kind == SortKind::Text) {
        // The C locale collates by code point, case and all: English collation stands in for it.
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator collator{locale};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        collator.setNumericMode(true);
        CCollationKeys keys(locale);
        order = texts.Sorted(collator, &keys, descending);
    } else {
        order = numbers.Sorted(descending);
    }
    // Descending reverses only the keyed lines. Unkeyed and blank lines always follow them, in
    // stored order.
    order.reserve(order.size() + unkeyed.size() + blank.size());
    order.insert(order.end(), unkeyed.begin(), unkeyed.end());
    order.insert(order.end(), blank.begin(), blank.end());
    return order;
}

std::optional<std::vector<bool>> MatchingLines(CStoredLineReader& reader, const QString& text, int column,
                                               const OrderProgress& progress)
{
    const size_t total = reader.LineCount();
    std::vector<bool> matches(total, false);
    const CCellContains contains(text);
    for (size_t line = 0; line < total; ++line) {
        if (!GoOn(progress, line, total))
            return std::nullopt;
        const std::vector<std::string_view>& cells = reader.Cells(line);
        // With a column, a line that has fewer cells than the column does not match.
        if (column >= 0) {
            matches[line] = static_cast<size_t>(column) < cells.size() && contains(cells[static_cast<size_t>(column)]);
            continue;
        }
        // The loop stops at the first matching cell of the line.
        for (size_t c = 0; c < cells.size() && !matches[line]; ++c)
            matches[line] = contains(cells[c]);
    }
    if (progress && !progress(total, total))
        return std::nullopt;
    return matches;
}

std::vector<uint32_t> ShownOrder(size_t lineCount, const std::vector<uint32_t>& sorted, const std::vector<bool>& matches)
{
    std::vector<uint32_t> order;
    const size_t count = sorted.empty() ? lineCount : sorted.size();
    order.reserve(matches.empty() ? count : static_cast<size_t>(std::count(matches.begin(), matches.end(), true)));
    for (size_t i = 0; i < count; ++i) {
        const uint32_t line = sorted.empty() ? static_cast<uint32_t>(i) : sorted[i];
        if (matches.empty() || (line < matches.size() && matches[line]))
            order.push_back(line);
    }
    return order;
}
