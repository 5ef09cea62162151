#include "Layout.h"

#include "base/Ascii.h"

namespace bitloom {

namespace {

constexpr Layout kRows = Layout::classic(ScanMode::Rows);
constexpr Layout kColumns = Layout::classic(ScanMode::Columns);
constexpr Layout kPages{ScanMode::Rows, BitOrder::LsbFirst, true};
constexpr Layout kRowsLsb{ScanMode::Rows, BitOrder::LsbFirst, false};
constexpr Layout kRowsMsb{ScanMode::Rows, BitOrder::MsbFirst, false, true};
constexpr std::uint8_t kRowsMsbCode = 8;

std::string genericTitle(const Layout& layout) {
    std::string words = layout.pages
                            ? (layout.scan == ScanMode::Rows ? "Vertical pages" : "Vertical pages by columns")
                            : (layout.scan == ScanMode::Rows ? "Rows" : "Columns");
    return words + (layout.bitOrder == BitOrder::MsbFirst ? ", MSB first" : ", LSB first");
}

} // namespace

std::uint8_t Layout::code() const noexcept {
    if (*this == kRowsMsb)
        return kRowsMsbCode;
    return static_cast<std::uint8_t>((scan == ScanMode::Columns ? 1 : 0) | (pages ? 2 : 0) |
                                     (bitOrder == BitOrder::LsbFirst ? 4 : 0));
}

bool Layout::fromCode(std::uint8_t code, Layout& layout) noexcept {
    if (code == kRowsMsbCode) {
        layout = kRowsMsb;
        return true;
    }
    if (code > 7)
        return false;
    layout = Layout{(code & 1) ? ScanMode::Columns : ScanMode::Rows,
                    (code & 4) ? BitOrder::LsbFirst : BitOrder::MsbFirst, (code & 2) != 0};
    return true;
}

LayoutGeometry layoutGeometry(int width, int height, const Layout& layout) noexcept {
    const auto groups = [](int pixels) { return pixels / 8 + (pixels % 8 != 0 ? 1 : 0); };
    if (width <= 0 || height <= 0)
        return {};
    if (!layout.pages)
        return layout.scan == ScanMode::Rows ? LayoutGeometry{height, groups(width)}
                                             : LayoutGeometry{width, groups(height)};
    return layout.scan == ScanMode::Rows ? LayoutGeometry{groups(height), width}
                                         : LayoutGeometry{width, groups(height)};
}

BitPosition bitPosition(int x, int y, int width, int height, const Layout& layout) noexcept {
    const LayoutGeometry g = layoutGeometry(width, height, layout);
    BitPosition p;
    if (!layout.pages && layout.scan == ScanMode::Rows) {
        p = {static_cast<long long>(y) * g.bytesPerLine + x / 8, 7 - x % 8};
    } else if (!layout.pages) {
        p = {static_cast<long long>(x) * g.bytesPerLine + (g.bytesPerLine - 1 - y / 8), y % 8};
    } else if (layout.scan == ScanMode::Rows) {
        p = {static_cast<long long>(y / 8) * width + x, 7 - y % 8};
    } else {
        p = {static_cast<long long>(x) * g.bytesPerLine + y / 8, 7 - y % 8};
    }
    if (layout.bitOrder == BitOrder::LsbFirst)
        p.bit = 7 - p.bit;
    return p;
}

const std::vector<Layout>& everyLayout() {
    static const std::vector<Layout> layouts = {
        {ScanMode::Rows, BitOrder::MsbFirst, false},
        {ScanMode::Columns, BitOrder::MsbFirst, false},
        {ScanMode::Rows, BitOrder::LsbFirst, false},
        {ScanMode::Columns, BitOrder::LsbFirst, false},
        {ScanMode::Rows, BitOrder::MsbFirst, true},
        {ScanMode::Rows, BitOrder::LsbFirst, true},
        {ScanMode::Columns, BitOrder::MsbFirst, true},
        {ScanMode::Columns, BitOrder::LsbFirst, true},
        kRowsMsb,
    };
    return layouts;
}

const std::vector<LayoutPreset>& layoutPresets() {
    static const std::vector<LayoutPreset> presets = {
        {"rows", "Rows (8 pixels across a byte, leftmost in the MSB)", kRows},
        {"columns", "Columns (8 pixels down a byte, bottom byte of a column first)", kColumns},
        {"pages", "Vertical pages (SSD1306, SH1106, ST7565, KS0108, PCD8544)", kPages},
        {"rows-lsb", "Rows, LSB first (XBM, u8g2 drawXBM)", kRowsLsb},
        {"rows-msb", "Rows, MSB first (Adafruit GFX drawBitmap)", kRowsMsb},
    };
    return presets;
}

const LayoutPreset* findLayoutPreset(std::string_view name) {
    for (const LayoutPreset& preset : layoutPresets())
        if (equalIgnoringCase(name, preset.name))
            return &preset;
    return nullptr;
}

std::string layoutTitle(const Layout& layout) {
    for (const LayoutPreset& preset : layoutPresets())
        if (preset.layout == layout)
            return preset.title;
    return genericTitle(layout);
}

bool layoutFromTitle(std::string_view title, Layout& layout) {
    for (const LayoutPreset& preset : layoutPresets())
        if (equalIgnoringCase(title, preset.title)) {
            layout = preset.layout;
            return true;
        }
    for (const Layout& candidate : everyLayout())
        if (equalIgnoringCase(title, genericTitle(candidate))) {
            layout = candidate;
            return true;
        }
    return false;
}

} // namespace bitloom
