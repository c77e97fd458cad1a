// First-run PIN setup, login, recovery and the parent settings, through the real command layer.
'use strict';
const { test, expect } = require('../support/fixtures');
const { Ui, setupParent, expectText, settle } = require('../support/ui');
const { PARENT, TEXT } = require('../support/data');

const RULE_LENGTH = (n) => `PIN must be exactly ${n} digits long.`;
const RULE_DIGITS = 'PIN must contain only numbers.';
const RULE_REPEAT = 'PIN cannot be all repeating digits (e.g., 0000 or 1111).';

test.describe('first run', () => {
  test.use({ db: 'empty' });

  test('welcome, length, PIN, two questions: stored, then the new PIN opens parent mode', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    await ui.alert('Welcome!', "Let's set up your Parent PIN to secure the app.");
    await ui.modal('PIN Length', 'Choose your PIN length:');
    await expect(ui.input).toBeHidden();
    await expect(ui.cancelBtn, 'a radio after an alert shows Cancel').toBeVisible();
    expect(await page.locator('#modal-radio-group label').allTextContents()).toEqual(['4-digit PIN', '6-digit PIN']);
    expect(await ui.radios.evaluateAll((els) => els.map((e) => [e.value, e.checked, e.name, e.id])))
      .toEqual([['4', true, 'modal-radio', 'modal-radio-0'], ['6', false, 'modal-radio', 'modal-radio-1']]);
    await page.locator('#modal-radio-1').check();
    await ui.ok();
    await ui.modal('Create PIN', 'Create a 6-digit PIN.');
    await expect(ui.pinNote).toBeVisible();
    await expectText(ui.pinNote, TEXT.pinNote);
    await expect(ui.input).toHaveAttribute('type', 'password');
    await expect(ui.input).toHaveAttribute('inputmode', 'numeric');
    await expect(ui.input).toBeFocused();
    await page.keyboard.type('24a6b802');
    await expect(ui.input, 'letters are deleted while typed').toHaveValue('246802');
    await page.keyboard.press('Enter');
    // Every later prompt is plain text and takes letters from the keyboard.
    await ui.prompt('Security Question 1', "Enter a security question (e.g., First pet's name?):", 'Who <b>is</b> "it"?');
    await expect(ui.pinNote).toBeHidden();
    await expect(ui.input).not.toHaveAttribute('inputmode', 'numeric');
    await ui.prompt('Security Answer 1', 'Answer for: "Who <b>is</b> "it"?":', ' Mixed Case ');
    await ui.prompt('Security Question 2', 'Enter a second security question:', 'Town?');
    await ui.prompt('Security Answer 2', 'Answer for: "Town?":', 'Oslo');
    await ui.alert('Success', 'Parent PIN and Security Questions saved!');
    expect(app.callsOf('setup_pin').map((c) => c.args)).toEqual([
      { pin: '246802', q1: 'Who <b>is</b> "it"?', a1: ' Mixed Case ', q2: 'Town?', a2: 'Oslo' },
    ]);
    expect(await app.invoke('get_settings')).toEqual({
      is_pin_set: true, security_question_1: 'Who <b>is</b> "it"?', security_question_2: 'Town?',
    });
    await ui.login('246802');
    await ui.expectParentMode();
  });

  // Each PIN is refused with its rule's message and the prompt comes back empty; the last row of
  // every case is accepted. `set` puts the text in without keystrokes (past the digit filter).
  const ruleCases = [
    { length: '4', tries: [['', RULE_LENGTH(4)], ['123', RULE_LENGTH(4)], ['12345', RULE_LENGTH(4)], ['0000', RULE_REPEAT]], ok: '1212' },
    { length: '6', tries: [['1234', RULE_LENGTH(6)], ['999999', RULE_REPEAT], ['12a456', RULE_DIGITS, 'set'], ['12 456', RULE_DIGITS, 'set']], ok: '112233' },
    { length: '4', tries: [['1111', RULE_REPEAT], ['12.4', RULE_DIGITS, 'set']], ok: '1122' },
  ];
  for (const c of ruleCases) {
    test(`PIN rules for length ${c.length}: ${c.tries.map((t) => JSON.stringify(t[0])).join(', ')} refused, ${c.ok} accepted`, async ({ app, page }) => {
      const ui = new Ui(page);
      await app.open();
      await ui.alert('Welcome!', "Let's set up your Parent PIN to secure the app.");
      await ui.pinLength(c.length);
      for (const [pin, error, how] of c.tries) {
        if (how === 'set') {
          await ui.modal('Create PIN', `Create a ${c.length}-digit PIN.`);
          await expect(ui.input).toHaveValue('');
          await ui.input.evaluate((el, v) => { el.value = v; }, pin);
          await ui.ok();
        } else {
          await ui.pinPrompt(c.length, pin);
        }
        await ui.alert('Error', error);
      }
      await ui.pinPrompt(c.length, c.ok);
      await ui.prompt('Security Question 1', "Enter a security question (e.g., First pet's name?):", 'Q1');
      await ui.prompt('Security Answer 1', 'Answer for: "Q1":', 'A1');
      await ui.prompt('Security Question 2', 'Enter a second security question:', 'Q2');
      await ui.prompt('Security Answer 2', 'Answer for: "Q2":', 'A2');
      await ui.alert('Success', 'Parent PIN and Security Questions saved!');
      expect(app.callsOf('setup_pin').map((c2) => c2.args.pin)).toEqual([c.ok]);
    });
  }

  // Leaving the setup at any step: nothing is sent, the login prompt follows, any PIN is wrong
  // there, and the next start runs the setup again.
  const leaveCases = [
    { name: 'cancel at the length', steps: async (ui) => { await ui.radio('PIN Length', 'Choose your PIN length:', null); } },
    { name: 'Escape at the PIN', steps: async (ui) => { await ui.pinLength('4'); await ui.prompt('Create PIN', 'Create a 4-digit PIN.', null, { masked: true, how: 'escape' }); } },
    { name: 'empty question 1', steps: async (ui) => { await ui.pinLength('4'); await ui.pinPrompt(4, '2468'); await ui.prompt('Security Question 1', "Enter a security question (e.g., First pet's name?):", ''); } },
    { name: 'cancelled answer 1', steps: async (ui) => { await ui.pinLength('4'); await ui.pinPrompt(4, '2468'); await ui.prompt('Security Question 1', "Enter a security question (e.g., First pet's name?):", 'Q'); await ui.prompt('Security Answer 1', 'Answer for: "Q":', null); } },
    { name: 'empty answer 2', steps: async (ui) => {
      await ui.pinLength('4'); await ui.pinPrompt(4, '2468');
      await ui.prompt('Security Question 1', "Enter a security question (e.g., First pet's name?):", 'Q');
      await ui.prompt('Security Answer 1', 'Answer for: "Q":', 'A');
      await ui.prompt('Security Question 2', 'Enter a second security question:', 'R');
      await ui.prompt('Security Answer 2', 'Answer for: "R":', '');
    } },
  ];
  for (const c of leaveCases) {
    test(`setup left early (${c.name}): nothing stored, login follows, setup runs again next start`, async ({ app, page }) => {
      const ui = new Ui(page);
      await app.open();
      await ui.alert('Welcome!', "Let's set up your Parent PIN to secure the app.", 'escape');
      await c.steps(ui);
      await ui.login('2468');
      await ui.alert('Error', 'Incorrect PIN.');
      await ui.login(null);
      await ui.expectStudentMode();
      expect(app.callsOf('setup_pin')).toEqual([]);
      expect((await app.invoke('get_settings')).is_pin_set).toBe(false);
      await page.reload();
      const again = new Ui(page);
      await again.alert('Welcome!', "Let's set up your Parent PIN to secure the app.");
    });
  }

  test('recovery with no questions stored lists the not-set texts', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    await ui.alert('Welcome!', "Let's set up your Parent PIN to secure the app.", 'shade');
    await ui.radio('PIN Length', 'Choose your PIN length:', null);
    await ui.login('reset');
    await ui.prompt('Recover PIN', 'Which question to answer?\n1: Question 1 not set\n2: Question 2 not set', '1');
    await ui.prompt('Security Answer', 'Answer for: Question 1 not set', 'anything');
    await ui.alert('Error', 'Incorrect answer.');
    await ui.login(null);
    await ui.expectStudentMode();
  });

  test('setupParent helper: the first run ends in parent mode', async ({ app }) => {
    await setupParent(app);
    expect((await app.invoke('get_settings')).is_pin_set).toBe(true);
  });
});

