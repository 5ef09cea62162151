#include "Canvas.h"

#include "LineMetrics.h"
#include "base/Errors.h"
#include "matrix/MatrixBitmap.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace bitloom {

int characterHeight(int points, int ppi) {
    const long long scaled = static_cast<long long>(points) * ppi;
    const long long rounded = (2 * std::llabs(scaled) + 72) / 144; // halves away from zero
    if (scaled < 0 || rounded < 1)
        return 1;
    return static_cast<int>(std::min<long long>(rounded, 0x7FFF));
}

Canvas::Canvas(MatrixBitmap& bitmap, int ppi)
    : bitmap_(&bitmap)
    , ppi_(kStandardPpi) {
    setPpi(ppi);
}

void Canvas::setPpi(int ppi) {
    if (ppi < 1)
        throw Error("The screen resolution " + std::to_string(ppi) + " pixels per inch is not usable");
    ppi_ = ppi;
}

namespace {

// Lower-case letters of most shapes with a few capitals: where a bold face shows its weight.
const QString& boldProbeText() {
    static const QString text = QStringLiteral("Hamburgefonstiv");
    return text;
}

// Dark pixels of `text` drawn in `font` without smoothing.
long long inkOf(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    const int pad = metrics.height() + 2;
    QImage sheet(std::max(metrics.horizontalAdvance(text), 1) + 2 * pad, metrics.height() + 2 * pad,
                 QImage::Format_Grayscale8);
    if (sheet.isNull())
        return 0;
    sheet.fill(255);
    {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(pad, pad + metrics.ascent()), text);
    }
    long long ink = 0;
    for (int row = 0; row < sheet.height(); ++row) {
        const uchar* line = sheet.constScanLine(row);
        ink += std::count_if(line, line + sheet.width(), [](uchar grey) { return grey < 128; });
    }
    return ink;
}

struct BoldSimulation {
    int stroke = 0;       // extra pixels to the right of every stroke
    int extraAdvance = 0; // extra pixels after every character
};

// Whether a bold font must be made heavier than its face draws it, and by how much.
//
// Some faces offered as bold are not: Wine's Tahoma Bold has the regular outlines under wider
// advances, and at 13, 15 and 16 pixels bitmaps equal to the regular ones. Where the bold font
// puts less than a tenth more ink on the probe text than the regular one, each glyph is drawn
// again `stroke` pixels to the right, an em/24 (FreeType's own emboldening strength) but at least
// one pixel; where its advances are no wider than the regular ones either, every character
// also gets that much more room, so the heavier strokes do not run into each other.
BoldSimulation boldSimulationFor(const QFont& bold) {
    static QMutex mutex;
    static QHash<QString, BoldSimulation> known;
    const QString key = bold.key();
    const QMutexLocker lock(&mutex);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;

    QFont plainBold = bold;
    plainBold.setUnderline(false);
    plainBold.setStrikeOut(false);
    QFont regular = plainBold;
    regular.setBold(false);
    const QString& probe = boldProbeText();
    BoldSimulation simulation;
    if (inkOf(plainBold, probe) * 10 < inkOf(regular, probe) * 11) {
        simulation.stroke = std::max(1, (plainBold.pixelSize() + 12) / 24);
        if (QFontMetrics(plainBold).horizontalAdvance(probe) <=
            QFontMetrics(regular).horizontalAdvance(probe))
            simulation.extraAdvance = simulation.stroke;
    }
    known.insert(key, simulation);
    return simulation;
}

} // namespace

QFont Canvas::faceFont() const {
    ensureDefaultTypeface(); // "Tahoma" must resolve to the same face everywhere
    QFont font(Font.Name.isEmpty() ? defaultTypefaceName() : Font.Name);
    font.setPixelSize(characterHeight(Font.Size, ppi_));
    font.setBold((Font.Style & fsBold) != 0);
    font.setItalic((Font.Style & fsItalic) != 0);
    font.setUnderline((Font.Style & fsUnderline) != 0);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setKerning(false);
    // Full hinting snaps every advance to whole pixels, so the text's width is the plain sum
    // of its characters' widths however long it is, and the glyphs sit on the pixel grid.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont Canvas::qfont() const {
    QFont font = faceFont();
    if (font.bold()) {
        const int extra = boldSimulationFor(font).extraAdvance;
        if (extra > 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, extra);
    }
    return font;
}

