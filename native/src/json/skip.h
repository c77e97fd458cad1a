// Skipping the value of a key that names no field: it must be well-formed JSON of any kind and
// depth, and is otherwise not looked at. Iterative, with the open brackets kept on the heap, so no
// nesting depth can exhaust the call stack.
#pragma once

#include "json/cursor.h"

namespace lq::json {

Status skip_value(Cursor& cursor);

}  // namespace lq::json
