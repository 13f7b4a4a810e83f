#pragma once
// The "Structure" tab beside the records: what the scan knows of the table or query chosen in
// the "Folder List". For a table: its columns (name, type, size, the auto-increment mark), its indexes with their
// columns and their primary and unique marks, and the relationships it takes part in. For a
// query: its type and the tables it reads. Everything comes from the scan result; nothing is
// read from the file again.

#include <QTreeWidget>
#include <cstdint>

struct CScanResult;
struct ScannedColumn;

class CStructureView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CStructureView(QWidget* parent = nullptr);

    // The table whose definition lies on `page`; a note when the scan holds none there.
    void ShowTable(const CScanResult& result, int32_t page);
    // The saved query with object id `id`.
    void ShowQuery(const CScanResult& result, int32_t id);
    // Nothing chosen.
    void ShowNothing();
};

// The type of a column as Access names it ("Long Integer", "Text", ...).
QString ColumnTypeName(uint8_t type);
// What a column of `type` holds at most: characters of a text, precision and scale of a
// decimal, bytes of a fixed-size value; empty for long values.
QString ColumnSizeText(uint8_t type, uint16_t textLength, uint8_t precision, uint8_t scale);
// The marks of a column that its definition holds: "Auto-increment" for a Long Integer that
// the database numbers itself; empty for none.
QString ColumnFlagsText(const ScannedColumn& column);
// A query type as Access names it ("Select", "Make Table", ...).
QString QueryTypeName(int32_t type);
