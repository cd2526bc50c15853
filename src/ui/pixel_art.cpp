#include "ui/pixel_art.h"

#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace ui {

QImage PixelArt(const QString &path) {
    // Read as XPM outright: left to guess the format, Qt would first load every image
    // plugin it has (SVG, JPEG, GIF...) to ask each whether it reads the file.
    QImageReader reader(path, "xpm");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

int WholeFactor(double scaleFactor) {
    if (!std::isfinite(scaleFactor) || scaleFactor < 1) {
        return 1;
    }
    // No screen needs more; keeps the arithmetic far from any overflow.
    return static_cast<int>(std::lround(std::min(scaleFactor, 64.0)));
}

QImage Enlarged(const QImage &art, int factor) {
    // Fast transformation is nearest-neighbour: no blending between pixels.
    return art.scaled(art.size() * std::max(factor, 1), Qt::IgnoreAspectRatio,
                      Qt::FastTransformation);
}

QIcon PixelArtIcon(const QImage &art) {
    QIcon icon;
    for (int factor = 1; factor <= 8; ++factor) {
        icon.addPixmap(QPixmap::fromImage(Enlarged(art, factor)));
    }
    return icon;
}

} // namespace ui
