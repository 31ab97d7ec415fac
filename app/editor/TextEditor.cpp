/*
 * A notes editor widget: a toolbar of formatting buttons, a ruler whose three markers show and set
 * the current paragraph's indents, the rich text view and a three-panel status bar, all wired
 * together in the constructor. Every text change, caret move and selection change runs
 * TextoSelectionChange, which brings the buttons, the markers and the line/column panel into line
 * with the caret; dropping a marker goes the other way, through SetParagraph. Files are read
 * through NoteFile into a separate QTextDocument, which replaces the view's document only once it
 * is complete, and are saved as plain text or RTF by suffix. The caller's notesUnchanged and
 * fileName references are kept in step by MarcaModificado and the file handlers. StartEditor hooks
 * the clipboard once the window is up; the destructor unhooks it.
 */
#include "app/editor/TextEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpressionValidator>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentWriter>
#include <QTextLayout>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/editor/LayoutMarks.h"
#include "app/editor/NotesView.h"
#include "app/editor/TRuler.h"
#include "app/rtf/RichFile.h"
#include "app/rtf/RtfQt.h"
#include "platform/core/hostio/HostFile.h"
#include "platform/core/hostio/HostIo.h"
#include "platform/core/runtime/ScopeExit.h"
#include "platform/core/runtime/Text.h"
#include "platform/qt/qtglue/Guard.h"
#include "platform/qt/qtglue/Messenger.h"

namespace vorel {

// Pixels at 96 per inch to points at 72 per inch, truncated toward zero: 80 pixels give 60 points
// and 81 give 60 as well.
int PointsFromPixels(long double pixels) { return static_cast<int>(pixels * 0.75L); }
// The inverse, truncated: 60 points give 80 pixels. The factor sits a hair above 4/3 so that exact
// multiples do not truncate one pixel short.
int PixelsFromPoints(long double points) { return static_cast<int>(points * 1.3333333333333333334L); }

namespace {

constexpr int kRulerMargin = 60;  // markers never left of this
constexpr int kRightLimit = 730;  // the right marker never right of this
// The page the ruler measures: its text ends where the right marker's limit
// stands for a right indent of 0. Indents never depend on the window's width.
constexpr int kPageWidth = kRightLimit + 14;

// A small drawn icon: horizontal lines for alignment and bullets, or a glyph.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw) {
    // Every icon is drawn on a 20 x 20 transparent pixmap, the same size the tool buttons are
    // given.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

QIcon LinesIcon(int align) {
    return DrawnIcon([align](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.6));
        const int widths[] = {14, 9, 14, 9};
        for (int i = 0; i < 4; ++i) {
            const int w = widths[i];
            // Align 0 starts each line at x 3, align 1 ends each line at x 17, and align 2 centres
            // each line on x 10; the alternating widths of 14 and 9 make the alignment visible.
            const int x = align == 0 ? 3 : align == 1 ? 17 - w : 10 - w / 2;
            p.drawLine(x, 4 + i * 4, x + w, 4 + i * 4);
        }
    });
}

QIcon LetterIcon(const QString& text, bool bold, bool italic, bool underline) {
    return DrawnIcon([=](QPainter& p) {
        QFont f("Times New Roman");
        f.setPixelSize(15);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.setPen(QColor(20, 20, 20));
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
    });
}

QIcon BulletsIcon() {
    return DrawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.6));
        p.setBrush(QColor(40, 40, 40));
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QPointF(4, 5 + i * 5), 1.3, 1.3);
            p.drawLine(8, 5 + i * 5, 17, 5 + i * 5);
        }
    });
}

// A notes file read piece by piece: first a head that tells rich text from
// plain text (blanks may come before "{\\rtf"), then the rest. A file that
// cannot be read raises.
class NoteFile {
public:
    // A file that cannot be opened raises at once, before anything is read.
    explicit NoteFile(const std::string& path) : path_(path) {
        if (!file_.Open(path, platform::HostFile::Mode::Read)) Fail();
        do {
            const size_t had = head_.size();
            head_.resize(had + kPiece);
            head_.resize(had + Read(head_.data() + had, kPiece));
        } while (!ended_ && platform::IsBlank(head_));
        // From here on, Read hands out the head first. While the head itself was being filled,
        // headRead_ was npos, so Read went straight to the file.
        headRead_ = 0;
    }
    const std::string& Head() const { return head_; }
    std::int64_t Size() const { return file_.Opened().size; }
    // The bytes after those read so far, the head first.
    size_t Read(char* buffer, size_t size) {
        // The head is replayed before any further file bytes, so a parser reading through Read
        // sees the file from its first byte.
        if (headRead_ < head_.size()) {
            const size_t n = std::min(size, head_.size() - headRead_);
            std::copy_n(head_.data() + headRead_, n, buffer);
            headRead_ += n;
            return n;
        }
        // After a short read the file is never read again and 0 is returned. An I/O error raises
        // instead of passing for end of file.
        const size_t n = ended_ ? 0 : file_.Read(buffer, size);
        if (file_.LastError() != 0) Fail();
        ended_ = n < size;
        return n;
    }
    // What follows the head.
    std::string Rest() {
        // Marks the head as consumed so that only the bytes after it are read; a caller wanting
        // the whole file joins Head() and Rest().
        headRead_ = head_.size();
        std::string rest;
        // Reads until a piece comes back short; each piece grows the string by kPiece and is then
        // cut back to the bytes actually read.
        for (size_t n = kPiece; n == kPiece;) {
            const size_t had = rest.size();
            rest.resize(had + kPiece);
            n = Read(rest.data() + had, kPiece);
            rest.resize(had + n);
        }
        return rest;
    }

private:
    static constexpr size_t kPiece = 64 * 1024;
    [[noreturn]] void Fail() const { throw platform::Exception("Cannot read the file " + path_ + "."); }

