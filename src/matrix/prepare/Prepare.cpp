#include "Prepare.h"

#include "base/Errors.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace bitloom {

namespace {

[[noreturn]] void refuse(const QString& message) {
    throw Error(message.toStdString());
}

bool turnedSideways(int rotation) noexcept {
    return rotation == 90 || rotation == 270;
}

// a * b / c rounded to the nearest whole number, for sizes up to 32767.
int scaledSide(long long a, long long b, long long c) {
    return int((2 * a * b + c) / (2 * c));
}

// Division rounding towards minus infinity, for the error portions.
int floorDiv(int a, int b) noexcept {
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// How the pixels of one axis of the result take from the source: result pixel i covers the
// source interval [start + i * step, start + (i + 1) * step), and takes each source pixel it
// overlaps by the overlap's share. Kept per source pixel, as the rows arrive that way.
struct AxisWeights {
    struct Part {
        int target;
        float weight;
    };
    std::vector<int> first; // per source pixel: its parts are parts[first[j] .. first[j + 1])
    std::vector<Part> parts;
    // The same per result pixel: the source pixels first..last, the ones between covered whole.
    struct Span {
        int first;
        int last;
        float firstWeight;
        float innerWeight;
        float lastWeight;
    };
    std::vector<Span> spans;

    AxisWeights(double start, double length, int sourceSize, int targetSize) {
        auto bySource = std::vector<std::vector<Part>>(std::size_t(sourceSize));
        const double step = length / targetSize;
        for (int i = 0; i < targetSize; ++i) {
            const double a = start + i * step;
            const double b = start + (i + 1) * step;
            const int from = std::max(0, int(std::floor(a)));
            const int to = std::min(sourceSize, int(std::ceil(b)));
            double sum = 0;
            std::vector<Part> mine;
            for (int j = from; j < to; ++j) {
                const double overlap = std::min(b, double(j + 1)) - std::max(a, double(j));
                if (overlap > 1e-9) {
                    mine.push_back({j, float(overlap)});
                    sum += overlap;
                }
            }
            if (mine.empty()) { // cannot happen for a crop inside the source; the nearest pixel then
                mine.push_back({std::clamp(int(a), 0, sourceSize - 1), 1.0f});
                sum = 1;
            }
            for (Part& p : mine)
                bySource[std::size_t(p.target)].push_back({i, float(p.weight / sum)});
            spans.push_back({mine.front().target, mine.back().target, float(mine.front().weight / sum),
                             float(1.0 / sum), float(mine.back().weight / sum)});
        }
        first.reserve(std::size_t(sourceSize) + 1);
        for (const auto& list : bySource) {
            first.push_back(int(parts.size()));
            parts.insert(parts.end(), list.begin(), list.end());
        }
        first.push_back(int(parts.size()));
    }
};

std::uint8_t level(float v) noexcept {
    return std::uint8_t(std::clamp(int(v + 0.5f), 0, 255));
}

} // namespace

bool PreparedGeometry::identity() const noexcept {
    return cropX == 0 && cropY == 0 && int(cropWidth) == scaledWidth && int(cropHeight) == scaledHeight &&
           cropWidth == scaledWidth && cropHeight == scaledHeight;
}

void checkPrepareSettings(const PrepareSettings& s) {
    if (s.rotation != 0 && s.rotation != 90 && s.rotation != 180 && s.rotation != 270)
        refuse(QStringLiteral("The rotation %1 is not one of 0, 90, 180 and 270 degrees.").arg(s.rotation));
    if (s.size != SizeMode::Keep && (s.width < MatrixBitmap::kMinSide || s.width > MatrixBitmap::kMaxSide ||
                                     s.height < MatrixBitmap::kMinSide || s.height > MatrixBitmap::kMaxSide))
        refuse(QStringLiteral("The size %1 x %2 is outside 1 to 32767 pixels a side.")
                   .arg(s.width)
                   .arg(s.height));
    if (s.brightness < PrepareSettings::kMinBrightness || s.brightness > PrepareSettings::kMaxBrightness)
        refuse(QStringLiteral("The brightness %1 is outside -100..100.").arg(s.brightness));
    if (s.contrast < PrepareSettings::kMinContrast || s.contrast > PrepareSettings::kMaxContrast)
        refuse(QStringLiteral("The contrast %1 is outside -100..100.").arg(s.contrast));
    if (s.threshold != PrepareSettings::kAutoThreshold && (s.threshold < 0 || s.threshold > 255))
        refuse(QStringLiteral("The threshold %1 is outside 0..255.").arg(s.threshold));
}

PreparedGeometry preparedGeometry(const PrepareSettings& s, int sourceWidth, int sourceHeight) {
    checkPrepareSettings(s);
    const bool sideways = turnedSideways(s.rotation);
    // The source as it stands after turning.
    const long long rw = sideways ? sourceHeight : sourceWidth;
    const long long rh = sideways ? sourceWidth : sourceHeight;
    PreparedGeometry g;
    g.cropWidth = sourceWidth;
    g.cropHeight = sourceHeight;
    int pw = int(rw), ph = int(rh); // the turned picture's size in the matrix
    switch (s.size) {
    case SizeMode::Keep:
        g.matrixWidth = int(rw);
        g.matrixHeight = int(rh);
        break;
    case SizeMode::Stretch:
        pw = g.matrixWidth = s.width;
        ph = g.matrixHeight = s.height;
        break;
    case SizeMode::Fit: {
        g.matrixWidth = s.width;
        g.matrixHeight = s.height;
        if (rw * s.height <= rh * s.width) { // as tall as the target, or taller
            ph = s.height;
            pw = std::clamp(scaledSide(rw, s.height, rh), 1, s.width);
        } else {
            pw = s.width;
            ph = std::clamp(scaledSide(rh, s.width, rw), 1, s.height);
        }
        const int roomX = s.width - pw, roomY = s.height - ph;
        switch (s.position) {
        case FitPosition::Centre:
            g.left = roomX / 2;
            g.top = roomY / 2;
            break;
        case FitPosition::TopLeft:
            break;
        case FitPosition::TopRight:
            g.left = roomX;
            break;
        case FitPosition::BottomLeft:
            g.top = roomY;
            break;
        case FitPosition::BottomRight:
            g.left = roomX;
            g.top = roomY;
            break;
        }
        break;
    }
    case SizeMode::Fill: {
        pw = g.matrixWidth = s.width;
        ph = g.matrixHeight = s.height;
        // The turned source cut to the target's aspect, centred.
        double cw = double(rw), ch = double(rh);
        if (rw * s.height > rh * s.width)
            cw = double(rh) * s.width / s.height;
        else
            ch = double(rw) * s.height / s.width;
        if (sideways)
            std::swap(cw, ch);
        g.cropWidth = cw;
        g.cropHeight = ch;
        g.cropX = (sourceWidth - cw) / 2;
        g.cropY = (sourceHeight - ch) / 2;
        break;
    }
    }
    g.scaledWidth = sideways ? ph : pw;
    g.scaledHeight = sideways ? pw : ph;
    return g;
}

// Step 1: rows in, the scaled picture accumulated; each source row is first reduced across,
// then added to the result rows it covers.
class GreyScaler {
public:
    GreyScaler(const PreparedGeometry& g, int sourceWidth, int sourceHeight, bool alpha)
        : across_(g.cropX, g.cropWidth, sourceWidth, g.scaledWidth)
        , down_(g.cropY, g.cropHeight, sourceHeight, g.scaledHeight)
        , width_(g.scaledWidth)
        , height_(g.scaledHeight)
        , alpha_(alpha) {
        const std::size_t n = std::size_t(width_) * std::size_t(height_);
        grey_.assign(n, 0.0f);
        line_.assign(std::size_t(width_) * (alpha ? 3 : 1), 0.0f);
        if (alpha) {
            cover_.assign(n, 0.0f);
            alphaSum_.assign(n, 0.0f);
            seen_.assign(std::size_t(sourceWidth), 0);
            opacity_.assign(std::size_t(sourceWidth), 0);
        }
    }

