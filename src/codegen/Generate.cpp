#include "Generate.h"

#include "FCODE.h"
#include "base/Errors.h"
#include "matrix/MatrixBitmap.h"

#include <vector>

namespace bitloom {

void writeArrayText(const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress,
                    const ArrayTextSettings& settings) {
    TCODE code;
    setUpArrayText(code, picture, memo, progress, settings);
    code.Start();
    code.Process();
    code.Stop();
}

void checkTextLength(const QString& text) {
    if (text.size() > kMaxTextLength)
        throw Error("The text is " + std::to_string(text.size()) +
                    " characters long; text_length holds at most " + std::to_string(kMaxTextLength));
}

namespace {

// Generate's conversion of the matrix, after the checks that come before any change.
void convertForGenerate(MatrixBitmap& matrix, const GenerateSettings& settings) {
    if (isTextCode(settings.codeMode)) {
        checkTextLength(settings.text);
        checkOutputName(settings.name);
    }
    matrix.ConvertToBWThreshold(-1);
    matrix.ConvertTo(16, DitherMethod::ieOrdered);
}

// The header and the array, or the code file, from the picture the generator reads: the matrix
// in the 16 standard colours, where the light grey that ConvertTo left for white is white again.
GenerateResult generateFrom(const MatrixBitmap& generatorCopy, const GenerateSettings& settings,
                            TextSink& memo, ProgressPane* progress, const QDateTime& when, ByteSink& codeFile,
                            const QLocale& locale) {
    GenerateResult result;
    result.width = generatorCopy.Width();
    result.height = generatorCopy.Height();
    result.codeMode = settings.codeMode;
    result.layout = settings.layout;

    if (settings.codeMode == CodeMode::Binary) {
        CodeFileSettings binary;
        binary.layout = result.layout;
        binary.recScanMode = settings.recScanMode;
        binary.recSize = settings.recSize;
        TCODE code;
        setUpCodeFile(code, generatorCopy, memo, progress, binary, codeFile);
        code.Clear();
        code.StartFile();
        code.Process();
        code.StopFile();
        result.codeFileWritten = true;
        return result;
    }

    memo.clear();
    const Declarations declarations{settings.name, settings.cStyle};
    memo.append(StartComment(result.width, result.height, result.layout, settings.codeMode, settings.caption,
                             settings.text, when, locale, declarations));
    ArrayTextSettings text;
    text.codeMode = settings.codeMode;
    text.layout = result.layout;
    text.comment = settings.comment;
    text.hex = settings.hex;
    text.codeName = outputNames(settings.name).array;
    text.cStyle = settings.cStyle;
    writeArrayText(generatorCopy, memo, progress, text);
    memo.append(EndText(settings.codeMode, declarations));
    return result;
}

} // namespace

GenerateResult makeCode(MatrixBitmap& matrix, MatrixBitmap& generatorCopy, const GenerateSettings& settings,
                        TextSink& memo, ProgressPane* progress, const QDateTime& when, ByteSink& codeFile,
                        const QLocale& locale) {
    convertForGenerate(matrix, settings);
    generatorCopy = matrix;
    generatorCopy.setPixelFormat(PixelFormat::pf4bit);
    return generateFrom(generatorCopy, settings, memo, progress, when, codeFile, locale);
}

GenerateResult makeCodeFromMatrix(MatrixBitmap& matrix, const GenerateSettings& settings, TextSink& memo,
                                  ProgressPane* progress, const QDateTime& when, ByteSink& codeFile,
                                  const QLocale& locale) {
    prepareForGenerate(matrix, settings);
    return generateFromPrepared(matrix, settings, memo, progress, when, codeFile, locale);
}

void prepareForGenerate(MatrixBitmap& matrix, const GenerateSettings& settings) {
    convertForGenerate(matrix, settings);
}

GenerateResult generateFromPrepared(MatrixBitmap& converted, const GenerateSettings& settings, TextSink& memo,
                                    ProgressPane* progress, const QDateTime& when, ByteSink& codeFile,
                                    const QLocale& locale) {
    converted.setPixelFormat(PixelFormat::pf4bit);
    return generateFrom(converted, settings, memo, progress, when, codeFile, locale);
}

} // namespace bitloom
