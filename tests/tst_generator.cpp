// The code generator's text output: line scanning and byte packing, the array text of the three
// languages byte for byte, the counts in comments, and the element count that Stop fills in.

#include "TestPictures.h"
#include "TestSupport.h"
#include "codegen/FCODE.h"
#include "codegen/GeneratorSettings.h"
#include "codegen/LineScanner.h"
#include "codegen/TextSink.h"
#include "matrix/MatrixBitmap.h"

#include <QTest>

#include <utility>
#include <vector>

using namespace bitloom;
using testpics::picture;
using testsupport::RecordingPane;

Q_DECLARE_METATYPE(bitloom::MatrixBitmap)

namespace {

// A scan mode that is neither Rows nor Columns: the generator scans nothing.
const ScanMode kNoScan = static_cast<ScanMode>(2);

// The text settings of a case (comments off unless asked for), and text the caller puts in the
// buffer before Start.
struct Options : ArrayTextSettings {
    Options() { comment = false; }
    std::string header;
};

QByteArray generate(const MatrixBitmap& m, const Options& o, ProgressPane* pane = nullptr) {
    return testsupport::arrayText(m, o, o.header, pane);
}

// The worked picture: 8 x 2, row 0 ink at x = 0 and 7 (0x81), row 1 background.
MatrixBitmap worked() {
    return picture({"#......#", "........"});
}

// The lines of a text, split at CR LF.
QList<QByteArray> linesOf(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (qsizetype at; (at = text.indexOf("\r\n", from)) >= 0; from = at + 2)
        lines << text.mid(from, at - from);
    lines << text.mid(from);
    return lines;
}

// The packed bytes of one line as stated: rows put pixel x in byte x div 8 at bit 7 - x mod 8;
// columns put row y in byte N-1-(y div 8) at bit y mod 8; positions beyond the edge are ink.
std::vector<std::uint8_t> statedLine(const MatrixBitmap& m, ScanMode scanMode, long long line, Color back,
                                     bool invert) {
    const bool rows = scanMode == ScanMode::Rows;
    const int side = rows ? m.Width() : m.Height();
    const int n = side / 8 + (side % 8 ? 1 : 0);
    std::vector<std::uint8_t> out(std::size_t(n), 0);
    for (int p = 0; p < 8 * n; ++p) {
        const int x = rows ? p : int(line);
        const int y = rows ? int(line) : p;
        const bool ink = p >= side || m.GetPixel(x, y) != back;
        if (!ink)
            continue;
        if (rows)
            out[std::size_t(p / 8)] |= std::uint8_t(0x80 >> (p % 8));
        else
            out[std::size_t(n - 1 - p / 8)] |= std::uint8_t(1 << (p % 8));
    }
    if (invert)
        for (std::uint8_t& b : out)
            b = std::uint8_t(~b);
    return out;
}

// Any layout: the classic ones as stated above; the others put every pixel where bitPosition
// says, positions beyond the edge 0, Invert on the pixels only.
std::vector<std::uint8_t> statedLine(const MatrixBitmap& m, const Layout& layout, long long line, Color back,
                                     bool invert) {
    if (layout.isClassic())
        return statedLine(m, layout.scan, line, back, invert);
    const LayoutGeometry g = layoutGeometry(m.Width(), m.Height(), layout);
    std::vector<std::uint8_t> out(std::size_t(g.bytesPerLine), 0);
    const long long first = line * g.bytesPerLine;
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x) {
            const BitPosition p = bitPosition(x, y, m.Width(), m.Height(), layout);
            if (p.byte >= first && p.byte < first + g.bytesPerLine && (m.GetPixel(x, y) != back) != invert)
                out[std::size_t(p.byte - first)] |= std::uint8_t(1 << p.bit);
        }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Options)

class TestGenerator : public QObject {
    Q_OBJECT

private slots:
    void scannerPathsMatchStatedPacking_data();
    void scannerPathsMatchStatedPacking();
    void workedExamples_data();
    void workedExamples();
    void edgeCases_data();
    void edgeCases();
    void hexCountGrowsPastFourDigits();
    void decimalCountIsNotCut();
    void stopMatchesPlainPatching_data();
    void stopMatchesPlainPatching();
    void progressPane();
};

void TestGenerator::scannerPathsMatchStatedPacking_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<Layout>("layout");
    for (const Layout& layout : everyLayout())
        for (int w : {1, 7, 8, 9, 15, 33})
            for (int h : {1, 7, 8, 9, 15, 33})
                QTest::addRow("%s %dx%d", layoutTitle(layout).c_str(), w, h) << w << h << layout;
}

