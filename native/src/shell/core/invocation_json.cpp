#include "shell/core/invocation_json.h"

namespace lq::shell {

bool nests_deeper_than(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (in_string) {
            if (c == '\\') {
                ++at;  // the escaped character never ends the string
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > limit) return true;
                break;
            case ']':
            case '}':
                // A stray closing bracket is the parser's to refuse; it opens nothing.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return false;
}

Expected<Json, InvocationJsonError> parse_invocation_json(std::string_view text) {
    // Up to the parser's first fault the text is well-formed, so there this count is the
    // parser's own depth: nothing deeper than the limit is ever built.
    if (nests_deeper_than(text, json::kNestingLimit)) return unexpected(InvocationJsonError::too_deep);
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) return unexpected(InvocationJsonError::not_json);
    return value;
}

}  // namespace lq::shell