test.describe('login', () => {
  test('cancel enters student mode; the mode button asks again', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    await ui.modal(TEXT.loginTitle, TEXT.loginMessage);
    await expect(ui.pinNote, 'the login prompt has no PIN note').toBeHidden();
    await expect(ui.input).toHaveAttribute('type', 'password');
    await expect(ui.input).not.toHaveAttribute('inputmode', 'numeric');
    await ui.cancel();
    await ui.expectStudentMode();
    await page.locator('#mode-toggle-btn').click();
    await ui.login(PARENT.pin);
    await ui.expectParentMode();
    await page.locator('#mode-toggle-btn').click();
    await ui.expectStudentMode();
    await ui.expectNoModal();
  });

  test('wrong PINs, an empty reply and a blank before reset each get "Incorrect PIN." and a new prompt', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    for (const pin of ['2468', '', ' reset', 'reset ', '1357 ']) {
      await ui.login(pin);
      await ui.alert('Error', 'Incorrect PIN.', 'enter');
    }
    expect(app.callsOf('check_parent_pin').map((c) => c.args)).toEqual(
      ['2468', '', ' reset', 'reset ', '1357 '].map((pin) => ({ pin })));
    expect(app.callsOf('get_settings').length, 'only the start-up asks for the settings').toBe(1);
    await ui.login(PARENT.pin);
    await ui.expectParentMode();
  });

  test('the Enter that sends a wrong PIN does not also close the error it brings', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    await ui.login('9999');
    await ui.modal('Error', 'Incorrect PIN.');
    // The alert has taken the focus and the page has settled: the Enter had every chance.
    await expect(ui.okBtn).toBeFocused();
    await settle(page);
    await expectText(ui.title, 'Error');
    await expect(ui.overlay).toBeVisible();
    expect(await ui.opens()).toBe(ui.consumed);
  });

  // The reply read as an integer from its start picks the question; only exactly 1 gives question 1.
  const choiceCases = [
    { reply: '1', question: PARENT.q1, num: 1, answer: PARENT.a1 },
    { reply: '2', question: PARENT.q2, num: 2, answer: PARENT.a2 },
    { reply: '  2', question: PARENT.q2, num: 2, answer: PARENT.a2 },
    { reply: '2.5', question: PARENT.q2, num: 2, answer: PARENT.a2 },
    { reply: '3', question: PARENT.q2, num: 3, answer: PARENT.a2 },
    { reply: '0', question: PARENT.q2, num: 0, answer: PARENT.a2 },
    { reply: '-1', question: PARENT.q2, num: -1, answer: PARENT.a2 },
    { reply: '0x1', question: PARENT.q1, num: 1, answer: PARENT.a1 },
    { reply: '1abc', question: PARENT.q1, num: 1, answer: PARENT.a1 },
  ];
  for (const c of choiceCases) {
    test(`recovery reply ${JSON.stringify(c.reply)} asks "${c.question}" and sends questionNum ${c.num}`, async ({ app, page }) => {
      const ui = new Ui(page);
      await app.open();
      await ui.login(['RESET', 'Reset', 'reset', 'rEsEt'][choiceCases.indexOf(c) % 4]);
      await ui.prompt('Recover PIN', `Which question to answer?\n1: ${PARENT.q1}\n2: ${PARENT.q2}`, c.reply);
      await ui.prompt('Security Answer', `Answer for: ${c.question}`, 'wrong answer');
      await ui.alert('Error', 'Incorrect answer.');
      await ui.login(null);
      expect(app.callsOf('verify_security_answer').map((x) => x.args)).toEqual([{ questionNum: c.num, answer: 'wrong answer' }]);
    });
  }

  test('recovery reply of letters: question 2, then the argument error after "Recovery error: "', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    await ui.login('reset');
    await ui.prompt('Recover PIN', undefined, 'two');
    await ui.prompt('Security Answer', `Answer for: ${PARENT.q2}`, PARENT.a2);
    await ui.alert('Error', 'Recovery error: invalid args `questionNum` for command `verify_security_answer`: invalid type: null, expected i32');
    await ui.login(null);
    await ui.expectStudentMode();
    expect(app.callsOf('verify_security_answer').map((x) => x.args)).toEqual([{ questionNum: null, answer: PARENT.a2 }]);
  });

  test('recovery left at the choice or the answer goes back to the login prompt without a message', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    await ui.login('reset');
    await ui.prompt('Recover PIN', undefined, '');
    await ui.login('reset');
    await ui.prompt('Recover PIN', undefined, '1');
    await ui.prompt('Security Answer', `Answer for: ${PARENT.q1}`, null);
    await ui.login(null);
    await ui.expectStudentMode();
    expect(app.callsOf('verify_security_answer')).toEqual([]);
  });

  test('a correct answer sets a new PIN; only the new PIN opens parent mode', async ({ app, page }) => {
    const ui = new Ui(page);
    await app.open();
    await ui.login('Reset');
    await ui.prompt('Recover PIN', undefined, '1');
    await ui.prompt('Security Answer', `Answer for: ${PARENT.q1}`, 'rex');
    await ui.pinLength('6');
    await ui.pinPrompt(6, '111111');
    await ui.alert('Error', RULE_REPEAT);
    await ui.pinPrompt(6, '864209');
    await ui.alert('Success', 'PIN updated successfully! Please login with your new PIN.');
    expect(app.callsOf('update_pin').map((c) => c.args)).toEqual([{ pin: '864209' }]);
    await ui.login(PARENT.pin);
    await ui.alert('Error', 'Incorrect PIN.');
    await ui.login('864209');
    await ui.expectParentMode();
  });
});

