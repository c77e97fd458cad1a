// The student's pass over a subject: grading, recording, review, completion and the Enter key.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui, expectText, settle } = require('../support/ui');
const { PARENT, TEXT } = require('../support/data');
const { addStudent, addSubject, addCard } = require('../support/seed');

const view = (page) => ({
  study: page.locator('#study-session-view'),
  list: page.locator('#cards-view'),
  progress: page.locator('#study-progress'),
  question: page.locator('#study-question'),
  input: page.locator('#study-answer-input'),
  choices: page.locator('#study-choices-area .choice-btn'),
  check: page.locator('#check-answer-btn'),
  result: page.locator('#study-answer'),
  next: page.locator('#next-card-btn'),
  review: page.locator('#review-incorrect-btn'),
  start: page.locator('#start-study-btn'),
});

// Answers the card on screen from a table keyed by question: a text to type or a choice label.
async function answerShown(page, answers, { via = 'enter' } = {}) {
  const v = view(page);
  await expect(v.check).toBeVisible();
  const q = await v.question.textContent();
  if (!(q in answers)) throw new Error(`no answer scripted for question ${JSON.stringify(q)}`);
  const a = answers[q];
  if (a.choice !== undefined) {
    await expect(v.input).toBeHidden();
    // The focus is in the card, on its first choice; no choice is pressed before the pick, and
    // only the picked one after it.
    await expect(v.choices.first()).toBeFocused();
    await expect(v.choices.and(page.locator('[aria-pressed="false"]'))).toHaveCount(await v.choices.count());
    const picked = v.choices.filter({ hasText: new RegExp(`^${a.choice.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`) });
    await picked.click();
    await expect(picked).toHaveAttribute('aria-pressed', 'true');
    await expect(v.choices.and(page.locator('[aria-pressed="true"]'))).toHaveCount(1);
  } else {
    await expect(v.input).toBeVisible();
    await expect(v.input).toBeFocused();
    await v.input.fill(a.text);
  }
  if (via === 'enter') await page.keyboard.press('Enter');
  else await v.check.click();
  await expect(v.result).toBeVisible();
  return q;
}

async function seedSubject(app, name, cards, { published = true } = {}) {
  const sid = app.studentId || (app.studentId = await addStudent(app, 'Kit'));
  const subjectId = await addSubject(app, name, { published });
  const ids = {};
  for (const c of cards) ids[c.question] = await addCard(app, sid, { ...c, subjectId });
  return { sid, subjectId, ids };
}

