// The harness itself: the page files are served, the global object has the shell's shape, and
// invoke reaches the real command layer with replies and bare error texts.
'use strict';
const { test, expect } = require('../support/fixtures');
const { settle } = require('../support/ui');

test.use({ db: 'empty' });

test('the bridge resolves replies and rejects with the bare error text', async ({ app, page }) => {
  await app.open();
  await expect(page).toHaveTitle('Drillwise');
  const result = await page.evaluate(async () => {
    const ok = await window.larkhollow.invoke('get_settings', {});
    let err;
    try {
      await window.larkhollow.invoke('no_such_command', {});
    } catch (e) {
      err = e;
    }
    return { ok, errType: typeof err, err };
  });
  expect(result.ok).toEqual({ is_pin_set: false, security_question_1: null, security_question_2: null });
  expect(result.errType).toBe('string');
  expect(result.err).toBe('Command no_such_command not found');
  expect(['function', 'object']).toContain(await page.evaluate(() => typeof window.larkhollow.dialog.open));
});

test('settle() returns only after the calls that answers set off have been answered', async ({ app, page }) => {
  await app.open();
  await expect(page).toHaveTitle('Drillwise');
  const release = app.hold('get_students');
  await page.evaluate(() => {
    window.__lqChain = window.larkhollow.invoke('get_students', {})
      .then(() => window.larkhollow.invoke('get_subjects', {}))
      .then((subjects) => { window.__lqChainDone = subjects; });
  });
  await expect.poll(() => app.callsOf('get_students').length).toBe(1);
  const settled = settle(page);
  release();
  await settled;
  expect(app.callsOf('get_subjects')).toHaveLength(1);
  expect(await page.evaluate(() => window.__lqChainDone)).toEqual([]);
});
