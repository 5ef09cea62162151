#include "CliOutput.h"

#include "base/OutputTarget.h"
#include "base/PosixFile.h"
#include "codegen/ByteSink.h"
#include "codegen/FileSink.h"
#include "codegen/Generate.h"
#include "matrix/MatrixBitmap.h"

namespace bitloom {

namespace {

void generateBinary(MatrixBitmap& matrix, const GenerateSettings& settings, const QDateTime& when,
                    const OutputTarget& destination) {
    MatrixBitmap generatorCopy;
    StringSink memo;
    if (destination.isStream()) {
        StreamSink out(destination.openStream());
        makeCode(matrix, generatorCopy, settings, memo, nullptr, when, out);
        out.close();
        return;
    }
    FileSink out(destination.path());
    makeCode(matrix, generatorCopy, settings, memo, nullptr, when, out);
    out.commit();
}

void generateText(MatrixBitmap& matrix, const GenerateSettings& settings, const QDateTime& when,
                  const OutputTarget& destination) {
    MatrixBitmap generatorCopy;
    ByteBuffer noBytes; // text output writes none
    if (destination.isStream()) {
        // The array's element count is patched in at the end, so the text is complete first.
        StringSink memo;
        makeCode(matrix, generatorCopy, settings, memo, nullptr, when, noBytes);
        PosixFile out = destination.openStream();
        out.write(memo.str().data(), memo.str().size());
        out.close();
        return;
    }
    FileSink memo(destination.path());
    makeCode(matrix, generatorCopy, settings, memo, nullptr, when, noBytes);
    memo.commit();
}

} // namespace

void generateOutput(MatrixBitmap& matrix, const GenerateSettings& settings, const QDateTime& when,
                    const OutputTarget& destination) {
    if (settings.codeMode == CodeMode::Binary)
        generateBinary(matrix, settings, when, destination);
    else
        generateText(matrix, settings, when, destination);
}

} // namespace bitloom
