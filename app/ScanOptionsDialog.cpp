/*
 * Builds a modal form with a path field, a browse button, two option lists and two check boxes,
 * and hands their values to the frame core when OK is pressed. The constructor lays out and wires
 * the controls, then ends with RestoreDefaults, which fills both lists so their indices match what
 * OnOk passes on. OnBrowse and OnOk share the last-folder setting through LastFolder and
 * RememberFolderOf. OnOk keeps prompting for a password while the core asks for one, and closes
 * the dialog only when the core's result reports acceptance.
 */
#include "app/ScanOptionsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppImages.h"
#include "app/AppTexts.h"
#include "app/PasswordDialog.h"
#include "catalog/FrameCore.h"
#include "reader/SelectReader.h"
#include "app/WidgetTraits.h"

namespace {

// Tooltip texts for the help buttons; each is converted from UTF-8 when the constructor makes its
// button.
const char* const kModeHelp =
    "Select Standard Mode to get data from MS Access file in case of minor corruption or Select Advanced mode if "
    "standard mode is not showing corrupt data.";
const char* const kVersionHelp =
    "Select \"Auto-Detect\" option if you do not know the version of selected MS Access file,select \"Access 97\" "
    "to treat selected MS Access file as Access 97(JET3) database or select \"Access(2000-2010) to treat selected "
    "MS Access file as Access(2000-2010)(JET4) database. ";
const char* const kSystemTablesHelp = "Select this option to show system tables data during recovery process.";
const char* const kDeletedRecordsHelp = "Select this option to show Deleted records during recovery process.";

}  // namespace

CScanOptionsDialog::CScanOptionsDialog(CFrameCore& core, QWidget* parent) : QDialog(parent), m_core(core)
{
    setObjectName(QStringLiteral("scanOptionsDialog"));
    setWindowTitle(QStringLiteral("Select File Path"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("File settings"), this);
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    // Only column 3 stretches, and the path row spans columns 1 to 3, so extra width widens the
    // path field while the lists and help buttons keep their size.
    grid->setColumnStretch(3, 1);

    grid->addWidget(new QLabel(QStringLiteral("Select file for recovery:"), group), 0, 0);
    auto* pathRow = new QHBoxLayout;
    m_pPath = new QLineEdit(group);
    m_pPath->setObjectName(QStringLiteral("pathEdit"));
    m_pPath->setMinimumWidth(380);
    m_pBrowse = new QPushButton(QStringLiteral("..."), group);
    m_pBrowse->setObjectName(QStringLiteral("browseButton"));
    // Without this the browse button would become the default whenever it had focus, and Enter
    // would open the file chooser instead of pressing OK.
    m_pBrowse->setAutoDefault(false);
    m_pBrowse->setFixedWidth(30);
    pathRow->addWidget(m_pPath, 1);
    pathRow->addWidget(m_pBrowse);
    grid->addLayout(pathRow, 0, 1, 1, 3);

    grid->addWidget(new QLabel(QStringLiteral("Select Recovery Mode:"), group), 1, 0);
    m_pMode = new QComboBox(group);
    m_pMode->setObjectName(QStringLiteral("modeList"));
    m_pMode->setMinimumWidth(160);
    grid->addWidget(m_pMode, 1, 1);
    grid->addWidget(AddHelpButton(QStringLiteral("modeHelp"), QString::fromUtf8(kModeHelp)), 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Select file version:"), group), 2, 0);
    m_pVersion = new QComboBox(group);
    m_pVersion->setObjectName(QStringLiteral("versionList"));
    grid->addWidget(m_pVersion, 2, 1);
    grid->addWidget(AddHelpButton(QStringLiteral("versionHelp"), QString::fromUtf8(kVersionHelp)), 2, 2);

    m_pSystemTables = new QCheckBox(QStringLiteral("Show System Tables"), group);
    m_pSystemTables->setObjectName(QStringLiteral("systemTablesCheck"));
    grid->addWidget(m_pSystemTables, 3, 1);
    grid->addWidget(AddHelpButton(QStringLiteral("systemTablesHelp"), QString::fromUtf8(kSystemTablesHelp)), 3, 2);

    m_pDeletedRecords = new QCheckBox(QStringLiteral("Show Deleted Records"), group);
    m_pDeletedRecords->setObjectName(QStringLiteral("deletedRecordsCheck"));
    grid->addWidget(m_pDeletedRecords, 4, 1);
    grid->addWidget(AddHelpButton(QStringLiteral("deletedRecordsHelp"), QString::fromUtf8(kDeletedRecordsHelp)), 4, 2);

    auto* buttons = new QHBoxLayout;
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("okButton"));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("cancelButton"));
    m_pCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    connect(m_pBrowse, &QPushButton::clicked, this, &CScanOptionsDialog::OnBrowse);
    connect(m_pOk, &QPushButton::clicked, this, &CScanOptionsDialog::OnOk);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Enter is OK (the default button) and Escape is Cancel, as in any dialog.
    PreventContextMenus(this);
    // Done last because it needs the lists and check boxes to exist; it also puts the focus in the
    // path field.
    RestoreDefaults();
}

