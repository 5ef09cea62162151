#pragma once
// The typefaces text rendering relies on.
//
// "Tahoma" is the default typeface. Debian ships it with Wine (fonts-wine) but outside
// fontconfig's folders, so it is registered with the application's font database by hand. On
// a machine without it a close sans face stands in, and the name "Tahoma" is mapped to that
// face so every rendering that asks for "Tahoma" gets the same stand-in.

#include <QString>
#include <QStringList>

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

// True when text can be set in `family`: an installed typeface by the rule of
// typefaceListed() or the default name, which always finds its face or stand-in. Calls
// ensureDefaultTypeface().
bool typefaceAvailable(const QString& family);

// True when the family ensureDefaultTypeface() settled on is the real Tahoma.
bool defaultTypefaceIsTahoma();

// A family name without the foundry tag the font database adds when several foundries ship one
// family: "C059 [urw]" gives "C059"; a name without a tag is returned as it is.
QString familyWithoutFoundry(const QString& name);

// The typefaces to offer for a font database's list of families: each family once, by its name
// without foundry tags (so that a rendering asks for the family, not one foundry's face), in the
// list's order, the default typeface first when it is in the list.
QStringList typefaceFamilies(const QStringList& databaseFamilies);

// True when `name` names a family of a font database's list: the family's name with or without
// a foundry tag, letter case ignored, as Qt matches a name when it picks a face ("c059" and
// "C059 [urw]" both name "C059 [urw]"; "C059 [abc]" names nothing there). The name is rendered
// as it is given, so a tag picks that foundry's face and a name without one the face Qt prefers.
bool typefaceListed(const QString& name, const QStringList& databaseFamilies);
// The same for the installed typefaces, Qt's private families left out. Calls
// ensureDefaultTypeface(), so a Tahoma registered by hand is in the list.
QStringList typefaceFamilies();

} // namespace bitloom
