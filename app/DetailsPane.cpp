/*
 * Shows one grid cell in full on a stack of four pages (text, picture, files, values), the page
 * chosen by the content's kind in ShowContent. ReadCell shows a value that fits in a page at once;
 * a larger one is read on a QThread of its own, and its result is queued back to FinishJob on the
 * pane's thread. A Job ties each read to the pane: CancelJob raises its cancel flag and forgets
 * it, so a late result is dropped. Threads stay listed in m_threads until they finish, and the
 * destructor waits for any left. Both save buttons work on Files(), through a test hook or a file
 * dialog, and end in WriteFile.
 */
#include "app/DetailsPane.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppServices.h"
#include "app/StatusInfo.h"
#include "export/DelimitedWriter.h"
#include "export/StoredFiles.h"

// A picture scaled to fit the place it has, never above its own size.
class CPictureView : public QLabel {
public:
    explicit CPictureView(QWidget* parent) : QLabel(parent)
    {
        setAlignment(Qt::AlignCenter);
        setMinimumSize(32, 32);
        // Ignored size policy keeps the pixmap's size out of the layout, so the label can shrink
        // below the picture it shows and Rescale can fit the picture to it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    // Takes the full-size image and shows it at once; a null image clears the label.
    void SetImage(QImage image)
    {
        m_image = std::move(image);
        Rescale();
    }
    const QImage& Image() const { return m_image; }

protected:
    // Every resize rescales from the stored full-size m_image, never from the shown pixmap, so
    // shrinking and growing again loses no detail.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Rescale();
    }

private:
    void Rescale()
    {
        if (m_image.isNull()) {
            clear();
            return;
        }
        // An 800×600 image in a 400×400 label is scaled to 400×300; a 200×100 image in the same
        // label is shown unscaled, as it already fits.
        QImage shown = m_image;
        if (m_image.width() > width() || m_image.height() > height())
            shown = m_image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        setPixmap(QPixmap::fromImage(shown));
    }
    QImage m_image;
};

// Shared between the pane and the reading thread: the thread reads `cancel` during the read, and
// title, stem and `then` wait here until the content is shown.
struct CDetailsPane::Job {
    std::atomic<bool> cancel{false};
    QString title;
    QString stem;
    std::function<void()> then;
};

namespace {

QString FromU16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The count is formatted by CStatusInfo::Count, the same way as the pane's other counts.
QString Bytes(size_t n) { return QStringLiteral("%1 bytes").arg(CStatusInfo::Count(n)); }

// What an OLE object is, as the pane names it.
QString ObjectKindText(const OleContent& object)
{
    switch (object.kind) {
    case OleContentKind::Picture: return QStringLiteral("Paint picture");
    case OleContentKind::Package: return QStringLiteral("Package");
    case OleContentKind::Compound: return QStringLiteral("Document");
    case OleContentKind::Signature: return QStringLiteral("File");
    case OleContentKind::Presentation: return QStringLiteral("Picture of the object");
    case OleContentKind::Raw: return QStringLiteral("Object of an unknown kind");
    case OleContentKind::None: break;
    }
    // Reached for OleContentKind::None and for any kind the switch does not list.
    return QStringLiteral("Empty object");
}

// A picture that Qt's image readers read from the bytes (BMP, PNG, JPEG, GIF); null otherwise.
QImage PictureOf(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return {};
    // fromData takes an int length, so the size is clamped to INT32_MAX before the cast; the
    // reader picks the format from the bytes themselves.
    return QImage::fromData(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX)));
}

QString PictureSize(const QImage& image)
{
    // For example "640 × 480 pixels"; a null image gives an empty string.
    return image.isNull() ? QString() : QStringLiteral("%1 \u00D7 %2 pixels").arg(image.width()).arg(image.height());
}

}  // namespace

