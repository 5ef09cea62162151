#include "GeneratorSettings.h"

#include "FCODE.h"
#include "matrix/MatrixBitmap.h"

namespace bitloom {

namespace {

// What both kinds of output read: the objects the generator refers to and the scan.
void setUpScan(TCODE& code, const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress,
               const Layout& layout, bool invert, Color backColor) {
    code.Bitmap = &picture;
    code.Memo = &memo;
    code.ProgressBar = progress;
    code.ScanMode = layout.scan;
    code.BitOrder = layout.bitOrder;
    code.Pages = layout.pages;
    code.UnlitEdge = layout.unlitEdge;
    code.Invert = invert;
    code.BackColor = backColor;
}

} // namespace

void setUpArrayText(TCODE& code, const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress,
                    const ArrayTextSettings& settings) {
    setUpScan(code, picture, memo, progress, settings.layout, settings.invert, settings.backColor);
    code.CodeMode = settings.codeMode;
    code.Comment = settings.comment;
    code.CommentSpace = settings.commentSpace;
    code.hex = settings.hex;
    code.CodeName = settings.codeName;
    code.CStyle = settings.cStyle;
    code.FrameCount = static_cast<std::uint16_t>(settings.frameCount);
    code.DelayListBox = settings.delays;
}

void setUpCodeFile(TCODE& code, const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress,
                   const CodeFileSettings& settings, ByteSink& file) {
    setUpScan(code, picture, memo, progress, settings.layout, settings.invert, settings.backColor);
    code.CodeMode = CodeMode::Binary;
    code.SizeX = static_cast<std::uint16_t>(picture.Width());
    code.SizeY = static_cast<std::uint16_t>(picture.Height());
    code.FrameCount = settings.frameCount;
    code.FPS = settings.fps;
    code.RecScanMode = settings.recScanMode;
    code.RecColorMode = settings.recColorMode;
    code.RecSize = settings.recSize;
    code.RecFrameCount = settings.recFrameCount;
    code.RecFPS = settings.recFPS;
    code.BinMode = settings.binMode;
    code.DelayListBox = settings.delays;
    code.File = &file;
}

} // namespace bitloom
