/*
 * Builds a modal About box as one vertical column: banner, product title, three link buttons, a
 * wrapped notice, a disabled rule and an OK button that accepts the dialog. Each link button opens
 * its address through AppServices::OpenUrl, so a URL hook that has been set receives the click.
 * The width is fixed at the banner's 395 pixels, and the height is taken from the layout once
 * every widget is in place. The three mouse handlers share m_bDragging and m_dragOffset: a press
 * records the offset, each move while the left button is held repositions the window, and a
 * release ends the drag.
 */
#include "app/AboutDialog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppImages.h"
#include "app/AppServices.h"
#include "app/AppTexts.h"
#include "app/WidgetTraits.h"

namespace {

// The font is sized in pixels rather than points.
QFont DialogFont()
{
    QFont font(QStringLiteral("Arial"));
    // The style hint lets Qt substitute a sans-serif family where Arial is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(AppText::ProductName);
    // Only the title, system menu and close hints are given, so no minimise or maximise buttons
    // appear.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    // The banner touches the top and side edges, and the bottom margin of 10 keeps the OK button
    // off the frame.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(4);

    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("aboutBanner"));
    // The banner's 395-pixel width matches the fixed width set at the end of the constructor.
    banner->setPixmap(AppImages::AboutBanner(395, 78));
    layout->addWidget(banner);

    auto* title = new QLabel(AppText::ProductName, this);
    title->setObjectName(QStringLiteral("aboutTitle"));
    title->setFont(DialogFont());
    title->setAlignment(Qt::AlignCenter);
    layout->addSpacing(6);
    layout->addWidget(title);

    // The company link has no prefix and opens the address as given; the other two get "mailto:".
    layout->addWidget(AddLink(QStringLiteral("companyLink"), QString(), CompanyWebsite(),
                              QStringLiteral("Company website")), 0, Qt::AlignHCenter);
    layout->addWidget(AddLink(QStringLiteral("supportLink"), QStringLiteral("mailto:"), SupportAddress(),
                              QStringLiteral("Support email address")), 0, Qt::AlignHCenter);
    layout->addWidget(AddLink(QStringLiteral("salesLink"), QStringLiteral("mailto:"), SalesAddress(),
                              QStringLiteral("Sales email address")), 0, Qt::AlignHCenter);

    auto* notice = new QLabel(Notice(), this);
    notice->setObjectName(QStringLiteral("aboutNotice"));
    notice->setFont(DialogFont());
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    layout->addSpacing(6);
    layout->addWidget(notice);
    // The 76 underscores act as a separator. Its Ignored horizontal policy keeps their text width
    // from widening the box past 395, and disabling it greys the line.
    auto* rule = new QLabel(QString(76, QLatin1Char('_')), this);
    rule->setAlignment(Qt::AlignCenter);
    rule->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rule->setEnabled(false);
    layout->addWidget(rule);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setFixedWidth(80);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);

    new CEnterEscapeSwallower(this);
    PreventContextMenus(this);
    // The box is as wide as its banner; the notice wraps inside it.
    setFixedWidth(395);
    // The margins must be set before the height is computed so that the wrap is measured on the
    // narrower line.
    notice->setContentsMargins(12, 0, 12, 0);
    // heightForWidth returns a non-positive value when the layout's height does not depend on
    // width; in that case the size hint's height is used.
    setFixedHeight(heightForWidth(395) > 0 ? heightForWidth(395) : sizeHint().height());
}

QPushButton* CAboutDialog::AddLink(const QString& name, const QString& prefix, const QString& address,
                                   const QString& tooltip)
{
    auto* link = new QPushButton(address, this);
    link->setObjectName(name);
    link->setFlat(true);
    // Without autoDefault, a focused link cannot take Enter away from OK.
    link->setAutoDefault(false);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(tooltip);
    link->setStyleSheet(QStringLiteral("QPushButton { color: #0645ad; text-decoration: underline; border: none; "
                                       "padding: 1px; }"));
    // The property holds the same full address that a click opens, e.g. "mailto:" followed by the
    // support address.
    link->setProperty("url", prefix + address);
    connect(link, &QPushButton::clicked, this,
            [url = prefix + address] { AppServices::OpenUrl(QUrl(url, QUrl::TolerantMode)); });
    return link;
}

// Every point of the surface acts as the caption: a press there starts a drag of the box.
void CAboutDialog::mousePressEvent(QMouseEvent* event)
{
    // Presses of other buttons go to QDialog unchanged.
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        // The offset is the cursor's distance from the frame's top-left. Example: cursor at
        // (500,300) with the frame at (420,260) gives (80,40), and each move keeps that distance.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CAboutDialog::mouseMoveEvent(QMouseEvent* event)
{
    // The buttons check stops the drag if the left button was released outside the window and no
    // release arrived here.
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CAboutDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // The flag is cleared for every button's release.
    m_bDragging = false;
    QDialog::mouseReleaseEvent(event);
}
