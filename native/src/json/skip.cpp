#include "json/skip.h"

#include <vector>

#include "json/messages.h"
#include "json/scalars.h"

namespace lq::json {
namespace {

// One open bracket: an object or an array.
class OpenBrackets {
public:
    bool empty() const { return frames_.empty(); }
    void push(bool object) { frames_.push_back(object); }
    void pop() { frames_.pop_back(); }
    bool top_is_object() const { return frames_.back(); }

private:
    std::vector<bool> frames_;  // one bit per level
};

std::string_view eof_inside(bool object) { return object ? msg::kEofObject : msg::kEofList; }

// With the cursor at the opening quote of a key: the key (not decoded) and its colon.
Status skip_key_and_colon(Cursor& cursor) {
    cursor.advance();
    if (auto key = scan_string(cursor, nullptr); !key) return key;
    cursor.skip_white();
    if (cursor.at_end()) return fail(cursor.error_here(msg::kEofObject));
    if (cursor.peek() != ':') return fail(cursor.error_past_peek(msg::kExpectedColon));
    cursor.advance();
    return {};
}

// Right after an opening brace or bracket: true when the container closed at once (and is
// consumed), false when a member or element follows (an object's key and colon already read).
Expected<bool, Error> open_container(Cursor& cursor, bool object) {
    cursor.skip_white();
    if (cursor.at_end()) return fail(cursor.error_here(eof_inside(object)));
    const char c = cursor.peek();
    if (c == (object ? '}' : ']')) {
        cursor.advance();
        return true;
    }
    if (object) {
        if (c != '"') return fail(cursor.error_past_peek(msg::kKeyMustBeString));
        if (auto key = skip_key_and_colon(cursor); !key) return fail(std::move(key).error());
    }
    return false;
}

}  // namespace

Status skip_value(Cursor& cursor) {
    OpenBrackets open;
    while (true) {
        // A value must begin here.
        cursor.skip_white();
        if (cursor.at_end()) return fail(cursor.error_here(msg::kEofValue));
        const char c = cursor.peek();
        bool value_done = true;
        switch (c) {
            case 'n': cursor.advance(); if (auto w = expect_word_rest(cursor, "ull"); !w) return w; break;
            case 't': cursor.advance(); if (auto w = expect_word_rest(cursor, "rue"); !w) return w; break;
            case 'f': cursor.advance(); if (auto w = expect_word_rest(cursor, "alse"); !w) return w; break;
            case '"': cursor.advance(); if (auto s = scan_string(cursor, nullptr); !s) return s; break;
            case '[':
            case '{': {
                const bool object = c == '{';
                cursor.advance();
                auto closed = open_container(cursor, object);
                if (!closed) return fail(std::move(closed).error());
                if (!*closed) {
                    open.push(object);
                    value_done = false;
                }
                break;
            }
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    if (auto n = skip_number(cursor); !n) return n;
                    break;
                }
                return fail(cursor.error_past_peek(msg::kExpectedValue));
        }
        if (!value_done) continue;

        // A value has ended: close what it ends, until a comma asks for the next value.
        while (true) {
            if (open.empty()) return {};
            const bool object = open.top_is_object();
            cursor.skip_white();
            if (cursor.at_end()) return fail(cursor.error_here(eof_inside(object)));
            const char next = cursor.peek();
            if (next == (object ? '}' : ']')) {
                cursor.advance();
                open.pop();
                continue;
            }
            if (next != ',') {
                return fail(cursor.error_past_peek(object ? msg::kExpectedObjectCommaOrEnd
                                                          : msg::kExpectedListCommaOrEnd));
            }
            cursor.advance();
            cursor.skip_white();
            // After a comma a value (or a key) must begin.
            if (cursor.at_end()) return fail(cursor.error_here(msg::kEofValue));
            if (cursor.peek() == (object ? '}' : ']')) return fail(cursor.error_past_peek(msg::kTrailingComma));
            if (object) {
                if (cursor.peek() != '"') return fail(cursor.error_past_peek(msg::kKeyMustBeString));
                if (auto key = skip_key_and_colon(cursor); !key) return key;
            }
            break;
        }
    }
}

}  // namespace lq::json
