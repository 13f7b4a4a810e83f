#pragma once
// The "Save Recovered Data" dialog: where to save (a file, or for CSV and TSV a folder, or a
// PostgreSQL server), the format and whether deleted records go along. For a server it takes
// the connection URI, a password used for this one save only, an optional schema to create
// and whether tables that exist there are replaced; "Test connection" tries the connection
// on a thread of its own and says how it went. The URI is remembered for the next time
// without any password. OK hands back the request; the frame core does the rest.

#include <QDialog>

#include "export/RecoveredDataExport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CSaveDataDialog : public QDialog {
    Q_OBJECT
public:
    // `databasePath`: the scanned file, whose name gives the default target; `includeDeleted`:
    // the check box's first state.
    CSaveDataDialog(const QString& databasePath, bool includeDeleted, QWidget* parent);

    ExportRequest Request() const;
    // Whether the chosen format is a PostgreSQL server.
    bool ServerChosen() const;

    QLineEdit* PathEdit() const { return m_pPath; }
    QComboBox* FormatList() const { return m_pFormat; }
    QCheckBox* IncludeDeletedCheck() const { return m_pIncludeDeleted; }
    QPushButton* BrowseButton() const { return m_pBrowse; }
    QLineEdit* ConnectionEdit() const { return m_pConnection; }
    QPushButton* TestConnectionButton() const { return m_pTestConnection; }
    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QLineEdit* SchemaEdit() const { return m_pSchema; }
    QCheckBox* ReplaceTablesCheck() const { return m_pReplaceTables; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    void OnBrowse();
    void OnFormatChanged(int index);
    void OnOk();
    void OnTestConnection();
    void OnTestConnectionDone(const QString& error);
    void UpdateFields();

    QString m_strDatabasePath;
    int m_nFormat = 0;  // the last file or folder format chosen
    bool m_bTesting = false;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QComboBox* m_pFormat = nullptr;
    QLineEdit* m_pConnection = nullptr;
    QPushButton* m_pTestConnection = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QLineEdit* m_pSchema = nullptr;
    QCheckBox* m_pReplaceTables = nullptr;
    QCheckBox* m_pIncludeDeleted = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
