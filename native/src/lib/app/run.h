// The native side's start-up: builds the shell, the manifest and the application, then hands the
// main thread to the shell's event loop. Ends only by ending the process.
#pragma once

namespace lq::app {

void run();

// The same start-up in a test-only build, with automation allowed so that WebKitWebDriver can
// drive the window. The shipped program never calls it.
void run_under_webdriver();

}  // namespace lq::app
