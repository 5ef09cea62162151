#include "PictureDialog.h"

#include "ExportFilters.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/files/ImageImport.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cstring>

namespace bitloom {

namespace {

constexpr int kPreviewSide = 200;
// Larger pictures are described, not decoded, for the preview: the pane is for a quick look.
constexpr qint64 kPreviewPixelLimit = 4096LL * 4096;

} // namespace

QImage previewImage(const MatrixBitmap& matrix) {
    QImage image(matrix.Width(), matrix.Height(), QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < matrix.Height(); ++y)
        std::memcpy(image.scanLine(y), matrix.planeRow(y), std::size_t(matrix.stride()));
    return image;
}

QString pictureSummary(const PictureFacts& facts, qint64 fileSize) {
    QStringList lines;
    lines << QStringLiteral("%1 x %2 pixels").arg(facts.width).arg(facts.height);
    if (facts.bitsPerPixel > 0)
        lines << QStringLiteral("%1 bit%2 per pixel")
                     .arg(facts.bitsPerPixel)
                     .arg(facts.bitsPerPixel == 1 ? QString() : QStringLiteral("s"));
    else
        lines << facts.format;
    lines << QLocale::c().formattedDataSize(fileSize, 1, QLocale::DataSizeTraditionalFormat);
    return lines.join(QLatin1Char('\n'));
}

QStringList pictureSuffixes() {
    // Our own readers (BMP, PBM, XBM) and the formats Qt decodes for the import.
    return {QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("pbm"),
            QStringLiteral("pgm"), QStringLiteral("ppm"), QStringLiteral("xbm")};
}

QString allPicturesFilter() {
    QStringList patterns;
    for (const QString& suffix : pictureSuffixes())
        patterns.append(QStringLiteral("*.") + suffix);
    return QStringLiteral("All pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}

PictureDialog::PictureDialog(QWidget* parent)
    : QFileDialog(parent)
    , picture_(new QLabel)
    , text_(new QLabel) {
    setObjectName(QStringLiteral("OpenImageEnDialog1"));
    setWindowTitle(QStringLiteral("Open"));
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters({QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("X BitMap (*.xbm)"),
                    QStringLiteral("Portable bitmap (*.pbm)"), allPicturesFilter()});
    setDefaultSuffix(suffixOf(QStringLiteral("*.bmp")));

    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("PreviewPane"));
    auto* paneLayout = new QVBoxLayout(pane);
    picture_->setObjectName(QStringLiteral("PreviewPicture"));
    picture_->setFixedSize(kPreviewSide, kPreviewSide);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    text_->setObjectName(QStringLiteral("PreviewText"));
    text_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    paneLayout->addWidget(picture_);
    paneLayout->addWidget(text_);
    paneLayout->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, this, &PictureDialog::showPreview);
}

// The preview shows what Open makes of the picture: the matrix, in black and white, read by the
// same reader, so a broken file shows its reason here as it would in the error box.
void PictureDialog::showPreview(const QString& path) {
    picture_->clear();
    text_->clear();
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    MatrixBitmap matrix;
    try {
        const PictureReader reader(path);
        const PictureFacts facts = reader.facts();
        text_->setText(pictureSummary(facts, info.size()));
        if (qint64(facts.width) * facts.height > kPreviewPixelLimit)
            return;
        matrix = reader.read();
    } catch (const FileError& e) {
        // Not an error of the dialog's: the pane says why the file won't open.
        text_->setText(e.reason());
        return;
    }
    // Sharp pixels: a small matrix picture is enlarged, not blurred.
    picture_->setPixmap(QPixmap::fromImage(previewImage(matrix).scaled(
        picture_->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

QString PictureDialog::choose(QWidget* parent) {
    PictureDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace bitloom
