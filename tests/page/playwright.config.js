// Page tests: Debian's Chromium (never a downloaded browser), the page files served from the
// repository, the command layer from build/native/command-host.
'use strict';
const os = require('node:os');
const { defineConfig } = require('@playwright/test');

const cores = os.cpus().length || 1;
const workers = Number(process.env.PAGE_WORKERS) || Math.max(1, Math.min(4, cores));

module.exports = defineConfig({
  testDir: './tests',
  testMatch: '**/*.test.js',
  fullyParallel: true,
  workers,
  retries: 0,
  // Deadlines, not pauses: a passing test never waits for them, and a fresh, busy machine may
  // need several times the usual time for a step.
  timeout: 180000,
  expect: { timeout: 30000 },
  forbidOnly: !!process.env.CI,
  reporter: [['list'], ['./support/summary-reporter.js']],
  outputDir: process.env.PAGE_OUTPUT_DIR || 'test-results',
  use: {
    browserName: 'chromium',
    headless: true,
    locale: 'en-US',
    timezoneId: 'UTC',
    viewport: { width: 1280, height: 800 },
    screenshot: 'only-on-failure',
    launchOptions: {
      executablePath: process.env.CHROMIUM_PATH || '/usr/bin/chromium',
      args: [
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--host-resolver-rules=MAP * ~NOTFOUND',
      ],
    },
  },
});
