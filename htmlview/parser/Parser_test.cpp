/*
 * Tests of the HTML parser through the ParserTest fixture. Each test parses markup into the
 * fixture's document with parse(), then inspects what it built: sections through texts(), typed
 * blocks through blocks<T>(), the table through table(), and the document's forms, maps and anchor
 * names. doc->Clear() between cases in one test empties the document, so each parse starts fresh.
 * Some cases arrange or paint on the fixture's canvas to check results that depend on layout.
 * Hooks on the parser and document (OnMeta, OnSoundRequest, OnScript, MakeFormControl) are set
 * before parsing to record what the parser reports.
 */
#include "testkit/htmlview/ParserTestSupport.h"

#include "htmlview/blocks/HorzLine.h"
#include "htmlview/blocks/Spaces.h"
#include "htmlview/blocks/TextArea.h"
#include "testkit/files/TempDir.h"

#include <QPlainTextEdit>
#include <cstdio>
#include <fstream>

using namespace htmlview;
using htmlview::testing::ParserTest;

TEST_F(ParserTest, RepeatedParagraphsAddOneSpaceAndACellStartAddsNone) {
    // Three P tags in a row collapse into one TParagraphSpace, and the text lands in a single
    // section.
    parse("<P><P><P>text");
    EXPECT_EQ(blocks<TParagraphSpace>().size(), 1u);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0]->Buff, "text");

    doc->Clear();
    // Inside a cell the P comes at the start of the cell's content, so no space is put before it.
    parse("<TABLE><TR><TD><P>text</TABLE>");
    ThtmlTable* t = table();
    ASSERT_TRUE(t);
    // Rows[0] is the first row's TCellList, [0] its first TCellObj, and Content the TCell that
    // holds the cell's blocks.
    TCell& cell = *(*t->Rows[0])[0]->Content;
    EXPECT_TRUE(blocks<TParagraphSpace>(cell).empty());
    EXPECT_EQ(texts(cell)[0]->Buff, "text");

    doc->Clear();
    // Align codes in these tests are 1 for the default, 2 for centre and 3 for right, as the
    // CENTER and DIV test at the end shows.
    parse("a<P ALIGN=right></P><P ALIGN=center>b");
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts()[1]->Align, 2);  // the last of the run of P tags decides
}

TEST_F(ParserTest, FontSizesFollowBaseFontAndRelativeSizes) {
    // Sizes 1 to 7 give 8, 10, 12, 14, 18, 24 and 36 points here. BASEFONT 5 gives 18, and +1
    // gives 6, which is 24. The absolute 9 is held at 7, giving 36, and -9 from 5 is held at 1,
    // giving 8.
    parse("<BASEFONT SIZE=5>a<FONT SIZE=+1>b</FONT><FONT SIZE=9>c</FONT><FONT SIZE=-9>d</FONT>");
    // All four letters share one section, and GetRunAt(i) finds the font run that covers character
    // i.
    const TSection* s = texts()[0];
    EXPECT_EQ(s->Buff, "abcd");
    // BASEFONT before any block pushes a font of its own size.
    EXPECT_EQ(s->Fonts.GetRunAt(0)->TheFont->NominalSize, 18);
    EXPECT_EQ(s->Fonts.GetRunAt(1)->TheFont->NominalSize, 24);
    EXPECT_EQ(s->Fonts.GetRunAt(2)->TheFont->NominalSize, 36);
    EXPECT_EQ(s->Fonts.GetRunAt(3)->TheFont->NominalSize, 8);

    doc->Clear();
    // BaseFontSize rescales the actual size only. The nominal size stays on the HTML scale, while
    // Size() is the nominal 10 scaled by 15/12.
    doc->BaseFontSize = 15;
    parse("x<FONT SIZE=2 COLOR=red FACE=' Arial , Helvetica'>y");
    const TMyFont& f = *texts()[0]->Fonts.GetRunAt(1)->TheFont;
    EXPECT_EQ(f.NominalSize, 10);
    EXPECT_EQ(f.Size(), 13);  // MulDiv(15, 10, 12)
    // Colours keep red in the low byte, so red is 0x0000FF, and parsed colours carry the
    // kPaletteRelative flag.
    EXPECT_EQ(f.Color(), 0x0000FFu | kPaletteRelative);
    // The FACE list is trimmed and only its first name is used.
    EXPECT_EQ(f.Name(), "Arial");
}

