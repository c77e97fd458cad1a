// The parent's card list (ten to a page) and the card editor with its three question types.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui, expectText, settle } = require('../support/ui');
const { TEXT } = require('../support/data');
const { addStudent, addSubject, addCard } = require('../support/seed');

const editor = (page) => ({
  view: page.locator('#card-editor-view'),
  title: page.locator('#card-editor-title'),
  subject: page.locator('#card-subject-select'),
  type: page.locator('#card-type-select'),
  question: page.locator('#card-question-input'),
  answer: page.locator('#card-answer-input'),
  choice: (k) => page.locator(`#choice-input-${k}`),
  correct: (i) => page.locator(`input[name="correct-choice"][value="${i}"]`),
  tf: (v) => page.locator(`input[name="correct-tf"][value="${v}"]`),
  save: page.locator('#save-card-btn'),
  cancel: page.locator('#cancel-edit-btn'),
});

// The editor's visible state, for comparing a re-opened card with what was saved.
async function editorState(page) {
  return page.evaluate(() => {
    const v = (id) => document.getElementById(id).value;
    const shown = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
    const checked = (name) => { const r = document.querySelector(`input[name="${name}"]:checked`); return r ? r.value : null; };
    return {
      type: v('card-type-select'),
      areas: ['text-answer-area', 'choices-area', 'true-false-area'].filter(shown),
      question: v('card-question-input'),
      answer: v('card-answer-input'),
      choices: [1, 2, 3, 4].map((k) => v(`choice-input-${k}`)),
      correct: checked('correct-choice'),
      tf: checked('correct-tf'),
    };
  });
}

async function rowTexts(page) {
  // Rendered lines of each row, blank lines dropped.
  return page.locator('#cards-container .card-item .card-content').evaluateAll((els) => els.map(
    (e) => e.innerText.split('\n').map((l) => l.trim()).filter((l) => l !== '').join('\n')));
}

async function openWithStudent(app, page, ui) {
  const sid = await addStudent(app, 'Pia');
  await ui.openAsParent(app);
  await expect(page.locator('#cards-container')).toHaveText(TEXT.noCards);
  return sid;
}

