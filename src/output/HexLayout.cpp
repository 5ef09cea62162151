#include "HexLayout.h"

#include <algorithm>
#include <cmath>

namespace bitloom {

namespace {
const char kHexDigits[] = "0123456789ABCDEF";
} // namespace

HexLayout::HexLayout(qint64 size)
    : size_(std::max<qint64>(size, 0))
    , addressDigits_(kMinAddressDigits) {
    // Enough digits for the address of the last line.
    quint64 last = static_cast<quint64>(lineStart(std::max<qint64>(lineCount() - 1, 0)));
    int digits = 0;
    for (; last != 0; last >>= 4)
        ++digits;
    addressDigits_ = std::max(digits, kMinAddressDigits);
}

int HexLayout::bytesInLine(qint64 line) const noexcept {
    if (line < 0 || line >= lineCount())
        return 0;
    return static_cast<int>(std::min<qint64>(kBytesPerLine, size_ - lineStart(line)));
}

QChar HexLayout::textChar(unsigned char byte) noexcept {
    return QLatin1Char(byte >= 0x20 && byte <= 0x7E ? static_cast<char>(byte) : '.');
}

QString HexLayout::lineText(qint64 line, const char* bytes, int count) const {
    count = std::clamp(count, 0, bytesInLine(line));
    QString text(count == kBytesPerLine ? lineLength() : textColumn(count), QLatin1Char(' '));
    QChar* out = text.data();
    out[0] = QLatin1Char('0');
    out[1] = QLatin1Char('x');
    auto address = static_cast<quint64>(lineStart(line));
    for (int d = addressDigits_ + 1; d >= 2; --d, address >>= 4)
        out[d] = QLatin1Char(kHexDigits[address & 0xF]);
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[hexColumn(i)] = QLatin1Char(kHexDigits[byte >> 4]);
        out[hexColumn(i) + 1] = QLatin1Char(kHexDigits[byte & 0xF]);
        out[textColumn(i)] = textChar(byte);
    }
    return text;
}

HexLayout::Hit HexLayout::hitTest(qint64 line, int column) const noexcept {
    const int count = bytesInLine(line);
    int byte = -1;
    Area area = Area::None;
    if (column >= hexColumn(0) && column < hexColumn(kBytesPerLine) && (column - hexColumn(0)) % 3 != 2) {
        byte = (column - hexColumn(0)) / 3;
        area = Area::Hex;
    } else if (column >= textColumn(0) && column < textColumn(kBytesPerLine)) {
        byte = column - textColumn(0);
        area = Area::Text;
    }
    if (byte < 0 || byte >= count)
        return {};
    return {lineStart(line) + byte, area};
}

ScrollScale::ScrollScale(qint64 maxTop) noexcept
    : maxTop_(std::max<qint64>(maxTop, 0)) {}

int ScrollScale::maximum() const noexcept {
    return scaled() ? kScaledSteps : static_cast<int>(maxTop_);
}

int ScrollScale::toBar(qint64 topLine) const noexcept {
    topLine = std::clamp<qint64>(topLine, 0, maxTop_);
    if (!scaled())
        return static_cast<int>(topLine);
    // long double keeps all 64 bits of a line number.
    const long double steps = static_cast<long double>(topLine) * kScaledSteps / maxTop_;
    return static_cast<int>(std::llround(steps));
}

qint64 ScrollScale::fromBar(int value) const noexcept {
    value = std::clamp(value, 0, maximum());
    if (!scaled())
        return value;
    if (value == kScaledSteps)
        return maxTop_;
    const long double line = static_cast<long double>(value) * maxTop_ / kScaledSteps;
    return std::min<qint64>(static_cast<qint64>(std::llround(line)), maxTop_);
}

} // namespace bitloom