TEST_F(ParserTest, BigAndSmallStopAtTheTableEndsAndNeverPopTheBaseFont) {
    // Trace: BIG at size 7 and SMALL at size 1 leave a and d at 36 and 8. b, c, e, g and h fall
    // back to the base 12, however many extra end tags follow. f is size 4, which is 14, and i is
    // size 2, which is 10.
    parse("<FONT SIZE=7><BIG>a</BIG>b</FONT>c<FONT SIZE=1><SMALL>d</SMALL>e<BIG>f</BIG>g"
          "</BIG></BIG></BIG></SMALL>h<SMALL>i");
    const TSection* s = texts()[0];
    ASSERT_EQ(s->Buff, "abcdefghi");
    // size(pos) reads the nominal size of the run that covers character pos.
    const auto size = [s](int pos) { return s->Fonts.GetRunAt(pos)->TheFont->NominalSize; };
    const int expected[] = {36, 12, 12, 8, 12, 14, 12, 12, 10};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(size(i), expected[i]) << "character " << i;
}

TEST_F(ParserTest, OrderedListsNumberFromStartInTheirStyle) {
    // Items come in the order x, y, z, r, s. x and y number 3 and 4 in TYPE a, so they show c. and
    // d., and the negative START of the third list restarts at 1.
    parse("<OL START=3 TYPE=a><LI>x<LI>y</OL><OL START=-4><LI>z</OL><OL START=0 TYPE=I><LI>r</OL>"
          "<OL START=0 TYPE=A><LI>s</OL>");
    auto items = blocks<TOListItem>();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->Number(), 3);
    EXPECT_EQ(items[0]->NumberStyle, 'a');
    EXPECT_EQ(items[0]->NumberMarker(), "c.");
    EXPECT_EQ(items[1]->NumberMarker(), "d.");
    EXPECT_EQ(items[2]->Number(), 1);  // a negative START counts from 1
    EXPECT_EQ(items[2]->NumberMarker(), "1.");
    // START=0 with letters or numerals stays inside their tables.
    EXPECT_EQ(items[3]->Number(), 0);
    EXPECT_EQ(items[3]->NumberMarker(), "I.");
    EXPECT_EQ(items[4]->NumberMarker(), "A.");
    // An OL item sits at list level 1 with ListType 1. In the next test UL items have ListType 2
    // and DL items 3.
    EXPECT_EQ(items[0]->Level, 1);
    EXPECT_EQ(items[0]->ListType, 1);

    // The number keeps the font the item started in, whatever its text's
    // first run becomes.
    doc->Clear();
    // B opens after the LI, so the first run of the item's text is bold while the number marker is
    // not.
    parse("<OL><LI><B>bold</B> item</OL>");
    arrange(400);
    // canvas->Log collects each drawn text with its style. It is reset to null afterwards, so no
    // later paint writes into the local vector.
    std::vector<TCanvas::TextRecord> log;
    canvas->Log = &log;
    doc->Paint(*canvas, QRect(0, 0, 400, 100), 0, 0, 400);
    canvas->Log = nullptr;
    ASSERT_GE(log.size(), 2u);
    // The marker is drawn first, then the bold word.
    EXPECT_EQ(log[0].Text, "1.");
    EXPECT_EQ(log[0].Style & fsBold, 0);
    EXPECT_EQ(log[1].Text, "bold");
    EXPECT_NE(log[1].Style & fsBold, 0);
}

TEST_F(ParserTest, ListsNestCloseByAnyListEndAndMarkPlainBullets) {
    // Trace: </OL> still ends the UL, so b is at level 0. The first </UL> ends the inner OL,
    // leaving e at level 1, and the second ends UL PLAIN. DT sits at level 0 and DD at level 1.
    parse("<UL><LI>a</OL>b<UL PLAIN><LI>c<OL><LI>d</UL>e</UL>f<DL><DT>t<DD>u</DL>");
    // blocks<TUListItem>() also returns the OL and DL items, so there are five: a, c, d, t and u.
    auto items = blocks<TUListItem>();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->Buff, "a");
    EXPECT_EQ(items[0]->ListType, 2);
    EXPECT_FALSE(items[0]->Plain);
    EXPECT_EQ(items[1]->Buff, "c");
    EXPECT_TRUE(items[1]->Plain);
    EXPECT_EQ(items[2]->Buff, "d");
    EXPECT_EQ(items[2]->Level, 2);
    EXPECT_EQ(items[2]->ListType, 1);
    // "e" continues the outer list's item level after the inner list ended at </UL>.
    EXPECT_EQ(items[3]->Buff, "t");
    EXPECT_EQ(items[3]->Level, 0);
    EXPECT_EQ(items[3]->ListType, 3);
    EXPECT_EQ(items[4]->Buff, "u");
    EXPECT_EQ(items[4]->Level, 1);
    std::vector<std::string> plain;
    // Each section that is not a list item is listed as text@level.
    for (TSection* s : texts())
        if (!dynamic_cast<TUListItem*>(s)) plain.push_back(s->Buff + "@" + std::to_string(s->Level));
    EXPECT_EQ(plain, (std::vector<std::string>{"b@0", "e@1", "f@0"}));
}