test.describe('paging', () => {
  const questions = (n) => Array.from({ length: n }, (_, i) => `Question ${String(i + 1).padStart(2, '0')}`);

  test('10 cards: one page and no paging bar', async ({ app, page }) => {
    const ui = new Ui(page);
    const sid = await addStudent(app, 'Pia');
    for (const q of questions(10)) await addCard(app, sid, { question: q, answer: 'a' });
    await ui.openAsParent(app);
    await expect(page.locator('.card-item')).toHaveCount(10);
    await expect(page.locator('#pagination-controls')).toBeHidden();
  });

  test('11 cards: Page 1 of 2, then page 2 with one card; deleting it shows page 1', async ({ app, page }) => {
    const ui = new Ui(page);
    const sid = await addStudent(app, 'Pia');
    for (const q of questions(11)) await addCard(app, sid, { question: q, answer: 'a' });
    const order = (await app.invoke('get_cards', { studentId: sid, subjectId: null })).map((c) => `Q: ${c.question}\nA: a`);
    await ui.openAsParent(app);
    const bar = page.locator('#pagination-controls');
    await expect(bar).toBeVisible();
    await expect(bar).toHaveCSS('display', 'flex');
    await expect(bar).toContainText('Page 1 of 2');
    await expect(bar.locator('button', { hasText: 'Previous' })).toBeDisabled();
    await expect(bar.locator('button', { hasText: 'Previous' })).toHaveCSS('opacity', '0.5');
    await expect(bar.locator('button', { hasText: 'Next' })).toBeEnabled();
    await expect.poll(() => rowTexts(page)).toEqual(order.slice(0, 10));
    await bar.locator('button', { hasText: 'Next' }).click();
    await expect(bar).toContainText('Page 2 of 2');
    await expect.poll(() => rowTexts(page)).toEqual(order.slice(10));
    await expect(bar.locator('button', { hasText: 'Next' })).toBeDisabled();
    await expect(bar.locator('button', { hasText: 'Previous' })).toBeEnabled();
    await page.locator('.card-item button', { hasText: 'Delete' }).click();
    await ui.confirm('Delete Card', 'Delete this card?');
    await expect(page.locator('.card-item')).toHaveCount(10);
    await expect.poll(() => rowTexts(page)).toEqual(order.slice(0, 10));
    await expect(bar).toBeHidden();
  });

  test('Edit and Delete act on the card of their own row, on either page and after a reload', async ({ app, page }) => {
    const ui = new Ui(page);
    const e = editor(page);
    const sid = await addStudent(app, 'Pia');
    const science = await addSubject(app, 'Science');
    for (const q of questions(12)) await addCard(app, sid, { question: q, answer: `answer of ${q}` });
    await addCard(app, sid, { question: 'Sky colour?', choices: ['Green', '*Blue'], subjectId: science });
    const cards = await app.invoke('get_cards', { studentId: sid, subjectId: null });
    expect(cards).toHaveLength(13);
    await ui.openAsParent(app);
    const bar = page.locator('#pagination-controls');
    const row = (card) => page.locator('#cards-container .card-item').filter({ hasText: `Q: ${card.question}` });
    const goTo = async (n) => {
      if (!(await bar.textContent()).includes(`Page ${n} of 2`)) {
        await bar.locator('button', { hasText: n === 1 ? 'Previous' : 'Next' }).click();
      }
      await expect(bar).toContainText(`Page ${n} of 2`);
    };
    const opensAsStored = async (card) => {
      await goTo(cards.indexOf(card) < 10 ? 1 : 2);
      await row(card).locator('button', { hasText: 'Edit' }).click();
      await expectText(e.title, 'Edit Card');
      if (card.choices) {
        expect(await editorState(page)).toMatchObject({ type: 'multiple_choice', question: card.question, choices: ['Green', 'Blue', '', ''], correct: '1' });
        await expect(e.subject).toHaveValue(science);
      } else {
        expect(await editorState(page)).toMatchObject({ type: 'text', question: card.question, answer: card.answer });
        await expect(e.subject.locator('option')).toHaveCount(2);
        await expect(e.subject).toHaveValue('');
      }
      await e.cancel.click();
      await expect(e.view).toBeHidden();
    };
    for (const index of [2, 9, 10, 12]) await opensAsStored(cards[index]);
    await opensAsStored(cards.find((card) => card.choices));

    // Delete on page 2's middle row removes that card; after the reload the rows still reach theirs.
    await goTo(2);
    await row(cards[11]).locator('button', { hasText: 'Delete' }).click();
    await ui.confirm('Delete Card', 'Delete this card?');
    await expect(page.locator('#cards-container .card-item')).toHaveCount(2);
    expect(app.callsOf('delete_card').map((c) => c.args)).toEqual([{ id: cards[11].id }]);
    await opensAsStored(cards[12]);
    await opensAsStored(cards[10]);
  });
});