    const std::string path_;
    platform::HostFile file_;
    std::string head_;
    size_t headRead_ = std::string::npos;  // of the head, handed on by Read; npos while the head is read
    bool ended_ = false;
};

}  // namespace

TextEditor::TextEditor(bool& notesUnchanged, std::string& fileName, const std::string& openDirectory,
                           std::function<bool()> starting, QWidget* parent)
    : QWidget(parent),
      notesUnchanged_(notesUnchanged),
      fileName_(fileName),
      openDirectory_(openDirectory),
      starting_(std::move(starting)) {
    // The toolbar is built first, because Painel only exists once BuildToolBar has made it and it
    // goes above the ruler.
    setObjectName("TextEditor");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    BuildToolBar();
    v->addWidget(Painel);
    Ruler = new TRuler;
    v->addWidget(Ruler);
    Texto = new NotesView;
    Texto->setObjectName("Texto");
    Texto->setAcceptRichText(true);
    Texto->setTabChangesFocus(false);
    Texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines wrap at a fixed page width instead of the window's width, so indents measured on the
    // ruler mean the same at any window size.
    Texto->setLineWrapMode(QTextEdit::FixedPixelWidth);  // lines wrap on the ruler's page
    Texto->setLineWrapColumnOrWidth(kPageWidth);
    Texto->document()->setDefaultFont(QFont(rtf::kDefaultFontName, 10));
    // The ruler draws its default tab ticks from the view's tab distance; DesenhaRegua refreshes
    // this later.
    Ruler->TabStopDistance = Texto->tabStopDistance();
    v->addWidget(Texto, 1);
    StatusBar = new QStatusBar;
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setMinimumWidth(i == 0 ? 120 : 70);
        if (i == 1) panel->setAlignment(Qt::AlignCenter);
        StatusBar->addWidget(panel, i == 2 ? 1 : 0);
        // Panel 0 holds line and column, panel 1 the modified mark, and panel 2 the file name;
        // panel 2 stretches to fill the bar.
        StatusPanels[static_cast<size_t>(i)] = panel;
    }
    v->addWidget(StatusBar);

    Ruler->OnMouseDown = [this](RulerMarker* m, int x) { RulerItemMouseDown(m, x); };
    Ruler->OnMouseMove = [this](RulerMarker* m, int x) { RulerItemMouseMove(m, x); };
    Ruler->OnMouseUp = [this](RulerMarker* m) { RulerItemMouseUp(m); };
    // Every signal handler runs inside platform::Guarded.
    auto guard = [](auto handler) { return [handler] { platform::Guarded(handler); }; };
    connect(Texto, &QTextEdit::textChanged, this, guard([this] { TextoChange(); }));
    connect(Texto, &QTextEdit::cursorPositionChanged, this, guard([this] { TextoSelectionChange(); }));
    connect(Texto, &QTextEdit::selectionChanged, this, guard([this] { TextoSelectionChange(); }));
    WatchDocument();
    // The copy count box must exist before it can be filtered; BuildToolBar created it.
    CopiasTexto->installEventFilter(this);

    // Production dialogs.
    ChooseFileToOpen = [this](const std::string& dir) {
        return QFileDialog::getOpenFileName(this, "Open", QString::fromStdString(dir),
                                            "All files (*.txt *.rtf);;RTF files (*.rtf);;Text files (*.txt)")
            .toStdString();
    };
    ChooseFileToSave = [this](const std::string& dir, const std::string& name) {
        QFileDialog dialog(this, "Save", QString::fromStdString(dir), "RTF files (*.rtf);;Text files (*.txt)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("rtf");
        // "Untitled" is the name of a note that was never saved, so it is not offered as a file
        // name.
        if (name != "Untitled") dialog.selectFile(QString::fromStdString(name));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front().toStdString()
                   : std::string();
    };
    ChooseFont = [this](const QFont& current) -> std::optional<QFont> {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, current, this, "Fonts");
        if (!ok) return std::nullopt;
        return f;
    };
    PreparePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    StatusPanels[2]->setText("Editing: Untitled");
    // Formatting and margins applied here would otherwise count as edits; the steps below clear
    // the undo history and both modified flags afterwards.
    ReiniciaFormatoTexto();
    AjustaAreaTexto();
    // Formatting the empty text is no change of the notes.
    Texto->document()->clearUndoRedoStacks();
    Texto->document()->setModified(false);
    notesUnchanged_ = true;
    StatusPanels[1]->clear();
}

TextEditor::~TextEditor() { LeaveClipboardChain(); }

// Buttons take no focus, so clicking one leaves the caret and selection in the text.
QToolButton* TextEditor::ToolButton(const char* name, const char* hint, const QIcon& icon, bool checkable) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(20, 20));
    b->setAutoRaise(true);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    Painel->layout()->addWidget(b);
    return b;
}

