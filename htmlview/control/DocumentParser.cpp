/*
 * Puts THtmlParser behind the TDocumentParser interface, which MakeDocumentParser returns. Each of
 * the three entry points builds a fresh parser and hooks in the caller's meta, sound and include
 * callbacks. It then parses strings, a buffer or a file into the given section list and name list.
 * It returns the title, base href and base target the parser collected. Because the parser is a
 * local, no parser state carries over from one call to the next.
 */
#include "htmlview/control/DocumentParser.h"

namespace htmlview {

namespace {

class HtmlParser : public TDocumentParser {
public:
    TParsedPage ParseStrings(TSectionList& document, TStringList& names, const std::vector<std::string>& lines,
                             const TParserCallbacks& callbacks) override {
        THtmlParser p;
        hook(p, callbacks);
        p.ParseHtmlStrings(document, &names, lines);
        return page(p);
    }
    TParsedPage ParseBuffer(TSectionList& document, TStringList& names, const std::string& html,
                            const TParserCallbacks& callbacks) override {
        THtmlParser p;
        hook(p, callbacks);
        p.ParseHtmlBuffer(document, &names, html.data(), html.size());
        return page(p);
    }
    TParsedPage ParseFile(TSectionList& document, TStringList& names, const std::string& fileName,
                          const TParserCallbacks& callbacks) override {
        THtmlParser p;
        hook(p, callbacks);
        p.ParseHtmlFile(document, &names, fileName);  // bounded; an open comment ends the file
        return page(p);
    }

private:
    static void hook(THtmlParser& p, const TParserCallbacks& c) {
        p.OnMeta = c.Meta;
        p.OnSoundRequest = c.OnSoundRequest;
        p.OnInclude = c.OnInclude;
    }
    static TParsedPage page(const THtmlParser& p) { return {p.Title, p.BaseHref, p.BaseTarget}; }
};

}  // namespace

std::unique_ptr<TDocumentParser> MakeDocumentParser() { return std::make_unique<HtmlParser>(); }

}  // namespace htmlview