test('a full pass with a miss, the review, "Great Job!" and completion', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  const { sid, ids } = await seedSubject(app, 'Science', [
    { question: 'Capital of France?', answer: 'Paris' },
    { question: 'Sky colour?', choices: ['Green', '*Blue', 'Red'] },
    { question: 'Water is wet?', choices: ['*True', 'False'] },
  ]);
  await addSubject(app, 'Unpublished');
  await ui.openAsStudent(app);
  await expect(page.locator('#student-subject-list li', { hasText: 'Science' })).toHaveCSS('background-color', 'rgb(59, 130, 246)');
  await v.start.click();
  await expect(v.study).toBeVisible();
  await expect(v.list).toBeHidden();
  const side = page.locator('#student-subject-list li', { hasText: 'Science' });
  await expect(side).toHaveCSS('pointer-events', 'none');
  await expect(side).toHaveCSS('opacity', '0.5');

  const answers = {
    'Capital of France?': { text: 'London' },
    'Sky colour?': { choice: 'Blue' },
    'Water is wet?': { choice: 'True' },
  };
  const seen = [];
  for (let i = 0; i < 3; i += 1) {
    await expectText(v.progress, `Question ${i + 1} of 3 (${2 - i} remaining)`);
    await expect(v.next).toBeHidden();
    const q = await answerShown(page, answers, { via: i === 1 ? 'click' : 'enter' });
    seen.push(q);
    // The result line shows inside the card's status region, which is announced when it takes it.
    await expect(page.locator('#study-result-status')).toHaveAttribute('role', 'status');
    await expect(page.locator('#study-result-status > #study-answer')).toBeVisible();
    if (q === 'Capital of France?') {
      await expect(v.result).toHaveText("Incorrect. You'll see this one again later!");
    } else {
      await expect(v.result).toHaveText('Correct!');
      await expect(page.locator('#study-answer, #study-answer *', { hasText: /^Correct!$/ }).last()).toHaveCSS('color', 'rgb(16, 185, 129)');
    }
    await expect(v.check).toBeHidden();
    await expect(v.next).toBeVisible();
    await expect(v.next).toBeFocused();
    await expect(v.next).toHaveText(i === 2 ? 'Complete Lesson (Enter)' : 'Next Card (Enter)');
    await page.keyboard.press('Enter');
  }
  expect([...seen].sort()).toEqual(Object.keys(answers).sort());
  await ui.modal('Review Time!', 'You missed 1 questions. Click "Review Incorrect Answers" to try them again, or select another subject.');
  await expect(v.study).toBeHidden();
  await expect(v.list).toBeVisible();
  await expect(v.review).toBeVisible();
  await expect(side).toHaveCSS('opacity', '1');
  await expect(side).not.toHaveCSS('pointer-events', 'none');
  await ui.enter();
  await ui.expectClosed();
  await settle(page);
  await expect(v.study, 'the Enter that closed the alert does not start the review').toBeHidden();
  await page.keyboard.press('Enter');
  await expect(v.study).toBeVisible();
  await expect(v.review).toBeHidden();
  await expectText(v.progress, 'Review: Question 1 of 1 (0 remaining)');
  await expect(v.question).toHaveText('Capital of France?');
  await expect(v.next).toBeHidden();
  await answerShown(page, { 'Capital of France?': { text: ' paris ' } });
  await expect(v.next).toHaveText('Complete Review (Enter)');
  await page.keyboard.press('Enter');
  await ui.alert('Great Job!', 'You finished reviewing your missed questions!');
  await expect(v.list).toBeVisible();
  await expect(page.locator('#student-subject-list li', { hasText: 'Science' })).toBeHidden();
  await expect(v.start).toBeHidden();
  await expect(page.locator('#cards-container')).toHaveText(TEXT.allDone);

  const recorded = app.callsOf('save_attempt').map((c) => c.args);
  expect(recorded.slice(0, 3).sort((a, b) => a.cardId.localeCompare(b.cardId))).toEqual([
    { studentId: sid, cardId: ids['Capital of France?'], isCorrect: false },
    { studentId: sid, cardId: ids['Sky colour?'], isCorrect: true },
    { studentId: sid, cardId: ids['Water is wet?'], isCorrect: true },
  ].sort((a, b) => a.cardId.localeCompare(b.cardId)));
  expect(recorded[3]).toEqual({ studentId: sid, cardId: ids['Capital of France?'], isCorrect: true });
  expect(recorded).toHaveLength(4);
  const stored = await app.invoke('get_dashboard_data', { studentId: sid, subjectId: null });
  expect(stored.map((a) => a.is_correct).sort()).toEqual([false, true, true, true]);

  // Completion lasts until a mode is entered again.
  await page.locator('#mode-toggle-btn').click();
  await ui.login(null);
  await expect(page.locator('#student-subject-list li', { hasText: 'Science' })).toBeVisible();
});

test('a pass without misses completes the subject at once; the next one is preselected', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  await seedSubject(app, 'Alpha', [{ question: 'One?', answer: '1' }]);
  await seedSubject(app, 'Beta', [{ question: 'Two?', answer: '2' }]);
  await ui.openAsStudent(app);
  await page.locator('#student-subject-list li', { hasText: 'Alpha' }).click();
  await v.start.click();
  await expectText(v.progress, 'Question 1 of 1 (0 remaining)');
  await answerShown(page, { 'One?': { text: '1' } });
  await expect(v.next).toHaveText('Complete Lesson (Enter)');
  await v.next.click();
  await expect(v.list).toBeVisible();
  await expect(page.locator('#student-subject-list li', { hasText: 'Alpha' })).toBeHidden();
  await expect(page.locator('#student-subject-list li', { hasText: 'Beta' })).toHaveCSS('background-color', 'rgb(59, 130, 246)');
  await ui.expectNoModal();
  await v.start.click();
  await answerShown(page, { 'Two?': { text: '2' } });
  await page.keyboard.press('Enter');
  await expect(page.locator('#cards-container')).toHaveText(TEXT.allDone);
  await expect(v.start).toBeHidden();
});

