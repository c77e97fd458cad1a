// The page frame: markup at load, theme, the themed modal's rules, and the screen layout.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui, expectText } = require('../support/ui');
const { TEXT } = require('../support/data');
const { addStudent, addSubject } = require('../support/seed');

test('the skeleton as loaded, under the login prompt', async ({ app, page }) => {
  const ui = new Ui(page);
  await app.open();
  await ui.modal(TEXT.loginTitle, TEXT.loginMessage);
  await expect(page).toHaveTitle('Drillwise');
  expect(await page.evaluate(() => [document.documentElement.lang, document.characterSet,
    document.querySelector('meta[name="viewport"]').content, document.body.lastElementChild.getAttribute('src')]))
    .toEqual(['en', 'UTF-8', 'width=device-width, initial-scale=1.0', 'js/main.js']);
  await expectText(page.locator('.nav-left h1'), 'Drillwise');
  await expect(page.locator('#student-select option')).toHaveCount(0);
  await expect(page.locator('#student-select')).toHaveAttribute('title', 'Select Student');
  await expect(page.locator('#mode-toggle-btn')).toHaveText('Parent Mode');
  await expect(page.locator('#theme-toggle-btn')).toHaveAttribute('title', 'Toggle Theme');
  for (const id of ['parent-controls', 'export-data-btn', 'import-data-btn', 'parent-subject-info', 'subject-manager',
    'card-editor-view', 'add-card-btn', 'pagination-controls', 'study-session-view', 'review-incorrect-btn', 'dashboard-modal']) {
    await expect(page.locator(`#${id}`), `${id} hidden at load`).toBeHidden();
  }
  await expect(page.locator('#start-study-btn')).toHaveText('Start Study Session');
  await expect(page.locator('#start-study-btn')).toBeVisible();
  await expect(page.locator('#cards-container')).toBeEmpty();
  expect(app.calls.map((c) => c.cmd), 'no list loads before a mode is entered').toEqual(['get_settings']);
  const texts = await page.evaluate(() => {
    const t = (sel) => document.querySelector(sel).textContent;
    return {
      buttons: ['add-student-btn', 'edit-student-btn', 'delete-student-btn', 'add-subject-btn', 'delete-all-cards-btn',
        'update-pin-btn', 'export-data-btn', 'import-data-btn', 'save-card-btn', 'cancel-edit-btn', 'check-answer-btn',
        'next-card-btn', 'review-incorrect-btn', 'print-dashboard-btn', 'clear-stats-btn', 'close-dashboard-btn',
        'modal-cancel-btn', 'modal-ok-btn', 'add-card-btn'].map((id) => document.getElementById(id).firstChild.textContent.trim()),
      tooltips: [...document.querySelectorAll('.tooltip-icon')].map((e) => [e.textContent, e.dataset.tooltip]),
      types: [...document.querySelectorAll('#card-type-select option')].map((o) => [o.value, o.textContent]),
      placeholders: ['card-question-input', 'card-answer-input', 'choice-input-1', 'choice-input-4', 'study-answer-input']
        .map((id) => document.getElementById(id).placeholder),
      filter: [...document.querySelectorAll('#parent-subject-filter option')].map((o) => [o.value, o.textContent]),
      note: t('#modal-pin-note'),
      toggle: t('.filter-toggle').trim(),
    };
  });
  expect(texts).toEqual({
    buttons: ['Add Student', 'Edit Student', 'Delete Student', 'Add Subject', 'Delete All Cards', 'Update PIN/Questions',
      'Export Data', 'Import Data', 'Save Card', 'Cancel', 'Check Answer (Enter)', 'Next Card (Enter)',
      'Review Incorrect Answers (Enter)', 'Print Progress Report', 'Clear Student Stats', '×', 'Cancel', 'OK', 'Add New Card'],
    tooltips: [
      ['?', 'Add, edit, or remove student profiles.'],
      ['?', "View a detailed report of the student's study attempts and accuracy."],
      ['?', 'Save a backup of your data, or load a previously saved backup.'],
      ['?', 'Filter the displayed cards by a specific subject.'],
    ],
    types: [['text', 'Text Answer'], ['multiple_choice', 'Multiple Choice'], ['true_false', 'True / False']],
    placeholders: ['Question', 'Answer', 'Choice 1', 'Choice 4', 'Type your answer here...'],
    filter: [['all', 'All Subjects']],
    note: TEXT.pinNote,
    toggle: 'Only show incorrect',
  });
  expect(await page.locator('#open-dashboard-btn').evaluate((b) => b.firstChild.textContent.trim())).toBe('View Progress Report');
});

