// Students in the header's picker and the shared subjects: parent management, Assign/Unassign and
// the student-mode sidebar.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui, expectText, settle } = require('../support/ui');
const { PARENT, TEXT } = require('../support/data');
const { addStudent, addSubject, addCard } = require('../support/seed');

const pickerOptions = (page) => page.locator('#student-select option').evaluateAll(
  (os) => os.map((o) => [o.value === '' ? '' : 'id', o.textContent, o.selected]));
const pickerText = (page) => page.locator('#student-select').evaluate((s) => s.options[s.selectedIndex].textContent);
const sidebarNames = (page) => page.locator('#student-subject-list li').evaluateAll(
  (lis) => lis.filter((li) => getComputedStyle(li).display !== 'none').map((li) => li.querySelector('span').textContent));

test('no students: "No Students Available", empty lists, edit and delete ask for a student', async ({ app, page }) => {
  const ui = new Ui(page);
  await addSubject(app, 'Maths');
  await ui.openAsParent(app);
  await expect.poll(() => pickerOptions(page)).toEqual([['', 'No Students Available', true]]);
  await expect(page.locator('#cards-container')).toBeEmpty();
  await expect(page.locator('#parent-subject-list li')).toHaveCount(1);
  for (const id of ['#edit-student-btn', '#delete-student-btn']) {
    await page.locator(id).click();
    await ui.alert('Error', 'Please select a student first.');
  }
  expect(app.callsOf('update_student').concat(app.callsOf('delete_student'))).toEqual([]);
});

test('adding the first student makes it current; a second one keeps the current student', async ({ app, page }) => {
  const ui = new Ui(page);
  await ui.openAsParent(app);
  await page.locator('#add-student-btn').click();
  await ui.prompt('Add Student', 'Enter student name:', 'Zoe');
  await expect.poll(() => pickerOptions(page)).toEqual([['', '-- Select Student --', false], ['id', 'Zoe', true]]);
  await expect(page.locator('#cards-container')).toHaveText(TEXT.noCards);
  await page.locator('#add-student-btn').click();
  await ui.prompt('Add Student', 'Enter student name:', 'Adam');
  await expect.poll(() => pickerOptions(page)).toEqual([['', '-- Select Student --', false], ['id', 'Adam', false], ['id', 'Zoe', true]]);
  await page.locator('#add-student-btn').click();
  await ui.prompt('Add Student', 'Enter student name:', '   ');
  await page.locator('#add-student-btn').click();
  await ui.prompt('Add Student', 'Enter student name:', '');
  await page.locator('#add-student-btn').click();
  await ui.prompt('Add Student', 'Enter student name:', null);
  await ui.expectNoModal();
  expect(app.callsOf('add_student').map((c) => c.args)).toEqual([{ name: 'Zoe' }, { name: 'Adam' }, { name: '   ' }]);
  expect((await app.invoke('get_students')).map((s) => s.name)).toEqual(['   ', 'Adam', 'Zoe']);
  await expect.poll(() => pickerText(page)).toBe('Zoe');
});

test('rename keeps the student selected under the new name', async ({ app, page }) => {
  const ui = new Ui(page);
  const amy = await addStudent(app, 'Amy');
  await addStudent(app, 'Bob');
  await ui.openAsParent(app);
  await page.locator('#student-select').selectOption({ label: 'Bob' });
  await page.locator('#edit-student-btn').click();
  await ui.prompt('Edit Student', 'Update student name:', 'Aaron', { defaultValue: 'Bob' });
  await expect.poll(() => pickerOptions(page)).toEqual([['', '-- Select Student --', false], ['id', 'Aaron', true], ['id', 'Amy', false]]);
  const renamed = app.callsOf('update_student')[0].args;
  expect(renamed.name).toBe('Aaron');
  expect(renamed.id).not.toBe(amy);
  // Unchanged text is still sent; an empty reply sends nothing.
  await page.locator('#edit-student-btn').click();
  await ui.modal('Edit Student', 'Update student name:');
  await expect(ui.input).toHaveValue('Aaron');
  await page.keyboard.press('Enter');
  await page.locator('#edit-student-btn').click();
  await ui.prompt('Edit Student', 'Update student name:', '', { defaultValue: 'Aaron' });
  await ui.expectNoModal();
  expect(app.callsOf('update_student').map((c) => c.args.name)).toEqual(['Aaron', 'Aaron']);
});