test.describe('editor', () => {
  test('text card: trimmed question and answer sent, listed, re-opened, and updated', async ({ app, page }) => {
    const ui = new Ui(page);
    const sid = await openWithStudent(app, page, ui);
    const e = editor(page);
    await page.locator('#add-card-btn').click();
    await expect(e.view).toBeVisible();
    await expectText(e.title, 'Add New Card');
    await expect(e.cancel).toBeHidden();
    expect(await editorState(page)).toMatchObject({ type: 'text', areas: ['text-answer-area'], question: '', answer: '' });
    await e.question.fill('  What is <2+2> & more?  ');
    await e.answer.fill('\t four \n');
    await e.save.click();
    await expect(e.view).toBeHidden();
    expect(app.callsOf('create_card').map((c) => c.args)).toEqual([
      { studentId: sid, subjectId: null, question: 'What is <2+2> & more?', answer: 'four', choices: null }]);
    await expect.poll(() => rowTexts(page)).toEqual(['Q: What is <2+2> & more?\nA: four']);
    await page.locator('.card-item button', { hasText: 'Edit' }).click();
    await expectText(e.title, 'Edit Card');
    await expect(e.cancel).toBeVisible();
    expect(await editorState(page)).toMatchObject({ type: 'text', areas: ['text-answer-area'], question: 'What is <2+2> & more?', answer: 'four', choices: ['', '', '', ''] });
    await e.answer.fill('4');
    await e.save.click();
    await expect(e.view).toBeHidden();
    const card = (await app.invoke('get_cards', { studentId: sid, subjectId: null }))[0];
    expect(app.callsOf('update_card').map((c) => c.args)).toEqual([
      { studentId: sid, subjectId: null, question: 'What is <2+2> & more?', answer: '4', choices: null, id: card.id }]);
    await expect.poll(() => rowTexts(page)).toEqual(['Q: What is <2+2> & more?\nA: 4']);
  });

  // Each form as the parent fills it: what goes out, how the row reads, and how it re-opens.
  const saveCases = [
    { name: 'true/false with True', type: 'true_false', tf: 'True', sent: ['*True', 'False'], row: ['✓ True', 'False'],
      reopened: { type: 'true_false', areas: ['true-false-area'], tf: 'True', answer: '', choices: ['', '', '', ''] } },
    { name: 'true/false with False', type: 'true_false', tf: 'False', sent: ['True', '*False'], row: ['True', '✓ False'],
      reopened: { type: 'true_false', areas: ['true-false-area'], tf: 'False' } },
    { name: 'three choices, second marked', type: 'multiple_choice', rows: ['Red', 'Blue', 'Green', ''], pick: 1, sent: ['Red', '*Blue', 'Green'], row: ['Red', '✓ Blue', 'Green'],
      reopened: { type: 'multiple_choice', areas: ['choices-area'], choices: ['Red', 'Blue', 'Green', ''], correct: '1', answer: '' } },
    { name: 'an empty row between', type: 'multiple_choice', rows: ['Red', '', ' Blue ', 'Green'], pick: 2, sent: ['Red', '*Blue', 'Green'], row: ['Red', '✓ Blue', 'Green'],
      reopened: { choices: ['Red', 'Blue', 'Green', ''], correct: '1' } },
    { name: 'row 2 empty, row 4 marked', type: 'multiple_choice', rows: ['A', '', 'C', 'D'], pick: 3, sent: ['A', 'C', '*D'], row: ['A', 'C', '✓ D'],
      reopened: { choices: ['A', 'C', 'D', ''], correct: '2' } },
    { name: 'a typed "*" above the marked row', type: 'multiple_choice', rows: ['*X', 'Y', '', ''], pick: 1, sent: ['*X', '*Y'], row: ['✓ X', 'Y'], resent: ['*X', 'Y'],
      reopened: { choices: ['X', 'Y', '', ''], correct: '0' } },
  ];
  for (const c of saveCases) {
    test(`saving ${c.name}`, async ({ app, page }) => {
      const ui = new Ui(page);
      const sid = await openWithStudent(app, page, ui);
      const e = editor(page);
      await page.locator('#add-card-btn').click();
      await e.question.fill('Pick one');
      await e.type.selectOption(c.type);
      if (c.type === 'true_false') {
        expect((await editorState(page)).areas).toEqual(['true-false-area']);
        await e.tf(c.tf).check();
      } else {
        expect((await editorState(page)).areas).toEqual(['choices-area']);
        for (let k = 0; k < 4; k += 1) await e.choice(k + 1).fill(c.rows[k]);
        await e.correct(c.pick).check();
      }
      await e.save.click();
      await expect(e.view).toBeHidden();
      expect(app.callsOf('create_card').map((x) => x.args)).toEqual([
        { studentId: sid, subjectId: null, question: 'Pick one', answer: null, choices: c.sent }]);
      await expect(page.locator('.card-item')).toHaveCount(1);
      await expect.poll(() => rowTexts(page)).toEqual([`Q: Pick one\n${c.row.join('\n')}`]);
      await page.locator('.card-item button', { hasText: 'Edit' }).click();
      await expect.poll(() => editorState(page)).toMatchObject({ question: 'Pick one', ...c.reopened });
      // Saving the re-opened card unchanged sends the same choices.
      await e.save.click();
      await expect(e.view).toBeHidden();
      expect(app.callsOf('update_card').map((x) => x.args.choices)).toEqual([c.resent || c.sent]);
    });
  }

  test('a stored list with two marked choices shows only the first as correct', async ({ app, page }) => {
    const ui = new Ui(page);
    const sid = await addStudent(app, 'Pia');
    await addCard(app, sid, { question: 'Two marks', choices: ['A', '*B', '*C'] });
    await ui.openAsParent(app);
    await expect.poll(() => rowTexts(page)).toEqual(['Q: Two marks\nA\n✓ B\nC']);
    const correct = page.locator('.card-item .card-content *', { hasText: /^✓ B$/ }).last();
    await expect(correct).toHaveCSS('color', 'rgb(16, 185, 129)');
    await expect(correct).toHaveCSS('font-weight', '700');
    await page.locator('.card-item button', { hasText: 'Edit' }).click();
    await expect.poll(() => editorState(page)).toMatchObject({ type: 'multiple_choice', choices: ['A', 'B', 'C', ''], correct: '1' });
  });

  const warningCases = [
    { name: 'blank question', fill: { question: '   ', answer: 'x' }, message: 'Please fill out the question field.' },
    { name: 'blank text answer', fill: { question: 'Q', answer: ' \n ' }, message: 'Please fill out the answer field.' },
    { name: 'one choice', fill: { question: 'Q', type: 'multiple_choice', rows: ['', 'Only', ' ', ''] }, message: 'Please provide at least two choices.' },
  ];
  for (const c of warningCases) {
    test(`warning for a ${c.name}: nothing sent, editor unchanged`, async ({ app, page }) => {
      const ui = new Ui(page);
      await openWithStudent(app, page, ui);
      const e = editor(page);
      await page.locator('#add-card-btn').click();
      await e.question.fill(c.fill.question);
      if (c.fill.type) {
        await e.type.selectOption(c.fill.type);
        for (let k = 0; k < 4; k += 1) await e.choice(k + 1).fill(c.fill.rows[k]);
      } else {
        await e.answer.fill(c.fill.answer);
      }
      const before = await editorState(page);
      await e.save.click();
      await ui.alert('Warning', c.message, 'enter');
      await expect(e.view).toBeVisible();
      expect(await editorState(page)).toEqual(before);
      expect(app.callsOf('create_card')).toEqual([]);
    });
  }

  test('no student selected: the editor refuses to save', async ({ app, page }) => {
    const ui = new Ui(page);
    await openWithStudent(app, page, ui);
    await page.locator('#student-select').selectOption('');
    await page.locator('#add-card-btn').click();
    await editor(page).question.fill('Q');
    await editor(page).answer.fill('A');
    await editor(page).save.click();
    await ui.alert(null, 'Please select a student first.');
    expect(app.callsOf('create_card')).toEqual([]);
  });

  test('a second "Save Card" while the first waits creates one card', async ({ app, page }) => {
    const ui = new Ui(page);
    const sid = await openWithStudent(app, page, ui);
    const e = editor(page);
    await page.locator('#add-card-btn').click();
    await e.question.fill('Once');
    await e.answer.fill('only');
    const release = app.hold('create_card');
    // The second click lands in the same task as the first, and again once the first save is
    // known to wait for its reply.
    await e.save.evaluate((b) => { b.click(); b.click(); });
    await expect.poll(() => app.callsOf('create_card').length).toBe(1);
    await e.save.evaluate((b) => b.click());
    release();
    await expect(e.view).toBeHidden();
    await settle(page);
    expect(app.callsOf('create_card')).toHaveLength(1);
    expect(await app.invoke('get_cards', { studentId: sid, subjectId: null })).toHaveLength(1);
  });

  test('a failed save shows the error and keeps what was typed', async ({ app, page }) => {
    const ui = new Ui(page);
    await openWithStudent(app, page, ui);
    const sub = await addSubject(app, 'Doomed');
    const e = editor(page);
    await page.locator('#add-card-btn').click();
    await expect(e.subject.locator('option')).toHaveText(['None', 'Doomed']);
    await e.subject.selectOption(sub);
    await e.question.fill('Kept?');
    await e.answer.fill('yes');
    await app.invoke('delete_subject', { subjectId: sub });
    await e.save.click();
    await ui.alert('Error', 'Error saving card: FOREIGN KEY constraint failed');
    await expect(e.view).toBeVisible();
    expect(await editorState(page)).toMatchObject({ question: 'Kept?', answer: 'yes' });
  });

  test('subject filter: preselected in a new card, hides cards without subject; deleted subject opens as None', async ({ app, page }) => {
    const ui = new Ui(page);
    const sid = await addStudent(app, 'Pia');
    const maths = await addSubject(app, 'Maths');
    const art = await addSubject(app, 'Art');
    await addCard(app, sid, { question: 'Loose', answer: 'x' });
    await addCard(app, sid, { question: 'Sum', answer: 'y', subjectId: maths });
    await addCard(app, sid, { question: 'Paint', answer: 'z', subjectId: art });
    await ui.openAsParent(app);
    await expect(page.locator('.card-item')).toHaveCount(3);
    await page.locator('#parent-subject-filter').selectOption(maths);
    await expect(page.locator('.card-item')).toHaveCount(1);
    await expect.poll(() => rowTexts(page)).toEqual(['Q: Sum\nA: y']);
    await page.locator('#add-card-btn').click();
    await expect(editor(page).subject).toHaveValue(maths);
    await editor(page).question.fill('Product');
    await editor(page).answer.fill('p');
    await editor(page).save.click();
    await expect(page.locator('.card-item')).toHaveCount(2);
    expect(app.callsOf('create_card')[0].args.subjectId).toBe(maths);
    // Art goes; its card opens with "None".
    await page.locator('#parent-subject-filter').selectOption('all');
    await page.locator('#parent-subject-list li', { hasText: 'Art' }).locator('button', { hasText: 'Delete' }).click();
    await ui.confirm('Delete Subject', undefined);
    await expect(page.locator('#parent-subject-list li')).toHaveCount(1);
    await page.locator('#parent-subject-filter').selectOption('all');
    await page.locator('.card-item', { hasText: 'Paint' }).locator('button', { hasText: 'Edit' }).click();
    await expect(editor(page).subject.locator('option')).toHaveText(['None', 'Maths']);
    await expect(editor(page).subject).toHaveValue('');
  });

  test('Cancel resets the editor; Add New Card after an edit starts empty', async ({ app, page }) => {
    const ui = new Ui(page);
    const sid = await addStudent(app, 'Pia');
    await addCard(app, sid, { question: 'TF', choices: ['True', '*False'] });
    await ui.openAsParent(app);
    const e = editor(page);
    await page.locator('.card-item button', { hasText: 'Edit' }).click();
    await expect.poll(() => editorState(page)).toMatchObject({ type: 'true_false', tf: 'False' });
    await e.cancel.click();
    await expect(e.view).toBeHidden();
    expect(await editorState(page)).toMatchObject({ type: 'text', question: '', tf: 'True', areas: ['text-answer-area'] });
    await expectText(e.title, 'Add New Card');
    await expect(e.cancel).toBeHidden();
    await page.locator('.card-item button', { hasText: 'Edit' }).click();
    await page.locator('#add-card-btn').click();
    expect(await editorState(page)).toMatchObject({ type: 'text', question: '', tf: 'True' });
    await expectText(e.title, 'Add New Card');
    expect(app.callsOf('update_card')).toEqual([]);
    // Leaving parent mode hides the editor without resetting it; the next opening resets it.
    await e.question.fill('half typed');
    await page.locator('#mode-toggle-btn').click();
    await ui.expectStudentMode();
    await expect(e.view).toBeHidden();
    await expect(e.question).toHaveValue('half typed');
    await page.locator('#mode-toggle-btn').click();
    await ui.login('1357');
    await ui.expectParentMode();
    await expect(e.view).toBeHidden();
    await page.locator('#add-card-btn').click();
    await expect(e.question).toHaveValue('');
  });
});

