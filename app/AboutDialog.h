#pragma once
// The About box: the banner, the product title, links to the company's web site and its
// support and sales addresses, the maker's notice and OK. Enter and Escape do not close it; it
// can be dragged by any point of its surface.

#include <QDialog>
#include <QPoint>

class QPushButton;

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent);

    static QString CompanyWebsite() { return QStringLiteral("https://pagelens.example.org"); }
    static QString SupportAddress() { return QStringLiteral("support@pagelens.example.org"); }
    static QString SalesAddress() { return QStringLiteral("sales@pagelens.example.org"); }
    static QString Notice() { return QStringLiteral("Pagelens reads database files and never changes them."); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPushButton* AddLink(const QString& name, const QString& prefix, const QString& address, const QString& tooltip);

    bool m_bDragging = false;
    QPoint m_dragOffset;
};
