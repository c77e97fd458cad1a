// The small helpers of the store and the shell: random hex, identifiers, local timestamps and
// Unicode lower-casing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/clock/local_time.h"
#include "common/crypto/random_hex.h"
#include "common/crypto/uuid.h"
#include "common/text/unicode_lower.h"

namespace lq {
namespace {

using clock::local_timestamp_now;
using crypto::new_uuid_v4;
using text::to_lower_full;

TEST(RandomHex, WritesEachByteAsTwoLowerCaseDigits) {
    const std::vector<std::uint8_t> bytes = {0x00, 0x0f, 0x10, 0x7a, 0xa7, 0xff};
    // Each byte is written as two digits, so 0x0f gives "0f" and not "f", and no bytes give an
    // empty text.
    EXPECT_EQ(crypto::hex_text(bytes), "000f107aa7ff");
    EXPECT_EQ(crypto::hex_text({}), "");

    const std::regex layout("[0-9a-f]{32}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string token = crypto::random_hex(16);
        ASSERT_TRUE(std::regex_match(token, layout)) << token;
        seen.insert(std::move(token));
    }
    // With 128 random bits per token, a repeat among 200 tokens is too unlikely to happen by
    // chance, so one would point at the generator.
    EXPECT_EQ(seen.size(), 200u);
    // random_hex(n) yields 2n digits: 3 bytes give 6.
    EXPECT_EQ(crypto::random_hex(3).size(), 6u);
}

TEST(Uuid, IsARandomVersion4InLowerCaseHex) {
    const std::regex layout("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    std::set<char> variants;
    for (int i = 0; i < 2000; ++i) {
        std::string id = new_uuid_v4();
        ASSERT_EQ(id.size(), 36u);
        ASSERT_TRUE(std::regex_match(id, layout)) << id;
        // Index 19 is the first digit of the fourth group, where the variant bits sit.
        variants.insert(id[19]);
        seen.insert(std::move(id));
    }
    EXPECT_EQ(seen.size(), 2000u);
    // Over 2000 ids all four variant digits should turn up; a missing one would mean more bits are
    // fixed than the two the variant needs.
    EXPECT_EQ(variants, (std::set<char>{'8', '9', 'a', 'b'}));
}

// Switches the process's time zone for one test and back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = getenv("TZ")) saved_ = old;
        // tzset after setenv makes the C library read the new zone; without it, local time could
        // stay in the old one.
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST(LocalTimestamp, IsLocalWallClockTimeToTheSecond) {
    // POSIX offsets count west as positive, so "<+14>-14" is 14 hours ahead of UTC and
    // "<-0930>9:30" is 9.5 hours behind, that is −34200 seconds.
    for (const auto& [zone, offset_seconds] :
         {std::pair{"UTC0", 0L}, std::pair{"<+14>-14", 14L * 3600}, std::pair{"<-0930>9:30", -34200L}}) {
        TimeZone tz(zone);
        time_t before = time(nullptr);
        std::string stamp = local_timestamp_now();
        time_t after = time(nullptr);
        ASSERT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")))
            << stamp;
        tm parsed{};
        ASSERT_NE(strptime(stamp.c_str(), "%Y-%m-%d %H:%M:%S", &parsed), nullptr);
        // timegm reads the stamp as if it were UTC, and subtracting the offset gives the real
        // instant: 12:00:00 in +14 becomes 22:00:00 UTC on the day before.
        time_t as_utc = timegm(&parsed) - offset_seconds;
        // The stamp is cut to the second, so it must fall between the two readings of time().
        EXPECT_GE(as_utc, before) << zone << " " << stamp;
        EXPECT_LE(as_utc, after) << zone << " " << stamp;
    }
}

TEST(UnicodeLower, UsesTheFullMappingAndKeepsEverythingElse) {
    const struct {
        const char* input;
        const char* lower;
    } cases[] = {
        {"", ""},
        {"İSTANBUL ΣΑΣ Straße", "i\xCC\x87stanbul σας straße"},
        {"  Mixed Case  ", "  mixed case  "},
        {"ÀÉÎÕÜ Ǆ", "àéîõü ǆ"},
        {"already lower 123 !?", "already lower 123 !?"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) {
        auto lower = to_lower_full(c.input);
        ASSERT_TRUE(lower) << c.input;
        EXPECT_EQ(*lower, c.lower) << c.input;
    }
    // A zero byte inside the text is kept, not taken as its end.
    EXPECT_EQ(to_lower_full(std::string("A\0B", 3)).value(), std::string("a\0b", 3));
}

}  // namespace
}  // namespace lq
