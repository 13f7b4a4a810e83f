/*
 * Shows a self-deleting splash window shaped by its bitmap's mask. The constructor takes the shape
 * from the keyed bitmap and sets the window mask to that shape united with a copy shifted by
 * kShadowOffset. ShowSplash centres the window, shows it at opacity 0, animates it in and
 * schedules FadeOut. FadeOut's finished animation closes the window, which WA_DeleteOnClose turns
 * into deletion.
 */
#include "app/SplashScreen.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include "app/AppImages.h"

CSplashScreen::CSplashScreen(const QPixmap& keyedBitmap)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
{
    setObjectName(QStringLiteral("splashScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_bitmap = AppImages::ApplyKey(keyedBitmap);
    m_shape = QRegion(m_bitmap.mask());
    // The window is the shape and its shadow, offset down and to the right.
    resize(m_bitmap.width() + kShadowOffset, m_bitmap.height() + kShadowOffset);
    setMask(m_shape.united(m_shape.translated(kShadowOffset, kShadowOffset)));
}

CSplashScreen* CSplashScreen::ShowSplash(QWidget* owner, const QPixmap& keyedBitmap, int timeoutMs)
{
    auto* splash = new CSplashScreen(keyedBitmap);
    // Uses the owner's screen when there is one, else the primary screen; with neither, the splash
    // keeps its default position. Centring uses the bitmap's size without the shadow.
    QScreen* screen = owner != nullptr && owner->screen() != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->geometry();
        splash->move(area.x() + (area.width() - keyedBitmap.width()) / 2,
                     area.y() + (area.height() - keyedBitmap.height()) / 2);
    }
    splash->setWindowOpacity(0.0);
    splash->show();
    auto* fadeIn = new QPropertyAnimation(splash, "windowOpacity", splash);
    fadeIn->setDuration(kFadeInMs);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    // The splash is the timer's context, so FadeOut is not called once the splash is gone.
    QTimer::singleShot(timeoutMs, splash, &CSplashScreen::FadeOut);
    return splash;
}

void CSplashScreen::FadeOut()
{
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeOutMs);
    // Starts from the current opacity, so a fade-out during the fade-in does not jump.
    fade->setStartValue(windowOpacity());
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, &QWidget::close);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CSplashScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The shifted shape is filled first; the bitmap is then drawn unclipped on top, so the shadow
    // shows only where it sticks out past the shape.
    p.setClipRegion(m_shape.translated(kShadowOffset, kShadowOffset));
    p.fillRect(rect(), QColor(60, 60, 70));
    p.setClipping(false);
    p.drawPixmap(0, 0, m_bitmap);
}

// The splash does not hide on clicks or keys; it stays for its whole time.
void CSplashScreen::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CSplashScreen::keyPressEvent(QKeyEvent* event) { event->accept(); }
