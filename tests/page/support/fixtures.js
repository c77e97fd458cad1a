// The `app` fixture: the three page files served from the repository on a made-up origin, the
// shell's global object injected, invoke bridged to a real command-host on a fresh database per
// test, and dialog answers scripted by the test.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const base = require('@playwright/test');
const { CommandHost, repoRoot } = require('./command-host');
const { PARENT } = require('./data');

const ORIGIN = 'http://larkhollow.test';
const PAGE_FILES = {
  '/': ['index.html', 'text/html; charset=utf-8'],
  '/index.html': ['index.html', 'text/html; charset=utf-8'],
  '/css/styles.css': ['css/styles.css', 'text/css; charset=utf-8'],
  '/js/main.js': ['js/main.js', 'text/javascript; charset=utf-8'],
};
const bridgeScript = fs.readFileSync(path.join(__dirname, 'page-bridge.js'), 'utf8');

function copyDatabase(from, to) {
  for (const suffix of ['', '-wal', '-shm']) {
    if (fs.existsSync(from + suffix)) fs.copyFileSync(from + suffix, to + suffix);
  }
}

const test = base.test.extend({
  // 'pin': the parent PIN and both questions are already stored (copied from a template);
  // 'empty': a database that has never been used (first run).
  db: ['pin', { option: true }],

  // One database per worker with the parent lock set up, copied for every test that wants it
  // (hashing the PIN and answers is the slowest command, so it runs once per worker).
  pinTemplate: [async ({}, use) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lq-template-'));
    const file = path.join(dir, 'template.db');
    const host = new CommandHost(file);
    await host.invoke('setup_pin', { pin: PARENT.pin, q1: PARENT.q1, a1: PARENT.a1, q2: PARENT.q2, a2: PARENT.a2 });
    await host.close();
    await use(file);
    fs.rmSync(dir, { recursive: true, force: true });
  }, { scope: 'worker' }],

  app: async ({ page, db, pinTemplate }, use) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lq-test-'));
    const dbPath = path.join(dir, 'larkhollow.db');
    if (db === 'pin') copyDatabase(pinTemplate, dbPath);
    const host = new CommandHost(dbPath);

    const app = {
      page,
      host,
      dir,
      dbPath,
      calls: [],           // every command the page invoked: { cmd, args }
      dialogAnswers: [],   // scripted answers: a path, null, or { error: text }
      dialogCalls: [],     // every dialog the page opened: { kind, options }
      unscriptedDialogs: [],
      delays: {},          // command name -> ms to hold the page's call before it runs
      holds: {},           // command name -> promise the page's next call waits for before it runs
      // Holds the page's next call of `cmd` until the returned function is called.
      hold(cmd) {
        let release;
        app.holds[cmd] = new Promise((resolve) => { release = resolve; });
        return () => release();
      },
      failures: {},        // command name -> error text: the page's next call is rejected with it
      failNext(cmd, text) { app.failures[cmd] = text; },
      pageErrors: [],
      consoleLines: [],
      invoke: (cmd, args) => host.invoke(cmd, args),
      callsOf: (cmd) => app.calls.filter((c) => c.cmd === cmd),
      async open() {
        await page.goto(`${ORIGIN}/index.html`);
      },
      printCount: () => page.evaluate(() => window.__lqPrintCalls),
      file: (name) => path.join(dir, name),
    };

    page.on('pageerror', (e) => app.pageErrors.push(String(e && e.stack ? e.stack : e)));
    page.on('console', (m) => app.consoleLines.push(`${m.type()}: ${m.text()}`));

    await page.route('**/*', async (route) => {
      const url = new URL(route.request().url());
      const entry = url.origin === ORIGIN ? PAGE_FILES[url.pathname] : undefined;
      if (!entry) {
        await route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found' });
        return;
      }
      await route.fulfill({
        status: 200,
        contentType: entry[1],
        body: fs.readFileSync(path.join(repoRoot, 'src', entry[0])),
      });
    });

    await page.exposeBinding('__lqInvoke', async (_source, cmd, argsJson) => {
      app.calls.push({ cmd, args: JSON.parse(argsJson) });
      if (app.delays[cmd]) await new Promise((r) => setTimeout(r, app.delays[cmd]));
      if (cmd in app.holds) {
        const held = app.holds[cmd];
        delete app.holds[cmd];
        await held;
      }
      if (cmd in app.failures) {
        const err = app.failures[cmd];
        delete app.failures[cmd];
        return { err };
      }
      const reply = await host.sendRaw(cmd, argsJson);
      return 'err' in reply ? { err: reply.err } : { ok: reply.ok };
    });
    await page.exposeBinding('__lqDialog', async (_source, kind, optionsJson) => {
      app.dialogCalls.push({ kind, options: JSON.parse(optionsJson) });
      if (app.dialogAnswers.length === 0) {
        app.unscriptedDialogs.push(kind);
        return { err: `the test scripted no answer for this ${kind} dialog` };
      }
      const answer = app.dialogAnswers.shift();
      if (answer && typeof answer === 'object') return { err: answer.error };
      return { ok: answer };
    });
    await page.addInitScript({ content: bridgeScript });

    await use(app);

    await page.close().catch(() => {});
    const ended = await host.close();
    fs.rmSync(dir, { recursive: true, force: true });
    base.expect(app.pageErrors, 'uncaught errors in the page').toEqual([]);
    base.expect(app.unscriptedDialogs, 'dialogs the test did not expect').toEqual([]);
    base.expect(host.protocolErrors || [], 'command-host lines that were not replies').toEqual([]);
    base.expect(ended.code, `command-host exit status (stderr: ${host.stderr})`).toBe(0);
  },
});

module.exports = { test, expect: base.expect, ORIGIN };
