#include "ui/pixel_art.h"

#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace ui {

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