test('with no subject picked the pass covers every published subject and completes nothing', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  await seedSubject(app, 'Alpha', [{ question: 'One?', answer: '1' }]);
  await seedSubject(app, 'Beta', [{ question: 'Two?', answer: '2' }]);
  await seedSubject(app, 'Gamma', [{ question: 'Three?', answer: '3' }], { published: false });
  await ui.openAsStudent(app);
  await v.start.click();
  expect(app.callsOf('get_study_session').at(-1).args).toEqual({ studentId: app.studentId, subjectId: null });
  for (let i = 0; i < 2; i += 1) {
    await answerShown(page, { 'One?': { text: '1' }, 'Two?': { text: '2' } });
    await page.keyboard.press('Enter');
  }
  await expect(v.list).toBeVisible();
  await expect(page.locator('#student-subject-list li', { hasText: 'Alpha' })).toBeVisible();
  await expect(page.locator('#student-subject-list li', { hasText: 'Beta' })).toBeVisible();
});

test('an empty subject: "Empty" alert, nothing changes', async ({ app, page }) => {
  const ui = new Ui(page);
  await seedSubject(app, 'Void', []);
  await ui.openAsStudent(app);
  await view(page).start.click();
  await ui.alert('Empty', 'No cards available for this subject.');
  await expect(view(page).study).toBeHidden();
  await expect(view(page).list).toBeVisible();
});

// Typed answer against stored answer, after trimming, full lower-casing and deleting
// . , / # ! $ % ^ & * ; : { } = - _ ` ~ ( )
const normalisation = [
  ['blanks and capitals', 'paris', '  PaRiS \t'],
  ['the Unicode blank set at both ends', 'answer', '\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\ufeff\u000banswer\f\r\n'],
  ['a zero-width space is not a blank', 'answer', '\u200banswer', false],
  ['a next-line character is not a blank', 'answer', '\u0085answer', false],
  ['a final full stop', 'The end.', 'the end'],
  ['a blank before the full stop', 'the end', 'the end .', false],
  ['hyphen: e-mail', 'email', 'e-mail'],
  ['slash: 3/4', '34', '3/4'],
  ['parentheses', 'x', '(x)'],
  ['all 21 deleted characters', 'abcdefghijklmnopqrstuv', 'a.b,c/d#e!f$g%h^i&j*k;l:m{n}o=p-q_r`s~t(u)v'],
  ['an apostrophe stays', "it's", 'its', false],
  ['a question mark stays', 'why?', 'why', false],
  ['brackets stay', 'x', '[x]', false],
  ['quotes stay', 'x', '"x"', false],
  ['accents stay', 'café', 'cafe', false],
  ['inner blanks stay', 'new york', 'newyork', false],
  ['full lower case: final sigma', 'σας', 'ΣΑΣ'],
  ['full lower case: dotted capital I', 'i\u0307stanbul', 'İSTANBUL'],
  ['empty typed, stored empty', null, ''],
  ['empty typed, stored only deleted characters', '...', ''],
  ['empty typed, stored text', 'x', '', false],
];

test('answer normalisation', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  const cards = normalisation.map(([name, stored]) => ({ question: name, answer: stored }));
  const { ids } = await seedSubject(app, 'Typing', cards);
  await ui.openAsStudent(app);
  await v.start.click();
  const answers = Object.fromEntries(normalisation.map(([name, , typed]) => [name, { text: typed }]));
  for (let i = 0; i < normalisation.length; i += 1) {
    await answerShown(page, answers, { via: i % 2 ? 'click' : 'enter' });
    await page.keyboard.press('Enter');
  }
  await ui.modal('Review Time!');
  const byCard = Object.fromEntries(app.callsOf('save_attempt').map((c) => [c.args.cardId, c.args.isCorrect]));
  const got = Object.fromEntries(normalisation.map(([name]) => [name, byCard[ids[name]]]));
  const want = Object.fromEntries(normalisation.map(([name, , , ok = true]) => [name, ok]));
  expect(got).toEqual(want);
  const missed = app.callsOf('save_attempt').filter((c) => !c.args.isCorrect).map((c) => c.args.cardId);
  await expectText(ui.message, `You missed ${missed.length} questions. Click "Review Incorrect Answers" to try them again, or select another subject.`);
  await ui.ok();
  // The review goes through the misses in the order missed; missing them all again still ends
  // with "Great Job!" and completes the subject.
  await v.review.click();
  const nameOf = Object.fromEntries(Object.entries(ids).map(([name, id]) => [id, name]));
  for (let k = 0; k < missed.length; k += 1) {
    await expectText(v.progress, `Review: Question ${k + 1} of ${missed.length} (${missed.length - 1 - k} remaining)`);
    await expect(v.question).toHaveText(nameOf[missed[k]]);
    await answerShown(page, { [nameOf[missed[k]]]: { text: 'zzz' } });
    await expect(v.next).toHaveText(k === missed.length - 1 ? 'Complete Review (Enter)' : 'Next Card (Enter)');
    await page.keyboard.press('Enter');
  }
  await ui.alert('Great Job!', 'You finished reviewing your missed questions!');
  await expect(v.review).toBeHidden();
  await expect(page.locator('#cards-container')).toHaveText(TEXT.allDone);
  const reviewCalls = app.callsOf('save_attempt').slice(normalisation.length);
  expect(reviewCalls.map((c) => [c.args.cardId, c.args.isCorrect])).toEqual(missed.map((id) => [id, false]));
});

