// A narrow window (900px wide or less): parent mode is worked with the mouse wheel alone under a
// header that stays, the card area's box is whole, student mode keeps its fixed panes where they
// give a study card room and otherwise scrolls under the header too, and the wide layout never
// scrolls.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui, expectText } = require('../support/ui');
const { addStudent, addSubject, addCard } = require('../support/seed');

const NARROW = [{ width: 700, height: 700 }, { width: 900, height: 800 }];

// The element's box lies wholly inside the window (viewport coordinates).
async function boxInWindow(page, locator) {
  const box = await locator.boundingBox();
  const { height, width } = page.viewportSize();
  if (!box) return null;
  const inside = box.y >= 0 && box.y + box.height <= height && box.x >= 0 && box.x + box.width <= width;
  return inside ? box : null;
}

// Turns the mouse wheel, with the pointer resting over the middle of the window, until the whole
// element is in the window; each turn must move it. Returns its box.
async function wheelTo(page, locator, name) {
  const { width, height } = page.viewportSize();
  await page.mouse.move(Math.round(width / 2), Math.round(height * 0.6));
  for (let turn = 0; turn < 80; turn += 1) {
    const inside = await boxInWindow(page, locator);
    if (inside) return inside;
    const box = await locator.boundingBox();
    expect(box, `${name} is laid out`).not.toBeNull();
    await page.mouse.wheel(0, box.y < 0 ? -120 : 120);
    await expect.poll(async () => (await locator.boundingBox()).y,
      { message: `the wheel should move ${name} toward the window` }).not.toBe(box.y);
  }
  throw new Error(`the wheel never brought ${name} into the window`);
}

// Clicks the middle of a box that is in the window, after checking that the element itself is
// what lies there (nothing covers it), so no automatic scrolling is involved.
async function clickAt(page, locator, box, name) {
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const hit = await locator.evaluate((el, [px, py]) => el.contains(document.elementFromPoint(px, py)), [x, y]);
  expect(hit, `${name} is what lies under the pointer`).toBe(true);
  await page.mouse.click(x, y);
}

async function wheelAndClick(page, locator, name) {
  const box = await wheelTo(page, locator, name);
  await clickAt(page, locator, box, name);
}

// The header bar stands at the window's top, and each of its controls is what shows at its middle.
async function headerInPlace(page) {
  return page.evaluate(() => {
    const bar = document.getElementById('top-nav').getBoundingClientRect();
    return bar.top === 0 && ['student-select', 'mode-toggle-btn', 'theme-toggle-btn'].every((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return document.getElementById(id).contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
    });
  });
}

// The element's box lies in the window below the header bar.
async function belowHeader(page, locator) {
  const box = await boxInWindow(page, locator);
  const bar = await page.locator('#top-nav').boundingBox();
  return box !== null && box.y >= bar.y + bar.height - 0.5;
}

// Turns the mouse wheel, the pointer over the middle of the window, until the whole element is in
// the window below the header bar; each turn must move it.
async function wheelBelowHeader(page, locator, name) {
  const { width, height } = page.viewportSize();
  await page.mouse.move(Math.round(width / 2), Math.round(height * 0.8));
  for (let turn = 0; turn < 80; turn += 1) {
    if (await belowHeader(page, locator)) return;
    const box = await locator.boundingBox();
    const bar = await page.locator('#top-nav').boundingBox();
    await page.mouse.wheel(0, box.y < bar.y + bar.height ? -120 : 120);
    await expect.poll(async () => (await locator.boundingBox()).y,
      { message: `the wheel should move ${name}` }).not.toBe(box.y);
  }
  throw new Error(`the wheel never brought ${name} below the header bar`);
}

// The card area's box ends inside the grid's bottom padding: its bottom border and corners show.
async function cardAreaWhole(page) {
  return page.evaluate(() => {
    const main = document.getElementById('main-content');
    const area = document.getElementById('card-management-area').getBoundingClientRect();
    const gridBottom = main.getBoundingClientRect().bottom - parseFloat(getComputedStyle(main).paddingBottom);
    return area.bottom <= gridBottom + 0.5 && area.bottom <= document.documentElement.scrollHeight - window.scrollY;
  });
}

