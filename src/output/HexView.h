#pragma once
// A read-only hex view: address, 16 bytes a line in one-byte groups whose digits alternate navy
// and blue, and a text column. It reads from its file only the lines it paints, so a file of
// any size opens at once, and a file rewritten or cut short while shown never brings the
// program down (a memory map would: touching a page past a shortened end raises SIGBUS).

#include "CharacterGridView.h"
#include "HexLayout.h"
#include "base/PosixFile.h"

#include <QByteArray>

#include <string>

namespace bitloom {

class HexView : public CharacterGridView {
    Q_OBJECT
public:
    explicit HexView(QWidget* parent = nullptr);
    ~HexView() override;

    HexView(const HexView&) = delete;
    HexView& operator=(const HexView&) = delete;

    // Shows the file at `path` from its first line. Throws IoError naming the path when it can't
    // be opened or is not a regular file; the view then keeps what it showed.
    void loadFile(const QString& path);
    void setBytes(QByteArray bytes);
    void clear();

    qint64 size() const noexcept { return layout_.size(); }
    // Up to n bytes from offset (fewer at the end). Throws IoError when the file can't be read.
    QByteArray bytes(qint64 offset, qint64 n) const;

    const HexLayout& layout() const noexcept { return layout_; }
    qint64 topLine() const noexcept { return top_; }
    void scrollToLine(qint64 line);
    // Lines that fit whole into the view (at least 1).
    int pageLines() const noexcept;
    // The byte last clicked, or -1.
    qint64 caretOffset() const noexcept { return caret_; }
    // Bytes read from the file since it was loaded: what painting costs, never the whole file.
    qint64 bytesReadFromFile() const noexcept { return bytesRead_; }
    // The lines on screen and the byte last clicked, for a screen reader; without a caret on
    // screen the reading starts at the first line shown.
    ScreenText screenText() const override;

    static QColor evenGroupColour();
    static QColor oddGroupColour();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void closeFile() noexcept;
    void reset(qint64 size);
    void updateScrollBars() override;
    void onBarAction(int action);
    // Reads up to n bytes at offset into out; returns 0 or the system's error code.
    int readAt(qint64 offset, qint64 n, QByteArray& out) const;
    qint64 maxTop() const noexcept;
    double originX() const;

    HexLayout layout_;
    ScrollScale scale_;
    qint64 top_ = 0;
    qint64 pendingTop_ = -1;
    bool syncingBar_ = false;
    qint64 caret_ = -1;
    int wheelRemainder_ = 0;

    PosixFile file_;
    QByteArray memory_;
    mutable qint64 bytesRead_ = 0;
};

} // namespace bitloom
