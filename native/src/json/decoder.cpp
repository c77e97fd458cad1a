/*
 * Reads JSON straight into records through one Cursor. read_record, read_sequence, read_text and
 * read_i64 each skip white space, check the first byte, then read the value or build an error
 * through mismatch. FieldShape readers receive this Decoder, so nested values are read through the
 * same cursor. depth_ counts open records and sequences: enter refuses one more past
 * nesting_limit_, and leave undoes it. A record may be an object (any key order, unknown keys
 * skipped) or an array of all fields in declared order. finish refuses anything but white space
 * after the value.
 */
#include "json/decoder.h"

#include <cstdint>
#include <limits>

#include "json/messages.h"
#include "json/scalars.h"
#include "json/skip.h"
#include "json/value_description.h"

namespace lq::json {

Decoder::Decoder(std::string_view text, std::size_t nesting_limit) : cursor_(text), nesting_limit_(nesting_limit) {}

// bracket_pos + 1 places the error just past the opening bracket. Example: with a limit of 2, a
// third nested '[' fails while depth_ is 2. depth_ is not raised then, so callers return without
// calling leave.
Status Decoder::enter(std::size_t bracket_pos) {
    if (depth_ >= nesting_limit_) return fail(cursor_.error_at(msg::kRecursionLimit, bracket_pos + 1));
    ++depth_;
    return {};
}

// Reads the offending scalar whole, so the message can describe it and the position lands after
// it: 42 where a string is wanted is reported past the 2. Arrays and objects are only named, and
// reported at their bracket. A malformed scalar yields its own error instead.
Error Decoder::mismatch(std::string_view expected) {
    const char c = cursor_.at_end() ? '\0' : cursor_.peek();
    std::string found;
    switch (c) {
        case 'n':
        case 't':
        case 'f': {
            cursor_.advance();
            const std::string_view rest = c == 'n' ? "ull" : c == 't' ? "rue" : "alse";
            if (auto word = expect_word_rest(cursor_, rest); !word) return std::move(word).error();
            found = c == 'n' ? "null" : describe_boolean(c == 't');
            break;
        }
        case '"': {
            cursor_.advance();
            std::string content;
            if (auto s = scan_string(cursor_, &content); !s) return std::move(s).error();
            found = describe_string(content);
            break;
        }
        case '[': return cursor_.error_here(invalid_type_message("sequence", expected));
        case '{': return cursor_.error_here(invalid_type_message("map", expected));
        default: {
            // A byte that cannot begin a value, or the end of the text (c is '\0'), gives the
            // expected-value error.
            if (c != '-' && (c < '0' || c > '9')) return cursor_.error_past_peek(msg::kExpectedValue);
            auto number = read_number(cursor_);
            if (!number) return std::move(number).error();
            found = describe_number(*number);
        }
    }
    return cursor_.error_here(invalid_type_message(found, expected));
}

// Consumes null and answers true. Any other value is left unread for the caller, answering false.
// A word starting with 'n' that is not null is an error.
Expected<bool, Error> Decoder::take_null() {
    cursor_.skip_white();
    if (cursor_.at_end() || cursor_.peek() != 'n') return false;
    cursor_.advance();
    if (auto word = expect_word_rest(cursor_, "ull"); !word) return fail(std::move(word).error());
    return true;
}

Status Decoder::read_text(std::string& out) {
    cursor_.skip_white();
    if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofValue));
    if (cursor_.peek() != '"') return fail(mismatch("a string"));
    cursor_.advance();
    // A string with no escapes is copied once from the text. Otherwise scan_string decodes it with
    // its escapes into `out`, which is cleared first.
    if (auto plain = take_plain_string(cursor_)) {
        out.assign(*plain);
        return {};
    }
    out.clear();
    return scan_string(cursor_, &out);
}

