/*
 * Draws the application's pictures at run time with QPainter, each drawing on a 32 by 32 design
 * grid. Render scales a drawing to a square pixmap, and IconOf gathers four sizes into a QIcon.
 * The public functions map strip indexes to drawings, returning an empty or fully transparent
 * picture for any other index. Keyed pictures are painted over KeyColour without antialiasing and
 * then turned into masks by ApplyKey. The application icon comes from PNG resources compiled into
 * the program and registered on first use, while the splash and About banner reuse
 * DrawApplicationButton at larger scales.
 */
#include "app/AppImages.h"

#include <cmath>

#include <QBitmap>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "app/AppTexts.h"

// The application's picture comes from the PNGs rendered from data/icons/pagelens.svg, the
// same files that the desktop's icon theme gets, compiled into the program.
static void LoadIconResources() { Q_INIT_RESOURCE(AppIcons); }

namespace AppImages {

namespace {

// Every drawing works on a 32 x 32 design grid and is scaled to the size asked for.
using Drawing = void (*)(QPainter&);

// The pixmap starts transparent, then scaling by size / 32 maps the grid. Example: at 48 the
// factor is 1.5, so the grid's centre (16,16) lands on pixel (24,24).
QPixmap Render(Drawing draw, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    return pixmap;
}

QIcon IconOf(Drawing draw)
{
    QIcon icon;
    // QIcon picks whichever of these pixmaps best fits the size requested when the icon is drawn.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(Render(draw, size));
    return icon;
}

// A database: a stack of three discs.
void DrawDatabase(QPainter& p, const QRectF& r, const QColor& body)
{
    // The cap's height is 28 percent of the rectangle. Example: a height of 15 gives a cap 4.2
    // units high.
    const qreal capH = r.height() * 0.28;
    // The horizontal gradient, light on the left and dark on the right, shades the sides like a
    // cylinder.
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, body.lighter(135));
    g.setColorAt(0.5, body);
    g.setColorAt(1, body.darker(140));
    QPainterPath side;
    side.moveTo(r.left(), r.top() + capH / 2);
    side.lineTo(r.left(), r.bottom() - capH / 2);
    // This traces the lower half of the bottom ellipse, from the left edge through the bottom to
    // the right.
    side.arcTo(QRectF(r.left(), r.bottom() - capH, r.width(), capH), 180, 180);
    side.lineTo(r.right(), r.top() + capH / 2);
    side.closeSubpath();
    p.setPen(QPen(body.darker(180), 1));
    p.setBrush(g);
    p.drawPath(side);
    // The two seam arcs split the body into three discs. drawArc takes sixteenths of a degree,
    // hence the factor 16.
    for (qreal f : {0.36, 0.66}) {
        const qreal y = r.top() + (r.height() - capH) * f;
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(r.left(), y, r.width(), capH), 180 * 16, 180 * 16);
    }
    // The top cap is drawn last so that it covers the upper end of the side path.
    p.setBrush(body.lighter(150));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), capH));
}

void DrawOpen(QPainter& p)
{
    // A folder with a database coming out of it.
    p.setPen(QPen(QColor(150, 110, 20), 1.2));
    p.setBrush(QColor(240, 200, 90));
    // The back of the folder is drawn first, then the database, then the front panel over both, so
    // the database seems to rise out of the folder.
    QPainterPath back;
    back.moveTo(3, 9);
    back.lineTo(11, 9);
    back.lineTo(13, 12);
    back.lineTo(27, 12);
    back.lineTo(27, 27);
    back.lineTo(3, 27);
    back.closeSubpath();
    p.drawPath(back);
    DrawDatabase(p, QRectF(14, 3, 12, 15), QColor(60, 120, 200));
    QLinearGradient g(0, 15, 0, 28);
    g.setColorAt(0, QColor(255, 225, 130));
    g.setColorAt(1, QColor(235, 180, 60));
    p.setBrush(g);
    QPolygonF front;
    front << QPointF(6, 16) << QPointF(30, 16) << QPointF(27, 28) << QPointF(3, 28);
    p.drawPolygon(front);
}

void DrawStop(QPainter& p)
{
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // Vertices at 22.5 + 45 i degrees put the octagon's flat edges at the top, bottom and
        // sides; the radius is 13.5 around (16,16).
        const qreal a = (22.5 + 45 * i) * 3.14159265358979 / 180;
        octagon << QPointF(16 + 13.5 * std::cos(a), 16 + 13.5 * std::sin(a));
    }
    // The centre is offset up and to the left to give a highlight.
    QRadialGradient g(12, 11, 18);
    g.setColorAt(0, QColor(250, 110, 100));
    g.setColorAt(1, QColor(190, 20, 20));
    p.setPen(QPen(QColor(120, 10, 10), 1.2));
    p.setBrush(g);
    p.drawPolygon(octagon);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(8, 13.5, 16, 5), 1.5, 1.5);
}

