#include "cleo/cleo_version.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CleoVersion, OnlyFiveIsAccepted) {
    struct Case {
        uint32_t version;
        bool accepted;
    };
    const Case cases[] = {
        {0x04FFFFFF, false}, {0x05000000, true},  {0x05010203, true},
        {0x05FFFFFF, true},  {0x06000000, false}, {0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        int calls = 0;
        EXPECT_EQ(CleoVersionAccepted([&] {
                      ++calls;
                      return c.version;
                  }),
                  c.accepted);
        EXPECT_EQ(calls, c.version < 0x05000000 ? 1 : 2);
    }
}

TEST(CleoVersion, EachBoundReadsItsOwnAnswer) {
    // The library is asked twice; a version that changes between the two
    // questions is judged by each answer in turn.
    std::vector<uint32_t> answers = {0x05000000, 0x06000001};
    size_t next = 0;
    EXPECT_FALSE(CleoVersionAccepted([&] { return answers[next++]; }));
    EXPECT_EQ(next, 2u);
}

}  // namespace