test.describe('theme', () => {
  test('first start stores light; the button switches, stores and survives a reload', async ({ app, page }) => {
    const ui = new Ui(page);
    await ui.openAsStudent(app);
    const state = () => page.evaluate(() => [localStorage.getItem('theme'), document.body.classList.contains('dark-mode'),
      document.getElementById('theme-toggle-btn').textContent, getComputedStyle(document.body).backgroundColor]);
    expect(await state()).toEqual(['light', false, '🌙', 'rgb(226, 232, 240)']);
    await page.locator('#theme-toggle-btn').click();
    await expect.poll(state).toEqual(['dark', true, '☀️', 'rgb(18, 18, 18)']);
    await page.screenshot({ path: test.info().outputPath('dark-student.png') });
    await page.reload();
    await new Ui(page).login(null);
    expect(await state()).toEqual(['dark', true, '☀️', 'rgb(18, 18, 18)']);
    await page.locator('#theme-toggle-btn').click();
    await expect.poll(state).toEqual(['light', false, '🌙', 'rgb(226, 232, 240)']);
  });

  test('a stored value other than dark shows light, is kept, and the next press switches to dark', async ({ app, page }) => {
    await page.addInitScript(() => { if (!sessionStorage.getItem('seeded')) { localStorage.setItem('theme', 'blue'); sessionStorage.setItem('seeded', '1'); } });
    const ui = new Ui(page);
    await ui.openAsStudent(app);
    expect(await page.evaluate(() => [localStorage.getItem('theme'), document.body.classList.contains('dark-mode'),
      document.getElementById('theme-toggle-btn').textContent])).toEqual(['blue', false, '🌙']);
    await page.locator('#theme-toggle-btn').click();
    expect(await page.evaluate(() => [localStorage.getItem('theme'), document.body.classList.contains('dark-mode')])).toEqual(['dark', true]);
  });
});

// The two colour sets, as the style sheet declares them.
const COLOURS = {
  '--body-bg-color': ['#e2e8f0', '#121212'],
  '--bg-color': ['#f1f5f9', '#1e1e1e'],
  '--header-bg': ['#ffffff', '#242424'],
  '--card-bg': ['#ffffff', '#2d2d2d'],
  '--text-color': ['#1e293b', '#e0e0e0'],
  '--muted-text-color': ['#64748b', '#94a3b8'],
  '--input-bg': ['#f8fafc', '#383838'],
  '--input-border': ['#cbd5e1', '#555'],
  '--card-border': ['#e2e8f0', '#444'],
  '--btn-bg': ['#3b82f6', '#0088ff'],
  '--btn-hover': ['#2563eb', '#0066cc'],
  '--btn-text': ['#ffffff', '#ffffff'],
  '--danger-bg': ['#ef4444', '#ef4444'],
  '--danger-hover': ['#dc2626', '#dc2626'],
  '--warning-bg': ['#f59e0b', '#f59e0b'],
  '--warning-hover': ['#d97706', '#d97706'],
  '--success-bg': ['#10b981', '#16a34a'],
  '--success-hover': ['#059669', '#15803d'],
};

