// The hex view's layout against a plain reference that builds each line byte by byte: line and
// column of every offset, the text of a line, hit-testing, and the scroll bar's scale.

#include "output/HexLayout.h"

#include <QtTest>

#include <limits>
#include <map>
#include <vector>

using bitloom::HexLayout;
using bitloom::ScrollScale;
using Area = HexLayout::Area;

namespace {

constexpr qint64 kGiB = qint64(1) << 30;

// The byte at `offset` of the made-up data the line tests use: every value occurs.
char byteAt(qint64 offset) {
    return char((offset * 37 + 11) & 0xFF);
}

std::vector<char> lineBytes(const HexLayout& layout, qint64 line) {
    std::vector<char> bytes;
    for (int i = 0; i < layout.bytesInLine(line); ++i)
        bytes.push_back(byteAt(HexLayout::lineStart(line) + i));
    return bytes;
}

// The reference: a line written out one byte at a time.
QString referenceLine(qint64 address, int digits, const std::vector<char>& bytes) {
    QString text =
        QStringLiteral("0x") + QStringLiteral("%1").arg(address, digits, 16, QLatin1Char('0')).toUpper();
    text += QStringLiteral("  ");
    for (int i = 0; i < 16; ++i) {
        if (i < int(bytes.size()))
            text += QStringLiteral("%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
        else
            text += QStringLiteral("  ");
        text += QLatin1Char(' ');
    }
    text += QLatin1Char(' ');
    for (char c : bytes) {
        const uchar u = uchar(c);
        text += u >= 32 && u < 127 ? QChar(QLatin1Char(c)) : QChar(QLatin1Char('.'));
    }
    return text;
}

// The reference's hit map: the cells of each byte's two digits and of its text character.
std::map<int, HexLayout::Hit> referenceHits(qint64 lineStart, int digits, int count) {
    std::map<int, HexLayout::Hit> hits;
    const int hex = 2 + digits + 2;
    for (int i = 0; i < count; ++i) {
        hits[hex + 3 * i] = {lineStart + i, Area::Hex};
        hits[hex + 3 * i + 1] = {lineStart + i, Area::Hex};
        hits[hex + 16 * 3 + 1 + i] = {lineStart + i, Area::Text};
    }
    return hits;
}

} // namespace

class TestHexLayout : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void positions_data();
    void positions();
    void lineText_data();
    void lineText();
    void everyByteValue();
    void hitTest_data();
    void hitTest();
    void scrollScale_data();
    void scrollScale();
};

void TestHexLayout::lines_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("lines");
    QTest::addColumn<int>("lastLineBytes");
    QTest::addColumn<int>("addressDigits");
    QTest::newRow("empty") << qint64(0) << qint64(0) << 0 << 8;
    QTest::newRow("1") << qint64(1) << qint64(1) << 1 << 8;
    QTest::newRow("15") << qint64(15) << qint64(1) << 15 << 8;
    QTest::newRow("16") << qint64(16) << qint64(1) << 16 << 8;
    QTest::newRow("17") << qint64(17) << qint64(2) << 1 << 8;
    QTest::newRow("100 MB") << qint64(100) * 1024 * 1024 << qint64(6553600) << 16 << 8;
    QTest::newRow("4 GiB: last address FFFFFFF0") << 4 * kGiB << (qint64(1) << 28) << 16 << 8;
    QTest::newRow("4 GiB + 1: 9 digits") << 4 * kGiB + 1 << (qint64(1) << 28) + 1 << 1 << 9;
    QTest::newRow("past 2^31 lines") << (qint64(1) << 35) + 5 << (qint64(1) << 31) + 1 << 5 << 9;
}

void TestHexLayout::lines() {
    QFETCH(qint64, size);
    QFETCH(qint64, lines);
    QFETCH(int, lastLineBytes);
    QFETCH(int, addressDigits);
    const HexLayout layout(size);
    QCOMPARE(layout.lineCount(), lines);
    QCOMPARE(layout.bytesInLine(lines - 1), lastLineBytes);
    QCOMPARE(layout.bytesInLine(lines), 0);
    QCOMPARE(layout.addressDigits(), addressDigits);
}

void TestHexLayout::positions_data() {
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<int>("byteInLine");
    QTest::newRow("0") << qint64(0) << qint64(0) << 0;
    QTest::newRow("15") << qint64(15) << qint64(0) << 15;
    QTest::newRow("16") << qint64(16) << qint64(1) << 0;
    QTest::newRow("17") << qint64(17) << qint64(1) << 1;
    QTest::newRow("above 4 GiB") << 4 * kGiB + 0x25 << (qint64(1) << 28) + 2 << 5;
    QTest::newRow("past 2^31 lines") << (qint64(1) << 35) + 31 << (qint64(1) << 31) + 1 << 15;
}

void TestHexLayout::positions() {
    QFETCH(qint64, offset);
    QFETCH(qint64, line);
    QFETCH(int, byteInLine);
    QCOMPARE(HexLayout::lineOf(offset), line);
    QCOMPARE(HexLayout::byteInLineOf(offset), byteInLine);
    QCOMPARE(HexLayout::lineStart(line) + byteInLine, offset);
}

