#pragma once
// A scroll area that paints text in a grid of fixed character cells in the code font: the hex
// view and the paged code view. It sets itself up as both need (its own font, so the window's
// does not reach it, without kerning; an I-beam; focus by Tab and click; scroll bars as needed)
// and keeps the cell up to date when the font changes.

#include "CodeFont.h"

#include <QAbstractScrollArea>

namespace bitloom {

class CharacterGridView : public QAbstractScrollArea {
    Q_OBJECT
protected:
    explicit CharacterGridView(QWidget* parent = nullptr);

    const CharacterCell& cell() const noexcept { return cell_; }
    // A font change takes the cell anew, then the scroll bars follow and the view repaints.
    void changeEvent(QEvent* event) override;
    // The scroll bars' ranges for the content and the cell; the view's constructor calls it
    // once its content is set up.
    virtual void updateScrollBars() = 0;

private:
    CharacterCell cell_;
    bool constructed_ = false; // the view's own set-up sends a font change before it has content
};

} // namespace bitloom
