#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QWidget>

#include "platform/qt/qtglue/DropDownList.h"

using namespace platform;

// The popup opens in the box's font, set before or after it was first
// opened; items given again as they stand leave the list alone.
TEST(DropDownList, OpensInItsFontAndKeepsItemsItHolds) {
    QWidget page;
    auto* box = new TDropDownList(&page);
    QFont fixed("DejaVu Sans Mono", 17);
    box->setFont(fixed);
    box->SetItems({"first", "second", "third"}, 1);
    page.show();
    EXPECT_EQ(box->currentText(), "second");
    EXPECT_FALSE(box->isEditable());
    box->showPopup();
    EXPECT_TRUE(box->view()->isVisible());
    EXPECT_EQ(box->view()->font().pointSize(), 17);
    box->hidePopup();
    box->setFont(QFont("DejaVu Sans Mono", 9));
    EXPECT_EQ(box->view()->font().pointSize(), 9);

    QSignalSpy inserted(box->model(), &QAbstractItemModel::rowsInserted);
    box->setCurrentIndex(2);
    box->SetItems({"first", "second", "third"}, 0);
    EXPECT_EQ(box->currentText(), "first");
    EXPECT_EQ(inserted.count(), 0);
    box->SetItems({"first", "other"}, -1);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(1), "other");
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(inserted.count(), 1);  // both items in one change
}
