/*
 * Checks the families that the screen and dialog fonts resolve to, read through QFontInfo so that
 * a silent fallback to another font fails.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "qt/Fonts.h"
#include "res/Resources.h"

TEST(Fonts, ScreenFontIsIpaGothicWithHalfWidthGlyphsHalfAsWideAsTall) {
  const QFont font = fwqt::ScreenFont();
  EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
  const QFontMetrics metrics(font);
  // At a pixel size of 16, each digit must advance 8.
  EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('0')) * 2, font.pixelSize());
  EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
            metrics.horizontalAdvance(QStringLiteral("WWWW")));
}

TEST(Fonts, DialogFontNameIsShownAsIpaPGothic) {
  EXPECT_EQ(QFontInfo(fwqt::DialogFont(res::kDialogFontName, res::kDialogFontPoints)).family(),
            QStringLiteral("IPAPGothic"));
}