test('deleting the current student picks the first remaining one by name; the last leaves none', async ({ app, page }) => {
  const ui = new Ui(page);
  const cara = await addStudent(app, 'Cara');
  await addStudent(app, 'Bea');
  const dan = await addStudent(app, 'Dan');
  await addCard(app, cara, { question: 'Cara card', answer: 'x' });
  await addCard(app, dan, { question: 'Dan card', answer: 'y' });
  await ui.openAsParent(app);
  await expect.poll(() => pickerText(page), { message: 'the first by name is current at start' }).toBe('Bea');
  await page.locator('#student-select').selectOption(dan);
  await expect(page.locator('.card-item')).toHaveCount(1);
  await page.locator('#delete-student-btn').click();
  await ui.confirm('Delete Student', 'Are you sure you want to delete this student and all their data? This cannot be undone.', 'cancel');
  await ui.expectNoModal();
  expect(app.callsOf('delete_student')).toEqual([]);
  await page.locator('#delete-student-btn').click();
  await ui.confirm('Delete Student', undefined);
  await expect.poll(() => pickerOptions(page)).toEqual([['', '-- Select Student --', false], ['id', 'Bea', true], ['id', 'Cara', false]]);
  expect(app.callsOf('delete_student').map((c) => c.args)).toEqual([{ id: dan }]);
  await expect(page.locator('#cards-container')).toHaveText(TEXT.noCards);
  await page.locator('#delete-student-btn').click();
  await ui.confirm('Delete Student', undefined);
  await expect.poll(() => pickerText(page)).toBe('Cara');
  await expect(page.locator('.card-item')).toHaveText([/Cara card/]);
  await page.locator('#delete-student-btn').click();
  await ui.confirm('Delete Student', undefined);
  await expect.poll(() => pickerOptions(page)).toEqual([['', 'No Students Available', true]]);
  await expect(page.locator('#cards-container')).toBeEmpty();
  expect(await app.invoke('get_students')).toEqual([]);
});

test('deleting the last student while the list has pages hides the paging bar with the list', async ({ app, page }) => {
  const ui = new Ui(page);
  const ola = await addStudent(app, 'Ola');
  for (let i = 1; i <= 11; i += 1) await addCard(app, ola, { question: `Card ${i}`, answer: 'a' });
  await ui.openAsParent(app);
  const bar = page.locator('#pagination-controls');
  await expect(bar.locator('span')).toHaveText('Page 1 of 2');
  await page.locator('#delete-student-btn').click();
  await ui.confirm('Delete Student', undefined);
  await expect.poll(() => pickerOptions(page)).toEqual([['', 'No Students Available', true]]);
  await expect(page.locator('#cards-container')).toBeEmpty();
  await expect(bar).toBeHidden();
  await expect(bar).toBeEmpty();
});

test('the placeholder leaves no student: the card list stays, the next mode entry picks the first', async ({ app, page }) => {
  const ui = new Ui(page);
  const ann = await addStudent(app, 'Ann');
  await addCard(app, ann, { question: 'Q ann', answer: 'a' });
  await ui.openAsParent(app);
  await expect(page.locator('.card-item')).toHaveCount(1);
  await settle(page);
  const before = app.calls.length;
  await page.locator('#student-select').selectOption('');
  await settle(page);
  const after = app.calls.slice(before).map((c) => c.cmd);
  expect(after, 'only the subject loader runs').toEqual(['get_subjects']);
  await expect(page.locator('.card-item'), 'the list keeps what it showed').toHaveCount(1);
  await page.locator('#edit-student-btn').click();
  await ui.alert('Error', 'Please select a student first.');
  await page.locator('#mode-toggle-btn').click();
  await ui.expectStudentMode();
  await expect.poll(() => pickerText(page)).toBe('Ann');
});