test('starting a new pass instead of the review withdraws the offer', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  await seedSubject(app, 'Again', [{ question: 'Q?', answer: 'a' }]);
  await ui.openAsStudent(app);
  await v.start.click();
  await answerShown(page, { 'Q?': { text: 'b' } });
  await page.keyboard.press('Enter');
  await ui.alert('Review Time!', 'You missed 1 questions. Click "Review Incorrect Answers" to try them again, or select another subject.');
  await expect(v.review).toBeVisible();
  await v.start.click();
  await expect(v.study).toBeVisible();
  await expect(v.review).toBeHidden();
  await expectText(v.progress, 'Question 1 of 1 (0 remaining)');
  await answerShown(page, { 'Q?': { text: 'a' } });
  await page.keyboard.press('Enter');
  await expect(page.locator('#cards-container')).toHaveText(TEXT.allDone);
  await ui.expectNoModal();
});

test('choice cards: nothing selected warns; the Enter closing the warning does not check; an unmarked list grades every choice wrong', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  const { ids } = await seedSubject(app, 'Choices', [{ question: 'No mark', choices: ['<b>a</b>', 'b', 'c'] }]);
  await ui.openAsStudent(app);
  await v.start.click();
  await expect(v.choices).toHaveText(['<b>a</b>', 'b', 'c']);
  await expect(v.choices.locator('b')).toHaveCount(0);
  await page.keyboard.press('Enter');
  await ui.alert('Warning', 'Please select an answer.', 'enter');
  await ui.expectNoModal();
  expect(app.callsOf('save_attempt')).toEqual([]);
  await expect(v.check).toBeVisible();
  await v.choices.nth(1).click();
  await expect(v.choices.nth(1)).toHaveClass(/selected/);
  await v.choices.nth(0).click();
  await expect(v.choices.nth(0)).toHaveClass(/selected/);
  await expect(v.choices.nth(1)).not.toHaveClass(/selected/);
  await page.keyboard.press('Enter');
  await expect(v.result).toHaveText("Incorrect. You'll see this one again later!");
  expect(app.callsOf('save_attempt').map((c) => c.args)).toEqual([{ studentId: app.studentId, cardId: ids['No mark'], isCorrect: false }]);
});

test('Enter while the login prompt is open during a pass neither checks nor advances', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  await seedSubject(app, 'Solo', [{ question: 'Q?', answer: 'a' }, { question: 'R?', answer: 'b' }]);
  await ui.openAsStudent(app);
  await v.start.click();
  await expect(v.input).toBeFocused();
  await v.input.fill('a');
  await page.locator('#mode-toggle-btn').click();
  await ui.login('0000');
  await ui.alert('Error', 'Incorrect PIN.', 'enter');
  await ui.modal('Drillwise');
  await page.keyboard.press('Escape');
  expect(app.callsOf('save_attempt')).toEqual([]);
  await ui.expectStudentMode();
  await expect(v.study, 'entering student mode closes the pass').toBeHidden();
  await expect(v.list).toBeVisible();
  await page.keyboard.press('Enter');
  await settle(page);
  expect(app.callsOf('save_attempt')).toEqual([]);
});

test('a second check while the first is recorded is ignored', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  await seedSubject(app, 'Twice', [{ question: 'Q?', answer: 'a' }, { question: 'R?', answer: 'b' }]);
  await ui.openAsStudent(app);
  await v.start.click();
  await expect(v.input).toBeFocused();
  await v.input.fill('nope');
  const release = app.hold('save_attempt');
  await page.keyboard.press('Enter');
  // The first check is being recorded: its call waits until it is released.
  await expect.poll(() => app.callsOf('save_attempt').length).toBe(1);
  await page.keyboard.press('Enter');
  await v.check.evaluate((b) => b.click());
  release();
  await expect(v.result).toBeVisible();
  await settle(page);
  expect(app.callsOf('save_attempt')).toHaveLength(1);
  await expect(v.next).toHaveText('Next Card (Enter)');
  await expect(v.progress).toHaveText('Question 1 of 2 (1 remaining)');
});

