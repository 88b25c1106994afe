#include "app/window/ApplicationIdentity.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// How far green must stand above red and blue for a pixel to count as the
// curve: the slate background, the grey axes and their blends do not.
constexpr int kGreenMargin = 40;

bool isCurveGreen(QRgb pixel) {
    return qGreen(pixel) > qRed(pixel) + kGreenMargin && qGreen(pixel) > qBlue(pixel) + kGreenMargin;
}

} // namespace

// The icon has to come out of the program's own resource and be drawn from its
// SVG at whatever size a desktop asks for. A missing resource or missing Qt SVG
// plugins give a null icon or an empty picture, and the window would show a
// generic icon instead.
TEST(ApplicationIcon, DrawsTheCurveAtEverySizeADesktopUses) {
    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 64, 256}) {
        SCOPED_TRACE(side);
        // At one pixel per point: the tests' screens include one at 200 %,
        // which would otherwise double every pixmap.
        const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
        ASSERT_EQ(image.size(), QSize(side, side));
        // The rounded square leaves the corners clear and fills the middle.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(side / 2, side / 2)), 255);
        int greenPixels = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                greenPixels += isCurveGreen(image.pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_GT(greenPixels, 0);
    }
}