test('the light and dark colour sets', async ({ app, page }) => {
  const ui = new Ui(page);
  await ui.openAsStudent(app);
  const read = () => page.evaluate((names) => Object.fromEntries(names.map(
    (n) => [n, getComputedStyle(document.body).getPropertyValue(n).trim().toLowerCase()])), Object.keys(COLOURS));
  expect(await read()).toEqual(Object.fromEntries(Object.entries(COLOURS).map(([k, v]) => [k, v[0]])));
  await page.locator('#theme-toggle-btn').click();
  await expect.poll(read).toEqual(Object.fromEntries(Object.entries(COLOURS).map(([k, v]) => [k, v[1]])));
});

test.describe('the themed modal', () => {
  test('a click inside the box never answers; the shade cancels; Escape on an alert gives false', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    await ui.modal(TEXT.loginTitle);
    await page.locator('#custom-modal .modal-content').click({ position: { x: 10, y: 10 } });
    await expectText(ui.message, TEXT.loginMessage);
    await page.locator('#modal-title').click();
    await expect(ui.overlay).toBeVisible();
    await ui.shade();
    await ui.expectStudentMode();
    const answers = await page.evaluate(async () => {
      const out = [];
      const next = (p) => p.then((v) => out.push(v));
      // The modal titled `title` is on screen, which is when it starts listening for answers.
      const shown = async (title) => {
        const overlay = document.getElementById('custom-modal');
        const heading = document.getElementById('modal-title');
        while (getComputedStyle(overlay).display === 'none' || heading.textContent !== title) {
          await new Promise((r) => setTimeout(r, 10));
        }
      };
      const alert1 = next(showCustomModal('A', 'one', 'alert'));
      await shown('A');
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      await alert1;
      const p2 = next(showCustomModal('B', 'two', 'prompt'));
      await shown('B');
      document.getElementById('modal-ok-btn').click();
      await p2;
      const p3 = next(showCustomModal('C', 'three', 'something-else'));
      await shown('C');
      out.push(getComputedStyle(document.getElementById('modal-cancel-btn')).display !== 'none');
      document.getElementById('modal-cancel-btn').click();
      await p3;
      const p4 = next(showCustomModal('D', 'four', 'radio', { radioOptions: [{ value: 'x', label: 'X' }, { value: 'y', label: 'Y' }] }));
      await shown('D');
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      await p4;
      const p5 = next(showCustomModal('E', 'five', 'prompt', { defaultValue: 'kept' }));
      await shown('E');
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      await p5;
      return out;
    });
    expect(answers).toEqual([false, '', true, false, 'x', 'kept']);
  });

  test('a second opening waits for the first to be answered', async ({ app, page }) => {
    const ui = new Ui(page);
    await ui.openAsStudent(app);
    await page.evaluate(() => {
      window.__answers = [];
      showCustomModal('First', 'one', 'alert').then((v) => window.__answers.push(['First', v]));
      showCustomModal('Second', 'two', 'confirm').then((v) => window.__answers.push(['Second', v]));
    });
    await ui.modal('First', 'one');
    await ui.enter();
    await ui.modal('Second', 'two');
    await expect(ui.cancelBtn).toBeVisible();
    await ui.cancel();
    await ui.expectClosed();
    expect(await page.evaluate(() => window.__answers)).toEqual([['First', true], ['Second', false]]);
  });

  test('in a PIN prompt pasted letters vanish; the next plain prompt takes letters and blanks', async ({ app, page }) => {
    const ui = new Ui(page);
    await ui.openAsParent(app);
    await page.locator('#update-pin-btn').click();
    await ui.confirm('Parent Settings', undefined);
    await ui.pinLength('4');
    await ui.modal('Create PIN', 'Create a 4-digit PIN.');
    await expect(ui.input).toBeFocused();
    await page.keyboard.insertText('9x8-7 y6');
    await expect(ui.input).toHaveValue('9876');
    await ui.escape();
    await page.locator('#add-student-btn').click();
    await ui.prompt('Add Student', 'Enter student name:', 'Ab Cd 12');
    await expect(page.locator('#student-select option', { hasText: 'Ab Cd 12' })).toHaveCount(1);
    expect(app.callsOf('update_pin')).toEqual([]);
  });

  // Each modal: how it is opened from the page, the control that has the focus first, the keys
  // pressed with the control each one must reach, the first and last of its controls (where Tab
  // and Shift+Tab lead when the focus has left them), how it is answered, and the control that
  // has the focus afterwards.
  const focusCases = [
    {
      name: 'prompt',
      open: async (page, ui) => { await page.locator('#add-student-btn').click(); await ui.modal('Add Student'); },
      first: 'modal-input',
      keys: [['Tab', 'modal-cancel-btn'], ['Tab', 'modal-ok-btn'], ['Tab', 'modal-input'], ['Shift+Tab', 'modal-ok-btn'],
        ['Shift+Tab', 'modal-cancel-btn'], ['Shift+Tab', 'modal-input'], ['Shift+Tab', 'modal-ok-btn']],
      ends: ['modal-input', 'modal-ok-btn'],
      answer: (ui) => ui.escape(),
      after: 'add-student-btn',
    },
    {
      name: 'confirm',
      open: async (page, ui) => { await page.locator('#delete-student-btn').click(); await ui.modal('Delete Student'); },
      first: 'modal-ok-btn',
      keys: [['Tab', 'modal-cancel-btn'], ['Tab', 'modal-ok-btn'], ['Shift+Tab', 'modal-cancel-btn'], ['Shift+Tab', 'modal-ok-btn']],
      ends: ['modal-cancel-btn', 'modal-ok-btn'],
      answer: (ui) => ui.cancel(),
      after: 'delete-student-btn',
    },
    {
      name: 'alert',
      open: async (page, ui) => {
        await page.locator('#add-card-btn').click();
        await page.locator('#save-card-btn').click();
        await ui.modal('Warning', 'Please fill out the question field.');
      },
      first: 'modal-ok-btn',
      keys: [['Tab', 'modal-ok-btn'], ['Shift+Tab', 'modal-ok-btn']],
      ends: ['modal-ok-btn', 'modal-ok-btn'],
      answer: (ui) => ui.enter(),
      after: 'save-card-btn',
    },
    {
      name: 'radio, opened by the answer of a confirm',
      open: async (page, ui) => {
        await page.locator('#update-pin-btn').click();
        await ui.modal('Parent Settings');
        await ui.enter();
        await ui.modal('PIN Length');
      },
      first: 'modal-ok-btn',
      keys: [['Tab', 'modal-radio-0'], ['ArrowDown', 'modal-radio-1'], ['Tab', 'modal-cancel-btn'], ['Tab', 'modal-ok-btn'],
        ['Tab', 'modal-radio-1'], ['Shift+Tab', 'modal-ok-btn'], ['Shift+Tab', 'modal-cancel-btn']],
      ends: ['modal-radio-1', 'modal-ok-btn'],
      answer: (ui) => ui.escape(),
      after: 'update-pin-btn',
    },
  ];
  for (const c of focusCases) {
    test(`Tab and Shift+Tab stay inside an open ${c.name}; the focus goes back when it closes`, async ({ app, page }) => {
      await addStudent(app, 'Ola');
      const ui = new Ui(page);
      await ui.openAsParent(app);
      await expect(page.locator('#student-select option', { hasText: 'Ola' })).toHaveCount(1);
      await c.open(page, ui);
      await expect(page.locator(`#${c.first}`)).toBeFocused();
      for (const [key, id] of c.keys) {
        await page.keyboard.press(key);
        await expect(page.locator(`#${id}`), `${key} reaches #${id}`).toBeFocused();
      }
      // A click on the box's text takes the focus off its controls; the keys bring it back.
      for (const [key, id] of [['Tab', c.ends[0]], ['Shift+Tab', c.ends[1]]]) {
        await page.locator('#modal-title').click();
        await expect(page.locator('#custom-modal .modal-content :focus')).toHaveCount(0);
        await page.keyboard.press(key);
        await expect(page.locator(`#${id}`), `${key} from the box's text reaches #${id}`).toBeFocused();
      }
      await c.answer(ui);
      await ui.expectClosed();
      await expect(page.locator(`#${c.after}`)).toBeFocused();
    });
  }

  test('a modal opened over the report lies above it', async ({ app, page }) => {
    const ui = new Ui(page);
    await addStudent(app, 'Ola');
    await ui.openAsParent(app);
    await page.locator('#open-dashboard-btn').click();
    await page.locator('#update-pin-btn').evaluate((b) => b.click());
    await ui.modal('Parent Settings');
    const z = await page.evaluate(() => [getComputedStyle(document.getElementById('dashboard-modal')).zIndex,
      getComputedStyle(document.getElementById('custom-modal')).zIndex]);
    expect(z).toEqual(['1000', '2000']);
    await expect(ui.overlay).toHaveCSS('background-color', 'rgba(0, 0, 0, 0.6)');
    await expect(ui.overlay).toHaveCSS('backdrop-filter', 'blur(4px)');
    await ui.okBtn.click();
    await ui.radio('PIN Length', undefined, null);
  });
});

