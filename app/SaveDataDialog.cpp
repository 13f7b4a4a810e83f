#include "app/SaveDataDialog.h"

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
#include <QPushButton>
#include <QVBoxLayout>

#include "export/SaveCommand.h"

namespace {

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

    m_pIncludeDeleted = new QCheckBox(QStringLiteral("Include deleted records"), this);
    m_pIncludeDeleted->setObjectName(QStringLiteral("includeDeletedCheck"));
    m_pIncludeDeleted->setChecked(includeDeleted);
    grid->addWidget(m_pIncludeDeleted, 2, 1);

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
    connect(m_pPath, &QLineEdit::textChanged, this, &CSaveDataDialog::UpdateOk);
    connect(m_pBrowse, &QPushButton::clicked, this, &CSaveDataDialog::OnBrowse);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateOk();
}

ExportRequest CSaveDataDialog::Request() const
{
    return MakeSaveRequest(QFile::encodeName(m_pPath->text().trimmed()).toStdString(),
                           static_cast<size_t>(m_pFormat->currentIndex()), m_pIncludeDeleted->isChecked());
}

void CSaveDataDialog::OnFormatChanged(int index)
{
    // A target still at the previous format's default follows the new format.
    if (m_pPath->text() == DefaultPath(m_strDatabasePath, m_nFormat))
        m_pPath->setText(DefaultPath(m_strDatabasePath, index));
    m_nFormat = index;
}

void CSaveDataDialog::UpdateOk() { m_pOk->setEnabled(!m_pPath->text().trimmed().isEmpty()); }

void CSaveDataDialog::OnBrowse()
{
    const SaveFormatChoice& choice = kSaveFormatChoices.at(static_cast<size_t>(m_pFormat->currentIndex()));
    const QFileInfo current(m_pPath->text().trimmed());
    if (choice.folder) {
        // The folder chooser picks where the new folder goes; the folder keeps its name, so an
        // existing folder that the user picked is never taken over whole.
        const QString parent = QFileDialog::getExistingDirectory(this, QStringLiteral("Save Recovered Data"),
                                                                 current.absolutePath());
        if (!parent.isEmpty())
            m_pPath->setText(QDir(parent).filePath(current.fileName()));
        return;
    }
    const QString suffix = QString::fromLatin1(choice.suffix).mid(1);
    QFileDialog dialog(this, QStringLiteral("Save Recovered Data"), current.filePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromStdU16String(choice.label) + QStringLiteral(" (*.") + suffix + QStringLiteral(")"));
    dialog.setDefaultSuffix(suffix);
    // The frame core asks before it replaces anything.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_pPath->setText(dialog.selectedFiles().constFirst());
}
