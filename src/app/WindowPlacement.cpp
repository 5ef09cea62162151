#include "WindowPlacement.h"

#include "base/Errors.h"
#include "base/InputFile.h"
#include "base/PosixFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <optional>

namespace bitloom {

namespace {

const QByteArray kSection = QByteArrayLiteral("Form1FormState");
const char* const kMaximized = "Maximized";
const char* const kSaved = "Saved";
const char* const kLeft = "Left";
const char* const kTop = "Top";
const char* const kRight = "Right";
const char* const kBottom = "Bottom";

const QByteArray kRecentSection = QByteArrayLiteral("RecentFiles");
const QByteArray kRecentPath = QByteArrayLiteral("File");
const QByteArray kRecentKind = QByteArrayLiteral("Kind");

// Larger than any screen; a hand-edited size beyond it is not a size we restore.
constexpr qint64 kMaxExtent = 65535;
// Far beyond any desktop, but small enough that corner plus size can't overflow.
constexpr qint64 kMaxCoordinate = 1 << 24;
// Our file holds a few lines; anything this large is not ours to parse or rewrite.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// A number as the INI store reads it: optional sign and decimal digits, blanks around.
std::optional<int> toInt(const QByteArray& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

bool isSectionLine(const QByteArray& trimmed) {
    return trimmed.startsWith('[') && trimmed.endsWith(']');
}

bool isSection(const QByteArray& trimmed, const QByteArray& name) {
    return isSectionLine(trimmed) &&
           trimmed.mid(1, trimmed.size() - 2).trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// The key of a "key=value" line, or an empty array.
QByteArray keyOf(const QByteArray& trimmed) {
    const qsizetype equals = trimmed.indexOf('=');
    if (equals <= 0)
        return QByteArray();
    return trimmed.left(equals).trimmed();
}

// Lines [first, last) of the placement's section, the header excluded; first < 0 when absent.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype first = -1;
    qsizetype last = -1;
};

SectionSpan findSection(const QList<QByteArray>& lines, const QByteArray& section = kSection) {
    SectionSpan span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines[i].trimmed();
        if (span.header < 0) {
            if (isSection(trimmed, section)) {
                span.header = i;
                span.first = i + 1;
            }
        } else if (isSectionLine(trimmed)) {
            span.last = i;
            return span;
        }
    }
    if (span.header >= 0)
        span.last = lines.size();
    return span;
}

// The section `name` of the lines replaced by `section` (its header line first), or `section`
// added at the end when the file has none; the blank lines before the next section stay.
void replaceSection(QList<QByteArray>& lines, const QByteArray& name, const QList<QByteArray>& section,
                    const QByteArray& cr) {
    const SectionSpan span = findSection(lines, name);
    if (span.header < 0) {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines.append(cr); // a blank line between sections
        lines.append(section);
        return;
    }
    qsizetype end = span.last;
    while (end > span.first && lines[end - 1].trimmed().isEmpty())
        --end;
    lines.remove(span.header, end - span.header);
    for (qsizetype i = 0; i < section.size(); ++i)
        lines.insert(span.header + i, section[i]);
}

// The whole file, or an error text; refuses what is not a plain file (a FIFO would block).
bool readWhole(const QString& path, QByteArray& content, QString& error) {
    try {
        const InputFile file(path);
        if (file.size() > std::uint64_t(kMaxFileSize)) {
            error = QStringLiteral("File too large");
            return false;
        }
        content = QByteArray::fromStdString(file.readAll());
        return true;
    } catch (const FileError& e) {
        error = e.reason();
        return false;
    }
}

// The first of the settings files that exists, read whole; nothing when none exists or the first
// that does can't be read.
std::optional<QByteArray> firstSettingsText(const QStringList& files) {
    for (const QString& file : files) {
        if (!QFileInfo::exists(file))
            continue;
        QByteArray content;
        QString error;
        if (!readWhole(file, content, error))
            return std::nullopt;
        return content;
    }
    return std::nullopt;
}

[[noreturn]] void throwSaveError(const QString& file, const QString& reason,
                                 const QString& what = QStringLiteral("the window placement")) {
    const QString message =
        QStringLiteral("Cannot save %1 in \"%2\": %3").arg(what, QDir::toNativeSeparators(file), reason);
    throw Error(message.toLocal8Bit().toStdString());
}

// Replaces the file with the text made from its present content, through a temporary file
// beside it, which replaces the file only when complete: a full disk or a size limit leaves the
// old file as it was.
template <class Edit> void rewriteSettings(const QString& file, const QString& what, Edit edit) {
    QByteArray existing;
    if (QFileInfo::exists(file)) {
        QString error;
        // What we can't read we can't keep: leave the file alone rather than lose its other lines.
        if (!readWhole(file, existing, error))
            throwSaveError(file, error, what);
    } else {
        // The per-user folder may not exist yet.
        createFolder(QFile::encodeName(QFileInfo(file).absolutePath()).toStdString(), true);
    }
    const QByteArray text = edit(existing);
    try {
        TemporaryFile out(QFile::encodeName(file).toStdString());
        out.file().write(text.constData(), std::size_t(text.size()));
        out.commit();
    } catch (const IoError& e) {
        throwSaveError(file, QString::fromLocal8Bit(std::strerror(e.code())), what);
    }
}

bool writableDirectory(const QString& path) {
    return canCreateIn(QFile::encodeName(path).toStdString());
}

} // namespace

bool placementApplies(const WindowPlacement& placement) {
    return placement.saved && placement.left && placement.top;
}

QRect placementBounds(const WindowPlacement& placement, const QRect& present) {
    const auto coordinate = [](qint64 v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); };
    const qint64 left = coordinate(placement.left.value_or(present.x()));
    const qint64 top = coordinate(placement.top.value_or(present.y()));
    qint64 width = placement.right ? qint64(*placement.right) - left : present.width();
    qint64 height = placement.bottom ? qint64(*placement.bottom) - top : present.height();
    if (width <= 0 || width > kMaxExtent)
        width = present.width();
    if (height <= 0 || height > kMaxExtent)
        height = present.height();
    return QRect(int(left), int(top), int(width), int(height));
}