void TestGenerator::scannerPathsMatchStatedPacking() {
    TABLE_ROW({
        // The bit-plane path packs a byte at a time, the colour path pixel by pixel; both must
        // give the stated packing, whatever the background colour and Invert.
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(Layout, layout);
        const MatrixBitmap random = testpics::randomPicture(width, height, quint32(width * 64 + height));
        MatrixBitmap generated = random;
        generated.ConvertTo(16); // black and (240, 240, 240), as Generate leaves it
        MatrixBitmap grey = generated;
        grey.Clear(); // uniform (42, 42, 42)
        const Color backs[] = {kWhite, kBlack, rgb(240, 240, 240), rgb(42, 42, 42)};
        for (const MatrixBitmap* plane :
             {&random, const_cast<const MatrixBitmap*>(&generated), const_cast<const MatrixBitmap*>(&grey)}) {
            QVERIFY(plane->isPlane());
            MatrixBitmap general = *plane;
            general.forceColorStorage();
            QVERIFY(!general.isPlane());
            for (Color back : backs)
                for (bool invert : {false, true}) {
                    LineScanner fast(*plane, layout, back, invert);
                    LineScanner slow(general, layout, back, invert);
                    const LayoutGeometry geometry = layoutGeometry(width, height, layout);
                    const long long lines = geometry.lines;
                    QCOMPARE(fast.lineCount(), lines);
                    QCOMPARE(slow.lineCount(), lines);
                    QCOMPARE(fast.bytesPerLine(), geometry.bytesPerLine);
                    std::vector<std::uint8_t> a(std::size_t(fast.bytesPerLine())), b(a.size());
                    for (long long l = 0; l < lines; ++l) {
                        const auto want = statedLine(*plane, layout, l, back, invert);
                        fast.packLine(l, a.data());
                        slow.packLine(l, b.data());
                        QVERIFY2(a == want,
                                 qPrintable(QStringLiteral("fast path, line %1, back %2, invert %3")
                                                .arg(l)
                                                .arg(back, 6, 16, QLatin1Char('0'))
                                                .arg(invert)));
                        QVERIFY2(b == want,
                                 qPrintable(QStringLiteral("colour path, line %1, back %2, invert %3")
                                                .arg(l)
                                                .arg(back, 6, 16, QLatin1Char('0'))
                                                .arg(invert)));
                    }
                }
        }
    });
}

void TestGenerator::workedExamples_data() {
    QTest::addColumn<CodeMode>("codeMode");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("comment");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("C hex") << CodeMode::C << true << false
                           << QByteArray(
                                  "const unsigned char image_code[2]=\r\n{\r\n\t0x81,\r\n\t0x00 \r\n};");
    QTest::newRow("Pascal hex")
        << CodeMode::Pascal << true << false
        << QByteArray("const image_code: array[1..2] of byte=\r\n(\r\n\t$81,\r\n\t$00 \r\n);");
    QTest::newRow("Basic hex") << CodeMode::Basic << true << false
                               << QByteArray("image_code:\t'  2 Byte\r\nData &h81,\r\nData &h00 \r\n");
    QTest::newRow("C hex comment") << CodeMode::C << true << true
                                   << QByteArray("const unsigned char image_code[2]=\r\n{\r\n"
                                                 "\t0x81,\t//\t0001\t\t# . . . . . . # \r\n"
                                                 "\t0x00 \t//\t0002\t\t. . . . . . . . \r\n};");
    QTest::newRow("C decimal comment") << CodeMode::C << false << true
                                       << QByteArray("const unsigned char image_code[2]=\r\n{\r\n"
                                                     "\t129,\t//\t1     \t\t# . . . . . . # \r\n"
                                                     "\t0   \t//\t2     \t\t. . . . . . . . \r\n};");
    QTest::newRow("Pascal hex comment") << CodeMode::Pascal << true << true
                                        << QByteArray("const image_code: array[1..2] of byte=\r\n(\r\n"
                                                      "\t$81,\t//\t0001\t\t# . . . . . . # \r\n"
                                                      "\t$00 \t//\t0002\t\t. . . . . . . . \r\n);");
    QTest::newRow("Pascal decimal")
        << CodeMode::Pascal << false << false
        << QByteArray("const image_code: array[1..2] of byte=\r\n(\r\n\t129,\r\n\t0   \r\n);");
    QTest::newRow("Basic decimal comment") << CodeMode::Basic << false << true
                                           << QByteArray("image_code:\t'  2 Byte\r\n"
                                                         "Data 129,\t'\t1     \t\t# . . . . . . # \r\n"
                                                         "Data 0   \t'\t2     \t\t. . . . . . . . \r\n");
    QTest::newRow("Basic hex comment") << CodeMode::Basic << true << true
                                       << QByteArray("image_code:\t'  2 Byte\r\n"
                                                     "Data &h81,\t'\t0001\t\t# . . . . . . # \r\n"
                                                     "Data &h00 \t'\t0002\t\t. . . . . . . . \r\n");
}