void DrawLog(QPainter& p)
{
    // A page of lines with a pencil.
    p.setPen(QPen(QColor(90, 100, 120), 1.2));
    p.setBrush(QColor(252, 252, 255));
    QPolygonF page;
    page << QPointF(5, 2) << QPointF(20, 2) << QPointF(26, 8) << QPointF(26, 30) << QPointF(5, 30);
    p.drawPolygon(page);
    p.setBrush(QColor(215, 220, 235));
    p.drawPolygon(QPolygonF() << QPointF(20, 2) << QPointF(20, 8) << QPointF(26, 8));
    p.setPen(QPen(QColor(70, 110, 180), 1.5));
    // The rules are drawn at y 12, 16, 20 and 24. The first two reach x 22, and the last two stop
    // at x 16, clear of the pencil.
    for (int y = 12; y <= 26; y += 4)
        p.drawLine(QPointF(9, y), QPointF(y < 20 ? 22 : 16, y));
    // save and restore confine the pencil's translation and 45-degree rotation to the pencil.
    p.save();
    p.translate(24, 22);
    p.rotate(45);
    p.setPen(QPen(QColor(120, 70, 10), 1));
    p.setBrush(QColor(250, 190, 40));
    p.drawRect(QRectF(-2.2, -9, 4.4, 13));
    p.setBrush(QColor(240, 210, 170));
    p.drawPolygon(QPolygonF() << QPointF(-2.2, 4) << QPointF(2.2, 4) << QPointF(0, 8));
    p.restore();
}

void DrawRoundBadge(QPainter& p, const QColor& colour, const QString& glyph)
{
    QRadialGradient g(12, 10, 20);
    g.setColorAt(0, colour.lighter(160));
    g.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(160), 1.2));
    p.setBrush(g);
    p.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    QFont f(QStringLiteral("Sans Serif"));
    // The 21-unit size is in grid units and scales with the painter, like the disc.
    f.setPixelSize(21);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2.5, 2.5, 27, 27), Qt::AlignCenter, glyph);
}

void DrawHelp(QPainter& p) { DrawRoundBadge(p, QColor(40, 110, 200), QStringLiteral("?")); }
void DrawAbout(QPainter& p) { DrawRoundBadge(p, QColor(30, 150, 110), QStringLiteral("i")); }

void DrawPanel(QPainter& p) { DrawDatabase(p, QRectF(6, 3, 20, 26), QColor(60, 120, 200)); }

void DrawApplicationButton(QPainter& p)
{
    QRadialGradient g(13, 10, 22);
    g.setColorAt(0, QColor(120, 180, 250));
    g.setColorAt(1, QColor(20, 70, 150));
    p.setPen(QPen(QColor(15, 45, 100), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, 30, 30));
    // A lens over a page.
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRect(QRectF(8, 7, 12, 16));
    p.setPen(QPen(QColor(20, 70, 150), 1));
    for (int y = 11; y <= 19; y += 3)
        p.drawLine(QPointF(10, y), QPointF(18, y));
    p.setPen(QPen(QColor(250, 200, 60), 2.2));
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(QRectF(14, 13, 9, 9));
    p.drawLine(QPointF(22, 21), QPointF(26, 25));
}

void DrawTreeItem(QPainter& p) { DrawDatabase(p, QRectF(5, 3, 22, 26), QColor(70, 140, 210)); }

void DrawHelpButton(QPainter& p) { DrawRoundBadge(p, QColor(225, 160, 20), QStringLiteral("?")); }

}  // namespace

QIcon RibbonImage(int index)
{
    switch (index) {
    case 0: return IconOf(DrawOpen);
    case 1: return IconOf(DrawStop);
    case 5: return IconOf(DrawLog);
    case 8: return IconOf(DrawHelp);
    case 9: return IconOf(DrawAbout);
    // Any index not listed gives a null QIcon.
    default: return {};
    }
}

QPixmap PanelImage(int index)
{
    // Any other index gets a fully transparent 16 by 16 pixmap, so every index yields a picture of
    // the strip's size.
    if (index == 1)
        return Render(DrawPanel, 16);
    QPixmap empty(16, 16);
    empty.fill(Qt::transparent);
    return empty;
}

