#include "CodeFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace bitloom {

CharacterCell characterCell(const QFont& font) {
    const QFontMetricsF metrics(font);
    CharacterCell cell;
    cell.width = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('0')));
    cell.lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    cell.ascent = static_cast<int>(std::ceil(metrics.ascent()));
    return cell;
}

QFont codeFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setFixedPitch(true);
    font.setPixelSize(kCodeFontPixels);
    QFontInfo resolved(font);
    if (!resolved.fixedPitch()) {
        // No alias for Courier New and a proportional default: take the system's own fixed face.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(kCodeFontPixels);
        resolved = QFontInfo(font);
    }
    // Name the face actually used, so that Scintilla, which builds its fonts from a family name,
    // draws with the same one.
    font.setFamily(resolved.family());
    return font;
}

double pointsForPixels(int pixels, double logicalDpi) {
    return pixels * 72.0 / logicalDpi;
}

} // namespace bitloom
