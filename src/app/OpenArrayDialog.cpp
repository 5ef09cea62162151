#include "OpenArrayDialog.h"

#include "Guard.h"
#include "LayoutChoice.h"
#include "PictureDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace bitloom {

namespace {

constexpr int kPreviewSide = 160;

QString byteCount(std::size_t count) {
    return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
}

} // namespace

ArrayShape initialShape(const SourceArray& array, const ArrayShape& window, bool binary) {
    ArrayShape shape = window;
    if (array.width)
        shape.width = *array.width;
    if (array.height)
        shape.height = *array.height;
    if (array.layout)
        shape.layout = *array.layout;
    // Header items are looked for, as bitloom-cli --decode looks for them, where the bytes as
    // they are make no picture of that shape.
    const bool fitsAsItIs =
        std::uint64_t(layoutGeometry(shape.width, shape.height, shape.layout).byteCount()) ==
        std::uint64_t(array.bytes.size());
    if (binary && !fitsAsItIs)
        shape.header = recogniseCodeFileHeader(array);
    return withHeaderValues(array, shape);
}

ArrayShape withHeaderValues(const SourceArray& array, ArrayShape shape) {
    try {
        const CodeFileHeaderValues stated = readCodeFileHeader(array, shape.header);
        if (stated.width)
            shape.width = std::clamp(*stated.width, MatrixBitmap::kMinSide, MatrixBitmap::kMaxSide);
        if (stated.height)
            shape.height = std::clamp(*stated.height, MatrixBitmap::kMinSide, MatrixBitmap::kMaxSide);
        if (stated.layout)
            shape.layout = *stated.layout;
    } catch (const Error&) {
        // The fit line says what is wrong with the header items.
    }
    return shape;
}

QString arrayEntryText(const SourceArray& array, bool binary, const QString& fileName) {
    QString name = QString::fromStdString(array.name);
    if (name.isEmpty())
        name = binary ? fileName : QStringLiteral("Array at line %1").arg(array.line);
    return QStringLiteral("%1 (%2)").arg(name, byteCount(array.bytes.size()));
}

ArrayFit fitArray(const SourceArray& array, const ArrayShape& shape) {
    ArrayFit fit;
    if (!array.error.empty()) {
        fit.text = QString::fromStdString(array.error);
        return fit;
    }
    const std::size_t offset = shape.header.byteCount();
    // Frames: as many pictures of the shape as the array says it holds.
    const std::uint64_t one = layoutGeometry(shape.width, shape.height, shape.layout).byteCount();
    if (offset == 0 && array.frameCount && *array.frameCount >= 2 && one > 0 &&
        one * std::uint64_t(*array.frameCount) == std::uint64_t(array.bytes.size())) {
        try {
            fit.picture =
                decodeMatrix(array.bytes.data(), std::size_t(one), shape.width, shape.height, shape.layout);
        } catch (const Error& e) {
            fit.text = QString::fromUtf8(e.what());
            return fit;
        }
        fit.fits = true;
        fit.frames = *array.frameCount;
        fit.text = QStringLiteral("%1: %2 frames of %3 x %4 in this layout")
                       .arg(byteCount(array.bytes.size()))
                       .arg(fit.frames)
                       .arg(shape.width)
                       .arg(shape.height);
        return fit;
    }
    try {
        readCodeFileHeader(array, shape.header);
        fit.picture = decodeMatrix(array.bytes.data() + offset, array.bytes.size() - offset, shape.width,
                                   shape.height, shape.layout);
    } catch (const Error& e) {
        // Not a failure here: the line tells what the size needs while the user sets it.
        fit.text = QString::fromUtf8(e.what());
        return fit;
    }
    fit.fits = true;
    fit.text = QStringLiteral("%1: a %2 x %3 picture in this layout")
                   .arg(byteCount(array.bytes.size() - offset))
                   .arg(shape.width)
                   .arg(shape.height);
    if (offset > 0)
        fit.text = QStringLiteral("%1 of header items, then %2").arg(byteCount(offset), fit.text);
    return fit;
}