void TextEditor::BuildToolBar() {
    Painel = new QWidget;
    Painel->setObjectName("Painel");
    auto* h = new QHBoxLayout(Painel);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(1);
    QStyle* s = style();
    auto separator = [h] { h->addSpacing(10); };
    // Paste, copy, cut and undo start disabled; AtualizaBotaoColar, AtualizaLinhaColuna and
    // TextoChange enable them as the clipboard, selection and undo history allow.
    Colar = ToolButton("Colar", "Paste", LetterIcon("P", true, false, false));
    Copiar = ToolButton("Copiar", "Copy", LetterIcon("C", true, false, false));
    Recortar = ToolButton("Recortar", "Cut", LetterIcon("X", true, false, false));
    separator();
    Gravar = ToolButton("Gravar", "Save", s->standardIcon(QStyle::SP_DialogSaveButton));
    Limpar = ToolButton("Limpar", "Clear edition filed", s->standardIcon(QStyle::SP_FileIcon));
    Abrir = ToolButton("Abrir", "Open file", s->standardIcon(QStyle::SP_DialogOpenButton));
    separator();
    Negrito = ToolButton("Negrito", "Bold", LetterIcon("B", true, false, false), true);
    Italico = ToolButton("Italico", "Italic", LetterIcon("I", false, true, false), true);
    Sublinhado = ToolButton("Sublinhado", "Underline", LetterIcon("U", false, false, true), true);
    Fontes = ToolButton("Fontes", "Fonts", LetterIcon("A", false, false, false));
    separator();
    AlinharAEsquerda = ToolButton("AlinharAEsquerda", "Align left", LinesIcon(0), true);
    AlinharADireita = ToolButton("AlinharADireita", "Align right", LinesIcon(1), true);
    Centralizar = ToolButton("Centralizar", "Center", LinesIcon(2), true);
    separator();
    Desfazer = ToolButton("Desfazer", "Undo", s->standardIcon(QStyle::SP_ArrowBack));
    Numeracao = ToolButton("Numeracao", "Bullets", BulletsIcon(), true);
    // The print button shows a single glyph drawn with LetterIcon instead of a style icon.
    ImprimeTexto = ToolButton("ImprimeTexto", "Print", LetterIcon("\u2399", false, false, false));
    separator();
    h->addWidget(new QLabel("Copies"));
    CopiasTexto = new QLineEdit("1");
    CopiasTexto->setObjectName("CopiasTexto");
    // At most three digits, so at most 999 copies can be typed.
    CopiasTexto->setMaxLength(3);
    CopiasTexto->setFixedWidth(CopiasTexto->fontMetrics().horizontalAdvance("0000") + 12);
    // Pasted text obeys the same rule as typed text: digits only.
    CopiasTexto->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), CopiasTexto));
    h->addWidget(CopiasTexto);
    h->addStretch(1);
    AlinharAEsquerda->setChecked(true);
    for (QToolButton* b : {Colar, Copiar, Recortar, Desfazer}) b->setEnabled(false);

    // Connects a button's click to its handler, run inside platform::Guarded.
    auto on = [this](QToolButton* b, auto handler) {
        connect(b, &QToolButton::clicked, this, [handler] { platform::Guarded(handler); });
    };
    on(Colar, [this] { ColarClick(); });
    on(Copiar, [this] { CopiarClick(); });
    on(Recortar, [this] { RecortarClick(); });
    on(Gravar, [this] { GravarClick(); });
    on(Limpar, [this] { LimparClick(); });
    on(Abrir, [this] { AbrirClick(); });
    on(Negrito, [this] { NegritoClick(); });
    on(Italico, [this] { ItalicoClick(); });
    on(Sublinhado, [this] { SublinhadoClick(); });
    on(Fontes, [this] { FontesClick(); });
    on(AlinharAEsquerda, [this] { AlignButtonClick(0); });
    on(AlinharADireita, [this] { AlignButtonClick(1); });
    on(Centralizar, [this] { AlignButtonClick(2); });
    on(Desfazer, [this] { DesfazerClick(); });
    on(Numeracao, [this] { NumeracaoClick(); });
    on(ImprimeTexto, [this] { ImprimeTextoClick(); });
}

// --- paragraph attributes ----------------------------------------------------

ParagraphAttributes TextEditor::Paragraph() const { return AttributesOf(Texto->textCursor().blockFormat()); }

// Maps the toolkit's margins to ruler points: FirstIndent is where the first line starts, and
// LeftIndent is how far the other lines sit from it. A leftMargin of 60 px with textIndent of -20
// px gives FirstIndent 30 and LeftIndent 15.
ParagraphAttributes AttributesOf(const QTextBlockFormat& f) {
    ParagraphAttributes a;
    a.FirstIndent = static_cast<int>(std::lround((f.leftMargin() + f.textIndent()) * 0.75));
    a.LeftIndent = static_cast<int>(std::lround(-f.textIndent() * 0.75));
    a.RightIndent = static_cast<int>(std::lround(f.rightMargin() * 0.75));
    return a;
}

// The inverse of AttributesOf: FirstIndent 30 and LeftIndent 15 give leftMargin 60 px and
// textIndent -20 px. Merging changes only the indents of the paragraphs under the cursor.
void TextEditor::SetParagraph(const ParagraphAttributes& a) {
    QTextBlockFormat f;
    f.setLeftMargin((a.FirstIndent + a.LeftIndent) * 4.0 / 3.0);
    f.setTextIndent(-a.LeftIndent * 4.0 / 3.0);
    f.setRightMargin(a.RightIndent * 4.0 / 3.0);
    QTextCursor c = Texto->textCursor();
    c.mergeBlockFormat(f);
}

