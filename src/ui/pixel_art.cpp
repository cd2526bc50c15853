#include "ui/pixel_art.h"

#include <QFile>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ui {

QImage PixelArt(const QString &path) {
    // The file is C text: its quoted strings are the picture's rows. Read from them, the
    // picture costs no look through Qt's image plugins, which reading the file as an image
    // would make, whatever format it is said to be in.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = file.readAll();
    std::vector<QByteArray> rows;
    for (qsizetype open = text.indexOf('"'); open >= 0; open = text.indexOf('"', open + 1)) {
        const qsizetype close = text.indexOf('"', open + 1);
        if (close < 0) {
            return {};
        }
        rows.push_back(text.mid(open + 1, close - open - 1));
        open = close;
    }
    std::vector<const char *> lines;
    lines.reserve(rows.size() + 1);
    for (const QByteArray &row : rows) {
        lines.push_back(row.constData());
    }
    lines.push_back(nullptr);
    return rows.empty() ? QImage() : QImage(lines.data());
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

QIcon PixelArtIcon(const QImage &art, const QImage &smallArt) {
    // The sizes a desktop draws a window's icon at: title bar, task bar, window switcher.
    // Every size goes to the display server as the window is made, so larger ones would
    // only slow its opening; the desktop takes those from the icons installed with the
    // program.
    QIcon icon;
    for (const auto &[picture, factor] : {std::pair{&smallArt, 1}, std::pair{&art, 1},
                                          std::pair{&smallArt, 3}, std::pair{&art, 2}}) {
        icon.addPixmap(QPixmap::fromImage(Enlarged(*picture, factor)));
    }
    return icon;
}

} // namespace ui
