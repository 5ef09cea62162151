// Writing the matrix as BMP, XBM and PBM: what is written opens again as the same matrix, in our
// import and in Qt's readers; the exact bytes of small files; ink by luminance for colour
// pictures; a failed write keeps the file that was there.

#include "FileSizeLimit.h"
#include "TableRow.h"
#include "TestPictures.h"
#include "base/Errors.h"
#include "matrix/files/ImageImport.h"
#include "matrix/files/PictureExport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace bitloom;

Q_DECLARE_METATYPE(bitloom::PictureFormat)
Q_DECLARE_METATYPE(bitloom::MatrixBitmap)

using testsupport::FileSizeLimit;

namespace {

QByteArray bytesOf(const MatrixBitmap& m, PictureFormat format, const QString& name = QStringLiteral("p")) {
    switch (format) {
    case PictureFormat::Bmp:
        return bmpBytes(m);
    case PictureFormat::Xbm:
        return xbmBytes(m, name);
    case PictureFormat::Pbm:
        return pbmBytes(m);
    }
    return QByteArray();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The error text of writing, or an empty string when it succeeds.
QString writeFailure(const QString& path, const MatrixBitmap& m, PictureFormat format) {
    try {
        writePictureFile(path, m, format);
    } catch (const Error& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

QString systemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code)) + QLatin1Char('.');
}

} // namespace

