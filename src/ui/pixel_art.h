// The program's pictures are pixel art: a few colours, one pixel at a time. Enlarged,
// they keep that look only by whole factors, each pixel becoming a square block.
#pragma once

#include <QIcon>
#include <QImage>

namespace ui {

// A picture of the program's own, an XPM file (in the resources: ":/printer.xpm").
QImage PixelArt(const QString &path);

// The whole factor nearest to the window's scale factor, at least 1.
int WholeFactor(double scaleFactor);

// Each pixel of the picture as a factor x factor block of its own colour.
QImage Enlarged(const QImage &art, int factor);

// The window's icon at 16, 32, 48 and 64 pixels, each crisp: the 32-pixel art once and
// twice, the 16-pixel drawing once and three times.
QIcon PixelArtIcon(const QImage &art, const QImage &smallArt);

} // namespace ui
