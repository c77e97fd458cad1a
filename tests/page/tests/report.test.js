// The progress report: figures, list, only-incorrect switch, clearing, and the print layout.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui, expectText } = require('../support/ui');
const { TEXT } = require('../support/data');
const { addStudent, addSubject, addCard, addAttempts } = require('../support/seed');

const summary = (page) => page.locator('#dashboard-summary .stat-card').evaluateAll((cards) => cards.map(
  (c) => [c.querySelector('.label').textContent, c.querySelector('.value').textContent]));
const entries = (page) => page.locator('#dashboard-data .dashboard-item').evaluateAll((items) => items.map(
  (i) => i.innerText.split('\n').map((l) => l.trim()).filter(Boolean)));

async function openReport(page) {
  await page.locator('#open-dashboard-btn').click();
  await expect(page.locator('#dashboard-modal')).toBeVisible();
}

// Rounding of the accuracy (exact halves up, in double precision) and the switch's second box.
const figures = [
  { right: 1, wrong: 7, accuracy: '13%' },
  { right: 199, wrong: 1, accuracy: '100%' },
  { right: 29, wrong: 171, accuracy: '14%' },
  { right: 1, wrong: 2, accuracy: '33%' },
  { right: 2, wrong: 1, accuracy: '67%' },
  { right: 3, wrong: 1, accuracy: '75%' },
];
for (const f of figures) {
  test(`figures for ${f.right} of ${f.right + f.wrong}: ${f.accuracy}, with and without the switch`, async ({ app, page }) => {
    const ui = new Ui(page);
    const sid = await addStudent(app, 'Ola');
    const card = await addCard(app, sid, { question: 'Q', answer: 'a' });
    await addAttempts(app, sid, card, f.right, f.wrong);
    await ui.openAsParent(app);
    await openReport(page);
    const n = String(f.right + f.wrong);
    await expect.poll(() => summary(page)).toEqual([['Total Answered', n], ['Correct', String(f.right)], ['Accuracy', f.accuracy]]);
    await expect(page.locator('#dashboard-data .dashboard-item')).toHaveCount(f.right + f.wrong);
    await page.locator('#filter-incorrect-toggle').check();
    await expect.poll(() => summary(page)).toEqual([['Total Answered', n], ['Incorrect', String(f.wrong)], ['Accuracy', f.accuracy]]);
    await expect(page.locator('#dashboard-data .dashboard-item')).toHaveCount(f.wrong);
    await expect(page.locator('#dashboard-summary .stat-card').nth(1).locator('.value')).toHaveCSS('color', 'rgb(239, 68, 68)');
    await page.locator('#filter-incorrect-toggle').uncheck();
    await expect(page.locator('#dashboard-summary .stat-card').nth(1).locator('.value')).toHaveCSS('color', 'rgb(16, 185, 129)');
  });
}

// A backup made by the export, with attempts of chosen times, read back by the import.
async function seedTimedAttempts(app, rows) {
  const sid = await addStudent(app, 'Ola');
  const maths = await addSubject(app, 'Maths');
  const cards = {
    sum: await addCard(app, sid, { question: '<b>2+2</b> & co?', answer: '4', subjectId: maths }),
    loose: await addCard(app, sid, { question: 'Loose card', answer: 'x' }),
    blank: await addCard(app, sid, { question: '', answer: 'y' }),
  };
  for (const r of rows) await app.invoke('save_attempt', { studentId: sid, cardId: cards[r.card], isCorrect: r.ok });
  const file = app.file('timed.json');
  await app.invoke('export_data', { filePath: file });
  const fs = require('node:fs');
  const doc = JSON.parse(fs.readFileSync(file, 'utf8'));
  doc.attempts.sort((a, b) => a.id - b.id).forEach((a, i) => { a.attempted_at = rows[i].at; });
  fs.writeFileSync(file, JSON.stringify(doc, null, 2));
  await app.invoke('import_data', { filePath: file });
  return { sid, maths };
}