TEST_F(ParserTest, ItemsAfterACentredPartKeepTheirMarkers) {
    // CENTER inside an item opens a centred section at the item's level, and the LI that follows
    // still makes a list item.
    parse("<UL><LI>a<CENTER>b</CENTER><LI>c</UL>");
    auto items = blocks<TUListItem>();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->Buff, "c");
    bool centred = false;
    for (TSection* s : texts())
        if (s->Buff == "b") centred = s->Align == 2 && s->Level == 1;
    EXPECT_TRUE(centred);
}

TEST_F(ParserTest, TablesTakeRowsCellsAndTextBeforeThem) {
    // One row with two cells.
    parse("<TABLE><TR><TD>a<TD>b</TABLE>");
    ASSERT_TRUE(table());
    ASSERT_EQ(table()->Rows.Count(), 1);
    EXPECT_EQ(table()->Rows[0]->Count(), 2);

    doc->Clear();
    // Text between TABLE and TR is put in a section of its own before the table.
    parse("<TABLE>x<TR><TD>a</TABLE>y");
    ASSERT_EQ(doc->Count(), 4);  // the first section, "x", the table, "y"
    EXPECT_EQ(static_cast<TSection*>((*doc)[1])->Buff, "x");
    EXPECT_TRUE(dynamic_cast<ThtmlTable*>((*doc)[2]));
    EXPECT_EQ(static_cast<TSection*>((*doc)[3])->Buff, "y");

    // A list that a cell tag ends leaves the cell tag to the table.
    doc->Clear();
    parse("<TABLE><TR><TD><UL><LI>a<TD>b</TABLE>");
    ASSERT_TRUE(table());
    ASSERT_EQ(table()->Rows[0]->Count(), 2);
    // The second cell's content holds b, so the TD that closed the list still started a cell.
    EXPECT_EQ(texts(*(*table()->Rows[0])[1]->Content)[0]->Buff, "b");

    // So does a list that the table's end ends.
    doc->Clear();
    // </TABLE> ends the list inside the cell. b follows the table at the top level, making three
    // blocks: the first section, the table and b.
    parse("<TABLE><TR><TD><OL><LI>a</TABLE>b");
    ASSERT_TRUE(table());
    EXPECT_EQ(blocks<TOListItem>(*(*table()->Rows[0])[0]->Content).size(), 1u);
    EXPECT_EQ(texts().back()->Buff, "b");
    EXPECT_EQ(doc->Count(), 3);
}