void TestGenerator::workedExamples() {
    QFETCH(CodeMode, codeMode);
    QFETCH(bool, hex);
    QFETCH(bool, comment);
    QFETCH(QByteArray, expected);
    TABLE_ROW({
        Options o;
        o.codeMode = codeMode;
        o.hex = hex;
        o.comment = comment;
        o.header = "// header\r\n";
        QCOMPARE(generate(worked(), o), "// header\r\n" + expected);
        // The colour form Generate hands over scans the same.
        MatrixBitmap copy = worked();
        copy.ConvertTo(16);
        copy.setPixelFormat(PixelFormat::pf4bit);
        QCOMPARE(generate(copy, o), "// header\r\n" + expected);
    });
}

void TestGenerator::edgeCases_data() {
    QTest::addColumn<MatrixBitmap>("input");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QByteArray>("expected");

    // C, hexadecimal, by rows, no comments, unless a case says otherwise.
    const Options plain;
    Options comment;
    comment.comment = true;
    Options commentInverted = comment;
    commentInverted.invert = true;
    Options commentSpace = comment;
    commentSpace.commentSpace = true;
    Options columns;
    columns.layout.scan = ScanMode::Columns;
    Options pascalDecimal;
    pascalDecimal.codeMode = CodeMode::Pascal;
    pascalDecimal.hex = false;
    Options noScan;
    noScan.layout.scan = kNoScan;
    noScan.header = "// one, two\r\n";
    Options pascalNoScan = comment;
    pascalNoScan.codeMode = CodeMode::Pascal;
    pascalNoScan.layout.scan = kNoScan;
    Options basicNoScan = pascalNoScan;
    basicNoScan.codeMode = CodeMode::Basic;
    Options basicCountInHeader;
    basicCountInHeader.codeMode = CodeMode::Basic;
    basicCountInHeader.header = "' BasicCount bytes, BASICCOUNT\r\n";
    Options bracketsInHeader;
    bracketsInHeader.header = "// a[] b[]\r\n";

    const QByteArray c2 = "const unsigned char image_code[2]=\r\n{\r\n";
    const MatrixBitmap row12 = picture({"............"});
    QTest::newRow("12x1 rows: edge bits set")
        << row12 << comment << c2 + "\t0x00,0x0F \t//\t0002\t\t. . . . . . . . . . . . # # # # \r\n};";
    QTest::newRow("12x1 rows inverted")
        << row12 << commentInverted
        << c2 + "\t0xFF,0xF0 \t//\t0002\t\t# # # # # # # # # # # # . . . . \r\n};";
    QTest::newRow("12x1 rows, comment space")
        << row12 << commentSpace << c2 + "\t0x00,0x0F \t//\t0002\t\t. . . . . . . .  . . . . # # # #  \r\n};";
    QTest::newRow("1x12 columns: edge bits high in the first byte")
        << picture({".", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", "."}) << columns
        << c2 + "\t0xF0,0x00 \r\n};";
    QTest::newRow("1x16 columns: row 15 first, row 0 last")
        << picture({"#", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", ".", "#"})
        << columns << c2 + "\t0x80,0x01 \r\n};";
    QTest::newRow("1-wide rows") << picture({".", "#"}) << plain << c2 + "\t0x7F,\r\n\t0xFF \r\n};";
    QTest::newRow("8 wide: no edge bits")
        << picture({"........", "########"}) << plain << c2 + "\t0x00,\r\n\t0xFF \r\n};";
    QTest::newRow("decimal keeps three characters")
        << picture({"........########"}) << pascalDecimal
        << QByteArray("const image_code: array[1..2] of byte=\r\n(\r\n\t0  ,255 \r\n);");
    QTest::newRow("no lines, C: the header's comma goes")
        << worked() << noScan << QByteArray("// one  two\r\nconst unsigned char image_code[0]=\r\n{\r\n};");
    QTest::newRow("no lines, Pascal")
        << worked() << pascalNoScan << QByteArray("const image_code: array[1..0] of byte=\r\n(\r\n);");
    QTest::newRow("no lines, Basic") << worked() << basicNoScan << QByteArray("image_code:\t'  0 Byte\r\n");
    QTest::newRow("Basic replaces BasicCount in the header")
        << worked() << basicCountInHeader
        << QByteArray("' 2 bytes, 2\r\nimage_code:\t'  2 Byte\r\nData &h81,\r\nData &h00 \r\n");
    QTest::newRow("C replaces [] in the header")
        << worked() << bracketsInHeader
        << QByteArray("// a[2] b[2]\r\nconst unsigned char image_code[2]=\r\n{\r\n\t0x81,\r\n\t0x00 \r\n};");
}

void TestGenerator::edgeCases() {
    QFETCH(MatrixBitmap, input);
    QFETCH(Options, options);
    QFETCH(QByteArray, expected);
    TABLE_ROW({ QCOMPARE(generate(input, options), expected); });
}

void TestGenerator::hexCountGrowsPastFourDigits() {
    // 80 x 7000: ten bytes a row, 70000 bytes in all.
    Options o;
    o.comment = true;
    const QList<QByteArray> lines = linesOf(generate(MatrixBitmap(80, 7000), o));
    QCOMPARE(lines.size(), 2 + 7000 + 1);
    QVERIFY2(lines[2].contains("\t//\t000A\t\t"), lines[2].constData());
    QVERIFY2(lines[2 + 6553].contains("\t//\t10004\t\t"), lines[2 + 6553].constData());
    QVERIFY2(lines[2 + 6999].contains("\t//\t11170\t\t"), lines[2 + 6999].constData());
    QCOMPARE(lines.first(), QByteArray("const unsigned char image_code[70000]="));
    QCOMPARE(lines.last(), QByteArray("};"));
}

void TestGenerator::decimalCountIsNotCut() {
    // 8000 x 1000: a thousand bytes a row, a million in all.
    Options o;
    o.comment = true;
    o.hex = false;
    o.codeMode = CodeMode::Basic;
    const QList<QByteArray> lines = linesOf(generate(MatrixBitmap(8000, 1000), o));
    QCOMPARE(lines.size(), 1 + 1000 + 1);
    QCOMPARE(lines.first(), QByteArray("image_code:\t'  1000000 Byte"));
    QVERIFY2(lines[1].contains("\t'\t1000  \t\t"), lines[1].left(200).constData());
    QVERIFY(lines[999].contains("\t'\t999000\t\t"));
    QVERIFY(lines[1000].contains("\t'\t1000000\t\t"));
    QVERIFY(lines[1000].startsWith("Data 0  ,0  ,"));
    QCOMPARE(lines.last(), QByteArray());
}

void TestGenerator::stopMatchesPlainPatching_data() {
    // Start fills the count in ahead; whatever happens, the result must equal the plain way:
    // every placeholder of the whole text replaced ignoring case, then the last comma a space.
    QTest::addColumn<CodeMode>("codeMode");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("codeName");
    QTest::addColumn<bool>("start");
    QTest::addColumn<int>("processCalls");
    QTest::addColumn<ScanMode>("scanMode");
    QTest::addColumn<QByteArray>("before");  // appended by someone else between Start and Process
    QTest::addColumn<QByteArray>("between"); // appended by someone else before Stop

    const struct {
        CodeMode mode;
        const char* name;
        const char* placeholderHeader;
        const char* nameWithPlaceholder;
    } modes[] = {{CodeMode::C, "C", "// a[] B[]\r\n", "img[]"},
                 {CodeMode::Pascal, "Pascal", "{ @@ and @@@ }\r\n", "a@@@"},
                 {CodeMode::Basic, "Basic", "' BasicCount, basicCOUNT\r\n", "BasicCountX"}};
    for (const auto& m : modes) {
        const QByteArray name = "image_code";
        QTest::addRow("%s plain", m.name)
            << m.mode << QByteArray() << name << true << 1 << ScanMode::Rows << QByteArray() << QByteArray();
        QTest::addRow("%s placeholder in header", m.name)
            << m.mode << QByteArray(m.placeholderHeader) << name << true << 1 << ScanMode::Rows
            << QByteArray() << QByteArray();
        QTest::addRow("%s process not called", m.name)
            << m.mode << QByteArray(m.placeholderHeader) << name << true << 0 << ScanMode::Rows
            << QByteArray() << QByteArray();
        QTest::addRow("%s process twice", m.name) << m.mode << QByteArray(m.placeholderHeader) << name << true
                                                  << 2 << ScanMode::Rows << QByteArray() << QByteArray();
        QTest::addRow("%s no lines", m.name) << m.mode << QByteArray("// x, y\r\n") << name << true << 1
                                             << kNoScan << QByteArray() << QByteArray();
        QTest::addRow("%s name holds the placeholder", m.name)
            << m.mode << QByteArray() << QByteArray(m.nameWithPlaceholder) << true << 1 << ScanMode::Rows
            << QByteArray() << QByteArray();
        QTest::addRow("%s text appended before Stop", m.name)
            << m.mode << QByteArray() << name << true << 1 << ScanMode::Rows << QByteArray()
            << QByteArray(m.placeholderHeader);
        QTest::addRow("%s text appended before Process", m.name)
            << m.mode << QByteArray() << name << true << 1 << ScanMode::Rows
            << QByteArray(m.placeholderHeader) << QByteArray();
        QTest::addRow("%s without Start", m.name)
            << m.mode << QByteArray(m.placeholderHeader) << name << false << 1 << ScanMode::Rows
            << QByteArray() << QByteArray();
    }
    QTest::newRow("Basic placeholder across header and name")
        << CodeMode::Basic << QByteArray("' basic") << QByteArray("count") << true << 1 << ScanMode::Rows
        << QByteArray() << QByteArray();
    QTest::newRow("C name ending in a bracket, no lines")
        << CodeMode::C << QByteArray() << QByteArray("x[") << true << 0 << ScanMode::Rows << QByteArray()
        << QByteArray();
}

void TestGenerator::stopMatchesPlainPatching() {
    QFETCH(CodeMode, codeMode);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, codeName);
    QFETCH(bool, start);
    QFETCH(int, processCalls);
    QFETCH(ScanMode, scanMode);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, between);
    TABLE_ROW({
        const MatrixBitmap m = worked();
        StringSink sink;
        TCODE g;
        g.Bitmap = &m;
        g.Memo = &sink;
        g.Clear();
        g.CodeMode = codeMode;
        g.ScanMode = scanMode;
        g.hex = true;
        g.BackColor = kWhite;
        g.CodeName = codeName.toStdString();
        sink.append(header.toStdString());
        if (start)
            g.Start();
        sink.append(before.toStdString());
        for (int i = 0; i < processCalls; ++i)
            g.Process();
        sink.append(between.toStdString());
        g.Stop();

        // The same text written plainly, placeholders unfilled.
        const int mode = static_cast<int>(codeMode);
        const QByteArray lines = scanMode == kNoScan            ? QByteArray()
                                 : codeMode == CodeMode::C      ? QByteArray("\t0x81,\r\n\t0x00,\r\n")
                                 : codeMode == CodeMode::Pascal ? QByteArray("\t$81,\r\n\t$00,\r\n")
                                                                : QByteArray("Data &h81,\r\nData &h00,\r\n");
        const char* openings[] = {"const unsigned char %1[]=\r\n{\r\n",
                                  "const %1: array[1..@@] of byte=\r\n(\r\n", "%1:\t'  basiccount Byte\r\n"};
        const char* closings[] = {"};", ");", ""};
        const char* placeholders[] = {"[]", "@@", "basiccount"};
        QString raw = QString::fromLatin1(header);
        if (start)
            raw += QString::fromLatin1(openings[mode]).arg(QString::fromLatin1(codeName));
        raw += QString::fromLatin1(before);
        for (int i = 0; i < processCalls; ++i)
            raw += QString::fromLatin1(lines);
        raw += QString::fromLatin1(between) + QString::fromLatin1(closings[mode]);
        const int count = scanMode == kNoScan ? 0 : 2 * processCalls;
        const QString number = QString::number(count);
        QString plain = raw;
        plain.replace(QString::fromLatin1(placeholders[mode]),
                      codeMode == CodeMode::C ? QLatin1Char('[') + number + QLatin1Char(']') : number,
                      Qt::CaseInsensitive);
        const qsizetype comma = plain.lastIndexOf(QLatin1Char(','));
        if (comma >= 0)
            plain[comma] = QLatin1Char(' ');

        QCOMPARE(QString::fromStdString(sink.str()), plain);
        QCOMPARE(g.count(), std::int64_t(count));
    });
}

void TestGenerator::progressPane() {
    const MatrixBitmap m(9, 3);
    for (ScanMode scanMode : {ScanMode::Rows, ScanMode::Columns}) {
        RecordingPane pane;
        Options o;
        o.layout.scan = scanMode;
        generate(m, o, &pane);
        QVERIFY(pane.calls == RecordingPane::lineByLine(scanMode == ScanMode::Rows ? 3 : 9));
    }
    RecordingPane none;
    Options o;
    o.layout.scan = kNoScan;
    generate(m, o, &none);
    QVERIFY(none.calls.empty());
}

QTEST_GUILESS_MAIN(TestGenerator)
#include "tst_generator.moc"
