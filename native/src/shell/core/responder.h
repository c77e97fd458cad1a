// The answer channel of one invocation.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "json/writer.h"
#include "shell/core/payload.h"

namespace lq::shell {

// Answers an invocation exactly once: resolve with a JSON value or with the reply's JSON text,
// or reject with an error text. Later answers are ignored.
class Responder {
public:
    // ok == true: `value` is the reply; ok == false: `value` is the error (a JSON string).
    using Sink = std::function<void(bool ok, Json value)>;
    // A reply given as its compact JSON text (valid UTF-8), to be sent on as it is.
    using TextSink = std::function<void(std::string json_text)>;

    // Without a text sink, a reply given as text reaches `sink` as the value the text holds.
    // `invalid_utf8` is what the receiver does with a reply holding a text that is not valid
    // UTF-8: have its bad bytes replaced, or have the reply refused (the default).
    explicit Responder(Sink sink, TextSink text_sink = nullptr,
                       json::InvalidUtf8 invalid_utf8 = json::InvalidUtf8::refuse)
        : sink_(std::move(sink)), text_sink_(std::move(text_sink)), invalid_utf8_(invalid_utf8) {}
    // A moved-from responder is left empty and answered, so that nothing it is asked later
    // reaches the sinks (which the moved-to responder now holds alone).
    Responder(Responder&& other) noexcept
        : sink_(std::exchange(other.sink_, nullptr)),
          text_sink_(std::exchange(other.text_sink_, nullptr)),
          invalid_utf8_(other.invalid_utf8_),
          answered_(std::exchange(other.answered_, true)) {}
    Responder& operator=(Responder&& other) noexcept {
        if (this != &other) {
            sink_ = std::exchange(other.sink_, nullptr);
            text_sink_ = std::exchange(other.text_sink_, nullptr);
            invalid_utf8_ = other.invalid_utf8_;
            answered_ = std::exchange(other.answered_, true);
        }
        return *this;
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    void resolve(Json value) { answer(true, std::move(value)); }
    void resolve_text(std::string json_text) {
        if (answered_) return;
        if (!text_sink_) {
            answer(true, Json::parse(json_text));
            return;
        }
        answered_ = true;
        text_sink_(std::move(json_text));
    }
    void reject(std::string text) { answer(false, Json(std::move(text))); }
    bool answered() const { return answered_; }
    json::InvalidUtf8 invalid_utf8() const { return invalid_utf8_; }

private:
    void answer(bool ok, Json value) {
        if (answered_) return;
        answered_ = true;
        if (sink_) sink_(ok, std::move(value));
    }
    Sink sink_;
    TextSink text_sink_;
    json::InvalidUtf8 invalid_utf8_;
    bool answered_ = false;
};

}  // namespace lq::shell
