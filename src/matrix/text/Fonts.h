#pragma once
// The typefaces text rendering relies on.
//
// "Tahoma" is the default typeface. Debian ships it with Wine (fonts-wine) but outside
// fontconfig's folders, so it is registered with the application's font database by hand. On
// a machine without it a close sans face stands in, and the name "Tahoma" is mapped to that
// face so every rendering that asks for "Tahoma" gets the same stand-in.

#include <QString>

namespace bitloom {

// The typeface every rendering starts with.
inline QString defaultTypefaceName() {
    return QStringLiteral("Tahoma");
}

// Makes the default typeface available and returns the family actually used for it: "Tahoma",
// or the stand-in when no Tahoma exists. Safe to call any number of times; only the first call
// does the work. Needs a QGuiApplication (the font database lives in it) and throws Error
// without one.
QString ensureDefaultTypeface();

// True when text can be set in `family`: an installed typeface (letter case ignored) or the
// default name, which always finds its face or stand-in. Calls ensureDefaultTypeface().
bool typefaceAvailable(const QString& family);

// True when the family ensureDefaultTypeface() settled on is the real Tahoma.
bool defaultTypefaceIsTahoma();

} // namespace bitloom
