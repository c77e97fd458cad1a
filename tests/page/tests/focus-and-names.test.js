// What keyboard and assistive technology users get: the focus that a key moves shows also after a
// click, as a ring in the theme's text colour, and the overlays, the modal's field, the editor's
// correct-choice radios and the study view's choices and result line carry their names and states.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui } = require('../support/ui');
const { PARENT, TEXT } = require('../support/data');
const { addStudent, addSubject, addCard } = require('../support/seed');

// The themes' text colours, which draw the focus ring.
const RING = { light: 'rgb(30, 41, 59)', dark: 'rgb(224, 224, 224)' };

test('after a click, the control that Tab reaches shows its focus: the ring, or a drop-down\'s border', async ({ app, page }) => {
  await addStudent(app, 'Ola');
  const ui = new Ui(page);
  await ui.openAsParent(app);
  const root = page.locator('html');
  await page.locator('#add-student-btn').click();
  await ui.modal('Add Student', 'Enter student name:');
  await expect(ui.input).toBeFocused();
  await expect(root).not.toHaveClass(/keyboard-focus/);
  // From the field, and from the box's text after a click on it (which leaves the controls). A
  // button's ring stands 2px away from it, a field's lies inside its border.
  for (const [key, control, offset] of [['Tab', ui.cancelBtn, '2px'], ['Shift+Tab', ui.okBtn, '2px'], ['Tab', ui.input, '-3px']]) {
    await page.keyboard.press(key);
    await expect(control).toBeFocused();
    await expect(root).toHaveClass(/keyboard-focus/);
    await expect(control).toHaveCSS('outline-style', 'solid');
    await expect(control).toHaveCSS('outline-width', '3px');
    await expect(control).toHaveCSS('outline-color', RING.light);
    await expect(control).toHaveCSS('outline-offset', offset);
    // A press of the pointer takes the marker off again.
    await page.locator('#modal-title').click();
    await expect(root).not.toHaveClass(/keyboard-focus/);
  }
  await ui.escape();
  await ui.expectClosed();

  await page.locator('#open-dashboard-btn').click();
  await expect(page.locator('#close-dashboard-btn')).toBeFocused();
  const filter = page.locator('#dashboard-subject-filter');
  const unfocused = await filter.evaluate((e) => e.getBoundingClientRect().toJSON());
  await expect(filter).toHaveCSS('border-top-width', '1px');
  await page.keyboard.press('Tab');
  await expect(filter).toBeFocused();
  // The drop-down's border turns as thick as the ring and takes its colour; the drop-down keeps
  // its size and place, and draws no outline.
  await expect(filter).toHaveCSS('border-top-color', RING.light);
  await expect(filter).toHaveCSS('border-top-width', '3px');
  await expect(filter).toHaveCSS('outline-style', 'none');
  expect(await filter.evaluate((e) => e.getBoundingClientRect().toJSON())).toEqual(unfocused);
  await page.keyboard.press('Tab');
  await expect(page.locator('#print-dashboard-btn')).toBeFocused();
  await expect(page.locator('#print-dashboard-btn')).toHaveCSS('outline-style', 'solid');
  await expect(filter).toHaveCSS('border-top-width', '1px');
  await expect(filter).not.toHaveCSS('border-top-color', RING.light);
});

test('any key but a modifier alone marks keyboard use, so that a focus the page moves after Return shows', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  const subjectId = await addSubject(app, 'Maths', { published: true });
  await addCard(app, sid, { question: 'Pick one', choices: ['*Four', 'Five'], subjectId });
  await addCard(app, sid, { question: 'Pick again', choices: ['*Six', 'Seven'], subjectId });
  const ui = new Ui(page);
  await ui.openAsStudent(app);
  const root = page.locator('html');
  await page.locator('#start-study-btn').click();
  const first = page.locator('#study-choices-area .choice-btn').first();
  await first.click();
  await expect(root).not.toHaveClass(/keyboard-focus/);
  for (const modifier of ['Shift', 'Control', 'Alt', 'Meta']) {
    await page.keyboard.press(modifier);
    await expect(root).not.toHaveClass(/keyboard-focus/);
  }
  await page.keyboard.press('Enter');
  const next = page.locator('#next-card-btn');
  await expect(next).toBeFocused();
  await expect(root).toHaveClass(/keyboard-focus/);
  await expect(next).toHaveCSS('outline-style', 'solid');
  await expect(next).toHaveCSS('outline-color', RING.light);
  await page.keyboard.press('Enter');
  await expect(first).toBeFocused();
  await expect(first).toHaveCSS('outline-style', 'solid');

  // The dark theme's ring, after a typed letter.
  await page.evaluate(() => applyTheme('dark'));
  await page.locator('#study-question').click();
  await expect(root).not.toHaveClass(/keyboard-focus/);
  await first.focus();
  await expect(first).toHaveCSS('outline-style', 'none');
  await page.keyboard.press('a');
  await expect(root).toHaveClass(/keyboard-focus/);
  await expect(first).toHaveCSS('outline-style', 'solid');
  await expect(first).toHaveCSS('outline-color', RING.dark);
});

