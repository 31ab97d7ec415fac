/*
 * Three list-item blocks built on TSection with 1 as its second argument. The derived kinds run
 * TUListItem's constructor, then overwrite its ListType 2 with 3 or 1. The ordered kind also keeps
 * its marker font and stores its number style and starting number.
 */
#include "htmlview/blocks/ListItems.h"

namespace htmlview {

TUListItem::TUListItem(int level, const TUrlTarget* urlTarget, const TMyFont& font, TInlineState& state)
    : TSection(level, 1, urlTarget, font, state) {
    ListType = 2;
}

TDListItem::TDListItem(int level, const TUrlTarget* urlTarget, const TMyFont& font, TInlineState& state)
    : TUListItem(level, urlTarget, font, state) {
    ListType = 3;
}

TOListItem::TOListItem(int level, const TUrlTarget* urlTarget, const TMyFont& font, TInlineState& state,
                       char numberStyle, int number)
    : TUListItem(level, urlTarget, font, state) {
    ListType = 1;
    KeepMarkerFont();
    NumberStyle = numberStyle;
    ListNumber = number;
}

}  // namespace htmlview
