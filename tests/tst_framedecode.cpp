// Frames read back: the two-dimensional arrays of our C, Pascal and Basic texts with their frame
// count, delays and frame rate, any other nested array of numbers, and the code file with its
// frame items and each place its delays may stand.

#include "TableRow.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "codegen/ArrayDecode.h"
#include "codegen/ByteSink.h"
#include "codegen/FCODE.h"
#include "codegen/Generate.h"
#include "codegen/GeneratorSettings.h"

#include <QTimeZone>

#include <QTest>

using namespace bitloom;

namespace {

// Two frames of 8 x 2 in rows: 81 42, then 18 24.
const QStringList kTwoFrames = {QStringLiteral("#......#\n.#....#."), QStringLiteral("...##...\n..#..#..")};

QStringList frameRows(const Animation& animation) {
    QStringList rows;
    for (const MatrixBitmap& m : animation.frames())
        rows << testpics::rows(m);
    return rows;
}

QByteArray hex(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex(' ');
}

// The code file of the frames as the generator writes it: one Process a frame.
std::vector<std::uint8_t> codeFile(const std::vector<MatrixBitmap>& frames,
                                   const CodeFileSettings& settings) {
    StringSink memo;
    ByteBuffer bytes;
    TCODE code;
    setUpCodeFile(code, frames.front(), memo, nullptr, settings, bytes);
    code.StartFile();
    for (const MatrixBitmap& frame : frames) {
        code.Bitmap = &frame;
        code.Process();
    }
    code.StopFile();
    return bytes.bytes();
}

ArrayFile binaryFile(std::vector<std::uint8_t> bytes) {
    ArrayFile file;
    file.binary = true;
    file.arrays.resize(1);
    file.arrays[0].bytes = std::move(bytes);
    return file;
}

} // namespace

