// Output names: the identifiers a name gives, the names refused and why, and names taken from
// picture files.

#include "base/Errors.h"
#include "codegen/OutputName.h"

#include <QTest>

using namespace bitloom;

class TestOutputName : public QObject {
    Q_OBJECT

private slots:
    void identifiers_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("array");
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<QByteArray>("height");
        QTest::addColumn<QByteArray>("textLength");
        QTest::addColumn<QByteArray>("guard");
        // The default keeps every earlier output's names, text_length included.
        QTest::newRow("image") << QByteArray("image") << QByteArray("image_code") << QByteArray("image_width")
                               << QByteArray("image_height") << QByteArray("text_length")
                               << QByteArray("BITLOOM_IMAGE_H");
        QTest::newRow("logo") << QByteArray("logo") << QByteArray("logo_code") << QByteArray("logo_width")
                              << QByteArray("logo_height") << QByteArray("logo_text_length")
                              << QByteArray("BITLOOM_LOGO_H");
        // Only the exact default name keeps the bare text_length.
        QTest::newRow("Image") << QByteArray("Image") << QByteArray("Image_code") << QByteArray("Image_width")
                               << QByteArray("Image_height") << QByteArray("Image_text_length")
                               << QByteArray("BITLOOM_IMAGE_H");
        QTest::newRow("_2_arrow") << QByteArray("_2_arrow") << QByteArray("_2_arrow_code")
                                  << QByteArray("_2_arrow_width") << QByteArray("_2_arrow_height")
                                  << QByteArray("_2_arrow_text_length") << QByteArray("BITLOOM__2_ARROW_H");
    }

    void identifiers() {
        QFETCH(QByteArray, name);
        const OutputNames names = outputNames(name.toStdString());
        QTEST(QByteArray::fromStdString(names.array), "array");
        QTEST(QByteArray::fromStdString(names.width), "width");
        QTEST(QByteArray::fromStdString(names.height), "height");
        QTEST(QByteArray::fromStdString(names.textLength), "textLength");
        QTEST(QByteArray::fromStdString(names.guard), "guard");
    }

    void rules_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("problem"); // a part of the message; empty: accepted
        QTest::newRow("the default") << QByteArray("image") << QByteArray();
        QTest::newRow("letters, digits, underscores") << QByteArray("Logo_2x") << QByteArray();
        QTest::newRow("leading underscore") << QByteArray("_2_arrow") << QByteArray();
        QTest::newRow("a lone underscore") << QByteArray("_") << QByteArray();
        QTest::newRow("longest") << QByteArray(int(kMaxOutputNameLength), 'a') << QByteArray();
        // A keyword's case changed is no C keyword, and no word of Pascal or Basic either.
        QTest::newRow("Int") << QByteArray("Int") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray("the name is empty");
        QTest::newRow("hyphen") << QByteArray("my-logo")
                                << QByteArray("'my-logo' holds '-'; a name holds only");
        QTest::newRow("blank") << QByteArray("my logo") << QByteArray("holds ' '");
        QTest::newRow("a letter beyond ASCII")
            << QByteArray("gr\xc3\xbcn") << QByteArray("holds '\xc3\xbc'; a name holds only the letters A-Z");
        QTest::newRow("a broken UTF-8 byte") << QByteArray("a\xff") << QByteArray("holds '\xff'");
        QTest::newRow("a control character, escaped")
            << QByteArray("a\x1b[2J") << QByteArray("'a\\x1b[2J' holds '\\x1b'");
        QTest::newRow("leading digit") << QByteArray("2arrow") << QByteArray("starts with a digit");
        QTest::newRow("too long") << QByteArray(int(kMaxOutputNameLength) + 1, 'a')
                                  << QByteArray("is 52 characters long; a name has at most 51");
        QTest::newRow("C keyword") << QByteArray("int") << QByteArray("'int' is a reserved word of C/C++");
        QTest::newRow("C++ keyword") << QByteArray("constexpr") << QByteArray("reserved word of C/C++");
        QTest::newRow("C11 keyword") << QByteArray("_Bool") << QByteArray("reserved word of C/C++");
        QTest::newRow("Pascal, any case") << QByteArray("BEGIN") << QByteArray("reserved word of Pascal");
        QTest::newRow("Pascal only") << QByteArray("downto") << QByteArray("reserved word of Pascal");
        QTest::newRow("Basic, any case") << QByteArray("Data") << QByteArray("reserved word of Basic");
        QTest::newRow("Basic only") << QByteArray("gosub") << QByteArray("reserved word of Basic");
        // The Basic opening's count word, replaced wherever it stands in the text.
        QTest::newRow("the Basic count's word")
            << QByteArray("myBasicCount") << QByteArray("holds \"basiccount\"");
    }

    void rules() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, problem);
        const QByteArray got = QByteArray::fromStdString(outputNameProblem(name.toStdString()));
        if (problem.isEmpty()) {
            QVERIFY2(got.isEmpty(), got.constData());
            checkOutputName(name.toStdString());
            return;
        }
        QVERIFY2(got.contains(problem), got.constData());
        try {
            checkOutputName(name.toStdString());
            QFAIL("accepted");
        } catch (const Error& e) {
            QCOMPARE(QByteArray(e.what()), "Name: " + got);
        }
    }

    void fromFileName_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("logo.bmp") << QByteArray("logo");
        QTest::newRow("leading digit, hyphen") << QByteArray("2-arrow.bmp") << QByteArray("_2_arrow");
        QTest::newRow("folder left out") << QByteArray("icons/v1.2/arrow.pbm") << QByteArray("arrow");
        QTest::newRow("the last extension only") << QByteArray("icon.small.xbm") << QByteArray("icon_small");
        QTest::newRow("no extension") << QByteArray("battery") << QByteArray("battery");
        QTest::newRow("a hidden file's dot") << QByteArray(".logo") << QByteArray("_logo");
        QTest::newRow("blanks and symbols") << QByteArray("my icon (1).bmp") << QByteArray("my_icon__1_");
        QTest::newRow("each UTF-8 byte") << QByteArray("gr\xc3\xbcn.bmp") << QByteArray("gr__n");
        QTest::newRow("nothing left") << QByteArray(".bmp") << QByteArray("_bmp");
        QTest::newRow("empty") << QByteArray("dir/") << QByteArray("image");
        QTest::newRow("C keyword") << QByteArray("int.bmp") << QByteArray("int_");
        QTest::newRow("Pascal keyword") << QByteArray("Begin.bmp") << QByteArray("Begin_");
        QTest::newRow("Basic keyword") << QByteArray("data.bmp") << QByteArray("data_");
        QTest::newRow("the Basic count's word") << QByteArray("BasicCount7.bmp") << QByteArray("Basicount7");
        QTest::newRow("cut to the longest")
            << QByteArray(80, 'x') + ".bmp" << QByteArray(int(kMaxOutputNameLength), 'x');
        QTest::newRow("digit, cut") << QByteArray(80, '7')
                                    << "_" + QByteArray(int(kMaxOutputNameLength) - 1, '7');
    }

    // The rule's result, and always a name the rules accept.
    void fromFileName() {
        QFETCH(QByteArray, file);
        const std::string name = outputNameFromFileName(file.toStdString());
        QTEST(QByteArray::fromStdString(name), "name");
        QCOMPARE(QByteArray::fromStdString(outputNameProblem(name)), QByteArray());
    }
};

QTEST_APPLESS_MAIN(TestOutputName)
#include "tst_outputname.moc"