test('the overlays are named modal dialogs; the field of a prompt is named by its title and message', async ({ app, page }) => {
  await addStudent(app, 'Ola');
  const ui = new Ui(page);
  await app.open();
  await ui.modal(TEXT.loginTitle, TEXT.loginMessage);
  const modal = page.getByRole('dialog', { name: TEXT.loginTitle, exact: true });
  await expect(modal).toBeVisible();
  await expect(modal).toHaveAttribute('aria-modal', 'true');
  await expect(page.getByRole('textbox', { name: `${TEXT.loginTitle} ${TEXT.loginMessage}`, exact: true })).toBeFocused();
  await page.keyboard.type(PARENT.pin);
  await page.keyboard.press('Enter');
  await ui.expectParentMode();

  await page.locator('#add-subject-btn').click();
  await ui.modal('Add Subject', 'Enter subject name:');
  await expect(page.getByRole('dialog', { name: 'Add Subject', exact: true })).toBeVisible();
  await expect(page.getByRole('textbox', { name: 'Add Subject Enter subject name:', exact: true })).toBeFocused();
  await ui.escape();
  await ui.expectClosed();

  await page.locator('#open-dashboard-btn').click();
  const report = page.getByRole('dialog', { name: 'Student Progress Report', exact: true });
  await expect(report).toBeVisible();
  await expect(report).toHaveAttribute('aria-modal', 'true');
});

test('each correct-choice radio of the editor is named by its row\'s choice', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  await addCard(app, sid, { question: 'Pick one', choices: ['Four', '*Five', 'Six'] });
  const ui = new Ui(page);
  await ui.openAsParent(app);
  await page.locator('.card-item button', { hasText: 'Edit' }).click();
  await expect(page.locator('#choice-input-2')).toHaveValue('Five');
  for (const [name, value] of [['Four', '0'], ['Five', '1'], ['Six', '2']]) {
    await expect(page.getByRole('radio', { name, exact: true })).toHaveAttribute('value', value);
  }
  await expect(page.getByRole('radio', { name: 'Five', exact: true })).toBeChecked();
  // The name follows what is typed in the row.
  await page.locator('#choice-input-4').fill('Seven');
  await expect(page.getByRole('radio', { name: 'Seven', exact: true })).toHaveAttribute('value', '3');
});

test('a study choice says whether it is picked; the result line shows inside a status region that stays displayed', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  const subjectId = await addSubject(app, 'Maths', { published: true });
  await addCard(app, sid, { question: 'Pick one', choices: ['Four', '*Five'], subjectId });
  const ui = new Ui(page);
  await ui.openAsStudent(app);
  await page.locator('#start-study-btn').click();
  const four = page.getByRole('button', { name: 'Four', exact: true });
  const five = page.getByRole('button', { name: 'Five', exact: true });
  await expect(four).toBeFocused();
  await expect(four).toHaveAttribute('aria-pressed', 'false');
  await expect(five).toHaveAttribute('aria-pressed', 'false');
  for (const [picked, other] of [[four, five], [five, four]]) {
    await picked.click();
    await expect(picked).toHaveAttribute('aria-pressed', 'true');
    await expect(other).toHaveAttribute('aria-pressed', 'false');
  }
  // A screen reader announces what is added to a live region that is displayed already: the region
  // stays displayed while the card waits for its answer, and the result line shows inside it.
  const result = page.locator('#study-answer');
  const status = page.getByRole('status');
  await expect(status).toHaveCount(1);
  await expect(status).toHaveAttribute('id', 'study-result-status');
  await expect(status).not.toHaveCSS('display', 'none');
  await expect(result).toBeHidden();
  await expect(status.locator('#study-answer')).toHaveCount(1);
  await page.keyboard.press('Enter');
  await expect(result).toHaveText('Correct!');
  await expect(status).toHaveText('Correct!');
});