    void row(int y, const std::uint8_t* grey, const std::uint8_t* alpha) {
        const int from = down_.first[std::size_t(y)], to = down_.first[std::size_t(y) + 1];
        if (from == to)
            return; // outside the crop
        float* g = line_.data();
        float* c = g + width_;
        float* al = c + width_;
        across(grey, g);
        if (alpha_) {
            // The grey each pixel shows weighted by its opacity, and the opacity.
            for (std::size_t x = 0; x < seen_.size(); ++x) {
                const unsigned opacity = alpha ? alpha[x] : 255u;
                seen_[x] = std::uint16_t(opacity * grey[x]);
                opacity_[x] = std::uint8_t(opacity);
            }
            across(seen_.data(), c);
            across(opacity_.data(), al);
        }
        for (int k = from; k < to; ++k) {
            const auto& part = down_.parts[std::size_t(k)];
            const std::size_t at = std::size_t(part.target) * std::size_t(width_);
            for (int x = 0; x < width_; ++x)
                grey_[at + std::size_t(x)] += part.weight * g[x];
            if (alpha_)
                for (int x = 0; x < width_; ++x) {
                    cover_[at + std::size_t(x)] += part.weight * c[x];
                    alphaSum_[at + std::size_t(x)] += part.weight * al[x];
                }
        }
    }

