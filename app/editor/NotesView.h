#pragma once
// The rich text of the notes (Texto): a QTextEdit that also paints the
// labels of numbered lists, the leaders of tab stops and the mark under
// hidden text (LayoutMarks.h).
#include <QTextEdit>

namespace vorel {

class NotesView : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace vorel
