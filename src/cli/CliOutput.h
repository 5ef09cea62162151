#pragma once
// Writing one conversion's output: the array text or the binary code file of a matrix, to a file
// (replaced through a temporary file) or straight into a stream. A single run and every picture
// of a batch write through here, so their outputs are the same bytes.

#include <QDateTime>

namespace bitloom {

class MatrixBitmap;
class OutputTarget;
struct GenerateSettings;

// Whether the caller uses the matrix after Generate. Keep: it is converted in place, as the window's
// Generate converts it, and the generator reads a copy. Drop: the generator reads the matrix
// itself, so the run holds one picture; the matrix is left in the generator's form.
enum class MatrixAfterwards { Keep, Drop };

// Generate run on matrix, its output written to destination. Nothing is left at destination when
// it fails. The output is the same bytes either way.
void generateOutput(MatrixBitmap& matrix, const GenerateSettings& settings, const QDateTime& when,
                    const OutputTarget& destination, MatrixAfterwards afterwards);

} // namespace bitloom