test('the list: newest first, locale time, question as text, subject filter and subject line', async ({ app, page }) => {
  const ui = new Ui(page);
  const { maths } = await seedTimedAttempts(app, [
    { card: 'sum', ok: true, at: '2024-01-15 17:01:09' },
    { card: 'loose', ok: false, at: '2024-03-02 09:05:00' },
    { card: 'blank', ok: true, at: '2023-12-31 00:00:59' },
    { card: 'sum', ok: false, at: 'yesterday-ish' },
  ]);
  await ui.openAsParent(app);
  await openReport(page);
  await expectText(page.locator('#dashboard-student-name'), 'Ola');
  await expectText(page.locator('#dashboard-subject-print'), 'All Subjects');
  await expect(page.locator('#dashboard-student-name')).toBeHidden();
  expect(await page.locator('#dashboard-subject-filter option').evaluateAll((os) => os.map((o) => [o.value, o.textContent])))
    .toEqual([['all', 'All Subjects'], [maths, 'Maths']]);
  const all = await app.invoke('get_dashboard_data', { studentId: app.calls.find((c) => c.cmd === 'get_dashboard_data').args.studentId, subjectId: null });
  const expected = all.map((a) => {
    const when = {
      '2024-01-15 17:01:09': '1/15/2024, 5:01 PM',
      '2024-03-02 09:05:00': '3/2/2024, 9:05 AM',
      '2023-12-31 00:00:59': '12/31/2023, 12:00 AM',
      'yesterday-ish': 'yesterday-ish',
    }[a.timestamp];
    const question = a.question ? a.question : 'Question text unavailable';
    return [a.is_correct ? 'Correct' : 'Incorrect', when, question];
  });
  await expect.poll(() => entries(page)).toEqual(expected);
  const order = all.map((a) => a.timestamp);
  expect(order.filter((t) => t.startsWith('20')), 'newest first as received').toEqual(['2024-03-02 09:05:00', '2024-01-15 17:01:09', '2023-12-31 00:00:59']);
  await expect(page.locator('#dashboard-data b')).toHaveCount(0);
  const first = page.locator('#dashboard-data .dashboard-item').first();
  await expect(first).toHaveCSS('border-left-width', '4px');
  await expect(first).toHaveCSS('border-left-color', 'rgb(239, 68, 68)');

  await page.locator('#dashboard-subject-filter').selectOption(maths);
  await expect.poll(() => entries(page)).toEqual(expected.filter((e) => e[2] === '<b>2+2</b> & co?'));
  await expectText(page.locator('#dashboard-subject-print'), 'Maths');
  expect(app.callsOf('get_dashboard_data').at(-1).args.subjectId).toBe(maths);

  // Closing and reopening: the filter returns to All Subjects, the switch keeps its state.
  await page.locator('#filter-incorrect-toggle').check();
  await page.locator('#close-dashboard-btn').click();
  await expect(page.locator('#dashboard-modal')).toBeHidden();
  await openReport(page);
  await expect(page.locator('#dashboard-subject-filter')).toHaveValue('all');
  await expect(page.locator('#filter-incorrect-toggle')).toBeChecked();
  await expect.poll(() => entries(page)).toEqual(expected.filter((e) => e[0] === 'Incorrect'));
  await expectText(page.locator('#dashboard-subject-print'), 'All Subjects');
});

// Stored times as a restored backup may carry them, and how the list shows each (en-US, UTC).
const STORED_TIMES = [
  ['2024-13-45 10:00:00', 'as stored'],
  ['2024-02-31 25:61:00', 'as stored'],
  ['0000-00-00 00:00:00', 'as stored'],
  ['2023-02-29 08:00:00', 'as stored'],
  ['1900-02-29 08:00:00', 'as stored'],
  ['2024-04-31 08:00:00', 'as stored'],
  ['2024-01-10 24:00:00', 'as stored'],
  ['2024-01-10 23:60:00', 'as stored'],
  ['2024-01-10 23:59:60', 'as stored'],
  ['2024-02-31T10:00:00Z', 'as stored'],
  ['2024-02-29 23:59:59', '2/29/2024, 11:59 PM'],
  ['2000-02-29 00:00:00', '2/29/2000, 12:00 AM'],
  ['2024-12-31 13:07:00', '12/31/2024, 1:07 PM'],
  ['0050-06-01 09:30:00', '6/1/50, 9:30 AM'],
];

test('a stored time that is no real date is shown as stored; real dates in the locale form', async ({ app, page }) => {
  const ui = new Ui(page);
  await seedTimedAttempts(app, STORED_TIMES.map(([at]) => ({ card: 'loose', ok: true, at })));
  await ui.openAsParent(app);
  await openReport(page);
  const sid = app.callsOf('get_dashboard_data')[0].args.studentId;
  const stored = (await app.invoke('get_dashboard_data', { studentId: sid, subjectId: null })).map((a) => a.timestamp);
  expect([...stored].sort()).toEqual(STORED_TIMES.map(([at]) => at).sort());
  const shown = Object.fromEntries(STORED_TIMES.map(([at, form]) => [at, form === 'as stored' ? at : form]));
  await expect.poll(() => entries(page)).toEqual(stored.map((at) => ['Correct', shown[at], 'Loose card']));
});

