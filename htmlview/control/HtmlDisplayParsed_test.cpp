// The control with the real parser: pages as the program writes them.
#include "htmlview/control/HtmlDisplay.h"
#include "htmlview/images/ImageCache.h"
#include "htmlview/layout/ImageObj.h"
#include "htmlview/layout/Section.h"
#include "testkit/files/TempDir.h"

#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace htmlview;

namespace {

namespace fs = std::filesystem;

// Drives a THtmlDisplay through the real parser with pages written as strings or temporary files,
// then reads the result back from the document's sections, controls and image lists. Each test
// gets a fresh 400×300 viewer that is shown, so painting and mouse input work. The fake text
// metrics are installed before the viewer is built and removed only after it is destroyed, so
// every measurement the viewer makes in between uses the fake's sizes. The text() helper flattens
// the top-level sections into one string, and most expectations compare against that string.
class ParsedTest : public ::testing::Test {
protected:
    FakeTextMetrics fake;
    std::unique_ptr<THtmlDisplay> viewer;
    platform::testing::TempDir dir;

    void SetUp() override {
        // Installed before construction so that even the viewer's first layout measures with the
        // fake metrics.
        SetScreenMetrics(&fake);
        viewer = std::make_unique<THtmlDisplay>();
        viewer->resize(400, 300);
        viewer->show();
    }
    void TearDown() override {
        // The viewer is destroyed first, while the fake metrics are still installed for anything
        // it measures on the way out.
        viewer.reset();
        SetScreenMetrics(nullptr);
    }
    std::string write(const std::string& name, const std::string& text) {
        return dir.Write(name, text).string();
    }
    // Every text byte of the document's top-level sections.
    std::string text() const {
        std::string r;
        // Items that are not TSection, such as tables, add nothing, and an empty section adds a
        // bare "|"; that is why results such as "|first|tail|" start with a separator for the
        // empty section before the first <P>.
        for (int i = 0; i < viewer->Document->Count(); ++i)
            if (auto* s = dynamic_cast<TSection*>(viewer->Document->Items(i))) r += s->Buff + "|";
        return r;
    }
};

TEST_F(ParsedTest, MetaRefreshFiresOnceFromRealMarkup) {
    std::vector<std::pair<int, std::string>> refresh;
    viewer->OnMetaRefresh = [&](QWidget*, int delay, const std::string& url) { refresh.emplace_back(delay, url); };
    // The refresh is reported once, after the load, as the delay and the URL cut out of CONTENT.
    viewer->LoadFromStrings({"<html><head>", "<meta http-equiv=\"refresh\" content=\"5;url=next.htm\">",
                             "<title>T</title></head><body>Body</body></html>"});
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0], std::make_pair(5, std::string("next.htm")));
    EXPECT_EQ(viewer->DocumentTitle, "T");
    refresh.clear();
    // A CONTENT with a delay but no URL part raises no refresh event at all.
    viewer->LoadFromStrings({"<meta http-equiv=\"refresh\" content=\"5\">x"});
    EXPECT_TRUE(refresh.empty());
    // A file load reports it too, after the load.
    const std::string f = write("r.htm", "<meta http-equiv=\"Refresh\" content=\"2; URL=other.htm\">x");
    viewer->LoadFromFile(f);
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0], std::make_pair(2, std::string("other.htm")));
}

// From lines, a comment still open at the end throws EParseError after the document is built. From
// a file, the same page loads quietly.
TEST_F(ParsedTest, OpenCommentInLinesRaisesButLeavesAUsableDocument) {
    try {
        viewer->LoadFromStrings({"<p>before</p>", "<!-- never closed"});
        ADD_FAILURE() << "no error";
    } catch (const EParseError& e) {
        EXPECT_STREQ(e.what(), "Open Comment at End of HTML File");
    }
    // After the throw the busy state is cleared, the text before the comment is kept, and the page
    // has been laid out, so the viewer can still paint and load again.
    EXPECT_FALSE(viewer->Busy());
    EXPECT_NE(text().find("before"), std::string::npos);
    EXPECT_GT(viewer->DocHeight, 0);
    viewer->grab();
    viewer->LoadFromStrings({"after"});
    EXPECT_NE(text().find("after"), std::string::npos);
    // From a file the text before the comment is kept without an error.
    viewer->LoadFromFile(write("c.htm", "<p>kept</p><!-- open"));
    EXPECT_NE(text().find("kept"), std::string::npos);
}

