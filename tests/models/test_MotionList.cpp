// The motion list: which motions an object loads and which plays each numbered action.

#include "models/MotionList.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gLogged;

void Record(const char* text) {
    gLogged.emplace_back(text);
}

MotionList ListOf(const std::string& text) {
    std::istringstream in(text);
    MotionList list;
    list.Read(in);
    return list;
}

const char* const kList = "crawler,Models\\Crawler,4,crawler_idle,0,0\n"
                          "crawler,Models\\Crawler,2,crawler_bite,6,11\r\n"
                          "crawler,Models\\Crawler,4,crawler_idle2,0,0\n"
                          "crawler,Models\\Crawler,9,,0,0\n"
                          "Strider,Models\\Strider,4,strider_idle,0,0\n"
                          "floater,Models\\Floater,x,floater_idle,y,3\n"
                          "broken line without fields\n"
                          "floater,Models\\Floater,8,floater_die,0,0";

} // namespace

TEST(MotionList, LooksUpMotionsByLowerCasedNameAndActionNumber) {
    const MotionList list = ListOf(kList);
    struct Case {
        const char* name;
        int id;
        bool found;
        const char* motion;
        int trigger1, trigger2;
    } cases[] = {
        {"crawler", 4, true, "crawler_idle", 0, 0},  // the first of two lines with id 4
        {"CRAWLER", 2, true, "crawler_bite", 6, 11}, // the name is lower-cased; \r dropped
        {"crawler", 9, true, "", 0, 0},              // an empty motion field
        {"crawler", 3, false, "", 0, 0},             // unknown id
        {"strider", 4, false, "", 0, 0},             // the line is written in another case
        {"floater", 0, true, "floater_idle", 0, 3},  // text that is not a number reads as 0
        {"floater", 8, false, "", 0, 0},             // the last line has no line end
        {"nobody", 4, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        std::string motion = "unchanged";
        int t1 = -1, t2 = -1;
        EXPECT_EQ(list.GetMotion(c.name, c.id, motion, t1, t2), c.found) << c.name << c.id;
        if (c.found) {
            EXPECT_EQ(motion, c.motion) << c.name << c.id;
            EXPECT_EQ(t1, c.trigger1);
            EXPECT_EQ(t2, c.trigger2);
        }
        std::string name;
        EXPECT_EQ(list.GetMotionName(c.name, c.id, name), c.found);
    }
    ASSERT_TRUE(list.Find("crawler"));
    EXPECT_EQ(list.Find("crawler")->size(), 4u); // in file order
    EXPECT_EQ((*list.Find("crawler"))[2].motion, "crawler_idle2");
    EXPECT_TRUE(list.Find("Strider"));
}

TEST(MotionList, RefusesLongFieldsAndAMissingFileLeavesItEmpty) {
    const MotionList list =
        ListOf("crawler,Models," + std::string(300, 'x') + ",walk,0,0\ncrawler,M,5,walk,0,0\n");
    std::string motion;
    EXPECT_TRUE(list.GetMotionName("crawler", 5, motion));
    EXPECT_EQ(list.Find("crawler")->size(), 1u);
    MotionList missing;
    EXPECT_FALSE(missing.Read("no/such/motions.dat"));
    EXPECT_TRUE(missing.IsEmpty());
}

// Each dropped line is its own whole record in the log, out at once, not held until the next.
TEST(MotionList, EachDroppedLineIsLoggedAtOnce) {
    gLogged.clear();
    platform::SetDebugOutputSink(Record);
    ListOf("crawler,Models\\Crawler,4,crawler_idle,0,0\nfirst broken\nsecond broken\n");
    platform::SetDebugOutputSink(nullptr);
    const std::vector<std::string> expected = {"motion list line dropped: first broken\n",
                                               "motion list line dropped: second broken\n"};
    EXPECT_EQ(gLogged, expected);
}
