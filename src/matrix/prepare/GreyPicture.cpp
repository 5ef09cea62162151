#include "GreyPicture.h"

#include <cstring>

namespace bitloom {

void GreyPictureCollector::begin(int width, int height, bool hasAlpha) {
    picture_ = GreyPicture();
    picture_.width = width;
    picture_.height = height;
    const std::size_t n = std::size_t(width) * std::size_t(height);
    picture_.grey.assign(n, 255);
    if (hasAlpha)
        picture_.alpha.assign(n, 255);
}

void GreyPictureCollector::row(int y, const std::uint8_t* grey, const std::uint8_t* alpha) {
    const std::size_t at = std::size_t(y) * std::size_t(picture_.width);
    std::memcpy(picture_.grey.data() + at, grey, std::size_t(picture_.width));
    if (!picture_.alpha.empty()) {
        if (alpha)
            std::memcpy(picture_.alpha.data() + at, alpha, std::size_t(picture_.width));
        else
            std::memset(picture_.alpha.data() + at, 255, std::size_t(picture_.width));
    }
}

} // namespace bitloom