class TestFrameDecode : public QObject {
    Q_OBJECT

private slots:
    // Our texts of two frames in each language and flavour, and arrays of frames other tools write.
    void sourceFrames_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("sizeGiven"); // the request gives 8 x 2 rows
        QTest::addColumn<QList<int>>("delays");
        QTest::addColumn<int>("fps");
        const QByteArray cHeader = "/*\n\tBitloom 1.5 - Beta\n\t\n\tCode For C & C++\n"
                                   "\tSize: Width: 8\t\t\tHeight: 2\n\tScan Mode: Rows\n"
                                   "\tFrames: 2\t\t\tFPS: 4\n\n\t1 Jan 2026\n*/\n\n";
        const QByteArray cArray =
            "\n{\n\t// frame 0: 100 ms\n\t{\n\t0x81,\t//\t0001\t\t# . . . . . . # \n"
            "\t0x42 \t//\t0002\t\t. # . . . . # . \n\t},\n\t// frame 1: 250 ms\n\t{\n"
            "\t0x18,\t//\t0001\t\t. . . # # . . . \n\t0x24 \t//\t0002\t\t. . # . . # . . \n"
            "\t} \n};\n";
        // Delays that are bytes too: the delay array is no picture.
        QTest::newRow("C, plain") << cHeader +
                                         "const unsigned short int image_width = 8;\n"
                                         "const unsigned short int image_height = 2;\n"
                                         "const unsigned short int text_length = 2;\n"
                                         "const unsigned short int frame_count = 2;\n"
                                         "const unsigned short int frame_delays[2] = {100, 250};\n\n"
                                         "const unsigned char image_code[2][2]=" +
                                         cArray
                                  << false << QList<int>{100, 250} << 4;
        QTest::newRow("C, Arduino, named")
            << cHeader +
                   "#ifndef BITLOOM_LOGO_H\n#define BITLOOM_LOGO_H\n#include <stdint.h>\n#include "
                   "<avr/pgmspace.h>\n"
                   "static const uint16_t logo_width = 8;\nstatic const uint16_t logo_height = 2;\n"
                   "static const uint16_t logo_text_length = 2;\nstatic const uint16_t logo_frame_count = "
                   "2;\n"
                   "static const uint16_t logo_frame_delays[2] = {100, 250};\n\n"
                   "static const uint8_t logo_code[2][2] PROGMEM =" +
                   cArray + "#endif\n"
            << false << QList<int>{100, 250} << 4;
        QTest::newRow("Pascal")
            << QByteArray("(*\n\tCode For Pascal & Delphi\n\tSize: Width: 8\t\t\tHeight: 2\n"
                          "\tScan Mode: Rows\n\tFrames: 2\t\t\tFPS: 4\n*)\n\n"
                          "const image_width : word = 8;\nconst image_height : word = 2;\n"
                          "const text_length : word = 2;\nconst frame_count : word = 2;\n"
                          "const frame_delays : array[0..1] of word = (300, 1000);\n\n"
                          "const image_code: array[0..1, 0..1] of byte=\n(\n"
                          "\t// frame 0: 300 ms\n\t(\n\t$81,\t//\t0001\n\t$42 \t//\t0002\n\t),\n"
                          "\t// frame 1: 1000 ms\n\t(\n\t$18,\t//\t0001\n\t$24 \t//\t0002\n\t) \n);\n")
            << false << QList<int>{300, 1000} << 4;
        const QByteArray basicHeader =
            "'\tCode For Basic\n'\tSize: Width: 8\t\t\tHeight: 2\n'\tScan Mode: Rows\n"
            "'\tFrames: 2\t\t\tFPS: 4\n'\n\n"
            "const image_width = 8\nconst image_height = 2\nconst text_length = 2\n";
        const QByteArray basicData = "image_code:\t'  4 Byte\n' frame 0: 300 ms\nData &h81,\t'\t0001\n"
                                     "Data &h42 \t'\t0002\n' frame 1: 1000 ms\nData &h18,\t'\t0001\n"
                                     "Data &h24 \t'\t0002\n";
        QTest::newRow("Basic") << basicHeader +
                                      "const frame_count = 2\nframe_delays:\t'  2 Word\nData 300%, 1000%\n"
                                      "'--------------------------------------------------------------\n\n" +
                                      basicData
                               << false << QList<int>{300, 1000} << 4;
        // The header's count alone cuts the Data bytes; no delays stated: 100 ms each.
        QTest::newRow("Basic, the header's count")
            << basicHeader + basicData << false << QList<int>{100, 100} << 4;
        QTest::newRow("another tool's array of frames")
            << QByteArray("const uint8_t anim[2][2] = {{0x81, 0x42}, {0x18, 0x24}};\n") << true
            << QList<int>{100, 100} << Animation::kDefaultFps;
        QTest::newRow("another tool's, the count left out")
            << QByteArray("byte anim[][2] = {\n  {B10000001, B01000010},\n  {B00011000, B00100100}\n};\n")
            << true << QList<int>{100, 100} << Animation::kDefaultFps;
        QTest::newRow("Pascal, another tool's")
            << QByteArray("const anim: array[0..1, 0..1] of byte = (($81, $42), ($18, $24));\n") << true
            << QList<int>{100, 100} << Animation::kDefaultFps;
        // NAME_frame_delays and NAME_frame_count written by hand beside the array NAME, before or
        // after it, in any notation.
        QTest::newRow("another tool's, its delays before it")
            << QByteArray("const uint16_t anim_frame_delays[] = {300, 1000};\n"
                          "const uint8_t anim[2][2] = {{0x81, 0x42}, {0x18, 0x24}};\n")
            << true << QList<int>{300, 1000} << Animation::kDefaultFps;
        QTest::newRow("another tool's, its delays after it")
            << QByteArray("const uint8_t anim[][2] = {{0x81, 0x42}, {0x18, 0x24}};\n"
                          "const uint16_t anim_frame_delays[2] = {0x12C, 1000};\n")
            << true << QList<int>{300, 1000} << Animation::kDefaultFps;
        QTest::newRow("another tool's flat array, its count and delays")
            << QByteArray(
                   "const uint8_t anim[] = {0x81, 0x42, 0x18, 0x24};\nconst int anim_frame_count = 2;\n"
                   "const uint16_t anim_frame_delays[] = {300, 1000};\n")
            << true << QList<int>{300, 1000} << Animation::kDefaultFps;
        QTest::newRow("Pascal, another tool's, its delays")
            << QByteArray("const anim_frame_delays: array[0..1] of word = (300, 1000);\n"
                          "const anim: array[0..1, 0..1] of byte = (($81, $42), ($18, $24));\n")
            << true << QList<int>{300, 1000} << Animation::kDefaultFps;
    }

    void sourceFrames() {
        QFETCH(QByteArray, text);
        QFETCH(bool, sizeGiven);
        QFETCH(QList<int>, delays);
        QFETCH(int, fps);
        TABLE_ROW({
            ArrayFile file;
            file.arrays = readSourceArrays(text.toStdString());
            DecodeRequest request;
            if (sizeGiven) {
                request.width = 8;
                request.height = 2;
            }
            const DecodedArray decoded = decodeArray(file, request);
            QCOMPARE(frameRows(decoded.animation), kTwoFrames);
            QCOMPARE(testpics::rows(decoded.matrix()), kTwoFrames.front());
            QCOMPARE(QList<int>(decoded.animation.delaysMs().begin(), decoded.animation.delaysMs().end()),
                     delays);
            QCOMPARE(decoded.animation.fps(), fps);
        });
    }

    // Frames whose counts disagree are refused, naming the lines and the counts: frames of
    // unequal length (a row moved from one frame to the next, the total the same), delays more or
    // fewer than the frames, a declared dimension or a stated count other than the frames held.
    void refusedFrames_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray header =
            "/*\n\tCode For C & C++\n\tSize: Width: 8\t\t\tHeight: 2\n\tScan Mode: Rows\n"
            "\tFrames: 2\t\t\tFPS: 4\n*/\n"
            "const unsigned short int image_width = 8;\n"
            "const unsigned short int image_height = 2;\n"
            "const unsigned short int text_length = 2;\n";
        const QByteArray twoFrames = "{\n\t{\n\t0x81,\n\t0x42\n\t},\n\t{\n\t0x18,\n\t0x24\n\t}\n};\n";
        QTest::newRow("a row moved to the frame before")
            << header + "const unsigned short int frame_count = 2;\n"
                        "const unsigned short int frame_delays[2] = {100, 250};\n"
                        "const unsigned char image_code[2][2]=\n"
                        "{\n\t{\n\t0x81,\n\t0x42,\n\t0x18\n\t},\n\t{\n\t0x24\n\t}\n};\n"
            << QStringLiteral("The array \"image_code\" (line 12): its frames differ in length: frame 2 "
                              "(line 19) holds 1 byte, frame 1 (line 14) 3; every frame must hold as many.");
        QTest::newRow("three delays for two frames")
            << header +
                   "const unsigned short int frame_count = 2;\n"
                   "const unsigned short int frame_delays[3] = {100, 250, 400};\n"
                   "const unsigned char image_code[2][2]=\n" +
                   twoFrames
            << QStringLiteral("The array \"image_code\" (line 12) has 2 frames but its frame delays (line "
                              "11) hold 3 delays.");
        QTest::newRow("declared with three frames")
            << header +
                   "const unsigned short int frame_count = 2;\n"
                   "const unsigned char image_code[3][2]=\n" +
                   twoFrames
            << QStringLiteral("The array \"image_code\" (line 11) is declared with 3 frames but holds 2.");
        QTest::newRow("the header and the constant disagree")
            << header +
                   "const unsigned short int frame_count = 3;\n"
                   "const unsigned char image_code[2][2]=\n" +
                   twoFrames
            << QStringLiteral("The array \"image_code\" (line 11): its header states 2 frames and its frame "
                              "count constant 3.");
        QTest::newRow("another tool's, declared with 3 bytes a frame")
            << QByteArray("const uint8_t anim[2][3] = {{0x81, 0x42}, {0x18, 0x24}};\n")
            << QStringLiteral("The array \"anim\" (line 1) is declared with 3 bytes a frame but its frames "
                              "hold 2.");
        QTest::newRow("another tool's, one delay for two frames")
            << QByteArray("const uint8_t anim[][2] = {{0x81, 0x42}, {0x18, 0x24}};\n"
                          "const uint16_t anim_frame_delays[] = {300};\n")
            << QStringLiteral("The array \"anim\" (line 1) has 2 frames but its frame delays (line 2) hold "
                              "1 delay.");
        QTest::newRow("another tool's, a count of 3 for two frames")
            << QByteArray("#define X 1\nconst int anim_frame_count = 3;\n"
                          "const uint8_t anim[][2] = {{0x81, 0x42}, {0x18, 0x24}};\n")
            << QStringLiteral(
                   "The array \"anim\" (line 3) holds 2 frames but its frame count constant states "
                   "3.");
        QTest::newRow("Pascal, a row moved")
            << QByteArray("const anim: array[0..1, 0..1] of byte =\n(\n($81, $42, $18),\n($24)\n);\n")
            << QStringLiteral("The array \"anim\" (line 1): its frames differ in length: frame 2 (line 4) "
                              "holds 1 byte, frame 1 (line 3) 3; every frame must hold as many.");
        QTest::newRow("Pascal, declared with three frames")
            << QByteArray("const anim: array[0..2, 0..1] of byte = (($81, $42), ($18, $24));\n")
            << QStringLiteral("The array \"anim\" (line 1) is declared with 3 frames but holds 2.");
    }

    void refusedFrames() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        TABLE_ROW({
            ArrayFile file;
            file.arrays = readSourceArrays(text.toStdString());
            DecodeRequest request;
            request.width = 8;
            request.height = 2;
            try {
                decodeArray(file, request);
                QFAIL("decoded");
            } catch (const Error& e) {
                QCOMPARE(QString::fromUtf8(e.what()), message);
            }
        });
    }

    // Nested arrays that are no frames, or whose bytes make one picture, decode as one picture as
    // they always did.
    void onePicture_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("rows");
        QTest::newRow("two groups, one picture of their bytes")
            << QByteArray("const uint8_t a[2][2] = {{0x81, 0x42}, {0x18, 0x24}};") << 16
            << QStringLiteral("#......#.#....#.\n...##.....#..#..");
        QTest::newRow("groups of two sizes")
            << QByteArray("const uint8_t a[] = {{0x81}, {0x42, 0x18, 0x24}};") << 16
            << QStringLiteral("#......#.#....#.\n...##.....#..#..");
        QTest::newRow("a value beside the groups")
            << QByteArray("const uint8_t a[] = {0x81, {0x42}, {0x18}, 0x24};") << 16
            << QStringLiteral("#......#.#....#.\n...##.....#..#..");
    }

    void onePicture() {
        QFETCH(QByteArray, text);
        QFETCH(int, width);
        QFETCH(QString, rows);
        TABLE_ROW({
            ArrayFile file;
            file.arrays = readSourceArrays(text.toStdString());
            DecodeRequest request;
            request.width = width;
            request.height = 2;
            const DecodedArray decoded = decodeArray(file, request);
            QCOMPARE(decoded.animation.count(), 1);
            QCOMPARE(testpics::rows(decoded.matrix()), rows);
        });
    }

    // A byte count that fits neither one picture nor the frames says both.
    void frameByteCount() {
        ArrayFile file;
        file.arrays = readSourceArrays("const uint8_t a[2][3] = {{1, 2, 3}, {4, 5, 6}};");
        DecodeRequest request;
        request.width = 8;
        request.height = 2;
        try {
            decodeArray(file, request);
            QFAIL("decoded");
        } catch (const ByteCountError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("holds 6 bytes")), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("Its 2 frames need 4.")), e.what());
        }
    }

    // A code file of two 8 x 2 frames with the delays 300 and 500 ms at a frame rate of 10, in
    // each place the delays can stand: the bytes the generator writes, and the frames and delays
    // they give back when the items are told.
    void codeFileDelays_data() {
        QTest::addColumn<BinMode>("placement");
        QTest::addColumn<bool>("frameCount"); // the frame count item is written and told
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refused"); // what the refusal says, or empty
        const auto row = [](const char* name, BinMode placement, bool count, const char* bytes,
                            const char* refused = "") {
            QTest::newRow(name) << placement << count << QByteArray(bytes) << QString::fromLatin1(refused);
        };
        row("none", BinMode::NoDelays, true, "02 00 0a 81 42 18 24");
        row("table-only", BinMode::DelayTableOnly, true, "02 00 0a 2c 01 f4 01", "no frame data");
        row("after-each", BinMode::DelayAfterFrame, true, "02 00 0a 81 42 2c 01 18 24 f4 01");
        row("before-each", BinMode::DelayBeforeFrame, true, "02 00 0a 2c 01 81 42 f4 01 18 24");
        row("table-after", BinMode::DelayTableAfterFrames, true, "02 00 0a 81 42 18 24 2c 01 f4 01");
        row("table-before", BinMode::DelayTableBeforeFrames, true, "02 00 0a 2c 01 f4 01 81 42 18 24");
        // Without the count, the delays' place says how many frames the bytes hold.
        row("after-each, no count", BinMode::DelayAfterFrame, false, "0a 81 42 2c 01 18 24 f4 01");
        row("table-before, no count", BinMode::DelayTableBeforeFrames, false, "0a 2c 01 f4 01 81 42 18 24");
        // Neither count nor delays: one picture, as always, which these bytes don't make.
        row("none, no count", BinMode::NoDelays, false, "0a 81 42 18 24", "needs 2 bytes");
    }

    void codeFileDelays() {
        QFETCH(BinMode, placement);
        QFETCH(bool, frameCount);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refused);
        TABLE_ROW({
            const std::vector<MatrixBitmap> frames{testpics::picture({"#......#", ".#....#."}),
                                                   testpics::picture({"...##...", "..#..#.."})};
            const std::vector<std::string> delays{"300", "500"};
            CodeFileSettings settings;
            settings.recFrameCount = frameCount;
            settings.frameCount = 2;
            settings.recFPS = true;
            settings.fps = 10;
            settings.binMode = placement;
            settings.delays = &delays;
            QCOMPARE(hex(codeFile(frames, settings)), bytes);

            DecodeRequest request;
            request.width = 8;
            request.height = 2;
            request.header = CodeFileHeader{false, false, frameCount, true, placement};
            const ArrayFile file = binaryFile(codeFile(frames, settings));
            if (!refused.isEmpty()) {
                try {
                    decodeArray(file, request);
                    QFAIL("decoded");
                } catch (const Error& e) {
                    QVERIFY2(QString::fromUtf8(e.what()).contains(refused), e.what());
                }
                return;
            }
            const DecodedArray decoded = decodeArray(file, request);
            QCOMPARE(frameRows(decoded.animation), kTwoFrames);
            const std::vector<int> back =
                placement == BinMode::NoDelays ? std::vector<int>{100, 100} : std::vector<int>{300, 500};
            QCOMPARE(decoded.animation.delaysMs(), back);
            QCOMPARE(decoded.animation.fps(), 10);
            QVERIFY(decoded.header == request.header);
        });
    }

    // Frames through Generate and back, for every layout in every language and C flavour and in
    // the code file: the same frames, delays and frame rate, the size and layout from the file.
    void roundTrip_data() {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<CodeMode>("mode");
        QTest::addColumn<CStyle>("cStyle");
        for (const Layout& layout : everyLayout()) {
            const std::string title = layoutTitle(layout);
            QTest::addRow("C, %s", title.c_str()) << layout << CodeMode::C << CStyle::Plain;
            QTest::addRow("C header, %s", title.c_str()) << layout << CodeMode::C << CStyle::Header;
            QTest::addRow("C Arduino, %s", title.c_str()) << layout << CodeMode::C << CStyle::Arduino;
            QTest::addRow("Pascal, %s", title.c_str()) << layout << CodeMode::Pascal << CStyle::Plain;
            QTest::addRow("Basic, %s", title.c_str()) << layout << CodeMode::Basic << CStyle::Plain;
            QTest::addRow("code file, %s", title.c_str()) << layout << CodeMode::Binary << CStyle::Plain;
        }
    }

    void roundTrip() {
        QFETCH(Layout, layout);
        QFETCH(CodeMode, mode);
        QFETCH(CStyle, cStyle);
        TABLE_ROW({
            std::vector<MatrixBitmap> frames;
            for (quint32 seed = 1; seed <= 3; ++seed)
                frames.push_back(testpics::randomPicture(13, 11, seed * 7));
            const std::vector<int> delays{40, 300, 65535};
            Animation animation(frames, delays, 25);
            GenerateSettings settings;
            settings.codeMode = mode;
            settings.layout = layout;
            settings.cStyle = cStyle;
            settings.name = cStyle == CStyle::Arduino ? "logo" : kDefaultOutputName;
            settings.hex = mode != CodeMode::Pascal;
            settings.comment = mode != CodeMode::Basic;
            settings.recScanMode = true;
            settings.recSize = true;
            settings.recFrameCount = true;
            settings.recFps = true;
            settings.binMode = BinMode::DelayTableAfterFrames;
            StringSink memo;
            ByteBuffer bytes;
            makeCode(animation, settings, memo, nullptr, QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()),
                     bytes);
            ArrayFile file;
            DecodeRequest request;
            if (mode == CodeMode::Binary) {
                file = binaryFile(bytes.bytes());
                request.header = CodeFileHeader{true, true, true, true, BinMode::DelayTableAfterFrames};
            } else {
                file.arrays = readSourceArrays(memo.str());
            }
            // Arduino's delays stay in flash with the frames.
            if (cStyle == CStyle::Arduino)
                QVERIFY(memo.str().find(
                            "static const uint16_t logo_frame_delays[3] PROGMEM = {40, 300, 65535};") !=
                        std::string::npos);
            const DecodedArray decoded = decodeArray(file, request);
            QVERIFY(decoded.layout == layout);
            QCOMPARE(decoded.animation.count(), 3);
            for (int f = 0; f < 3; ++f)
                QCOMPARE(testpics::rows(decoded.animation.frame(f)), testpics::rows(frames[std::size_t(f)]));
            QCOMPARE(decoded.animation.delaysMs(), delays);
            QCOMPARE(decoded.animation.fps(), 25);
        });
    }
};

QTEST_GUILESS_MAIN(TestFrameDecode)
#include "tst_framedecode.moc"