// Markers stay between the ruler's margins whatever the paragraph says.
void TextEditor::PlaceMarkers(const ParagraphAttributes& a) {
    // Points are turned back to marker positions with a 2-pixel offset, then clamped to the
    // margins. The markers may therefore show less than the paragraph holds, while the paragraph
    // keeps its own values.
    Ruler->FirstInd->move(std::max(PixelsFromPoints(a.FirstIndent) + 2, kRulerMargin), Ruler->FirstInd->y());
    Ruler->LeftInd->move(std::max(PixelsFromPoints(a.LeftIndent + a.FirstIndent) + 2, kRulerMargin),
                         Ruler->LeftInd->y());
    Ruler->RightInd->move(std::min(kPageWidth - PixelsFromPoints(a.RightIndent + 6) - 6, kRightLimit),
                          Ruler->RightInd->y());
}

// Reads indents back from where the markers stand: the inverse of PlaceMarkers' placement,
// measured from each marker's centre.
ParagraphAttributes TextEditor::MarkerIndents() const {
    const int half = RulerMarker::kWidth / 2;
    ParagraphAttributes a;
    a.FirstIndent = PointsFromPixels(Ruler->FirstInd->x() + half - 6);
    a.LeftIndent = PointsFromPixels(Ruler->LeftInd->x() + half - 6) - a.FirstIndent;
    a.RightIndent = PointsFromPixels(kPageWidth + half - Ruler->RightInd->x() - 2) - 12;
    return a;
}

// --- handlers --------------------------------------------------------------------

void TextEditor::AtualizaLinhaColuna() {
    // Lines as the control shows them: wrapped lines count.
    const QTextCursor c = Texto->textCursor();
    const QTextBlock block = c.block();
    int line = 0;
    // Blocks not yet laid out count as one line each; laid-out blocks count their wrapped lines.
    for (QTextBlock b = Texto->document()->begin(); b.isValid() && b != block; b = b.next())
        line += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    const int inBlock = c.positionInBlock();
    int lineStart = 0;
    if (QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine l = layout->lineForTextPosition(inBlock);
        if (l.isValid()) {
            line += l.lineNumber();
            lineStart = l.textStart();
        }
    }
    // The column counts from the start of the wrapped line the caret is on. For example, caret
    // offset 85 in a block whose second line starts at 70 shows column 16.
    StatusPanels[0]->setText(QString::asprintf("Line: %3d   Col: %3d", line + 1, inBlock - lineStart + 1));
    Copiar->setEnabled(c.hasSelection());
    Recortar->setEnabled(Copiar->isEnabled());
}

// The single place where the caller's notesUnchanged flag is set from the editor's state.
void TextEditor::MarcaModificado(bool modified) {
    StatusPanels[1]->setText(modified ? "Modified" : "");
    notesUnchanged_ = !modified;
}

void TextEditor::TextoChange() {
    MarcaModificado(Texto->document()->isModified());
    // Undo is offered only while the document has something to undo.
    Desfazer->setEnabled(Texto->document()->isUndoAvailable());
}

void TextEditor::TextoSelectionChange() {
    // While updating_ is set, the formatting click handlers return without changing the text;
    // ScopeExit clears the flag even if a step throws.
    updating_ = true;
    platform::ScopeExit clearUpdating([&] { updating_ = false; });
    // While a marker is being dragged, the markers are left where the mouse puts them.
    if (!dragging_) PlaceMarkers(Paragraph());
    const QTextCharFormat f = Texto->currentCharFormat();
    Negrito->setChecked(f.fontWeight() >= QFont::DemiBold);
    Italico->setChecked(f.fontItalic());
    Sublinhado->setChecked(f.underlineStyle() != QTextCharFormat::NoUnderline);  // any kind of underline
    Numeracao->setChecked(Texto->textCursor().currentList() != nullptr);
    // Where the paragraph stands on the page, whatever its direction.
    const rtf::Align a = rtf::AlignmentOf(Texto->textCursor().blockFormat());
    // Justified text counts as left-aligned, since no button stands for it.
    AlinharAEsquerda->setChecked(a == rtf::Align::Left || a == rtf::Align::Justify);
    AlinharADireita->setChecked(a == rtf::Align::Right);
    Centralizar->setChecked(a == rtf::Align::Center);
    AtualizaLinhaColuna();
}

void TextEditor::DesenhaRegua() {
    Ruler->TabStopDistance = Texto->tabStopDistance();
    Ruler->update();
}

// The connections belong to the document, so every document shown in the view must be watched
// again; ShowDocument does so.
void TextEditor::WatchDocument() {
    auto guard = [](auto handler) { return [handler] { platform::Guarded(handler); }; };
    connect(Texto->document(), &QTextDocument::modificationChanged, this, guard([this] { TextoChange(); }));
    connect(Texto->document(), &QTextDocument::undoAvailable, this, guard([this] { TextoChange(); }));
}

