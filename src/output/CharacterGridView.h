#pragma once
// A scroll area that paints text in a grid of fixed character cells in the code font: the hex
// view and the paged code view. It sets itself up as both need (its own font, so the window's
// does not reach it, without kerning; an I-beam; focus by Tab and click; scroll bars as needed)
// and keeps the cell up to date when the font changes. A screen reader reads it as read-only text
// of several lines (QAccessibleTextInterface): the lines on screen, with the caret in them.

#include "CodeFont.h"

#include <QAbstractScrollArea>
#include <QStringList>

namespace bitloom {

class CharacterGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // What a screen reader reads: the lines on screen, top first, and the caret's place among
    // them (line index and character in that line). A caret whose line is off screen puts its
    // line after them; a view without a caret puts it at the start of the first line.
    struct ScreenText {
        QStringList lines;
        int caretLine = 0;
        int caretCharacter = 0;
    };
    virtual ScreenText screenText() const = 0;
    // The lines joined by line feeds, and the caret as an offset into that text.
    static QString joined(const ScreenText& text);
    static int caretOffset(const ScreenText& text);

protected:
    explicit CharacterGridView(QWidget* parent = nullptr);

    const CharacterCell& cell() const noexcept { return cell_; }
    // A font change takes the cell anew, then the scroll bars follow and the view repaints.
    void changeEvent(QEvent* event) override;
    // The scroll bars' ranges for the content and the cell; the view's constructor calls it
    // once its content is set up.
    virtual void updateScrollBars() = 0;
    // Tells a screen reader the caret moved or the lines on screen changed.
    void announceCaret();

private:
    CharacterCell cell_;
    bool constructed_ = false; // the view's own set-up sends a font change before it has content
};

} // namespace bitloom
