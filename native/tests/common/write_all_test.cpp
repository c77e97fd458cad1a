#include "common/files/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace lq::files {
namespace {

// A text many times a pipe's capacity goes through in several partial writes, whole and in
// order, while the other end reads it.
TEST(WriteAll, WritesTheWholeTextThroughPartialWrites) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i) text += std::to_string(i) + ",";
    std::string received;
    std::thread reader([&] {
        char chunk[4096];
        ssize_t n;
        while ((n = read(ends[0], chunk, sizeof chunk)) > 0) received.append(chunk, static_cast<std::size_t>(n));
    });
    const int written = write_all(ends[1], text);
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(received, text);
}

TEST(WriteAll, AnswersTheErrnoOfTheWriteThatFailed) {
    const int read_only = open("/dev/null", O_RDONLY);
    ASSERT_GE(read_only, 0);
    EXPECT_EQ(write_all(read_only, "x"), EBADF);
    close(read_only);
    EXPECT_EQ(write_all(-1, ""), 0);  // nothing to write: nothing is tried
}

}  // namespace
}  // namespace lq::files