// A blank document with the view's font, text option, margin, indent width and undo setting, so a
// loaded note looks as typed text would.
std::unique_ptr<QTextDocument> TextEditor::NewDocument() const {
    const QTextDocument& current = *Texto->document();
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(current.defaultFont());
    doc->setDefaultTextOption(current.defaultTextOption());
    doc->setDocumentMargin(current.documentMargin());
    doc->setIndentWidth(current.indentWidth());
    doc->setUndoRedoEnabled(current.isUndoRedoEnabled());
    return doc;
}

void TextEditor::ShowDocument(std::unique_ptr<QTextDocument> doc) {
    // The QPointer reads null if the old document is already gone, so only a live document is
    // deleted.
    const QPointer<QTextDocument> old = Texto->document();
    doc->setParent(Texto);
    Texto->setDocument(doc.release());
    // The view frees the document it made itself; the ones given here are ours.
    if (old && old->parent() == Texto) delete old;
    WatchDocument();
}

void TextEditor::AjustaAreaTexto() {
    // The text keeps 6 pixels from each side of the control.
    Texto->document()->setDocumentMargin(6);
}

void TextEditor::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // FormResize: the text area and the markers follow the new width.
    AjustaAreaTexto();
    if (!dragging_) PlaceMarkers(Paragraph());
}

void TextEditor::AlignButtonClick(int tag) {
    // Ignored while TextoSelectionChange is bringing the buttons into line.
    if (updating_) return;
    const QTextBlockFormat block = Texto->textCursor().blockFormat();
    // The button names a place on the page; the paragraph's direction is passed so that
    // ToolkitAlignment can turn it into the toolkit's alignment for right-to-left paragraphs as
    // well.
    const rtf::Direction direction =
        block.layoutDirection() == Qt::RightToLeft ? rtf::Direction::RightToLeft : rtf::Direction::LeftToRight;
    const rtf::Align align = tag == 1 ? rtf::Align::Right : tag == 2 ? rtf::Align::Center : rtf::Align::Left;
    Texto->setAlignment(rtf::ToolkitAlignment(align, direction));
    TextoSelectionChange();
}

void TextEditor::NegritoClick() {
    if (updating_) return;
    QTextCharFormat f;
    f.setFontWeight(Negrito->isChecked() ? QFont::Bold : QFont::Normal);
    Texto->mergeCurrentCharFormat(f);
}

void TextEditor::ItalicoClick() {
    if (updating_) return;
    QTextCharFormat f;
    f.setFontItalic(Italico->isChecked());
    Texto->mergeCurrentCharFormat(f);
}

void TextEditor::SublinhadoClick() {
    if (updating_) return;
    QTextCharFormat f;
    f.setFontUnderline(Sublinhado->isChecked());
    Texto->mergeCurrentCharFormat(f);
}

void TextEditor::NumeracaoClick() {
    if (updating_) return;
    QTextCursor c = Texto->textCursor();
    // One edit block, so adding or removing the list is a single undo step.
    c.beginEditBlock();
    if (Numeracao->isChecked()) {
        if (!c.currentList()) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            c.createList(lf);
        }
    } else {
        // Takes every paragraph of the selection, from its first block to its last, out of its
        // list and resets its indent to 0; the loop ends at the block holding the selection's end.
        const QTextBlock last = Texto->document()->findBlock(c.selectionEnd());
        for (QTextBlock b = Texto->document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
            if (QTextList* list = b.textList()) {
                list->remove(b);
                QTextCursor bc(b);
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
            if (b == last) break;
        }
    }
    c.endEditBlock();
}

void TextEditor::FontesClick() {
    const auto chosen = ChooseFont(Texto->currentCharFormat().font());
    if (chosen) {
        QTextCharFormat f;
        // Only the properties the dialog set are merged; then family, size, weight, italic and
        // underline are set explicitly. A font with a pixel size reports a point size of -1 and
        // gets 10 points.
        f.setFont(*chosen, QTextCharFormat::FontPropertiesSpecifiedOnly);
        f.setFontFamilies(QStringList{chosen->family()});
        f.setFontPointSize(chosen->pointSizeF() > 0 ? chosen->pointSizeF() : 10);
        f.setFontWeight(chosen->bold() ? QFont::Bold : QFont::Normal);
        f.setFontItalic(chosen->italic());
        f.setFontUnderline(chosen->underline());
        Texto->mergeCurrentCharFormat(f);
        TextoSelectionChange();  // the tool buttons show the new font
    }
    Texto->setFocus();
}

void TextEditor::DesfazerClick() { Texto->undo(); }
void TextEditor::RecortarClick() { Texto->cut(); }
void TextEditor::CopiarClick() { Texto->copy(); }
void TextEditor::ColarClick() { Texto->paste(); }

void TextEditor::AtualizaBotaoColar() { Colar->setEnabled(Texto->canPaste()); }

// --- ruler markers -----------------------------------------------------------

void TextEditor::RulerItemMouseDown(RulerMarker* marker, int x) {
    // previousLeft_ is where the marker returns if it is dropped outside the margins.
    previousLeft_ = marker->x();
    dragOffset_ = marker->width() / 2;
    // x is relative to the marker, so moving by x minus half the marker's width keeps its centre
    // under the pointer.
    marker->move(marker->x() + x - dragOffset_, marker->y());
    dragging_ = true;
}

void TextEditor::RulerItemMouseMove(RulerMarker* marker, int x) {
    if (dragging_) marker->move(marker->x() + x - dragOffset_, marker->y());
}