test('subjects: add (unassigned), rename, Assign/Unassign, delete keeps the cards', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Sam');
  await ui.openAsParent(app);
  await expectText(page.locator('#parent-subject-info'), 'Use Assign/Unassign to control which subjects are visible to the student. Any un-assigned cards will be shown if no subject is selected.');
  for (const name of ['Science', 'Art']) {
    await page.locator('#add-subject-btn').click();
    await ui.prompt('Add Subject', 'Enter subject name:', name);
  }
  await page.locator('#add-subject-btn').click();
  await ui.prompt('Add Subject', 'Enter subject name:', '');
  const sideItems = page.locator('#student-subject-list li');
  await expect(sideItems).toHaveCount(2);
  await expect(sideItems.locator('span')).toHaveText(['Art', 'Science']);
  await expect(sideItems.locator('button')).toHaveText(['Assign', 'Assign']);
  await expect(sideItems.locator('button').first()).toHaveClass(/btn-sm/);
  await expect(sideItems.locator('button').first()).toHaveClass(/btn-success/);
  const managerRows = page.locator('#parent-subject-list li');
  await expect(managerRows.locator('span')).toHaveText(['Art', 'Science']);
  await expect(managerRows.nth(0).locator('button')).toHaveText(['Edit', 'Delete']);
  await expect(managerRows.nth(0).locator('button').nth(1)).toHaveClass(/btn-danger/);
  expect(await page.locator('#parent-subject-filter option').allTextContents()).toEqual(['All Subjects', 'Art', 'Science']);

  // Assign then Unassign "Art".
  await sideItems.nth(0).locator('button').click();
  await expect(sideItems.nth(0).locator('button')).toHaveText('Unassign');
  await expect(sideItems.nth(0).locator('button')).toHaveClass(/btn-warning/);
  const art = (await app.invoke('get_subjects')).find((s) => s.name === 'Art');
  expect(art.is_published).toBe(true);
  await sideItems.nth(0).locator('button').click();
  await expect(sideItems.nth(0).locator('button')).toHaveText('Assign');
  expect(app.callsOf('toggle_subject_publish').map((c) => c.args)).toEqual([
    { subjectId: art.id, isPublished: true }, { subjectId: art.id, isPublished: false }]);

  // Rename "Science" to "Biology": prefilled with the name.
  await managerRows.nth(1).locator('button', { hasText: 'Edit' }).click();
  await ui.prompt('Edit Subject', 'Update subject name:', 'Biology', { defaultValue: 'Science' });
  await expect(managerRows.locator('span')).toHaveText(['Art', 'Biology']);

  // Delete "Art" with a card on it: the card stays, without a subject.
  await addCard(app, sid, { question: 'Colour wheel?', answer: 'yes', subjectId: art.id });
  await managerRows.nth(0).locator('button', { hasText: 'Delete' }).click();
  await ui.confirm('Delete Subject', 'Are you sure you want to delete this subject? Cards will remain but be unassigned.', 'cancel');
  await expect(managerRows).toHaveCount(2);
  await managerRows.nth(0).locator('button', { hasText: 'Delete' }).click();
  await ui.confirm('Delete Subject', undefined);
  await expect(managerRows.locator('span')).toHaveText(['Biology']);
  expect(app.callsOf('delete_subject').map((c) => c.args)).toEqual([{ subjectId: art.id }]);
  const cards = await app.invoke('get_cards', { studentId: sid, subjectId: null });
  expect(cards.map((c) => [c.question, c.subject_id])).toEqual([['Colour wheel?', '']]);
});

