#include "GeneratorSettings.h"

#include "FCODE.h"
#include "matrix/MatrixBitmap.h"

namespace bitloom {

void setUpArrayText(TCODE& code, const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress,
                    const ArrayTextSettings& settings) {
    code.Bitmap = &picture;
    code.Memo = &memo;
    code.ProgressBar = progress;
    code.CodeMode = settings.codeMode;
    code.Comment = settings.comment;
    code.CommentSpace = settings.commentSpace;
    code.ScanMode = settings.scanMode;
    code.hex = settings.hex;
    code.Invert = settings.invert;
    code.BackColor = settings.backColor;
    code.CodeName = settings.codeName;
}

void setUpCodeFile(TCODE& code, const MatrixBitmap& picture, TextSink& memo, ProgressPane* progress,
                   const CodeFileSettings& settings, ByteSink& file) {
    code.Bitmap = &picture;
    code.Memo = &memo;
    code.ProgressBar = progress;
    code.SizeX = static_cast<std::uint16_t>(picture.Width());
    code.SizeY = static_cast<std::uint16_t>(picture.Height());
    code.FrameCount = settings.frameCount;
    code.RecScanMode = settings.recScanMode;
    code.RecColorMode = settings.recColorMode;
    code.RecSize = settings.recSize;
    code.RecFrameCount = settings.recFrameCount;
    code.RecFPS = settings.recFPS;
    code.FPS = settings.fps;
    code.CodeMode = CodeMode::Binary;
    code.ScanMode = settings.scanMode;
    code.Invert = settings.invert;
    code.BackColor = settings.backColor;
    code.BinMode = settings.binMode;
    code.DelayListBox = settings.delays;
    code.File = &file;
}

} // namespace bitloom