QIcon ApplicationIcon()
{
    // The static's initialiser registers the resources exactly once. Q_INIT_RESOURCE cannot be
    // used inside a namespace, which is why it sits in a file-scope function.
    static const bool loaded = (LoadIconResources(), true);
    (void)loaded;
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/pagelens-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon ApplicationButtonImage() { return ApplicationIcon(); }
QIcon HelpButtonImage() { return IconOf(DrawHelpButton); }
QIcon LogPaneIcon() { return IconOf(DrawLog); }

QPixmap ApplyKey(const QPixmap& keyed)
{
    QPixmap result = keyed;
    // MaskInColor makes every pixel that exactly matches KeyColour transparent and leaves all
    // others opaque.
    result.setMask(keyed.createMaskFromColor(KeyColour, Qt::MaskInColor));
    return result;
}

QPixmap TreeImage(int index)
{
    // The image list is drawn on the key colour and keyed like a bitmap strip.
    QPixmap keyed(16, 16);
    keyed.fill(KeyColour);
    if (index == 0) {
        QPainter p(&keyed);
        // Scaling by 0.5 maps the 32-unit grid onto 16 pixels. For any index except 0 the pixmap
        // stays all key colour and so comes out fully transparent.
        p.scale(0.5, 0.5);
        DrawTreeItem(p);  // no antialiasing: edges must not blend into the key colour
    }
    return ApplyKey(keyed);
}

QPixmap SplashBitmap()
{
    const int w = 440, h = 260;
    QPixmap bitmap(w, h);
    bitmap.fill(KeyColour);
    QPainter p(&bitmap);

    // The outline is filled without antialiasing so that no pixel blends into the key colour.
    QPainterPath shape;
    // The rounded body begins at y 30, and the circle at x 18 rises above it to y 0. Widths of w -
    // 1 and h - 31 keep the right and bottom edges on pixels 439 and 259.
    shape.addRoundedRect(QRectF(0, 30, w - 1, h - 31), 28, 28);
    shape.addEllipse(QRectF(18, 0, 120, 120));
    // The winding fill merges the overlap, and simplified() turns both shapes into one outline to
    // fill.
    shape.setFillRule(Qt::WindingFill);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(34, 78, 150));
    g.setColorAt(1, QColor(14, 36, 80));
    p.fillPath(shape.simplified(), g);

    p.setRenderHint(QPainter::Antialiasing);
    // Clipping to the shape keeps the stripes off the key-coloured pixels outside it.
    p.setClipPath(shape.simplified());
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    for (int i = 0; i < 9; ++i)
        p.drawLine(QPointF(160 + i * 40, h), QPointF(260 + i * 40, 30));
    p.setClipping(false);

    p.save();
    p.translate(40, 18);
    // At a scale of 2.6 the button's circle spans about 42.6 to 120.6 horizontally and 20.6 to
    // 98.6 vertically, inside the circle drawn above.
    p.scale(2.6, 2.6);
    DrawApplicationButton(p);
    p.restore();

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(150, 60, w - 160, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Pagelens"));
    QFont sub(QStringLiteral("Sans Serif"));
    sub.setPixelSize(15);
    p.setFont(sub);
    p.setPen(QColor(200, 220, 255));
    p.drawText(QRectF(152, 104, w - 160, 22), Qt::AlignLeft | Qt::AlignVCenter,
               AppText::ProductName);
    p.drawText(QRectF(30, 150, w - 60, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Tables, records, queries and relationships of Microsoft Access files, "
                              "read with Pagelens' own page reader."));
    p.setPen(QColor(150, 180, 230));
    p.drawText(QRectF(30, h - 40, w - 60, 20), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Loading..."));
    return bitmap;
}

QPixmap AboutBanner(int width, int height)
{
    QPixmap banner(width, height);
    // No transparent fill is needed because fillRect covers the whole banner.
    QPainter p(&banner);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(20, 56, 120));
    g.setColorAt(1, QColor(60, 130, 210));
    p.fillRect(banner.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 35), 2));
    for (int i = 0; i < 12; ++i)
        p.drawLine(QPointF(width / 2 + i * 22, height), QPointF(width / 2 + 40 + i * 22, 0));
    // For a height of 78 the icon is 64 pixels, and the translation by 7 leaves 7 pixels above and
    // below it.
    const int icon = height - 14;
    p.save();
    p.translate(10, 7);
    p.scale(icon / 32.0, icon / 32.0);
    DrawApplicationButton(p);
    p.restore();
    QFont f(QStringLiteral("Sans Serif"));
    // For a height of 78 the font is 26 pixels.
    f.setPixelSize(height / 3);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // For 395 by 78 the text box starts at x 88 and is 301 wide, ending 6 pixels short of the
    // right edge.
    p.drawText(QRect(icon + 24, 0, width - icon - 30, height), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Pagelens"));
    return banner;
}

}  // namespace AppImages
