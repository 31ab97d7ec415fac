#include "platform/qt/qtglue/DropDownList.h"

#include <QAbstractItemView>
#include <QEvent>

namespace platform {

TDropDownList::TDropDownList(QWidget* parent) : QComboBox(parent) { setEditable(false); }

bool TDropDownList::popupMade() const {
    // The popup's view is a child of the box's; none is there until it is made.
    return findChild<QAbstractItemView*>() != nullptr;
}

void TDropDownList::SetItems(const QStringList& items, int current) {
    bool same = count() == items.size();
    for (int i = 0; same && i < count(); ++i) same = itemText(i) == items[i];
    if (!same) {
        if (count() > 0) clear();
        addItems(items);
    }
    setCurrentIndex(current);
}

void TDropDownList::changeEvent(QEvent* e) {
    // Without a popup there is nothing of Qt's to tell of a new font but the
    // box itself.
    if (e->type() == QEvent::FontChange && !popupMade()) {
        QWidget::changeEvent(e);
        return;
    }
    QComboBox::changeEvent(e);
}

}  // namespace platform
