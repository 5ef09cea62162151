#include "Batch.h"

#include "CliOutput.h"
#include "base/InputFile.h"
#include "base/OutputTarget.h"
#include "base/PosixFile.h"
#include "codegen/OutputName.h"
#include "matrix/Animation.h"
#include "matrix/files/ImageImport.h"
#include "matrix/files/PictureFrames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

namespace bitloom {

namespace {

[[noreturn]] void usage(const QString& message) {
    throw UsageError(message.toStdString());
}

// What an argument names as an option: "--name=x" and "--name" both "--name", "-ofile" "-o".
QString optionNameOf(const QByteArray& raw) {
    QString arg = QString::fromLocal8Bit(raw);
    if (arg == QStringLiteral("--output") || arg.startsWith(QStringLiteral("--output=")))
        return QStringLiteral("-o");
    if (arg.startsWith(QStringLiteral("-o")) && !arg.startsWith(QStringLiteral("--")))
        return QStringLiteral("-o");
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    return eq > 0 ? arg.left(eq) : arg;
}

// The options a manifest line can't give: the picture, its output and the batch's own options
// come from elsewhere; rendering text and sending are single runs' business.
bool refusedOnLine(const QString& option) {
    static const QStringList names = {
        QStringLiteral("--batch"),   QStringLiteral("--manifest"),       QStringLiteral("--out-dir"),
        QStringLiteral("--text"),    QStringLiteral("--image"),          QStringLiteral("-o"),
        QStringLiteral("--send"),    QStringLiteral("--export-picture"), QStringLiteral("--decode"),
        QStringLiteral("--baud"),    QStringLiteral("--flow"),           QStringLiteral("--begin"),
        QStringLiteral("--end"),     QStringLiteral("--array"),          QStringLiteral("--binary"),
        QStringLiteral("--source"),  QStringLiteral("--help"),           QStringLiteral("-h"),
        QStringLiteral("--version"), QStringLiteral("--layouts")};
    return names.contains(option);
}

// picture's output: its name with the extension replaced (or added), in outDir when given.
QByteArray outputFor(const QByteArray& picture, const QByteArray& outDir, CodeMode mode) {
    const QString path = QFile::decodeName(picture);
    const QFileInfo info(path);
    const QString file = info.completeBaseName().isEmpty() || info.suffix().isEmpty()
                             ? info.fileName() + batchExtension(mode)
                             : info.completeBaseName() + batchExtension(mode);
    const QString folder = outDir.isEmpty() ? path.left(path.size() - info.fileName().size())
                                            : QFile::decodeName(outDir) + QLatin1Char('/');
    return QFile::encodeName(folder + file);
}

BatchJob planJob(const CliOptions& options, const QByteArray& picture, const QList<QByteArray>& own,
                 const QString& where) {
    bool named = false;
    for (const QByteArray& word : own) {
        const QString option = optionNameOf(word);
        if (refusedOnLine(option))
            usage(QStringLiteral("%1: %2 has no effect in a manifest").arg(where, option));
        named = named || option == QStringLiteral("--name");
    }
    BatchJob job;
    job.picture = picture;
    try {
        job.options = parseCliOptions(options.batchOptions + own +
                                      QList<QByteArray>{QByteArrayLiteral("--image"), picture});
    } catch (const UsageError& e) {
        usage(where + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    }
    GenerateSettings& settings = job.options.generate;
    if (!named && isTextCode(settings.codeMode))
        settings.name = outputNameFromFileName(picture.toStdString());
    job.output = outputFor(picture, options.outDir, settings.codeMode);
    job.options.output = job.output;
    return job;
}

// One picture read and converted, its output written.
void convert(const BatchJob& job, const QDateTime& when) {
    const OutputTarget destination(job.output.toStdString());
    const std::optional<FileStatus> input = tryFileStatus(job.picture.toStdString());
    const std::optional<FileStatus> output = destination.status();
    if (input && output && input->sameFileAs(*output))
        throw UsageError(QStringLiteral("its output %1 is the picture itself")
                             .arg(quoted(QFile::decodeName(job.output)))
                             .toStdString());
    // Every frame of an animated picture, as a single run takes it.
    Animation frames = readPictureFrames(job.picture, job.options.prepare);
    applyFrameTiming(frames, job.options, frames.isAnimated());
    for (const MatrixOperation& operation : job.options.operations)
        applyOperation(frames, operation);
    generateOutput(frames, job.options.generate, when, destination, MatrixAfterwards::Drop);
}

} // namespace

QString batchExtension(CodeMode mode) {
    switch (mode) {
    case CodeMode::C:
        return QStringLiteral(".h");
    case CodeMode::Pascal:
        return QStringLiteral(".pas");
    case CodeMode::Basic:
        return QStringLiteral(".bas");
    case CodeMode::Binary:
        break;
    }
    return QStringLiteral(".bin");
}

QList<QByteArray> manifestWords(const QByteArray& line) {
    QList<QByteArray> words;
    QByteArray word;
    bool inWord = false;
    char quote = 0;
    for (const char c : line) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote)
        usage(QStringLiteral("a quote is not closed"));
    if (inWord)
        words << word;
    return words;
}

std::vector<BatchJob> planBatch(const CliOptions& options) {
    std::vector<BatchJob> jobs;
    for (const QByteArray& picture : options.batchPictures)
        jobs.push_back(planJob(options, picture, {}, quoted(QFile::decodeName(picture))));
    if (!options.manifest.isEmpty()) {
        const QString manifest = QFile::decodeName(options.manifest);
        const std::string text = readWholeFile(options.manifest.toStdString());
        const QList<QByteArray> lines = QByteArray::fromStdString(text).split('\n');
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const QString where = QStringLiteral("--manifest %1, line %2").arg(quoted(manifest)).arg(n + 1);
            QList<QByteArray> words;
            try {
                words = manifestWords(lines[n]);
            } catch (const UsageError& e) {
                usage(where + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
            }
            if (words.isEmpty() || words.front().startsWith('#'))
                continue;
            if (words.front().isEmpty() || words.front().startsWith('-'))
                usage(where + QStringLiteral(": the line starts with the picture's file name"));
            jobs.push_back(planJob(options, words.front(), words.mid(1), where));
        }
    }
    if (jobs.empty())
        usage(QStringLiteral("--manifest %1 names no picture")
                  .arg(quoted(QFile::decodeName(options.manifest))));
    // Two pictures writing one file: the second would replace the first.
    QHash<QString, QByteArray> writers;
    for (const BatchJob& job : jobs) {
        const QString target = QFileInfo(QFile::decodeName(job.output)).absoluteFilePath();
        const auto other = writers.constFind(target);
        if (other != writers.constEnd())
            usage(QStringLiteral("%1 and %2 would both write %3")
                      .arg(quoted(QFile::decodeName(*other)), quoted(QFile::decodeName(job.picture)),
                           quoted(QFile::decodeName(job.output))));
        writers.insert(target, job.picture);
    }
    return jobs;
}

std::vector<BatchFailure> runBatch(const std::vector<BatchJob>& jobs, const QDateTime& when,
                                   unsigned threads) {
    std::vector<QString> messages(jobs.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            try {
                convert(jobs[i], when);
            } catch (const std::bad_alloc&) {
                messages[i] = QStringLiteral("not enough memory");
            } catch (const std::exception& e) {
                messages[i] = QString::fromLocal8Bit(e.what());
                if (messages[i].isEmpty())
                    messages[i] = QStringLiteral("failed");
            }
        }
    };
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = unsigned(std::min<std::size_t>(threads, jobs.size()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the threads there are share the work
        }
    }
    work();
    for (std::thread& thread : pool)
        thread.join();
    std::vector<BatchFailure> failures;
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (!messages[i].isEmpty())
            failures.push_back({jobs[i].picture, messages[i]});
    return failures;
}

} // namespace bitloom