    // One row reduced across: each result pixel the weighted sum of the source pixels it covers.
    template <class T> void across(const T* v, float* out) const {
        for (std::size_t i = 0; i < across_.spans.size(); ++i) {
            const AxisWeights::Span& s = across_.spans[i];
            if (s.first == s.last) {
                out[i] = s.firstWeight * float(v[s.first]);
                continue;
            }
            std::uint32_t inner = 0;
            for (int j = s.first + 1; j < s.last; ++j)
                inner += v[j];
            out[i] = s.firstWeight * float(v[s.first]) + s.innerWeight * float(inner) +
                     s.lastWeight * float(v[s.last]);
        }
    }

    GreyPicture take() {
        GreyPicture p;
        p.width = width_;
        p.height = height_;
        const std::size_t n = grey_.size();
        p.grey.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            p.grey[i] = level(grey_[i]);
        if (alpha_) {
            p.alpha.resize(n);
            p.cover.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                p.alpha[i] = level(alphaSum_[i]);
                p.cover[i] = alphaSum_[i] > 0.001f ? level(cover_[i] / alphaSum_[i]) : 255;
            }
        }
        return p;
    }

private:
    AxisWeights across_;
    AxisWeights down_;
    int width_;
    int height_;
    bool alpha_;
    std::vector<float> grey_, cover_, alphaSum_;
    std::vector<float> line_;
    std::vector<std::uint16_t> seen_;
    std::vector<std::uint8_t> opacity_;
};

PictureSink::PictureSink(const PrepareSettings& settings)
    : settings_(settings) {
    checkPrepareSettings(settings_);
}

PictureSink::~PictureSink() = default;

int PictureSink::acceptedReduction(int width, int height) {
    fullWidth_ = width;
    fullHeight_ = height;
    return decoderReduction(settings_, width, height);
}

void PictureSink::begin(int width, int height, bool hasAlpha) {
    if (fullWidth_ > 0 && (width != fullWidth_ || height != fullHeight_))
        geometry_ = reducedGeometry(preparedGeometry(settings_, fullWidth_, fullHeight_), fullWidth_,
                                    fullHeight_, width, height);
    else
        geometry_ = preparedGeometry(settings_, width, height);
    scaler_.reset();
    if (geometry_.identity())
        whole_.begin(width, height, hasAlpha);
    else
        scaler_ = std::make_unique<GreyScaler>(geometry_, width, height, hasAlpha);
}

void PictureSink::row(int y, const std::uint8_t* grey, const std::uint8_t* alpha) {
    if (scaler_)
        scaler_->row(y, grey, alpha);
    else
        whole_.row(y, grey, alpha);
}

MatrixBitmap PictureSink::finish() {
    const GreyPicture scaled = scaler_ ? scaler_->take() : whole_.take();
    scaler_.reset();
    return finishPreparation(scaled, settings_, geometry_);
}