test('a failed recording shows the error; the card stays and can be graded again', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  const { ids } = await seedSubject(app, 'Fragile', [{ question: 'Gone?', answer: 'yes' }]);
  await ui.openAsStudent(app);
  await v.start.click();
  await v.input.fill('yes');
  await app.invoke('delete_card', { id: ids['Gone?'] });
  await page.keyboard.press('Enter');
  await ui.alert('Error', 'Error saving attempt: FOREIGN KEY constraint failed');
  await expect(v.result).toBeHidden();
  await expect(v.check).toBeVisible();
  await expect(v.input).toHaveValue('yes');
  await v.check.click();
  await ui.alert('Error', 'Error saving attempt: FOREIGN KEY constraint failed');
  expect(app.callsOf('save_attempt')).toHaveLength(2);
});

test('picking another student during a pass closes it without recording for the new student', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  await seedSubject(app, 'Shared', [{ question: 'Q?', answer: 'a' }]);
  const other = await addStudent(app, 'Zara');
  await ui.openAsStudent(app);
  await v.start.click();
  await v.input.fill('a');
  await page.locator('#student-select').selectOption(other);
  await expect(v.study).toBeHidden();
  await expect(v.list).toBeVisible();
  await page.keyboard.press('Enter');
  await settle(page);
  expect(app.callsOf('save_attempt')).toEqual([]);
});

test('a subject chosen from the keyboard while the review is offered: the key chooses it and does not start the review', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  await seedSubject(app, 'Alpha', [{ question: 'One?', answer: '1' }]);
  await seedSubject(app, 'Beta', [{ question: 'Two?', answer: '2' }]);
  await ui.openAsStudent(app);
  const alpha = page.locator('#student-subject-list li', { hasText: 'Alpha' });
  const beta = page.locator('#student-subject-list li', { hasText: 'Beta' });
  await alpha.getByRole('button').focus();
  await page.keyboard.press('Enter');
  await expect(alpha).toHaveClass(/is-current/);
  await v.start.click();
  await answerShown(page, { 'One?': { text: 'wrong' } });
  await page.keyboard.press('Enter');
  await ui.alert('Review Time!', 'You missed 1 questions. Click "Review Incorrect Answers" to try them again, or select another subject.');
  await expect(v.review).toBeVisible();

  for (const key of ['Enter', ' ']) {
    await beta.getByRole('button').focus();
    await page.keyboard.press(key);
    await expect(beta).toHaveClass(/is-current/);
    await settle(page);
    await expect(beta.getByRole('button')).toBeFocused();
    await expect(v.study, `${JSON.stringify(key)} on a subject does not start the review`).toBeHidden();
    await expect(v.review).toBeVisible();
  }
  // The same key anywhere else starts it.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Enter');
  await expect(v.study).toBeVisible();
  await expect(v.review).toBeHidden();
  await expectText(v.progress, 'Review: Question 1 of 1 (0 remaining)');
  await ui.expectNoModal();
});

test('the sidebar locked by a pass: its subjects leave the tab order, and neither a click nor a key on a subject chooses it or checks the card', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  await seedSubject(app, 'Alpha', [{ question: 'One?', answer: '1' }]);
  await seedSubject(app, 'Beta', [{ question: 'Two?', answer: '2' }]);
  await ui.openAsStudent(app);
  const items = page.locator('#student-subject-list li');
  const alpha = items.filter({ hasText: 'Alpha' });
  const beta = items.filter({ hasText: 'Beta' });
  await alpha.click();
  await expect(alpha).toHaveClass(/is-current/);
  await v.start.click();
  await expect(v.input).toBeFocused();
  for (const item of [alpha, beta]) {
    await expect(item).toHaveClass(/is-locked/);
    await expect(item.getByRole('button')).toHaveAttribute('tabindex', '-1');
  }
  await v.input.fill('1');
  const subjectLoads = app.callsOf('get_subjects').length;
  await beta.click({ force: true });
  for (const key of ['Enter', ' ']) {
    await beta.getByRole('button').focus();
    await page.keyboard.press(key);
  }
  await settle(page);
  expect(app.callsOf('get_subjects').length, 'nothing was chosen').toBe(subjectLoads);
  await expect(alpha).toHaveClass(/is-current/);
  await expect(beta).not.toHaveClass(/is-current/);
  await expect(v.check, 'the card is still unchecked').toBeVisible();
  expect(app.callsOf('save_attempt')).toEqual([]);

  await v.input.focus();
  await page.keyboard.press('Enter');
  await expect(v.result).toHaveText('Correct!');
  await page.keyboard.press('Enter');
  await expect(v.list).toBeVisible();
  await expect(alpha).toBeHidden();
  await expect(beta).toHaveClass(/is-current/);
  await expect(beta).not.toHaveClass(/is-locked/);
  await expect(beta.getByRole('button')).toHaveAttribute('tabindex', '0');
});

