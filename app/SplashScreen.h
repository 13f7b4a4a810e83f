#pragma once
// The splash screen: a top-most window without frame shaped like the non-magenta pixels of its
// bitmap, with a drop shadow, centred on the screen. It fades in over 500 ms, stays for its
// time-out, fades out over 200 ms and deletes itself. Clicks and keys do not dismiss it.

#include <QPixmap>
#include <QWidget>

class QPropertyAnimation;

class CSplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 2000;
    static constexpr int kFadeInMs = 500;
    static constexpr int kFadeOutMs = 200;
    static constexpr int kShadowOffset = 6;

    // Shows a splash that removes itself; `owner` only for the screen it opens on.
    static CSplashScreen* ShowSplash(QWidget* owner, const QPixmap& keyedBitmap, int timeoutMs = kTimeoutMs);

    explicit CSplashScreen(const QPixmap& keyedBitmap);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FadeOut();

    QPixmap m_bitmap;  // keyed on magenta
    QRegion m_shape;   // the non-magenta pixels
};