void TextEditor::RulerItemMouseUp(RulerMarker* marker) {
    if (marker == Ruler->FirstInd) FirstIndMouseUp();
    else if (marker == Ruler->LeftInd) LeftIndMouseUp();
    else if (marker == Ruler->RightInd) RightIndMouseUp();
}

void TextEditor::FirstIndMouseUp() {
    dragging_ = false;
    RulerMarker* m = Ruler->FirstInd;
    // A drop left of the margin puts the marker back where the drag started and leaves the
    // paragraph alone.
    if (m->x() < kRulerMargin) {
        m->move(previousLeft_, m->y());
        return;
    }
    ParagraphAttributes a = Paragraph();
    // The marker's centre, less 6 pixels, in points becomes the first indent.
    a.FirstIndent = PointsFromPixels(m->x() + dragOffset_ - 6);
    SetParagraph(a);
    // Recomputes the left indent as well, so the other lines stay under the left marker while the
    // first line moves.
    LeftIndMouseUp();
}

void TextEditor::LeftIndMouseUp() {
    dragging_ = false;
    RulerMarker* m = Ruler->LeftInd;
    if (m->x() < kRulerMargin) {
        m->move(previousLeft_, m->y());
        return;
    }
    ParagraphAttributes a = Paragraph();
    // LeftIndent is relative to the first line, so the left marker's absolute position is kept
    // whatever FirstIndent is.
    a.LeftIndent = PointsFromPixels(m->x() + dragOffset_ - 6) - a.FirstIndent;
    SetParagraph(a);
    TextoSelectionChange();
    leftIndent_ = a.LeftIndent;
}

void TextEditor::RightIndMouseUp() {
    dragging_ = false;
    RulerMarker* m = Ruler->RightInd;
    // Only the right limit is checked for this marker; a drop beyond it restores the position from
    // before the drag.
    if (m->x() > kRightLimit) {
        m->move(previousLeft_, m->y());
        return;
    }
    ParagraphAttributes a = Paragraph();
    // The right indent is the distance from the marker's centre to the page's right edge, in
    // points, less 12.
    a.RightIndent = PointsFromPixels(kPageWidth + dragOffset_ - m->x() - 2) - 12;
    SetParagraph(a);
    TextoSelectionChange();
    rightIndent_ = a.RightIndent;
}

// --- files ----------------------------------------------------------------------

void TextEditor::ReiniciaFormatoTexto() {
    // The plain starting format: default family, 10 points, black, neither bold, italic nor
    // underlined. It goes both on the text and on what is typed next.
    QTextCharFormat f;
    f.setFontFamilies(QStringList{rtf::kDefaultFontName});
    f.setFontPointSize(10);
    f.setForeground(Qt::black);
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    QTextCursor c = Texto->textCursor();
    c.setCharFormat(f);
    Texto->setCurrentCharFormat(f);
    QTextBlockFormat b;
    b.setAlignment(Qt::AlignLeft);
    c.setBlockFormat(b);
    // Also takes the caret's paragraph out of any list.
    if (QTextList* list = c.currentList()) list->remove(c.block());
}

void TextEditor::LimparTexto() {
    Texto->clear();
    ReiniciaFormatoTexto();
    Texto->document()->setModified(false);
    MarcaModificado(false);
    StatusPanels[1]->clear();
    // An empty path makes the next save ask for a file name.
    fileName_ = "Untitled";
    filePath_.clear();
    StatusPanels[2]->setText("Editing: Untitled");
}

void TextEditor::LimparClick() { LimparTexto(); }

bool TextEditor::AskToSave() {
    // Returns true when the caller may go on: the notes were unchanged, saved, or discarded by
    // answering No. Cancel or a failed save returns false.
    if (notesUnchanged_) return true;
    const int answer = platform::ShowMessage("Changes were made. Do you want to save them?",
                                             platform::MsgIcon::Question, platform::mbYesNoCancel);
    if (answer == platform::mrYes) return GravarClick();
    if (answer == platform::mrNo) {
        MarcaModificado(false);
        return true;
    }
    return false;
}

void TextEditor::AbrirClick() {
    // Opening goes ahead only if the notes end up unchanged, that is, saved or discarded.
    if (!notesUnchanged_) AskToSave();
    if (!notesUnchanged_) return;
    const std::string path = ChooseFileToOpen(openDirectory_);
    if (path.empty()) return;
    if (!std::filesystem::is_regular_file(path)) {
        platform::ShowMessage("File not found.", platform::MsgIcon::Information);
        return;
    }
    LoadFile(path);
}

