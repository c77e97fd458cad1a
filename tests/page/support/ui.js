// Drives the page as a user does: the themed modal (one opening at a time, each checked for its
// exact title and message), the parent lock and the common screens.
'use strict';
const { expect } = require('@playwright/test');
const { PARENT, TEXT } = require('./data');

const POLL = { intervals: [10, 25, 50, 100], timeout: 30000 };

// Waits until the page has answered for what it set off: no call through the bridge is left
// unanswered and the page has run on past the answers (page-bridge.js). Checks that something
// did not happen come after this, not after a pause.
async function settle(page) {
  await page.evaluate(() => window.__lqSettled());
}

// Exact text of an element (textContent, so line breaks and blanks count).
async function expectText(locator, text) {
  await expect(locator).toHaveJSProperty('textContent', text);
}

class Ui {
  constructor(page) {
    this.page = page;
    this.consumed = 0;
    this.overlay = page.locator('#custom-modal');
    this.title = page.locator('#modal-title');
    this.message = page.locator('#modal-message');
    this.input = page.locator('#modal-input');
    this.pinNote = page.locator('#modal-pin-note');
    this.radios = page.locator('#modal-radio-group input[type="radio"]');
    this.okBtn = page.locator('#modal-ok-btn');
    this.cancelBtn = page.locator('#modal-cancel-btn');
  }

  opens() {
    return this.page.evaluate(() => window.__lqModalOpens);
  }

  // Waits for the next opening of the modal and checks its title and (when given) message.
  async modal(title, message) {
    const want = this.consumed + 1;
    await expect.poll(() => this.opens(), { ...POLL, message: `modal "${title}" should open` })
      .toBeGreaterThanOrEqual(want);
    this.consumed = want;
    await expect(this.overlay).toBeVisible();
    if (title !== null) await expectText(this.title, title);
    if (message !== undefined) await expectText(this.message, message);
  }

  // Nothing opened beyond what the test has seen, and the overlay is hidden, once the page has
  // settled.
  async expectNoModal() {
    await settle(this.page);
    expect(await this.opens(), 'no further modal should open').toBe(this.consumed);
    await expect(this.overlay).toBeHidden();
  }

  async expectClosed() {
    await expect(this.overlay).toBeHidden();
  }

  ok() { return this.okBtn.click(); }
  cancel() { return this.cancelBtn.click(); }
  async enter() { await expect(this.okBtn).toBeFocused(); await this.page.keyboard.press('Enter'); }
  escape() { return this.page.keyboard.press('Escape'); }
  shade() { return this.overlay.click({ position: { x: 5, y: 5 } }); }

  // An alert: checked, then answered with OK (or `how`: 'enter', 'escape', 'shade').
  async alert(title, message, how = 'ok') {
    await this.modal(title, message);
    await expect(this.cancelBtn, 'an alert has no Cancel button').toBeHidden();
    await this.answer(how);
  }

  async confirm(title, message, how = 'ok') {
    await this.modal(title, message);
    await expect(this.cancelBtn).toBeVisible();
    await this.answer(how);
  }

  async answer(how) {
    if (how === 'ok') await this.ok();
    else if (how === 'enter') await this.enter();
    else if (how === 'cancel') await this.cancel();
    else if (how === 'escape') await this.escape();
    else if (how === 'shade') await this.shade();
    else throw new Error(`unknown answer ${how}`);
  }

  // A prompt: checked (field shown, masked or not), typed into from the keyboard like a user
  // (the field must have the caret), then answered with Enter; `text` null cancels instead.
  async prompt(title, message, text, { masked = false, expectValue, how = 'enter', defaultValue = '' } = {}) {
    await this.modal(title, message);
    await expect(this.input).toBeVisible();
    await expect(this.input).toHaveAttribute('type', masked ? 'password' : 'text');
    await expect(this.input).toBeFocused();
    await expect(this.input).toHaveValue(defaultValue);
    if (text === null) {
      await this.answer(how === 'enter' ? 'cancel' : how);
      return;
    }
    if (defaultValue) await this.input.fill('');
    if (text.length) await this.page.keyboard.type(text);
    await expect(this.input).toHaveValue(expectValue === undefined ? text : expectValue);
    if (how === 'enter') await this.page.keyboard.press('Enter');
    else await this.answer(how);
  }

  // A radio modal answered with the option of `value` (null cancels).
  async radio(title, message, value, options) {
    await this.modal(title, message);
    if (options) {
      const got = await this.page.locator('#modal-radio-group label').allTextContents();
      expect(got).toEqual(options.map((o) => o.label));
      const values = await this.radios.evaluateAll((els) => els.map((e) => e.value));
      expect(values).toEqual(options.map((o) => o.value));
    }
    if (value === null) { await this.cancel(); return; }
    await this.page.locator(`#modal-radio-group input[type="radio"][value="${value}"]`).check();
    await this.ok();
  }

  // ---- parent lock ----

  async pinPrompt(length, pin, expectValue) {
    await this.prompt('Create PIN', `Create a ${length}-digit PIN.`, pin, { masked: true, expectValue });
  }

  async pinLength(length) {
    await this.radio('PIN Length', 'Choose your PIN length:', length);
  }

  // The whole first-run setup with the given values; ends with the login prompt open.
  async firstRun(p = PARENT) {
    await this.alert('Welcome!', "Let's set up your Parent PIN to secure the app.");
    await this.pinLength(String(p.pin.length));
    await this.pinPrompt(p.pin.length, p.pin);
    await this.prompt('Security Question 1', "Enter a security question (e.g., First pet's name?):", p.q1);
    await this.prompt('Security Answer 1', `Answer for: "${p.q1}":`, p.a1);
    await this.prompt('Security Question 2', 'Enter a second security question:', p.q2);
    await this.prompt('Security Answer 2', `Answer for: "${p.q2}":`, p.a2);
    await this.alert('Success', 'Parent PIN and Security Questions saved!');
  }

  async login(pin) {
    await this.prompt(TEXT.loginTitle, TEXT.loginMessage, pin, { masked: true });
  }

  async expectParentMode() {
    await expect(this.page.locator('#mode-toggle-btn')).toHaveText('Exit Parent Mode');
    await expect(this.page.locator('#parent-controls')).toBeVisible();
    await this.expectClosed();
  }

  async expectStudentMode() {
    await expect(this.page.locator('#mode-toggle-btn')).toHaveText('Parent Mode');
    await expect(this.page.locator('#parent-controls')).toBeHidden();
    await this.expectClosed();
  }

  // Loads the page (PIN already stored) and logs in.
  async openAsParent(app) {
    await app.open();
    await this.login(PARENT.pin);
    await this.expectParentMode();
  }

  // Loads the page (PIN already stored) and cancels the login prompt.
  async openAsStudent(app) {
    await app.open();
    await this.login(null);
    await this.expectStudentMode();
  }
}

// First-run PIN setup on an empty database, then login: the page ends in parent mode.
async function setupParent(app, p = PARENT) {
  const ui = new Ui(app.page);
  await app.open();
  await ui.firstRun(p);
  await ui.login(p.pin);
  await ui.expectParentMode();
  return ui;
}

module.exports = { Ui, setupParent, expectText, settle, POLL };