test('changing the pick on a choice card grades the last choice picked', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  const { ids } = await seedSubject(app, 'Colours', [{ question: 'Sky colour?', choices: ['Green', '*Blue', 'Red'] }]);
  await ui.openAsStudent(app);
  await v.start.click();
  await expect(v.choices).toHaveText(['Green', 'Blue', 'Red']);
  await v.choices.nth(1).click();
  await v.choices.nth(2).click();
  await expect(v.choices.nth(2)).toHaveClass(/selected/);
  await expect(page.locator('#study-choices-area .choice-btn.selected')).toHaveCount(1);
  await v.check.click();
  await expect(v.result).toHaveText("Incorrect. You'll see this one again later!");
  await page.keyboard.press('Enter');
  await ui.alert('Review Time!');
  await v.review.click();
  await expect(page.locator('#study-choices-area .choice-btn.selected'), 'a new card starts with nothing picked').toHaveCount(0);
  await v.choices.nth(0).click();
  await v.choices.nth(1).click();
  await page.keyboard.press('Enter');
  await expect(v.result).toHaveText('Correct!');
  expect(app.callsOf('save_attempt').map((c) => c.args.isCorrect)).toEqual([false, true]);
  expect(app.callsOf('save_attempt').map((c) => c.args.cardId)).toEqual([ids['Sky colour?'], ids['Sky colour?']]);
});

test('the review offer across mode entries: a cancelled login keeps it for Enter, parent mode withdraws it', async ({ app, page }) => {
  const ui = new Ui(page);
  const v = view(page);
  await seedSubject(app, 'Alpha', [{ question: 'One?', answer: '1' }]);
  await seedSubject(app, 'Beta', [{ question: 'Two?', answer: '2' }]);
  const wrong = { 'One?': { text: 'x' }, 'Two?': { text: 'x' } };
  const missBoth = async () => {
    await v.start.click();
    for (let i = 0; i < 2; i += 1) {
      await answerShown(page, wrong);
      await page.keyboard.press('Enter');
    }
    await ui.alert('Review Time!', 'You missed 2 questions. Click "Review Incorrect Answers" to try them again, or select another subject.');
    await expect(v.review).toBeVisible();
  };
  const pressEnterOnPage = async () => {
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('Enter');
  };
  await ui.openAsStudent(app);
  await missBoth();

  await page.locator('#mode-toggle-btn').click();
  await ui.login(null);
  await ui.expectStudentMode();
  await expect(v.review, 'a cancelled login keeps the offer').toBeVisible();
  await pressEnterOnPage();
  await expect(v.study).toBeVisible();
  await expectText(v.progress, 'Review: Question 1 of 2 (1 remaining)');
  for (let i = 0; i < 2; i += 1) {
    await answerShown(page, { 'One?': { text: '1' }, 'Two?': { text: '2' } });
    await page.keyboard.press('Enter');
  }
  await ui.alert('Great Job!', 'You finished reviewing your missed questions!');
  await expect(v.review).toBeHidden();

  await missBoth();
  await page.locator('#mode-toggle-btn').click();
  await ui.login(PARENT.pin);
  await ui.expectParentMode();
  await expect(v.review, 'parent mode withdraws the offer').toBeHidden();
  const passes = app.callsOf('get_study_session').length;
  const attempts = app.callsOf('save_attempt').length;
  for (const mode of ['parent', 'student']) {
    if (mode === 'student') {
      await page.locator('#mode-toggle-btn').click();
      await ui.expectStudentMode();
      await expect(v.review).toBeHidden();
    }
    await pressEnterOnPage();
    await settle(page);
    await expect(v.study, `Enter in ${mode} mode starts no review`).toBeHidden();
    await expect(v.list).toBeVisible();
  }
  expect(app.callsOf('get_study_session')).toHaveLength(passes);
  expect(app.callsOf('save_attempt')).toHaveLength(attempts);
  await ui.expectNoModal();
});
