// The looks of the elements the page builds at run time (list hints, sidebar items, subject
// manager rows, card rows, the study result, the report's figures and entries, the modal's radio
// rows), read as computed styles in both themes, under the pointer and in the print layout.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui } = require('../support/ui');
const { TEXT } = require('../support/data');
const { addStudent, addSubject, addCard, addAttempts } = require('../support/seed');

// The theme colours as computed values.
const THEMES = {
  light: {
    inputBg: 'rgb(248, 250, 252)',
    inputBorder: 'rgb(203, 213, 225)',
    cardBorder: 'rgb(226, 232, 240)',
    text: 'rgb(30, 41, 59)',
    btnBg: 'rgb(59, 130, 246)',
    btnHover: 'rgb(37, 99, 235)',
    btnText: 'rgb(255, 255, 255)',
    success: 'rgb(16, 185, 129)',
    danger: 'rgb(239, 68, 68)',
  },
  dark: {
    inputBg: 'rgb(56, 56, 56)',
    inputBorder: 'rgb(85, 85, 85)',
    cardBorder: 'rgb(68, 68, 68)',
    text: 'rgb(224, 224, 224)',
    btnBg: 'rgb(0, 136, 255)',
    btnHover: 'rgb(0, 102, 204)',
    btnText: 'rgb(255, 255, 255)',
    success: 'rgb(22, 163, 74)',
    danger: 'rgb(239, 68, 68)',
  },
};

const BLACK = 'rgb(0, 0, 0)';
const WHITE = 'rgb(255, 255, 255)';

// The computed values of the named properties of the first element the locator finds.
function look(locator, properties, pseudo) {
  return locator.first().evaluate((element, [names, pseudoElement]) => {
    const style = getComputedStyle(element, pseudoElement);
    return Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name)]));
  }, [properties, pseudo || null]);
}

// Waits until the element shows exactly these values (colour changes run as transitions).
async function expectLook(locator, expected, what, pseudo) {
  await expect.poll(() => look(locator, Object.keys(expected), pseudo), { message: what, timeout: 10000 })
    .toEqual(expected);
}

const hintLook = {
  opacity: '0.7', 'font-style': 'italic', 'text-align': 'center', 'margin-top': '32px',
};

// Puts the theme in local storage before the page starts, as a stored choice would.
async function useTheme(page, theme) {
  await page.addInitScript((value) => window.localStorage.setItem('theme', value), theme);
}

// Moves the pointer onto the header's title, away from every list.
async function pointAway(page) {
  await page.locator('#top-nav h1').hover();
}

