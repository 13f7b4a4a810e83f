#pragma once
// The scan options dialog "Select File Path": the database file, the scan mode, the file
// generation and the two display options. OK hands them to the frame core, which checks the
// path and the exclusive open and selects the reader; the dialog closes only when that
// succeeded. Every showing starts from the defaults; only the browse dialog's folder is kept.

#include <QDialog>

class CFrameCore;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class CScanOptionsDialog : public QDialog {
    Q_OBJECT
public:
    CScanOptionsDialog(CFrameCore& core, QWidget* parent);

    // Puts every control back to its default: empty path, "Standard Mode", "Auto Detect",
    // "Show Deleted Records" checked, "Show System Tables" unchecked.
    void RestoreDefaults();
    void SetPath(const QString& path);

    QLineEdit* PathEdit() const { return m_pPath; }
    QComboBox* ModeList() const { return m_pMode; }
    QComboBox* VersionList() const { return m_pVersion; }
    QCheckBox* SystemTablesCheck() const { return m_pSystemTables; }
    QCheckBox* DeletedRecordsCheck() const { return m_pDeletedRecords; }
    QPushButton* BrowseButton() const { return m_pBrowse; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

    // The folder that the browse button's file dialog opens in: that of the last file chosen or
    // accepted (kept between runs), the empty text when there is none or it is gone.
    static QString LastFolder();

    // The browse button's file dialog (tests look at it while it is open).
    static QString BrowseFilter() { return QStringLiteral("Ms Access Files (*.mdb *.accdb)"); }

private:
    void OnBrowse();
    void OnOk();
    static void RememberFolderOf(const QString& path);
    QToolButton* AddHelpButton(const QString& name, const QString& tooltip);

    CFrameCore& m_core;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QComboBox* m_pMode = nullptr;
    QComboBox* m_pVersion = nullptr;
    QCheckBox* m_pSystemTables = nullptr;
    QCheckBox* m_pDeletedRecords = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
