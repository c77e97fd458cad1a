/*
 * Writes null, a flag or a text as the reply. The size hints are 4 for null, 5 for false, and a
 * text's length plus its two quotes.
 */
#include "lib/commands/reply_text.h"

namespace lq::app {

void write_reply(ReplyWriter& out, NoValue) { out.null(); }

void write_reply(ReplyWriter& out, bool value) { out.boolean(value); }

void write_reply(ReplyWriter& out, const std::string& message) { out.string(message); }

std::size_t reply_size_hint(NoValue) { return 4; }

std::size_t reply_size_hint(bool) { return 5; }

std::size_t reply_size_hint(const std::string& message) { return message.size() + 2; }

}  // namespace lq::app