int Canvas::boldStroke() const {
    const QFont font = faceFont();
    return font.bold() ? boldSimulationFor(font).stroke : 0;
}

int Canvas::TextWidth(const QString& text) const {
    if (text.isEmpty())
        return 0;
    return QFontMetrics(qfont()).horizontalAdvance(text);
}

int Canvas::TextHeight(const QString&) const {
    return lineMetrics(qfont()).height();
}

int Canvas::Ascent() const {
    return lineMetrics(qfont()).ascent;
}

namespace {

// The area drawing `text` in `font` may touch, relative to the top-left of its line box.
QRect extentOf(const QFont& font, const QFontMetrics& metrics, const LineMetrics& line, int boldStroke,
               const QString& text) {
    const int advance = std::max(metrics.horizontalAdvance(text), 1);
    QRect extent(0, 0, advance, line.height());
    // Glyph boxes may reach past the advances (italic slant, bold, negative bearings).
    extent |= metrics.boundingRect(text).translated(0, line.ascent).adjusted(0, 0, boldStroke, 0);
    if (font.underline())
        extent |= QRect(0, line.ascent, advance, metrics.underlinePos() + 2 * metrics.lineWidth() + 1);
    // Metrics and the monochrome rasterizer may differ by a pixel at the edges; a small margin
    // costs next to nothing, since only covered pixels are copied.
    const int margin = 2 + font.pixelSize() / 8;
    return extent.adjusted(-margin, -margin, margin, margin);
}

} // namespace

QRect Canvas::inkExtent(const QString& text) const {
    if (text.isEmpty())
        return {};
    const QFont font = qfont();
    return extentOf(font, QFontMetrics(font), lineMetrics(font), boldStroke(), text);
}

void paintText(QImage& sheet, QPoint baseline, const QFont& font, int boldStroke, const QString& text) {
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    QFont glyphs = font;
    glyphs.setUnderline(false);
    painter.setFont(glyphs);
    for (int shift = 0; shift <= boldStroke; ++shift)
        painter.drawText(baseline + QPoint(shift, 0), text);
    // The underline keeps its own length: only the glyphs are made heavier.
    if (font.underline()) {
        painter.setFont(font);
        painter.drawText(baseline, text);
    }
}

void Canvas::TextOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    MatrixBitmap& bitmap = *bitmap_;
    const QFont font = qfont();
    const QFontMetrics metrics(font);
    const LineMetrics line = lineMetrics(font);
    const int stroke = boldStroke();
    const QRect area = extentOf(font, metrics, line, stroke, text).translated(x, y) &
                       QRect(0, 0, bitmap.Width(), bitmap.Height());
    if (area.isEmpty())
        return;

    // A white sheet of just that area; drawn in black, a pixel is covered where it turns dark.
    QImage sheet(area.size(), QImage::Format_Grayscale8);
    if (sheet.isNull())
        throw OutOfMemoryError("Not enough memory to draw text of " + std::to_string(area.width()) + " x " +
                               std::to_string(area.height()) + " pixels");
    sheet.fill(255);
    paintText(sheet, QPoint(x - area.left(), y + line.ascent - area.top()), font, stroke, text);

    const bool plane = bitmap.isPlane() && bitmap.pixelFormat() == PixelFormat::pf1bit;
    const bool ink = luminance(Font.Color & 0xFFFFFFu) < 128;
    for (int row = 0; row < sheet.height(); ++row) {
        const uchar* covered = sheet.constScanLine(row);
        const int py = area.top() + row;
        std::uint8_t* bits = plane ? bitmap.planeRow(py) : nullptr;
        for (int col = 0; col < sheet.width(); ++col) {
            if (covered[col] >= 128)
                continue;
            const int px = area.left() + col;
            if (!plane) {
                bitmap.SetPixel(px, py, Font.Color);
                continue;
            }
            const auto mask = static_cast<std::uint8_t>(0x80u >> (px & 7));
            if (ink)
                bits[px >> 3] |= mask;
            else
                bits[px >> 3] &= static_cast<std::uint8_t>(~mask);
        }
    }
}

} // namespace bitloom
