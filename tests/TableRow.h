#pragma once
// The body of one row of a data-driven test. An exception that leaves a test function ends the
// whole test program without its text, so the rows after it never run; inside TABLE_ROW it fails
// this row alone, named, with the exception's text, and the next row runs.
//
//     void reads() {
//         QFETCH(QByteArray, bytes);
//         TABLE_ROW({
//             const MatrixBitmap m = readPictureFile(writeFile(bytes));
//             QCOMPARE(testpics::rows(m), expected);
//         });
//     }

#include <QString>
#include <QTest>

#include <exception>

#define TABLE_ROW(...)                                                                                       \
    do {                                                                                                     \
        try {                                                                                                \
            __VA_ARGS__                                                                                      \
        } catch (const std::exception& tableRowError) {                                                      \
            QFAIL(qPrintable(QStringLiteral("Row \"%1\" ended by an exception: %2")                          \
                                 .arg(QString::fromUtf8(QTest::currentDataTag()),                            \
                                      QString::fromUtf8(tableRowError.what()))));                            \
        }                                                                                                    \
    } while (false)
