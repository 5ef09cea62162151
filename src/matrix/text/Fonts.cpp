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

// The families on offer: the font database's, Qt's private families left out.
QStringList publicFamilies() {
    QStringList families;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family))
            families.append(family);
    }
    return families;
}

bool hasFamily(const QString& family) {
    return typefaceListed(family, publicFamilies());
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

QString familyWithoutFoundry(const QString& name) {
    // Qt writes the tag as " [foundry]" at the end of the name.
    if (!name.endsWith(QLatin1Char(']')))
        return name;
    const qsizetype open = name.lastIndexOf(QStringLiteral(" ["));
    return open > 0 ? name.left(open) : name;
}

QStringList typefaceFamilies(const QStringList& databaseFamilies) {
    QStringList families;
    for (const QString& entry : databaseFamilies) {
        const QString family = familyWithoutFoundry(entry);
        if (!family.isEmpty() && !families.contains(family, Qt::CaseInsensitive))
            families.append(family);
    }
    for (qsizetype i = 0; i < families.size(); ++i) {
        if (families[i].compare(defaultTypefaceName(), Qt::CaseInsensitive) == 0) {
            families.move(i, 0);
            break;
        }
    }
    return families;
}

QStringList typefaceFamilies() {
    ensureDefaultTypeface();
    return typefaceFamilies(publicFamilies());
}

bool typefaceListed(const QString& name, const QStringList& databaseFamilies) {
    if (name.isEmpty())
        return false;
    for (const QString& entry : databaseFamilies) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0 ||
            familyWithoutFoundry(entry).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace bitloom
