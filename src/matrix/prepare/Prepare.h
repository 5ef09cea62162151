#pragma once
// Picture preparation: a grey picture (GreyPicture.h) made into the one-bit matrix by the steps
// of PrepareSettings, in this order:
//
//   1. scaling to the target by area averaging: every pixel of the result is the mean of the
//      source area it covers, so that nothing aliases when shrinking, and a picture enlarged by a
//      whole factor keeps its pixels sharp (each one then covers exactly one source pixel). Fill
//      first cuts the source to the target's aspect, centred.
//   2. rotation and flips of the scaled picture (the same as turning the source first, since the
//      scaling is symmetric).
//   3. tones: brightness, contrast and invert on the picture's grey, then transparent pixels mixed
//      with background or ink by their alpha.
//   4. the reduction to one bit.
//   5. placement in the target: a fitted picture at its position, the room around it background.
//
// Steps 2 to 5 are cheap at a display's size: the window scales a picture once and re-runs them
// for every change of tone or reduction (finishPreparation).

#include "GreyPicture.h"
#include "PrepareSettings.h"
#include "matrix/MatrixBitmap.h"

#include <cstdint>
#include <memory>

namespace bitloom {

class GreyScaler;

// Where the picture goes. Sizes in the source's orientation are those of step 1; the matrix
// size and the place are after step 2.
struct PreparedGeometry {
    // The part of the source that is scaled, in source pixels; fractional where Fill cuts.
    double cropX = 0;
    double cropY = 0;
    double cropWidth = 0;
    double cropHeight = 0;
    int scaledWidth = 0; // the scaled picture, before it is turned
    int scaledHeight = 0;
    int matrixWidth = 0;
    int matrixHeight = 0;
    int left = 0; // the turned picture's top-left corner in the matrix
    int top = 0;
    // Keep: no scaling at all.
    bool identity() const noexcept;
};

// Throws Error for a target outside 1..32767 a side or a rotation that is no multiple of 90.
PreparedGeometry preparedGeometry(const PrepareSettings& settings, int sourceWidth, int sourceHeight);
// Throws Error when the settings can't be used (as preparedGeometry says).
void checkPrepareSettings(const PrepareSettings& settings);

// Step 1 over a whole picture.
GreyPicture scalePicture(const GreyPicture& source, const PreparedGeometry& geometry);
// Steps 2 to 5 over the scaled picture.
MatrixBitmap finishPreparation(const GreyPicture& scaled, const PrepareSettings& settings,
                               const PreparedGeometry& geometry);
// All steps.
MatrixBitmap preparePicture(const GreyPicture& source, const PrepareSettings& settings);

// The steps fed a row at a time by a reader: the source is never held whole, only the scaled
// picture (or, at the picture's own size, the picture itself).
class PictureSink : public GreyRowSink {
public:
    explicit PictureSink(const PrepareSettings& settings);
    ~PictureSink() override;
    void begin(int width, int height, bool hasAlpha) override;
    void row(int y, const std::uint8_t* grey, const std::uint8_t* alpha) override;
    // The matrix, once every row has come.
    MatrixBitmap finish();

private:
    PrepareSettings settings_;
    PreparedGeometry geometry_;
    std::unique_ptr<GreyScaler> scaler_;
    GreyPictureCollector whole_;
};

// A picture prepared again and again as the settings change (the window's preview, Prepare
// Again): it is scaled again only when a change moves its crop or its scaled size; any other
// change re-runs the cheap steps 2 to 5 on the scaled picture kept.
class PreparedPicture {
public:
    explicit PreparedPicture(GreyPicture source);
    // Throws Error for settings that can't be used, as preparedGeometry does.
    MatrixBitmap prepare(const PrepareSettings& settings);
    const GreyPicture& source() const noexcept { return source_; }
    // How many times the picture was scaled: for the tests.
    int scalings() const noexcept { return scalings_; }

private:
    GreyPicture source_;
    bool haveScaled_ = false;
    PreparedGeometry scaledFor_;
    GreyPicture scaled_;
    int scalings_ = 0;
};

// Step 4 alone: width x height levels, row after row, to a matrix of that size.
MatrixBitmap reduceLevels(const std::uint8_t* levels, int width, int height, Reduction reduction,
                          int threshold = 128, bool serpentine = false);
// Otsu's threshold of the levels: ink below it. A picture of one level gets 128.
int otsuThreshold(const std::uint8_t* levels, std::size_t count);
// Step 3 as a table: a grey level after brightness, contrast and invert.
void toneTable(const PrepareSettings& settings, std::uint8_t table[256]);
// The n x n Bayer matrix's entry, 0..n*n-1, for n = 2, 4 or 8.
int bayerIndex(int n, int x, int y) noexcept;

} // namespace bitloom
