#pragma once
// bitloom-cli's options, parsed without any Qt application so that a bad command line is
// refused before anything starts.

#include "matrix/Errors.h"

#include <QString>
#include <QStringList>

namespace bitloom {

struct CliOptions {
    QString text = QStringLiteral("Test");
    QString font = QStringLiteral("Tahoma");
    int size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int width = 32;
    int height = 16;
    bool autoSize = false;
    int offsetX = 0;
    int offsetY = 0;
    bool flipH = false;
    bool flipV = false;
    QString image;    // a picture file to use as the matrix instead of the text
    int codeMode = 0; // 0 c, 1 pascal, 2 basic, 3 binary
    bool columns = false;
    bool decimal = false;
    bool noComment = false;
    bool binScanMode = false;
    bool binSize = false;
    QString output; // empty: standard output
    bool help = false;
    bool version = false;
};

// A bad option or value; the message names it.
class UsageError : public Error {
public:
    using Error::Error;
};

// args without the program name.
CliOptions parseCliOptions(const QStringList& args);
QString cliHelpText();

} // namespace bitloom