for (const size of NARROW) {
  test(`${size.width}x${size.height}, parent mode: add a card, edit one and page with the wheel alone; the header stays`, async ({ app, page }) => {
    const sid = await addStudent(app, 'Ola');
    for (let i = 1; i <= 11; i += 1) await addCard(app, sid, { question: `Stored ${String(i).padStart(2, '0')}`, answer: 'a' });
    await page.setViewportSize(size);
    const ui = new Ui(page);
    await ui.openAsParent(app);
    await expect(page.locator('.card-item')).toHaveCount(10);
    expect(await cardAreaWhole(page), 'the card area box is whole').toBe(true);

    const addBtn = page.locator('#add-card-btn');
    expect(await boxInWindow(page, addBtn), '"Add New Card" starts below the window').toBeNull();
    await wheelAndClick(page, addBtn, '"Add New Card"');
    expect(await page.evaluate(() => window.scrollY), 'the page scrolled to "Add New Card"').toBeGreaterThan(0);
    expect(await headerInPlace(page), 'the header with the page scrolled').toBe(true);
    await expectText(page.locator('#card-editor-title'), 'Add New Card');
    expect(await belowHeader(page, page.locator('#card-editor-title')), 'the opened editor is in the window').toBe(true);

    await wheelAndClick(page, page.locator('#card-question-input'), 'the question field');
    await expect(page.locator('#card-question-input')).toBeFocused();
    await page.keyboard.type('Typed in a narrow window');
    await wheelAndClick(page, page.locator('#card-answer-input'), 'the answer field');
    await expect(page.locator('#card-answer-input')).toBeFocused();
    await page.keyboard.type('Yes');
    await wheelAndClick(page, page.locator('#save-card-btn'), '"Save Card"');
    await expect(page.locator('#card-editor-view')).toBeHidden();
    expect(app.callsOf('create_card').map((c) => c.args)).toEqual([{
      studentId: sid, subjectId: null, question: 'Typed in a narrow window', answer: 'Yes', choices: null,
    }]);
    await expect(page.locator('#pagination-controls span')).toHaveText('Page 1 of 2');

    // The last row of the page, far below the editor's place.
    const lastRow = page.locator('.card-item').last();
    const lastQuestion = await lastRow.locator('.card-content').evaluate((e) => e.childNodes[1].textContent.slice(1));
    await wheelAndClick(page, lastRow.getByRole('button', { name: 'Edit' }), 'the last row\'s "Edit"');
    await expectText(page.locator('#card-editor-title'), 'Edit Card');
    await expect(page.locator('#card-question-input')).toHaveValue(lastQuestion);
    expect(await belowHeader(page, page.locator('#card-editor-title')), 'the opened editor is in the window').toBe(true);
    expect(await belowHeader(page, page.locator('#card-question-input')), 'its question field too').toBe(true);

    await wheelAndClick(page, page.locator('#pagination-controls').getByRole('button', { name: 'Next' }), '"Next"');
    await expect(page.locator('#pagination-controls span')).toHaveText('Page 2 of 2');
    await expect(page.locator('.card-item')).toHaveCount(2);
    expect(await cardAreaWhole(page), 'the card area box is whole').toBe(true);

    // The header stayed in place: leaving parent mode, without a turn of the wheel, returns to
    // the fixed panes at the top.
    expect(await page.evaluate(() => window.scrollY), 'the page scrolled to "Next"').toBeGreaterThan(0);
    expect(await headerInPlace(page), 'the header with the page scrolled').toBe(true);
    await page.locator('#mode-toggle-btn').click();
    await ui.expectStudentMode();
    await expect.poll(() => page.evaluate(() => [window.scrollY, getComputedStyle(document.body).overflowY]))
      .toEqual([0, 'hidden']);
  });

  test(`${size.width}x${size.height}, student mode: the page keeps still and the card area box is whole`, async ({ app, page }) => {
    await addStudent(app, 'Ola');
    await page.setViewportSize(size);
    const ui = new Ui(page);
    await ui.openAsStudent(app);
    await expect(page.locator('#cards-container')).not.toBeEmpty();
    expect(await page.evaluate(() => [getComputedStyle(document.body).overflowY,
      document.documentElement.scrollHeight <= window.innerHeight])).toEqual(['hidden', true]);
    await expect(page.locator('#card-management-area')).toHaveCSS('overflow', 'hidden');
    await expect(page.locator('#cards-view')).toHaveCSS('overflow-y', 'auto');
    expect(await cardAreaWhole(page), 'the card area box is whole').toBe(true);
    const area = await page.locator('#card-management-area').boundingBox();
    const sidebar = await page.locator('#student-sidebar').boundingBox();
    expect(area.y, 'the card area stands below the sidebar').toBeGreaterThan(sidebar.y + sidebar.height);
  });
}

// "Add New Card" as the header bar leaves it: 'hidden' under the bar, 'clear' of it (nothing
// covers it where it is in the window), or 'partly under' the bar; with the list's header's top
// and the bar's bottom.
function addCardButtonSeen(page) {
  return page.evaluate(() => {
    const bar = document.getElementById('top-nav').getBoundingClientRect();
    const button = document.getElementById('add-card-btn');
    const r = button.getBoundingClientRect();
    const own = (y) => y >= innerHeight || button.contains(document.elementFromPoint(r.left + r.width / 2, y));
    let state = 'partly under';
    if (r.bottom <= bar.bottom + 0.5) state = 'hidden';
    else if (r.top >= bar.bottom - 0.5 && own(r.top + 1) && own(r.bottom - 1)) state = 'clear';
    return { state, header: document.getElementById('cards-header').getBoundingClientRect().top, bar: bar.bottom };
  });
}