CDetailsPane::CDetailsPane(QWidget* parent) : QDockWidget(QStringLiteral("Details"), parent)
{
    setObjectName(QStringLiteral("detailsPane"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetClosable);

    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pTitle = new QLabel(holder);
    m_pTitle->setObjectName(QStringLiteral("detailsTitle"));
    m_pTitle->setTextFormat(Qt::PlainText);
    m_pTitle->setWordWrap(true);
    layout->addWidget(m_pTitle);
    m_pInfo = new QLabel(holder);
    m_pInfo->setObjectName(QStringLiteral("detailsInfo"));
    m_pInfo->setTextFormat(Qt::PlainText);
    m_pInfo->setWordWrap(true);
    m_pInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_pInfo);
    m_pBusy = new QProgressBar(holder);
    // A range of 0 to 0 makes the bar an indeterminate busy indicator, shown only while a read
    // runs off this thread.
    m_pBusy->setRange(0, 0);
    m_pBusy->setTextVisible(false);
    m_pBusy->setMaximumHeight(12);
    m_pBusy->hide();
    layout->addWidget(m_pBusy);

    m_pStack = new QStackedWidget(holder);
    m_pText = new QPlainTextEdit(m_pStack);
    m_pText->setObjectName(QStringLiteral("detailsText"));
    m_pText->setReadOnly(true);
    m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pStack->addWidget(m_pText);

    m_pPicturePage = new QWidget(m_pStack);
    auto* pictureLayout = new QVBoxLayout(m_pPicturePage);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_pPicture = new CPictureView(m_pPicturePage);
    m_pPicture->setObjectName(QStringLiteral("detailsPicture"));
    pictureLayout->addWidget(m_pPicture);
    m_pStack->addWidget(m_pPicturePage);

    m_pFilesPage = new QWidget(m_pStack);
    auto* filesLayout = new QVBoxLayout(m_pFilesPage);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, m_pFilesPage);
    m_pFiles = new QListWidget(split);
    m_pFiles->setObjectName(QStringLiteral("detailsFiles"));
    m_pFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* preview = new QWidget(split);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_pFileInfo = new QLabel(preview);
    m_pFileInfo->setTextFormat(Qt::PlainText);
    m_pFileInfo->setWordWrap(true);
    previewLayout->addWidget(m_pFileInfo);
    m_pFilePicture = new CPictureView(preview);
    previewLayout->addWidget(m_pFilePicture, 1);
    filesLayout->addWidget(split);
    m_pStack->addWidget(m_pFilesPage);
    // The preview follows the list's current row; clearing or filling the list also fires this
    // signal.
    connect(m_pFiles, &QListWidget::currentRowChanged, this, &CDetailsPane::OnFileChosen);

    m_pValues = new QTreeWidget(m_pStack);
    m_pValues->setObjectName(QStringLiteral("detailsValues"));
    m_pValues->setRootIsDecorated(false);
    m_pValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pStack->addWidget(m_pValues);
    layout->addWidget(m_pStack, 1);

    auto* buttons = new QHBoxLayout();
    m_pSaveAs = new QPushButton(QStringLiteral("Save As..."), holder);
    m_pSaveAs->setObjectName(QStringLiteral("detailsSaveAs"));
    m_pSaveAll = new QPushButton(QStringLiteral("Save All..."), holder);
    m_pSaveAll->setObjectName(QStringLiteral("detailsSaveAll"));
    buttons->addWidget(m_pSaveAs);
    buttons->addWidget(m_pSaveAll);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_pSaveAs, &QPushButton::clicked, this, &CDetailsPane::SaveCurrent);
    connect(m_pSaveAll, &QPushButton::clicked, this, &CDetailsPane::SaveAll);
    setWidget(holder);
    // Comes last because ShowNote, through CancelJob and UpdateButtons, uses the busy bar, the
    // stack and the buttons built above.
    ShowNote(QStringLiteral("Choose a cell of the grid."));
}

CDetailsPane::~CDetailsPane()
{
    CancelJob();
    // The reads end soon once cancelled; one whose end this pane no longer hears of is
    // deleted here.
    for (QThread* thread : m_threads) {
        thread->wait();
        delete thread;
    }
}

