#pragma once
// bitloom-cli --batch: many pictures converted in one run, on every core. Each picture is
// converted as a single run with --image would convert it, with the batch's options and the
// options on its line of the manifest, and written to a file of its own: the picture's name with
// the language's extension (.h, .pas, .bas, .bin), beside the picture or in --out-dir. Its array is
// named after the picture's file name unless its line gives --name. A picture that fails is
// reported by name and the others are still converted.

#include "CliOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <vector>

namespace bitloom {

// One picture of a batch: its file, its output and the options of its single run.
struct BatchJob {
    QByteArray picture;
    QByteArray output;
    CliOptions options;
};

// The output file's extension for a code mode: ".h", ".pas", ".bas" or ".bin".
QString batchExtension(CodeMode mode);

// A manifest line cut into words: blanks separate them, single or double quotes keep blanks
// (and the other quote) inside one. Throws UsageError for an unclosed quote.
QList<QByteArray> manifestWords(const QByteArray& line);

// The jobs of a batch command line: its pictures, then the manifest's lines (blank lines and lines
// starting with # skipped; names relative to the working folder). Throws UsageError for a bad
// option on a line (naming the manifest and the line), for a name holding a NUL byte (shown
// escaped) and for two pictures that would write the same output (however their folders are
// named), FileError when the manifest can't be read and Error when it holds more than 16 MiB.
// Nothing is written.
std::vector<BatchJob> planBatch(const CliOptions& options);

struct BatchFailure {
    QByteArray picture;
    QString message;
};

// Converts every job on up to `threads` threads (0: one per core) and returns the failures in
// the jobs' order. `when` is every header's date line.
std::vector<BatchFailure> runBatch(const std::vector<BatchJob>& jobs, const QDateTime& when,
                                   unsigned threads = 0);

} // namespace bitloom
