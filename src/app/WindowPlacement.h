#pragma once
// The main window's placement, the one setting Bitloom keeps between runs. It lives in an INI
// file named after the executable ("bitloom.ini"), section "Form1FormState":
//
//   Maximized=1|0   Saved=1|0          flags: any number but 0 reads true, a missing key false
//   Left= Top= Right= Bottom=          the normal (not maximized) window's client rectangle,
//                                      whole pixels: Right = Left + width, Bottom = Top + height
//
// The rectangle is the one QWidget::geometry() and normalGeometry() give and setGeometry()
// takes, so it comes back exactly: a frame rectangle would need the window manager's frame
// size, which is unknown before the window is shown, and the window would creep by it.
//
// The file sits beside the executable. An installed program can't write there; the file then
// lives in the per-user configuration folder, and a file beside the executable is still read
// until the user has one of their own. Reading never fails: a missing, unreadable or corrupt
// file, or a key that doesn't hold a number, reads as missing. Saving replaces the file
// atomically and keeps every other line of it; a failed save throws and leaves the old file.
//
// The same file keeps the recent-files list of the File menu, section "RecentFiles" (see below).
//
// The main window uses it in three steps:
//   made:        placement = readPlacement(placementFiles()); centre on the desktop unless
//                placementApplies(placement)
//   first shown: restorePlacement(window, placement, screenGeometries())
//   closed:      savePlacement(placementFiles().first(), capturePlacement(window))

#include "matrix/prepare/PrepareSettings.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace bitloom {

struct WindowPlacement {
    bool maximized = false;
    bool saved = false;
    // Missing when the file lacks the key or its value isn't a whole number.
    std::optional<int> left, top, right, bottom;

    bool operator==(const WindowPlacement& o) const {
        return maximized == o.maximized && saved == o.saved && left == o.left && top == o.top &&
               right == o.right && bottom == o.bottom;
    }
    bool operator!=(const WindowPlacement& o) const { return !(*this == o); }
};

// ---- The maths, without a window ---------------------------------------------------------

// Whether the saved placement decides where the window opens: it was saved, and its corner reads
// as numbers. A file whose Left or Top can't be read is corrupt; the window then opens centred, as
// on a first start.
bool placementApplies(const WindowPlacement& placement);

// The normal bounds to restore. Missing keys take the present
// place: Left and Top the present corner, Right and Bottom the read corner plus the present
// size. A size that is not positive or beyond any screen (a hand-edited file) keeps the
// present size.
QRect placementBounds(const WindowPlacement& placement, const QRect& present);

// Moves bounds whose top left corner lies on no screen to (0, 0), keeping their size.
QRect keepCornerOnScreen(const QRect& bounds, const QList<QRect>& screens);

// The placement that a window with these normal bounds saves.
WindowPlacement placementOf(const QRect& normalBounds, bool maximized);

// ---- The file ----------------------------------------------------------------------------

// The settings file for an executable, in the order to read them: the first is the one to
// write; a second, beside the executable, is read only while the first does not exist.
// exeDirWritable says whether the executable's folder takes new files.
QStringList placementFiles(const QString& executablePath, bool exeDirWritable, const QString& userConfigDir);

// The files of this program (needs a QCoreApplication).
QStringList placementFiles();

// Reads the first existing file of the list; never throws.
WindowPlacement readPlacement(const QStringList& files);
WindowPlacement readPlacement(const QString& file);

// Writes the placement into the file, keeping everything else in it; makes the folder when it
// is missing. Throws Error naming the file and the system's reason; the old file then stays.
void savePlacement(const QString& file, const WindowPlacement& placement);

// The placement's section in INI text: the text with that section's six keys set, everything
// else kept as it stands. Exposed for the tests.
QByteArray withPlacement(const QByteArray& iniText, const WindowPlacement& placement);
WindowPlacement parsePlacement(const QByteArray& iniText);

// ---- The recent files ----------------------------------------------------------------------
//
//   [RecentFiles]
//   File1=<path>   Kind1=picture|array      the latest first, at most kMaxRecentFiles
//
// A path is stored as the bytes the file system takes (QFile::encodeName); a path that holds a
// line break can't be stored and is left out.

struct RecentFile {
    enum class Kind { Picture, Array };
    Kind kind = Kind::Picture;
    QString path;

    bool operator==(const RecentFile& o) const { return kind == o.kind && path == o.path; }
};

constexpr int kMaxRecentFiles = 8;

// The list after a file was opened: that file first, an older entry of the same path dropped,
// at most kMaxRecentFiles kept.
QList<RecentFile> withRecentFile(QList<RecentFile> list, const RecentFile& opened);

QList<RecentFile> parseRecentFiles(const QByteArray& iniText);
// The INI text with its recent-files section replaced by the list, everything else kept.
QByteArray withRecentFiles(const QByteArray& iniText, const QList<RecentFile>& list);

// Reads the list from the first existing file; never throws.
QList<RecentFile> readRecentFiles(const QStringList& files);
// Writes the list into the file as savePlacement writes the placement; throws Error.
void saveRecentFiles(const QString& file, const QList<RecentFile>& list);

// ---- The picture settings ------------------------------------------------------------------
//
//   [PictureSettings]
//   Size=keep|fit|fill|stretch  Width= Height=  Position=centre|top-left|...  Rotation=0|90|180|270
//   FlipH=0|1  FlipV=0|1  Brightness=  Contrast=  Invert=0|1  Transparent=stored|background|ink
//   Reduction=threshold|fs|atkinson|sierra|bayer2|bayer4|bayer8  Threshold=0..255|auto  Serpentine=0|1
//
// The last settings a picture was opened with. A key that is missing or can't be read keeps its
// default, so a hand-edited file never gives settings the preparation refuses.

PrepareSettings parsePictureSettings(const QByteArray& iniText);
QByteArray withPictureSettings(const QByteArray& iniText, const PrepareSettings& settings);
// Reads the settings from the first existing file; never throws.
PrepareSettings readPictureSettings(const QStringList& files);
// Writes them as savePlacement writes the placement; throws Error.
void savePictureSettings(const QString& file, const PrepareSettings& settings);

// ---- The window --------------------------------------------------------------------------

// The geometries of the screens present now.
QList<QRect> screenGeometries();

// Gives the window its saved normal bounds (see placementBounds and keepCornerOnScreen; a
// window moved off a lost screen goes with its frame's corner to (0, 0)), then maximizes it if
// the placement says so; un-maximizing returns to the normal bounds. Call it before the window
// is first shown, after centring it when the placement does not apply (placementApplies).
void restorePlacement(QWidget& window, const WindowPlacement& placement, const QList<QRect>& screens);

// The placement of the window now: its normal bounds even while maximized; saved is true.
WindowPlacement capturePlacement(const QWidget& window);

} // namespace bitloom
