/*
 * Feeds small XML parts to core::XmlScan and checks the tokens, the text and the refusals that
 * come out. The scanner is a pull reader: next() moves to a start tag, an end tag, text or Done,
 * and name(), attrs() and appendText() describe the token it stands on. Helpers such as
 * skipElement(), elementText() and plainChildText() move it further in one call, so the tests also
 * check where each leaves it. Malformed input and text over a given cap throw base::DecodeError.
 */
#include "core/sheet/xml_scan.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace {

// The tokens of a part, one line each: "<name a=v>", "</name>", "text".
std::string tokensOf(const QByteArray &bytes)
{
    core::XmlScan xml(bytes, QStringLiteral("part.xml"));
    std::string out;
    // Reads through to Done, so a fault late in the part still throws out of this function.
    for (auto t = xml.next(); t != core::XmlScan::Token::Done; t = xml.next()) {
        if (t == core::XmlScan::Token::Start) {
            out += "<" + std::string(xml.name());
            for (const auto &a : xml.attrs())
                out += " " + std::string(a.name) + "=" + xml.value(a);
            out += ">";
        } else if (t == core::XmlScan::Token::End) {
            out += "</" + std::string(xml.name()) + ">";
        } else {
            // appendText() adds to its argument, so each text token starts from an empty string.
            std::string text;
            xml.appendText(text);
            out += "[" + text + "]";
        }
    }
    return out;
}

