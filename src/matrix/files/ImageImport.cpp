#include "ImageImport.h"

#include "BmpReader.h"
#include "PbmReader.h"
#include "QtPictures.h"
#include "XbmReader.h"
#include "base/Errors.h"
#include "base/InputFile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bitloom {

PictureReader::PictureReader(const QString& path)
    : PictureReader(QFile::encodeName(path)) {}

PictureReader::PictureReader(const QByteArray& localPath)
    : file_(localPath) {
    if (file_.size() == 0)
        file_.refuse(QStringLiteral("The file is empty."));
    const std::size_t headSize = std::size_t(std::min<std::uint64_t>(file_.size(), sizeof head_));
    file_.readAt(0, head_, headSize);
    headSize_ = headSize;
    if (isBmpSignature(head_, headSize))
        kind_ = Kind::Bmp;
    else if (isPbmSignature(head_, headSize))
        kind_ = Kind::Pbm;
    else if (isXbmText(file_))
        kind_ = Kind::Xbm;
    else
        kind_ = Kind::Qt;
}

PictureFacts PictureReader::facts() const {
    switch (kind_) {
    case Kind::Bmp:
        return readBmpFacts(file_);
    case Kind::Pbm:
        return readPbmFacts(file_);
    case Kind::Xbm:
        return readXbmFacts(file_);
    case Kind::Qt:
        break;
    }
    return qtFacts(file_);
}

MatrixBitmap PictureReader::read() const {
    switch (kind_) {
    case Kind::Bmp:
        return readBmp(file_);
    case Kind::Pbm:
        return readPbm(file_);
    case Kind::Xbm:
        return readXbm(file_);
    case Kind::Qt:
        break;
    }
    return readWithQt(file_, head_, headSize_);
}

MatrixBitmap readPictureFile(const QString& path) {
    return PictureReader(path).read();
}

MatrixBitmap readPictureFile(const QByteArray& localPath) {
    return PictureReader(localPath).read();
}

} // namespace bitloom
