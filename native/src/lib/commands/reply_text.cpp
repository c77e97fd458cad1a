#include "lib/commands/reply_text.h"

#include <string_view>

namespace lq::app {
namespace {

// A text's room: its bytes and the two quotes.
std::size_t text_size(std::string_view text) { return text.size() + 2; }

template <class Text>
std::size_t text_size(const std::optional<Text>& text) {
    return text ? text_size(*text) : 4;
}

template <class Text>
void write_text_or_null(ReplyWriter& out, const std::optional<Text>& text) {
    if (text) {
        out.string(*text);
    } else {
        out.null();
    }
}

}  // namespace

void write_reply(ReplyWriter& out, NoValue) { out.null(); }

void write_reply(ReplyWriter& out, bool value) { out.boolean(value); }

void write_reply(ReplyWriter& out, const std::string& message) { out.string(message); }

void write_reply(ReplyWriter& out, const Student& student) {
    out.raw(R"({"id":)");
    out.string(student.id);
    out.raw(R"(,"name":)");
    out.string(student.name);
    out.raw("}");
}

void write_reply(ReplyWriter& out, const db::Subject& subject) {
    out.raw(R"({"id":)");
    out.string(subject.id);
    out.raw(R"(,"name":)");
    out.string(subject.name);
    out.raw(R"(,"is_published":)");
    out.boolean(subject.is_published);
    out.raw("}");
}

void write_reply(ReplyWriter& out, const Card& card) {
    out.raw(R"({"id":)");
    out.string(card.id);
    out.raw(R"(,"question":)");
    out.string(card.question);
    out.raw(R"(,"answer":)");
    out.string(card.answer);
    out.raw(R"(,"choices":)");
    if (card.choices) {
        write_reply(out, *card.choices);
    } else {
        out.null();
    }
    out.raw(R"(,"subject_id":)");
    out.string(card.subject_id);
    out.raw(R"(,"student_id":)");
    out.string(card.student_id);
    out.raw("}");
}

void write_reply(ReplyWriter& out, const DashboardAttempt& attempt) {
    out.raw(R"({"id":)");
    out.integer(attempt.id);
    out.raw(R"(,"card_id":)");
    out.string(attempt.card_id);
    out.raw(R"(,"is_correct":)");
    out.boolean(attempt.is_correct);
    out.raw(R"(,"submitted_answer":)");
    out.string(attempt.submitted_answer);
    out.raw(R"(,"timestamp":)");
    out.string(attempt.timestamp);
    out.raw(R"(,"question":)");
    write_text_or_null(out, attempt.question);
    out.raw("}");
}

void write_reply(ReplyWriter& out, const db::SettingsSummary& summary) {
    out.raw(R"({"is_pin_set":)");
    out.boolean(summary.is_pin_set);
    out.raw(R"(,"security_question_1":)");
    write_text_or_null(out, summary.security_question_1);
    out.raw(R"(,"security_question_2":)");
    write_text_or_null(out, summary.security_question_2);
    out.raw("}");
}

std::size_t reply_size_hint(NoValue) { return 4; }

std::size_t reply_size_hint(bool) { return 5; }

std::size_t reply_size_hint(const std::string& message) { return text_size(message); }

std::size_t reply_size_hint(const Student& student) {
    return std::string_view(R"({"id":,"name":})").size() + text_size(student.id) + text_size(student.name);
}

std::size_t reply_size_hint(const db::Subject& subject) {
    return std::string_view(R"({"id":,"name":,"is_published":false})").size() + text_size(subject.id) +
           text_size(subject.name);
}

std::size_t reply_size_hint(const Card& card) {
    std::size_t size = std::string_view(R"({"id":,"question":,"answer":,"choices":,"subject_id":,"student_id":})").size() +
                       text_size(card.id) + text_size(card.question) + text_size(card.answer) +
                       text_size(card.subject_id) + text_size(card.student_id);
    if (card.choices) {
        size += 2;
        for (const std::string& choice : *card.choices) size += text_size(choice) + 1;
    } else {
        size += 4;
    }
    return size;
}

std::size_t reply_size_hint(const DashboardAttempt& attempt) {
    return std::string_view(R"({"id":-9223372036854775808,"card_id":,"is_correct":false,"submitted_answer":,"timestamp":,"question":})")
               .size() +
           text_size(attempt.card_id) + text_size(attempt.submitted_answer) + text_size(attempt.timestamp) +
           text_size(attempt.question);
}

std::size_t reply_size_hint(const db::SettingsSummary& summary) {
    return std::string_view(R"({"is_pin_set":false,"security_question_1":,"security_question_2":})").size() +
           text_size(summary.security_question_1) + text_size(summary.security_question_2);
}

}  // namespace lq::app
