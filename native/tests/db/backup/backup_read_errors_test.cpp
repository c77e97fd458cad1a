// Every refusal of the backup reader: the full error text, message and stopping point.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "db/backup/backup_reader.h"

namespace {

// Pairs one input the backup reader must refuse with the exact text it must answer. It is a plain
// aggregate, so kCases can be a brace-initialised constant table whose text fields point at string
// literals that last for the whole program.
struct ErrorCase {
    // A label for the case, shown through SCOPED_TRACE so a failed comparison says which input it
    // came from. It plays no part in parsing.
    const char* name;
    // The raw text given to parse_backup. Literals are split into pieces such as "\xc3""\xa9" so
    // that each hex escape ends where intended. The view is built from a literal by its
    // NUL-terminated length, so no case can hold an embedded NUL byte.
    std::string_view input;
    const char* expected;
};

// The cases cover whole-document shapes, missing, duplicate and mistyped fields, number ranges,
// records written as arrays, string escapes, end of text at many points, punctuation, and members
// under unknown keys such as x. Unknown members are still checked for syntax though their values
// are not kept. At end of text the column is the length of the last line: {"students" followed by
// two spaces is 13 bytes, giving column 13. In the columns-count-bytes case the two é take four
// bytes, which puts x at column 42, not 40.
const ErrorCase kCases[] = {
    {"empty text", "", "EOF while parsing a value at line 1 column 0"},
    {"one line feed", "\n", "EOF while parsing a value at line 2 column 0"},
    {"white space only", " \t\r\n ", "EOF while parsing a value at line 2 column 1"},
    {"byte-order mark", "\xef""\xbb""\xbf""{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "expected value at line 1 column 1"},
    {"document as string", "\"backup\"", "invalid type: string \"backup\", expected struct AppBackup at line 1 column 8"},
    {"document as null", " null", "invalid type: null, expected struct AppBackup at line 1 column 5"},
    {"document as number", "-12", "invalid type: integer `-12`, expected struct AppBackup at line 1 column 3"},
    {"missing attempts", "{\"students\":[],\"subjects\":[],\"cards\":[]}", "missing field `attempts` at line 1 column 40"},
    {"missing cards and attempts", "{\"students\":[],\n\"subjects\":[] }", "missing field `cards` at line 2 column 15"},
    {"missing field in a student", "{\"students\":[{\"id\":\"a\",\"grade_range\":\"g\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "missing field `display_name` at line 1 column 41"},
    {"student element null", "{\"students\":[null],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid type: null, expected struct ExportStudent at line 1 column 17"},
    {"student element boolean", "{\"students\":[false],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid type: boolean `false`, expected struct ExportStudent at line 1 column 18"},
    {"student id a number", "{\"students\":[{\"id\":5,\"display_name\":\"a\",\"grade_range\":\"g\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid type: integer `5`, expected a string at line 1 column 20"},
    {"student id an array", "{\"students\":[{\"id\": [1],\"display_name\":\"a\",\"grade_range\":\"g\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid type: sequence, expected a string at line 1 column 20"},
    {"students an object", "{\"students\": {},\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid type: map, expected a sequence at line 1 column 13"},
    {"students a string", "{\"students\":\"x\",\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid type: string \"x\", expected a sequence at line 1 column 15"},
    {"is_published true", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":true}],\"cards\":[],\"attempts\":[]}", "invalid type: boolean `true`, expected i64 at line 1 column 73"},
    {"is_published 1.0", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":1.0}],\"cards\":[],\"attempts\":[]}", "invalid type: floating point `1.0`, expected i64 at line 1 column 72"},
    {"is_published -0", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":-0}],\"cards\":[],\"attempts\":[]}", "invalid type: floating point `-0.0`, expected i64 at line 1 column 71"},
    {"is_published 2^63", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":9223372036854775808}],\"cards\":[],\"attempts\":[]}", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 88"},
    {"is_published u64 max", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":18446744073709551615}],\"cards\":[],\"attempts\":[]}", "invalid value: integer `18446744073709551615`, expected i64 at line 1 column 89"},
    {"is_published 2^64", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":18446744073709551616}],\"cards\":[],\"attempts\":[]}", "invalid type: floating point `1.8446744073709552e19`, expected i64 at line 1 column 89"},
    {"is_published below i64 min", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":-9223372036854775809}],\"cards\":[],\"attempts\":[]}", "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 89"},
    {"is_published 1e400", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":1e400}],\"cards\":[],\"attempts\":[]}", "number out of range at line 1 column 74"},
    {"is_published -1.5E+400", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":-1.5E+400}],\"cards\":[],\"attempts\":[]}", "number out of range at line 1 column 78"},
    {"is_published 2.5e-3", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":2.5e-3}],\"cards\":[],\"attempts\":[]}", "invalid type: floating point `0.0025`, expected i64 at line 1 column 75"},
    {"is_published 1e-400", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":1e-400}],\"cards\":[],\"attempts\":[]}", "invalid type: floating point `0.0`, expected i64 at line 1 column 75"},
    {"is_published the string 1", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":\"1\"}],\"cards\":[],\"attempts\":[]}", "invalid type: string \"1\", expected i64 at line 1 column 72"},
    {"is_published null", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":null}],\"cards\":[],\"attempts\":[]}", "invalid type: null, expected i64 at line 1 column 73"},
    {"is_published an object", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":{\"a\":1}}],\"cards\":[],\"attempts\":[]}", "invalid type: map, expected i64 at line 1 column 69"},
    {"escaped string shown", "{\"students\":[],\"subjects\":[{\"id\":\"j\",\"name\":\"Reading\",\"is_published\":\"a\\\"b\\\\c\\nd\\t\\u0001\\u007f/\"}],\"cards\":[],\"attempts\":[]}", "invalid type: string \"a\\\"b\\\\c\\nd\\t\\u{1}\\u{7f}/\", expected i64 at line 1 column 96"},
    {"number out of range in a text field", "{\"students\":[{\"id\":1e999,\"display_name\":\"a\",\"grade_range\":\"g\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "number out of range at line 1 column 24"},
    {"duplicate student id", "{\"students\":[{\"id\":\"a\",\"id\" \n :\"b\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "duplicate field `id` at line 2 column 1"},
    {"duplicate subject_id after null", "{\"students\":[],\"subjects\":[],\"cards\":[{\"subject_id\":null,\"subject_id\"  :\"s\"}],\"attempts\":[]}", "duplicate field `subject_id` at line 1 column 71"},
    {"duplicate key via escape", "{\"students\":[{\"id\":\"a\",\"\\u0069d\":\"b\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "duplicate field `id` at line 1 column 32"},
    {"student array of two", "{\"students\":[[\"a\",\"b\"]],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid length 2, expected struct ExportStudent with 3 elements at line 1 column 22"},
    {"student empty array", "{\"students\":[[ ]],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid length 0, expected struct ExportStudent with 3 elements at line 1 column 16"},
    {"subject array of two", "{\"students\":[],\"subjects\":[[\"a\",\"b\" ]],\"cards\":[],\"attempts\":[]}", "invalid length 2, expected struct ExportSubject with 3 elements at line 1 column 37"},
    {"card array of ten", "{\"students\":[],\"subjects\":[],\"cards\":[[\"i\",\"t\",\"q\",\"[]\",\"[\\\"\\\"]\",\"p\",\"a\",\"U\",1,null]],\"attempts\":[]}", "invalid length 10, expected struct ExportCard with 11 elements at line 1 column 84"},
    {"attempt array of six", "{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[[1,\"s\",\"c\",\"x\",1,1]]}", "invalid length 6, expected struct ExportAttempt with 7 elements at line 1 column 71"},
    {"document array of three", "[[],[],[]]", "invalid length 3, expected struct AppBackup with 4 elements at line 1 column 10"},
    {"student array of four", "{\"students\":[[\"a\",\"b\",\"c\", \"d\"]],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "trailing characters at line 1 column 28"},
    {"student array element after no comma", "{\"students\":[[\"a\",\"b\",\"c\" \"d\"]],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "expected `,` or `]` at line 1 column 27"},
    {"student array of three and a comma", "{\"students\":[[\"a\",\"b\",\"c\",]],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "trailing comma at line 1 column 27"},
    {"optional field left out of array form", "{\"students\":[],\"subjects\":[],\"cards\":[[\"i\",\"t\",\"q\",\"[]\",\"[]\",\"p\",\"a\",\"U\",1,\"s\"]],\"attempts\":[]}", "invalid length 10, expected struct ExportCard with 11 elements at line 1 column 79"},
    {"trailing comma in students", "{\"students\":[{\"id\":\"s1\",\"display_name\":\"Learner\",\"grade_range\":\"Unassigned\"},\n],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "trailing comma at line 2 column 1"},
    {"trailing comma in document", "{\"students\":[],}", "trailing comma at line 1 column 16"},
    {"trailing characters after document", "{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[]} \n x", "trailing characters at line 2 column 2"},
    {"second document", "{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[]}{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "trailing characters at line 1 column 55"},
    {"raw tab in text", "{\"students\":[{\"id\":\"a\tb\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 22"},
    {"raw line feed in text", "{\"students\":[{\"id\":\"a\nb\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {"raw line feed in key", "{\"stu\n", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {"invalid escape", "{\"students\":[{\"id\":\"a\\x\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid escape at line 1 column 23"},
    {"invalid hex digit", "{\"students\":[{\"id\":\"\\u12G4\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "invalid escape at line 1 column 25"},
    {"lone trailing surrogate", "{\"students\":[{\"id\":\"\\uDC00\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "lone leading surrogate in hex escape at line 1 column 26"},
    {"leading surrogate then no trailing", "{\"students\":[{\"id\":\"\\uD800\\u0041\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "lone leading surrogate in hex escape at line 1 column 32"},
    {"leading surrogate then a letter", "{\"students\":[{\"id\":\"\\uD800x\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "unexpected end of hex escape at line 1 column 27"},
    {"leading surrogate then the quote", "{\"students\":[{\"id\":\"\\uD800\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "unexpected end of hex escape at line 1 column 27"},
    {"leading surrogate then another escape", "{\"students\":[{\"id\":\"\\uD800\\n\"}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "unexpected end of hex escape at line 1 column 28"},
    {"lone surrogate in an unknown key", "{\"\\uDFFF\":1}", "lone leading surrogate in hex escape at line 1 column 8"},
    {"EOF inside a string", "{\"students\":[{\"id\":\"abc", "EOF while parsing a string at line 1 column 23"},
    {"EOF inside an escape", "{\"students\":[{\"id\":\"\\u00", "EOF while parsing a string at line 1 column 24"},
    {"EOF after a leading surrogate", "{\"students\":[{\"id\":\"\\uD83D", "EOF while parsing a string at line 1 column 26"},
    {"EOF after a key", "{\"students\"  ", "EOF while parsing an object at line 1 column 13"},
    {"EOF after a colon", "{\"students\": ", "EOF while parsing a value at line 1 column 13"},
    // The text ends right after a comma: a value must begin there, wherever the comma stands.
    {"EOF after a comma between document members", "{\"students\":[],", "EOF while parsing a value at line 1 column 15"},
    {"EOF after a comma between record members", "{\"students\":[{\"id\":\"s1\",", "EOF while parsing a value at line 1 column 24"},
    {"EOF after a comma and white space", "{\"students\":[{\"id\":\"s1\", \n ", "EOF while parsing a value at line 2 column 1"},
    {"EOF after a comma between list records", "{\"students\":[{\"id\":\"s1\",\"display_name\":\"Learner\",\"grade_range\":\"Unassigned\"},", "EOF while parsing a value at line 1 column 77"},
    {"EOF after a comma in a record's array form", "{\"students\":[[\"s1\",", "EOF while parsing a value at line 1 column 19"},
    {"EOF after a comma behind a full array form", "{\"students\":[[\"s1\",\"n\",\"g\",", "EOF while parsing a value at line 1 column 27"},
    {"EOF after a comma in the document's array form", "[[],", "EOF while parsing a value at line 1 column 4"},
    {"EOF after a comma in a skipped list", "{\"x\":[1,", "EOF while parsing a value at line 1 column 8"},
    {"EOF after a comma in a skipped object", "{\"x\":{\"a\":1,", "EOF while parsing a value at line 1 column 12"},
    {"EOF after an opening brace", "{", "EOF while parsing an object at line 1 column 1"},
    {"EOF inside a list", "{\"students\":[", "EOF while parsing a list at line 1 column 13"},
    {"EOF inside a number", "{\"students\":[],\"x\":-", "EOF while parsing a value at line 1 column 20"},
    {"EOF after a decimal point", "{\"students\":[],\"x\":1.", "EOF while parsing a value at line 1 column 21"},
    {"EOF after an exponent sign", "{\"students\":[],\"x\":1e+", "EOF while parsing a value at line 1 column 22"},
    {"EOF inside null", "{\"students\":nu", "EOF while parsing a value at line 1 column 14"},
    {"EOF inside a skipped word", "{\"x\":[tr", "EOF while parsing a value at line 1 column 8"},
    {"expected colon", "{\"students\" []", "expected `:` at line 1 column 13"},
    {"expected comma or bracket", "{\"students\":[{\"id\":\"s1\",\"display_name\":\"Learner\",\"grade_range\":\"Unassigned\"} {}],\"subjects\":[],\"cards\":[],\"attempts\":[]}", "expected `,` or `]` at line 1 column 78"},
    {"expected comma or brace", "{\"students\":[] \"subjects\":[]}", "expected `,` or `}` at line 1 column 16"},
    {"expected ident", "{\"students\":tru }", "expected ident at line 1 column 16"},
    {"expected ident in optional text", "{\"students\":[],\"subjects\":[],\"cards\":[{\"subject_id\":nil}],\"attempts\":[]}", "expected ident at line 1 column 54"},
    {"expected value", "{\"students\":[],\"subjects\":]", "expected value at line 1 column 27"},
    {"expected value in a skipped array", "{\"x\":[1,}", "expected value at line 1 column 9"},
    {"key must be a string", "{5:[]}", "key must be a string at line 1 column 2"},
    {"key must be a string after a comma", "{\"students\":[], students", "key must be a string at line 1 column 17"},
    {"leading zero", "{\"students\":01}", "invalid number at line 1 column 14"},
    {"minus without digits", "{\"students\":-x}", "invalid number at line 1 column 14"},
    {"decimal point without digits", "{\"students\":[],\"subjects\":[],\"x\":1.e5}", "invalid number at line 1 column 36"},
    {"exponent without digits", "{\"x\":2E+a}", "invalid number at line 1 column 9"},
    {"skipped trailing comma in array", "{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[],\"x\":[1,2,]}", "trailing comma at line 1 column 64"},
    {"skipped trailing comma in object", "{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[],\"x\":{\"a\":1,}}", "trailing comma at line 1 column 66"},
    {"skipped missing comma", "{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[],\"x\":[1 2]}", "expected `,` or `]` at line 1 column 62"},
    {"skipped object missing comma", "{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[],\"x\":{\"a\":1 \"b\":2}}", "expected `,` or `}` at line 1 column 66"},
    {"skipped object missing colon", "{\"x\":{\"a\" 1}}", "expected `:` at line 1 column 11"},
    {"skipped object bad key", "{\"x\":{\"a\":1,2:3}}", "key must be a string at line 1 column 13"},
    {"skipped object first key bad", "{\"x\":{,}}", "key must be a string at line 1 column 7"},
    {"skipped bad escape", "{\"x\":\"\\q\"}", "invalid escape at line 1 column 8"},
    {"skipped bad hex", "{\"x\":[\"\\uZZZZ\"]}", "invalid escape at line 1 column 10"},
    {"skipped raw control", "{\"x\":\"\x01""\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
    {"skipped bad word", "{\"x\":[nulL]}", "expected ident at line 1 column 10"},
    {"skipped bad number", "{\"x\":{\"y\":[-]}}", "invalid number at line 1 column 13"},
    {"skipped EOF in nested list", "{\"x\":{\"y\":[[", "EOF while parsing a list at line 1 column 12"},
    {"skipped EOF in nested object", "{\"x\":[{\"y\":1", "EOF while parsing an object at line 1 column 12"},
    {"list element wrong kind", "{\"students\":[],\"subjects\":[],\"cards\":[],\"attempts\":[1]}", "invalid type: integer `1`, expected struct ExportAttempt at line 1 column 53"},
    {"error on a later line", "{\n  \"students\": [\n    {\"id\": \"a\", \"display_name\": 7}\n  ]\n}", "invalid type: integer `7`, expected a string at line 3 column 33"},
    {"columns count bytes", "{\"students\":[{\"id\":\"\xc3""\xa9""\xc3""\xa9""\",\"display_name\":x", "expected value at line 1 column 42"},
};

TEST(BackupReadErrors, EachRefusalHasItsExactTextAndPosition) {
    // Cases run in table order inside one test, so an ASSERT failure on one case skips all the
    // cases after it.
    for (const ErrorCase& c : kCases) {
        // Names the case in any failure reported by the checks below.
        SCOPED_TRACE(c.name);
        // Parses the whole input in one call, giving either a backup or an error. The
        // byte-order-mark case shows that such a prefix is not skipped: it is refused with
        // expected value at column 1.
        const auto result = lq::db::parse_backup(c.input);
        // error() may be read only from a failed result, so a case that parses stops the test
        // here.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().text(), c.expected);
    }
}

// Checks the same refusal as the missing-cards-and-attempts case, but through its separate fields
// instead of the joined text.
TEST(BackupReadErrors, ErrorCarriesMessageLineAndColumnApart) {
    const auto result = lq::db::parse_backup("{\"students\":[],\n\"subjects\":[] }");
    // Stops here rather than reading error() from a successful result.
    ASSERT_FALSE(result.has_value());
    // message is the bare text with no position added.
    EXPECT_EQ(result.error().message, "missing field `cards`");
    // line counts from 1 and is 2 because of the single line feed.
    EXPECT_EQ(result.error().line, 2u);
    EXPECT_EQ(result.error().column, 15u);
}

}  // namespace