test('700x700, parent mode: while the page scrolls the list, its header with "Add New Card" stays whole just under the header bar', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  for (let i = 1; i <= 12; i += 1) await addCard(app, sid, { question: `Stored ${i}`, answer: 'a' });
  await page.setViewportSize({ width: 700, height: 700 });
  const ui = new Ui(page);
  await ui.openAsParent(app);
  await expect(page.locator('.card-item')).toHaveCount(10);
  const end = await page.evaluate(() => document.scrollingElement.scrollHeight - innerHeight);
  for (let y = 0; y <= end; y += 5) {
    await page.evaluate((to) => window.scrollTo(0, to), y);
    const seen = await addCardButtonSeen(page);
    expect(seen.state, `"Add New Card" with the page scrolled to ${y}: ${JSON.stringify(seen)}`).not.toBe('partly under');
  }
  const seen = await addCardButtonSeen(page);
  expect(seen.state).toBe('clear');
  expect(Math.abs(seen.header - seen.bar), 'the list\'s header stands just under the header bar').toBeLessThan(1);
});

for (const size of [{ width: 500, height: 400 }, { width: 1024, height: 400 }]) {
  test(`${size.width}x${size.height}, student mode: too low for the fixed panes, the page scrolls under the header bar to a whole study card`, async ({ app, page }) => {
    const sid = await addStudent(app, 'Ola');
    const subjectId = await addSubject(app, 'Maths', { published: true });
    await addCard(app, sid, { question: 'Pick one', choices: ['*Four', 'Five', 'Six', 'Seven'], subjectId });
    await page.setViewportSize(size);
    const ui = new Ui(page);
    await ui.openAsStudent(app);
    await expect(page.locator('html')).toHaveClass(/short-window/);
    await wheelAndClick(page, page.locator('#start-study-btn'), '"Start Study Session"');
    await expect(page.locator('#study-session-view')).toBeVisible();
    for (const [locator, name] of [[page.locator('#study-question'), 'the question'],
      [page.locator('.choice-btn').last(), 'the last choice'], [page.locator('.choice-btn').first(), 'the first choice']]) {
      await wheelBelowHeader(page, locator, name);
      expect(await headerInPlace(page), 'the header with the page scrolled').toBe(true);
    }
    const first = page.locator('.choice-btn').first();
    await clickAt(page, first, await first.boundingBox(), 'the first choice');
    await wheelBelowHeader(page, page.locator('#check-answer-btn'), '"Check Answer (Enter)"');
    await clickAt(page, page.locator('#check-answer-btn'), await page.locator('#check-answer-btn').boundingBox(), '"Check Answer (Enter)"');
    await expect(page.locator('#study-answer')).toHaveText('Correct!');
    await expect(page.locator('#next-card-btn')).toBeFocused();
    expect(await belowHeader(page, page.locator('#next-card-btn')), 'the next button, focused, in view').toBe(true);
    expect(await cardAreaWhole(page), 'the card area box is whole').toBe(true);

    // A window tall enough for the study card: the fixed panes, the page still.
    await page.setViewportSize({ width: size.width, height: 800 });
    await expect(page.locator('html')).not.toHaveClass(/short-window/);
    expect(await page.evaluate(() => [getComputedStyle(document.body).overflowY, window.scrollY,
      document.documentElement.scrollHeight <= window.innerHeight])).toEqual(['hidden', 0, true]);
  });
}

test('901px, parent mode: the page itself still never scrolls', async ({ app, page }) => {
  const sid = await addStudent(app, 'Ola');
  for (let i = 1; i <= 10; i += 1) await addCard(app, sid, { question: `Stored ${i}`, answer: 'a' });
  await page.setViewportSize({ width: 901, height: 800 });
  const ui = new Ui(page);
  await ui.openAsParent(app);
  await expect(page.locator('.card-item')).toHaveCount(10);
  expect(await page.evaluate(() => [getComputedStyle(document.body).overflowY, getComputedStyle(document.body).height,
    document.documentElement.scrollHeight <= window.innerHeight])).toEqual(['hidden', '800px', true]);
  // The list scrolls inside its own pane.
  expect(await page.locator('#cards-view').evaluate((e) => [getComputedStyle(e).overflowY, e.scrollHeight > e.clientHeight]))
    .toEqual(['auto', true]);
});