TEST_F(ParserTest, CellsTakeAlignmentBoldAndColoursFromRowsAndHeaders) {
    // Trace: BORDER with CELLSPACING=0 yields a spacing of 2, and CELLPADDING=99 is held at 50.
    // ALIGN=right makes Justify 3 and a float, and the caption is placed below the body.
    parse("<TABLE BORDER=2 CELLSPACING=0 CELLPADDING=99 ALIGN=right BGCOLOR=silver>"
          "<CAPTION ALIGN=bottom>cap</CAPTION>"
          "<TR ALIGN=right VALIGN=bottom BGCOLOR=#FF0000><TH>h<TD ALIGN=center VALIGN=top BGCOLOR=lime>d"
          "<TR><TH>i<TD COLSPAN=2 ROWSPAN=3 WIDTH=50% HEIGHT=40>j</TABLE>");
    ThtmlTable* t = table();
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Border);
    EXPECT_EQ(t->CellSpacing, 2);  // a border adds 2 to a spacing of 0
    EXPECT_EQ(t->CellPadding, 50);
    EXPECT_EQ(t->Justify, 3);
    EXPECT_TRUE(t->Floating);
    EXPECT_FALSE(t->CaptionOnTop);
    EXPECT_EQ(texts(*t->Caption->Content)[0]->Buff, "cap");
    // A caption's text is centred.
    EXPECT_EQ(texts(*t->Caption->Content)[0]->Align, 2);
    TCellList& r0 = *t->Rows[0];
    EXPECT_TRUE(r0.HasBackColor);
    // #FF0000 is stored with its bytes reversed, as 0xFF.
    EXPECT_EQ(r0.BackColor, 0xFFu | kPaletteRelative);
    const TSection* h = texts(*r0[0]->Content)[0];
    // The TH takes the row's ALIGN=right and VALIGN=bottom (VertAlign 2), and TH text is bold.
    EXPECT_EQ(h->Align, 3);
    EXPECT_EQ(r0[0]->VertAlign, 2);
    EXPECT_TRUE(h->Fonts[0]->TheFont->Style() & fsBold);
    const TSection* d = texts(*r0[1]->Content)[0];
    // The TD's own ALIGN, VALIGN=top (VertAlign 0) and BGCOLOR override the row's.
    EXPECT_EQ(d->Align, 2);
    EXPECT_EQ(r0[1]->VertAlign, 0);
    EXPECT_FALSE(d->Fonts[0]->TheFont->Style() & fsBold);
    EXPECT_EQ(r0[1]->Content->BackColor, 0xFF00u | kPaletteRelative);
    const TCellObj& j = *(*t->Rows[1])[1];
    // WIDTH=50% is kept in tenths of a percent, as 500.
    EXPECT_EQ(j.SpanCols, 2);
    EXPECT_EQ(j.SpanRows, 3);
    EXPECT_EQ(j.WantWidth, 500);
    EXPECT_TRUE(j.WidthInTenths);
    EXPECT_EQ(j.WantHeight, 40);
    EXPECT_EQ(texts(*(*t->Rows[1])[0]->Content)[0]->Align, 2);  // TH centres by default

    // Arranging runs Initialize, which expands the spans and pushes background colours down.
    arrange(600);
    // Spans expand; the row span is cut to the rows there are; colours come down.
    EXPECT_EQ(t->NumCols, 3);
    EXPECT_EQ(j.SpanRows, 1);
    // The first TH has no colour of its own, so it takes the row's red. The second row has no
    // colour, so its TH takes the table's silver.
    EXPECT_EQ(r0[0]->Content->BackColor, 0xFFu | kPaletteRelative);
    EXPECT_EQ((*t->Rows[1])[0]->Content->BackColor, 0xC0C0C0u | kPaletteRelative);
}

