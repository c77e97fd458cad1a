// Built into the window's executables in sanitized builds only: UndefinedBehaviorSanitizer
// reads the known false reports from the file beside this one, whatever UBSAN_OPTIONS says
// besides (a `suppressions` given there takes the place of this one).
extern "C" const char* __ubsan_default_options() { return "suppressions=" LQ_UBSAN_SUPPRESSIONS; }
