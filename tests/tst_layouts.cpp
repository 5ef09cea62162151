// The layouts: their presets, the bytes each writes for a picture as the controllers' and
// libraries' documentation lays them out, the displays' own drawing loops fed those bytes, the
// per-line comments, the header and the code file's layout byte.

#include "TestPictures.h"
#include "TestSupport.h"

#include "codegen/ByteSink.h"
#include "codegen/FCODE.h"
#include "codegen/Generate.h"
#include "codegen/GeneratorSettings.h"
#include "codegen/Layout.h"
#include "codegen/TextSink.h"

#include <QTest>

#include <functional>
#include <vector>

using namespace bitloom;
using testpics::picture;

namespace {

// 8 x 16: an "F" in the top eight rows, a diagonal in the bottom eight.
MatrixBitmap letterAndDiagonal() {
    return picture({"########", "#.......", "#.......", "######..", "#.......", "#.......", "#.......",
                    "#.......", "........", ".#......", "..#.....", "...#....", "....#...", ".....#..",
                    "......#.", ".......#"});
}

// 13 x 11, no side a multiple of 8: every layout has positions past the edge.
MatrixBitmap oddArrow() {
    return picture({"......#......", "......##.....", "......###....", "##########...", "###########..",
                    "#############", "###########..", "##########...", "......###....", "......##.....",
                    "......#......"});
}

// The binary output of a picture in a layout, as Generate writes the code file.
std::vector<std::uint8_t> codeFileBytes(const MatrixBitmap& m, const Layout& layout, bool invert = false,
                                        bool recScanMode = false) {
    CodeFileSettings settings;
    settings.layout = layout;
    settings.invert = invert;
    settings.recScanMode = recScanMode;
    ByteBuffer buffer;
    StringSink memo;
    TCODE code;
    setUpCodeFile(code, m, memo, nullptr, settings, buffer);
    code.StartFile();
    code.Process();
    code.StopFile();
    return buffer.bytes();
}

QByteArray hex(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
        .toHex(' ')
        .toUpper();
}

// A display's frame buffer as its driver fills it from the bytes, read back as a picture of
// '#' and '.' rows the size of the display.
using Drawer = std::function<std::vector<std::string>(const std::vector<std::uint8_t>& bytes, int width,
                                                      int height, int displayWidth, int displayHeight)>;

std::vector<std::string> blank(int width, int height) {
    return std::vector<std::string>(std::size_t(height), std::string(std::size_t(width), '.'));
}

// SSD1306 (and SH1106, ST7565, KS0108, PCD8544): the usual page-write loop. For each page the
// driver sets the page and the start column, then sends `width` bytes; the controller stores
// each byte as the column's eight pixels of that page, bit 0 the top one.
std::vector<std::string> pageWriteLoop(const std::vector<std::uint8_t>& bytes, int width, int height,
                                       int displayWidth, int displayHeight) {
    std::vector<std::vector<std::uint8_t>> gddram(std::size_t(displayHeight / 8),
                                                  std::vector<std::uint8_t>(std::size_t(displayWidth), 0));
    std::size_t next = 0;
    for (int page = 0; page < (height + 7) / 8; ++page)
        for (int column = 0; column < width; ++column)
            gddram[std::size_t(page)][std::size_t(column)] = bytes.at(next++);
    std::vector<std::string> shown = blank(displayWidth, displayHeight);
    for (int y = 0; y < displayHeight; ++y)
        for (int x = 0; x < displayWidth; ++x)
            if (gddram[std::size_t(y / 8)][std::size_t(x)] >> (y % 8) & 1)
                shown[std::size_t(y)][std::size_t(x)] = '#';
    return shown;
}

// u8g2's drawXBM: rows of (width + 7) / 8 bytes, the leftmost pixel of each byte in bit 0.
std::vector<std::string> drawXbm(const std::vector<std::uint8_t>& bytes, int width, int height,
                                 int displayWidth, int displayHeight) {
    std::vector<std::string> shown = blank(displayWidth, displayHeight);
    const int byteWidth = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bytes.at(std::size_t(y * byteWidth + x / 8)) & (1 << (x & 7)))
                shown[std::size_t(y)][std::size_t(x)] = '#';
    return shown;
}