// A function-local static: one hook shared by every pane, empty by default, in which case the
// dialog is used.
std::function<QString(const QString&)>& CDetailsPane::SavePathHook()
{
    static std::function<QString(const QString&)> hook;
    return hook;
}

std::function<QString(const QString&)>& CDetailsPane::SaveFolderHook()
{
    static std::function<QString(const QString&)> hook;
    return hook;
}

// Does not stop the thread: it asks the read to stop early and drops the job, so FinishJob ignores
// whatever result still arrives.
void CDetailsPane::CancelJob()
{
    if (m_pReading != nullptr)
        m_pReading->cancel.store(true);
    m_pReading = nullptr;
    m_pBusy->hide();
}

void CDetailsPane::ReadCell(std::unique_ptr<MdbParent> reader, const CellRequest& request, const QString& title,
                            const QString& stem, std::function<void()> then)
{
    // Any earlier read is given up before the new one starts.
    CancelJob();
    if (!reader) {
        ShowNote(QStringLiteral("The file can no longer be read."));
        return;
    }
    // A value that fits in a page is read here at once; a longer one, or the rows of another
    // table, on a thread of its own.
    if (CellValueSize(*reader, request) <= reader->PageSize()) {
        // On this path `then` runs synchronously, before ReadCell returns.
        ShowContent(ReadCellContent(*reader, request), title, stem);
        if (then)
            then();
        return;
    }
    auto job = std::make_shared<Job>();
    job->title = title;
    job->stem = stem;
    job->then = std::move(then);
    m_pReading = job;
    // Clearing the content leaves Files() empty, so UpdateButtons disables both save buttons while
    // the read runs.
    m_content = {};
    m_strStem = stem;
    m_pTitle->setText(title);
    m_pInfo->setText(QStringLiteral("Reading the cell..."));
    m_pBusy->show();
    m_pText->clear();
    m_pStack->setCurrentWidget(m_pText);
    UpdateButtons();
    // The reader moves into a shared_ptr held by the thread's lambda, so it lives as long as the
    // read needs it, whatever the pane does meanwhile.
    std::shared_ptr<MdbParent> shared(std::move(reader));
    QThread* thread = QThread::create([this, shared, request, job] {
        // The content sits in a shared_ptr so the queued lambda can capture it by copy, while
        // FinishJob still moves the content out.
        auto content = std::make_shared<CellContent>(ReadCellContent(*shared, request, &job->cancel));
        // Queued with the pane as context, so FinishJob runs on the pane's thread. The captured
        // `job` keeps the Job alive until then, so its address cannot be reused by a newer job,
        // and the pointer comparison in FinishJob stays valid.
        QMetaObject::invokeMethod(
            this, [this, job, content] { FinishJob(job.get(), std::move(*content)); }, Qt::QueuedConnection);
    });
    m_threads.push_back(thread);
    // With the pane as context this runs on the pane's thread once the thread ends: the thread
    // leaves the list the destructor waits on and is deleted later.
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.erase(std::remove(m_threads.begin(), m_threads.end(), thread), m_threads.end());
        thread->deleteLater();
    });
    thread->start();
}

void CDetailsPane::FinishJob(Job* job, CellContent content)
{
    // A read that another cell replaced meanwhile is dropped.
    if (job != m_pReading.get())
        return;
    // Moving m_pReading out makes Reading() false before the content is shown, and turns the
    // CancelJob inside ShowContent into a mere hiding of the busy bar; `kept` holds title, stem
    // and `then` for the calls below.
    const std::shared_ptr<Job> kept = std::move(m_pReading);
    m_pBusy->hide();
    ShowContent(std::move(content), kept->title, kept->stem);
    if (kept->then)
        kept->then();
}