TEST_F(ParserTest, TextAreaLinesAndSubmissions) {
    // The newline right after the start tag makes an empty first line. &amp; is decoded and <x y
    // stays as text, and the end tag may have spaces before its >.
    parse("<FORM><TEXTAREA NAME=t ROWS=3 COLS=9 WRAP=virtual>\nabc\n&amp;<x y</TEXTAREA  >after</FORM>");
    ASSERT_EQ(doc->Forms.Count(), 1);
    ASSERT_EQ(doc->Forms[0]->Controls.Count(), 1);
    auto* area = dynamic_cast<TTextAreaFormControlObj*>(doc->Forms[0]->Controls[0]);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->InitialLines, (std::vector<std::string>{"", "abc", "&<x y"}));
    EXPECT_EQ(area->Rows, 3);
    EXPECT_EQ(area->Cols, 9);
    // WRAP=virtual gives no wrapping and a horizontal scroll bar that is always on.
    EXPECT_EQ(area->Memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(area->Memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    std::vector<std::string> pairs;
    std::string line;
    // GetSubmission gives name=line for each line until it returns false.
    for (int i = 0; area->GetSubmission(i, line); ++i) pairs.push_back(line);
    EXPECT_EQ(pairs, (std::vector<std::string>{"t=", "t=abc", "t=&<x y"}));
    ASSERT_EQ(texts().size(), 1u);
    // The control takes one placeholder character in the section's text, just before "after".
    EXPECT_EQ(texts()[0]->Buff, std::string("\x02") + "after");

    // Sized from "A" in the fixed-pitch font at 10 points.
    area->SetSize(*canvas);
    const int frame = 2 * area->Memo()->frameWidth();
    EXPECT_EQ(area->Memo()->width(), 8 * 9 + 5 + frame);
    EXPECT_EQ(area->Memo()->height(), 16 * 3 + 5 + frame);

    doc->Clear();
    parse("<TEXTAREA WRAP=SOFT>x");  // no end tag: the input ends the content
    area = dynamic_cast<TTextAreaFormControlObj*>(doc->Forms[0]->Controls[0]);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->InitialLines, (std::vector<std::string>{"x"}));
    // WRAP=SOFT wraps at the widget's width.
    EXPECT_EQ(area->Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(ParserTest, AnchorsNameTheirSectionsAlsoBeforeBody) {
    // Anchor names are upper-cased. BODY's TEXT=#0000FF is stored as 0xFF0000 and LINK=red as
    // 0x0000FF, with red kept in the low byte.
    parse("<A NAME=early></A><BODY BGCOLOR=white TEXT=#0000FF LINK=red><A NAME=top></A>text<H2 ALIGN=center>"
          "<A NAME=Head>h</A></H2>");
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(names.Items[0].Name, "EARLY");
    EXPECT_EQ(names.Items[1].Name, "TOP");
    EXPECT_EQ(names.Items[2].Name, "HEAD");
    // The section open before BODY was dropped; its anchor names the one BODY opened.
    ASSERT_GE(doc->Count(), 1);
    // Both early anchors point at the first block, the section that holds the text.
    EXPECT_EQ(names.Items[0].Object, (*doc)[0]);
    EXPECT_EQ(names.Items[1].Object, (*doc)[0]);
    EXPECT_EQ(static_cast<TSection*>((*doc)[0])->Buff, "text");
    auto* head = static_cast<TSection*>(names.Items[2].Object);
    EXPECT_EQ(head->Buff, "h");
    // The anchor inside H2 names the heading's own centred section.
    EXPECT_EQ(head->Align, 2);
    EXPECT_EQ(doc->BackColor, 0xFFFFFFu | kPaletteRelative);
    EXPECT_EQ(doc->TextColor, 0xFF0000u | kPaletteRelative);
    EXPECT_EQ(doc->LinkColor, 0x0000FFu | kPaletteRelative);
    // Clearing the document leaves no anchor behind.
    doc->Clear();
    EXPECT_EQ(names.Count(), 0);
}

TEST_F(ParserTest, HeadingsPushBoldSizesBetweenHeadingSpaces) {
    // Each heading, H7 included, puts a THeadingSpace before and after itself, six in all. spaces
    // 0, 2 and 4 are the ones before H1, H5 and H7.
    parse("a<H1>one</H1>b<H5>five</H5><H7>x</H7>");
    auto spaces = blocks<THeadingSpace>();
    ASSERT_EQ(spaces.size(), 6u);
    EXPECT_EQ(spaces[0]->HeadingLevel, 1);
    // Space heights here are 16 before H1, 6 before H5 and 8 before H7, which is taken as level 0.
    EXPECT_EQ(spaces[0]->FlowHeight, 16);
    EXPECT_EQ(spaces[2]->FlowHeight, 6);
    EXPECT_EQ(spaces[4]->FlowHeight, 8);
    auto t = texts();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[1]->Buff, "one");
    // The texts are a, one, b, five and x. H1 is 24-point bold, b returns to 12 and H5 is 10.
    EXPECT_EQ(t[1]->Fonts[0]->TheFont->NominalSize, 24);
    EXPECT_TRUE(t[1]->Fonts[0]->TheFont->Style() & fsBold);
    EXPECT_EQ(t[2]->Fonts[0]->TheFont->NominalSize, 12);
    EXPECT_EQ(t[3]->Fonts[0]->TheFont->NominalSize, 10);
    EXPECT_EQ(t[4]->Fonts[0]->TheFont->NominalSize, 12);  // level 0: normal size, not bold
    EXPECT_FALSE(t[4]->Fonts[0]->TheFont->Style() & fsBold);
}

TEST_F(ParserTest, LinksStyleRunsAndCarryTheirTarget) {
    // The link takes the document's LinkColor as set, with no palette flag added.
    doc->LinkColor = 0x123456;
    // Character positions: 2 is in "one", 6 in "two", 10 in "three" and 17 in "four".
    parse("x <A HREF=\"a.htm\" TARGET=_top>one <I>two</I></A> three <A HREF=\"\">four</A>");
    const TSection* s = texts()[0];
    EXPECT_EQ(s->Buff, "x one two three four");
    const TFontObj* one = s->Fonts.GetRunAt(2);
    EXPECT_EQ(one->UrlTarget.LinkUrl, "a.htm");
    EXPECT_EQ(one->UrlTarget.LinkTarget, "_top");
    EXPECT_TRUE(one->TheFont->Style() & fsUnderline);
    EXPECT_EQ(one->TheFont->Color(), 0x123456u);
    const TFontObj* two = s->Fonts.GetRunAt(6);
    EXPECT_EQ(two->UrlTarget.LinkUrl, "a.htm");
    // Runs inside the link keep its URL and underline and add their own italic.
    EXPECT_EQ(two->TheFont->Style() & (fsUnderline | fsItalic), fsUnderline | fsItalic);
    EXPECT_FALSE(s->Fonts.GetRunAt(10)->IsLink());
    EXPECT_FALSE(s->Fonts.GetRunAt(17)->IsLink());  // an empty HREF makes no link
}

TEST_F(ParserTest, BreaksRulesPreAndStylesBuildTheirBlocks) {
    // BR ends a section. BR CLEAR=left starts one with ClearAttr 1, and the next BR leaves that
    // section holding only a space.
    parse("a<BR>b<BR CLEAR=left><BR><HR SIZE=5 WIDTH=50% NOSHADE COLOR=red><B>c<SUB>d</SUB>e</B>"
          "<PRE>x < y &amp; z\n<B>q</B><BR>\nr\n</PRE><TT>t</TT>");
    auto t = texts();
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(t[0]->Buff, "a");
    EXPECT_EQ(t[1]->Buff, "b");
    EXPECT_EQ(t[2]->Buff, " ");  // an empty break takes a line
    EXPECT_EQ(t[2]->ClearAttr, 1);
    auto rules = blocks<THorzLine>();
    ASSERT_EQ(rules.size(), 1u);
    // HR SIZE=5 gives Thickness 5, and WIDTH=50% is kept as 50 with WidthInPercent set.
    EXPECT_EQ(rules[0]->Thickness, 5);
    EXPECT_EQ(rules[0]->RuleWidth, 50);
    EXPECT_TRUE(rules[0]->WidthInPercent);
    EXPECT_TRUE(rules[0]->NoShade);
    EXPECT_TRUE(rules[0]->HasColor);
    // The rule's colour has red in the low byte but no kPaletteRelative flag.
    EXPECT_EQ(rules[0]->Color, 0xFFu);
    const TSection* cde = t[3];
    EXPECT_EQ(cde->Buff, "cde");
    EXPECT_TRUE(cde->Fonts.GetRunAt(0)->TheFont->Style() & fsBold);
    // SUB marks its run with SubSup 1 at size 9, and the run after it returns to 0.
    EXPECT_EQ(cde->Fonts.GetRunAt(1)->SubSup, 1);
    EXPECT_EQ(cde->Fonts.GetRunAt(1)->TheFont->NominalSize, 9);
    EXPECT_EQ(cde->Fonts.GetRunAt(2)->SubSup, 0);
    auto pre = blocks<TPreFormated>();
    // PRE makes one TPreFormated block per line: each line end and the BR start a new one. The
    // last line end before </PRE> leaves a block holding a space.
    ASSERT_EQ(pre.size(), 4u);
    EXPECT_EQ(pre[0]->Buff, "x < y & z");  // a lone '<' stays text
    EXPECT_EQ(pre[1]->Buff, "q");
    EXPECT_TRUE(pre[1]->Fonts.GetRunAt(0)->TheFont->Style() & fsBold);
    EXPECT_EQ(pre[2]->Buff, "r");  // the line end right after BR belongs to it
    EXPECT_EQ(pre[3]->Buff, " ");
    // PRE text uses the fixed font at a nominal 10, and TT uses the document's FixedFontName.
    EXPECT_TRUE(pre[0]->Fonts[0]->TheFont->Fixed);
    EXPECT_EQ(pre[0]->Fonts[0]->TheFont->NominalSize, 10);
    EXPECT_EQ(t.back()->Buff, "t");
    EXPECT_EQ(t.back()->Fonts.GetRunAt(0)->TheFont->Name(), doc->FixedFontName);
}

TEST_F(ParserTest, TitleBaseMetaSoundScriptsAndMaps) {
    std::vector<std::string> seen;
    // The hooks record each call as one string, in the order the parser makes the calls.
    parser.OnMeta = [&](QWidget*, const std::string& eq, const std::string& name, const std::string& content) {
        seen.push_back("meta " + eq + "|" + name + "|" + content);
    };
    parser.OnSoundRequest = [&](QWidget*, const std::string& src, int loop, bool terminate) {
        seen.push_back("sound " + src + " " + std::to_string(loop) + (terminate ? " t" : ""));
    };
    doc->OnScript = [&](QWidget*, const std::string& language, std::string script) {
        seen.push_back("script " + language + ":" + script);
    };
    // TITLE decodes entities, and BASE sets BaseHref and BaseTarget.
    parse("<HTML><HEAD><TITLE>My &amp; page</TITLE><BASE HREF=http://x/ TARGET=main>"
          "<META HTTP-EQUIV=refresh CONTENT=\"5; url=a.htm\"><BGSOUND SRC=s.wav></HEAD>"
          "<SCRIPT LANGUAGE=js>if (a<b) x();\n<!-- y -->\n</SCRIPT>"
          "<MAP NAME=nav><AREA SHAPE=rect COORDS=0,0,9,9 HREF=r.htm></MAP><MAP NAME=lost><AREA COORDS=1,1,2,2>");
    EXPECT_EQ(parser.Title, "My & page");
    EXPECT_EQ(parser.BaseHref, "http://x/");
    EXPECT_EQ(parser.BaseTarget, "main");
    // BGSOUND without LOOP reports a loop of 1 and no terminate. The script text arrives with
    // lines ending in CR LF, and the < and comment markers inside it stay as written.
    EXPECT_EQ(seen, (std::vector<std::string>{"meta refresh||5; url=a.htm", "sound s.wav 1",
                                              "script js:if (a<b) x();\r\n<!-- y -->\r\n"}));
    ASSERT_EQ(doc->Maps.Count(), 1);  // a MAP without its end is dropped
    // Map names are upper-cased.
    EXPECT_EQ(doc->Maps[0]->Name, "NAV");
    EXPECT_EQ(doc->Maps[0]->Areas.size(), 1u);

    // Without a handler the script is skipped.
    doc->Clear();
    doc->OnScript = nullptr;
    parse("a<SCRIPT>b<c</SCRIPT>d");
    // Without OnScript the script's content, b<c included, is dropped.
    EXPECT_EQ(texts()[0]->Buff, "ad");
}

namespace {
// Records each option as text=value, with * when selected, and counts ResetToDefault calls, so the
// test sees what the parser hands a SELECT control.
class OptionControl : public TFormControlObj, public TOptionTaker {
public:
    using TFormControlObj::TFormControlObj;
    std::vector<std::string> Options;
    int Resets = 0;
    void AddOption(const std::string& text, const std::string& value, bool selected) override {
        Options.push_back(text + "=" + value + (selected ? "*" : ""));
    }
    void ResetToDefault() override { ++Resets; }
};
}  // namespace

TEST_F(ParserTest, ControlsComeFromTheFormHookAndSelectTakesItsOptions) {
    std::vector<OptionControl*> made;
    // The hook builds only SELECT controls. When no form is open it creates one and sets form,
    // which the parser keeps for later controls. The control is placed at the section's current
    // character count and added to both the form and the section.
    parser.MakeFormControl = [&](THtmlSymbol tag, TSectionList* document, ThtmlForm*& form, TSection* section,
                                 TCell*, const TAttributeList& attrs) -> TFormControlObj* {
        if (tag != symSELECT) return nullptr;
        if (!form) form = new ThtmlForm(document, nullptr);
        auto* c = new OptionControl(document, form, &attrs, section->CharCount);
        form->AddControl(c);
        section->AddFormControl(c);
        made.push_back(c);
        return c;
    };
    // Trace: the first option's text is trimmed and SELECTED gives two=*. The junk after </OPTION>
    // is dropped, an option of only spaces adds nothing, and the 100-character text is cut to 80.
    parse("<SELECT NAME=s><OPTION VALUE=1>  one <OPTION SELECTED>two</OPTION>junk<OPTION>   <OPTION>"
          + std::string(100, 'x') + "</SELECT>after<FORM METHOD=post><SELECT><OPTION>last");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Options, (std::vector<std::string>{"one=1", "two=*", std::string(80, 'x') + "="}));
    // </SELECT> resets the control to its defaults once.
    EXPECT_EQ(made[0]->Resets, 1);
    // The second SELECT has no end tag, yet the end of the input still delivers its last option.
    EXPECT_EQ(made[1]->Options, (std::vector<std::string>{"last="}));
    // Controls outside any form share one form; FORM starts a new one.
    ASSERT_EQ(doc->Forms.Count(), 2);
    EXPECT_EQ(made[0]->Form, doc->Forms[0]);
    EXPECT_EQ(made[1]->Form, doc->Forms[1]);
    EXPECT_EQ(doc->Forms[1]->Method, "post");
    // Each control adds one placeholder character, the first before "after" and the second after
    // it.
    EXPECT_EQ(texts()[0]->Buff, std::string("\x02") + "after\x02");
}

