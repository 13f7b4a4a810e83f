#pragma once
// The details pane: a dock beside the grid that shows the current cell in full. A memo's whole
// text (scrollable, selectable, read-only); an OLE object's picture scaled to fit with its size
// and kind, or a package's file name, size and kind; an attachment cell's files as a list with
// a preview of pictures; a multi-value cell's values; a version history's entries. "Save As..."
// saves the object or the chosen file, "Save All..." every file of the cell into a folder;
// neither replaces a file without a Yes/No question.
//
// A value larger than a page, or one spread over the rows of another table, is read on a
// thread of its own with a reader of its own; its content is handed back to this thread.

#include <QDockWidget>
#include <QImage>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "catalog/CellContent.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QThread;
class QTreeWidget;
class CPictureView;

class CDetailsPane : public QDockWidget {
    Q_OBJECT
public:
    explicit CDetailsPane(QWidget* parent = nullptr);
    ~CDetailsPane() override;

    // Reads the cell that `request` names with `reader` (holding the cell's table) and shows it,
    // under `title`; `stem` names the file of an object without a file name of its own. Values
    // larger than a page are read off this thread; `then` runs once the content is shown.
    void ReadCell(std::unique_ptr<MdbParent> reader, const CellRequest& request, const QString& title,
                  const QString& stem, std::function<void()> then = {});
    // Shows content read elsewhere.
    void ShowContent(CellContent content, const QString& title, const QString& stem);
    // Shows a cell that holds nothing more than the grid shows, or a note.
    void ShowText(const QString& text, const QString& title);
    void ShowNote(const QString& note);
    // True while a cell is read on another thread.
    bool Reading() const { return m_pReading != nullptr; }

    const CellContent& Content() const { return m_content; }
    // The files of the shown cell, as "Save All..." writes them.
    std::vector<CellSaveFile> Files() const { return CellSaveFiles(m_content, m_strStem.toStdU16String()); }
    // "Save As...": the object, or the file chosen in the list (the first when none is).
    bool SaveCurrent();
    // "Save All...": every file of the cell into a chosen folder.
    bool SaveAll();

    // Replace the file dialogs (tests): the suggested path in, the chosen one out (empty: none).
    static std::function<QString(const QString& suggested)>& SavePathHook();
    static std::function<QString(const QString& folder)>& SaveFolderHook();

    // ---- parts, for the tests ----
    QLabel* TitleLabel() const { return m_pTitle; }
    QLabel* InfoLabel() const { return m_pInfo; }
    QPlainTextEdit* TextView() const { return m_pText; }
    QListWidget* FileList() const { return m_pFiles; }
    QTreeWidget* ValueList() const { return m_pValues; }
    QPushButton* SaveAsButton() const { return m_pSaveAs; }
    QPushButton* SaveAllButton() const { return m_pSaveAll; }
    // The picture shown (the object's or the chosen file's); null when none.
    QImage Picture() const;
    // The page of the pane's stack that is shown: the text, the picture, the files, the values.
    QWidget* ShownPage() const;
    QWidget* TextPage() const;
    QWidget* PicturePage() const { return m_pPicturePage; }
    QWidget* FilesPage() const { return m_pFilesPage; }
    QWidget* ValuesPage() const;

private:
    struct Job;
    void OnFileChosen();
    void UpdateButtons();
    // Writes `bytes` to `path`; asks before replacing an existing file. False when not written.
    bool WriteFile(const QString& path, const std::vector<uint8_t>& bytes, bool ask);
    void FinishJob(Job* job, CellContent content);
    void CancelJob();

    QLabel* m_pTitle = nullptr;
    QLabel* m_pInfo = nullptr;
    QProgressBar* m_pBusy = nullptr;
    QStackedWidget* m_pStack = nullptr;
    QPlainTextEdit* m_pText = nullptr;
    QWidget* m_pPicturePage = nullptr;
    CPictureView* m_pPicture = nullptr;
    QWidget* m_pFilesPage = nullptr;
    QListWidget* m_pFiles = nullptr;
    CPictureView* m_pFilePicture = nullptr;
    QLabel* m_pFileInfo = nullptr;
    QTreeWidget* m_pValues = nullptr;
    QPushButton* m_pSaveAs = nullptr;
    QPushButton* m_pSaveAll = nullptr;

    CellContent m_content;
    QString m_strStem;
    QString m_strLastFolder;
    // The read that runs on another thread (null when none), and those that were given up and
    // are still ending; the pane waits for them before it goes away.
    std::shared_ptr<Job> m_pReading;
    std::vector<QThread*> m_threads;
};
