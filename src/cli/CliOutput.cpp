#include "CliOutput.h"

#include "base/OutputTarget.h"
#include "base/PosixFile.h"
#include "codegen/ByteSink.h"
#include "codegen/FileSink.h"
#include "codegen/Generate.h"
#include "matrix/MatrixBitmap.h"

namespace bitloom {

namespace {

// makeCode, or makeCodeFromMatrix when the matrix is needed no more: one picture in memory, no copy.
GenerateResult generate(MatrixBitmap& matrix, bool keepMatrix, const GenerateSettings& settings,
                        TextSink& memo, const QDateTime& when, ByteSink& codeFile) {
    if (!keepMatrix)
        return makeCodeFromMatrix(matrix, settings, memo, nullptr, when, codeFile);
    MatrixBitmap generatorCopy;
    return makeCode(matrix, generatorCopy, settings, memo, nullptr, when, codeFile);
}

void generateBinary(MatrixBitmap& matrix, bool keepMatrix, const GenerateSettings& settings,
                    const QDateTime& when, const OutputTarget& destination) {
    StringSink memo;
    if (destination.isStream()) {
        StreamSink out(destination.openStream());
        generate(matrix, keepMatrix, settings, memo, when, out);
        out.close();
        return;
    }
    FileSink out(destination.path());
    generate(matrix, keepMatrix, settings, memo, when, out);
    out.commit();
}

void generateText(MatrixBitmap& matrix, bool keepMatrix, const GenerateSettings& settings,
                  const QDateTime& when, const OutputTarget& destination) {
    ByteBuffer noBytes; // text output writes none
    if (destination.isStream()) {
        // The array's element count is patched in at the end, so the text is complete first.
        StringSink memo;
        generate(matrix, keepMatrix, settings, memo, when, noBytes);
        PosixFile out = destination.openStream();
        out.write(memo.str().data(), memo.str().size());
        out.close();
        return;
    }
    FileSink memo(destination.path());
    generate(matrix, keepMatrix, settings, memo, when, noBytes);
    memo.commit();
}

} // namespace

void generateOutput(MatrixBitmap& matrix, const GenerateSettings& settings, const QDateTime& when,
                    const OutputTarget& destination, MatrixAfterwards afterwards) {
    const bool keep = afterwards == MatrixAfterwards::Keep;
    if (settings.codeMode == CodeMode::Binary)
        generateBinary(matrix, keep, settings, when, destination);
    else
        generateText(matrix, keep, settings, when, destination);
}

} // namespace bitloom