// The help text exists only as a tooltip and nothing is connected to the button; Qt::TabFocus lets
// it take focus by Tab but not by a click.
QToolButton* CScanOptionsDialog::AddHelpButton(const QString& name, const QString& tooltip)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(AppImages::HelpButtonImage());
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::TabFocus);
    return button;  // clicking it changes nothing
}

// The lists are cleared before they are filled, so calling this again adds no duplicates. The
// order of insertion fixes the indices OnOk sends: mode 0 or 1, version 0, 1 or 2, in the order
// the items are inserted here.
void CScanOptionsDialog::RestoreDefaults()
{
    m_pMode->clear();
    m_pMode->insertItem(0, QStringLiteral("Standard Mode"));
    m_pMode->insertItem(1, QStringLiteral("Advanced Mode"));
    m_pMode->setCurrentIndex(0);
    m_pVersion->clear();
    m_pVersion->insertItem(0, QStringLiteral("Auto Detect"));
    m_pVersion->insertItem(1, QStringLiteral("Access 97"));
    m_pVersion->insertItem(2, QStringLiteral("Access(2000-2010)"));
    m_pVersion->setCurrentIndex(0);
    m_pDeletedRecords->setChecked(true);
    m_pSystemTables->setChecked(false);
    m_pPath->clear();
    m_pPath->setFocus();
}

void CScanOptionsDialog::SetPath(const QString& path) { m_pPath->setText(path); }

// Opens a chooser limited to existing files that match BrowseFilter, starting in the remembered
// folder when LastFolder finds one. On acceptance the first chosen file goes into the path field
// with native separators and its folder is remembered; a cancelled chooser leaves both the field
// and the setting untouched.
void CScanOptionsDialog::OnBrowse()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("browseDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(BrowseFilter());
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QString lastFolder = LastFolder();
    if (!lastFolder.isEmpty())
        dialog.setDirectory(lastFolder);
    PreventContextMenus(&dialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString chosen = dialog.selectedFiles().constFirst();
        m_pPath->setText(QDir::toNativeSeparators(chosen));
        RememberFolderOf(chosen);
    }
}

// An unset setting and a folder that is no longer a directory both give the empty string, which
// OnBrowse treats as no starting folder.
QString CScanOptionsDialog::LastFolder()
{
    const QString folder = QSettings().value(AppText::LastFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

// Stores the file's absolute folder, not the file; if that folder does not exist nothing is
// stored. QSettings() finds its storage through the organisation and application names set at
// start-up.
void CScanOptionsDialog::RememberFolderOf(const QString& path)
{
    const QFileInfo file(path);
    if (file.absoluteDir().exists())
        QSettings().setValue(AppText::LastFolderKey, file.absolutePath());
}

// The core receives the path converted to the local file-name encoding, the mode and version as
// list indices, and the two check states.
void CScanOptionsDialog::OnOk()
{
    const std::string path = QFile::encodeName(m_pPath->text()).toStdString();
    auto result = m_core.AcceptScanOptions(path, m_pMode->currentIndex(), m_pVersion->currentIndex(),
                                           m_pSystemTables->isChecked(), m_pDeletedRecords->isChecked());
    // A file encrypted with a password: asked until the password is right or the user
    // cancels, which leaves everything as it was. The password lives only here, for as long
    // as the keys take to derive.
    while (result == CFrameCore::AcceptResult::PasswordNeeded || result == CFrameCore::AcceptResult::WrongPassword) {
        // The message comes only after a wrong password; the first prompt, for PasswordNeeded,
        // opens without one.
        if (result == CFrameCore::AcceptResult::WrongPassword)
            m_core.Ui().MessageBox(MSG_WRONG_PASSWORD, MsgButtons::Ok, MsgIcon::Information);
        CPasswordDialog dialog(m_pPath->text(), this);
        // Cancelling the prompt returns without accept, so the options dialog stays open with its
        // fields as they were.
        if (dialog.exec() != QDialog::Accepted)
            return;
        const CSecretString password = dialog.TakePassword();
        result = m_core.AcceptScanOptions(path, m_pMode->currentIndex(), m_pVersion->currentIndex(),
                                          m_pSystemTables->isChecked(), m_pDeletedRecords->isChecked(), &password);
    }
    // A result that is neither a password request nor accepted leaves the dialog open. On
    // acceptance, even a typed path becomes the browse folder.
    if (result.Accepted()) {
        RememberFolderOf(m_pPath->text());
        accept();
    }
}
