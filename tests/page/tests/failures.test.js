// What the page shows when a command is rejected. The rejection is injected at the bridge (the
// command never runs), so every failure path can be reached; texts are "prefix" + the error.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui, settle } = require('../support/ui');
const { PARENT, TEXT } = require('../support/data');
const { addStudent, addSubject, addCard } = require('../support/seed');

const ERR = 'disk on fire';

test.describe('at start-up and login', () => {
  test('get_settings rejected at start: console line, student mode, no prompt', async ({ app, page }) => {
    const ui = new Ui(page);
    await addStudent(app, 'Ola');
    app.failNext('get_settings', ERR);
    await app.open();
    await expect(page.locator('#mode-toggle-btn')).toHaveText('Parent Mode');
    await expect(page.locator('#student-select option', { hasText: 'Ola' })).toHaveCount(1);
    await expect.poll(() => app.consoleLines.some((l) => l.includes('Failed to get settings:') && l.includes(ERR))).toBe(true);
    await ui.expectNoModal();
  });

  test('check_parent_pin rejected: "Login error: ", no mode entered', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    app.failNext('check_parent_pin', ERR);
    await ui.login(PARENT.pin);
    await ui.alert('Error', `Login error: ${ERR}`);
    await ui.expectNoModal();
    expect(app.calls.map((c) => c.cmd)).toEqual(['get_settings', 'check_parent_pin']);
    await expect(page.locator('#student-select option')).toHaveCount(0);
    await expect(page.locator('#parent-controls')).toBeHidden();
  });

  test.describe('first run', () => {
    test.use({ db: 'empty' });
    test('setup_pin rejected: "Failed to save PIN: ", then the login prompt', async ({ app, page }) => {
      const ui = new Ui(page);
      await app.open();
      app.failNext('setup_pin', ERR);
      await ui.alert('Welcome!', undefined);
      await ui.pinLength('4');
      await ui.pinPrompt(4, '2468');
      await ui.prompt('Security Question 1', undefined, 'Q');
      await ui.prompt('Security Answer 1', undefined, 'A');
      await ui.prompt('Security Question 2', undefined, 'R');
      await ui.prompt('Security Answer 2', undefined, 'B');
      await ui.alert('Error', `Failed to save PIN: ${ERR}`);
      await ui.modal(TEXT.loginTitle, TEXT.loginMessage);
    });
  });

  test('get_settings rejected in recovery: "Recovery error: ", then the login prompt', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    app.failNext('get_settings', ERR);
    await ui.login('RESET');
    await ui.alert('Error', `Recovery error: ${ERR}`);
    await ui.modal(TEXT.loginTitle, TEXT.loginMessage);
  });

  test('update_pin rejected in recovery: "Recovery error: ", PIN unchanged', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    app.failNext('update_pin', ERR);
    await ui.login('reset');
    await ui.prompt('Recover PIN', undefined, '2');
    await ui.prompt('Security Answer', undefined, PARENT.a2);
    await ui.pinLength('4');
    await ui.pinPrompt(4, '8642');
    await ui.alert('Error', `Recovery error: ${ERR}`);
    await ui.login(PARENT.pin);
    await ui.expectParentMode();
  });
});

