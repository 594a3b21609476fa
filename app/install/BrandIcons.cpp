// Writes the app icon (the brand mark) as PNG files for the hicolor icon
// theme, at build time: brand-icons <folder> <size>...
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "app/style/Style.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: brand-icons <folder> <size>...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        if (side <= 0) return 2;
        const QString file = QString::fromLocal8Bit(argv[1]) + "/com.harkwell.Harkwell-" + QString::number(side) + ".png";
        if (!harkwell::style::brandIconImage(side).save(file)) {
            std::fprintf(stderr, "brand-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
