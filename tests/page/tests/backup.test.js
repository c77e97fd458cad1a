// Export and import through the native dialogs (answers scripted by the test).
'use strict';
const fs = require('node:fs');
const { test, expect } = require('../support/fixtures');
const { Ui, settle } = require('../support/ui');
const { addStudent, addSubject, addCard } = require('../support/seed');

const JSON_FILTER = [{ name: 'JSON', extensions: ['json'] }];
const IMPORT_CONFIRM = 'This will OVERWRITE all current data with the imported file. Continue?';

// The proposed file name follows the page's local clock (the browser runs in UTC here).
const nameCases = [
  { at: [2025, 3, 3, 14, 7], name: 'Larkhollow Lessons - Backup - 3-3-2025 - 2.07pm.json' },
  { at: [2025, 3, 3, 0, 5], name: 'Larkhollow Lessons - Backup - 3-3-2025 - 12.05am.json' },
  { at: [2024, 12, 31, 12, 0], name: 'Larkhollow Lessons - Backup - 12-31-2024 - 12.00pm.json' },
  { at: [2026, 1, 9, 23, 59], name: 'Larkhollow Lessons - Backup - 1-9-2026 - 11.59pm.json' },
  { at: [2025, 10, 20, 9, 30], name: 'Larkhollow Lessons - Backup - 10-20-2025 - 9.30am.json' },
];
for (const c of nameCases) {
  test(`export proposes "${c.name}"`, async ({ app, page }) => {
    const ui = new Ui(page);
    await ui.openAsParent(app);
    const [y, mo, d, h, mi] = c.at;
    await page.clock.setFixedTime(new Date(Date.UTC(y, mo - 1, d, h, mi, 30)));
    app.dialogAnswers.push(null);
    await page.locator('#export-data-btn').click();
    await expect.poll(() => app.dialogCalls.length).toBe(1);
    expect(app.dialogCalls[0]).toEqual({ kind: 'save', options: { filters: JSON_FILTER, defaultPath: c.name } });
    await ui.expectNoModal();
    expect(app.callsOf('export_data')).toEqual([]);
  });
}

test('export writes the chosen file and shows the verified message', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Ivy');
  await addCard(app, sid, { question: 'Q', answer: 'a' });
  await addSubject(app, 'S');
  await ui.openAsParent(app);
  const file = app.file('backup.json');
  app.dialogAnswers.push(file);
  await page.locator('#export-data-btn').click();
  await ui.alert('Success', 'Backup verified! Safe to restore. Includes 1 students, 1 subjects, 1 cards, and 0 attempts.');
  expect(app.callsOf('export_data').map((c) => c.args)).toEqual([{ filePath: file }]);
  const doc = JSON.parse(fs.readFileSync(file, 'utf8'));
  expect(doc.students.map((s) => s.display_name)).toEqual(['Ivy']);

  // An empty answer is a cancel; a folder that does not exist fails with the system's message.
  app.dialogAnswers.push('');
  await page.locator('#export-data-btn').click();
  await ui.expectNoModal();
  app.dialogAnswers.push(app.file('missing/folder/b.json'));
  await page.locator('#export-data-btn').click();
  await ui.alert('Error', 'Export failed: No such file or directory (os error 2)');
  app.dialogAnswers.push({ error: 'dialog broke' });
  await page.locator('#export-data-btn').click();
  await ui.alert('Error', 'Export failed: dialog broke');
  expect(app.callsOf('export_data')).toHaveLength(2);
});

// A backup with two students (Bea first by name), two subjects and cards, made by the export.
async function makeBackup(app, file) {
  const bea = await addStudent(app, 'Bea');
  await addStudent(app, 'Zak');
  const maths = await addSubject(app, 'Maths', { published: true });
  await addSubject(app, 'Art');
  await addCard(app, bea, { question: 'Backup card 1', answer: '1', subjectId: maths });
  await addCard(app, bea, { question: 'Backup card 2', choices: ['*True', 'False'] });
  await app.invoke('export_data', { filePath: file });
  // Replace everything with other data, so the import has something to overwrite.
  await app.invoke('import_data', { filePath: writeDoc(app, 'other.json', { students: [], subjects: [], cards: [], attempts: [] }) });
  const amy = await addStudent(app, 'Amy');
  const yul = await addStudent(app, 'Yul');
  await addCard(app, yul, { question: 'Current card', answer: 'c' });
  await addSubject(app, 'Current subject');
  return { amy, yul };
}

function writeDoc(app, name, doc) {
  const file = app.file(name);
  fs.writeFileSync(file, typeof doc === 'string' ? doc : JSON.stringify(doc, null, 2));
  return file;
}

