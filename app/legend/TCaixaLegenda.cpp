/*
 * Builds a fixed-size modal dialog whose read-only text view shows the legend file found under a
 * base directory, or a built-in legend when that file cannot be shown. ReadLegend opens the file
 * and refuses it past kMaxLegendBytes or kMaxLegendParagraphs. It drops hidden runs and fills a
 * separate QTextDocument styled like the view's, which the constructor then hands to the view.
 * With no file, or a refused one, the user gets an information or warning message and
 * BuiltInLegend's lines show as plain text.
 */
#include "app/legend/TCaixaLegenda.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/rtf/RichFile.h"
#include "app/rtf/RtfQt.h"
#include "platform/core/hostio/HostFile.h"
#include "platform/core/runtime/PathCase.h"
#include "platform/qt/qtglue/Guard.h"
#include "platform/qt/qtglue/Messenger.h"

namespace vorel {

const std::vector<std::string>& BuiltInLegend() {
    // The lambda runs once, on the first call; every later call returns the same vector, so the
    // returned reference stays valid for the whole program.
    static const std::vector<std::string> lines = [] {
        // Each line with the number of empty lines after it.
        static const std::pair<const char*, int> rows[] = {
        {"Símbols", 2},
        {"@ = Links two columns. exemple:", 1},
        {"\tHFE @ Ic (mA)", 1},
        {"\tshows Ic value in wich HFE occurs.", 1},
        {"tip = typical value", 1},
        {"max = maximum value", 1},
        {"min = minimum value", 1},
        {"Transistors", 2},
        {"Identification = device code", 1},
        {"Polarity = PNP ou NPN", 1},
        {"Vceo = Collector-emitter voltage", 1},
        {"Vceo(sus) = Collector-emitter sustained voltage", 1},
        {"Vce = Collector-emitter peak voltage", 1},
        {"V(BR)ceo\t= Collector-emitter breakdown voltage", 1},
        {"Vcbo = Collector-base voltage", 1},
        {"Vebo = Emitter-base voltage", 1},
        {"Ic = Collector current, DC", 1},
        {"Icm = Maximum collector current, DC", 1},
        {"Ib = Base current, DC", 1},
        {"Ibm = corrente de base máxima, DC", 1},
        {"Pd = Power dissipation", 1},
        {"Tamb = Ambient temperature", 1},
        {"Tenc = Case temperature", 1},
        {"HFE = DC current gain", 1},
        {"Hfe = Small signal current gain", 1},
        {"Vcesat = Collector-emitter saturation voltage", 1},
        {"Vbesat = Base-emitter saturation voltage", 1},
        {"Ic/Ib = Collector-base current relation", 1},
        {"toff = Time in wich turn-off occurs", 1},
        {"fT = Transition frequency", 1},
        {"F = Noise figure", 1},
        {"f = Frequency in wich F occurs", 2},
        {"Rectifier diodes", 2},
        {"Identification = Device code", 1},
        {"Vrm = Peak reverse voltage", 1},
        {"Vr = DC reverse voltage", 1},
        {"If = DC direct current", 1},
        {"Ifsm = Surge current", 1},
        {"Pd = Power dissipation", 2},
        {"Zener diodes", 2},
        {"Vz = Nominal voltage", 1},
        {"Iz = Zener current", 1},
        {"Pd = Power dissipation", 1},
        {"Tj = Junction temperature", 1},
        {"Rij = Junction thermic resistance", 1},
        {"Tolerance = Pd variation", 0},
        };
        std::vector<std::string> out;
        for (const auto& [text, empty] : rows) {
            out.push_back(text);
            // Appends `empty` empty strings after the text. For example, {"Símbols", 2} gives
            // "Símbols", "", "": three entries. The last row has 0, so the legend ends on text.
            out.insert(out.end(), static_cast<size_t>(empty), std::string());
        }
        return out;
    }();
    return lines;
}

namespace {

// The legend file as its text document, or why it is not shown: checked
// for its size before it is read, and for its paragraphs as it is read.
// None when there is no such file to read (missing, or not a regular file).
struct LegendFile {
    std::unique_ptr<QTextDocument> doc;
    std::string refusal;  // "" when doc holds the legend
};

// Returns nullopt only when HostFile::Open fails. Otherwise it returns a LegendFile holding either
// a document or a refusal message. `like` supplies the font, tab options and margin, so the new
// document lays out as the view's own would.
std::optional<LegendFile> ReadLegend(const std::filesystem::path& path, const QTextDocument& like) {
    platform::HostFile file;
    if (!file.Open(path, platform::HostFile::Mode::Read)) return std::nullopt;
    const std::string name = path.string();
    // The size reported for the opened file is checked before anything is allocated or read, so an
    // oversized file costs no buffer.
    if (file.Opened().size > kMaxLegendBytes)
        return LegendFile{nullptr, "The legend file " + name + " is not shown: a legend may be at most 1 MB."};
    std::string bytes(static_cast<size_t>(file.Opened().size), '\0');
    // Shrinks the buffer to the count Read returned, so a short read leaves no trailing zero bytes
    // for the parser.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    if (file.LastError() != 0) return LegendFile{nullptr, "Cannot read the file " + name + "."};
    rtf::Document legend = rtf::ReadRichOrPlain(bytes);
    // The paragraph count is known only after parsing. With the bound of 20,000, a file of 20,001
    // paragraphs is refused and one of 20,000 shows.
    if (legend.paragraphs.size() > static_cast<size_t>(kMaxLegendParagraphs))
        return LegendFile{nullptr, "The legend file " + name + " is not shown: a legend may hold at most " +
                                       std::to_string(kMaxLegendParagraphs) + " paragraphs."};
    // The legend shows what a reader of it sees: no hidden text.
    for (rtf::Paragraph& p : legend.paragraphs)
        std::erase_if(p.runs, [](const rtf::Run& r) { return r.format.hidden; });
    // Built apart from the view, which would lay out its own document again
    // after every paragraph added.
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(like.defaultFont());
    doc->setDefaultTextOption(like.defaultTextOption());
    doc->setDocumentMargin(like.documentMargin());
    // Disabling undo keeps the paragraphs added by ToTextDocument from being recorded as undo
    // steps.
    doc->setUndoRedoEnabled(false);
    rtf::ToTextDocument(legend, *doc);
    return LegendFile{std::move(doc), {}};
}

}  // namespace

TCaixaLegenda::TCaixaLegenda(const std::string& baseDirectory, QWidget* parent) : QDialog(parent) {
    setObjectName("CaixaLegenda");
    setWindowTitle("Legend");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    ExibeLegenda = new QTextEdit;
    ExibeLegenda->setObjectName("ExibeLegenda");
    ExibeLegenda->setReadOnly(true);
    ExibeLegenda->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ExibeLegenda->setTabStopDistance(96);
    v->addWidget(ExibeLegenda, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton("OK");
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    v->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, [this] { platform::Guarded([this] { OKButtonClick(); }); });
    setFixedSize(520, 440);
    OKButton->setFocus();

    // ResolveCase lets a file named with any letter case be found, such as "Legenda.RTF".
    const std::filesystem::path file = platform::ResolveCase(baseDirectory, "legenda.rtf");
    std::optional<LegendFile> legend = ReadLegend(file, *ExibeLegenda->document());
    if (legend && legend->doc) {
        // The view is made the document's parent before release(). QTextEdit owns a set document
        // only when it is that document's parent, so the view's object tree deletes it.
        legend->doc->setParent(ExibeLegenda);
        ExibeLegenda->setDocument(legend->doc.release());
        // setDocument leaves the cursor wherever it was; moving it to Start puts the view at the
        // top of the legend.
        ExibeLegenda->moveCursor(QTextCursor::Start);  // the legend opens at its top
        return;
    }
    // A LegendFile without a document carries a refusal and shows as a warning. nullopt means no
    // file could be opened and shows as information. Both cases fall through to the built-in
    // legend.
    platform::ShowMessage(legend ? legend->refusal
                                 : "O arquivo Legenda.rtf não foi localizado, carregando o arquivo auxiliar.",
                          legend ? platform::MsgIcon::Warning : platform::MsgIcon::Information);
    QStringList lines;
    for (const std::string& line : BuiltInLegend()) lines << QString::fromStdString(line);
    // Joining with '\n' makes each entry one block, empty entries included, so the view's blocks
    // match BuiltInLegend entry for entry.
    ExibeLegenda->setPlainText(lines.join('\n'));
}

// accept() hides the dialog and sets its result to QDialog::Accepted.
void TCaixaLegenda::OKButtonClick() { accept(); }

}  // namespace vorel