test('no attempts: 0, 0, 0% and the empty text; Escape and the shade leave the report open', async ({ app, page }) => {
  const ui = new Ui(page);
  await addStudent(app, 'Ola');
  await ui.openAsParent(app);
  await openReport(page);
  await expect.poll(() => summary(page)).toEqual([['Total Answered', '0'], ['Correct', '0'], ['Accuracy', '0%']]);
  await expect(page.locator('#dashboard-data')).toHaveText(TEXT.noAttempts);
  await page.keyboard.press('Escape');
  await page.locator('#dashboard-modal').click({ position: { x: 5, y: 5 } });
  await expect(page.locator('#dashboard-modal')).toBeVisible();
  await page.locator('#mode-toggle-btn').evaluate((b) => b.click());
  await expect(page.locator('#dashboard-modal'), 'student mode closes the report').toBeHidden();
});

test('clearing: confirm over the report, all subjects cleared, figures reset, success message', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Ola');
  const maths = await addSubject(app, 'Maths');
  const c1 = await addCard(app, sid, { question: 'M', answer: 'a', subjectId: maths });
  const c2 = await addCard(app, sid, { question: 'L', answer: 'b' });
  await addAttempts(app, sid, c1, 1, 2);
  await addAttempts(app, sid, c2, 1, 0);
  await ui.openAsParent(app);
  await openReport(page);
  await page.locator('#filter-incorrect-toggle').check();
  await page.locator('#dashboard-subject-filter').selectOption(maths);
  await expect.poll(() => summary(page)).toEqual([['Total Answered', '3'], ['Incorrect', '2'], ['Accuracy', '33%']]);
  expect(await page.evaluate(() => document.documentElement.style.getPropertyValue('--print-incorrect-count')),
    'the print count follows the filter').toBe('"2"');
  await page.locator('#clear-stats-btn').click();
  await ui.confirm('Clear Stats', 'Are you sure you want to clear all study stats for this student? This cannot be undone.', 'cancel');
  expect(app.callsOf('clear_student_stats')).toEqual([]);
  await page.locator('#clear-stats-btn').click();
  await ui.modal('Clear Stats');
  const box = await page.locator('#custom-modal .modal-content').boundingBox();
  const onTop = await page.evaluate(([x, y]) => !!document.elementFromPoint(x, y).closest('#custom-modal'), [box.x + box.width / 2, box.y + box.height / 2]);
  expect(onTop, 'the themed modal lies above the report').toBe(true);
  await ui.ok();
  await ui.alert('Success', 'Stats cleared successfully.');
  expect(app.callsOf('clear_student_stats').map((c) => c.args)).toEqual([{ studentId: sid }]);
  await expect.poll(() => summary(page)).toEqual([['Total Answered', '0'], ['Incorrect', '0'], ['Accuracy', '0%']]);
  await expect(page.locator('#dashboard-data')).toHaveText(TEXT.noAttempts);
  expect(await app.invoke('get_dashboard_data', { studentId: sid, subjectId: null })).toEqual([]);
  expect(await page.evaluate(() => [document.body.classList.contains('filter-incorrect'),
    document.documentElement.style.getPropertyValue('--print-incorrect-count')])).toEqual([true, '"0"']);
});

