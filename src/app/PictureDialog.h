#pragma once
// The picture-open dialog of Open Image BMP: one file, the filters "Bitmap (*.bmp)" (the first
// and default), "X BitMap (*.xbm)", "Portable bitmap (*.pbm)" and "All pictures" with every
// extension the import reads, and a pane that previews the selected picture (enlarged or reduced
// without smoothing) with a few lines about it.

#include <QFileDialog>
#include <QImage>

class QLabel;

namespace bitloom {

class MatrixBitmap;
struct PictureFacts;

// The extensions of the picture files the import reads (readPictureFile), without dots.
QStringList pictureSuffixes();
// "All pictures (*.bmp *.png ...)", every one of pictureSuffixes().
QString allPicturesFilter();

// The matrix as a picture to show: black ink on white, one image pixel a matrix pixel.
QImage previewImage(const MatrixBitmap& matrix);

// What the preview pane says about a picture file: its size, its bits per pixel (or its format
// where it has no such count) and its file size.
QString pictureSummary(const PictureFacts& facts, qint64 fileSize);

class PictureDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit PictureDialog(QWidget* parent = nullptr);

    // Runs the dialog; the chosen file's full path, or an empty text when the user cancels.
    static QString choose(QWidget* parent);

    QLabel* previewPicture() const { return picture_; }
    QLabel* previewText() const { return text_; }

private:
    void showPreview(const QString& path);

    QLabel* picture_;
    QLabel* text_;
};

} // namespace bitloom