test('deleting the subject under the card filter turns the filter to All Subjects and reloads the list', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Sam');
  const maths = await addSubject(app, 'Maths');
  await addSubject(app, 'Art');
  for (let i = 1; i <= 11; i += 1) await addCard(app, sid, { question: `Maths ${i}`, answer: 'a', subjectId: maths });
  await addCard(app, sid, { question: 'Loose', answer: 'b' });
  await ui.openAsParent(app);
  const filter = page.locator('#parent-subject-filter');
  const pageText = page.locator('#pagination-controls span');
  await filter.selectOption(maths);
  await expect(pageText).toHaveText('Page 1 of 2');
  await page.locator('#pagination-controls button', { hasText: 'Next' }).click();
  await expect(pageText).toHaveText('Page 2 of 2');
  await expect(page.locator('.card-item')).toHaveCount(1);
  const managerRows = page.locator('#parent-subject-list li');
  const listLoadsBefore = app.callsOf('get_cards').length;

  // Another subject goes: the filter and the list stay as they were.
  await managerRows.filter({ hasText: 'Art' }).locator('button', { hasText: 'Delete' }).click();
  await ui.confirm('Delete Subject', undefined);
  await expect(managerRows.locator('span')).toHaveText(['Maths']);
  await expect(filter).toHaveValue(maths);
  await expect(pageText).toHaveText('Page 2 of 2');

  // The filtered subject goes: All Subjects, page 1, every card of the student.
  await managerRows.filter({ hasText: 'Maths' }).locator('button', { hasText: 'Delete' }).click();
  await ui.confirm('Delete Subject', undefined);
  await expect(managerRows).toHaveCount(0);
  await expect(filter).toHaveValue('all');
  expect(await filter.evaluate((s) => s.options[s.selectedIndex].textContent)).toBe('All Subjects');
  await expect(pageText).toHaveText('Page 1 of 2');
  await expect(page.locator('.card-item')).toHaveCount(10);
  await page.locator('#pagination-controls button', { hasText: 'Next' }).click();
  await expect(pageText).toHaveText('Page 2 of 2');
  await expect(page.locator('.card-item')).toHaveCount(2);
  expect(app.callsOf('get_cards').slice(listLoadsBefore).map((c) => c.args), 'only the two loads for all subjects')
    .toEqual([{ studentId: sid, subjectId: null }, { studentId: sid, subjectId: null }]);
});

test('student mode: none published shows the all-done text and no start button', async ({ app, page }) => {
  const ui = new Ui(page);
  await addStudent(app, 'Kim');
  await addSubject(app, 'Hidden');
  await ui.openAsStudent(app);
  await expect(page.locator('#start-study-btn')).toBeHidden();
  await expect(page.locator('#cards-container p')).toHaveText(TEXT.allDone);
  await expect.poll(() => sidebarNames(page)).toEqual([]);
  await expect(page.locator('#student-subject-list li')).toHaveCount(1);
});

test('student mode: a single published subject is preselected and highlighted; two are offered unselected', async ({ app, page }) => {
  const ui = new Ui(page);
  await addStudent(app, 'Kim');
  const geo = await addSubject(app, 'Geography', { published: true });
  await addSubject(app, 'Secret');
  await ui.openAsStudent(app);
  await expect(page.locator('#start-study-btn')).toBeVisible();
  await expect(page.locator('#cards-container')).toHaveText(TEXT.studentHint);
  await expect.poll(() => sidebarNames(page)).toEqual(['Geography']);
  const item = page.locator('#student-subject-list li', { hasText: 'Geography' });
  await expect(item).toHaveCSS('background-color', 'rgb(59, 130, 246)');
  await expect(item).toHaveCSS('color', 'rgb(255, 255, 255)');
  await expect(page.locator('#student-subject-list button')).toHaveCount(0);

  await addSubject(app, 'History', { published: true });
  await page.locator('#mode-toggle-btn').click();
  await ui.login(null);
  await expect.poll(() => sidebarNames(page)).toEqual(['Geography', 'History']);
  const items = page.locator('#student-subject-list li');
  await expect(items.filter({ hasText: 'Geography' })).toHaveCSS('background-color', 'rgb(248, 250, 252)');
  await items.filter({ hasText: 'History' }).click();
  await expect(items.filter({ hasText: 'History' })).toHaveCSS('background-color', 'rgb(59, 130, 246)');
  await expect(items.filter({ hasText: 'Geography' })).toHaveCSS('background-color', 'rgb(248, 250, 252)');
  await items.filter({ hasText: 'Geography' }).hover();
  await expect(items.filter({ hasText: 'Geography' })).toHaveCSS('background-color', 'rgb(37, 99, 235)');
  await page.locator('#cards-container').hover();
  await expect(items.filter({ hasText: 'Geography' })).toHaveCSS('background-color', 'rgb(248, 250, 252)');
  expect(app.callsOf('get_cards'), 'student mode lists no cards').toEqual([]);
  expect(geo).toBeTruthy();
});