// Adafruit GFX's drawBitmap: rows of (width + 7) / 8 bytes, the leftmost pixel in bit 7.
std::vector<std::string> drawBitmap(const std::vector<std::uint8_t>& bytes, int width, int height,
                                    int displayWidth, int displayHeight) {
    std::vector<std::string> shown = blank(displayWidth, displayHeight);
    const int byteWidth = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (bytes.at(std::size_t(y * byteWidth + x / 8)) & (0x80 >> (x & 7)))
                shown[std::size_t(y)][std::size_t(x)] = '#';
    return shown;
}

// u8g2's drawBitmap: rows of `cnt` = (width + 7) / 8 bytes, each byte drawn whole as 8 pixels,
// leftmost in bit 7: a row lights every set bit, the bits past the picture's edge too.
std::vector<std::string> u8g2DrawBitmap(const std::vector<std::uint8_t>& bytes, int width, int height,
                                        int displayWidth, int displayHeight) {
    std::vector<std::string> shown = blank(displayWidth, displayHeight);
    const int cnt = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int b = 0; b < cnt; ++b)
            for (int bit = 0; bit < 8; ++bit)
                if (bytes.at(std::size_t(y * cnt + b)) & (0x80 >> bit))
                    shown.at(std::size_t(y)).at(std::size_t(b * 8 + bit)) = '#';
    return shown;
}

// The picture as the display shows it at its top left corner.
std::vector<std::string> onDisplay(const MatrixBitmap& m, int displayWidth, int displayHeight) {
    std::vector<std::string> shown = blank(displayWidth, displayHeight);
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x)
            if (m.GetPixel(x, y) == kBlack)
                shown[std::size_t(y)][std::size_t(x)] = '#';
    return shown;
}

QByteArray joined(const std::vector<std::string>& rows) {
    QByteArray out;
    for (const std::string& row : rows)
        out += QByteArray::fromStdString(row) + '\n';
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Drawer)

class TestLayouts : public QObject {
    Q_OBJECT

private slots:
    void presets();
    void titlesAndCodesNameEveryLayout();
    void datasheetBytes_data();
    void datasheetBytes();
    void displaysDrawThePicture_data();
    void displaysDrawThePicture();
    void invertLeavesPaddingUnlit();
    void commentsShowPixelsInLayoutOrder_data();
    void commentsShowPixelsInLayoutOrder();
    void headerNamesTheLayout();
    void codeFileRecordsTheLayout();
};

void TestLayouts::presets() {
    QStringList names, titles;
    for (const LayoutPreset& p : layoutPresets()) {
        names << QLatin1String(p.name);
        titles << QLatin1String(p.title);
    }
    QCOMPARE(names, QString::fromLatin1("rows columns pages rows-lsb rows-msb").split(QLatin1Char(' ')));
    QCOMPARE(titles.mid(2),
             QStringList({QStringLiteral("Vertical pages (SSD1306, SH1106, ST7565, KS0108, PCD8544)"),
                          QStringLiteral("Rows, LSB first (XBM, u8g2 drawXBM)"),
                          QStringLiteral("Rows, MSB first (Adafruit GFX drawBitmap)")}));
    // The first two are the Rows and Columns scan modes as they always were.
    QVERIFY(layoutPresets()[0].layout == Layout::classic(ScanMode::Rows));
    QVERIFY(layoutPresets()[1].layout == Layout::classic(ScanMode::Columns));
    QVERIFY(findLayoutPreset("PAGES") == &layoutPresets()[2]);
    QVERIFY(findLayoutPreset("page") == nullptr);
    QVERIFY(findLayoutPreset("") == nullptr);
}

void TestLayouts::titlesAndCodesNameEveryLayout() {
    std::vector<std::uint8_t> codes;
    for (const Layout& layout : everyLayout()) {
        const std::string title = layoutTitle(layout);
        Layout back;
        QVERIFY2(layoutFromTitle(title, back) && back == layout, title.c_str());
        QVERIFY(Layout::fromCode(layout.code(), back) && back == layout);
        codes.push_back(layout.code());
    }
    QCOMPARE(codes, (std::vector<std::uint8_t>{0, 1, 4, 5, 2, 6, 3, 7, 8}));
    Layout unchanged = Layout::classic(ScanMode::Columns);
    QVERIFY(!Layout::fromCode(9, unchanged));
    QVERIFY(!Layout::fromCode(16, unchanged));
    QVERIFY(!layoutFromTitle("Diagonal", unchanged));
    QVERIFY(unchanged == Layout::classic(ScanMode::Columns));
}