TEST_F(ParsedTest, Utf8FilesAndLinesBecomeWindows1252) {
    // Valid UTF-8 in a file becomes single Windows-1252 bytes, while a file that is not valid
    // UTF-8 is read byte for byte; lines from LoadFromStrings are taken as UTF-8 and converted the
    // same way.
    viewer->LoadFromFile(write("u.htm", "S\xC3\xADmbols n\xC3\xA3o"));
    EXPECT_NE(text().find("S\xEDmbols n\xE3o"), std::string::npos);
    viewer->LoadFromFile(write("w.htm", "Legacy \xE9t\xE9"));  // not UTF-8: taken as it is
    EXPECT_NE(text().find("Legacy \xE9t\xE9"), std::string::npos);
    viewer->LoadFromStrings({"Símbols"});
    EXPECT_NE(text().find("S\xEDmbols"), std::string::npos);
}

// Page files and buffers are read up to kMaxPageBytes; a longer page shows
// up to there and then says it was cut. The filler is a comment, so that
// the cut also lands in one.
TEST_F(ParsedTest, PagesPastTheSizeBoundShowUpToItAndSaySo) {
    const std::string notice = "The rest of this page is not shown: a page may be at most 2 MB.";
    const std::string head = "<P>first<!--", tail = "--><P>tail";
    // head + filler + tail comes to exactly kMaxPageBytes, the largest page that is shown whole.
    const std::string exact = head + std::string(kMaxPageBytes - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(exact.size(), kMaxPageBytes);
    viewer->LoadFromFile(write("exact.htm", exact));
    EXPECT_EQ(text(), "|first|tail|");
    // One byte more: the page's last byte goes.
    viewer->LoadFromFile(write("over.htm", head + "x" + exact.substr(head.size())));
    EXPECT_EQ(text(), "|first|tai||" + notice + "|");
    // Cut inside the comment, which raises nothing.
    viewer->LoadFromFile(write("open.htm", head + std::string(kMaxPageBytes, 'x') + tail));
    EXPECT_EQ(text(), "|first||" + notice + "|");
    // A cut splitting a UTF-8 character drops it, not the encoding.
    const std::string utf8 = "<P>\xC3\xA9t\xC3\xA9<!--";
    // The prefix and filler fill kMaxPageBytes - 1 bytes and the two-byte character starts at the
    // last allowed byte. The cut splits it, and the half character is dropped instead of turning
    // the file into non-UTF-8.
    viewer->LoadFromFile(write("u.htm", utf8 + std::string(kMaxPageBytes - utf8.size() - 1, 'x') + "\xC3\xA9"));
    EXPECT_EQ(text(), "|\xE9t\xE9||" + notice + "|");
    // A buffer is bounded the same way; the notice stands at the root, in
    // the base font, whatever the page left open.
    TSectionList doc(nullptr, nullptr);
    THtmlParser parser;
    const auto docText = [&doc] {
        std::string r;
        for (int i = 0; i < doc.Count(); ++i)
            if (auto* s = dynamic_cast<TSection*>(doc.Items(i))) r += s->Buff + "|";
        return r;
    };
    // ParseHtmlBuffer applies the same bound directly to a buffer, without going through the
    // viewer.
    parser.ParseHtmlBuffer(doc, nullptr, exact.data(), exact.size());
    EXPECT_EQ(docText(), "|first|tail|");
    doc.Clear();
    const std::string over = head + "x" + exact.substr(head.size());
    parser.ParseHtmlBuffer(doc, nullptr, over.data(), over.size());
    EXPECT_EQ(docText(), "|first|tai||" + notice + "|");
    doc.Clear();
    // Lines, as the program hands its own pages over, count one byte for
    // each line's end.
    const std::string filler(kMaxPageBytes - head.size() - tail.size() - 3, 'x');
    viewer->LoadFromStrings({head, filler, tail});
    EXPECT_EQ(text(), "|first|tail |");
    viewer->LoadFromStrings({head, filler + "x", tail});
    EXPECT_EQ(text(), "|first|tai ||" + notice + "|");
    // Each line is 19 bytes plus one for its end, 20 in all, so kMaxPageBytes / 20 whole lines fit
    // before the cut.
    const std::vector<std::string> many(kMaxPageBytes, "<P>line of the page");  // 40 MB of lines
    viewer->LoadFromStrings(many);
    std::size_t lines = 0;
    for (int i = 0; i < viewer->Document->Count(); ++i)
        if (auto* s = dynamic_cast<TSection*>(viewer->Document->Items(i)); s && s->Buff == "line of the page ") ++lines;
    EXPECT_EQ(lines, kMaxPageBytes / 20);
    EXPECT_EQ(text().substr(text().size() - notice.size() - 1), notice + "|");
    // The page leaves a table, a large font and PRE open; the check at the end shows that the
    // notice is still placed at the root in the 12-point proportional base font.
    const std::string open = "<TABLE><TR><TD><FONT SIZE=7><PRE>" + std::string(kMaxPageBytes, 'y');
    EXPECT_NO_THROW(parser.ParseHtmlBuffer(doc, nullptr, open.data(), open.size()));
    auto* last = dynamic_cast<TSection*>(doc.Items(doc.Count() - 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Buff, notice);
    EXPECT_EQ(last->Fonts[0]->TheFont->NominalSize, 12);
    EXPECT_FALSE(last->Fonts[0]->TheFont->Fixed);
}

TEST_F(ParsedTest, AnchorsAndLinksBetweenFiles) {
    std::string body = "<a href=\"two.htm#end\">go</a>";
    for (int i = 0; i < 60; ++i) body += "<p>para " + std::to_string(i) + "</p>";
    const std::string one = write("one.htm", body);
    std::string two;
    for (int i = 0; i < 60; ++i) two += "<p>filler " + std::to_string(i) + "</p>";
    two += "<a name=\"End\">the end</a>";
    for (int i = 0; i < 30; ++i) two += "<p>after " + std::to_string(i) + "</p>";
    write("two.htm", two);
    // A history limit above 0 is needed for the first file to be remembered when the link is
    // followed.
    viewer->SetHistoryMaxCount(5);
    viewer->LoadFromFile(one);
    viewer->grab();
    // Click the link: press and release without moving.
    QTest::mouseClick(viewer->PaintPanel, Qt::LeftButton, {}, QPoint(10 + 4, 5 + 4));
    EXPECT_EQ(viewer->CurrentFile, (dir / "two.htm").string());
    // A non-zero scroll position shows the jump went to the anchor and not to the top of two.htm.
    EXPECT_GT(viewer->VScrollPos(), 0);
    EXPECT_EQ(viewer->History().size(), 2u);
    // The file that was left sits at index 1 of the history.
    EXPECT_EQ(viewer->History()[1], one);
}

TEST_F(ParsedTest, FormsOnAPageSubmitThroughTheViewer) {
    std::vector<std::string> got;
    viewer->SetOnFormSubmit([&](QWidget*, const std::string& action, const std::string&, const std::string&,
                                const std::string& method, std::vector<std::string> results) {
        std::string line = action + " " + method;
        for (const auto& r : results) line += " " + r;
        got.push_back(line);
    });
    // Setting the stream to null means no picture is supplied, so the image input keeps its given
    // 40×30 box.
    viewer->SetOnImageRequest([](QWidget*, const std::string&, TMemoryStream*& stream) { stream = nullptr; });
    viewer->LoadFromStrings({"<form action=find method=post><input type=image name=go src=go.gif width=40 height=30 "
                             "border=0><input name=q value=BC><select name=s><option>a<option selected>b</select>"
                             "</form>"});
    viewer->grab();
    // A click 3 px right of and 4 px below the image's corner (document and panel agree at the top).
    TImageObj* image = nullptr;
    for (int i = 0; i < viewer->Document->Count() && !image; ++i)
        if (auto* s = dynamic_cast<TSection*>((*viewer->Document)[i]); s && s->Images.Count()) image = s->Images[0];
    ASSERT_TRUE(image);
    // A border of 0 puts the click point at offset (3,4) inside the picture, and that offset is
    // what gets submitted.
    QTest::mouseClick(viewer->PaintPanel, Qt::LeftButton, {}, QPoint(image->DrawX + 3, image->DrawY + 4));
    QApplication::processEvents();
    ASSERT_EQ(got.size(), 1u);
    // The pairs follow the page's order: the image's .x/.y, the edit's typed value, then the
    // selected option's text, since that option has no VALUE.
    EXPECT_EQ(got[0], "find post go.x=3 go.y=4 q=BC s=b");
    // The edit and the list were placed on the panel by the paint.
    int shown = 0;
    for (auto* c : viewer->Document->Controls)
        if (c->TheControl && c->Shown && c->TheControl->isVisibleTo(viewer->PaintPanel)) ++shown;
    EXPECT_EQ(shown, 2);
}

TEST_F(ParsedTest, AnimatedGifsGetTheirOwnCopyAndStillOnesNone) {
    // Two frames (a loop count of 2), and the same picture with one frame.
    static const char kAnim[] =
        "GIF89a\x02\x00\x01\x00\x81\x00\x00\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff"
        "!\xff\x0bNETSCAPE2.0\x03\x01\x02\x00\x00!\xf9\x04\x0d\x05\x00\x00\x00"
        ",\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x03\x0c\x10\x05\x00"
        ",\x01\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    const std::string anim(kAnim, sizeof kAnim - 1);
    const std::string still = anim.substr(0, anim.find(",\x01\x00", 60)) + ";";
    // The two static streams are refilled on every request, so each of the three requests gets a
    // complete picture.
    viewer->SetOnImageRequest([&](QWidget*, const std::string& src, TMemoryStream*& stream) {
        static TMemoryStream a, s;
        a.Data = anim;
        s.Data = still;
        stream = src == "a.gif" ? &a : &s;
    });
    viewer->SetViewImages(true);
    viewer->LoadFromStrings({"<img src=a.gif width=20 height=10><img src=a.gif width=20 height=10>"
                             "<img src=s.gif width=20 height=10>"});
    viewer->grab();
    auto& gifs = viewer->Document->AnimatedGifs;
    // Two animated objects for the two a.gif images, none for the one-frame s.gif. The two differ,
    // so each copy keeps its own frame.
    ASSERT_EQ(gifs.size(), 2u);
    EXPECT_NE(gifs[0], gifs[1]);
    for (TAnimatedImage* g : gifs) {
        EXPECT_TRUE(g->ShowIt);  // painted, so it animates
        EXPECT_EQ(g->Width(), 2);
    }
    // The document's animation timer runs once animated images have been painted.
    EXPECT_TRUE(viewer->Document->AnimTimer.isActive());
}

TEST_F(ParsedTest, ImageEventsAndRightClicks) {
    std::vector<std::string> requested;
    viewer->SetOnImageRequest([&](QWidget*, const std::string& src, TMemoryStream*& stream) {
        requested.push_back(src);
        stream = nullptr;  // no picture: the placeholder keeps the given size
    });
    viewer->LoadFromStrings({"<a href=\"big.htm\"><img src=\"pic.png\" width=40 height=30 border=0></a> after"});
    viewer->grab();
    std::vector<std::string> events;
    viewer->OnImageOver = [&](QWidget*, TImageObj* obj, Qt::KeyboardModifiers, int x, int y) {
        events.push_back("over " + std::to_string(obj != nullptr) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    viewer->OnImageClick = [&](QWidget*, TImageObj*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        events.push_back("click " + std::to_string(button == Qt::RightButton) + " " + std::to_string(x) + "," +
                         std::to_string(y));
    };
    TRightClickParameters right;
    viewer->OnRightClick = [&](QWidget*, const TRightClickParameters& p) { right = p; };
    // Find the image on the panel.
    QPoint at(-1, -1);
    for (int y = 0; y < 60 && at.x() < 0; ++y)
        for (int x = 0; x < 80 && at.x() < 0; ++x) {
            int ix = 0, iy = 0;
            TImageObj* img = nullptr;
            // ImageAtPoint wants document coordinates: the panel y plus the scroll offset, minus
            // the top margin.
            if (viewer->Document->ImageAtPoint(x, y + viewer->Document->ScrollY - viewer->MarginHeight(), ix, iy, img))
                at = QPoint(x, y);
        }
    ASSERT_GE(at.x(), 0);
    const QPoint p = at + QPoint(5, 7);
    viewer->PanelMouseMove(Qt::NoButton, {}, p.x(), p.y());
    // Hovering over an image inside a link sets the hot-spot URL, just as hovering over link text
    // does.
    EXPECT_EQ(viewer->HotSpotUrl, "big.htm");  // a linked image is a link first
    viewer->PanelMouseUp(Qt::RightButton, {}, p.x(), p.y());
    ASSERT_EQ(events.size(), 1u);
    // A right-button release gives both the image click, with coordinates relative to the image,
    // and the right-click parameters carrying the link's URL and the same image offset.
    EXPECT_EQ(events[0], "click 1 5,7");
    EXPECT_EQ(right.URL, "big.htm");
    EXPECT_NE(right.Image, nullptr);
    EXPECT_EQ(right.ImageX, 5);
    EXPECT_EQ(right.ImageY, 7);
    // ViewImages was never switched on in this test, so the request handler is not called.
    EXPECT_EQ(requested, (std::vector<std::string>{}));  // images are off: nothing fetched
}

TEST_F(ParsedTest, AFocusedControlOutsideTheViewIsBroughtToTheMiddle) {
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i) lines.push_back("<p>line " + std::to_string(i) + "</p>");
    lines.push_back("<form><textarea name=t>text</textarea></form>");
    viewer->LoadFromStrings(lines);
    ASSERT_EQ(viewer->Document->Controls.size(), 1u);
    TFormControlObj* control = viewer->Document->Controls[0];
    ASSERT_TRUE(control->TheControl);
    viewer->grab();
    ASSERT_GT(control->LineTop, viewer->PaintPanel->height());
    viewer->Document->ControlEnterHook(control);
    // The control's line is brought to the middle of the panel, but the scroll is limited to the
    // largest position (DocHeight minus the panel height).
    const int expected = std::min(control->LineTop - viewer->PaintPanel->height() / 2,
                                  viewer->DocHeight - viewer->PaintPanel->height());
    EXPECT_EQ(viewer->VScrollPos(), expected);
    // Inside the band nothing moves.
    viewer->grab();
    const int pos = viewer->VScrollPos();
    viewer->Document->ControlEnterHook(control);
    EXPECT_EQ(viewer->VScrollPos(), pos);
}

TEST_F(ParsedTest, LineStepsKeepFormControlsShown) {
    std::vector<std::string> lines = {"<p>one</p>", "<form><textarea name=t>text</textarea></form>"};
    for (int i = 0; i < 60; ++i) lines.push_back("<p>line " + std::to_string(i) + "</p>");
    viewer->LoadFromStrings(lines);
    viewer->activateWindow();
    QApplication::processEvents();
    TFormControlObj* control = viewer->Document->Controls.at(0);
    ASSERT_TRUE(control->TheControl->isVisible());
    // One Down key is a line step. The panel's partial repaint must leave the textarea visible,
    // and a 16 px step is expected under the fake metrics.
    viewer->HandleKeyDown(Qt::Key_Down);
    QApplication::processEvents();  // the real, partial paint
    EXPECT_TRUE(control->TheControl->isVisible());
    EXPECT_EQ(viewer->VScrollPos(), 16);
}

TEST_F(ParsedTest, ScriptsGoToTheHostsHandler) {
    std::vector<std::string> scripts;
    viewer->SetOnScript([&](QWidget* sender, const std::string& language, std::string script) {
        EXPECT_EQ(sender, viewer.get());
        scripts.push_back(language + ":" + script);
    });
    viewer->LoadFromStrings({"<script language=\"JavaScript\">x=1;</script>text"});
    ASSERT_EQ(scripts.size(), 1u);
    // The handler gets the LANGUAGE value and the script text as two separate arguments; the test
    // joins them with ':' and checks the 11-character "JavaScript:" prefix.
    EXPECT_EQ(scripts[0].substr(0, 11), "JavaScript:");
    EXPECT_NE(scripts[0].find("x=1;"), std::string::npos);
}

}  // namespace

TEST_F(ParsedTest, PicturesTheHostDeliversLaterAndTheCacheLimit) {
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    picture.save(&buf, "BMP");
    // NotReadyStream marks each picture as coming later, so the image waits for InsertImage.
    viewer->SetOnImageRequest([](QWidget*, const std::string&, TMemoryStream*& s) { s = NotReadyStream(); });
    viewer->SetViewImages(true);
    viewer->LoadFromStrings({"<p>before</p>", "<img src=\"later.bmp\">", "<p>after</p>"});
    // Nothing waits for other.bmp, so the call is refused and changes nothing.
    EXPECT_FALSE(viewer->InsertImage("other.bmp", std::string(bmp.constData(), static_cast<size_t>(bmp.size()))));
    EXPECT_TRUE(viewer->InsertImage("later.bmp", std::string(bmp.constData(), static_cast<size_t>(bmp.size()))));
    TImageObj* img = nullptr;
    for (int i = 0; i < viewer->Document->Count() && !img; ++i)
        if (auto* s = dynamic_cast<TSection*>(viewer->Document->Items(i)); s && s->Images.Count()) img = s->Images[0];
    ASSERT_NE(img, nullptr);
    // The image had no WIDTH or HEIGHT, so after insertion it takes the delivered picture's own
    // 30×20 size.
    EXPECT_EQ(img->ImageWidth, 30);
    EXPECT_EQ(img->ImageHeight, 20);

    // The cache count reaches the shared cache, clamped; every load ages it.
    viewer->SetImageCacheCount(30);
    EXPECT_EQ(viewer->ImageCacheCount(), 20);
    EXPECT_EQ(ImageCache().AgeLimit, 20);
    viewer->SetImageCacheCount(0);
    // With the limit at 0, this load removes the previous document's use of the picture and ages
    // the cache entry to 1, which is over the limit, so the entry goes.
    viewer->LoadFromStrings({"x"});  // the picture's user is gone; this load ages it to 1
    // The lookup is done under the upper-cased name.
    EXPECT_EQ(ImageCache().IndexOf("LATER.BMP"), -1);
    // Puts the default back, because the cache is shared beyond this viewer.
    viewer->SetImageCacheCount(5);
}