void TextEditor::LoadFile(const std::string& path) {
    NoteFile file(path);
    // Past its bounds a note is not read: the notes stay as they are.
    const std::string tooLong = "The file " + path + " is not opened: a note may hold at most " +
                                std::to_string(kMaxNoteParagraphs) + " paragraphs.";
    // The size is checked before any parsing, so an oversized file is rejected without being read
    // past its head.
    if (file.Size() > kMaxNoteBytes) {
        platform::ShowMessage("The file " + path + " is not opened: a note may be at most " +
                                  std::to_string(kMaxNoteBytes / (1024 * 1024)) + " MB.",
                              platform::MsgIcon::Warning);
        return;
    }
    // Built apart from the view and then given to it: the view lays out a
    // new document step by step as it is shown, where it would lay out its
    // own after every change (minutes for a long note). Rich text goes into
    // it paragraph by paragraph as the file is read, so a long note is
    // never held whole beside it; a file that cannot be read leaves the
    // notes as they are.
    std::unique_ptr<QTextDocument> built = NewDocument();
    built->setUndoRedoEnabled(false);  // a freshly opened file has nothing to undo
    std::vector<int> unknownCodePages;
    const bool rich = rtf::IsRtf(file.Head());
    if (rich) {
        struct TooManyParagraphs {};
        try {
            rtf::TextDocumentBuilder builder(*built);
            const rtf::ByteSource bytes = [&file](char* buffer, size_t size) { return file.Read(buffer, size); };
            long long paragraphs = 0;
            unknownCodePages = rtf::Read(bytes, [&](rtf::Paragraph&& p) {
                                   // Throwing out of the paragraph callback stops the reader at
                                   // the first paragraph over the limit; the half-built document
                                   // is dropped and the view keeps its notes.
                                   if (++paragraphs > kMaxNoteParagraphs) throw TooManyParagraphs{};
                                   builder.Add(p);
                               }).unknownCodePages;
        } catch (const TooManyParagraphs&) {
            platform::ShowMessage(tooLong, platform::MsgIcon::Warning);
            return;
        }
    }
    // Plain text is read whole, head first, and decoded in one piece.
    const std::string plain = rich ? std::string() : rtf::DecodePlainText(file.Head() + file.Rest());
    // n newlines make n + 1 paragraphs, so a text holding exactly kMaxNoteParagraphs newlines is
    // already one paragraph too many.
    if (std::count(plain.begin(), plain.end(), '\n') >= kMaxNoteParagraphs) {
        platform::ShowMessage(tooLong, platform::MsgIcon::Warning);
        return;
    }
    // Reset first, so the plain text takes the view's reset block and character format.
    Texto->clear();
    ReiniciaFormatoTexto();
    if (!rich) {
        QTextCursor c(built.get());
        c.setBlockFormat(Texto->textCursor().blockFormat());
        c.insertText(QString::fromStdString(plain), Texto->currentCharFormat());
    }
    // Undo is switched back on before the document is shown, so edits made after loading can be
    // undone.
    built->setUndoRedoEnabled(true);
    ShowDocument(std::move(built));
    fileName_ = std::filesystem::path(path).filename().string();
    filePath_ = path;
    // A code page no converter knows is said once, here, not guessed at silently.
    std::string unknown;
    // Lists the unknown code pages comma-separated, as in "1251, 437".
    for (int page : unknownCodePages) unknown += (unknown.empty() ? "" : ", ") + std::to_string(page);
    StatusPanels[2]->setText(QString::fromStdString(
        "Editing: " + fileName_ +
        (unknown.empty() ? "" : " (code page " + unknown + " unknown: its text is shown as Windows-1252)")));
    // The view is hidden while the markers are placed and the caret is moved to the start.
    Texto->hide();
    // The markers from the paragraph a select-all leaves the caret in (the
    // last), kept inside the margins; the text keeps its own indents: only
    // what the user changes takes the markers'. Read from the block itself:
    // a cursor moved to the end would lay the whole note out at once.
    PlaceMarkers(AttributesOf(Texto->document()->lastBlock().blockFormat()));
    // The indents the markers now stand for, after clamping, become the remembered left and right
    // indents.
    const ParagraphAttributes a = MarkerIndents();
    leftIndent_ = a.LeftIndent;
    rightIndent_ = a.RightIndent;
    QTextCursor c = Texto->textCursor();
    c.setPosition(0);
    Texto->setTextCursor(c);
    Texto->show();
    Texto->setFocus();
    // Cleared after the caret moves and the markers are placed, so nothing done while loading
    // counts as an edit.
    Texto->document()->clearUndoRedoStacks();  // a freshly opened file has nothing to undo
    Texto->document()->setModified(false);
    MarcaModificado(false);
    TextoSelectionChange();
}

bool TextEditor::GravarClick() {
    std::string path = filePath_;
    // A note without a path asks for one; cancelling the dialog saves nothing and returns false.
    if (path.empty()) path = ChooseFileToSave(openDirectory_, fileName_);
    if (path.empty()) return false;
    std::string bytes;
    if (QFileInfo(QString::fromStdString(path)).suffix().compare("txt", Qt::CaseInsensitive) == 0) {
        // Soft line breaks become real ones, then every line ends in CR LF.
        bytes = Texto->toPlainText().replace(QChar::LineSeparator, '\n').replace("\n", "\r\n").toStdString();
    } else {
        // Paragraph by paragraph: a long note is not copied whole before it is written.
        const QTextDocument* doc = Texto->document();
        bytes = rtf::Write([doc](const std::function<void(const rtf::Paragraph&)>& visit) {
            rtf::ForEachParagraph(*doc, visit);
        });
    }
    // A new file renamed over the old one: a full disk keeps the old notes.
    try {
        platform::WriteFileAtomically(path, bytes);
    } catch (const platform::EHostIoError&) {
        platform::ShowMessage("Cannot write the file " + path + ".", platform::MsgIcon::Error);
        return false;
    }
    // Only a successful write updates the path, the name and the modified state.
    filePath_ = path;
    fileName_ = std::filesystem::path(path).filename().string();
    StatusPanels[2]->setText(QString::fromStdString("Editing: " + fileName_));
    Texto->document()->setModified(false);
    MarcaModificado(false);
    return true;
}