void TestHexLayout::lineText_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("line");
    QTest::newRow("size 1") << qint64(1) << qint64(0);
    QTest::newRow("size 15") << qint64(15) << qint64(0);
    QTest::newRow("size 16") << qint64(16) << qint64(0);
    QTest::newRow("size 17, first line") << qint64(17) << qint64(0);
    QTest::newRow("size 17, last line") << qint64(17) << qint64(1);
    QTest::newRow("size 100, partial last line") << qint64(100) << qint64(6);
    QTest::newRow("4 GiB, last line") << 4 * kGiB << (qint64(1) << 28) - 1;
    QTest::newRow("above 4 GiB, first line") << 4 * kGiB + 40 << qint64(0);
    QTest::newRow("above 4 GiB, last line") << 4 * kGiB + 40 << (qint64(1) << 28) + 2;
    QTest::newRow("past 2^31 lines") << (qint64(1) << 35) + 5 << (qint64(1) << 31);
}

void TestHexLayout::lineText() {
    QFETCH(qint64, size);
    QFETCH(qint64, line);
    const HexLayout layout(size);
    const std::vector<char> bytes = lineBytes(layout, line);
    QCOMPARE(layout.lineText(line, bytes.data(), int(bytes.size())),
             referenceLine(HexLayout::lineStart(line), layout.addressDigits(), bytes));
}

void TestHexLayout::everyByteValue() {
    const HexLayout layout(256);
    for (qint64 line = 0; line < 16; ++line) {
        std::vector<char> bytes;
        for (int i = 0; i < 16; ++i)
            bytes.push_back(char(line * 16 + i));
        QCOMPARE(layout.lineText(line, bytes.data(), 16), referenceLine(line * 16, 8, bytes));
    }
}

void TestHexLayout::hitTest_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("line");
    QTest::newRow("full line") << qint64(32) << qint64(1);
    QTest::newRow("partial last line") << qint64(21) << qint64(1);
    QTest::newRow("past the end") << qint64(16) << qint64(1);
    QTest::newRow("above 4 GiB") << 4 * kGiB + 40 << (qint64(1) << 28) + 1;
}

void TestHexLayout::hitTest() {
    QFETCH(qint64, size);
    QFETCH(qint64, line);
    const HexLayout layout(size);
    const auto expected =
        referenceHits(HexLayout::lineStart(line), layout.addressDigits(), layout.bytesInLine(line));
    for (int column = -2; column < layout.lineLength() + 4; ++column) {
        const auto it = expected.find(column);
        const HexLayout::Hit want = it == expected.end() ? HexLayout::Hit{} : it->second;
        const HexLayout::Hit got = layout.hitTest(line, column);
        if (!(got == want))
            QFAIL(qPrintable(QStringLiteral("column %1: offset %2 area %3, expected offset %4 area %5")
                                 .arg(column)
                                 .arg(got.offset)
                                 .arg(int(got.area))
                                 .arg(want.offset)
                                 .arg(int(want.area))));
    }
}

void TestHexLayout::scrollScale_data() {
    QTest::addColumn<qint64>("maxTop");
    QTest::addColumn<bool>("scaled");
    QTest::newRow("nothing to scroll") << qint64(0) << false;
    QTest::newRow("small") << qint64(1000) << false;
    QTest::newRow("INT_MAX lines") << qint64(std::numeric_limits<int>::max()) << false;
    QTest::newRow("INT_MAX + 1") << qint64(std::numeric_limits<int>::max()) + 1 << true;
    QTest::newRow("2^40") << (qint64(1) << 40) << true;
    QTest::newRow("largest file") << std::numeric_limits<qint64>::max() / 16 << true;
}

void TestHexLayout::scrollScale() {
    QFETCH(qint64, maxTop);
    QFETCH(bool, scaled);
    const ScrollScale scale(maxTop);
    QCOMPARE(scale.scaled(), scaled);
    QCOMPARE(scale.toBar(0), 0);
    QCOMPARE(scale.fromBar(0), qint64(0));
    QCOMPARE(scale.toBar(maxTop), scale.maximum());
    QCOMPARE(scale.fromBar(scale.maximum()), maxTop);
    // Out of range clamps.
    QCOMPARE(scale.toBar(maxTop + 10), scale.maximum());
    QCOMPARE(scale.toBar(-5), 0);
    // Lines past the range map monotonically, and back to within one step of where they were.
    const qint64 linesPerStep = scaled ? maxTop / ScrollScale::kScaledSteps + 1 : 0;
    int lastBar = 0;
    for (int k = 0; k <= 64; ++k) {
        const qint64 line = qint64(double(maxTop) * k / 64);
        const int bar = scale.toBar(line);
        QVERIFY(bar >= lastBar);
        lastBar = bar;
        QVERIFY2(qAbs(scale.fromBar(bar) - line) <= linesPerStep, qPrintable(QString::number(line)));
    }
    if (!scaled)
        QCOMPARE(scale.maximum(), int(maxTop));
    else
        QCOMPARE(scale.maximum(), ScrollScale::kScaledSteps);
}

QTEST_APPLESS_MAIN(TestHexLayout)
#include "tst_hexlayout.moc"
