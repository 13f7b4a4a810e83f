#pragma once
// The application's pictures, drawn at run time: the ribbon's button images, the panel image,
// the application button, the tree's image list, the help buttons, the log pane's icon, the
// splash bitmap and the About banner.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace AppImages {

// Magenta marks the transparent pixels of the keyed bitmaps.
inline const QColor KeyColour(255, 0, 255);

// Image of the ribbon's button strips (the same index in the 16 x 16 and the 32 x 32 strip):
// 0 Open, 1 Stop, 5 Log, 8 Help, 9 About; other indexes give an empty picture.
QIcon RibbonImage(int index);
// Image of the panel strip (16 x 16); index 1 is the panel's icon.
QPixmap PanelImage(int index);
QIcon ApplicationButtonImage();
QIcon ApplicationIcon();
// The tree's image list (16 x 16, keyed on magenta); every item uses image 0.
QPixmap TreeImage(int index);
QIcon HelpButtonImage();
QIcon LogPaneIcon();
// The splash bitmap: its shape is every pixel that is not magenta.
QPixmap SplashBitmap();
QPixmap AboutBanner(int width, int height);

// Applies the magenta key: the returned picture is transparent wherever `keyed` is magenta.
QPixmap ApplyKey(const QPixmap& keyed);

}  // namespace AppImages