test('print: the report alone on white, the generated heading, the incorrect count; print is asked once', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Ola');
  const card = await addCard(app, sid, { question: 'Printed question', answer: 'a' });
  await addAttempts(app, sid, card, 2, 3);
  await ui.openAsParent(app);
  await openReport(page);
  await expect(page.locator('#dashboard-data .dashboard-item')).toHaveCount(5);
  await page.locator('#filter-incorrect-toggle').check();
  await expect(page.locator('#dashboard-data .dashboard-item')).toHaveCount(3);
  const before = app.calls.length;
  await page.locator('#print-dashboard-btn').click();
  await expect.poll(() => app.printCount()).toBe(1);
  expect(app.calls.slice(before), 'printing reloads nothing').toEqual([]);

  await page.emulateMedia({ media: 'print' });
  // The sheet is the paper: the page's background does not print.
  await expect(page.locator('body')).toHaveCSS('background-color', 'rgba(0, 0, 0, 0)');
  for (const sel of ['#sticky-header', '#student-sidebar', '#card-editor-view', '#cards-view', '#study-session-view', '#custom-modal',
    '#close-dashboard-btn', '#dashboard-filter-container', '.dashboard-actions']) {
    await expect(page.locator(sel).first(), `${sel} is not printed`).toBeHidden();
  }
  await expect(page.locator('#dashboard-student-name')).toBeVisible();
  await expect(page.locator('#dashboard-subject-print')).toBeVisible();
  const look = await page.evaluate(() => {
    const overlay = document.getElementById('dashboard-modal');
    const box = overlay.querySelector('.dashboard-modal-content');
    const heading = overlay.querySelector('h3');
    const before = getComputedStyle(box, '::before');
    const second = document.querySelectorAll('#dashboard-summary .stat-card')[1];
    const label = second.querySelector('.label');
    const value = second.querySelector('.value');
    return {
      overlayPosition: getComputedStyle(overlay).position,
      boxBackground: getComputedStyle(box).backgroundColor,
      headingShown: getComputedStyle(heading).display !== 'none' && getComputedStyle(heading).visibility !== 'hidden',
      generated: before.content,
      generatedSize: before.fontSize,
      labelSize: getComputedStyle(label).fontSize,
      labelAfter: getComputedStyle(label, '::after').content,
      valueAfter: getComputedStyle(value, '::after').content,
      item: getComputedStyle(document.querySelector('#dashboard-data .dashboard-item')).borderLeft,
    };
  });
  expect(look).toMatchObject({
    overlayPosition: 'static',
    boxBackground: 'rgb(255, 255, 255)',
    headingShown: false,
    generated: '"Student Progress Report"',
    generatedSize: '32px',
    labelSize: '0px',
    labelAfter: '"Incorrect"',
    valueAfter: '"3"',
    item: '5px solid rgb(0, 0, 0)',
  });
  await page.screenshot({ path: test.info().outputPath('print.png'), fullPage: true });
  // In the dark theme too, the sheet is the paper: neither the page's background nor the box's
  // dark one prints.
  await page.locator('#theme-toggle-btn').evaluate((b) => b.click());
  await expect(page.locator('body')).toHaveClass(/dark-mode/);
  await expect(page.locator('body')).toHaveCSS('background-color', 'rgba(0, 0, 0, 0)');
  await expect(page.locator('.dashboard-modal-content')).toHaveCSS('background-color', 'rgb(255, 255, 255)');
});

test('a student change reloads the report data while hidden; the name line changes on opening', async ({ app, page }) => {
  const ui = new Ui(page);
  const ada = await addStudent(app, 'Ada');
  const ben = await addStudent(app, 'Ben');
  const card = await addCard(app, ben, { question: 'Ben Q', answer: 'b' });
  await addAttempts(app, ben, card, 0, 2);
  await ui.openAsParent(app);
  await openReport(page);
  await expect.poll(() => summary(page)).toEqual([['Total Answered', '0'], ['Correct', '0'], ['Accuracy', '0%']]);
  await page.locator('#close-dashboard-btn').click();
  await page.locator('#student-select').selectOption(ben);
  await expect.poll(() => app.callsOf('get_dashboard_data').map((c) => c.args.studentId)).toEqual([ada, ben]);
  await expect.poll(() => summary(page)).toEqual([['Total Answered', '2'], ['Correct', '0'], ['Accuracy', '0%']]);
  await expectText(page.locator('#dashboard-student-name'), 'Ada');
  await openReport(page);
  await expectText(page.locator('#dashboard-student-name'), 'Ben');
});

test('opening with a failed subject list: console line, the filter keeps its options and choice, the report loads', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Ola');
  const maths = await addSubject(app, 'Maths');
  const inMaths = await addCard(app, sid, { question: 'Maths Q', answer: 'a', subjectId: maths });
  const loose = await addCard(app, sid, { question: 'Loose Q', answer: 'b' });
  await addAttempts(app, sid, inMaths, 1, 0);
  await addAttempts(app, sid, loose, 0, 1);
  await ui.openAsParent(app);
  await openReport(page);
  await page.locator('#dashboard-subject-filter').selectOption(maths);
  await expect.poll(() => entries(page)).toEqual([['Correct', expect.any(String), 'Maths Q']]);
  await page.locator('#close-dashboard-btn').click();

  // A subject added meanwhile cannot reach the filter while the list fails.
  await addSubject(app, 'Art');
  app.failNext('get_subjects', 'disk on fire');
  const before = app.calls.length;
  await openReport(page);
  await expect.poll(() => app.calls.slice(before).map((c) => [c.cmd, c.args])).toEqual([
    ['get_subjects', {}],
    ['get_dashboard_data', { studentId: sid, subjectId: maths }],
  ]);
  const filterOptions = page.locator('#dashboard-subject-filter option').evaluateAll((os) => os.map((o) => [o.value, o.textContent]));
  expect(await filterOptions).toEqual([['all', 'All Subjects'], [maths, 'Maths']]);
  await expect(page.locator('#dashboard-subject-filter')).toHaveValue(maths);
  await expect.poll(() => summary(page)).toEqual([['Total Answered', '1'], ['Correct', '1'], ['Accuracy', '100%']]);
  expect(app.consoleLines.some((l) => l.includes('Error loading subjects for dashboard filter:') && l.includes('disk on fire'))).toBe(true);
  await ui.expectNoModal();
});
