#include "PictureFrames.h"

#include "GifFrames.h"
#include "ImageImport.h"
#include "base/InputFile.h"
#include "matrix/Color.h"
#include "matrix/prepare/Prepare.h"

#include <QFile>

#include <cstring>
#include <utility>
#include <vector>

namespace bitloom {

namespace {

bool isGif(const InputFile& file) {
    char head[4] = {};
    if (file.size() < sizeof head)
        return false;
    file.readAt(0, head, sizeof head);
    return std::memcmp(head, "GIF8", sizeof head) == 0;
}

// Each composed frame through the preparation's road for a picture read a row at a time, as
// PictureReader::read(settings) takes it for these settings. A pixel no frame has drawn is
// transparent white, as the import reads a GIF's transparent pixel.
GifAnimation preparedGifFrames(const InputFile& file, const PrepareSettings& settings) {
    GifAnimation animation;
    std::vector<std::uint8_t> grey;
    std::vector<std::uint8_t> alpha;
    decodeGifFrames(file, [&](const GifScreenFrame& shown) {
        const std::size_t width = std::size_t(shown.width);
        const std::size_t pixels = width * std::size_t(shown.height);
        bool transparent = false;
        for (std::size_t i = 0; i < pixels && !transparent; ++i)
            transparent = (shown.pixels[i] >> 24) == 0;
        grey.resize(width);
        alpha.resize(width);
        PictureSink sink(settings);
        sink.begin(shown.width, shown.height, transparent);
        for (int y = 0; y < shown.height; ++y) {
            const std::uint32_t* src = shown.pixels + std::size_t(y) * width;
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t argb = src[x];
                alpha[x] = std::uint8_t(argb >> 24);
                // Where no frame has drawn, white is stored, as Qt's GIF reader stores it.
                grey[x] = alpha[x] == 0 ? std::uint8_t(255)
                                        : std::uint8_t(luminance(int((argb >> 16) & 0xFF),
                                                                 int((argb >> 8) & 0xFF), int(argb & 0xFF)));
            }
            sink.row(y, grey.data(), transparent ? alpha.data() : nullptr);
        }
        animation.frames.push_back(sink.finish());
        animation.delaysMs.push_back(shown.delayMs);
    });
    return animation;
}

} // namespace

Animation readPictureFrames(const QString& path, const PrepareSettings& settings) {
    return readPictureFrames(QFile::encodeName(path), settings);
}

Animation readPictureFrames(const QByteArray& localPath, const PrepareSettings& settings) {
    checkPrepareSettings(settings);
    {
        const InputFile file(localPath);
        if (isGif(file)) {
            GifAnimation gif = settings.isDefault() ? readGifAnimation(file, TransparentPixels::Background)
                                                    : preparedGifFrames(file, settings);
            if (gif.frames.size() > 1) {
                for (int& delay : gif.delaysMs)
                    if (delay < kShortGifDelayMs)
                        delay = kShortGifDelayShownMs;
                const int fps = Animation::fpsForDelay(gif.delaysMs.front());
                return Animation(std::move(gif.frames), std::move(gif.delaysMs), fps);
            }
        }
    }
    // One picture, as the import reads it.
    return Animation(readPictureFile(localPath, settings));
}

} // namespace bitloom