test.describe('parent settings', () => {
  test('OK changes the PIN', async ({ app, page }) => {
    const ui = new Ui(page);
    await ui.openAsParent(app);
    await page.locator('#update-pin-btn').click();
    await ui.confirm('Parent Settings', 'Do you want to change your PIN?\n(Click Cancel to change your Security Questions instead.)');
    await ui.pinLength('4');
    await ui.pinPrompt(4, '9753');
    await ui.alert('Success', 'PIN updated.');
    await ui.expectParentMode();
    expect(await app.invoke('check_parent_pin', { pin: '9753' })).toBe(true);
    expect(await app.invoke('check_parent_pin', { pin: PARENT.pin })).toBe(false);
    expect(app.callsOf('update_security_questions')).toEqual([]);
  });

  test('Escape leads to the questions branch, which replaces both questions and answers', async ({ app, page }) => {
    const ui = new Ui(page);
    await ui.openAsParent(app);
    await page.locator('#update-pin-btn').click();
    await ui.confirm('Parent Settings', undefined, 'escape');
    await ui.prompt('Security Question 1', 'Enter new question 1:', 'Street?');
    await ui.prompt('Security Answer 1', 'Answer for: "Street?":', 'Elm');
    await ui.prompt('Security Question 2', 'Enter new question 2:', 'Car?');
    await ui.prompt('Security Answer 2', 'Answer for: "Car?":', 'Fiat');
    await ui.alert('Success', 'Security questions updated.');
    expect(app.callsOf('update_security_questions').map((c) => c.args)).toEqual([{ q1: 'Street?', a1: 'Elm', q2: 'Car?', a2: 'Fiat' }]);
    expect(await app.invoke('get_settings')).toEqual({ is_pin_set: true, security_question_1: 'Street?', security_question_2: 'Car?' });
    expect(await app.invoke('verify_security_answer', { questionNum: 2, answer: 'fiat' })).toBe(true);
    expect(app.callsOf('update_pin')).toEqual([]);
  });

  test('the questions branch left at an empty answer changes nothing', async ({ app, page }) => {
    const ui = new Ui(page);
    await ui.openAsParent(app);
    await page.locator('#update-pin-btn').click();
    await ui.confirm('Parent Settings', undefined, 'cancel');
    await ui.prompt('Security Question 1', 'Enter new question 1:', 'Street?');
    await ui.prompt('Security Answer 1', 'Answer for: "Street?":', '');
    await ui.expectNoModal();
    expect(app.callsOf('update_security_questions')).toEqual([]);
    expect((await app.invoke('get_settings')).security_question_1).toBe(PARENT.q1);
  });
});
