// The start-up fit of the window to screens of known sizes, worked out by hand.
#include "ui/startup_scaling.h"
#include "ui/window_design.h"

#include <QTest>

#include <array>

using ColumnWidths = std::array<std::int32_t, 5>;
Q_DECLARE_METATYPE(ColumnWidths)

class TestScaling : public QObject {
    Q_OBJECT

private slots:
    void screens_data();
    void screens();
};

void TestScaling::screens_data() {
    QTest::addColumn<float>("screenWidth");
    QTest::addColumn<float>("screenHeight");
    QTest::addColumn<double>("scaleFactor");
    QTest::addColumn<float>("windowHeight");
    QTest::addColumn<float>("windowTop");
    QTest::addColumn<float>("windowLeft");
    QTest::addColumn<ColumnWidths>("columnWidths");
    QTest::addColumn<float>("label1Top");
    QTest::addColumn<float>("fontSize");

    // Widths are those of 4:3 and 16:9 screens; the window is 10575 twips wide at design.
    QTest::newRow("768 pixels at 15 twips a pixel keep the design")
        << 15360.f << 11520.f << 1.0 << 10500.f << 510.f << 2392.5f
        << ColumnWidths{1000, 2100, 2000, 2200, 2600} << 240.f << 13.5f;
    QTest::newRow("600 pixels at 15 twips a pixel; 1562.5 rounds to even")
        << 12000.f << 9000.f << 0.78125 << 8203.125f << 398.4375f << 1869.140625f
        << ColumnWidths{781, 1641, 1562, 1719, 2031} << 187.5f << 10.546875f;
    QTest::newRow("1080 pixels at 15 twips a pixel; 2812.5 rounds to even")
        << 28800.f << 16200.f << 1.40625 << 14765.625f << 717.1875f << 6964.453125f
        << ColumnWidths{1406, 2953, 2812, 3094, 3656} << 337.5f << 18.984375f;
    QTest::newRow("768 pixels at 12 twips a pixel")
        << 12288.f << 9216.f << 0.8 << 8400.f << 408.f << 1914.f
        << ColumnWidths{800, 1680, 1600, 1760, 2080} << 192.f << 10.8f;
    QTest::newRow("ultra-wide 3440 x 1440: the height sets the factor; 3937.5 rounds to even")
        << 51600.f << 21600.f << 1.875 << 19687.5f << 956.25f << 15885.9375f
        << ColumnWidths{1875, 3938, 3750, 4125, 4875} << 450.f << 25.3125f;
    // Too narrow for the window scaled by the height: the width sets the factor, and the
    // window takes 10500 / 11520 of the screen's width, centred.
    QTest::newRow("portrait 1080 x 1920: the width sets the factor")
        << 16200.f << 28800.f << 1.3962765957446808 << 14660.904296875f << 7069.5478515625f
        << 717.1875f << ColumnWidths{1396, 2932, 2793, 3072, 3630} << 335.10638f << 18.849733f;
    QTest::newRow("a screen narrower than the window at design")
        << 6000.f << 11520.f << 0.5171394799054374 << 5429.9644f << 3045.0178f << 265.625f
        << ColumnWidths{517, 1086, 1034, 1138, 1345} << 124.11347f << 6.9813828f;
}

void TestScaling::screens() {
    QFETCH(float, screenWidth);
    QFETCH(float, screenHeight);
    QFETCH(double, scaleFactor);
    QFETCH(float, windowHeight);
    QFETCH(float, windowTop);
    QFETCH(float, windowLeft);
    QFETCH(ColumnWidths, columnWidths);
    QFETCH(float, label1Top);
    QFETCH(float, fontSize);

    const ui::StartupLayout layout = ui::ScaleToScreen(screenWidth, screenHeight);
    QCOMPARE(layout.scaleFactor, scaleFactor);
    QCOMPARE(layout.window.height, windowHeight);
    QCOMPARE(layout.window.top, windowTop);
    QCOMPARE(layout.window.left, windowLeft);
    QCOMPARE(layout.columnWidths, columnWidths);
    // Every edge of the window on the screen.
    QVERIFY(layout.window.left >= 0);
    QVERIFY(layout.window.left + layout.window.width <= screenWidth);
    QVERIFY(layout.window.top >= 0);

    const ui::TwipsRect label1 = ui::Scaled(ui::kPanelDesign.labels[0].rect, layout.scaleFactor);
    QCOMPARE(label1.top, label1Top);
    QCOMPARE(ui::ScaledFontSize(ui::kDesignFontSize, layout.scaleFactor), fontSize);

    // The lowest control, the bottom of panel 2's grid, stays inside the scaled window.
    const ui::TwipsRect grid2 =
        ui::Scaled(ui::InPanel(ui::kPanelDesign.grid, 2), layout.scaleFactor);
    QCOMPARE(grid2.top + grid2.height, static_cast<float>(9855 * scaleFactor));
    QVERIFY(grid2.top + grid2.height < layout.window.height);
}

QTEST_APPLESS_MAIN(TestScaling)
#include "tst_scaling.moc"