Animation decodeArrayFrames(const SourceArray& array, const ArrayShape& shape, int frames) {
    const std::size_t one = std::size_t(layoutGeometry(shape.width, shape.height, shape.layout).byteCount());
    const std::size_t offset = shape.header.byteCount();
    if (frames < 2) {
        readCodeFileHeader(array, shape.header);
        return Animation(decodeMatrix(array.bytes.data() + offset, array.bytes.size() - offset, shape.width,
                                      shape.height, shape.layout));
    }
    Animation::checkFrameCount(frames);
    if (std::uint64_t(one) * std::uint64_t(frames) != std::uint64_t(array.bytes.size()))
        throw Error("The array holds no " + std::to_string(frames) + " frames of this size.");
    std::vector<MatrixBitmap> pictures;
    pictures.reserve(std::size_t(frames));
    for (int i = 0; i < frames; ++i)
        pictures.push_back(decodeMatrix(array.bytes.data() + std::size_t(i) * one, one, shape.width,
                                        shape.height, shape.layout));
    std::vector<int> delays = array.frameDelaysMs;
    if (delays.size() != std::size_t(frames))
        delays = {Animation::kDefaultDelayMs};
    return Animation(std::move(pictures), std::move(delays), array.fps.value_or(Animation::kDefaultFps));
}

