#pragma once
// Writing one conversion's output: the array text or the binary code file of a matrix, to a file
// (replaced through a temporary file) or straight into a stream. A single run and every picture
// of a batch write through here, so their outputs are the same bytes.

#include <QDateTime>

namespace bitloom {

class MatrixBitmap;
class OutputTarget;
struct GenerateSettings;

// Generate run on matrix (converted in place, as the window's Generate does), its output written
// to destination. Nothing is left at destination when it fails.
void generateOutput(MatrixBitmap& matrix, const GenerateSettings& settings, const QDateTime& when,
                    const OutputTarget& destination);

} // namespace bitloom