// Parent actions: each fails with its own prefix and leaves parent mode.
const parentCases = [
  { cmd: 'update_pin', prefix: 'Error updating PIN: ', act: async (page, ui) => {
    await page.locator('#update-pin-btn').click();
    await ui.confirm('Parent Settings', undefined);
    await ui.pinLength('4');
    await ui.pinPrompt(4, '8642');
  } },
  { cmd: 'update_security_questions', prefix: 'Error updating questions: ', act: async (page, ui) => {
    await page.locator('#update-pin-btn').click();
    await ui.confirm('Parent Settings', undefined, 'cancel');
    for (const t of ['Security Question 1', 'Security Answer 1', 'Security Question 2', 'Security Answer 2']) await ui.prompt(t, undefined, 'x');
  } },
  { cmd: 'add_student', prefix: 'Error adding student: ', act: async (page, ui) => {
    await page.locator('#add-student-btn').click();
    await ui.prompt('Add Student', undefined, 'New');
  } },
  { cmd: 'update_student', prefix: 'Error updating student: ', act: async (page, ui) => {
    await page.locator('#edit-student-btn').click();
    await ui.prompt('Edit Student', undefined, 'Other', { defaultValue: 'Ola' });
  } },
  { cmd: 'delete_student', prefix: 'Error deleting student: ', act: async (page, ui) => {
    await page.locator('#delete-student-btn').click();
    await ui.confirm('Delete Student', undefined);
  } },
  { cmd: 'add_subject', prefix: 'Error adding subject: ', act: async (page, ui) => {
    await page.locator('#add-subject-btn').click();
    await ui.prompt('Add Subject', undefined, 'New');
  } },
  { cmd: 'update_subject_name', prefix: 'Error updating subject: ', act: async (page, ui) => {
    await page.locator('#parent-subject-list li button', { hasText: 'Edit' }).click();
    await ui.prompt('Edit Subject', undefined, 'Other', { defaultValue: 'Maths' });
  } },
  { cmd: 'delete_subject', prefix: 'Error deleting subject: ', act: async (page, ui) => {
    await page.locator('#parent-subject-list li button', { hasText: 'Delete' }).click();
    await ui.confirm('Delete Subject', undefined);
  } },
  { cmd: 'delete_card', prefix: 'Error deleting card: ', act: async (page, ui) => {
    await page.locator('.card-item button', { hasText: 'Delete' }).click();
    await ui.confirm('Delete Card', undefined);
  } },
  { cmd: 'delete_all_cards', prefix: 'Error deleting cards: ', act: async (page, ui) => {
    await page.locator('#delete-all-cards-btn').click();
    await ui.confirm('Delete All', undefined);
  } },
  { cmd: 'clear_student_stats', prefix: 'Error clearing stats: ', setup: async (page) => {
    await page.locator('#open-dashboard-btn').click();
    await settle(page);
  }, act: async (page, ui) => {
    await page.locator('#clear-stats-btn').click();
    await ui.confirm('Clear Stats', undefined);
  } },
];
for (const c of parentCases) {
  test(`${c.cmd} rejected: "${c.prefix}" and the error, nothing reloaded`, async ({ app, page }) => {
    const ui = new Ui(page);
    const sid = await addStudent(app, 'Ola');
    const subjectId = await addSubject(app, 'Maths');
    await addCard(app, sid, { question: 'Q', answer: 'a', subjectId });
    await ui.openAsParent(app);
    await expect(page.locator('.card-item')).toHaveCount(1);
    if (c.setup) await c.setup(page);
    // The mode entry's loads have all been answered before the count (the picker's own loads
    // run beside the entry's, so one may still be on its way when the list shows).
    await settle(page);
    app.failNext(c.cmd, ERR);
    const before = app.calls.length;
    await c.act(page, ui);
    await ui.alert('Error', `${c.prefix}${ERR}`);
    await ui.expectNoModal();
    expect(app.calls.slice(before).map((x) => x.cmd), 'the rejected call, and nothing reloaded after it').toEqual([c.cmd]);
    await expect(page.locator('#mode-toggle-btn')).toHaveText('Exit Parent Mode');
    await expect(page.locator('#student-select')).toHaveValue(sid);
    expect(await app.invoke('get_students')).toEqual([{ id: sid, name: 'Ola' }]);
    expect(await app.invoke('get_cards', { studentId: sid, subjectId: null })).toHaveLength(1);
  });
}

test('get_study_session rejected: "Error starting study session: ", nothing changes', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Ola');
  const subjectId = await addSubject(app, 'Maths', { published: true });
  await addCard(app, sid, { question: 'Q', answer: 'a', subjectId });
  await ui.openAsStudent(app);
  app.failNext('get_study_session', ERR);
  await page.locator('#start-study-btn').click();
  await ui.alert('Error', `Error starting study session: ${ERR}`);
  await expect(page.locator('#study-session-view')).toBeHidden();
  await expect(page.locator('#cards-view')).toBeVisible();
});

test('list loaders only log: the picker and the sidebar keep what they showed', async ({ app, page }) => {
  const ui = new Ui(page);
  await addStudent(app, 'Ola');
  await addSubject(app, 'Maths');
  await ui.openAsParent(app);
  await expect(page.locator('#parent-subject-list li')).toHaveCount(1);
  app.failNext('get_students', ERR);
  app.failNext('get_subjects', ERR);
  await page.locator('#mode-toggle-btn').click();
  await ui.expectStudentMode();
  // Both loaders have met their rejection once each has logged it.
  const logged = (label) => app.consoleLines.some((l) => l.includes(label) && l.includes(ERR));
  await expect.poll(() => logged('Error loading students:')).toBe(true);
  await expect.poll(() => logged('Error loading subjects:')).toBe(true);
  await ui.expectNoModal();
  expect(await page.locator('#student-select option').allTextContents()).toEqual(['-- Select Student --', 'Ola']);
  await expect(page.locator('#parent-subject-list li')).toHaveCount(1);
});