void TestLayouts::datasheetBytes_data() {
    QTest::addColumn<QByteArray>("preset");
    QTest::addColumn<QByteArray>("expected");
    // Packed by hand from letterAndDiagonal(), as each controller's or library's documentation
    // draws its memory.
    QTest::newRow("rows: a byte a row, leftmost pixel in bit 7")
        << QByteArray("rows") << QByteArray("FF 80 80 FC 80 80 80 80 00 40 20 10 08 04 02 01");
    QTest::newRow("Adafruit drawBitmap: the same")
        << QByteArray("rows-msb") << QByteArray("FF 80 80 FC 80 80 80 80 00 40 20 10 08 04 02 01");
    QTest::newRow("XBM: leftmost pixel in bit 0")
        << QByteArray("rows-lsb") << QByteArray("FF 01 01 3F 01 01 01 01 00 02 04 08 10 20 40 80");
    QTest::newRow("SSD1306: page 0 columns 0..7, then page 1; top pixel in bit 0")
        << QByteArray("pages") << QByteArray("FF 09 09 09 09 09 01 01 00 02 04 08 10 20 40 80");
    QTest::newRow("columns: each column's bottom byte first, row 8k + j in bit j")
        << QByteArray("columns") << QByteArray("00 FF 02 09 04 09 08 09 10 09 20 09 40 01 80 01");
}

void TestLayouts::datasheetBytes() {
    QFETCH(QByteArray, preset);
    QFETCH(QByteArray, expected);
    TABLE_ROW({
        const LayoutPreset* p = findLayoutPreset(preset.toStdString());
        QVERIFY(p);
        QCOMPARE(hex(codeFileBytes(letterAndDiagonal(), p->layout)), expected);

        // The array text holds the same numbers.
        ArrayTextSettings settings;
        settings.layout = p->layout;
        settings.comment = false;
        const QByteArray text = testsupport::arrayText(letterAndDiagonal(), settings);
        QByteArray numbers;
        for (qsizetype at = 0; (at = text.indexOf("0x", at)) >= 0; at += 4)
            numbers += (numbers.isEmpty() ? "" : " ") + text.mid(at + 2, 2);
        QCOMPARE(numbers, expected);
    });
}

void TestLayouts::displaysDrawThePicture_data() {
    QTest::addColumn<QByteArray>("preset");
    QTest::addColumn<Drawer>("drawer");
    QTest::addColumn<int>("displayWidth");
    QTest::addColumn<int>("displayHeight");
    QTest::newRow("SSD1306 page writes") << QByteArray("pages") << Drawer(pageWriteLoop) << 16 << 16;
    QTest::newRow("u8g2 drawXBM") << QByteArray("rows-lsb") << Drawer(drawXbm) << 16 << 16;
    QTest::newRow("Adafruit GFX drawBitmap") << QByteArray("rows-msb") << Drawer(drawBitmap) << 16 << 16;
    QTest::newRow("u8g2 drawBitmap, whole bytes")
        << QByteArray("rows-msb") << Drawer(u8g2DrawBitmap) << 16 << 16;
}

void TestLayouts::displaysDrawThePicture() {
    TABLE_ROW({
        // Upright, not mirrored, and nothing lit past the picture's edges: the whole last page goes
        // to the display.
        QFETCH(QByteArray, preset);
        QFETCH(Drawer, drawer);
        QFETCH(int, displayWidth);
        QFETCH(int, displayHeight);
        const MatrixBitmap arrow = oddArrow();
        const std::vector<std::uint8_t> bytes =
            codeFileBytes(arrow, findLayoutPreset(preset.toStdString())->layout);
        QCOMPARE(joined(drawer(bytes, arrow.Width(), arrow.Height(), displayWidth, displayHeight)),
                 joined(onDisplay(arrow, displayWidth, displayHeight)));
    });
}