Status Decoder::read_i64(std::int64_t& out) {
    cursor_.skip_white();
    if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofValue));
    const char c = cursor_.peek();
    if (c != '-' && (c < '0' || c > '9')) return fail(mismatch("i64"));
    auto number = read_number(cursor_);
    if (!number) return fail(std::move(number).error());
    switch (number->kind) {
        case Number::Kind::unsigned_integer:
            // Example: 9223372036854775808 is an unsigned integer one above INT64_MAX and fails as
            // an invalid value. -9223372036854775808 arrives as a negative integer and fits. A
            // floating number fails as an invalid type rather than being truncated.
            if (number->unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return fail(cursor_.error_here(invalid_value_message(describe_number(*number), "i64")));
            }
            out = static_cast<std::int64_t>(number->unsigned_value);
            return {};
        case Number::Kind::negative_integer: out = number->negative_value; return {};
        case Number::Kind::floating: break;
    }
    return fail(cursor_.error_here(invalid_type_message(describe_number(*number), "i64")));
}

Status Decoder::read_record(const RecordShape& shape, void* record) {
    cursor_.skip_white();
    if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofValue));
    const char c = cursor_.peek();
    // Either bracket may open a record. Anything else is a mismatch named after the shape.
    if (c != '{' && c != '[') return fail(mismatch(shape.name));
    if (auto entered = enter(cursor_.pos()); !entered) return entered;
    cursor_.advance();
    Status result = c == '{' ? read_object_form(shape, record) : read_array_form(shape, record);
    // leave runs whichever way the form ended, so depth_ stays balanced on errors.
    leave();
    return result;
}

Status Decoder::read_object_form(const RecordShape& shape, void* record) {
    // Bit i set means field i has been read. The bits drive both the duplicate check and the
    // missing-field check after the brace.
    std::uint64_t seen = 0;  // one bit per field; records have far fewer than 64 fields
    // The index just after the last known field read, tried first for the next key.
    std::size_t expected = 0;
    bool first = true;
    while (true) {
        cursor_.skip_white();
        if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofObject));
        char c = cursor_.peek();
        if (c == '}') break;
        if (!first) {
            if (c != ',') return fail(cursor_.error_past_peek(msg::kExpectedObjectCommaOrEnd));
            cursor_.advance();
            cursor_.skip_white();
            // Text that ends right after a comma ends where a value must begin.
            if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofValue));
            c = cursor_.peek();
            if (c == '}') return fail(cursor_.error_past_peek(msg::kTrailingComma));
        }
        first = false;
        if (c != '"') return fail(cursor_.error_past_peek(msg::kKeyMustBeString));
        cursor_.advance();
        std::string_view key;
        // Plain keys are viewed in the text. Escaped keys are decoded into key_, which is reused
        // from key to key.
        if (auto plain = take_plain_string(cursor_)) {
            key = *plain;
        } else {
            key_.clear();
            if (auto decoded = scan_string(cursor_, &key_); !decoded) return decoded;
            key = key_;
        }

        // Fields mostly come in their declared order: the one after the last is tried first.
        std::size_t index = expected;
        // Example: with fields id, name, is_published sent in that order, each key matches
        // fields[expected] at once. Sending is_published first falls back to the search from index
        // 0.
        if (index >= shape.fields.size() || shape.fields[index].key != key) {
            index = 0;
            while (index < shape.fields.size() && shape.fields[index].key != key) ++index;
        }
        const bool known = index < shape.fields.size();
        // A known key read twice is refused. Unknown keys are not tracked, so one may repeat
        // without error.
        if (known && (seen & (std::uint64_t{1} << index))) {
            cursor_.skip_white();
            return fail(cursor_.error_here("duplicate field `" + std::string(key) + "`"));
        }
        if (known) expected = index + 1;

        cursor_.skip_white();
        if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofObject));
        if (cursor_.peek() != ':') return fail(cursor_.error_past_peek(msg::kExpectedColon));
        cursor_.advance();

        // Unknown keys are no error: their value is passed over by skip_value.
        if (known) {
            seen |= std::uint64_t{1} << index;
            if (auto value = shape.fields[index].read(*this, record); !value) return value;
        } else if (auto skipped = skip_value(cursor_); !skipped) {
            return skipped;
        }
    }
    cursor_.advance();  // the closing brace
    // Each field not seen is checked after the brace. A required one fails as missing; an optional
    // one goes to its clear hook, when it has one.
    for (std::size_t index = 0; index < shape.fields.size(); ++index) {
        const FieldShape& field = shape.fields[index];
        if (seen & (std::uint64_t{1} << index)) continue;
        if (!field.optional) return fail(cursor_.error_here("missing field `" + std::string(field.key) + "`"));
        if (field.clear != nullptr) field.clear(record);
    }
    return {};
}

