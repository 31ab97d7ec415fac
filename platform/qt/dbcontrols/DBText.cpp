/*
 * Shows one named field of a dataset's current record in a read-only label or memo, refreshed by
 * the data link's callback and whenever the field name is set. The label refreshes at once; a
 * hidden memo only marks itself stale and catches up when shown or when its text is read through
 * TDBMemo.
 */
#include "platform/qt/dbcontrols/DBText.h"

#include "platform/tables/DataSet.h"
#include "platform/tables/StoredText.h"

namespace platform {

std::string FieldText(const TDataLink& link, const std::string& field) {
    // An empty field name, no current record or an unknown field all give empty text.
    if (field.empty() || !link.HasRecord()) return {};
    TField* f = link.DataSet()->FindField(field);
    return f ? ShownText(f->AsString()) : std::string();
}

TDBText::TDBText(QWidget* parent) : QLabel(parent), link_([this] { Refresh(); }) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TDBText::SetDataField(const std::string& field) {
    field_ = field;
    Refresh();
}

void TDBText::Refresh() { setText(QString::fromStdString(FieldText(link_, field_))); }

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent), link_([this] { DataChanged(); }) {
    setReadOnly(true);
}

void TDBMemo::SetDataField(const std::string& field) {
    field_ = field;
    Refresh();
}

void TDBMemo::DataChanged() {
    if (isVisible()) Refresh();
    else stale_ = true;
}

void TDBMemo::Refresh() {
    stale_ = false;
    const QString text = QString::fromStdString(FieldText(link_, field_));
    // An unchanged text skips setPlainText and the new layout it would cost.
    if (text != QPlainTextEdit::toPlainText()) setPlainText(text);
}

QString TDBMemo::toPlainText() const {
    // const_cast, because reading the text must first bring a stale memo up to date.
    if (stale_) const_cast<TDBMemo*>(this)->Refresh();
    return QPlainTextEdit::toPlainText();
}

void TDBMemo::showEvent(QShowEvent* e) {
    if (stale_) Refresh();
    QPlainTextEdit::showEvent(e);
}

}  // namespace platform