test('a drop-down whose options are replaced stays the same control, with its value, its handler and the focus', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  await addStudent(app, 'Pia');
  const maths = await addSubject(app, 'Maths');
  await addCard(app, sid, { question: 'Two?', answer: '2', subjectId: maths });
  const ui = new Ui(page);
  await ui.openAsParent(app);
  // The editor's subject list arrives after the editor has opened; the parent has already reached
  // the drop-down by then.
  const release = app.hold('get_subjects');
  await page.locator('#add-card-btn').click();
  const subjectSelect = page.locator('#card-subject-select');
  await subjectSelect.focus();
  await page.evaluate(() => { window.__subjectSelect = document.getElementById('card-subject-select'); });
  release();
  await expect(subjectSelect.locator('option')).toHaveText(['None', 'Maths']);
  await expect(subjectSelect).toBeFocused();
  await expect(subjectSelect).toHaveValue('');
  expect(await page.evaluate(() => window.__subjectSelect === document.getElementById('card-subject-select'))).toBe(true);

  // The student picker, refilled after a student was added, still chooses a student.
  await page.evaluate(() => { window.__picker = document.getElementById('student-select'); });
  await page.locator('#add-student-btn').click();
  await ui.modal('Add Student', 'Enter student name:');
  await expect(ui.input).toBeFocused();
  await page.keyboard.type('Quinn');
  await page.keyboard.press('Enter');
  const picker = page.locator('#student-select');
  await expect(picker.locator('option')).toHaveText(['-- Select Student --', 'Ola', 'Pia', 'Quinn']);
  await expect(picker).toHaveValue(sid);
  expect(await page.evaluate(() => window.__picker === document.getElementById('student-select'))).toBe(true);
  await picker.selectOption({ label: 'Pia' });
  await expect(page.locator('#cards-container')).toHaveText(TEXT.noCards);

  // The card filter, refilled after a subject was assigned, still filters.
  await page.locator('#student-subject-list button', { hasText: 'Assign' }).click();
  await expect(page.locator('#student-subject-list button', { hasText: 'Unassign' })).toHaveCount(1);
  await picker.selectOption({ label: 'Ola' });
  await expect(page.locator('#cards-container .card-item')).toHaveCount(1);
  await page.locator('#parent-subject-filter').selectOption({ label: 'Maths' });
  await expect.poll(() => app.callsOf('get_cards').at(-1).args.subjectId).toBe(maths);
});

test('the themed modal is described by its message, a PIN field by the PIN rule; a study card\'s question names or describes where the focus lands', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  const subjectId = await addSubject(app, 'Maths', { published: true });
  await addCard(app, sid, { question: 'Pick one', choices: ['*Four', 'Five'], subjectId });
  await addCard(app, sid, { question: 'Two and two?', answer: '4', subjectId });
  const ui = new Ui(page);
  await ui.openAsParent(app);
  const dialog = page.getByRole('dialog');

  await page.locator('#update-pin-btn').click();
  await ui.modal('Parent Settings');
  await expect(dialog).toHaveAccessibleDescription(
    'Do you want to change your PIN? (Click Cancel to change your Security Questions instead.)');
  await expect(ui.okBtn).toBeFocused();
  await page.keyboard.press('Enter');
  await ui.modal('PIN Length', 'Choose your PIN length:');
  await expect(dialog).toHaveAccessibleDescription('Choose your PIN length:');
  await page.keyboard.press('Enter');
  await ui.modal('Create PIN', 'Create a 4-digit PIN.');
  await expect(dialog).toHaveAccessibleDescription('Create a 4-digit PIN.');
  await expect(ui.input).toBeFocused();
  await expect(ui.input).toHaveAccessibleName('Create PIN Create a 4-digit PIN.');
  await expect(ui.input).toHaveAccessibleDescription(TEXT.pinNote);
  await ui.escape();
  await ui.expectClosed();

  // A prompt that asks for no PIN: the note is hidden and describes nothing.
  await page.locator('#add-student-btn').click();
  await ui.modal('Add Student', 'Enter student name:');
  await expect(ui.input).toBeFocused();
  await expect(ui.input).toHaveAccessibleDescription('');
  await expect(dialog).toHaveAccessibleDescription('Enter student name:');
  await ui.escape();
  await ui.expectClosed();

  await page.locator('#mode-toggle-btn').click();
  await ui.expectStudentMode();
  await page.locator('#start-study-btn').click();
  for (let card = 0; card < 2; card += 1) {
    const question = await page.locator('#study-question').textContent();
    if (question === 'Pick one') {
      const first = page.getByRole('button', { name: 'Four', exact: true });
      await expect(first).toBeFocused();
      await expect(first).toHaveAccessibleDescription('Pick one');
      await expect(page.getByRole('button', { name: 'Five', exact: true })).toHaveAccessibleDescription('Pick one');
      await first.press('Space');
    } else {
      const field = page.locator('#study-answer-input');
      await expect(field).toBeFocused();
      // Named by the question it answers, beyond its placeholder.
      await expect(field).toHaveAccessibleName('Two and two?');
      await expect(field).toHaveAttribute('placeholder', 'Type your answer here...');
      await page.keyboard.type('4');
    }
    await page.keyboard.press('Enter');
    await expect(page.locator('#next-card-btn')).toBeFocused();
    await expect(page.locator('#study-answer')).toHaveText('Correct!');
    await page.keyboard.press('Enter');
  }
  await expect(page.locator('#study-session-view')).toBeHidden();
});

