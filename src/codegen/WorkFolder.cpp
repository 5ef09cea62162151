#include "WorkFolder.h"

#include "base/PosixFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace bitloom {

namespace {
bool writableDirectory(const QString& path) {
    return canCreateIn(QFile::encodeName(path).toStdString());
}
} // namespace

QString chooseWorkFolder(const QString& executableDir, const QString& userDataDir) {
    const QString beside = QDir(executableDir).filePath(QStringLiteral("Temp"));
    // A "Temp" that exists must be a folder we can write; else we must be able to make it.
    const bool usable =
        QFileInfo::exists(beside) ? writableDirectory(beside) : writableDirectory(executableDir);
    if (usable || userDataDir.isEmpty())
        return beside;
    return QDir(userDataDir).filePath(QStringLiteral("Temp"));
}

QString workFolderPath() {
    return chooseWorkFolder(QCoreApplication::applicationDirPath(),
                            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QString codeFilePath() {
    return QDir(workFolderPath()).filePath(QStringLiteral("Code.tmp"));
}

void ensureWorkFolder() {
    const QString folder = workFolderPath();
    if (QFileInfo(folder).isDir())
        return;
    const QString executableDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(folder).absolutePath() == QDir(executableDir).absolutePath())
        createFolder(QFile::encodeName(folder).toStdString()); // one level, beside the executable
    else
        createFolder(QFile::encodeName(folder).toStdString(), true);
}

} // namespace bitloom
