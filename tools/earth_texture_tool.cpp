// Build tool: converts an equirectangular Earth map (any image Qt reads, north
// at the top, longitude -180 deg at the left) into the raw texture of the 3D
// view: 512 x 256 pixels of R, G, B, A bytes (alpha 255), rows from the south
// pole (bottom of the picture) to the north pole.
//
// usage: veskan_earth_texture <input image> <output file>

#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <input image> <output file>\n", argv[0]);
        return 2;
    }
    QImage src(QString::fromLocal8Bit(argv[1]));
    if (src.isNull()) {
        std::fprintf(stderr, "cannot read image %s\n", argv[1]);
        return 1;
    }
    const QImage scaled = src.convertToFormat(QImage::Format_RGBA8888)
                              .scaled(512, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    out.reserve(512 * 256 * 4);
    for (int row = 0; row < 256; ++row) {
        const uchar* line = scaled.constScanLine(255 - row);
        for (int x = 0; x < 512; ++x) {
            out.append(static_cast<char>(line[x * 4 + 0]));
            out.append(static_cast<char>(line[x * 4 + 1]));
            out.append(static_cast<char>(line[x * 4 + 2]));
            out.append(static_cast<char>(255));
        }
    }
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
