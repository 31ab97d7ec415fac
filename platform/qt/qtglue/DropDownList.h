#pragma once
// A drop-down list (a combo box the user cannot type in) whose popup is
// made when it first opens. Qt's combo box makes its popup (a window with
// its own list view and layouts) at every font change, and each of those
// parts posts events that every later widget's events are compared with
// until the event loop runs: a page of thousands of lists, each given its
// font, took time growing with the square of their number. The popup, once
// made, takes the box's font, as Qt's does. Set the font before asking for
// the size hint.
#include <QComboBox>
#include <QStringList>

namespace platform {

class TDropDownList : public QComboBox {
public:
    explicit TDropDownList(QWidget* parent = nullptr);

    // The items, in one change of the list (one insertion, not one per
    // item; none when it holds them already), with `current` the current
    // one (-1: none).
    void SetItems(const QStringList& items, int current);

protected:
    void changeEvent(QEvent* e) override;

private:
    bool popupMade() const;
};

}  // namespace platform
