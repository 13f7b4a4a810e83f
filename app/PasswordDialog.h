#pragma once
// The password of a file encrypted with one: a line that does not echo what is typed, a
// "Show password" box that shows it, OK and Cancel. The password goes from the line straight
// into a CSecretString; the line is emptied then and when the dialog goes.

#include <QDialog>

#include "reader/SecretString.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CPasswordDialog : public QDialog {
    Q_OBJECT
public:
    CPasswordDialog(const QString& path, QWidget* parent);
    ~CPasswordDialog() override;

    // The typed password as UTF-8; the line is emptied.
    CSecretString TakePassword();

    QLineEdit* PasswordEdit() const { return m_pPassword; }
    QCheckBox* ShowPasswordCheck() const { return m_pShow; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    // Overwrites the line's text before it is cleared, so that its own copy goes too.
    void WipeLine();

    QLineEdit* m_pPassword = nullptr;
    QCheckBox* m_pShow = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