GreyPicture scalePicture(const GreyPicture& source, const PreparedGeometry& geometry) {
    if (geometry.identity())
        return source;
    GreyScaler scaler(geometry, source.width, source.height, source.hasAlpha());
    for (int y = 0; y < source.height; ++y)
        scaler.row(y, source.greyRow(y), source.alphaRow(y));
    return scaler.take();
}

MatrixBitmap preparePicture(const GreyPicture& source, const PrepareSettings& settings) {
    const PreparedGeometry geometry = preparedGeometry(settings, source.width, source.height);
    if (geometry.identity())
        return finishPreparation(source, settings, geometry);
    return finishPreparation(scalePicture(source, geometry), settings, geometry);
}

int decoderReduction(const PrepareSettings& settings, int sourceWidth, int sourceHeight) {
    const PreparedGeometry g = preparedGeometry(settings, sourceWidth, sourceHeight);
    if (g.identity())
        return 1;
    for (int k = 8; k > 1; k /= 2)
        if (g.cropWidth >= 2.0 * k * g.scaledWidth && g.cropHeight >= 2.0 * k * g.scaledHeight)
            return k;
    return 1;
}

PreparedGeometry reducedGeometry(const PreparedGeometry& geometry, int sourceWidth, int sourceHeight,
                                 int width, int height) {
    PreparedGeometry g = geometry;
    const double sx = double(width) / sourceWidth;
    const double sy = double(height) / sourceHeight;
    g.cropX *= sx;
    g.cropWidth *= sx;
    g.cropY *= sy;
    g.cropHeight *= sy;
    return g;
}

PreparedPicture::PreparedPicture(GreyPicture source, Reduced reduced)
    : source_(std::move(source))
    , reduced_(std::move(reduced)) {}

MatrixBitmap PreparedPicture::prepare(const PrepareSettings& settings) {
    PreparedGeometry g = preparedGeometry(settings, source_.width, source_.height);
    if (g.identity())
        return finishPreparation(source_, settings, g);
    // Scaled from the smaller decoding where the reader would give the preparation one, so the
    // matrix is the one reading the file with these settings makes.
    const int factor = reduced_ ? decoderReduction(settings, source_.width, source_.height) : 1;
    if (factor != reducedFactor_) {
        reducedSource_ = factor > 1 ? reduced_(factor) : GreyPicture();
        reducedFactor_ = factor;
        haveScaled_ = false;
    }
    const GreyPicture& from = factor > 1 ? reducedSource_ : source_;
    const PreparedGeometry full = g;
    if (factor > 1)
        g = reducedGeometry(g, source_.width, source_.height, from.width, from.height);
    const bool same = haveScaled_ && g.cropX == scaledFor_.cropX && g.cropY == scaledFor_.cropY &&
                      g.cropWidth == scaledFor_.cropWidth && g.cropHeight == scaledFor_.cropHeight &&
                      g.scaledWidth == scaledFor_.scaledWidth && g.scaledHeight == scaledFor_.scaledHeight;
    if (!same) {
        haveScaled_ = false;
        scaled_ = scalePicture(from, g);
        scaledFor_ = g;
        haveScaled_ = true;
        ++scalings_;
    }
    return finishPreparation(scaled_, settings, full);
}

void toneTable(const PrepareSettings& s, std::uint8_t table[256]) {
    const double offset = s.brightness * 255.0 / 100.0;
    const double factor =
        s.contrast <= 0 ? (100.0 + s.contrast) / 100.0 : 100.0 / std::max(0.5, 100.0 - s.contrast);
    for (int v = 0; v < 256; ++v) {
        int t = v;
        if (s.brightness != 0 || s.contrast != 0)
            t = int(std::lround((v + offset - 128.0) * factor + 128.0));
        t = std::clamp(t, 0, 255);
        table[v] = std::uint8_t(s.invert ? 255 - t : t);
    }
}

