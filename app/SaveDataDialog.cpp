/*
 * Builds a modal dialog that gathers an export request. It takes a format from kSaveFormatChoices,
 * then either a file or folder path, or, for the server format, a connection URI, password, schema
 * and replace flag, plus whether deleted records go along. UpdateFields runs after the dialog is
 * built, after each change of format, path or URI, and when a test starts and ends. It enables
 * only the fields of the chosen kind of target and allows OK only when there is a non-blank path
 * or a URI that parses. OnOk stores the URI without its password before accepting, and the caller
 * then reads Request().
 */
#include "app/SaveDataDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QVBoxLayout>

#include "app/AppServices.h"
#include "export/PostgresLoad.h"
#include "export/PostgresUri.h"
#include "export/SaveCommand.h"

namespace {

// The last connection URI of a save into a server, without its password.
const QString kPostgresConnectionKey = QStringLiteral("PostgresConnection");

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

// The bounds check comes first because currentIndex() is -1 when no item is current, and an index
// past the table must not be read.
bool IsServer(int format)
{
    return format >= 0 && static_cast<size_t>(format) < kSaveFormatChoices.size() &&
           kSaveFormatChoices[static_cast<size_t>(format)].format == ExportFormat::PostgresServer;
}

// The path is converted with the platform's file-name encoding rather than UTF-8, so the default
// built from it names the same file on disk; the result is converted back the same way.
QString DefaultPath(const QString& databasePath, int format)
{
    const std::string path = DefaultSavePath(QFile::encodeName(databasePath).toStdString(), static_cast<size_t>(format));
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

CSaveDataDialog::CSaveDataDialog(const QString& databasePath, bool includeDeleted, QWidget* parent)
    : QDialog(parent), m_strDatabasePath(databasePath)
{
    setObjectName(QStringLiteral("saveDataDialog"));
    setWindowTitle(QStringLiteral("Save Recovered Data"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);

    grid->addWidget(new QLabel(QStringLiteral("Format:"), this), 0, 0);
    m_pFormat = new QComboBox(this);
    m_pFormat->setObjectName(QStringLiteral("formatList"));
    for (const SaveFormatChoice& choice : kSaveFormatChoices)
        m_pFormat->addItem(QString::fromStdU16String(choice.label));
    grid->addWidget(m_pFormat, 0, 1);

    grid->addWidget(new QLabel(QStringLiteral("Save to:"), this), 1, 0);
    auto* pathRow = new QHBoxLayout;
    // The path starts at format 0's default, which matches m_nFormat's starting value, so
    // OnFormatChanged can recognize the path as untouched.
    m_pPath = new QLineEdit(DefaultPath(databasePath, 0), this);
    m_pPath->setObjectName(QStringLiteral("savePathEdit"));
    m_pPath->setMinimumWidth(380);
    m_pBrowse = new QPushButton(QStringLiteral("..."), this);
    m_pBrowse->setObjectName(QStringLiteral("saveBrowseButton"));
    m_pBrowse->setAutoDefault(false);
    m_pBrowse->setFixedWidth(30);
    pathRow->addWidget(m_pPath, 1);
    pathRow->addWidget(m_pBrowse);
    grid->addLayout(pathRow, 1, 1);

    // The server target: its fields are used only when it is the chosen format.
    grid->addWidget(new QLabel(QStringLiteral("Connection:"), this), 2, 0);
    auto* connectionRow = new QHBoxLayout;
    // When no connection was stored yet, the stored value is invalid and toString() gives an empty
    // field, leaving the placeholder visible.
    m_pConnection = new QLineEdit(QSettings().value(kPostgresConnectionKey).toString(), this);
    m_pConnection->setObjectName(QStringLiteral("connectionEdit"));
    m_pConnection->setPlaceholderText(QStringLiteral("postgresql://user@host:5432/database"));
    m_pTestConnection = new QPushButton(QStringLiteral("Test connection"), this);
    m_pTestConnection->setObjectName(QStringLiteral("testConnectionButton"));
    m_pTestConnection->setAutoDefault(false);
    connectionRow->addWidget(m_pConnection, 1);
    connectionRow->addWidget(m_pTestConnection);
    grid->addLayout(connectionRow, 2, 1);

    grid->addWidget(new QLabel(QStringLiteral("Password:"), this), 3, 0);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setObjectName(QStringLiteral("passwordEdit"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setPlaceholderText(QStringLiteral("not stored"));
    grid->addWidget(m_pPassword, 3, 1);

    grid->addWidget(new QLabel(QStringLiteral("Schema:"), this), 4, 0);
    m_pSchema = new QLineEdit(this);
    m_pSchema->setObjectName(QStringLiteral("schemaEdit"));
    m_pSchema->setPlaceholderText(QStringLiteral("optional"));
    m_pSchema->setToolTip(QStringLiteral("A new schema that the tables go into; empty: the connection's default schema"));
    grid->addWidget(m_pSchema, 4, 1);

    m_pReplaceTables = new QCheckBox(QStringLiteral("Replace tables that exist"), this);
    m_pReplaceTables->setObjectName(QStringLiteral("replaceTablesCheck"));
    grid->addWidget(m_pReplaceTables, 5, 1);

    m_pIncludeDeleted = new QCheckBox(QStringLiteral("Include deleted records"), this);
    m_pIncludeDeleted->setObjectName(QStringLiteral("includeDeletedCheck"));
    m_pIncludeDeleted->setChecked(includeDeleted);
    grid->addWidget(m_pIncludeDeleted, 6, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("okButton"));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    outer->addLayout(buttons);

    connect(m_pFormat, &QComboBox::currentIndexChanged, this, &CSaveDataDialog::OnFormatChanged);
    connect(m_pPath, &QLineEdit::textChanged, this, &CSaveDataDialog::UpdateFields);
    connect(m_pConnection, &QLineEdit::textChanged, this, &CSaveDataDialog::UpdateFields);
    connect(m_pBrowse, &QPushButton::clicked, this, &CSaveDataDialog::OnBrowse);
    connect(m_pTestConnection, &QPushButton::clicked, this, &CSaveDataDialog::OnTestConnection);
    connect(m_pOk, &QPushButton::clicked, this, &CSaveDataDialog::OnOk);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called once here because the signals above fire only on later changes; without it the
    // enabled states would not match the first format and texts.
    UpdateFields();
}

bool CSaveDataDialog::ServerChosen() const { return IsServer(m_pFormat->currentIndex()); }

// For a file format, the path is encoded for the file system. For the server, the URI goes as
// UTF-8 in the same target argument, and the schema, replace flag and password are added
// afterwards. The password is not trimmed, so its spaces stay part of it.
ExportRequest CSaveDataDialog::Request() const
{
    const size_t format = static_cast<size_t>(m_pFormat->currentIndex());
    if (!ServerChosen())
        return MakeSaveRequest(QFile::encodeName(m_pPath->text().trimmed()).toStdString(), format,
                               m_pIncludeDeleted->isChecked());
    ExportRequest request = MakeSaveRequest(Utf8(m_pConnection->text().trimmed()), format, m_pIncludeDeleted->isChecked());
    request.schemaName = Utf8(m_pSchema->text().trimmed());
    request.force = m_pReplaceTables->isChecked();
    request.password = Utf8(m_pPassword->text());
    return request;
}

void CSaveDataDialog::OnFormatChanged(int index)
{
    // A target still at the previous format's default follows the new format; the server
    // leaves the path as it is, for a file format chosen again.
    if (!IsServer(index)) {
        // Example: with format 0 chosen and the path still at format 0's default, choosing format
        // 2 replaces it with format 2's default, while a typed path differs and stays. Choosing
        // the server leaves m_nFormat at the last file format, so coming back compares against
        // that format's default.
        if (m_pPath->text() == DefaultPath(m_strDatabasePath, m_nFormat))
            m_pPath->setText(DefaultPath(m_strDatabasePath, index));
        m_nFormat = index;
    }
    UpdateFields();
}

void CSaveDataDialog::UpdateFields()
{
    const bool server = ServerChosen();
    const bool uri = IsPostgresUri(Utf8(m_pConnection->text().trimmed()));
    m_pPath->setEnabled(!server);
    m_pBrowse->setEnabled(!server);
    m_pConnection->setEnabled(server);
    // The test needs the server format, a URI that parses and no test in flight, so a second test
    // cannot start while one runs.
    m_pTestConnection->setEnabled(server && uri && !m_bTesting);
    m_pPassword->setEnabled(server);
    m_pSchema->setEnabled(server);
    m_pReplaceTables->setEnabled(server);
    // For a server, only the URI is checked, so the password may stay empty; for a file target, a
    // path of blanks only is refused.
    m_pOk->setEnabled(server ? uri : !m_pPath->text().trimmed().isEmpty());
}

void CSaveDataDialog::OnOk()
{
    // The connection is remembered for the next save, never its password.
    if (ServerChosen())
        QSettings().setValue(kPostgresConnectionKey,
                             QString::fromStdString(PostgresUriWithoutPassword(Utf8(m_pConnection->text().trimmed()))));
    accept();
}

void CSaveDataDialog::OnTestConnection()
{
    // The disabled button already blocks clicks during a test; this check also covers calls that
    // do not come through the button.
    if (m_bTesting)
        return;
    m_bTesting = true;
    UpdateFields();
    // libpq may wait for a distant server: the attempt runs on a thread of its own, and its
    // answer comes back to the dialog if the dialog is still there.
    const QPointer<CSaveDataDialog> dialog(this);
    // URI and password are copied into the lambda when the test starts, so editing the fields
    // during the test does not change what is tried.
    QThread* attempt = QThread::create([dialog, uri = Utf8(m_pConnection->text().trimmed()),
                                        password = Utf8(m_pPassword->text())]() mutable {
        const QString error = QString::fromStdString(CPostgresLoadWriter::TestConnection(uri, password));
        // The thread's copy of the password is overwritten once the attempt has used it; writing
        // through a volatile reference keeps these stores from being optimized away.
        for (char& c : password)
            reinterpret_cast<volatile char&>(c) = 0;
        // With qApp as the context and a queued connection, the inner lambda runs on the
        // application object's thread, the user-interface thread, where the dialog may be touched.
        QMetaObject::invokeMethod(
            qApp,
            [dialog, error] {
                if (dialog)
                    dialog->OnTestConnectionDone(error);
            },
            Qt::QueuedConnection);
    });
    // The thread object deletes itself after its run returns, because no one keeps the pointer.
    connect(attempt, &QThread::finished, attempt, &QObject::deleteLater);
    attempt->start();
}

void CSaveDataDialog::OnTestConnectionDone(const QString& error)
{
    // Clearing the flag before UpdateFields enables the test button again; an empty error string
    // means the connection succeeded.
    m_bTesting = false;
    UpdateFields();
    AppServices::ShowMessage(this, error.isEmpty() ? QStringLiteral("Connection succeeded.")
                                                   : QStringLiteral("Connection failed: ") + error,
                             MsgButtons::Ok, MsgIcon::Information);
}

void CSaveDataDialog::OnBrowse()
{
    const SaveFormatChoice& choice = kSaveFormatChoices.at(static_cast<size_t>(m_pFormat->currentIndex()));
    const QFileInfo current(m_pPath->text().trimmed());
    // Example: with the path /out/db_csv, picking /data gives /data/db_csv. The chosen directory
    // becomes the parent, and the new folder keeps the name it had.
    if (choice.folder) {
        // The folder chooser picks where the new folder goes; the folder keeps its name, so an
        // existing folder that the user picked is never taken over whole.
        const QString parent = QFileDialog::getExistingDirectory(this, QStringLiteral("Save Recovered Data"),
                                                                 current.absolutePath());
        if (!parent.isEmpty())
            m_pPath->setText(QDir(parent).filePath(current.fileName()));
        return;
    }
    // mid(1) drops the suffix's first character, so a suffix such as ".csv" gives "csv" for both
    // the name filter and the default suffix.
    const QString suffix = QString::fromLatin1(choice.suffix).mid(1);
    QFileDialog dialog(this, QStringLiteral("Save Recovered Data"), current.filePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdU16String(choice.label) + QStringLiteral(" (*.") + suffix + QStringLiteral(")"));
    // The default suffix is appended only when the name the user types has no extension of its
    // own.
    dialog.setDefaultSuffix(suffix);
    // The frame core asks before it replaces anything.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog, or an accepted one with no selection, leaves the path as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_pPath->setText(dialog.selectedFiles().constFirst());
}
