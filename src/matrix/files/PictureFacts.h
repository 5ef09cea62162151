#pragma once
// What a picture file's header says of the picture, read without decoding its pixels.

#include <QString>

namespace bitloom {

struct PictureFacts {
    QString format; // "BMP", "PNG", ... as the file's kind is usually named
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // as the file stores its pixels; 0 where the format has no such count
};

} // namespace bitloom