TEST_F(ParserTest, AnEmptyDocumentIsOneEmptySection) {
    // An empty input still yields one section, with no characters and no height.
    parse("");
    ASSERT_EQ(doc->Count(), 1);
    auto* s = dynamic_cast<TSection*>((*doc)[0]);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->CharCount, 0);
    EXPECT_EQ(arrange(300), 0);
}

TEST_F(ParserTest, AnOpenCommentEndsAFileQuietlyAndABufferWithAnError) {
    platform::testing::TempDir dir;
    // The comment is never closed.
    const std::string html = "<B>kept</B><TABLE><TR><TD>cell<!-- never closed";
    // When reading from a file, the open comment ends parsing without an error.
    parser.ParseHtmlFile(*doc, &names, dir.Write("page.htm", html).string());
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0]->Buff, "kept");
    ASSERT_TRUE(table());
    // The text right before the comment is shown too.
    EXPECT_EQ(texts(*(*table()->Rows[0])[0]->Content)[0]->Buff, "cell");

    doc->Clear();
    // From a buffer the same text throws EParseError, but only after the blocks are built.
    try {
        parse(html);
        ADD_FAILURE() << "no error";
    } catch (const EParseError& e) {
        EXPECT_STREQ(e.what(), "Open Comment at End of HTML File");
    }
    ASSERT_TRUE(table());  // what was built before the error is in the document
    EXPECT_EQ(texts(*(*table()->Rows[0])[0]->Content)[0]->Buff, "cell");
    // The partial document still lays out.
    EXPECT_GT(arrange(400), 0);

    doc->Clear();
    // ParseHtmlStrings takes the input as several strings. PRE carries over into the second
    // string, whose text before the comment becomes the second block.
    EXPECT_THROW(parser.ParseHtmlStrings(*doc, &names, {"<PRE>pre", "text<!-- open"}), EParseError);
    auto pre = blocks<TPreFormated>();
    ASSERT_EQ(pre.size(), 2u);
    EXPECT_EQ(pre[1]->Buff, "text");
    // A missing file throws EInOutError.
    EXPECT_THROW(parser.ParseHtmlFile(*doc, &names, "/nonexistent/page.htm"), EInOutError);
}