// Answers true when ']' closes the list (and consumes it), false when an element follows. Only
// later elements need a comma. A ']' right after a comma is a trailing-comma error.
Expected<bool, Error> Decoder::next_element(bool first) {
    cursor_.skip_white();
    if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofList));
    if (cursor_.peek() == ']') {
        cursor_.advance();
        return true;
    }
    if (first) return false;
    if (cursor_.peek() != ',') return fail(cursor_.error_past_peek(msg::kExpectedListCommaOrEnd));
    cursor_.advance();
    cursor_.skip_white();
    if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofValue));
    if (cursor_.peek() == ']') return fail(cursor_.error_past_peek(msg::kTrailingComma));
    return false;
}

Status Decoder::read_array_form(const RecordShape& shape, void* record) {
    const std::size_t count = shape.fields.size();
    for (std::size_t index = 0; index < count; ++index) {
        auto closed = next_element(index == 0);
        if (!closed) return fail(std::move(closed).error());
        if (*closed) {
            // Example: ["s1"] for a three-field shape closes at index 1 and fails with "invalid
            // length 1, expected " plus the shape's name plus " with 3 elements".
            return fail(cursor_.error_here("invalid length " + std::to_string(index) + ", expected " +
                                           std::string(shape.name) + " with " + std::to_string(count) +
                                           " elements"));
        }
        if (auto value = shape.fields[index].read(*this, record); !value) return value;
    }
    // All fields read: the array must close here; a further element is refused.
    cursor_.skip_white();
    if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofList));
    const char c = cursor_.peek();
    if (c == ']') {
        cursor_.advance();
        return {};
    }
    // After all fields, a comma before ']' is reported as a trailing comma. A comma before
    // anything else is reported as trailing characters.
    if (c != ',') return fail(cursor_.error_past_peek(msg::kExpectedListCommaOrEnd));
    cursor_.advance();
    cursor_.skip_white();
    if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofValue));
    if (cursor_.peek() == ']') return fail(cursor_.error_past_peek(msg::kTrailingComma));
    return fail(cursor_.error_past_peek(msg::kTrailingCharacters));
}

// read_element is called once per element with `list`. Every exit after enter calls leave, so
// depth_ stays balanced.
Status Decoder::read_sequence(void* list, ElementReader read_element) {
    cursor_.skip_white();
    if (cursor_.at_end()) return fail(cursor_.error_here(msg::kEofValue));
    if (cursor_.peek() != '[') return fail(mismatch("a sequence"));
    if (auto entered = enter(cursor_.pos()); !entered) return entered;
    cursor_.advance();
    for (bool first = true;; first = false) {
        auto closed = next_element(first);
        if (!closed) {
            leave();
            return fail(std::move(closed).error());
        }
        if (*closed) break;
        if (auto element = read_element(*this, list); !element) {
            leave();
            return element;
        }
    }
    leave();
    return {};
}

// Only white space may follow the top value. The error points one past the first extra byte.
Status Decoder::finish() {
    cursor_.skip_white();
    if (!cursor_.at_end()) return fail(cursor_.error_past_peek(msg::kTrailingCharacters));
    return {};
}

}  // namespace lq::json
