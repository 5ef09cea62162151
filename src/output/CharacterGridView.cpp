#include "CharacterGridView.h"

#include <QEvent>

namespace bitloom {

CharacterGridView::CharacterGridView(QWidget* parent)
    : QAbstractScrollArea(parent) {
    QFont face = codeFont();
    face.setKerning(false);
    setFont(face);
    cell_ = characterCell(font());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    constructed_ = true;
}

void CharacterGridView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        cell_ = characterCell(font());
        if (!constructed_)
            return;
        updateScrollBars();
        viewport()->update();
    }
}

} // namespace bitloom