test('import: open dialog, confirmation, message with the reload note, then the first student by name', async ({ app, page }) => {
  const ui = new Ui(page);
  const file = app.file('full.json');
  const { yul } = await makeBackup(app, file);
  await ui.openAsParent(app);
  await page.locator('#student-select').selectOption(yul);
  await expect(page.locator('.card-item')).toHaveText([/Current card/]);

  app.dialogAnswers.push(null);
  await page.locator('#import-data-btn').click();
  await ui.expectNoModal();
  app.dialogAnswers.push(file);
  await page.locator('#import-data-btn').click();
  await ui.confirm('Import Data', IMPORT_CONFIRM, 'cancel');
  expect(app.callsOf('import_data')).toEqual([]);
  expect(app.dialogCalls.map((d) => d.options)).toEqual([{ multiple: false, filters: JSON_FILTER }, { multiple: false, filters: JSON_FILTER }]);
  expect(app.dialogCalls.map((d) => d.kind)).toEqual(['open', 'open']);

  const atImport = app.calls.length;
  app.dialogAnswers.push(file);
  await page.locator('#import-data-btn').click();
  await ui.confirm('Import Data', IMPORT_CONFIRM);
  await ui.modal('Success', 'Import successful! Added 2 students, 2 subjects, 2 cards, and 0 attempts.\n\nReloading data...');
  // Nothing reloads before the alert is dismissed.
  await settle(page);
  expect(app.calls.slice(atImport).map((c) => c.cmd), 'calls before the alert is dismissed').toEqual(['import_data']);
  await expect(page.locator('#student-select option', { hasText: 'Yul' })).toHaveCount(1);
  const before = app.calls.length;
  await ui.ok();
  await expect.poll(() => page.locator('#student-select').evaluate((s) => s.options[s.selectedIndex].textContent)).toBe('Bea');
  expect(await page.locator('#student-select option').allTextContents()).toEqual(['-- Select Student --', 'Bea', 'Zak']);
  await expect(page.locator('#parent-subject-list li span')).toHaveText(['Art', 'Maths']);
  await expect(page.locator('#parent-subject-filter')).toHaveValue('all');
  await expect(page.locator('.card-item')).toHaveCount(2);
  const reloads = app.calls.slice(before).map((c) => c.cmd);
  expect(reloads.indexOf('get_students')).toBe(0);
  expect(reloads.lastIndexOf('get_cards')).toBeGreaterThan(reloads.indexOf('get_subjects'));
  await ui.expectParentMode();
});

const badImports = [
  { name: 'not JSON', doc: 'this is not json', message: /^Import failed: Invalid backup file format: / },
  { name: 'a card naming a missing subject', doc: null, message: /^Import failed: Import failed and was safely rolled back\. Your current data is untouched\. Error: FOREIGN KEY constraint failed$/ },
  { name: 'a missing file', doc: undefined, message: /^Import failed: Cannot read file: No such file or directory \(os error 2\)$/ },
];
for (const c of badImports) {
  test(`a failed import (${c.name}) shows the error and leaves data and selection unchanged`, async ({ app, page }) => {
    const ui = new Ui(page);
    const { yul } = await makeBackup(app, app.file('good.json'));
    let file;
    if (c.doc === undefined) file = app.file('nowhere.json');
    else if (c.doc === null) {
      const doc = JSON.parse(fs.readFileSync(app.file('good.json'), 'utf8'));
      doc.subjects = doc.subjects.filter((s) => s.name !== 'Maths');
      file = writeDoc(app, 'broken.json', doc);
    } else file = writeDoc(app, 'bad.json', c.doc);
    await ui.openAsParent(app);
    await page.locator('#student-select').selectOption(yul);
    await expect(page.locator('.card-item')).toHaveText([/Current card/]);
    const students = await app.invoke('get_students');
    const subjects = await app.invoke('get_subjects');
    app.dialogAnswers.push(file);
    await page.locator('#import-data-btn').click();
    await ui.confirm('Import Data', IMPORT_CONFIRM);
    await ui.modal('Error');
    await expect.poll(() => ui.message.textContent()).toMatch(c.message);
    const before = app.calls.length;
    await ui.ok();
    await settle(page);
    expect(app.calls.slice(before), 'nothing is reloaded').toEqual([]);
    await expect(page.locator('#student-select')).toHaveValue(yul);
    expect(await app.invoke('get_students')).toEqual(students);
    expect(await app.invoke('get_subjects')).toEqual(subjects);
  });
}
