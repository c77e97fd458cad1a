// What keyboard users get: the focus that Tab moves shows also after a click.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui } = require('../support/ui');
const { addStudent } = require('../support/seed');

const BUTTON_COLOUR = 'rgb(59, 130, 246)';

test('after a click, the control that Tab reaches shows its focus: the ring, or a drop-down\'s border', async ({ app, page }) => {
  await addStudent(app, 'Ola');
  const ui = new Ui(page);
  await ui.openAsParent(app);
  const root = page.locator('html');
  await page.locator('#add-student-btn').click();
  await ui.modal('Add Student', 'Enter student name:');
  await expect(ui.input).toBeFocused();
  await expect(root).not.toHaveClass(/keyboard-focus/);
  // From the field, and from the box's text after a click on it (which leaves the controls).
  for (const [key, control, offset] of [['Tab', ui.cancelBtn, '0px'], ['Shift+Tab', ui.okBtn, '0px'], ['Tab', ui.input, '-2px']]) {
    await page.keyboard.press(key);
    await expect(control).toBeFocused();
    await expect(root).toHaveClass(/keyboard-focus/);
    await expect(control).toHaveCSS('outline-style', 'auto');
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
  await expect(filter).not.toHaveCSS('border-top-color', BUTTON_COLOUR);
  await page.keyboard.press('Tab');
  await expect(filter).toBeFocused();
  await expect(filter).toHaveCSS('border-top-color', BUTTON_COLOUR);
  await expect(filter).toHaveCSS('outline-style', 'none');
  await page.keyboard.press('Tab');
  await expect(page.locator('#print-dashboard-btn')).toBeFocused();
  await expect(page.locator('#print-dashboard-btn')).toHaveCSS('outline-style', 'auto');
  await expect(filter).not.toHaveCSS('border-top-color', BUTTON_COLOUR);
});