TEST_F(ParserTest, FilesInUtf8EnterAsWindows1252) {
    platform::testing::TempDir dir;
    const std::string path = (dir / "page.htm").string();
    // load writes the bytes to page.htm, parses the file into a cleared document and returns the
    // first section's text.
    const auto load = [&](const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        doc->Clear();
        parser.ParseHtmlFile(*doc, &names, path);
        return texts()[0]->Buff;
    };
    // Each valid UTF-8 multibyte sequence becomes one Windows-1252 byte.
    EXPECT_EQ(load("S\xC3\xADmbols n\xC3\xA3o"), "S\xEDmbols n\xE3o");
    EXPECT_EQ(load("Legacy \xE9t\xE9"), "Legacy \xE9t\xE9");  // not UTF-8: taken as it is
}

TEST_F(ParserTest, CentreAndDivisionAlignUntilEitherEnd) {
    // Each end tag, whether CENTER or DIV, removes the latest alignment. </CENTER> takes away the
    // DIV's right, leaving d centred, and </DIV> then removes the centre. An unknown ALIGN value
    // gives the default.
    parse("a<CENTER>b<DIV ALIGN=right>c</CENTER>d</DIV>e<DIV ALIGN=bogus>f</DIV>");
    std::string got;
    for (TSection* s : texts()) got += s->Buff + std::to_string(s->Align) + " ";
    EXPECT_EQ(got, "a1 b2 c3 d2 e1 f1 ");
}
