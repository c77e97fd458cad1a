/*
 * Lower-cases UTF-8 text through three ICU conversions in turn: UTF-8 to UTF-16, full lower-casing
 * of the UTF-16, then back to UTF-8. Each conversion goes through convert, which first asks ICU
 * for the needed length and then converts into a vector of exactly that size. Any ICU failure
 * comes back as an error message rather than a partial result.
 */
#include "common/text/unicode_lower.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <climits>
#include <vector>

namespace lq::text {
namespace {

std::string icu_error(UErrorCode status) {
    return std::string("Unicode conversion failed: ") + u_errorName(status);
}

// Runs an ICU "preflight, then fill" conversion into a vector of the right size.
template <class Char, class Convert>
Expected<std::vector<Char>, std::string> convert(Convert&& run) {
    UErrorCode status = U_ZERO_ERROR;
    // A null buffer with capacity 0 makes ICU only measure, reporting U_BUFFER_OVERFLOW_ERROR,
    // which is expected here and so not treated as a failure.
    int32_t length = run(static_cast<Char*>(nullptr), 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return unexpected(icu_error(status));
    }
    // The extra element leaves room for the terminating zero that ICU writes when it fits; the
    // resize below drops it again.
    std::vector<Char> out(static_cast<std::size_t>(length) + 1);
    status = U_ZERO_ERROR;
    length = run(out.data(), static_cast<int32_t>(out.size()), &status);
    if (U_FAILURE(status)) return unexpected(icu_error(status));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

}  // namespace

Expected<std::string, std::string> to_lower_full(std::string_view text) {
    if (text.empty()) return std::string();
    // The limit keeps the byte count inside the int32_t lengths that ICU takes.
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 2)) {
        return unexpected(std::string("Text too long to convert"));
    }
    const auto length = static_cast<int32_t>(text.size());

    auto utf16 = convert<UChar>([&](UChar* out, int32_t capacity, UErrorCode* status) {
        int32_t written = 0;
        u_strFromUTF8WithSub(out, capacity, &written, text.data(), length, 0xFFFD, nullptr,
                             status);
        return written;
    });
    if (!utf16) return unexpected(std::move(utf16).error());

    auto lower = convert<UChar>([&](UChar* out, int32_t capacity, UErrorCode* status) {
        // The empty locale string asks for the root locale's case rules.
        return u_strToLower(out, capacity, utf16->data(), static_cast<int32_t>(utf16->size()),
                            "", status);
    });
    if (!lower) return unexpected(std::move(lower).error());

    auto utf8 = convert<char>([&](char* out, int32_t capacity, UErrorCode* status) {
        int32_t written = 0;
        u_strToUTF8(out, capacity, &written, lower->data(), static_cast<int32_t>(lower->size()),
                    status);
        return written;
    });
    if (!utf8) return unexpected(std::move(utf8).error());
    return std::string(utf8->begin(), utf8->end());
}

}  // namespace lq::text