QRect keepCornerOnScreen(const QRect& bounds, const QList<QRect>& screens) {
    const QPoint corner = bounds.topLeft();
    const bool onScreen = std::any_of(screens.begin(), screens.end(),
                                      [&](const QRect& screen) { return screen.contains(corner); });
    return onScreen ? bounds : bounds.translated(-corner);
}

WindowPlacement placementOf(const QRect& normalBounds, bool maximized) {
    WindowPlacement placement;
    placement.maximized = maximized;
    placement.saved = true;
    placement.left = normalBounds.x();
    placement.top = normalBounds.y();
    placement.right = normalBounds.x() + normalBounds.width();
    placement.bottom = normalBounds.y() + normalBounds.height();
    return placement;
}

QStringList placementFiles(const QString& executablePath, bool exeDirWritable, const QString& userConfigDir) {
    const QFileInfo executable(executablePath);
    const QString name = executable.completeBaseName() + QStringLiteral(".ini");
    const QString beside = QDir(executable.absolutePath()).filePath(name);
    if (exeDirWritable || userConfigDir.isEmpty())
        return {beside};
    return {QDir(userConfigDir).filePath(name), beside};
}

QStringList placementFiles() {
    const QString executable = QCoreApplication::applicationFilePath();
    return placementFiles(executable, writableDirectory(QFileInfo(executable).absolutePath()),
                          QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

WindowPlacement parsePlacement(const QByteArray& iniText) {
    WindowPlacement placement;
    const QList<QByteArray> lines = iniText.split('\n');
    const SectionSpan span = findSection(lines);
    if (span.header < 0)
        return placement;
    std::optional<int> maximized, saved;
    const auto take = [](std::optional<int>& slot, const QByteArray& value) {
        if (!slot) // the first of repeated keys counts
            slot = toInt(value);
    };
    for (qsizetype i = span.first; i < span.last; ++i) {
        const QByteArray trimmed = lines[i].trimmed();
        const QByteArray key = keyOf(trimmed);
        if (key.isEmpty())
            continue;
        const QByteArray value = trimmed.mid(trimmed.indexOf('=') + 1);
        if (key.compare(kMaximized, Qt::CaseInsensitive) == 0)
            take(maximized, value);
        else if (key.compare(kSaved, Qt::CaseInsensitive) == 0)
            take(saved, value);
        else if (key.compare(kLeft, Qt::CaseInsensitive) == 0)
            take(placement.left, value);
        else if (key.compare(kTop, Qt::CaseInsensitive) == 0)
            take(placement.top, value);
        else if (key.compare(kRight, Qt::CaseInsensitive) == 0)
            take(placement.right, value);
        else if (key.compare(kBottom, Qt::CaseInsensitive) == 0)
            take(placement.bottom, value);
    }
    placement.maximized = maximized.value_or(0) != 0;
    placement.saved = saved.value_or(0) != 0;
    return placement;
}

namespace {

// An INI file's text as lines that keep the file's own ending: split at '\n', a CR LF file's
// lines keep their '\r', and the final line end is put back when the text is joined again.
struct IniLines {
    explicit IniLines(const QByteArray& text)
        : crlf(text.contains("\r\n"))
        , cr(crlf ? QByteArrayLiteral("\r") : QByteArray())
        , lines(text.isEmpty() ? QList<QByteArray>() : text.split('\n')) {
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast(); // the empty piece after a final line end
    }

    QByteArray text() const {
        QByteArray out = lines.join('\n');
        if (crlf && !out.endsWith('\r'))
            out += '\r';
        out += '\n';
        return out;
    }

    bool crlf;
    QByteArray cr; // what ends a new line before its '\n'
    QList<QByteArray> lines;
};

} // namespace

QByteArray withPlacement(const QByteArray& iniText, const WindowPlacement& placement) {
    IniLines ini(iniText);
    QList<QByteArray>& lines = ini.lines;
    const QByteArray& cr = ini.cr;

    // In the order the values are written.
    QList<std::pair<QByteArray, std::optional<int>>> entries = {
        {kMaximized, placement.maximized ? 1 : 0},
        {kLeft, placement.left},
        {kTop, placement.top},
        {kRight, placement.right},
        {kBottom, placement.bottom},
        {kSaved, placement.saved ? 1 : 0},
    };

    SectionSpan span = findSection(lines);
    if (span.header < 0) {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines.append(cr); // a blank line between sections
        lines.append('[' + kSection + ']' + cr);
        span.header = lines.size() - 1;
        span.first = span.last = lines.size();
    }
    // New keys go after the section's last non-blank line, ahead of the blank lines before the next.
    qsizetype insertAt = span.last;
    while (insertAt > span.first && lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;

    for (const auto& [key, value] : entries) {
        if (!value)
            continue;
        const QByteArray line = key + '=' + QByteArray::number(*value);
        bool replaced = false;
        for (qsizetype i = span.first; i < span.last && !replaced; ++i) {
            if (keyOf(lines[i].trimmed()).compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = lines[i].endsWith('\r') ? line + '\r' : line;
                replaced = true;
            }
        }
        if (!replaced) {
            lines.insert(insertAt, line + cr);
            ++insertAt;
            ++span.last;
        }
    }
    return ini.text();
}

WindowPlacement readPlacement(const QString& file) {
    QByteArray content;
    QString error;
    if (!readWhole(file, content, error))
        return WindowPlacement(); // missing, unreadable or not ours: the window starts as designed
    return parsePlacement(content);
}

WindowPlacement readPlacement(const QStringList& files) {
    for (const QString& file : files) {
        if (QFileInfo::exists(file))
            return readPlacement(file);
    }
    return WindowPlacement();
}

void savePlacement(const QString& file, const WindowPlacement& placement) {
    rewriteSettings(file, QStringLiteral("the window placement"),
                    [&](const QByteArray& existing) { return withPlacement(existing, placement); });
}

QList<RecentFile> withRecentFile(QList<RecentFile> list, const RecentFile& opened) {
    list.removeIf([&](const RecentFile& f) { return f.path == opened.path; });
    list.prepend(opened);
    while (list.size() > kMaxRecentFiles)
        list.removeLast();
    return list;
}

QList<RecentFile> parseRecentFiles(const QByteArray& iniText) {
    const QList<QByteArray> lines = iniText.split('\n');
    const SectionSpan span = findSection(lines, kRecentSection);
    if (span.header < 0)
        return {};
    QList<QByteArray> paths(kMaxRecentFiles), kinds(kMaxRecentFiles);
    QList<bool> taken(kMaxRecentFiles, false); // the first of repeated keys counts
    for (qsizetype i = span.first; i < span.last; ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray key = keyOf(line.trimmed());
        // The value is taken as written: a path may begin or end with blanks.
        const QByteArray value = line.mid(line.indexOf('=') + 1);
        for (int n = 1; n <= kMaxRecentFiles; ++n) {
            if (key.compare(kRecentPath + QByteArray::number(n), Qt::CaseInsensitive) == 0 && !taken[n - 1]) {
                paths[n - 1] = value;
                taken[n - 1] = true;
            } else if (key.compare(kRecentKind + QByteArray::number(n), Qt::CaseInsensitive) == 0)
                kinds[n - 1] = value.trimmed();
        }
    }
    QList<RecentFile> list;
    for (int n = 0; n < kMaxRecentFiles; ++n) {
        if (paths[n].isEmpty())
            continue;
        RecentFile file;
        file.path = QFile::decodeName(paths[n]);
        file.kind = kinds[n].compare("array", Qt::CaseInsensitive) == 0 ? RecentFile::Kind::Array
                                                                        : RecentFile::Kind::Picture;
        if (!std::any_of(list.begin(), list.end(), [&](const RecentFile& f) { return f.path == file.path; }))
            list.append(file);
    }
    return list;
}

QByteArray withRecentFiles(const QByteArray& iniText, const QList<RecentFile>& list) {
    IniLines ini(iniText);
    QList<QByteArray>& lines = ini.lines;
    const QByteArray& cr = ini.cr;

    QList<QByteArray> section;
    section.append('[' + kRecentSection + ']' + cr);
    int n = 0;
    for (const RecentFile& file : list) {
        const QByteArray path = QFile::encodeName(file.path);
        if (path.isEmpty() || path.contains('\n') || path.contains('\r') || n == kMaxRecentFiles)
            continue;
        ++n;
        section.append(kRecentPath + QByteArray::number(n) + '=' + path + cr);
        section.append(kRecentKind + QByteArray::number(n) + '=' +
                       (file.kind == RecentFile::Kind::Array ? "array" : "picture") + cr);
    }

    replaceSection(lines, kRecentSection, section, cr);
    return ini.text();
}

QList<RecentFile> readRecentFiles(const QStringList& files) {
    const std::optional<QByteArray> content = firstSettingsText(files);
    return content ? parseRecentFiles(*content) : QList<RecentFile>();
}

void saveRecentFiles(const QString& file, const QList<RecentFile>& list) {
    rewriteSettings(file, QStringLiteral("the recent files"),
                    [&](const QByteArray& existing) { return withRecentFiles(existing, list); });
}

namespace {

const QByteArray kPictureSection = QByteArrayLiteral("PictureSettings");

// The settings as key and value, in the order they are written.
QList<std::pair<QByteArray, QByteArray>> pictureSettingLines(const PrepareSettings& s) {
    const auto flag = [](bool on) { return on ? QByteArrayLiteral("1") : QByteArrayLiteral("0"); };
    return {
        {"Size", sizeModeName(s.size).toLatin1()},
        {"Width", QByteArray::number(s.width)},
        {"Height", QByteArray::number(s.height)},
        {"Position", fitPositionName(s.position).toLatin1()},
        {"Rotation", QByteArray::number(s.rotation)},
        {"FlipH", flag(s.flipHorizontal)},
        {"FlipV", flag(s.flipVertical)},
        {"Brightness", QByteArray::number(s.brightness)},
        {"Contrast", QByteArray::number(s.contrast)},
        {"Invert", flag(s.invert)},
        {"Transparent", transparentName(s.transparent).toLatin1()},
        {"Reduction", reductionName(s.reduction).toLatin1()},
        {"Threshold", s.threshold == PrepareSettings::kAutoThreshold ? QByteArrayLiteral("auto")
                                                                     : QByteArray::number(s.threshold)},
        {"Serpentine", flag(s.serpentine)},
    };
}

} // namespace

PrepareSettings parsePictureSettings(const QByteArray& iniText) {
    const QList<QByteArray> lines = iniText.split('\n');
    const SectionSpan span = findSection(lines, kPictureSection);
    PrepareSettings s;
    if (span.header < 0)
        return s;
    QMap<QByteArray, QByteArray> values;
    for (qsizetype i = span.first; i < span.last; ++i) {
        const QByteArray trimmed = lines[i].trimmed();
        const QByteArray key = keyOf(trimmed).toLower();
        if (!key.isEmpty() && !values.contains(key))
            values.insert(key, trimmed.mid(trimmed.indexOf('=') + 1).trimmed());
    }
    const auto text = [&](const char* key) {
        return QString::fromLatin1(values.value(QByteArray(key).toLower()));
    };
    const auto number = [&](const char* key, int& field, int low, int high) {
        const std::optional<int> v = toInt(values.value(QByteArray(key).toLower()));
        if (v && *v >= low && *v <= high)
            field = *v;
    };
    const auto flag = [&](const char* key, bool& field) {
        if (const std::optional<int> v = toInt(values.value(QByteArray(key).toLower())))
            field = *v != 0;
    };
    sizeModeFromName(text("Size"), s.size);
    number("Width", s.width, 1, 32767);
    number("Height", s.height, 1, 32767);
    fitPositionFromName(text("Position"), s.position);
    int rotation = 0;
    number("Rotation", rotation, 0, 270);
    if (rotation % 90 == 0)
        s.rotation = rotation;
    flag("FlipH", s.flipHorizontal);
    flag("FlipV", s.flipVertical);
    number("Brightness", s.brightness, PrepareSettings::kMinBrightness, PrepareSettings::kMaxBrightness);
    number("Contrast", s.contrast, PrepareSettings::kMinContrast, PrepareSettings::kMaxContrast);
    flag("Invert", s.invert);
    transparentFromName(text("Transparent"), s.transparent);
    reductionFromName(text("Reduction"), s.reduction);
    if (text("Threshold") == QStringLiteral("auto"))
        s.threshold = PrepareSettings::kAutoThreshold;
    else
        number("Threshold", s.threshold, 0, 255);
    flag("Serpentine", s.serpentine);
    return s;
}

QByteArray withPictureSettings(const QByteArray& iniText, const PrepareSettings& settings) {
    IniLines ini(iniText);
    QList<QByteArray>& lines = ini.lines;
    QList<QByteArray> section;
    section.append('[' + kPictureSection + ']' + ini.cr);
    for (const auto& [key, value] : pictureSettingLines(settings))
        section.append(key + '=' + value + ini.cr);
    replaceSection(lines, kPictureSection, section, ini.cr);
    return ini.text();
}

PrepareSettings readPictureSettings(const QStringList& files) {
    const std::optional<QByteArray> content = firstSettingsText(files);
    return content ? parsePictureSettings(*content) : PrepareSettings();
}

void savePictureSettings(const QString& file, const PrepareSettings& settings) {
    rewriteSettings(file, QStringLiteral("the picture settings"),
                    [&](const QByteArray& existing) { return withPictureSettings(existing, settings); });
}

QList<QRect> screenGeometries() {
    QList<QRect> geometries;
    for (const QScreen* screen : QGuiApplication::screens())
        geometries.append(screen->geometry());
    return geometries;
}

void restorePlacement(QWidget& window, const WindowPlacement& placement, const QList<QRect>& screens) {
    const QRect bounds = placementBounds(placement, window.geometry());
    if (keepCornerOnScreen(bounds, screens) == bounds) {
        window.setGeometry(bounds);
    } else {
        // The frame's corner at (0, 0), so that the title bar stays on the screen.
        window.resize(bounds.size());
        window.move(0, 0);
    }
    if (placement.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

WindowPlacement capturePlacement(const QWidget& window) {
    const bool normal =
        !(window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    return placementOf(normal ? window.geometry() : window.normalGeometry(), window.isMaximized());
}

} // namespace bitloom