test('delete one card and delete all: confirmations, cancel does nothing, attempts go too', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Pia');
  const other = await addStudent(app, 'Zed');
  const c1 = await addCard(app, sid, { question: 'One', answer: '1' });
  await addCard(app, sid, { question: 'Two', answer: '2' });
  await addCard(app, other, { question: 'Theirs', answer: '3' });
  await app.invoke('save_attempt', { studentId: sid, cardId: c1, isCorrect: true });
  await ui.openAsParent(app);
  await expect(page.locator('.card-item')).toHaveCount(2);
  await page.locator('.card-item', { hasText: 'Two' }).locator('button', { hasText: 'Delete' }).click();
  await ui.confirm('Delete Card', 'Delete this card?', 'cancel');
  await expect(page.locator('.card-item')).toHaveCount(2);
  expect(app.callsOf('delete_card')).toEqual([]);
  await page.locator('#add-card-btn').click();
  await editor(page).question.fill('draft');
  await page.locator('#delete-all-cards-btn').click();
  await ui.confirm('Delete All', 'Delete ALL cards for this student? This cannot be undone.', 'escape');
  expect(app.callsOf('delete_all_cards')).toEqual([]);
  await page.locator('#delete-all-cards-btn').click();
  await ui.confirm('Delete All', 'Delete ALL cards for this student? This cannot be undone.');
  await expect(page.locator('#cards-container')).toHaveText(TEXT.noCards);
  expect(app.callsOf('delete_all_cards').map((c) => c.args)).toEqual([{ studentId: sid }]);
  expect(await app.invoke('get_dashboard_data', { studentId: sid, subjectId: null })).toEqual([]);
  expect(await app.invoke('get_cards', { studentId: other, subjectId: null })).toHaveLength(1);
  await expect(editor(page).view, 'an open editor stays open').toBeVisible();
  await expect(editor(page).question).toHaveValue('draft');
});