class TstPictureExport : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<PictureFormat>("format");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        const int sizes[][2] = {{1, 1}, {7, 3}, {8, 8}, {9, 17}, {33, 20}, {32767, 2}, {2, 32767}};
        for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Xbm, PictureFormat::Pbm})
            for (const auto& size : sizes)
                QTest::addRow("%s %d x %d", pictureFormatSuffix(format), size[0], size[1])
                    << format << size[0] << size[1];
    }

    // Written and opened again, the picture is the same matrix, in our import and in Qt's reader;
    // the file is what the byte function gives.
    void roundTrip() {
        QFETCH(PictureFormat, format);
        QFETCH(int, width);
        QFETCH(int, height);
        TABLE_ROW({
            const MatrixBitmap picture =
                testpics::randomPicture(width, height, quint32(width * 40000 + height));
            QTemporaryDir dir;
            const QString path =
                dir.filePath(QStringLiteral("p.") + QLatin1String(pictureFormatSuffix(format)));
            writePictureFile(path, picture, format);
            QCOMPARE(readAll(path), bytesOf(picture, format));
            const MatrixBitmap back = readPictureFile(path);
            if (width * height <= 1000)
                QCOMPARE(testpics::rows(back), testpics::rows(picture));
            QVERIFY(back == picture);
            const QImage qt(path);
            QVERIFY(!qt.isNull());
            QVERIFY(matrixFromImage(qt) == picture);
        });
    }

    // Every plane row is written whole or inverted; uniform and all-ink pictures come back too.
    void uniformPictures_data() {
        QTest::addColumn<PictureFormat>("format");
        QTest::addColumn<bool>("ink");
        for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Xbm, PictureFormat::Pbm}) {
            QTest::addRow("%s all ink", pictureFormatSuffix(format)) << format << true;
            QTest::addRow("%s no ink", pictureFormatSuffix(format)) << format << false;
        }
    }

    void uniformPictures() {
        QFETCH(PictureFormat, format);
        QFETCH(bool, ink);
        TABLE_ROW({
            MatrixBitmap picture(13, 5);
            picture.Fill(ink ? kBlack : kWhite);
            QTemporaryDir dir;
            const QString path =
                dir.filePath(QStringLiteral("p.") + QLatin1String(pictureFormatSuffix(format)));
            writePictureFile(path, picture, format);
            QCOMPARE(testpics::rows(readPictureFile(path)), testpics::rows(picture));
        });
    }

    // The exact files, written out by hand: X11's XBM layout of twelve values a line, a P4 PBM,
    // and a one-bit BMP whose set bits are background, bottom-up, rows padded to four bytes.
    void exactBytes_data() {
        QTest::addColumn<PictureFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<MatrixBitmap>("picture");
        QTest::addColumn<QByteArray>("expected");
        const MatrixBitmap nine = testpics::picture({
            "#.......#",
            ".#######.",
        });
        QTest::newRow("XBM 9 x 2") << PictureFormat::Xbm << QStringLiteral("arrow") << nine
                                   << QByteArray("#define arrow_width 9\n"
                                                 "#define arrow_height 2\n"
                                                 "static unsigned char arrow_bits[] = {\n"
                                                 "   0x01, 0x01, 0xfe, 0x00};\n");
        QTest::newRow("XBM 8 x 13, two lines")
            << PictureFormat::Xbm << QStringLiteral("8x13")
            << testpics::picture({
                   "#.......",
                   ".#......",
                   "..#.....",
                   "...#....",
                   "....#...",
                   ".....#..",
                   "......#.",
                   ".......#",
                   "########",
                   "........",
                   "##......",
                   "......##",
                   "#.#.#.#.",
               })
            << QByteArray("#define image_8x13_width 8\n"
                          "#define image_8x13_height 13\n"
                          "static unsigned char image_8x13_bits[] = {\n"
                          "   0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xff, 0x00, 0x03, 0xc0,\n"
                          "   0x55};\n");
        QTest::newRow("PBM 9 x 2") << PictureFormat::Pbm << QString() << nine
                                   << QByteArray("P4\n# Written by Bitloom\n9 2\n\x80\x80\x7f\x00", 32);
        QTest::newRow("BMP 9 x 2") << PictureFormat::Bmp << QString() << nine
                                   << QByteArray::fromHex("424d46000000000000003e000000" // file header
                                                          "28000000090000000200000001000100"
                                                          "0000000008000000130b0000130b0000"
                                                          "0200000000000000" // info header
                                                          "00000000ffffff00" // black, white
                                                          "80800000"         // row 1: .#######.
                                                          "7f000000");       // row 0: #.......#
        // The bits past the right edge are 0 whatever the last pixel, in the row's last byte and
        // in the padding after it.
        QTest::newRow("BMP 1 x 2") << PictureFormat::Bmp << QString() << testpics::picture({"#", "."})
                                   << QByteArray::fromHex("424d46000000000000003e000000"
                                                          "28000000010000000200000001000100"
                                                          "0000000008000000130b0000130b0000"
                                                          "0200000000000000"
                                                          "00000000ffffff00"
                                                          "80000000"   // row 1: .
                                                          "00000000"); // row 0: #
        QTest::newRow("BMP 12 x 1, no ink")
            << PictureFormat::Bmp << QString() << testpics::picture({"............"})
            << QByteArray::fromHex("424d42000000000000003e000000"
                                   "280000000c0000000100000001000100"
                                   "0000000004000000130b0000130b0000"
                                   "0200000000000000"
                                   "00000000ffffff00"
                                   "fff00000");
        QTest::newRow("BMP 33 x 1, ink at both ends")
            << PictureFormat::Bmp << QString() << testpics::picture({"#...............................#"})
            << QByteArray::fromHex("424d46000000000000003e000000"
                                   "28000000210000000100000001000100"
                                   "0000000008000000130b0000130b0000"
                                   "0200000000000000"
                                   "00000000ffffff00"
                                   "7fffffff00000000");
    }

    void exactBytes() {
        QFETCH(PictureFormat, format);
        QFETCH(QString, name);
        QFETCH(MatrixBitmap, picture);
        QFETCH(QByteArray, expected);
        TABLE_ROW({ QCOMPARE(bytesOf(picture, format, name), expected); });
    }

    // An XBM file is named after the file.
    void xbmNamedAfterTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("my logo.v2.xbm"));
        writePictureFile(path, testpics::picture({"#"}), PictureFormat::Xbm);
        QCOMPARE(readAll(path), QByteArray("#define my_logo_v2_width 1\n"
                                           "#define my_logo_v2_height 1\n"
                                           "static unsigned char my_logo_v2_bits[] = {\n"
                                           "   0x01};\n"));
    }

    void identifiers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("plain") << QStringLiteral("arrow") << QStringLiteral("arrow");
        QTest::newRow("letters, digits, underscores kept")
            << QStringLiteral("Logo_16x16") << QStringLiteral("Logo_16x16");
        QTest::newRow("blank and dash") << QStringLiteral("my-logo 2") << QStringLiteral("my_logo_2");
        QTest::newRow("dots") << QStringLiteral("a.b") << QStringLiteral("a_b");
        QTest::newRow("leading digit") << QStringLiteral("8x8") << QStringLiteral("image_8x8");
        QTest::newRow("empty") << QString() << QStringLiteral("image");
        QTest::newRow("accented letter, one underscore each")
            << QStringLiteral("caf\u00e9") << QStringLiteral("caf_");
        QTest::newRow("outside the basic plane, one underscore")
            << QStringLiteral("a\U0001F600b") << QStringLiteral("a_b");
        QTest::newRow("only punctuation") << QStringLiteral("--") << QStringLiteral("__");
    }

    void identifiers() {
        QFETCH(QString, name);
        QFETCH(QString, identifier);
        QCOMPARE(xbmIdentifier(name), identifier);
    }

    void formatForPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("known");
        QTest::addColumn<PictureFormat>("format");
        QTest::newRow("bmp") << QStringLiteral("/a/b.bmp") << true << PictureFormat::Bmp;
        QTest::newRow("XBM upper case") << QStringLiteral("b.XBM") << true << PictureFormat::Xbm;
        QTest::newRow("Pbm") << QStringLiteral("b.Pbm") << true << PictureFormat::Pbm;
        QTest::newRow("png") << QStringLiteral("b.png") << false << PictureFormat::Bmp;
        QTest::newRow("no extension") << QStringLiteral("bmp") << false << PictureFormat::Bmp;
        QTest::newRow("folder named like one") << QStringLiteral("x.bmp/b") << false << PictureFormat::Bmp;
    }

    void formatForPath() {
        QFETCH(QString, path);
        QFETCH(bool, known);
        QFETCH(PictureFormat, format);
        PictureFormat found = PictureFormat::Bmp;
        QCOMPARE(pictureFormatForPath(path, found), known);
        if (known)
            QCOMPARE(found, format);
    }

    // Colour pictures: ink where the luminance is below 128, whether the picture is kept as two
    // colours of a bit plane (either entry the ink, both, neither) or pixel by pixel.
    void colourThreshold_data() {
        QTest::addColumn<QList<Color>>("colours");
        QTest::addColumn<bool>("plane");
        QTest::addColumn<QString>("expected");
        const Color dark = rgb(0, 179, 0);     // luminance 127
        const Color light = rgb(0, 181, 0);    // luminance 128
        const Color red = rgb(255, 0, 0);      // 53
        const Color yellow = rgb(255, 255, 0); // 234
        QTest::newRow("plane, ink in entry 0")
            << QList<Color>{dark, light, light, dark} << true << QStringLiteral("#..#");
        QTest::newRow("plane, ink in entry 1")
            << QList<Color>{light, dark, dark, light} << true << QStringLiteral(".##.");
        QTest::newRow("plane, both ink")
            << QList<Color>{red, dark, dark, red} << true << QStringLiteral("####");
        QTest::newRow("plane, neither")
            << QList<Color>{yellow, light, light, yellow} << true << QStringLiteral("....");
        QTest::newRow("three colours")
            << QList<Color>{red, yellow, dark, light} << false << QStringLiteral("#.#.");
    }

    void colourThreshold() {
        QFETCH(QList<Color>, colours);
        QFETCH(bool, plane);
        QFETCH(QString, expected);
        MatrixBitmap picture(4, 1);
        picture.setPixelFormat(PixelFormat::pf24bit);
        picture.Fill(colours[0]);
        for (int x = 1; x < 4; ++x)
            picture.SetPixel(x, 0, colours[x]);
        QCOMPARE(picture.isPlane(), plane);
        TABLE_ROW({
            for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Xbm, PictureFormat::Pbm}) {
                QTemporaryDir dir;
                const QString path =
                    dir.filePath(QStringLiteral("p.") + QLatin1String(pictureFormatSuffix(format)));
                writePictureFile(path, picture, format);
                QCOMPARE(testpics::rows(readPictureFile(path)), expected);
            }
        });
    }

    // A replaced file keeps its permissions; a link stays a link, and the file it names is
    // replaced.
    void replacedFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.pbm"));
        writeAll(path, "old");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        const QString link = dir.filePath(QStringLiteral("link.pbm"));
        QVERIFY(QFile::link(path, link));
        const MatrixBitmap picture = testpics::picture({"#.#"});
        writePictureFile(link, picture, PictureFormat::Pbm);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(path), pbmBytes(picture));
        QCOMPARE(int(QFileInfo(path).permissions() & 0x7777),
                 int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser | QFileDevice::ReadGroup));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 (QStringList{QStringLiteral("link.pbm"), QStringLiteral("p.pbm")}));
    }

    void failures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("reason");
        QTest::newRow("past the file-size limit") << QStringLiteral("kept.bmp") << 100 << systemReason(EFBIG);
        QTest::newRow("into a missing folder") << QStringLiteral("none/p.bmp") << 0 << systemReason(ENOENT);
        QTest::newRow("onto a folder") << QStringLiteral("folder") << 0 << systemReason(EISDIR);
        QTest::newRow("a full device") << QStringLiteral("/dev/full") << 0 << systemReason(ENOSPC);
    }

    // A failed write says where and why, and leaves what was there as it was, with nothing beside
    // it.
    void failures() {
        QFETCH(QString, name);
        QFETCH(int, limit);
        QFETCH(QString, reason);
        TABLE_ROW({
            QTemporaryDir dir;
            const QString kept = dir.filePath(QStringLiteral("kept.bmp"));
            writeAll(kept, "old picture");
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
            const QString path = name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);
            const MatrixBitmap picture = testpics::randomPicture(64, 64, 7);
            for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Xbm, PictureFormat::Pbm}) {
                QString message;
                {
                    const FileSizeLimit guard(limit > 0 ? rlim_t(limit) : RLIM_INFINITY);
                    message = writeFailure(path, picture, format);
                }
                QCOMPARE(message, QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
                QCOMPARE(readAll(kept), QByteArray("old picture"));
                QCOMPARE(
                    QDir(dir.path())
                        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
                    (QStringList{QStringLiteral("folder"), QStringLiteral("kept.bmp")}));
            }
        });
    }

    // The format from the name: another extension is refused before anything is written.
    void formatFromTheName() {
        QTemporaryDir dir;
        const QString kept = dir.filePath(QStringLiteral("kept.png"));
        writeAll(kept, "old picture");
        try {
            writePictureFile(kept, testpics::randomPicture(9, 9, 3));
            QFAIL("a PNG name was written");
        } catch (const Error& e) {
            QCOMPARE(
                QString::fromStdString(e.what()),
                QStringLiteral("Cannot write file \"%1\". A picture is saved as a .bmp, .xbm or .pbm file.")
                    .arg(kept));
        }
        QCOMPARE(readAll(kept), QByteArray("old picture"));
        const QString xbm = dir.filePath(QStringLiteral("p.XBM"));
        writePictureFile(xbm, testpics::randomPicture(9, 9, 3));
        QVERIFY(readAll(xbm).startsWith("#define p_width 9\n"));
    }
};

QTEST_GUILESS_MAIN(TstPictureExport)
#include "tst_pictureexport.moc"