void CDetailsPane::ShowNote(const QString& note)
{
    // The note also gives up any running read and clears the content, which disables the save
    // buttons.
    CancelJob();
    m_content = {};
    m_pTitle->clear();
    m_pInfo->setText(note);
    m_pText->clear();
    m_pStack->setCurrentWidget(m_pText);
    UpdateButtons();
}

void CDetailsPane::ShowText(const QString& text, const QString& title)
{
    // Wrapped as Text content with an empty stem, so it is shown the way a memo is.
    CellContent content;
    content.kind = CellContentKind::Text;
    content.text = text.toStdU16String();
    ShowContent(std::move(content), title, QString());
}

void CDetailsPane::ShowContent(CellContent content, const QString& title, const QString& stem)
{
    CancelJob();
    m_content = std::move(content);
    m_strStem = stem;
    m_pTitle->setText(title);
    QString info;
    switch (m_content.kind) {
    case CellContentKind::Nothing:
        // A Nothing content with a problem shows that problem instead of the empty-cell note.
        info = m_content.problem.empty() ? QStringLiteral("The cell is empty.")
                                         : QString::fromStdString(m_content.problem);
        m_pText->clear();
        m_pStack->setCurrentWidget(m_pText);
        break;
    case CellContentKind::Text:
        m_pText->setPlainText(FromU16(m_content.text));
        // The count is the size of the UTF-16 string, i.e. code units, so a character outside the
        // Basic Multilingual Plane counts as two.
        info = QStringLiteral("%1 characters").arg(CStatusInfo::Count(m_content.text.size()));
        m_pStack->setCurrentWidget(m_pText);
        break;
    case CellContentKind::Object: {
        const OleContent& object = m_content.object;
        const QImage picture = PictureOf(object.bytes);
        // A Package with file name "a.txt", extension "txt", no class name and 10 bytes that are
        // no picture gives "Package, a.txt, TXT, 10 bytes" (the number as CStatusInfo::Count
        // formats it).
        QStringList parts{ObjectKindText(object)};
        if (!object.className.empty())
            parts << QString::fromStdString(object.className);
        if (!object.fileName.empty())
            parts << FromU16(object.fileName);
        if (!picture.isNull())
            parts << PictureSize(picture);
        parts << QString::fromStdString(object.extension).toUpper() << Bytes(object.bytes.size());
        info = parts.join(QStringLiteral(", "));
        if (!object.problem.empty())
            info += QStringLiteral("\nDamaged: ") + QString::fromStdString(object.problem);
        // Without a picture Qt can read, the same description also fills the text page, as there
        // is nothing else to show.
        if (picture.isNull()) {
            m_pText->setPlainText(info);
            m_pStack->setCurrentWidget(m_pText);
        } else {
            m_pPicture->SetImage(picture);
            m_pStack->setCurrentWidget(m_pPicturePage);
        }
        break;
    }
    case CellContentKind::Files:
        // Clearing fires currentRowChanged(-1), and m_content already holds the new files, so
        // OnFileChosen runs with row -1 and clears the preview.
        m_pFiles->clear();
        for (const CellFile& file : m_content.files)
            m_pFiles->addItem(QStringLiteral("%1 (%2)").arg(FromU16(file.name), Bytes(file.bytes.size())));
        // One file gives "1 file", three give "3 files".
        info = m_content.files.size() == 1 ? QStringLiteral("1 file")
                                           : QStringLiteral("%1 files").arg(CStatusInfo::Count(m_content.files.size()));
        m_pStack->setCurrentWidget(m_pFilesPage);
        // Choosing row 0 previews the first file through the signal; with an empty list no row
        // change would occur, so the preview is cleared directly.
        if (!m_content.files.empty())
            m_pFiles->setCurrentRow(0);
        else
            OnFileChosen();
        break;
    case CellContentKind::Values:
    case CellContentKind::History: {
        m_pValues->clear();
        const bool history = m_content.kind == CellContentKind::History;
        // History has two columns, Date and Text; values have one.
        m_pValues->setColumnCount(history ? 2 : 1);
        m_pValues->setHeaderLabels(history ? QStringList{QStringLiteral("Date"), QStringLiteral("Text")}
                                           : QStringList{QStringLiteral("Value")});
        if (history)
            for (const CellHistoryEntry& entry : m_content.history)
                m_pValues->addTopLevelItem(new QTreeWidgetItem(QStringList{FromU16(entry.date), FromU16(entry.text)}));
        else
            for (const std::u16string& value : m_content.values)
                m_pValues->addTopLevelItem(new QTreeWidgetItem(QStringList{FromU16(value)}));
        const size_t count = history ? m_content.history.size() : m_content.values.size();
        // For example "1 value", "5 values", "1 entry" or "12 entries".
        info = QStringLiteral("%1 %2").arg(CStatusInfo::Count(count),
                                           history ? (count == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
                                                   : (count == 1 ? QStringLiteral("value") : QStringLiteral("values")));
        m_pStack->setCurrentWidget(m_pValues);
        break;
    }
    }
    m_pInfo->setText(info);
    UpdateButtons();
}

void CDetailsPane::OnFileChosen()
{
    const int row = m_pFiles->currentRow();
    // The signal also fires while the list is being cleared, and the content may not be files, so
    // row -1, a row past the files, or another kind only clears the preview.
    if (m_content.kind != CellContentKind::Files || row < 0 || static_cast<size_t>(row) >= m_content.files.size()) {
        m_pFileInfo->clear();
        m_pFilePicture->SetImage({});
        return;
    }
    const CellFile& file = m_content.files[static_cast<size_t>(row)];
    const QImage picture = PictureOf(file.bytes);
    QStringList parts{FromU16(file.name)};
    if (!file.type.empty())
        parts << FromU16(file.type).toUpper();
    if (!picture.isNull())
        parts << PictureSize(picture);
    parts << Bytes(file.bytes.size());
    QString info = parts.join(QStringLiteral(", "));
    if (!file.problem.empty())
        info += QStringLiteral("\nDamaged: ") + QString::fromStdString(file.problem);
    if (picture.isNull())
        info += QStringLiteral("\nNo preview.");
    m_pFileInfo->setText(info);
    m_pFilePicture->SetImage(picture);
}

// Only the picture page and the files page can hold a picture; each other page gives a null image.
QImage CDetailsPane::Picture() const
{
    if (m_pStack->currentWidget() == m_pPicturePage)
        return m_pPicture->Image();
    if (m_pStack->currentWidget() == m_pFilesPage)
        return m_pFilePicture->Image();
    return {};
}

QWidget* CDetailsPane::ShownPage() const { return m_pStack->currentWidget(); }
QWidget* CDetailsPane::TextPage() const { return m_pText; }
QWidget* CDetailsPane::ValuesPage() const { return m_pValues; }

void CDetailsPane::UpdateButtons()
{
    // Files() rebuilds the list through CellSaveFiles on each call; both buttons depend only on
    // whether it is empty.
    const size_t files = Files().size();
    m_pSaveAs->setEnabled(files > 0);
    m_pSaveAll->setEnabled(files > 0);
}

bool CDetailsPane::WriteFile(const QString& path, const std::vector<uint8_t>& bytes, bool ask)
{
    // Only with `ask`, and only when the file exists, is the user asked; any answer but Yes leaves
    // the file alone and returns false.
    if (ask && QFileInfo::exists(path) &&
        AppServices::ShowMessage(this, QStringLiteral("%1 already exists. Do you want to replace it?").arg(path),
                                 MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return false;
    QFile file(path);
    // Truncate replaces the whole file; a short write or a failed flush counts as a failure and is
    // reported with Qt's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.flush()) {
        AppServices::ShowMessage(this, QStringLiteral("%1 could not be saved: %2").arg(path, file.errorString()),
                                 MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    return true;
}

bool CDetailsPane::SaveCurrent()
{
    const std::vector<CellSaveFile> files = Files();
    if (files.empty())
        return false;
    // The first file serves for an object; for a files cell it is replaced below by the chosen
    // one, whose bytes pointer refers into m_content.
    CellSaveFile file = files.front();
    if (m_content.kind == CellContentKind::Files) {
        // The file chosen in the list (the first when none is), which may be one that could not
        // be read at all.
        const int row = std::max(0, m_pFiles->currentRow());
        if (static_cast<size_t>(row) >= m_content.files.size())
            return false;
        const CellFile& chosen = m_content.files[static_cast<size_t>(row)];
        // A file with no bytes but a problem is reported and not saved; a file that is simply
        // empty and has no problem is still saved.
        if (chosen.bytes.empty() && !chosen.problem.empty()) {
            AppServices::ShowMessage(this, QStringLiteral("%1 holds nothing that could be read: %2")
                                               .arg(FromU16(chosen.name), QString::fromStdString(chosen.problem)),
                                     MsgButtons::Ok, MsgIcon::Information);
            return false;
        }
        // A file without a name is offered as "attachment".
        file = {chosen.name.empty() ? u"attachment" : chosen.name, &chosen.bytes};
    }
    // The stored name may hold anything; the suggestion is a plain name in the last folder.
    const QString folder = m_strLastFolder.isEmpty() ? QDir::homePath() : m_strLastFolder;
    const QString suggested = QDir(folder).filePath(FromU16(SafeFileName(file.name)));
    // The question before replacing a file is the pane's own, the same for every way of saving.
    const QString path = SavePathHook() ? SavePathHook()(suggested)
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), suggested,
                                                                       QString(), nullptr,
                                                                       QFileDialog::DontConfirmOverwrite);
    // An empty path means the dialog or hook was cancelled; nothing is saved and the last folder
    // stays as it was.
    if (path.isEmpty())
        return false;
    // The next save starts in the folder of this one.
    m_strLastFolder = QFileInfo(path).absolutePath();
    return WriteFile(path, *file.bytes, true);
}

bool CDetailsPane::SaveAll()
{
    const std::vector<CellSaveFile> files = Files();
    if (files.empty())
        return false;
    const QString start = m_strLastFolder.isEmpty() ? QDir::homePath() : m_strLastFolder;
    const QString folder = SaveFolderHook()
                               ? SaveFolderHook()(start)
                               : QFileDialog::getExistingDirectory(this, QStringLiteral("Save All"), start);
    if (folder.isEmpty())
        return false;
    // The chosen folder is remembered even if the user then declines to replace files.
    m_strLastFolder = folder;
    // Safe names, distinct within the cell; one question for every file that is there already.
    std::vector<std::u16string> taken;
    QStringList paths;
    int existing = 0;
    for (const CellSaveFile& file : files) {
        paths << QDir(folder).filePath(FromU16(UniqueFileName(file.name, taken)));
        existing += QFileInfo::exists(paths.back()) ? 1 : 0;
    }
    // Existing files are counted first, so one question covers every file that would be replaced,
    // and WriteFile is then called without asking.
    if (existing > 0) {
        const QString text =
            existing == 1
                ? QStringLiteral("1 of the files already exists in %1. Do you want to replace it?").arg(folder)
                : QStringLiteral("%1 of the files already exist in %2. Do you want to replace them?")
                      .arg(existing)
                      .arg(folder);
        if (AppServices::ShowMessage(this, text, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
            return false;
    }
    // Writing stops at the first failure, which WriteFile has already reported; files written
    // before it stay written.
    for (size_t i = 0; i < files.size(); ++i)
        if (!WriteFile(paths[static_cast<int>(i)], *files[i].bytes, false))
            return false;
    // Unlike the pane's other counts, this number is not passed through CStatusInfo::Count.
    const QString count = files.size() == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(files.size());
    m_pInfo->setText(QStringLiteral("Saved %1 to %2.").arg(count, folder));
    return true;
}
