/*
 * Checks how XOBUnicodeString stores, compares, searches and edits UTF-8 text. The text is kept as
 * bytes, while lengths and search positions count characters, so many cases mix sequences of one
 * to four bytes with malformed ones. Most tests run a table of cases, build a new string for each
 * row and compare the result with the expected text, number or sign. Others cover buffers shared
 * between copies, arguments that point into the string being changed, and agreement with
 * std::string and std::string_view. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>

#include "XOBUnicodeString.h"

namespace {

TEST(XOBUnicodeString, ConstructionAndCharacterForm) {
    EXPECT_STREQ(XOBUnicodeString(), "");
    // The cast gives the null the type of a character pointer; a null pointer makes the empty
    // text.
    EXPECT_STREQ(XOBUnicodeString(static_cast<const char*>(nullptr)), "");
    EXPECT_STREQ(XOBUnicodeString("icons"), "icons");
    // The count cuts the text after 5 bytes, so "XYZ" must not show in the character form, which
    // has to end with its own NUL.
    EXPECT_STREQ(XOBUnicodeString("iconsXYZ", 5).CastToCharPtr(), "icons");
}

TEST(XOBUnicodeString, CopiesShareUntilOneChanges) {
    XOBUnicodeString original("shared text");
    XOBUnicodeString copy(original);
    // Equal addresses prove that copying shares the buffer. The append below must therefore give
    // the copy a buffer of its own before writing, or the original would gain the "!" too.
    EXPECT_EQ(static_cast<const char*>(copy), static_cast<const char*>(original));
    copy += "!";
    EXPECT_STREQ(original, "shared text");
    EXPECT_STREQ(copy, "shared text!");

    XOBUnicodeString assigned;
    assigned = original;
    // This time the source of the assignment changes, not the copy; the assigned string must keep
    // the old text.
    original = "changed";
    EXPECT_STREQ(assigned, "shared text");
}

TEST(XOBUnicodeString, AppendingToItselfAndAssigningFromOwnText) {
    XOBUnicodeString text("ab");
    // The appended text is the string's own: "ab" becomes "abab" here and "abababab" after the
    // next line. The growth must not free or overwrite the source before it has been read.
    text += text;
    text.Append(text);
    EXPECT_STREQ(text, "abababab");
    // The pointer leads 2 bytes into the string's own buffer, so that buffer must last until the
    // remaining 6 characters are copied.
    text = static_cast<const char*>(text) + 2;
    EXPECT_STREQ(text, "ababab");
}

TEST(XOBUnicodeString, ComparisonIsAStrictByteOrder) {
    const XOBUnicodeString a("a"), ab("ab"), b("b"), empty;
    // A prefix sorts before the longer text, and the empty text before all others here. Equal
    // strings are not less than each other, which ordered containers rely on.
    EXPECT_TRUE(empty < a);
    EXPECT_TRUE(a < ab);
    EXPECT_TRUE(ab < b);
    EXPECT_FALSE(a < a);
    EXPECT_FALSE(b < a);
    // Comparing the first bytes is enough: 0xC3 is below 0xE2, just as U+00E9 is below U+20AC.
    EXPECT_TRUE(XOBUnicodeString("\xc3\xa9") < XOBUnicodeString("\xe2\x82\xac"));  // by code point
    EXPECT_TRUE(a == XOBUnicodeString("a"));
    EXPECT_TRUE(a != "b");
    EXPECT_FALSE(empty != "");
    // A null pointer compares as the empty text.
    EXPECT_FALSE(empty != nullptr);
}

// Every comparison gives bool and compares text, whichever side the
// characters are on: never the addresses of the two character forms.
TEST(XOBUnicodeString, ComparisonsWithCharactersCompareTextEitherWayRound) {
    const XOBUnicodeString s("ab");
    static_assert(std::is_same_v<decltype(s == s), bool>);
    static_assert(std::is_same_v<decltype(s == "ab"), bool>);
    static_assert(std::is_same_v<decltype("ab" == s), bool>);
    static_assert(std::is_same_v<decltype("ab" != s), bool>);
    static_assert(std::is_same_v<decltype(s < s), bool>);
    static_assert(std::is_same_v<decltype("ab" < s), bool>);
    static_assert(std::is_same_v<decltype(s >= "ab"), bool>);

    // A copy of the text elsewhere in memory, so an address comparison fails.
    const std::string same = "ab";
    const char* const text = same.c_str();
    EXPECT_TRUE(s == text && text == s && !(s != text) && !(text != s));
    EXPECT_TRUE(s == XOBUnicodeString(text));

    struct Case {
        const char* other;
        int order;  // sign of s against other
    };
    // Each order is the sign for "ab" against the other text: "abc" is longer, so -1, and null
    // counts as empty, so 1. From that one sign all the operators below get their expected result;
    // for -1, for example, s < other and other > s are true and s >= other is false.
    const Case cases[] = {{"ab", 0}, {"a", 1}, {"abc", -1}, {"b", -1}, {"", 1}, {nullptr, 1}};
    for (const Case& c : cases) {
        const char* other = c.other;
        // The same text as a string object, made from null too, so that comparing two strings must
        // agree with comparing a string and characters.
        const XOBUnicodeString otherString(other);
        // Gives the null row a readable name in failure messages.
        const char* label = other ? other : "(null)";
        EXPECT_EQ(s == other, c.order == 0) << label;
        EXPECT_EQ(other == s, c.order == 0) << label;
        EXPECT_EQ(s != other, c.order != 0) << label;
        EXPECT_EQ(other != s, c.order != 0) << label;
        EXPECT_EQ(s < other, c.order < 0) << label;
        EXPECT_EQ(other<s, c.order> 0) << label;
        EXPECT_EQ(s > other, c.order > 0) << label;
        EXPECT_EQ(other > s, c.order < 0) << label;
        EXPECT_EQ(s <= other, c.order <= 0) << label;
        EXPECT_EQ(other <= s, c.order >= 0) << label;
        EXPECT_EQ(s >= other, c.order >= 0) << label;
        EXPECT_EQ(other >= s, c.order <= 0) << label;
        EXPECT_EQ(s == otherString, c.order == 0) << label;
        EXPECT_EQ(s < otherString, c.order < 0) << label;
        EXPECT_EQ(s > otherString, c.order > 0) << label;
        EXPECT_EQ(s <= otherString, c.order <= 0) << label;
        EXPECT_EQ(s >= otherString, c.order >= 0) << label;
    }
}

TEST(XOBUnicodeString, Concatenation) {
    const XOBUnicodeString name("open");
    EXPECT_STREQ(name + ".png", "open.png");
    EXPECT_STREQ(name + XOBUnicodeString(), "open");
    EXPECT_STREQ(XOBUnicodeString() + name, "open");
    // Concatenation makes a new string and must leave its operands alone, even though the buffer
    // may be shared.
    EXPECT_STREQ(name, "open");
}

struct LengthCase {
    const char* text;
    int characters;
};

TEST(XOBUnicodeString, LengthCountsCodePoints) {
    // The byte count differs from the expected one in the last three rows: the third has 5 bytes
    // for 3 characters, the last 5 bytes for 2.
    const LengthCase cases[] = {{"", 0},
                                {"abc", 3},
                                {"\xc3\xa9t\xc3\xa9", 3},
                                {"\xe2\x82\xac", 1},
                                {"\xf0\x9f\x99\x82x", 2}};
    for (const LengthCase& c : cases) {
        EXPECT_EQ(XOBUnicodeString(c.text).GetLengthInChar(), c.characters) << c.text;
    }
}

// A search for what in text. Both start and expected count characters, not bytes, and -1 means not
// found.
struct FindCase {
    const char* text;
    const char* what;
    int start;
    int expected;
};

TEST(XOBUnicodeString, FindPosition) {
    // The search includes the start position itself: in "a.b.c" a start of 2 finds the dot at 3,
    // and a start of 4 finds none. An empty search text matches at the start, even at the end of
    // the text, as in "abc" at 3. A start that is negative or past the end gives -1.
    const FindCase cases[] = {
        {".png", ".", 0, 0},       {"png", ".", 0, -1}, {"tar.gz", ".", 0, 3}, {"a.b.c", ".", 2, 3},
        {"a.b.c", ".", 4, -1},     {"abc", "", 3, 3},   {"abc", "c", 5, -1},   {"abc", "a", -1, -1},
        {"\xc3\xa9.x", ".", 0, 1},  // positions count characters
        {"", ".", 0, -1},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(XOBUnicodeString(c.text).FindPosition(c.what, c.start), c.expected)
            << c.text << " / " << c.what << " @" << c.start;
    }
}

// A byte that starts no well-formed sequence is one character, as U+FFFD
// would stand for it; every well-formed sequence, the extreme ones too, is one.
TEST(XOBUnicodeString, EachByteThatStartsNoSequenceIsOneCharacter) {
    struct Case {
        const char* what;
        const char* text;
        int characters;
    };
    // When a sequence is cut short, its lead byte and each continuation byte count separately: E2
    // 82 before "x" gives 3. In new rows, mind that a hex escape takes in every hex digit after
    // it: "x" ends one, but a letter such as "a" would become part of it.
    const Case cases[] = {
        {"a stray continuation byte", "\x80", 1},
        {"two of them", "\xbf\x80", 2},
        {"a lead byte at the end", "\xc3", 1},
        {"a 2-byte lead before ASCII", "\xc3x", 2},
        {"a 3-byte sequence cut short", "\xe2\x82", 2},
        {"... before ASCII", "\xe2\x82x", 3},
        {"a 4-byte sequence cut short", "\xf0\x9f\x99", 3},
        {"overlong NUL", "\xc0\x80", 2},
        {"overlong 2-byte", "\xc1\xbf", 2},
        {"overlong '/' in 3 bytes", "\xe0\x80\xaf", 3},
        {"overlong '/' in 4 bytes", "\xf0\x80\x80\xaf", 4},
        {"a surrogate", "\xed\xa0\x80", 3},
        {"past U+10FFFF", "\xf4\x90\x80\x80", 4},
        {"a lead byte no sequence has", "\xf5\x80\x80\x80", 4},
        {"0xFE and 0xFF", "\xfe\xff", 2},
        {"invalid among valid", "a\x80\xc3\xa9", 3},
        {"U+0080", "\xc2\x80", 1},
        {"U+0800", "\xe0\xa0\x80", 1},
        {"U+D7FF", "\xed\x9f\xbf", 1},
        {"U+10000", "\xf0\x90\x80\x80", 1},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XOBUnicodeString text(c.text);
        EXPECT_EQ(text.GetLengthInChar(), c.characters);
        // Positions agree with the length: a "." after the text stands at it.
        const XOBUnicodeString dotted = text + ".";
        EXPECT_EQ(dotted.FindPosition(".", 0), c.characters);
        EXPECT_EQ(dotted.FindPosition(".", c.characters), c.characters);
        // The dotted text has one character more than the original, so the empty text is still
        // found at its end, c.characters + 1, and no longer one position further on.
        EXPECT_EQ(dotted.FindPosition("", c.characters + 1), c.characters + 1);
        EXPECT_EQ(dotted.FindPosition("", c.characters + 2), -1);
    }
}

// Only whole characters match: the same bytes inside a character do not.
TEST(XOBUnicodeString, FindPositionMatchesWholeCharactersOnly) {
    // In the last row the euro sign begins with the bytes searched for, but it is one whole
    // character. The match is the cut-short pair after it, at position 1.
    const FindCase cases[] = {
        {"\xc3\xa9", "\xa9", 0, -1},     // begins inside "é"
        {"\xc3\xa9", "\xc3", 0, -1},     // ends inside it
        {"\xc3\xa9\xc3", "\xc3", 0, 1},  // the lone lead byte is a character
        {"\x80\x80", "\x80", 1, 1},
        {"a\xe2\x82", "\x82", 0, 2},  // a sequence cut short: each byte is one
        {"\xe2\x82\xac\xe2\x82", "\xe2\x82", 0, 1},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(XOBUnicodeString(c.text).FindPosition(c.what, c.start), c.expected)
            << c.text << " / " << c.what << " @" << c.start;
    }
}

struct ReplaceCase {
    const char* text;
    const char* what;
    const char* with;
    const char* expected;
};

TEST(XOBUnicodeString, ReplaceAll) {
    // The scan goes from left to right and continues after the inserted text, so the ";" inside
    // the replacement is not replaced again. Matches do not overlap: in "aaa" the first two
    // letters become "b" and the last stays, giving "ba". An empty search text changes nothing.
    const ReplaceCase cases[] = {
        {"A;B;C;", ";", "\\icons;", "A\\icons;B\\icons;C\\icons;"},
        {"A;B", ";", "", "AB"},
        {"aaa", "aa", "b", "ba"},
        {"none", ";", "x", "none"},
        {"abc", "", "x", "abc"},
        {"", ";", "x", ""},
    };
    for (const ReplaceCase& c : cases) {
        XOBUnicodeString text(c.text);
        text.ReplaceAll(c.what, c.with);
        EXPECT_STREQ(text, c.expected) << c.text;
    }
    XOBUnicodeString self("x;y");
    // Text, search text and replacement are one object here, so both arguments must stay readable
    // while the result is built.
    self.ReplaceAll(self, self);
    EXPECT_STREQ(self, "x;y");
}

struct FormatCase {
    const char* format;
    unsigned int number;
    int result;
    const char* expected;  // the text after the call; it starts as "old"
};

TEST(XOBUnicodeString, BuildFromNumAcceptsOnlyOneUnsignedConversion) {
    // A format is accepted with exactly one %u, which may have a width, a precision, or the flags
    // 0 and -, among plain text and %%. The rest gives 0 and leaves the old text. The limit
    // matters because in a printf call %s, %n, * or a second %u would use arguments of another
    // type or ones never passed.
    const FormatCase cases[] = {
        {"%u", 0, 1, "0"},
        {"%u", 4294967295u, 1, "4294967295"},
        {"%u", 1000000, 1, "1000000"},
        {"%05u", 42, 1, "00042"},
        {"%-4u|", 7, 1, "7   |"},
        {"img%u.png", 3, 1, "img3.png"},
        {"100%% %u", 5, 1, "100% 5"},
        {"%.3u", 9, 1, "009"},
        {"%s", 1, 0, "old"},
        {"%d", 1, 0, "old"},
        {"%u%u", 1, 0, "old"},
        {"%n", 1, 0, "old"},
        {"%*u", 1, 0, "old"},
        {"%lu", 1, 0, "old"},
        {"%#u", 1, 0, "old"},
        {"%99999u", 1, 0, "old"},
        {"no conversion", 1, 0, "old"},
        {"%", 1, 0, "old"},
        {"", 1, 0, "old"},
    };
    for (const FormatCase& c : cases) {
        XOBUnicodeString text("old");
        EXPECT_EQ(text.BuildFromNum(c.number, c.format), c.result) << c.format;
        EXPECT_STREQ(text, c.expected) << c.format;
    }
    XOBUnicodeString text("old");
    EXPECT_EQ(text.BuildFromNum(1, nullptr), 0);
    EXPECT_STREQ(text, "old");
}

TEST(XOBUnicodeString, LongTextsSurviveRepeatedGrowth) {
    XOBUnicodeString text;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        // A one-letter text with its own NUL, since it is appended as a C string; the letters run
        // from a to z and start again at i = 26.
        const char piece[] = {static_cast<char>('a' + i % 26), '\0'};
        text += piece;
        expected += piece;
    }
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(text.GetLengthInChar(), 2000);
}

TEST(XOBUnicodeString, ConvertsFromAndToStringViewByteForByte) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL, which a plain C string would lose. These are 6
    // bytes but 5 characters, as the last two form one.
    const std::string bytes = "a\0b\xff\xc3\xa9"s;  // a NUL, a stray byte, then U+00E9
    // The braces matter: with parentheses around bytes this line would declare a function instead
    // of a string.
    const XOBUnicodeString text(std::string_view{bytes});
    EXPECT_EQ(text.GetView(), bytes);
    EXPECT_EQ(text.GetView().data(), text.CastToCharPtr());
    EXPECT_EQ(text.GetLengthInBytes(), bytes.size());
    EXPECT_EQ(text.GetLengthInChar(), 5);

    // A view of part of a longer text stops where the view does.
    EXPECT_EQ(XOBUnicodeString(std::string_view("icons/large", 5)), "icons");
    EXPECT_TRUE(XOBUnicodeString(std::string_view{}).IsEmpty());
    EXPECT_EQ(XOBUnicodeString().GetView(), std::string_view{});
    // Explicit: no string is made behind a caller's back from a view.
    EXPECT_FALSE((std::is_convertible_v<std::string_view, XOBUnicodeString>));
}

TEST(XOBUnicodeString, HashesLikeItsTextSoItKeysUnorderedContainers) {
    const XOBUnicodeString shared("gear.png");
    const XOBUnicodeString copy = shared;                              // the same buffer
    const XOBUnicodeString built = XOBUnicodeString("gear") + ".png";  // another one
    const std::hash<XOBUnicodeString> hash;
    // Equal strings must hash alike whether or not they share a buffer, so the hash has to come
    // from the text and not from its address.
    EXPECT_EQ(hash(copy), hash(built));
    EXPECT_EQ(hash(built), std::hash<std::string_view>{}("gear.png"));

    std::unordered_set<XOBUnicodeString> names{shared, "home.png"};
    EXPECT_EQ(names.count(built), 1U);
    EXPECT_EQ(names.count("open.png"), 0U);
    // The copy equals an element already in the set, so the insertion is refused and the size
    // stays 2.
    EXPECT_FALSE(names.insert(copy).second);
    EXPECT_EQ(names.size(), 2U);
}

}  // namespace