test('stored markup in questions, answers and choices is listed literally', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Pia');
  await addCard(app, sid, { question: '<i>q</i> &amp;', answer: '<script>window.__x=1</script>' });
  await addCard(app, sid, { question: 'c', choices: ['*<u>yes</u>', 'a & b'] });
  await ui.openAsParent(app);
  await expect.poll(async () => (await rowTexts(page)).sort()).toEqual(['Q: <i>q</i> &amp;\nA: <script>window.__x=1</script>', 'Q: c\n✓ <u>yes</u>\na & b']);
  expect(await page.locator('#cards-container i, #cards-container u, #cards-container script').count()).toBe(0);
});

test('the editor opens at its top and stays there on a change of type; its actions are reached by scrolling', async ({ app, page }) => {
  const ui = new Ui(page);
  const sid = await addStudent(app, 'Pia');
  await addCard(app, sid, { question: 'Pick one', choices: ['*Four', 'Five', 'Six'] });
  await page.setViewportSize({ width: 1280, height: 700 });
  await ui.openAsParent(app);
  const e = editor(page);
  // [scrollTop, the title in the pane, "Save Card" in the pane, the editor taller than its pane]
  const where = () => e.view.evaluate((view) => {
    const pane = view.getBoundingClientRect();
    const top = pane.top + view.clientTop;
    const inPane = (el) => { const r = el.getBoundingClientRect(); return r.top >= top && r.bottom <= top + view.clientHeight; };
    return [view.scrollTop, inPane(document.getElementById('card-editor-title')),
      inPane(document.getElementById('save-card-btn')), view.scrollHeight > view.clientHeight];
  });
  for (let round = 0; round < 2; round += 1) {
    await page.locator('.card-item button', { hasText: 'Edit' }).click();
    await expect.poll(() => editorState(page)).toMatchObject({ type: 'multiple_choice', question: 'Pick one' });
    expect(await where(), `opened on the card (${round + 1})`).toEqual([0, true, false, true]);
    for (const type of ['true_false', 'text', 'multiple_choice']) {
      await e.type.selectOption(type);
      expect((await where())[0], `scrolled after the type became ${type}`).toBe(0);
    }
    // The wheel over the editor brings "Cancel"; it closes the editor, scrolled as it is.
    const box = await e.view.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(async () => {
      await page.mouse.wheel(0, 120);
      return (await where())[2];
    }, { message: 'the wheel should bring "Save Card" into the pane' }).toBe(true);
    expect((await where())[0]).toBeGreaterThan(0);
    await e.cancel.click();
    await expect(e.view).toBeHidden();
  }
  await page.locator('#add-card-btn').click();
  await e.type.selectOption('multiple_choice');
  expect(await where(), 'a new card').toEqual([0, true, false, true]);
});