MatrixBitmap finishPreparation(const GreyPicture& scaled, const PrepareSettings& s,
                               const PreparedGeometry& g) {
    // Steps 2 and 3 together: each pixel of the turned picture fetched from the scaled one.
    const bool sideways = turnedSideways(s.rotation);
    const int sw = scaled.width, sh = scaled.height;
    const int w = sideways ? sh : sw;
    const int h = sideways ? sw : sh;
    std::uint8_t tone[256];
    toneTable(s, tone);
    const bool mix = s.transparent != TransparentAs::Stored && scaled.hasAlpha();
    const int mixWith = s.transparent == TransparentAs::Ink ? 0 : 255;
    std::vector<std::uint8_t> levels;
    try {
        levels.resize(std::size_t(w) * std::size_t(h));
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryError(QStringLiteral("Not enough memory to prepare a picture of %1 x %2 pixels.")
                                   .arg(w)
                                   .arg(h)
                                   .toStdString());
    }
    const bool plain = s.rotation == 0 && !s.flipHorizontal && !s.flipVertical;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* out = levels.data() + std::size_t(y) * std::size_t(w);
        const int ty = s.flipVertical ? h - 1 - y : y;
        for (int x = 0; x < w; ++x) {
            std::size_t at;
            if (plain) {
                at = std::size_t(y) * std::size_t(sw) + std::size_t(x);
            } else {
                const int tx = s.flipHorizontal ? w - 1 - x : x;
                int sx = tx, sy = ty;
                switch (s.rotation) {
                case 90:
                    sx = ty;
                    sy = sh - 1 - tx;
                    break;
                case 180:
                    sx = sw - 1 - tx;
                    sy = sh - 1 - ty;
                    break;
                case 270:
                    sx = sw - 1 - ty;
                    sy = tx;
                    break;
                default:
                    break;
                }
                at = std::size_t(sy) * std::size_t(sw) + std::size_t(sx);
            }
            if (mix) {
                const int a = scaled.alpha[at];
                const int v = scaled.cover.empty() ? scaled.grey[at] : scaled.cover[at];
                out[x] = std::uint8_t((tone[v] * a + mixWith * (255 - a) + 127) / 255);
            } else {
                out[x] = tone[scaled.grey[at]];
            }
        }
    }
    // Steps 4 and 5.
    MatrixBitmap picture = reduceLevels(levels.data(), w, h, s.reduction, s.threshold, s.serpentine);
    if (g.matrixWidth == w && g.matrixHeight == h)
        return picture;
    levels = {};
    MatrixBitmap matrix(g.matrixWidth, g.matrixHeight);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (picture.planeRow(y)[x >> 3] & (0x80 >> (x & 7)))
                matrix.SetPixel(g.left + x, g.top + y, kBlack);
    return matrix;
}

int otsuThreshold(const std::uint8_t* levels, std::size_t count) {
    std::uint64_t histogram[256] = {};
    for (std::size_t i = 0; i < count; ++i)
        ++histogram[levels[i]];
    double total = 0;
    for (int v = 0; v < 256; ++v)
        total += double(v) * double(histogram[v]);
    // Class "dark" holds the levels 0..t; the best t splits the levels with the largest variance
    // between the two classes. Ink is then every level up to t, below t + 1.
    double darkCount = 0, darkSum = 0, best = -1;
    int bestT = -1;
    for (int t = 0; t < 255; ++t) {
        darkCount += double(histogram[t]);
        darkSum += double(t) * double(histogram[t]);
        const double lightCount = double(count) - darkCount;
        if (darkCount == 0 || lightCount == 0)
            continue;
        const double darkMean = darkSum / darkCount;
        const double lightMean = (total - darkSum) / lightCount;
        const double between = darkCount * lightCount * (darkMean - lightMean) * (darkMean - lightMean);
        if (between > best) {
            best = between;
            bestT = t;
        }
    }
    return bestT < 0 ? 128 : bestT + 1;
}

int bayerIndex(int n, int x, int y) noexcept {
    // By the recursion M(2n) = [4M, 4M + 2; 4M + 3, 4M + 1]: the quarter a pixel lies in counts
    // once, the place inside it four times as much, down to single pixels.
    int value = 0;
    int weight = 1;
    for (int size = n / 2; size >= 1; size /= 2) {
        const int qx = (x / size) & 1, qy = (y / size) & 1;
        value += (qy ? (qx ? 1 : 3) : (qx ? 2 : 0)) * weight;
        weight *= 4;
    }
    return value;
}

