#pragma once
// A picture as the preparation reads it: one grey level a pixel, 0 black to 255 white, and where
// the picture has transparency an alpha value a pixel, 0 transparent to 255 opaque. Readers hand
// it over a row at a time (GreyRowSink), so that a large picture can be scaled down on the way
// without a second full-size copy.

#include <cstdint>
#include <vector>

namespace bitloom {

struct GreyPicture {
    int width = 0;
    int height = 0;
    // The grey of the colour each pixel stores, whatever its alpha.
    std::vector<std::uint8_t> grey;
    // Empty for an opaque picture.
    std::vector<std::uint8_t> alpha;
    // Scaled pictures only: the grey of the visible colour, each source pixel weighted by its
    // alpha (255 where nothing is visible). Empty where it equals grey, as at the picture's own size.
    std::vector<std::uint8_t> cover;

    bool hasAlpha() const noexcept { return !alpha.empty(); }
    const std::uint8_t* greyRow(int y) const noexcept { return grey.data() + std::size_t(y) * width; }
    const std::uint8_t* alphaRow(int y) const noexcept {
        return alpha.empty() ? nullptr : alpha.data() + std::size_t(y) * width;
    }
    const std::uint8_t* coverRow(int y) const noexcept {
        return cover.empty() ? greyRow(y) : cover.data() + std::size_t(y) * width;
    }
};

// Where a reader puts a picture's rows. begin comes first, with the size and whether alpha
// follows; then every row once, in any order (a bottom-up BMP gives the last row first).
class GreyRowSink {
public:
    virtual ~GreyRowSink() = default;
    // A reader whose decoder can shrink the picture by a whole factor as it decodes (JPEG: 2, 4
    // or 8) asks first, with the picture's own size, how far the sink lets it; begin then gets
    // the smaller size. 1: the picture as it is.
    virtual int acceptedReduction(int /*width*/, int /*height*/) { return 1; }
    // The largest such factor that still leaves the sink all it needs (the decoder takes it where
    // the picture at its own size would be too large to decode): 1, none.
    virtual int largestReduction(int /*width*/, int /*height*/) { return 1; }
    virtual void begin(int width, int height, bool hasAlpha) = 0;
    // width grey values, and width alpha values or nullptr for an opaque row.
    virtual void row(int y, const std::uint8_t* grey, const std::uint8_t* alpha) = 0;
};

// Keeps the whole picture.
class GreyPictureCollector : public GreyRowSink {
public:
    void begin(int width, int height, bool hasAlpha) override;
    void row(int y, const std::uint8_t* grey, const std::uint8_t* alpha) override;
    GreyPicture take() { return std::move(picture_); }

private:
    GreyPicture picture_;
};

} // namespace bitloom
