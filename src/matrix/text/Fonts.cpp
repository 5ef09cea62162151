#include "Fonts.h"

#include "base/Errors.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace bitloom {

namespace {

// Where Debian's fonts-wine puts its Tahoma faces: regular and bold.
const char* const kWineTahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

bool hasFamily(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QString findDefaultTypeface() {
    const QString tahoma = defaultTypefaceName();
    if (hasFamily(tahoma))
        return tahoma;

    bool registered = false;
    for (const char* file : kWineTahomaFiles) {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(tahoma, Qt::CaseInsensitive))
            registered = true;
    }
    if (registered)
        return tahoma;

    // No Tahoma at all: a sans face of similar build, else whatever the system calls its
    // general-purpose face.
    const QString dejaVu = QStringLiteral("DejaVu Sans");
    const QString standIn =
        hasFamily(dejaVu) ? dejaVu : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont::insertSubstitution(tahoma, standIn);
    return standIn;
}

} // namespace

QString ensureDefaultTypeface() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw Error("Text rendering needs a QGuiApplication");
    // The first caller runs on the user-interface thread, before any rendering.
    static const QString family = findDefaultTypeface();
    return family;
}

bool typefaceAvailable(const QString& family) {
    ensureDefaultTypeface();
    return family.compare(defaultTypefaceName(), Qt::CaseInsensitive) == 0 || hasFamily(family);
}

bool defaultTypefaceIsTahoma() {
    return ensureDefaultTypeface().compare(defaultTypefaceName(), Qt::CaseInsensitive) == 0;
}

} // namespace bitloom