MatrixBitmap reduceLevels(const std::uint8_t* levels, int width, int height, Reduction reduction,
                          int threshold, bool serpentine) {
    MatrixBitmap matrix;
    matrix.resetToBlank(width, height);
    const auto setInk = [&](int x, int y) {
        std::uint8_t* row = matrix.planeRow(y);
        row[x >> 3] = std::uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
    };
    const std::size_t count = std::size_t(width) * std::size_t(height);
    switch (reduction) {
    case Reduction::Threshold: {
        const int t = threshold == PrepareSettings::kAutoThreshold ? otsuThreshold(levels, count) : threshold;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = levels + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x)
                if (row[x] < t)
                    setInk(x, y);
        }
        return matrix;
    }
    case Reduction::Bayer2:
    case Reduction::Bayer4:
    case Reduction::Bayer8: {
        const int n = reduction == Reduction::Bayer2 ? 2 : reduction == Reduction::Bayer4 ? 4 : 8;
        // Ink where v < 255 (M + 1/2) / n^2: never for white, always for black.
        int limit[8][8];
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                limit[y][x] = (2 * bayerIndex(n, x, y) + 1) * 255;
        const int scale = 2 * n * n;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = levels + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x)
                if (row[x] * scale < limit[y & (n - 1)][x & (n - 1)])
                    setInk(x, y);
        }
        return matrix;
    }
    case Reduction::FloydSteinberg:
    case Reduction::Atkinson:
    case Reduction::SierraLite:
        break;
    }
    // Error diffusion: each pixel becomes ink below 128, and the difference between its level
    // (with the errors it received) and the level it got goes to the neighbours not yet visited,
    // in whole levels. Floyd-Steinberg and Sierra Lite pass on all of it (the last share takes
    // the remainder of the rounding); Atkinson passes on six eighths.
    constexpr int kPad = 2;
    const std::size_t stride = std::size_t(width) + 2 * kPad;
    std::vector<int> error(3 * stride, 0); // this row and the next two, rolling
    auto rowOf = [&](int y) { return error.data() + std::size_t(y % 3) * stride + kPad; };
    for (int y = 0; y < height; ++y) {
        int* here = rowOf(y);
        int* next = rowOf(y + 1);
        int* after = rowOf(y + 2);
        std::fill(after - kPad, after - kPad + stride, 0);
        const bool back = serpentine && (y & 1);
        const int dir = back ? -1 : 1;
        const std::uint8_t* row = levels + std::size_t(y) * std::size_t(width);
        for (int i = 0; i < width; ++i) {
            const int x = back ? width - 1 - i : i;
            const int v = row[x] + here[x];
            const bool ink = v < 128;
            if (ink)
                setInk(x, y);
            const int e = v - (ink ? 0 : 255);
            switch (reduction) {
            case Reduction::FloydSteinberg: {
                const int ahead = floorDiv(e * 7, 16), behindBelow = floorDiv(e * 3, 16),
                          below = floorDiv(e * 5, 16);
                here[x + dir] += ahead;
                next[x - dir] += behindBelow;
                next[x] += below;
                next[x + dir] += e - ahead - behindBelow - below;
                break;
            }
            case Reduction::SierraLite: {
                const int ahead = floorDiv(e * 2, 4), behindBelow = floorDiv(e, 4);
                here[x + dir] += ahead;
                next[x - dir] += behindBelow;
                next[x] += e - ahead - behindBelow;
                break;
            }
            default: { // Atkinson
                const int share = floorDiv(e, 8);
                here[x + dir] += share;
                here[x + 2 * dir] += share;
                next[x - dir] += share;
                next[x] += share;
                next[x + dir] += share;
                after[x] += share;
                break;
            }
            }
        }
        // Errors that went past the edges are dropped; the padding is cleared for reuse.
        for (int* r : {here, next, after}) {
            r[-1] = r[-2] = 0;
            r[width] = r[width + 1] = 0;
        }
        std::fill(here - kPad, here - kPad + stride, 0);
    }
    return matrix;
}

} // namespace bitloom
