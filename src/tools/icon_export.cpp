// Build tool: writes a pixel-art picture for the desktop's icon theme, enlarged by a
// whole factor as PNG, or as SVG with one square per pixel, which stays crisp at any
// size. Usage: icon_export INPUT.xpm FACTOR OUTPUT.png|OUTPUT.svg
#include "ui/pixel_art.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cstdio>

namespace {

// Runs of equal pixels along each line become one rectangle.
bool WriteSvg(const QImage &art, const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << art.width() << "\" height=\""
        << art.height() << "\" viewBox=\"0 0 " << art.width() << ' ' << art.height()
        << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < art.height(); ++y) {
        int x = 0;
        while (x < art.width()) {
            const QRgb colour = art.pixel(x, y);
            int end = x + 1;
            while (end < art.width() && art.pixel(end, y) == colour) {
                ++end;
            }
            if (qAlpha(colour) != 0) {
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << QColor(colour).name() << "\"/>\n";
            }
            x = end;
        }
    }
    out << "</svg>\n";
    out.flush();
    return out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INPUT.xpm FACTOR OUTPUT.png|OUTPUT.svg\n", argv[0]);
        return 2;
    }
    const QImage art(QString::fromLocal8Bit(argv[1]), "XPM");
    const int factor = QString::fromLocal8Bit(argv[2]).toInt();
    const QString output = QString::fromLocal8Bit(argv[3]);
    if (art.isNull() || factor < 1 ||
        !(output.endsWith(QStringLiteral(".svg"))
              ? WriteSvg(art, output)
              : ui::Enlarged(art, factor).save(output, "PNG"))) {
        std::fprintf(stderr, "%s: cannot write %s from %s\n", argv[0], argv[3], argv[1]);
        return 1;
    }
    return 0;
}