test('the "?" icons: one beside a label takes the focus, shows its bubble and is named by its text; one inside a control describes it', async ({ app, page }) => {
  await addStudent(app, 'Ola');
  const ui = new Ui(page);
  await ui.openAsParent(app);
  const bubble = (icon) => icon.evaluate((e) => [getComputedStyle(e, '::after').opacity, getComputedStyle(e, '::before').opacity]);
  for (const [text, before] of [['Add, edit, or remove student profiles.', '#mode-toggle-btn'],
    ['Save a backup of your data, or load a previously saved backup.', '#update-pin-btn']]) {
    const icon = page.getByRole('img', { name: text, exact: true });
    await expect(icon).toHaveText('?');
    await expect(icon).toHaveAttribute('tabindex', '0');
    expect(await bubble(icon)).toEqual(['0', '0']);
    // Tab from the control before it reaches it, and its bubble shows while it has the focus.
    await page.locator(before).focus();
    if (before === '#mode-toggle-btn') await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await expect(icon).toBeFocused();
    await expect.poll(() => bubble(icon)).toEqual(['1', '1']);
    await page.keyboard.press('Tab');
    await expect(icon).not.toBeFocused();
    await expect.poll(() => bubble(icon)).toEqual(['0', '0']);
  }
  const report = page.locator('#open-dashboard-btn');
  await expect(report).toHaveAccessibleName('View Progress Report');
  await expect(report).toHaveAccessibleDescription("View a detailed report of the student's study attempts and accuracy.");
  const filter = page.locator('#parent-subject-filter');
  await expect(filter).toHaveAccessibleName(/^Filter Cards by Subject ?:$/);
  await expect(filter).toHaveAccessibleDescription('Filter the displayed cards by a specific subject.');
  // Neither icon inside a control takes the focus of its own, and each still shows its bubble under the pointer.
  for (const icon of [report.locator('.tooltip-icon'), page.locator('label[for="parent-subject-filter"] .tooltip-icon')]) {
    await expect(icon).not.toHaveAttribute('tabindex', /.*/);
    await icon.hover();
    await expect.poll(() => bubble(icon)).toEqual(['1', '1']);
  }
});

test('the header\'s controls and the report\'s close button are named in words; the student\'s subjects are a list of buttons', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  const subjectId = await addSubject(app, 'Maths', { published: true });
  await addSubject(app, 'Rivers', { published: true });
  await addCard(app, sid, { question: 'Two?', answer: '2', subjectId });
  const ui = new Ui(page);
  await ui.openAsStudent(app);
  await expect(page.locator('#student-select')).toHaveAccessibleName('Select Student');
  await expect(page.locator('#student-select')).toHaveValue(sid);
  const theme = page.locator('#theme-toggle-btn');
  for (const face of ['🌙', '☀️', '🌙']) {
    await expect(theme).toHaveText(face);
    await expect(theme).toHaveAccessibleName('Toggle Theme');
    if (face !== '🌙' || (await page.evaluate(() => localStorage.getItem('theme'))) === 'light') await theme.click();
  }
  const list = page.getByRole('list').filter({ has: page.getByRole('button', { name: 'Maths', exact: true }) });
  await expect(list).toHaveAttribute('id', 'student-subject-list');
  await expect(list.getByRole('listitem')).toHaveCount(2);
  for (const name of ['Maths', 'Rivers']) {
    await expect(list.getByRole('listitem').filter({ hasText: name }).getByRole('button', { name, exact: true }))
      .toHaveAttribute('tabindex', '0');
  }
  // The name of a subject covers its item inside the item's border: a click anywhere on it, and
  // its focus, are the item's.
  const box = await list.getByRole('listitem').first().evaluate((item) => {
    const outer = item.getBoundingClientRect();
    const inner = item.querySelector('[role="button"]').getBoundingClientRect();
    return [inner.left - outer.left, outer.right - inner.right, inner.top - outer.top, outer.bottom - inner.bottom];
  });
  expect(box).toEqual([1, 1, 1, 1]);

  await page.locator('#mode-toggle-btn').click();
  await ui.login(PARENT.pin);
  await ui.expectParentMode();
  await page.locator('#open-dashboard-btn').click();
  await expect(page.getByRole('button', { name: 'Close', exact: true })).toBeFocused();
  await expect(page.locator('#close-dashboard-btn')).toHaveText('×');
});
