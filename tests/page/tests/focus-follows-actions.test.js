// Where the focus goes when an action is done from the keyboard: into the editor that opens, back
// to the list that the editor leaves, to the same subject's button once its list is drawn again,
// and on to the next row (or the list's own button) once a row has been deleted.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui, settle } = require('../support/ui');
const { addStudent, addSubject, addCard } = require('../support/seed');

// Presses a control as the keyboard does: it takes the focus, then Enter.
async function press(page, locator) {
  await locator.focus();
  await page.keyboard.press('Enter');
}

const cardRow = (page, question) => page.locator('#cards-container .card-item', { hasText: `Q: ${question}` });
const managerRow = (page, name) => page.locator('#parent-subject-list li', { has: page.getByText(name, { exact: true }) });
const sidebarRow = (page, name) => page.locator('#student-subject-list li', { has: page.getByText(name, { exact: true }) });

test('the editor takes the focus on its first control; Save and Cancel give it to the card\'s Edit or "Add New Card"', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  await addCard(app, sid, { question: 'First', answer: 'One' });
  await addCard(app, sid, { question: 'Second', answer: 'Two' });
  const ui = new Ui(page);
  await ui.openAsParent(app);
  const subjectSelect = page.locator('#card-subject-select');

  await press(page, page.locator('#add-card-btn'));
  await expect(subjectSelect).toBeFocused();
  await page.locator('#card-question-input').fill('Third');
  await page.locator('#card-answer-input').fill('Three');
  await press(page, page.locator('#save-card-btn'));
  await expect(cardRow(page, 'Third')).toHaveCount(1);
  // A new card: "Add New Card", to add the next one.
  await expect(page.locator('#add-card-btn')).toBeFocused();

  for (const [question, finish] of [['Second', '#save-card-btn'], ['First', '#cancel-edit-btn'], ['Third', '#save-card-btn']]) {
    await press(page, cardRow(page, question).locator('[data-action="edit"]'));
    await expect(page.locator('#card-editor-title')).toHaveText('Edit Card');
    await expect(subjectSelect).toBeFocused();
    await press(page, page.locator(finish));
    await expect(page.locator('#card-editor-view')).toBeHidden();
    await expect(cardRow(page, question).locator('[data-action="edit"]')).toBeFocused();
  }
  expect(app.callsOf('update_card')).toHaveLength(2);
});

test('a saved card that the list no longer shows gives the focus to "Add New Card"', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  const maths = await addSubject(app, 'Maths');
  await addSubject(app, 'Art');
  await addCard(app, sid, { question: 'Sum', answer: 'Four', subjectId: maths });
  const ui = new Ui(page);
  await ui.openAsParent(app);
  await page.locator('#parent-subject-filter').selectOption({ label: 'Maths' });
  await expect(cardRow(page, 'Sum')).toHaveCount(1);
  await press(page, cardRow(page, 'Sum').locator('[data-action="edit"]'));
  await expect(page.locator('#card-subject-select option', { hasText: 'Art' })).toHaveCount(1);
  await page.locator('#card-subject-select').selectOption({ label: 'Art' });
  await press(page, page.locator('#save-card-btn'));
  await expect(page.locator('#cards-container .card-item')).toHaveCount(0);
  await expect(page.locator('#add-card-btn')).toBeFocused();
});

test('Assign, Unassign and the subject manager\'s Edit keep the focus on the same subject\'s button', async ({ app, page }) => {
  await addStudent(app, 'Ola');
  for (const name of ['Art', 'Maths', 'Zoology']) await addSubject(app, name);
  const ui = new Ui(page);
  await ui.openAsParent(app);
  const toggle = sidebarRow(page, 'Maths').locator('[data-action="toggle-publish"]');
  for (const [before, after] of [['Assign', 'Unassign'], ['Unassign', 'Assign']]) {
    await expect(toggle).toHaveText(before);
    await press(page, toggle);
    await expect(toggle).toHaveText(after);
    await expect(toggle).toBeFocused();
  }
  await press(page, managerRow(page, 'Maths').locator('[data-action="edit"]'));
  await ui.prompt('Edit Subject', 'Update subject name:', 'Algebra', { defaultValue: 'Maths' });
  // Renamed, the subject now stands first; its Edit keeps the focus.
  await expect(page.locator('#parent-subject-list li span').first()).toHaveText('Algebra');
  await expect(managerRow(page, 'Algebra').locator('[data-action="edit"]')).toBeFocused();
});

test('after a deletion the next row\'s button takes the focus, the last row\'s after the last, the list\'s own button after the only one', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  await addStudent(app, 'Pia');
  for (const name of ['Art', 'Maths', 'Zoology']) await addSubject(app, name);
  for (const question of ['First', 'Second', 'Third']) await addCard(app, sid, { question, answer: 'x' });
  const ui = new Ui(page);
  await ui.openAsParent(app);

  // Subjects: Maths (the next row is Zoology), Zoology (the last: Art), Art (the only one).
  for (const [name, next] of [['Maths', 'Zoology'], ['Zoology', 'Art'], ['Art', null]]) {
    await press(page, managerRow(page, name).locator('[data-action="delete"]'));
    await ui.confirm('Delete Subject', 'Are you sure you want to delete this subject? Cards will remain but be unassigned.', 'enter');
    await expect(managerRow(page, name)).toHaveCount(0);
    await expect(next ? managerRow(page, next).locator('[data-action="delete"]') : page.locator('#add-subject-btn')).toBeFocused();
  }

  // Cards, in the order they are listed.
  const questions = await page.locator('#cards-container .card-item .card-content')
    .evaluateAll((rows) => rows.map((row) => row.textContent.replace(/^Q: /, '').replace(/A: .*$/, '')));
  expect(questions.slice().sort()).toEqual(['First', 'Second', 'Third']);
  for (const [index, next] of [[0, 1], [2, 1], [1, null]]) {
    await press(page, cardRow(page, questions[index]).locator('[data-action="delete"]'));
    await ui.confirm('Delete Card', 'Delete this card?', 'enter');
    await expect(cardRow(page, questions[index])).toHaveCount(0);
    await expect(next === null ? page.locator('#add-card-btn') : cardRow(page, questions[next]).locator('[data-action="delete"]')).toBeFocused();
  }

  // Students: "Delete Student" acts on the one who is current next; with none left, "Add Student".
  for (const left of [1, 0]) {
    await press(page, page.locator('#delete-student-btn'));
    await ui.confirm('Delete Student', 'Are you sure you want to delete this student and all their data? This cannot be undone.', 'enter');
    await expect.poll(async () => (await app.invoke('get_students')).length).toBe(left);
    // The lists have been loaded again (the focus that stays has no change to wait for).
    await settle(page);
    await expect(page.locator(left ? '#delete-student-btn' : '#add-student-btn')).toBeFocused();
  }
  await expect(page.locator('#student-select option')).toHaveText(['No Students Available']);
});
