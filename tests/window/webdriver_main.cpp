// The test-only build of the program: the same start-up with automation allowed, so that
// WebKitWebDriver can drive the window. Built for the window tests, never installed.
#include "lib/app/run.h"

int main() { lq::app::run_under_webdriver(); }