bool opensAsArray(const QString& path) {
    static const QStringList suffixes = {QStringLiteral("c"),   QStringLiteral("h"),   QStringLiteral("cpp"),
                                         QStringLiteral("hpp"), QStringLiteral("ino"), QStringLiteral("pas"),
                                         QStringLiteral("inc"), QStringLiteral("bas"), QStringLiteral("txt"),
                                         QStringLiteral("bin")};
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

QString OpenArrayDialog::chooseFile(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenArrayFileDialog"));
    dialog.setWindowTitle(QStringLiteral("Open Array"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Arrays (*.c *.h *.cpp *.hpp *.ino *.pas *.inc *.bas *.txt *.xbm)"),
                           QStringLiteral("Binary files (*.bin)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

OpenArrayDialog::OpenArrayDialog(const ArrayFile& file, const QString& fileName, const ArrayShape& window,
                                 QWidget* parent)
    : QDialog(parent)
    , file_(file)
    , window_(window)
    , arrays_(new QComboBox(this))
    , width_(new QSpinBox(this))
    , height_(new QSpinBox(this))
    , layouts_(new QComboBox(this))
    , headerScanMode_(new QCheckBox(QStringLiteral("Scan Mode"), this))
    , headerSize_(new QCheckBox(QStringLiteral("Size"), this))
    , fitLine_(new QLabel(this))
    , preview_(new QLabel(this)) {
    setObjectName(QStringLiteral("OpenArrayDialog"));
    setWindowTitle(QStringLiteral("Open Array"));

    arrays_->setObjectName(QStringLiteral("ArrayComboBox"));
    for (const SourceArray& array : file.arrays)
        arrays_->addItem(arrayEntryText(array, file.binary, fileName));
    // One array is no choice, but its name and size still say what was found.
    arrays_->setEnabled(file.arrays.size() > 1);
    // The first array that can be read, as bitloom-cli --decode takes it.
    const auto readable = std::find_if(file.arrays.begin(), file.arrays.end(),
                                       [](const SourceArray& a) { return a.error.empty(); });
    if (readable != file.arrays.end())
        arrays_->setCurrentIndex(int(readable - file.arrays.begin()));
    for (QSpinBox* spin : {width_, height_}) {
        spin->setRange(MatrixBitmap::kMinSide, MatrixBitmap::kMaxSide);
        spin->setAccelerated(true);
    }
    width_->setObjectName(QStringLiteral("ArrayWidthSpinBox"));
    height_->setObjectName(QStringLiteral("ArrayHeightSpinBox"));
    layouts_->setObjectName(QStringLiteral("ArrayLayoutComboBox"));
    addLayoutPresets(layouts_);
    // The "Binary Format:" items a code file may have been written with.
    headerScanMode_->setObjectName(QStringLiteral("ArrayHeaderScanModeCheckBox"));
    headerScanMode_->setAccessibleName(QStringLiteral("Header item Scan Mode"));
    headerScanMode_->setToolTip(QStringLiteral("The bytes start with the scan mode byte"));
    headerSize_->setObjectName(QStringLiteral("ArrayHeaderSizeCheckBox"));
    headerSize_->setAccessibleName(QStringLiteral("Header item Size"));
    headerSize_->setToolTip(QStringLiteral("The bytes start with the width and the height"));
    fitLine_->setObjectName(QStringLiteral("ArrayFitLabel"));
    fitLine_->setWordWrap(true);
    preview_->setObjectName(QStringLiteral("ArrayPreview"));
    preview_->setFixedSize(kPreviewSide, kPreviewSide);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::StyledPanel);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Array:"), arrays_);
    form->addRow(QStringLiteral("Width:"), width_);
    form->addRow(QStringLiteral("Height:"), height_);
    form->addRow(QStringLiteral("Layout:"), layouts_);
    auto* headerItems = new QHBoxLayout;
    headerItems->addWidget(headerScanMode_);
    headerItems->addWidget(headerSize_);
    headerItems->addStretch(1);
    form->addRow(QStringLiteral("Header:"), headerItems);
    auto* fields = new QVBoxLayout;
    fields->addLayout(form);
    fields->addWidget(fitLine_);
    fields->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(fields, 1);
    columns->addWidget(preview_, 0, Qt::AlignTop);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &OpenArrayDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OpenArrayDialog::reject);
    connect(arrays_, &QComboBox::currentIndexChanged, this, &OpenArrayDialog::arrayChosen);
    connect(width_, &QSpinBox::valueChanged, this, &OpenArrayDialog::shapeChanged);
    connect(height_, &QSpinBox::valueChanged, this, &OpenArrayDialog::shapeChanged);
    connect(layouts_, &QComboBox::currentIndexChanged, this, &OpenArrayDialog::shapeChanged);
    connect(headerScanMode_, &QCheckBox::toggled, this, &OpenArrayDialog::headerChanged);
    connect(headerSize_, &QCheckBox::toggled, this, &OpenArrayDialog::headerChanged);
    arrayChosen(arrays_->currentIndex());
}

const SourceArray& OpenArrayDialog::currentArray() const {
    return file_.arrays.at(std::size_t(std::max(arrays_->currentIndex(), 0)));
}

ArrayShape OpenArrayDialog::shape() const {
    return {width_->value(), height_->value(), layoutOf(layouts_),
            CodeFileHeader{headerScanMode_->isChecked(), headerSize_->isChecked()}};
}

Layout OpenArrayDialog::layout() const {
    return layoutOf(layouts_);
}

// Another array: the fields take what the file says of it.
void OpenArrayDialog::arrayChosen(int) {
    showShape(initialShape(currentArray(), window_, file_.binary));
}

// Header items checked or cleared: the fields take what the items now say.
void OpenArrayDialog::headerChanged() {
    showShape(withHeaderValues(currentArray(), shape()));
}

void OpenArrayDialog::showShape(const ArrayShape& start) {
    {
        const QSignalBlocker quietWidth(width_);
        const QSignalBlocker quietHeight(height_);
        const QSignalBlocker quietLayout(layouts_);
        const QSignalBlocker quietScanMode(headerScanMode_);
        const QSignalBlocker quietSize(headerSize_);
        width_->setValue(start.width);
        height_->setValue(start.height);
        selectLayout(layouts_, start.layout);
        headerScanMode_->setChecked(start.header.scanMode);
        headerSize_->setChecked(start.header.size);
    }
    shapeChanged();
}

void OpenArrayDialog::shapeChanged() {
    fit_ = fitArray(currentArray(), shape());
    fitLine_->setText(fit_.text);
    preview_->clear();
    if (!fit_.fits)
        return;
    // Sharp pixels: a small picture is enlarged, not blurred.
    preview_->setPixmap(QPixmap::fromImage(
        previewImage(fit_.picture)
            .scaled(preview_->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void OpenArrayDialog::accept() {
    runGuarded([this] {
        // The line under the fields already says why the bytes make no picture.
        if (!fit_.fits)
            throw Error(fit_.text.toStdString());
        QDialog::accept();
    });
}

} // namespace bitloom