test.describe('layout', () => {
  for (const [width, columns] of [[901, 2], [900, 1]]) {
    test(`at ${width}px the grid has ${columns} column(s)`, async ({ app, page }) => {
      await addStudent(app, 'Ola');
      await addSubject(app, 'Maths');
      await page.setViewportSize({ width, height: 800 });
      const ui = new Ui(page);
      await ui.openAsParent(app);
      const grid = await page.locator('#main-content').evaluate((e) => getComputedStyle(e).gridTemplateColumns.split(' ').length);
      expect(grid).toBe(columns);
      const side = await page.locator('#student-sidebar').boundingBox();
      const area = await page.locator('#card-management-area').boundingBox();
      if (columns === 2) {
        expect(side.width).toBeCloseTo(250, 0);
        expect(area.x).toBeGreaterThan(side.x + side.width - 1);
      } else {
        expect(area.y).toBeGreaterThanOrEqual(side.y + side.height - 1);
        await expect(page.locator('#top-nav')).toHaveCSS('flex-direction', 'column');
        await expect(page.locator('#parent-controls')).toHaveCSS('flex-direction', 'column');
        await expect(page.locator('.group-btns').first()).toHaveCSS('flex-direction', 'column');
      }
      await page.screenshot({ path: test.info().outputPath(`parent-${width}.png`) });
    });
  }

  test('the page never scrolls; the header stays; the tooltip bubble shows on hover only', async ({ app, page }) => {
    await addStudent(app, 'Ola');
    for (let i = 0; i < 30; i += 1) await addSubject(app, `Subject ${String(i).padStart(2, '0')}`);
    const ui = new Ui(page);
    await ui.openAsParent(app);
    await expect(page.locator('#parent-subject-list li')).toHaveCount(30);
    await expect(page.locator('body')).toHaveCSS('overflow', 'hidden');
    await expect(page.locator('#student-sidebar')).toHaveCSS('overflow-y', 'auto');
    await page.locator('#student-sidebar').evaluate((e) => { e.scrollTop = e.scrollHeight; });
    expect(await page.evaluate(() => [window.scrollY, document.getElementById('student-sidebar').scrollTop > 0])).toEqual([0, true]);
    await expect(page.locator('#sticky-header')).toBeInViewport();
    const icon = page.locator('.tooltip-icon').first();
    const bubble = () => icon.evaluate((e) => { const s = getComputedStyle(e, '::after'); return [s.content, s.width, s.opacity, s.pointerEvents]; });
    const [content, width, , pointer] = await bubble();
    expect([width, pointer]).toEqual(['180px', 'none']);
    expect(content).toMatch(/^("Add, edit, or remove student profiles\."|attr\(data-tooltip\))$/);
    expect((await bubble())[2]).toBe('0');
    await icon.hover();
    await expect.poll(async () => (await bubble())[2]).toBe('1');
    await page.screenshot({ path: test.info().outputPath('tooltip.png') });
  });
});