void TestLayouts::invertLeavesPaddingUnlit() {
    // 3 x 3 of background, inverted: the picture's bits set, the positions past the edge not.
    const MatrixBitmap m = picture({"...", "...", "..."});
    QCOMPARE(hex(codeFileBytes(m, findLayoutPreset("pages")->layout, true)), QByteArray("07 07 07"));
    QCOMPARE(hex(codeFileBytes(m, findLayoutPreset("rows-lsb")->layout, true)), QByteArray("07 07 07"));
    // The classic layouts complement whole bytes, as they always did.
    QCOMPARE(hex(codeFileBytes(m, findLayoutPreset("rows")->layout, true)), QByteArray("E0 E0 E0"));
    // Not inverted, the classic rows keep their ink past the edge; rows-msb has none there.
    QCOMPARE(hex(codeFileBytes(m, findLayoutPreset("rows")->layout)), QByteArray("1F 1F 1F"));
    QCOMPARE(hex(codeFileBytes(m, findLayoutPreset("rows-msb")->layout)), QByteArray("00 00 00"));
    QCOMPARE(hex(codeFileBytes(m, findLayoutPreset("rows-msb")->layout, true)), QByteArray("E0 E0 E0"));
}

void TestLayouts::commentsShowPixelsInLayoutOrder_data() {
    QTest::addColumn<QByteArray>("preset");
    QTest::addColumn<QByteArray>("firstLine");
    // "#..#...." (and below it background) in each layout's first line; the page is the only line,
    // so its last comma is gone.
    const QByteArray kInkTop = "# . . . . . . . ", kNone = ". . . . . . . . ";
    QTest::newRow("rows: bit 7 first, the pixels left to right")
        << QByteArray("rows") << QByteArray("\t0x90,\t//\t0001\t\t# . . # . . . . ");
    QTest::newRow("rows LSB first: bit 0 first, the pixels left to right")
        << QByteArray("rows-lsb") << QByteArray("\t0x09,\t//\t0001\t\t# . . # . . . . ");
    QTest::newRow("pages: each byte a column, top pixel first")
        << QByteArray("pages")
        << QByteArray("\t0x01,0x00,0x00,0x01,0x00,0x00,0x00,0x00 \t//\t0008\t\t") + kInkTop + kNone + kNone +
               kInkTop + kNone + kNone + kNone + kNone;
}

void TestLayouts::commentsShowPixelsInLayoutOrder() {
    QFETCH(QByteArray, preset);
    QFETCH(QByteArray, firstLine);
    TABLE_ROW({
        ArrayTextSettings settings;
        settings.layout = findLayoutPreset(preset.toStdString())->layout;
        const QByteArray text = testsupport::arrayText(picture({"#..#....", "........"}), settings);
        const QList<QByteArray> lines = text.split('\n');
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines[2].chopped(1), firstLine); // after the opening's two lines; CR cut
    });
}

void TestLayouts::headerNamesTheLayout() {
    const QDateTime when(QDate(2026, 12, 13), QTime(9, 30, 0));
    for (CodeMode mode : {CodeMode::C, CodeMode::Pascal, CodeMode::Basic}) {
        const QByteArray pages =
            QByteArray::fromStdString(StartComment(128, 64, findLayoutPreset("pages")->layout, mode,
                                                   kMainCaption, QStringLiteral("Hi"), when, QLocale::c()));
        QVERIFY(pages.contains("Layout: Vertical pages (SSD1306, SH1106, ST7565, KS0108, PCD8544)\r\n"));
        QVERIFY(!pages.contains("Scan Mode:"));
        // The Adafruit preset leaves the edge unlit, unlike the Rows scan mode: its header names it.
        const QByteArray msb =
            QByteArray::fromStdString(StartComment(8, 8, findLayoutPreset("rows-msb")->layout, mode,
                                                   kMainCaption, QStringLiteral("Hi"), when, QLocale::c()));
        QVERIFY(msb.contains("Layout: Rows, MSB first (Adafruit GFX drawBitmap)\r\n"));
        QVERIFY(!msb.contains("Scan Mode:"));
    }
}

void TestLayouts::codeFileRecordsTheLayout() {
    // The scan mode byte: 0 and 1 for the classic layouts, the layout's code for the others.
    const MatrixBitmap m = picture({"#"});
    for (const Layout& layout : everyLayout()) {
        const std::vector<std::uint8_t> bytes = codeFileBytes(m, layout, false, true);
        QCOMPARE(bytes.size(), std::size_t(2));
        QCOMPARE(bytes[0], layout.code());
    }
}

QTEST_GUILESS_MAIN(TestLayouts)
#include "tst_layouts.moc"
