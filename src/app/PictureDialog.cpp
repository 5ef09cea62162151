#include "PictureDialog.h"

#include "ExportFilters.h"
#include "matrix/MatrixBitmap.h"
#include "matrix/files/ImageImport.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <QtEndian>

#include <cstring>

namespace bitloom {

namespace {

constexpr int kPreviewSide = 200;
// Larger pictures are described, not decoded, for the preview: the pane is for a quick look.
constexpr qint64 kPreviewPixelLimit = 4096LL * 4096;

// The bits per pixel a BMP file's header states, or 0.
int bmpBitsPerPixel(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(30);
    if (head.size() < 30 || !head.startsWith("BM"))
        return 0;
    const quint32 headerSize = qFromLittleEndian<quint32>(head.constData() + 14);
    // The old OS/2 header keeps the depth two bytes earlier.
    const int at = headerSize == 12 ? 24 : 28;
    return qFromLittleEndian<quint16>(head.constData() + at);
}

} // namespace

QImage previewImage(const MatrixBitmap& matrix) {
    QImage image(matrix.Width(), matrix.Height(), QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < matrix.Height(); ++y)
        std::memcpy(image.scanLine(y), matrix.planeRow(y), std::size_t(matrix.stride()));
    return image;
}

QString pictureSummary(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() && !reader.canRead())
        return QStringLiteral("Not a picture this program reads");
    QStringList lines;
    if (size.isValid())
        lines << QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(qAbs(size.height()));
    const int bits = bmpBitsPerPixel(path);
    if (bits > 0)
        lines << QStringLiteral("%1 bit%2 per pixel")
                     .arg(bits)
                     .arg(bits == 1 ? QString() : QStringLiteral("s"));
    else if (!reader.format().isEmpty())
        lines << QString::fromLatin1(reader.format().toUpper());
    lines << QLocale::c().formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
    return lines.join(QLatin1Char('\n'));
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
                    QStringLiteral("Portable bitmap (*.pbm)")});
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
    text_->setText(pictureSummary(path));
    if (!QFileInfo(path).isFile())
        return;
    const QSize size = QImageReader(path).size();
    if (size.isValid() && qint64(size.width()) * qAbs(size.height()) > kPreviewPixelLimit)
        return;
    MatrixBitmap matrix;
    try {
        matrix = readPictureFile(path);
    } catch (const std::exception& e) {
        // Not an error of the dialog's: the pane says why the file won't open.
        text_->setText(QString::fromUtf8(e.what()).section(QStringLiteral("\". "), 1));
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
