/*
 * Asks for the password of an encrypted file in a modal dialog that names only the file's name,
 * not its folder. The line masks what is typed until "Show password" is ticked, and OK and Cancel
 * close the dialog through accept and reject. TakePassword moves the text into a CSecretString
 * through a UTF-8 buffer that is cleansed at once, and then blanks the line. The destructor blanks
 * the line again, so a dialog closed without taking the password still empties it.
 */
#include "app/PasswordDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <openssl/crypto.h>

#include "app/WidgetTraits.h"

CPasswordDialog::CPasswordDialog(const QString& path, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(QStringLiteral("Password"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("The file %1 is encrypted with a password. Enter its password:")
                                 .arg(QFileInfo(path).fileName()),
                             this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setObjectName(QStringLiteral("passwordEdit"));
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pPassword->setMinimumWidth(300);
    label->setBuddy(m_pPassword);
    layout->addWidget(m_pPassword);
    m_pShow = new QCheckBox(QStringLiteral("Show password"), this);
    m_pShow->setObjectName(QStringLiteral("showPasswordCheck"));
    layout->addWidget(m_pShow);
    // Ticking the box only switches the echo mode; the text stays as typed.
    connect(m_pShow, &QCheckBox::toggled, this, [this](bool shown) {
        m_pPassword->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = buttons->button(QDialogButtonBox::Ok);
    m_pCancel = buttons->button(QDialogButtonBox::Cancel);
    m_pOk->setObjectName(QStringLiteral("okButton"));
    m_pCancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    PreventContextMenus(this);
}

CPasswordDialog::~CPasswordDialog()
{
    // The body runs before QObject deletes the child widgets, so m_pPassword still points to a
    // live line edit here.
    WipeLine();
}

CSecretString CPasswordDialog::TakePassword()
{
    // The UTF-8 copy is this function's own buffer: wiped at once. What the line edit keeps
    // is Qt's; the line is overwritten and emptied.
    QByteArray utf8 = m_pPassword->text().toUtf8();
    CSecretString password(utf8.constData(), static_cast<size_t>(utf8.size()));
    // Releasing a QByteArray does not zero its memory, so the bytes are overwritten before the
    // buffer goes out of scope.
    OPENSSL_cleanse(utf8.data(), static_cast<size_t>(utf8.size()));
    WipeLine();
    return password;
}

void CPasswordDialog::WipeLine()
{
    // An empty line has nothing to overwrite, and a second call after TakePassword ends here.
    if (m_pPassword == nullptr || m_pPassword->text().isEmpty())
        return;
    // The line keeps the text in a string of its own: overwritten with as many blanks first.
    m_pPassword->setText(QString(m_pPassword->text().size(), QChar(u' ')));
    m_pPassword->clear();
}
