#pragma once
// The modal legend dialog: base directory + "legenda.rtf" when it exists,
// otherwise (after telling the user) the built-in legend. A legend file
// past its bounds (kMaxLegendBytes, kMaxLegendParagraphs) is not shown:
// the user is told which file and why, and the built-in legend shows.
#include <QDialog>
#include <string>
#include <vector>

class QPushButton;
class QTextEdit;

namespace vorel {

// A legend explains a page of symbols: its file is at most 1 MB of at most
// 20,000 paragraphs.
inline constexpr long long kMaxLegendBytes = 1024 * 1024;
inline constexpr int kMaxLegendParagraphs = 20000;

// The built-in legend, one entry per line, empty lines included.
const std::vector<std::string>& BuiltInLegend();

class TCaixaLegenda : public QDialog {
public:
    // FormCreate: fills the legend from baseDirectory.
    explicit TCaixaLegenda(const std::string& baseDirectory, QWidget* parent = nullptr);

    QTextEdit* ExibeLegenda;
    QPushButton* OKButton;

    void OKButtonClick();
};

}  // namespace vorel