int TextEditor::RequestedCopies() const {
    bool ok = false;
    const int n = CopiasTexto->text().trimmed().toInt(&ok);
    // An empty box, a non-number or 0 prints one copy.
    return ok && n > 0 ? n : 1;
}

void TextEditor::ImprimeTextoClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(RequestedCopies());
    printer.setDocName(QString::fromStdString(fileName_));
    if (!PreparePrinter(printer)) return;
    // The pages are drawn here (with the list labels and tab leaders), laid
    // out at screen resolution and scaled as QTextDocument::print() does;
    // once per copy when the printer (a PDF file, for one) makes one copy.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    if (!printer.supportsMultipleCopies()) printer.setCopyCount(1);
    std::unique_ptr<QTextDocument> doc(Texto->document()->clone());
    // Layout is done at 96 dpi and scaled up; at 1200 dpi the scale is 12.5. The page size in
    // layout units is the printable area divided by that scale.
    const qreal scale = printer.resolution() / 96.0;
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    const QSizeF page(area.width() / scale, area.height() / scale);
    doc->setPageSize(page);
    QPainter painter;
    if (!painter.begin(&printer)) throw platform::Exception("The printer cannot be used.");
    painter.scale(scale, scale);
    bool first = true;
    for (int copy = 0; copy < copies; ++copy)
        for (int i = 0; i < doc->pageCount(); ++i) {
            // A new page comes before every sheet but the first, so no blank leading page is
            // printed.
            if (!first) printer.newPage();
            first = false;
            painter.save();
            // Shifts page i's part of the document to the top of the sheet; drawContents and the
            // clip rectangle limit the drawing to that part.
            painter.translate(0, -i * page.height());
            const QRectF sheet(QPointF(0, i * page.height()), page);
            doc->drawContents(&painter, sheet);
            painter.setClipRect(sheet);
            // Marks are painted after the text, clipped to the same sheet, so a block crossing a
            // page boundary draws its marks only on the page it shows on.
            PaintLayoutMarks(painter, *doc, sheet, Qt::black);
            painter.restore();
        }
    painter.end();
}

bool TextEditor::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses and focus loss in the copies box are handled here; every other event passes
    // on.
    if (watched == CopiasTexto && e->type() == QEvent::KeyPress) {
        // CopiasTextoKeyPress: backspace and digits pass; a 0 only after
        // another digit, so "10" can be typed but never a count of 0.
        auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint()) {
            const QChar c = t.at(0);
            const bool digit = c >= '1' && c <= '9';
            const bool zero = c == '0' && CopiasTexto->cursorPosition() > 0;
            if (!digit && !zero) {
                QApplication::beep();
                // Returning true swallows the key. Keys with no printable text, such as backspace
                // and the arrows, are never blocked.
                return true;
            }
        }
    }
    if (watched == CopiasTexto && e->type() == QEvent::FocusOut) platform::Guarded([this] { CopiasTextoExit(); });
    return QWidget::eventFilter(watched, e);
}

void TextEditor::CopiasTextoExit() {
    // While the window is still starting, an empty box is left as it is.
    if (starting_ && starting_()) return;
    if (CopiasTexto->text().trimmed().isEmpty()) CopiasTexto->setText("1");
}

// --- the main window's moments -------------------------------------------------

void TextEditor::StartEditor() {
    AtualizaLinhaColuna();
    TextoChange();
    AtualizaBotaoColar();
    DesenhaRegua();
    TextoSelectionChange();
    // The clipboard is connected only once, however often StartEditor runs; LeaveClipboardChain
    // disconnects it and resets the handle, so it can be connected again.
    if (!clipboardConnection_)
        clipboardConnection_ = connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
                                   [this] { platform::Guarded([this] { AtualizaBotaoColar(); }); });
}

void TextEditor::LeaveClipboardChain() {
    if (clipboardConnection_) disconnect(clipboardConnection_);
    clipboardConnection_ = {};
}

void TextEditor::StartParagraphs() {
    // Every paragraph gets the indents of the markers at their outer positions: the margins on the
    // left and the limit on the right.
    Texto->selectAll();
    Ruler->FirstInd->move(kRulerMargin, Ruler->FirstInd->y());
    Ruler->LeftInd->move(kRulerMargin, Ruler->LeftInd->y());
    Ruler->RightInd->move(kRightLimit, Ruler->RightInd->y());
    const ParagraphAttributes a = MarkerIndents();
    SetParagraph(a);
    QTextCursor c = Texto->textCursor();
    c.setPosition(0);
    Texto->setTextCursor(c);
    // Setting these indents does not count as a change of the notes.
    Texto->document()->setModified(false);
    StatusPanels[1]->clear();
    leftIndent_ = a.LeftIndent;
    rightIndent_ = a.RightIndent;
}

void TextEditor::EnterTab() {
    Texto->setFocus();
    // With TagTexto at 1, the notes are shown unchanged once and the tag is cleared; otherwise the
    // mark follows the document's own modified flag.
    if (TagTexto == 1) {
        MarcaModificado(false);
        TagTexto = 0;
    } else {
        MarcaModificado(Texto->document()->isModified());
    }
}

}  // namespace vorel
