#include "foundation/XString.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(XStringValue, BuildsAppendsAndCompares) {
    XString s(u"abc");
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s.c_str()[3], u'\0');
    s += u"de";
    s += u'f';
    s.Append(XString(u"gh", 1));
    EXPECT_EQ(s, u"abcdefg");
    EXPECT_EQ(u"x" + s + u'!', XString(u"xabcdefg!"));
    EXPECT_EQ(s.Substr(2, 3), u"cde");
    EXPECT_EQ(s.Substr(7), u"");
    EXPECT_THROW(s.Substr(8), std::out_of_range);
    EXPECT_THROW(s.at(7), std::out_of_range);
    EXPECT_EQ(s.Find(u'd'), 3u);
    EXPECT_EQ(s.Find(XString(u"ef")), 4u);
    EXPECT_EQ(s.Find(u'z'), XString::npos);
    EXPECT_EQ(s.RFind(u'z'), XString::npos);
    EXPECT_LT(XString(u"ab"), XString(u"b"));
    EXPECT_LT(XString(u"ab").Compare(XString(u"b")), 0);
    EXPECT_THROW(s.Compare(8, 1, s), std::out_of_range);
    s.Resize(2);
    EXPECT_EQ(s, u"ab");
    s.Clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.c_str()[0], u'\0');
}