// The declaration, comments, processing instructions and white space around the root give no
// token. A self-closing tag gives a start and an end, so <a/> is listed as <a></a>.
TEST(XmlScan, ReadsWhatWorkbookPartsWrite)
{
    const struct
    {
        const char *xml;
        const char *tokens;
    } cases[] = {
        {R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n<a><b x=\"1\" y='two'/><!-- note --><?pi here?>t</a>\n",
         "<a><b x=1 y=two></b>[t]</a>"},
        {"\xEF\xBB\xBF<a/>", "<a></a>"},
        // prefixes are dropped from names; references resolved in text and attributes
        {"<x:c r:id=\"&lt;&amp;&#233;&#x0E81;\">a&gt;b&quot;&apos;</x:c>", "<c id=<&é\xE0\xBA\x81>[a>b\"']</c>"},
        // line ends made one; white space in attributes made spaces
        {"<a v=\"1\t2\n3\r\n4\">l1\r\nl2\rl3</a>", "<a v=1 2 3 4>[l1\nl2\nl3]</a>"},
        {"<a><![CDATA[<not> & markup]]></a>", "<a>[<not> & markup]</a>"},
        {"<a >\xE0\xBA\x81\xE0\xBA\xB2</a >", "<a>[\xE0\xBA\x81\xE0\xBA\xB2]</a>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokensOf(QByteArray(c.xml)), c.tokens) << c.xml;
}

TEST(XmlScan, OtherEncodingsAreReadAsTheirText)
{
    const QString text = QStringLiteral("<a t=\"ກ\">ຂ</a>");
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // Tokens are UTF-8 whatever the part was stored in: here the byte order mark tells the
    // encoding, below the XML declaration does, turning the single byte E9 into C3 A9.
    EXPECT_EQ(tokensOf(utf16.encode(text)), "<a t=\xE0\xBA\x81>[\xE0\xBA\x82]</a>");
    const QByteArray latin = QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf") + char(0xE9) + "</a>";
    EXPECT_EQ(tokensOf(latin), "<a>[caf\xC3\xA9]</a>");
}

TEST(XmlScan, RefusesWhatIsNotWellFormed)
{
    // Beyond broken tags, this holds input that some parsers let through: a repeated attribute, no
    // space between attributes, a reference to character 0 or to a surrogate, text outside the
    // root, and an entity declared in a DOCTYPE.
    const char *bad[] = {
        "",
        "   ",
        "<a>",
        "<a></b>",
        "<a><b></a></b>",
        "<a x=\"1\" x=\"2\"/>",
        "<a x=1/>",
        "<a x=\"1\"y=\"2\"/>",
        "<a x=\"<\"/>",
        "<a>&nbsp;</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&amp</a>",
        "<a>\x01</a>",
        "<a/><b/>",
        "text<a/>",
        "<a/>text",
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        "<a><!-- open",
        "<a x=\"1",
        "<1a/>",
        "<a><![CDATA[never closed</a>",
    };
    for (const char *xml : bad)
        EXPECT_THROW(tokensOf(QByteArray(xml)), base::DecodeError) << xml;
}

TEST(XmlScan, ElementTextAndSkipping)
{
    const QByteArray bytes("<si><t>ab</t><rPh><t>skip</t></rPh><r><t xml:space=\"preserve\"> c&amp;d</t></r><t/></si>");
    core::XmlScan xml(bytes, QStringLiteral("s.xml"));
    // The helpers act on the current element, so the scan must first stand on a start tag.
    ASSERT_TRUE(xml.next() == core::XmlScan::Token::Start && xml.name() == "si");
    std::string text;
    int starts = 0;
    for (auto t = xml.next(); !(t == core::XmlScan::Token::End && xml.name() == "si"); t = xml.next()) {
        if (t != core::XmlScan::Token::Start)
            continue;
        // Counts the starts this loop sees. The t inside rPh is not among them, because
        // skipElement() passes it along with its parent.
        ++starts;
        if (xml.name() == "rPh")
            xml.skipElement();
        else if (xml.name() == "t")
            xml.elementText(text, 100);
    }
    // elementText() appends: "ab", then " c&d" with its leading space kept, then nothing from the
    // empty t.
    EXPECT_EQ(text, "ab c&d");
    EXPECT_EQ(starts, 5); // t, rPh, r, t, t
    EXPECT_EQ(xml.next(), core::XmlScan::Token::Done);
    xml.skipElement(); // past the end there is nothing to skip, and it returns
    EXPECT_EQ(xml.next(), core::XmlScan::Token::Done);

    const QByteArray longText = "<v>" + QByteArray(50, 'x') + "</v>";
    core::XmlScan capped(longText, QStringLiteral("v.xml"));
    capped.next();
    std::string out;
    // 50 characters against a cap of 49 throw; the text is not cut short.
    EXPECT_THROW(capped.elementText(out, 49), base::DecodeError);
}

// Lengths 0 to 19 put the byte that matters at each place within an eight-byte step, with up to
// two full steps before it. For n = 2 the first input is <a v="xx&amp;y">xx&lt;</a>, which must
// read as <a v=xx&y>[xx<]</a>.
TEST(XmlScan, StopsAtEveryOffsetOfALongRun)
{
    // Runs are skipped eight bytes at a time: a reference, a quote, a tab or a bad byte must be
    // seen at any offset of the run, and near the part's end.
    for (int n = 0; n < 20; ++n) {
        SCOPED_TRACE(n);
        const QByteArray run(n, 'x');
        const std::string x(size_t(n), 'x');
        EXPECT_EQ(tokensOf("<a v=\"" + run + "&amp;y\">" + run + "&lt;</a>"),
                  "<a v=" + x + "&y>[" + x + "<]</a>");
        // A double quote inside single quotes is plain text and must not end the value.
        EXPECT_EQ(tokensOf("<a v='" + run + "\"'/>"), "<a v=" + x + "\"></a>");
        EXPECT_EQ(tokensOf("<a v=\"" + run + "\t\"/>"), "<a v=" + x + " ></a>");
        EXPECT_THROW(tokensOf("<a v=\"" + run + "\x01\"/>"), base::DecodeError);
        EXPECT_THROW(tokensOf("<a>" + run + "\x01</a>"), base::DecodeError);
        // The part ends inside the run, with no closing quote to stop at; the next line does the
        // same within element text.
        EXPECT_THROW(tokensOf("<a v=\"" + run), base::DecodeError);
        EXPECT_THROW(tokensOf("<a><v>" + run), base::DecodeError);
    }
}

// plainChildText() is a shortcut for a first child written exactly as <v>text</v>. A reference, an
// attribute, a prefix, a space in a tag, another name or a nested element makes it return false,
// and the caller then reads on with next() as if it had not been called.
TEST(XmlScan, PlainChildTextReadsAsItsTokens)
{
    struct Case
    {
        const char *xml;
        bool taken;
        const char *text; // of the first child, taken or read token by token
    };
    const Case cases[] = {
        {"<c><v>12</v></c>", true, "12"},
        {"<c><v></v></c>", true, ""},
        {"<c><v>\xE0\xBA\x81 x</v><f/></c>", true, "\xE0\xBA\x81 x"},
        {"<c><v>a&amp;b</v></c>", false, "a&b"},
        {"<c><v a=\"1\">7</v></c>", false, "7"},
        {"<c><x:v>7</x:v></c>", false, "7"},
        {"<c><v >7</v></c>", false, "7"},
        {"<c><v>7</v ></c>", false, "7"},
        {"<c><vv>7</vv></c>", false, "7"},
        {"<c><v>7<b/></v></c>", false, "7"},
        {"<c/>", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        const QByteArray bytes(c.xml);
        core::XmlScan xml(bytes, QStringLiteral("c.xml"));
        ASSERT_EQ(xml.next(), core::XmlScan::Token::Start);
        std::string text;
        EXPECT_EQ(xml.plainChildText("v", text, 100), c.taken);
        if (c.taken) {
            EXPECT_TRUE(xml.token() == core::XmlScan::Token::End && xml.name() == "v");
        } else if (xml.next() == core::XmlScan::Token::Start) {
            xml.elementText(text, 100);
        }
        EXPECT_EQ(text, c.text);
        // what is left of <c>, checked as ever
        using Token = core::XmlScan::Token;
        // Starts from the current token, since for <c/> the call above has already reached the end
        // of c.
        for (Token t = xml.token(); t != Token::Done && !(t == Token::End && xml.name() == "c");)
            t = xml.next();
        EXPECT_EQ(xml.next(), core::XmlScan::Token::Done);
    }

    const struct
    {
        const char *xml;
        bool taken;
    } ends[] = {{"<c><v>7</v></c>", true}, {"<c><v>7</v></c >", false}, {"<c><v>7</v></cc>", false},
                {"<c><v>7</v><f/></c>", false}, {"<c><v>7</v></c", false}};
    for (const auto &e : ends) {
        SCOPED_TRACE(e.xml);
        const QByteArray bytes(e.xml);
        core::XmlScan xml(bytes, QStringLiteral("c.xml"));
        xml.next();
        std::string text;
        ASSERT_TRUE(xml.plainChildText("v", text, 100));
        // endAsWritten() takes the parent's end tag only if it follows at once and is spelled
        // </c>. False is no verdict on the part, as </c > is well formed; the scan stays on the
        // end of v, and next() goes on from there.
        EXPECT_EQ(xml.endAsWritten(), e.taken);
        if (e.taken) {
            EXPECT_TRUE(xml.token() == core::XmlScan::Token::End && xml.name() == "c");
            EXPECT_EQ(xml.next(), core::XmlScan::Token::Done);
        } else {
            EXPECT_TRUE(xml.token() == core::XmlScan::Token::End && xml.name() == "v");
        }
    }

    const QByteArray broken("<c><v>7</v></d>");
    core::XmlScan xml(broken, QStringLiteral("c.xml"));
    xml.next();
    std::string text;
    EXPECT_TRUE(xml.plainChildText("v", text, 100));
    // Taking the child by the shortcut does not skip the check of the parent's end tag.
    EXPECT_THROW(xml.next(), base::DecodeError);

    const QByteArray longText = "<c><v>" + QByteArray(50, 'x') + "</v></c>";
    core::XmlScan capped(longText, QStringLiteral("c.xml"));
    capped.next();
    std::string out;
    // The cap holds on the shortcut too: too long a text throws and is not reported as false.
    EXPECT_THROW(capped.plainChildText("v", out, 49), base::DecodeError);
}

} // namespace
