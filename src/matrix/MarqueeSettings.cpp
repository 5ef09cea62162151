#include "MarqueeSettings.h"

namespace bitloom {

namespace {

constexpr struct {
    MarqueeDirection direction;
    const char* name;
} kDirections[] = {
    {MarqueeDirection::Left, "left"},
    {MarqueeDirection::Right, "right"},
    {MarqueeDirection::Up, "up"},
    {MarqueeDirection::Down, "down"},
};

} // namespace

QString marqueeDirectionName(MarqueeDirection direction) {
    for (const auto& entry : kDirections)
        if (entry.direction == direction)
            return QLatin1String(entry.name);
    return QStringLiteral("left");
}

std::optional<MarqueeDirection> marqueeDirectionFromName(const QString& name) {
    for (const auto& entry : kDirections)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.direction;
    return std::nullopt;
}

} // namespace bitloom
