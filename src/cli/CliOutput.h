#pragma once
// Writing one conversion's output: the array text or the binary code file of a matrix, to a file
// (replaced through a temporary file) or straight into a stream. A single run and every picture
// of a batch write through here, so their outputs are the same bytes.

#include <QDateTime>

namespace bitloom {

class Animation;
class ByteSink;
class OutputTarget;
class TextSink;
struct GenerateResult;
struct GenerateSettings;

// Whether the caller uses the frames after Generate. Keep: they are converted in place, as the
// window's Generate converts the matrix, and the generator reads a copy. Drop: the generator reads
// the frames themselves, so the run holds one copy of them; they are left in the generator's form.
enum class MatrixAfterwards { Keep, Drop };

// Generate run on the frames (one for a single matrix), its output written to destination. Nothing
// is left at destination when it fails. The output is the same bytes either way.
// Generate run on the frames as afterwards says, its output going to memo or codeFile.
GenerateResult generateFrames(Animation& frames, bool keep, const GenerateSettings& settings, TextSink& memo,
                              const QDateTime& when, ByteSink& codeFile);

void generateOutput(Animation& frames, const GenerateSettings& settings, const QDateTime& when,
                    const OutputTarget& destination, MatrixAfterwards afterwards);

} // namespace bitloom
