// Prints "page: N passed, N failed" (", N skipped" when any were skipped) alone on a line at the
// end of the run, whatever the outcome: the summary line that scripts/suites/summary.sh writes
// for the shell scripts and that scripts/test.sh reads.
'use strict';

class SummaryReporter {
  constructor() {
    this.errors = 0;
  }

  onBegin(_config, suite) {
    this.suite = suite;
  }

  onError() {
    this.errors += 1;
  }

  onEnd(result) {
    let passed = 0;
    let failed = 0;
    let skipped = 0;
    for (const t of this.suite ? this.suite.allTests() : []) {
      const outcome = t.outcome();
      if (outcome === 'expected' || outcome === 'flaky') passed += 1;
      else if (outcome === 'skipped') skipped += 1;
      else failed += 1;
    }
    // A run that broke outside the tests (a bad config, a failing worker fixture) still fails.
    if (failed === 0 && (this.errors > 0 || (result.status !== 'passed' && result.status !== 'interrupted'))) {
      failed = Math.max(1, this.errors);
    }
    if (result.status === 'interrupted' && failed === 0) failed = 1;
    let line = `page: ${passed} passed, ${failed} failed`;
    if (skipped) line += `, ${skipped} skipped`;
    process.stdout.write(`\n${line}\n`);
  }

  printsToStdio() {
    return false;
  }
}

module.exports = SummaryReporter;
