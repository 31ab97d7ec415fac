/*
 * Checks StoredText and ShownText against a table of edits. Each row gives the value's stored
 * bytes, the text the user should see, an edit of that text and the bytes expected back. Every row
 * is checked four ways: Shown from the constructor, Stored for the edit, ShownText on the raw
 * bytes, and the expected result read again, which must show exactly the edit. Failures carry the
 * row's description, so one run reports every row that fails.
 */
#include "platform/tables/StoredText.h"

#include <gtest/gtest.h>

using platform::StoredText;

namespace {

// One case of the table; its `what` text is streamed into each failing expectation to name the
// row.
struct Edit {
    const char* what;
    std::string stored;  // the value's bytes
    std::string shown;   // as the user sees it
    std::string edit;    // what the user made of it
    std::string result;  // the bytes stored back
};

TEST(StoredText, UntouchedBytesStayAndTypedTextTakesTheValuesEncoding) {
    // These bytes are not valid UTF-8, so StoredText reads the value as Windows-1252, and its CR
    // LF sets the line end that typed new lines are written with.
    const std::string legacy = "Solu\xe7\xe3o: C12 47\xb5" "F\r\nok";
    const std::string legacyShown = "Solução: C12 47µF\nok";
    const Edit edits[] = {
        {"nothing changed", legacy, legacyShown, legacyShown, legacy},
        {"appended", legacy, legacyShown, legacyShown + " X", legacy + " X"},
        {"accented text typed in the middle", legacy, legacyShown, "Solução: C13 é 47µF\nok",
         "Solu\xe7\xe3o: C13 \xe9 47\xb5" "F\r\nok"},
        {"a new line typed: the value's CR LF", legacy, legacyShown, legacyShown + "\nfim",
         legacy + "\r\nfim"},
        {"a character Windows-1252 lacks: the whole value as UTF-8, CR LF kept", legacy, legacyShown,
         legacyShown + " \xe2\x86\x92", "Solução: C12 47µF\r\nok \xe2\x86\x92"},
        {"a line end deleted", "a\r\nb", "a\nb", "ab", "ab"},
        {"lone CR line ends", "x\ry", "x\ny", "x\ny\nz", "x\ry\rz"},
        {"a UTF-8 character replaced by one sharing its first byte", "caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa8",
         "caf\xc3\xa8"},
        {"a UTF-8 character replaced by one sharing its last byte", "caf\xc3\xa9", "caf\xc3\xa9", "caf\xc2\xa9",
         "caf\xc2\xa9"},
        {"a Windows-1252 character replaced by one sharing its last UTF-8 byte", "caf\xe9", "caf\xc3\xa9",
         "caf\xc2\xa9", "caf\xa9"},
        {"a euro sign in an old record", "5\x80 a\xe7o", "5\xe2\x82\xac a\xc3\xa7o", "5\xe2\x82\xac a\xc3\xa7o!",
         "5\x80 a\xe7o!"},
        // Windows reads the bytes Windows-1252 leaves undefined as the C1 controls of the same number.
        {"bytes the code page leaves undefined and a no-break space, untouched", "\x81 a\xa0" "b",
         "\xc2\x81 a\xc2\xa0" "b", "\xc2\x81 a\xc2\xa0" "bc", "\x81 a\xa0" "bc"},
        {"every undefined byte kept around a typed '?' and accent", "\x81\x8d|\x8f\x90\x9d",
         "\xc2\x81\xc2\x8d|\xc2\x8f\xc2\x90\xc2\x9d", "\xc2\x81\xc2\x8d?\xc3\xa9\xc2\x8f\xc2\x90\xc2\x9d",
         "\x81\x8d?\xe9\x8f\x90\x9d"},
        {"undefined bytes kept as their C1 controls when the value becomes UTF-8", "R1 10k \x81\x8d ok",
         "R1 10k \xc2\x81\xc2\x8d ok", "R1 10k \xc2\x81\xc2\x8d ok \xce\xa9", "R1 10k \xc2\x81\xc2\x8d ok \xce\xa9"},
        {"a C1 control typed into an old record: its byte", "a\xe9", "a\xc3\xa9", "a\xc3\xa9\xc2\x90", "a\xe9\x90"},
        {"a value of LF lines", "one\ntwo", "one\ntwo", "one\ntwo\nthree", "one\ntwo\nthree"},
        {"no value yet", "", "", "new\ntext", "new\ntext"},
    };
    // Each row builds its own StoredText, so no state carries from one row to the next.
    for (const Edit& e : edits) {
        const StoredText value(e.stored);
        EXPECT_EQ(value.Shown(), e.shown) << e.what;
        EXPECT_EQ(value.Stored(e.edit), e.result) << e.what;
        // ShownText returns valid UTF-8 without CR unchanged and otherwise builds a StoredText, so
        // this checks that both paths agree with Shown.
        EXPECT_EQ(platform::ShownText(e.stored), e.shown) << e.what;
        // Read again, what was stored shows as the user left it.
        EXPECT_EQ(StoredText(e.result).Shown(), e.edit) << e.what;
    }
    // A default StoredText holds empty bytes, counts as UTF-8 and has "\n" as its line end, so
    // typed text is stored as it is.
    EXPECT_EQ(StoredText().Stored("typed"), "typed");
}

}  // namespace
