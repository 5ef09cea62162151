#include "Canvas.h"

#include "Errors.h"
#include "MatrixBitmap.h"

#include <QFontMetrics>
#include <QImage>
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

QFont Canvas::qfont() const {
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

int Canvas::TextWidth(const QString& text) const {
    if (text.isEmpty())
        return 0;
    return QFontMetrics(qfont()).horizontalAdvance(text);
}

int Canvas::TextHeight(const QString&) const {
    const QFontMetrics metrics(qfont());
    return metrics.ascent() + metrics.descent();
}

int Canvas::Ascent() const {
    return QFontMetrics(qfont()).ascent();
}

namespace {

// The area drawing `text` in `font` may touch, relative to the top-left of its line box.
QRect extentOf(const QFont& font, const QFontMetrics& metrics, const QString& text) {
    const int ascent = metrics.ascent();
    const int advance = std::max(metrics.horizontalAdvance(text), 1);
    QRect extent(0, 0, advance, ascent + metrics.descent());
    // Glyph boxes may reach past the advances (italic slant, bold, negative bearings).
    extent |= metrics.boundingRect(text).translated(0, ascent);
    if (font.underline())
        extent |= QRect(0, ascent, advance, metrics.underlinePos() + 2 * metrics.lineWidth() + 1);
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
    return extentOf(font, QFontMetrics(font), text);
}

void Canvas::TextOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    MatrixBitmap& bitmap = *bitmap_;
    const QFont font = qfont();
    const QFontMetrics metrics(font);
    const QRect area =
        extentOf(font, metrics, text).translated(x, y) & QRect(0, 0, bitmap.Width(), bitmap.Height());
    if (area.isEmpty())
        return;

    // A white sheet of just that area; drawn in black, a pixel is covered where it turns dark.
    QImage sheet(area.size(), QImage::Format_Grayscale8);
    if (sheet.isNull())
        throw OutOfMemoryError("Not enough memory to draw text of " + std::to_string(area.width()) + " x " +
                               std::to_string(area.height()) + " pixels");
    sheet.fill(255);
    {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(x - area.left(), y + metrics.ascent() - area.top()), text);
    }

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
