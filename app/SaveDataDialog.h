#pragma once
// The "Save Recovered Data" dialog: where to save (a file, or for CSV and TSV a folder), the
// format and whether deleted records go along. OK hands back the request; the frame core does
// the rest.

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

    QLineEdit* PathEdit() const { return m_pPath; }
    QComboBox* FormatList() const { return m_pFormat; }
    QCheckBox* IncludeDeletedCheck() const { return m_pIncludeDeleted; }
    QPushButton* BrowseButton() const { return m_pBrowse; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    void OnBrowse();
    void OnFormatChanged(int index);
    void UpdateOk();

    QString m_strDatabasePath;
    int m_nFormat = 0;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QComboBox* m_pFormat = nullptr;
    QCheckBox* m_pIncludeDeleted = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
