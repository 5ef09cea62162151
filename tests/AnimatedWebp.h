#pragma once
// An animated WebP put together by hand for the tests, around still images that Qt's own WebP
// writer encodes: the container's chunks (VP8X, ANIM, one ANMF a frame) are written here.

#include "matrix/Color.h"
#include "matrix/MatrixBitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <vector>

namespace testpics {

inline void putLittleEndian(QByteArray& out, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A RIFF chunk: its name, its size and its data, padded to an even size.
inline QByteArray riffChunk(const char* name, const QByteArray& data) {
    QByteArray out(name, 4);
    putLittleEndian(out, quint32(data.size()), 4);
    out.append(data);
    if (data.size() % 2 != 0)
        out.append('\0');
    return out;
}

// The frames as an animated WebP, each a still image of Qt's writer at its highest quality,
// drawn over the whole canvas for its delay, without blending.
inline QByteArray animatedWebp(const std::vector<bitloom::MatrixBitmap>& frames,
                               const std::vector<int>& delaysMs) {
    const int w = frames.front().Width();
    const int h = frames.front().Height();
    QByteArray canvas(1, char(0x02)); // an animation
    canvas.append(3, '\0');
    putLittleEndian(canvas, quint32(w - 1), 3);
    putLittleEndian(canvas, quint32(h - 1), 3);
    QByteArray body =
        "WEBP" + riffChunk("VP8X", canvas) + riffChunk("ANIM", QByteArray::fromHex("ffffffff0000"));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, frames[i].GetPixel(x, y) == bitloom::kBlack ? 0xFF000000u : 0xFFFFFFFFu);
        QBuffer still;
        still.open(QIODevice::WriteOnly);
        QImageWriter writer(&still, "webp");
        writer.setQuality(100);
        if (!writer.write(image))
            qFatal("Qt's WebP writer failed");
        QByteArray frame;
        putLittleEndian(frame, quint32(0), 3); // at the canvas's top left
        putLittleEndian(frame, quint32(0), 3);
        putLittleEndian(frame, quint32(w - 1), 3);
        putLittleEndian(frame, quint32(h - 1), 3);
        putLittleEndian(frame, quint32(delaysMs[i]), 3);
        frame.append(char(0x02));           // drawn without blending, left as it is
        frame.append(still.data().mid(12)); // the still image's own chunk
        body.append(riffChunk("ANMF", frame));
    }
    QByteArray file("RIFF");
    putLittleEndian(file, quint32(body.size()), 4);
    return file + body;
}

} // namespace testpics