test('markup in names is shown literally everywhere', async ({ app, page }) => {
  const ui = new Ui(page);
  const evil = '<img src=x onerror="window.__pwned=1"><b>Bold</b> & Co';
  await addStudent(app, evil);
  await addSubject(app, `${evil} subject`, { published: true });
  await ui.openAsParent(app);
  await expect.poll(() => pickerText(page)).toBe(evil);
  await expectText(page.locator('#student-subject-list li span'), `${evil} subject`);
  await expectText(page.locator('#parent-subject-list li span'), `${evil} subject`);
  expect(await page.locator('#parent-subject-filter option').allTextContents()).toEqual(['All Subjects', `${evil} subject`]);
  await page.locator('#edit-student-btn').click();
  await ui.prompt('Edit Student', 'Update student name:', null, { defaultValue: evil });
  await page.locator('#parent-subject-list li button', { hasText: 'Edit' }).click();
  await ui.prompt('Edit Subject', 'Update subject name:', null, { defaultValue: `${evil} subject` });
  await page.locator('#mode-toggle-btn').click();
  await expectText(page.locator('#student-subject-list li span'), `${evil} subject`);
  expect(await page.locator('img').count()).toBe(0);
  expect(await page.locator('b, strong', { hasText: 'Bold' }).count()).toBe(0);
  expect(await page.evaluate(() => window.__pwned)).toBeUndefined();
});

test('the keyboard on the sidebar: Enter or Space chooses a student\'s subject and keeps the focus on it; Enter on Assign sends it once', async ({ app, page }) => {
  const ui = new Ui(page);
  await addStudent(app, 'Kim');
  await addSubject(app, 'Geography', { published: true });
  await addSubject(app, 'History', { published: true });
  const secret = await addSubject(app, 'Secret');
  await ui.openAsStudent(app);
  await expect.poll(() => sidebarNames(page)).toEqual(['Geography', 'History']);
  const items = page.locator('#student-subject-list li');
  const geoItem = items.filter({ hasText: 'Geography' });
  const historyItem = items.filter({ hasText: 'History' });
  await expect(items.filter({ hasText: 'Secret' })).toBeHidden();
  // Each subject stays an item of a list, and its name is the button that takes the keys.
  await expect(page.locator('#student-subject-list')).toHaveAttribute('role', 'list');
  await expect(page.getByRole('listitem').filter({ visible: true })).toHaveCount(2);
  await expect(geoItem).not.toHaveAttribute('role');
  const button = (item) => item.getByRole('button');
  await expect(button(geoItem)).toHaveAccessibleName('Geography');
  await expect(button(geoItem)).toHaveAttribute('tabindex', '0');

  for (const [item, other, key] of [[historyItem, geoItem, 'Enter'], [geoItem, historyItem, ' ']]) {
    await button(item).focus();
    await page.keyboard.press(key);
    // Only a redraw marks the chosen subject: the focus has stayed on its new item's button.
    await expect(item).toHaveClass(/is-current/);
    await expect(other).not.toHaveClass(/is-current/);
    await settle(page);
    await expect(button(item)).toBeFocused();
  }
  expect(app.callsOf('get_study_session'), 'neither key starts a pass').toEqual([]);
  await ui.expectNoModal();

  // Parent mode: the sidebar's buttons keep their own keys; Enter on Assign sends it once.
  await page.locator('#mode-toggle-btn').click();
  await ui.login(PARENT.pin);
  await ui.expectParentMode();
  await expect(items.locator('button')).toHaveText(['Unassign', 'Unassign', 'Assign']);
  await items.filter({ hasText: 'Secret' }).locator('button').focus();
  await page.keyboard.press('Enter');
  await expect(items.locator('button')).toHaveText(['Unassign', 'Unassign', 'Unassign']);
  await settle(page);
  expect(app.callsOf('toggle_subject_publish').map((c) => c.args)).toEqual([{ subjectId: secret, isPublished: true }]);
});