for (const [theme, c] of Object.entries(THEMES)) {
  test.describe(`${theme} theme`, () => {
    test.beforeEach(async ({ page }) => {
      await useTheme(page, theme);
    });

    test('student sidebar: item box, current highlight, hover, lock during a pass; study result colours', async ({ app, page }) => {
      const ui = new Ui(page);
      const sid = await addStudent(app, 'Kim');
      const alpha = await addSubject(app, 'Alpha', { published: true });
      await addSubject(app, 'Beta', { published: true });
      await addSubject(app, 'Hidden');
      await addCard(app, sid, { question: 'One?', answer: '1', subjectId: alpha });
      await ui.openAsStudent(app);

      const item = (name) => page.locator('#student-subject-list li', { hasText: name });
      const itemBox = {
        display: 'flex', 'justify-content': 'space-between', 'align-items': 'center',
        padding: '8px', 'margin-bottom': '8px', 'border-radius': '4px',
        border: `1px solid ${c.inputBorder}`, cursor: 'pointer',
      };
      const plain = { 'background-color': c.inputBg, color: c.text };
      const current = { 'background-color': c.btnBg, color: c.btnText };
      const free = { opacity: '1', 'pointer-events': 'auto' };

      await expect(page.locator('#cards-container p')).toHaveText(TEXT.studentHint);
      await expectLook(page.locator('#cards-container p'), hintLook, 'the student hint');
      await expectLook(item('Alpha'), { ...itemBox, ...plain, ...free }, 'an available item');
      await expectLook(item('Beta'), { ...itemBox, ...plain, ...free }, 'another available item');
      await expectLook(item('Hidden'), { display: 'none' }, 'an unpublished subject');

      await item('Alpha').click();
      await expectLook(item('Alpha'), { ...itemBox, ...current }, 'the current item under the pointer');
      await expectLook(item('Beta'), plain, 'a non-current item');
      await item('Beta').hover();
      await expectLook(item('Beta'), { 'background-color': c.btnHover, color: c.text }, 'a non-current item under the pointer');
      await expectLook(item('Alpha'), current, 'the current item beside it');
      await pointAway(page);
      await expectLook(item('Beta'), plain, 'the item the pointer left');
      await item('Alpha').hover();
      await expectLook(item('Alpha'), current, 'the current item keeps its highlight under the pointer');
      await pointAway(page);

      await page.locator('#start-study-btn').click();
      await expect(page.locator('#study-session-view')).toBeVisible();
      for (const name of ['Alpha', 'Beta']) {
        await expectLook(item(name), { opacity: '0.5', 'pointer-events': 'none' }, `${name} during the pass`);
      }
      await expectLook(item('Alpha'), current, 'the locked current item keeps its colours');

      await expect(page.locator('#study-answer-input')).toBeFocused();
      await page.keyboard.type('2');
      await page.keyboard.press('Enter');
      const verdict = page.locator('#study-answer > span');
      await expect(verdict).toHaveText(['Incorrect.', " You'll see this one again later!"]);
      await expectLook(verdict.nth(0), { color: c.danger, 'font-weight': '700' }, 'the wrong verdict');
      await expectLook(verdict.nth(1), { color: c.text, 'font-weight': '700' }, 'the note after it');
      await page.keyboard.press('Enter');
      await ui.modal('Review Time!');
      for (const name of ['Alpha', 'Beta']) {
        await expectLook(item(name), free, `${name} after the pass`);
      }
      await ui.ok();
      await page.locator('#review-incorrect-btn').click();
      await expect(page.locator('#study-answer-input')).toBeFocused();
      await page.keyboard.type('1');
      await page.keyboard.press('Enter');
      await expect(verdict).toHaveText(['Correct!']);
      await expectLook(verdict, { color: c.success, 'font-weight': '700' }, 'the right verdict');
      await page.keyboard.press('Enter');
      await ui.alert('Great Job!', 'You finished reviewing your missed questions!');

      // Alpha is completed; Beta, the only one left, is preselected.
      await expectLook(item('Alpha'), { display: 'none' }, 'a completed subject');
      await expectLook(item('Beta'), { ...itemBox, ...current, ...free }, 'the preselected item');
    });

    test('student mode without a published subject: the all-completed hint', async ({ app, page }) => {
      const ui = new Ui(page);
      await addStudent(app, 'Kim');
      await addSubject(app, 'Draft');
      await ui.openAsStudent(app);
      await expect(page.locator('#cards-container p')).toHaveText(TEXT.allDone);
      await expectLook(page.locator('#cards-container p'), hintLook, 'the all-completed hint');
    });

    test('parent sidebar, subject manager rows, card rows and the no-cards hint', async ({ app, page }) => {
      const ui = new Ui(page);
      const sid = await addStudent(app, 'Kim');
      const alpha = await addSubject(app, 'Alpha', { published: true });
      await addSubject(app, 'Beta');
      await addSubject(app, 'Gamma');
      await addCard(app, sid, { question: 'Colour?', choices: ['Red', '*Blue'], subjectId: alpha });
      await ui.openAsParent(app);

      const sideItems = page.locator('#student-subject-list li');
      await expect(sideItems).toHaveCount(3);
      const parentItem = {
        display: 'flex', 'justify-content': 'space-between', 'align-items': 'center',
        padding: '8px', 'margin-bottom': '8px', 'border-radius': '4px',
        border: `1px solid ${c.inputBorder}`, 'background-color': c.inputBg, color: c.text, cursor: 'auto',
      };
      await expectLook(sideItems.nth(0), parentItem, 'a parent-mode sidebar item');
      await sideItems.nth(1).hover();
      await expectLook(sideItems.nth(1), parentItem, 'a parent-mode sidebar item under the pointer');
      await pointAway(page);
      await expectLook(sideItems.nth(0).locator('button'), { 'margin-left': '8px', 'font-size': '13.6px' }, 'the Unassign button');
      await expect(sideItems.nth(0).locator('button')).toHaveText('Unassign');
      await expectLook(sideItems.nth(0).locator('button'), { 'background-color': 'rgb(245, 158, 11)' }, 'Unassign colour');
      await expectLook(sideItems.nth(1).locator('button'), { 'margin-left': '8px', 'background-color': c.success }, 'the Assign button');

      const rows = page.locator('#parent-subject-list li');
      await expect(rows).toHaveCount(3);
      const row = {
        display: 'flex', 'justify-content': 'space-between', 'align-items': 'center',
        padding: '8px 0px', 'border-bottom': `1px solid ${c.cardBorder}`,
      };
      for (let i = 0; i < 3; i += 1) {
        await expectLook(rows.nth(i), row, `manager row ${i + 1}, the last one included`);
        await expectLook(rows.nth(i).locator(':scope > div'), { display: 'flex', gap: '8px' }, `the buttons of manager row ${i + 1}`);
      }

      const choiceList = page.locator('#cards-container .card-item .card-content > div');
      await expect(choiceList.locator(':scope > div')).toHaveText(['Red', '✓ Blue']);
      await expectLook(choiceList, { 'font-size': '14.4px', 'margin-top': '8px' }, 'the choice list of a card row');
      await expectLook(choiceList.locator(':scope > div').nth(0), { 'font-weight': '400', color: c.text }, 'a choice');
      await expectLook(choiceList.locator(':scope > div').nth(1), { 'font-weight': '700', color: c.success }, 'the correct choice');

      await page.locator('#parent-subject-filter').selectOption({ label: 'Beta' });
      await expect(page.locator('#cards-container p')).toHaveText(TEXT.noCards);
      await expectLook(page.locator('#cards-container p'), hintLook, 'the no-cards hint');
    });

    test('progress report: figures, entries and the empty text on screen and in print', async ({ app, page }) => {
      const ui = new Ui(page);
      const sid = await addStudent(app, 'Ola');
      const maths = await addSubject(app, 'Maths');
      await addSubject(app, 'Art');
      const card = await addCard(app, sid, { question: 'Sum?', answer: '2', subjectId: maths });
      await addAttempts(app, sid, card, 1, 0);
      await addAttempts(app, sid, card, 0, 1);
      await ui.openAsParent(app);
      await page.locator('#open-dashboard-btn').click();
      await expect(page.locator('#dashboard-modal')).toBeVisible();

      const entries = page.locator('#dashboard-data .dashboard-item');
      await expect(entries).toHaveCount(2);
      const withStatus = (text) => entries.filter({ has: page.locator('.attempt-status', { hasText: new RegExp(`^${text}$`) }) });
      const wrong = withStatus('Incorrect');
      const right = withStatus('Correct');
      await expect(wrong).toHaveCount(1);
      await expect(right).toHaveCount(1);
      const values = page.locator('#dashboard-summary .stat-card .value');
      const labels = page.locator('#dashboard-summary .stat-card .label');
      const parts = (entry) => ({
        head: entry.locator(':scope > div').nth(0),
        status: entry.locator('.attempt-status'),
        time: entry.locator(':scope > div').nth(0).locator(':scope > *').nth(1),
        question: entry.locator(':scope > div').nth(1),
      });

      // On screen.
      const entryBox = {
        'background-color': c.inputBg, padding: '12px', 'border-radius': '4px', 'margin-bottom': '8px',
        'font-size': '14.4px', 'border-top': `1px solid ${c.inputBorder}`,
      };
      await expectLook(right, { ...entryBox, 'border-left': `4px solid ${c.success}` }, 'a right entry');
      await expectLook(wrong, { ...entryBox, 'border-left': `4px solid ${c.danger}` }, 'a wrong entry');
      for (const [entry, colour] of [[right, c.success], [wrong, c.danger]]) {
        const p = parts(entry);
        await expectLook(p.head, { display: 'flex', 'justify-content': 'space-between', 'align-items': 'center' }, 'the entry head');
        await expectLook(p.status, { 'font-weight': '700', color: colour }, 'the entry status');
        await expectLook(p.time, { 'font-size': '12.8px', opacity: '0.7', color: c.text }, 'the entry time');
        await expectLook(p.question, { 'margin-top': '8px', 'font-size': '15.2px', color: c.text }, 'the entry question');
      }
      await expect(labels).toHaveText(['Total Answered', 'Correct', 'Accuracy']);
      await expectLook(values.nth(0), { color: c.text, 'font-size': '28.8px' }, 'the total');
      await expectLook(values.nth(1), { color: c.success, 'font-size': '28.8px' }, 'the right count');
      await expectLook(values.nth(2), { color: c.text }, 'the accuracy');

      // In print, with the switch off.
      const printedEntry = {
        'background-color': WHITE, color: BLACK, padding: '16px', 'margin-bottom': '16px', 'border-radius': '4px',
        'border-top': '1px solid rgb(204, 204, 204)', 'border-right': '1px solid rgb(204, 204, 204)',
        'border-bottom': '1px solid rgb(204, 204, 204)', 'border-left': '5px solid rgb(0, 0, 0)',
        'break-inside': 'avoid',
      };
      await page.emulateMedia({ media: 'print' });
      for (const entry of [right, wrong]) {
        const p = parts(entry);
        await expectLook(entry, printedEntry, 'a printed entry');
        await expectLook(p.status, { color: BLACK, 'font-size': '19.2px', 'font-weight': '700' }, 'a printed status');
        await expectLook(p.time, { color: BLACK, 'font-size': '12.8px', opacity: '0.7' }, 'a printed time');
        await expectLook(p.question, { color: BLACK, 'font-size': '15.2px', 'margin-top': '8px' }, 'a printed question');
      }
      for (let i = 0; i < 3; i += 1) {
        await expectLook(values.nth(i), { color: BLACK, 'font-size': '28.8px' }, `printed value ${i + 1}`);
        await expectLook(labels.nth(i), { color: BLACK, 'font-size': '12.8px' }, `printed label ${i + 1}`);
      }
      await expectLook(labels.nth(1), { content: 'none' }, 'no generated label without the switch', '::after');

      // On screen with the switch on.
      await page.emulateMedia({ media: 'screen' });
      await page.locator('#filter-incorrect-toggle').check();
      await expect(entries).toHaveCount(1);
      await expect(labels).toHaveText(['Total Answered', 'Incorrect', 'Accuracy']);
      await expectLook(values.nth(1), { color: c.danger }, 'the wrong count');
      await expectLook(entries, { 'border-left': `4px solid ${c.danger}` }, 'the listed wrong entry');

      // In print with the switch on: the second box shows its generated texts only.
      await page.emulateMedia({ media: 'print' });
      await expectLook(entries, printedEntry, 'the printed wrong entry');
      for (const [element, what] of [[labels.nth(1), 'label'], [values.nth(1), 'value']]) {
        await expectLook(element, { 'font-size': '0px', color: 'rgba(0, 0, 0, 0)' }, `the printed second ${what}`);
      }
      await expectLook(labels.nth(1), { content: '"Incorrect"', 'font-size': '12.8px', color: BLACK }, 'the generated label', '::after');
      await expectLook(values.nth(1), { content: '"1"', 'font-size': '28.8px', color: BLACK, 'font-weight': '700' }, 'the generated value', '::after');
      await expectLook(values.nth(0), { color: BLACK }, 'the printed total');

      // The empty text, on screen and in print.
      await page.emulateMedia({ media: 'screen' });
      await page.locator('#dashboard-subject-filter').selectOption({ label: 'Art' });
      const empty = page.locator('#dashboard-data p');
      await expect(empty).toHaveText(TEXT.noAttempts);
      const emptyLook = { opacity: '0.7', 'font-style': 'italic', 'padding-top': '16px', 'padding-bottom': '16px' };
      await expectLook(empty, { ...emptyLook, color: c.text }, 'the empty text');
      await page.emulateMedia({ media: 'print' });
      await expectLook(empty, { ...emptyLook, color: BLACK }, 'the printed empty text');
      await expectLook(values.nth(1), { content: '"0"' }, 'the generated count of nothing listed', '::after');
    });

    test('the modal\'s radio rows', async ({ app, page }) => {
      const ui = new Ui(page);
      await ui.openAsParent(app);
      await page.locator('#update-pin-btn').click();
      await ui.confirm('Parent Settings', 'Do you want to change your PIN?\n(Click Cancel to change your Security Questions instead.)');
      await ui.modal('PIN Length', 'Choose your PIN length:');
      const rows = page.locator('#modal-radio-group > div');
      await expect(rows).toHaveCount(2);
      for (let i = 0; i < 2; i += 1) {
        await expectLook(rows.nth(i), { display: 'flex', 'align-items': 'center', 'margin-bottom': '8px' }, `radio row ${i + 1}`);
        await expectLook(rows.nth(i).locator('input'), {
          width: '20px', height: '20px', 'margin-right': '8px', 'vertical-align': 'middle',
        }, `radio ${i + 1}`);
        await expectLook(rows.nth(i).locator('label'), { 'vertical-align': 'middle', cursor: 'pointer', color: c.text }, `label ${i + 1}`);
      }
      await ui.cancel();
      await ui.expectClosed();
    });
  });
}
