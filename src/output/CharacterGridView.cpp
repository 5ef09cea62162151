/*
 * Gives CharacterGridView its screen-reader support and the set-up its subclasses share. A
 * factory, installed once per process, wraps each CharacterGridView in CharacterGridAccessible,
 * which answers text queries from the subclass's screenText() joined into one string by line
 * feeds. Every query reads the screen text anew, so the accessible side keeps no state of its own
 * and follows scrolling. announceCaret reports the caret offset computed the same way, and
 * changeEvent keeps the character cell in step with font changes.
 */
#include "CharacterGridView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

#include <algorithm>
#include <exception>

namespace bitloom {

namespace {

// The view as read-only text of several lines. A read that fails (the file cut short meanwhile)
// reads as no text: a screen reader's question is no place for an error box.
class CharacterGridAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Reported as editable text so readers treat it as a text box; state() then marks it
    // read-only.
    explicit CharacterGridAccessible(CharacterGridView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    // Hands out the text interface when asked for it; every other interface type goes to the
    // widget base.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // Text.
    QString text(int startOffset, int endOffset) const override {
        const QString all = whole();
        // Clamping turns any range into a valid one: for text of length 10, (8, 3) gives from 8
        // and to 8, an empty string.
        const int from = std::clamp(startOffset, 0, int(all.size()));
        const int to = std::clamp(endOffset, from, int(all.size()));
        return all.mid(from, to - from);
    }
    int characterCount() const override { return int(whole().size()); }
    int cursorPosition() const override {
        ScreenText shown;
        if (!read(shown))
            return 0;
        // Same offset rule that announceCaret reports, so queries and events agree.
        return CharacterGridView::caretOffset(shown);
    }
    // Requests to move the caret are ignored; the caret follows only the view.
    void setCursorPosition(int) override {}
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        const QString all = whole();
        offset = std::clamp(offset, 0, int(all.size()));
        // The line holding offset, with its line feed, as a line of a text box reads.
        const int start = offset == 0 ? 0 : int(all.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1;
        int end = int(all.indexOf(QLatin1Char('\n'), offset));
        end = end < 0 ? int(all.size()) : end + 1;
        *startOffset = start;
        *endOffset = end;
        return all.mid(start, end - start);
    }

    // No selection is offered: the view's block of columns is no range of this text.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}

    // No geometry is offered: an empty rectangle, and -1 for no offset at a point.
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

private:
    using ScreenText = CharacterGridView::ScreenText;

    // Only std::exception is caught; any other exception type passes through.
    bool read(ScreenText& into) const {
        try {
            into = static_cast<const CharacterGridView*>(widget())->screenText();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    QString whole() const {
        ScreenText shown;
        return read(shown) ? CharacterGridView::joined(shown) : QString();
    }
};

// Any other object gets null, so Qt goes on to its other factories.
QAccessibleInterface* characterGridFactory(const QString&, QObject* object) {
    if (auto* view = qobject_cast<CharacterGridView*>(object))
        return new CharacterGridAccessible(view);
    return nullptr;
}

} // namespace

QString CharacterGridView::joined(const ScreenText& text) {
    return text.lines.join(QLatin1Char('\n'));
}

int CharacterGridView::caretOffset(const ScreenText& text) {
    if (text.lines.isEmpty())
        return 0;
    const int line = std::clamp(text.caretLine, 0, int(text.lines.size()) - 1);
    int offset = 0;
    for (int i = 0; i < line; ++i)
        offset += int(text.lines[i].size()) + 1;
    return offset + std::clamp(text.caretCharacter, 0, int(text.lines[line].size()));
}

void CharacterGridView::announceCaret() {
    // No screen text is built when no assistive technology listens.
    if (!QAccessible::isActive())
        return;
    ScreenText shown;
    try {
        shown = screenText();
    } catch (const std::exception&) {
        return;
    }
    QAccessibleTextCursorEvent moved(this, caretOffset(shown));
    QAccessible::updateAccessibility(&moved);
}

CharacterGridView::CharacterGridView(QWidget* parent)
    : QAbstractScrollArea(parent) {
    // A function-local static runs the installation once per process, at the first view built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(characterGridFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    QFont face = codeFont();
    // Without kerning every character keeps the cell's width, which the grid layout assumes.
    face.setKerning(false);
    setFont(face);
    cell_ = characterCell(font());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Set last: setFont above sends a font change while the subclass is not yet built, and
    // changeEvent must not call updateScrollBars then.
    constructed_ = true;
}

void CharacterGridView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The cell is taken anew even during construction, so cell() is right from the start.
        cell_ = characterCell(font());
        if (!constructed_)
            return;
        updateScrollBars();
        viewport()->update();
    }
}

} // namespace bitloom
