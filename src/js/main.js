'use strict';

// ===================================================================
// Bridge to the native side
// ===================================================================
// The shell's global object is looked up at each call, so a bridge
// installed at any time before the first call is found.

function bridge() {
  return window.larkhollow;
}

function invoke(command, args) {
  return bridge().invoke(command, args === undefined ? {} : args);
}

function openFileDialog(options) {
  return bridge().dialog.open(options);
}

function saveFileDialog(options) {
  return bridge().dialog.save(options);
}

// Runs a command whose reply is not needed; a failure is shown as an "Error" alert after the
// action's own prefix. True when the command succeeded.
async function invokeOrAlert(errorPrefix, command, args) {
  try {
    await invoke(command, args);
    return true;
  } catch (error) {
    await showAlert('Error', errorPrefix + errorText(error));
    return false;
  }
}

// A list loader's command: the reply as a list, or null after logging a failure to the console.
async function invokeList(command, args, failureLabel) {
  let reply;
  try {
    reply = await invoke(command, args);
  } catch (error) {
    console.error(failureLabel, error);
    return null;
  }
  return Array.isArray(reply) ? reply : [];
}

// A rejection carries the error text; an Error object is read for its message.
function errorText(error) {
  if (typeof error === 'string') return error;
  if (error && typeof error.message === 'string') return error.message;
  return String(error);
}

// ===================================================================
// Page state
// ===================================================================

let currentMode = 'student';
let currentStudentId = null;
let currentSubjectId = 'all';
let currentEditingCardId = null;
let studySessionCards = [];
let currentStudyCardIndex = 0;
let dashboardAttempts = [];
let completedSubjects = [];
let currentPage = 1;
const cardsPerPage = 10;
let incorrectReviewCards = [];
let isReviewSession = false;

// Working state of the controls (not shared between flows).
let isSavingCard = false;

// What the card area shows of a study pass and what the student has done with the card on
// screen; the pass itself is in the variables above. The study functions read and write this,
// and the DOM only shows it.
const studyState = {
  // 'list': the card list shows in place of the study view; 'answering': a card waits for its
  // answer ("Check Answer" shows); 'graded': its result and the next button show.
  stage: 'list',
  // The review button shows with the card list.
  reviewOffered: false,
  // The card on screen takes a typed answer (it has no choices).
  typedAnswer: false,
  // Indexes of its marked choice and of the choice picked; null for none.
  correctChoice: null,
  selectedChoice: null,
  // Its answer is being recorded.
  isChecking: false,
  // Changes whenever a pass starts or is left, so that what an earlier pass set off stops.
  passToken: 0,
};

// The records behind the rows on show, by id, as last loaded: the list containers' listeners
// find an item's record here.
let shownCards = new Map();
let shownSubjects = new Map();

// A mode entry, another student or restored data starts with no subject picked, nothing
// completed and the first page of the card list.
function resetSubjectSelection() {
  currentSubjectId = 'all';
  completedSubjects = [];
  currentPage = 1;
}

// The student picker, the subject lists and the card list, loaded one after another; each
// loader deals with its own failure.
async function reloadLists() {
  await loadStudents();
  await loadSubjects();
  await loadCards();
}

// ===================================================================
// Small DOM helpers
// ===================================================================

function byId(id) {
  return document.getElementById(id);
}

function show(element, display) {
  if (element) element.style.display = display || 'block';
}

function hide(element) {
  if (element) element.style.display = 'none';
}

function isDisplayed(element) {
  return !!element && element.style.display !== 'none' && element.getClientRects().length > 0;
}

function makeOption(value, text) {
  const option = document.createElement('option');
  option.value = value;
  option.textContent = text;
  return option;
}

function makeButton(text, classNames, onClick) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = text;
  if (classNames) button.className = classNames;
  if (onClick) button.addEventListener('click', onClick);
  return button;
}

// A button of a generated list: the list's one listener reads what it does from `data-action`.
function makeActionButton(text, classNames, action) {
  const button = makeButton(text, classNames);
  button.dataset.action = action;
  return button;
}

// The control with a `data-action` that the event came from, inside the list whose listener
// runs; null for none.
function actionTarget(event) {
  const control = event.target instanceof Element ? event.target.closest('[data-action]') : null;
  return control && event.currentTarget.contains(control) ? control : null;
}

// Where the focus was in a generated list, to come back to once the list has been drawn again:
// the record id of the item whose control had it, the control's action and the item's place in
// the list; null when the focus was not on such a control.
function focusedListPlace(list, idAttribute) {
  const active = document.activeElement;
  const control = active instanceof Element && list.contains(active) ? active.closest('[data-action]') : null;
  const item = control ? control.closest(`[${idAttribute}]`) : null;
  if (!item || item.parentElement !== list) return null;
  return {
    id: item.getAttribute(idAttribute),
    action: control.dataset.action,
    index: Array.from(list.children).indexOf(item),
  };
}

// The control that does `action` for `item`: a button inside it, or the item itself, through
// the part of it that takes the focus where that is not the item (a student's subject is chosen
// through its name, and one locked by a pass takes no focus).
function actionControl(item, action) {
  if (!item) return null;
  if (item.dataset.action !== action) return item.querySelector(`[data-action="${action}"]`);
  return item.querySelector('[tabindex="0"]') || item;
}

function listItemOf(list, idAttribute, id) {
  return Array.from(list.children).find((item) => item.getAttribute(idAttribute) === id) || null;
}

// After the record of `place` has gone from the redrawn list: the same control of the item that
// now stands in its place (the next one; the last one when it was last), or `listButton` when the
// list is empty.
function focusInPlaceOfGone(list, idAttribute, place, listButton) {
  const items = Array.from(list.children).filter((item) => item.hasAttribute(idAttribute));
  const item = items[Math.min(place.index, items.length - 1)];
  focusControl(item ? actionControl(item, place.action) : listButton);
}

// True when the focus is nowhere to be seen: on the page's body, or left on a control that has
// gone from the page or is hidden.
function isFocusLost() {
  const active = document.activeElement;
  return !active || active === document.body || !active.isConnected || active.getClientRects().length === 0;
}

// Gives `control` the focus when it is shown and enabled (bringing it into view unless `options`
// say otherwise).
function focusControl(control, options) {
  if (control && !control.disabled && control.getClientRects().length > 0) control.focus(options);
}

// Gives `control` the focus and brings the whole of it into view, where a pane or the page has to
// scroll for that (the engine shows no more of a text field than its text).
function focusWhole(control) {
  control.focus({ preventScroll: true });
  control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}

function makeHint(text) {
  const paragraph = document.createElement('p');
  paragraph.className = 'list-hint';
  paragraph.textContent = text;
  return paragraph;
}

// Puts `options` in place of a drop-down's options. The web engine's accessibility tree keeps the
// options that a drop-down had when it was first shown to assistive technology and never takes new
// ones, so the drop-down leaves the document while its options change: it comes back as a new
// object of that tree, with its new options and its value. A drop-down put back while hidden comes
// back without the description that `aria-describedby` gives it until that attribute is set
// again. The focus, when it had it, comes back with it.
function replaceOptions(select, options) {
  const place = select.parentNode;
  const next = select.nextSibling;
  const focused = document.activeElement === select;
  if (place) select.remove();
  select.replaceChildren(...options);
  if (place) place.insertBefore(select, next);
  const describedBy = select.getAttribute('aria-describedby');
  if (describedBy !== null) {
    select.removeAttribute('aria-describedby');
    select.setAttribute('aria-describedby', describedBy);
  }
  if (focused) select.focus({ preventScroll: true });
}

// Replaces the options of a subject drop-down: the first option, then one per subject in reply
// order (value: id, text: name); the subject of `selectedId`, when given, is selected.
function fillSubjectOptions(select, firstOption, subjects, selectedId) {
  replaceOptions(select, [firstOption].concat(subjects.map((subject) => {
    const option = makeOption(subject.id, subject.name);
    if (selectedId && subject.id === selectedId) option.selected = true;
    return option;
  })));
}

function selectedOptionText(select) {
  if (!select || select.selectedIndex < 0) return '';
  const option = select.options[select.selectedIndex];
  return option ? option.text : '';
}

function hasStudent() {
  return currentStudentId !== null && currentStudentId !== undefined && currentStudentId !== '';
}

// True when a student is current; otherwise the page says so and the action stops.
async function requireStudent() {
  if (hasStudent()) return true;
  await showAlert('Error', 'Please select a student first.');
  return false;
}

function subjectArgument() {
  return currentSubjectId === 'all' ? null : currentSubjectId;
}

// A choice is marked correct by a leading "*".
function isMarkedChoice(choice) {
  return typeof choice === 'string' && choice.startsWith('*');
}

function cleanChoice(choice) {
  const text = String(choice);
  return text.startsWith('*') ? text.slice(1) : text;
}

function correctChoiceIndex(choices) {
  const index = choices.findIndex(isMarkedChoice);
  return index === -1 ? null : index;
}

function isChoiceCard(card) {
  return Array.isArray(card.choices) && card.choices.length > 0;
}

// ===================================================================
// The themed modal
// ===================================================================
// One modal element serves every question. Openings are queued: a second
// opening waits until the first has been answered.

let modalQueue = Promise.resolve();
let modalIsOpen = false;
let lastModalKeyEvent = null;

function showCustomModal(title, message, type, options) {
  const open = () => openCustomModal(title, message, type, options || {});
  const answer = modalQueue.then(open, open);
  modalQueue = answer.then(() => undefined, () => undefined);
  return answer;
}

function isModalOpen() {
  return modalIsOpen;
}

// True for Tab and Shift+Tab. A real Shift+Tab reaches the page from the X server as
// ISO_Left_Tab, whose key value the engine gives as "Unidentified"; its code is still "Tab".
function isTabKey(event) {
  return event.key === 'Tab' || event.code === 'Tab';
}

// The controls of `box` that Tab stops at, in document order: shown and enabled, and of a radio
// group only its checked radio (its first one when none is checked).
function tabStopsIn(box) {
  const controls = Array.from(box.querySelectorAll('button, input, select, textarea'))
    .filter((control) => !control.disabled && control.getClientRects().length > 0);
  return controls.filter((control) => {
    if (control.type !== 'radio' || !control.name) return true;
    const group = controls.filter((other) => other.type === 'radio' && other.name === control.name);
    return control === (group.find((radio) => radio.checked) || group[0]);
  });
}

// Tab and Shift+Tab go round the box's own controls; from outside the box they come back in.
function moveFocusRound(box, backwards) {
  const stops = tabStopsIn(box);
  if (stops.length === 0) return;
  const active = document.activeElement;
  let index = stops.indexOf(active);
  if (index === -1 && active && active.type === 'radio' && box.contains(active)) {
    index = stops.findIndex((stop) => stop.type === 'radio' && stop.name === active.name);
  }
  let next;
  if (index === -1) next = backwards ? stops.length - 1 : 0;
  else next = (index + (backwards ? stops.length - 1 : 1)) % stops.length;
  stops[next].focus();
}

// The parts of the themed modal, in the order of its box.
function modalParts() {
  const overlay = byId('custom-modal');
  return {
    overlay,
    box: overlay.querySelector('.modal-content'),
    title: byId('modal-title'),
    pinNote: byId('modal-pin-note'),
    input: byId('modal-input'),
    message: byId('modal-message'),
    radioGroup: byId('modal-radio-group'),
    cancelBtn: byId('modal-cancel-btn'),
    okBtn: byId('modal-ok-btn'),
  };
}

function openCustomModal(title, message, type, options) {
  return new Promise((resolve) => {
    const parts = modalParts();
    // The focus goes back here when the modal is answered.
    const focusBefore = document.activeElement;

    clearModal(parts, title, type);
    const stopPinFilter = fillModal(parts, message, type, options);
    show(parts.overlay, 'flex');
    modalIsOpen = true;
    let answered = false;
    const detachAnswers = attachModalAnswers(parts, type, finish);
    const focusTimer = focusModalLater(parts, type);

    function finish(value) {
      if (answered) return;
      answered = true;
      clearTimeout(focusTimer);
      detachAnswers();
      stopPinFilter();
      closeModal(parts, focusBefore);
      resolve(value);
    }
  });
}

// The title, every optional part hidden (the radio group emptied), and the Cancel button that
// every type but "alert" has.
function clearModal(parts, title, type) {
  parts.title.textContent = title;
  hide(parts.input);
  hide(parts.message);
  hide(parts.radioGroup);
  hide(parts.pinNote);
  parts.radioGroup.replaceChildren();
  if (type === 'alert') hide(parts.cancelBtn); else show(parts.cancelBtn, 'inline-block');
  // A field whose type changes while it has the focus may keep the focus
  // without a caret: let it go first and take it again when the modal is focused.
  if (document.activeElement === parts.input) parts.input.blur();
}

// Shows the parts of the type with the message. Returns the function that takes the PIN
// prompt's digit filter off again (one that does nothing for every other opening).
function fillModal(parts, message, type, options) {
  let stopPinFilter = () => {};
  if (type === 'prompt') stopPinFilter = fillModalField(parts, options);
  parts.message.textContent = message;
  show(parts.message);
  if (type === 'radio') fillModalRadios(parts.radioGroup, options.radioOptions);
  return stopPinFilter;
}

function fillModalField(parts, options) {
  const input = parts.input;
  let stopPinFilter = () => {};
  input.type = options.isPassword ? 'password' : 'text';
  input.value = options.defaultValue !== undefined && options.defaultValue !== null
    ? String(options.defaultValue) : '';
  if (options.isPin) {
    show(parts.pinNote);
    // The note says what the PIN must be: it describes the field.
    input.setAttribute('aria-describedby', parts.pinNote.id);
    input.setAttribute('inputmode', 'numeric');
    const pinFilter = () => {
      const digits = input.value.replace(/[^0-9]/g, '');
      if (digits !== input.value) input.value = digits;
    };
    input.addEventListener('input', pinFilter);
    stopPinFilter = () => input.removeEventListener('input', pinFilter);
  } else {
    input.removeAttribute('aria-describedby');
    input.setAttribute('inputmode', 'text');
  }
  show(input);
  return stopPinFilter;
}

// One row per option, in order; the first one is selected.
function fillModalRadios(radioGroup, radioOptions) {
  const entries = Array.isArray(radioOptions) ? radioOptions : [];
  entries.forEach((entry, index) => {
    const row = document.createElement('div');
    row.className = 'modal-radio-row';
    const radio = document.createElement('input');
    radio.type = 'radio';
    radio.name = 'modal-radio';
    radio.value = entry.value;
    radio.id = 'modal-radio-' + index;
    if (index === 0) radio.checked = true;
    const label = document.createElement('label');
    label.htmlFor = radio.id;
    label.textContent = entry.label;
    row.append(radio, label);
    radioGroup.append(row);
  });
  show(radioGroup);
}

function modalOkAnswer(parts, type) {
  if (type === 'prompt') return parts.input.value;
  if (type === 'radio') {
    const checked = parts.radioGroup.querySelector('input[name="modal-radio"]:checked');
    return checked ? checked.value : null;
  }
  return true;
}

function modalCancelAnswer(type) {
  if (type === 'prompt' || type === 'radio') return null;
  return false;
}

// OK, Cancel, a click on the shade, Enter and Escape answer through `finish`; Tab and Shift+Tab
// stay inside the box. Returns the function that takes all of them off again.
function attachModalAnswers(parts, type, finish) {
  const { overlay, box, okBtn, cancelBtn } = parts;
  let pressStartedInBox = false;
  // A key press that answered an earlier modal never answers this one.
  const openingKeyEvent = lastModalKeyEvent;

  const onOk = () => finish(modalOkAnswer(parts, type));
  const onCancel = () => finish(modalCancelAnswer(type));
  // A press that began inside the box and ended on the shade is no click on the shade.
  const onShadeDown = (event) => { pressStartedInBox = event.target !== overlay; };
  const onShadeClick = (event) => {
    if (event.target === overlay && !pressStartedInBox) onCancel();
    pressStartedInBox = false;
  };
  const onKeyDown = (event) => {
    if (isTabKey(event) && !event.isComposing) {
      event.preventDefault();
      moveFocusRound(box, event.shiftKey);
      return;
    }
    if (event === openingKeyEvent) return;
    if (event.key !== 'Enter' && event.key !== 'Escape') return;
    if (event.isComposing) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    lastModalKeyEvent = event;
    if (event.key === 'Enter') onOk(); else onCancel();
  };

  // [target, event, handler, capture]. The keys are captured on the window: the modal sees them
  // before anything behind it.
  const listeners = [
    [okBtn, 'click', onOk, false],
    [cancelBtn, 'click', onCancel, false],
    [overlay, 'mousedown', onShadeDown, false],
    [overlay, 'click', onShadeClick, false],
    [window, 'keydown', onKeyDown, true],
  ];
  listeners.forEach(([target, name, handler, capture]) => target.addEventListener(name, handler, capture));
  return () => listeners.forEach(
    ([target, name, handler, capture]) => target.removeEventListener(name, handler, capture));
}

// 50 ms after the opening the focus goes to the field of a prompt (its caret at the end), to OK
// for every other type. Returns the timer, which an answer given sooner clears.
function focusModalLater(parts, type) {
  return setTimeout(() => {
    if (type === 'prompt') {
      parts.input.focus();
      try {
        const end = parts.input.value.length;
        parts.input.setSelectionRange(end, end);
      } catch (ignored) {
        // Some field types have no selection.
      }
    } else {
      parts.okBtn.focus();
    }
  }, 50);
}

// Hides the answered modal and gives the focus back to where it was before the opening.
function closeModal(parts, focusBefore) {
  const overlay = parts.overlay;
  if (overlay.contains(document.activeElement)) document.activeElement.blur();
  hide(overlay);
  modalIsOpen = false;
  if (focusBefore && focusBefore !== document.body && !overlay.contains(focusBefore)
    && focusBefore.isConnected && typeof focusBefore.focus === 'function') {
    focusBefore.focus({ preventScroll: true });
  }
}

function showAlert(title, message) {
  return showCustomModal(title, message, 'alert');
}

function showConfirm(title, message) {
  return showCustomModal(title, message, 'confirm');
}

function showPrompt(title, message, options) {
  return showCustomModal(title, message, 'prompt', options);
}

// ===================================================================
// Theme and modes
// ===================================================================

function readStoredTheme() {
  try {
    return window.localStorage.getItem('theme');
  } catch (ignored) {
    return null;
  }
}

function applyTheme(theme) {
  document.body.classList.toggle('dark-mode', theme === 'dark');
  try {
    window.localStorage.setItem('theme', theme);
  } catch (ignored) {
    // Storage may be unavailable; the theme still shows.
  }
  byId('theme-toggle-btn').textContent = theme === 'dark' ? '☀️' : '🌙';
}

function toggleTheme() {
  applyTheme(readStoredTheme() === 'dark' ? 'light' : 'dark');
}

function showParentOnlyElements() {
  document.querySelectorAll('.parent-only').forEach((element) => {
    if (element.tagName === 'BUTTON') show(element, 'inline-block');
    else if (element.id === 'parent-controls') show(element, 'flex');
    else show(element, 'block');
  });
}

function hideParentOnlyElements() {
  document.querySelectorAll('.parent-only').forEach(hide);
}

async function enterParentMode() {
  currentMode = 'parent';
  document.body.classList.add('parent-mode');
  byId('mode-toggle-btn').textContent = 'Exit Parent Mode';
  showParentOnlyElements();
  leaveStudyPass();
  // The parent's card list offers no review to the student.
  setReviewOffered(false);
  hide(byId('start-study-btn'));
  showCardList();
  hide(byId('card-editor-view'));
  resetSubjectSelection();
  await reloadLists();
}

async function enterStudentMode() {
  currentMode = 'student';
  document.body.classList.remove('parent-mode');
  byId('mode-toggle-btn').textContent = 'Parent Mode';
  hideParentOnlyElements();
  leaveStudyPass();
  showCardList();
  hide(byId('card-editor-view'));
  closeDashboard();
  resetSubjectSelection();
  await reloadLists();
}

async function toggleMode() {
  if (currentMode === 'parent') {
    await enterStudentMode();
  } else {
    await loginFlow();
  }
}

// ===================================================================
// Parent lock
// ===================================================================

function getPinLength() {
  return showCustomModal('PIN Length', 'Choose your PIN length:', 'radio', {
    radioOptions: [
      { value: '4', label: '4-digit PIN' },
      { value: '6', label: '6-digit PIN' },
    ],
  });
}

async function getValidPin(length) {
  for (;;) {
    const pin = await showPrompt('Create PIN', `Create a ${length}-digit PIN.`,
      { isPassword: true, isPin: true, defaultValue: '' });
    if (pin === null) return null;
    if (Array.from(pin).length !== Number(length)) {
      await showAlert('Error', `PIN must be exactly ${length} digits long.`);
    } else if (!/^[0-9]+$/.test(pin)) {
      await showAlert('Error', 'PIN must contain only numbers.');
    } else if (/^([0-9])\1+$/.test(pin)) {
      await showAlert('Error', 'PIN cannot be all repeating digits (e.g., 0000 or 1111).');
    } else {
      return pin;
    }
  }
}

// The length question, then a valid PIN of that length; null when either is cancelled.
async function askNewPin() {
  const length = await getPinLength();
  if (length === null) return null;
  return getValidPin(length);
}

// Asks for two questions with their answers; null when any reply is cancelled or empty.
async function askSecurityQuestions(firstQuestionMessage, secondQuestionMessage) {
  const q1 = await showPrompt('Security Question 1', firstQuestionMessage);
  if (!q1) return null;
  const a1 = await showPrompt('Security Answer 1', `Answer for: "${q1}":`);
  if (!a1) return null;
  const q2 = await showPrompt('Security Question 2', secondQuestionMessage);
  if (!q2) return null;
  const a2 = await showPrompt('Security Answer 2', `Answer for: "${q2}":`);
  if (!a2) return null;
  return { q1, a1, q2, a2 };
}

async function setupPinFlow() {
  await showAlert('Welcome!', "Let's set up your Parent PIN to secure the app.");
  const pin = await askNewPin();
  if (pin === null) return;
  const questions = await askSecurityQuestions(
    "Enter a security question (e.g., First pet's name?):",
    'Enter a second security question:');
  if (questions === null) return;
  try {
    await invoke('setup_pin', {
      pin, q1: questions.q1, a1: questions.a1, q2: questions.q2, a2: questions.a2,
    });
  } catch (error) {
    await showAlert('Error', 'Failed to save PIN: ' + errorText(error));
    return;
  }
  await showAlert('Success', 'Parent PIN and Security Questions saved!');
}

async function loginFlow() {
  for (;;) {
    const reply = await showPrompt('Drillwise',
      "Enter Parent PIN. (Type 'reset' to recover PIN. Cancel for Student Mode.)",
      { isPassword: true });
    if (reply === null) {
      await enterStudentMode();
      return;
    }
    if (reply.toLowerCase() === 'reset') {
      await recoverPinFlow();
      continue;
    }
    let matches;
    try {
      matches = await invoke('check_parent_pin', { pin: reply });
    } catch (error) {
      await showAlert('Error', 'Login error: ' + errorText(error));
      return;
    }
    if (matches === true) {
      await enterParentMode();
      return;
    }
    await showAlert('Error', 'Incorrect PIN.');
  }
}

async function recoverPinFlow() {
  try {
    const settings = await invoke('get_settings', {});
    const q1 = (settings && settings.security_question_1) || 'Question 1 not set';
    const q2 = (settings && settings.security_question_2) || 'Question 2 not set';
    const choice = await showPrompt('Recover PIN', `Which question to answer?\n1: ${q1}\n2: ${q2}`);
    if (!choice) return;
    const parsed = parseInt(choice);
    const questionNum = Number.isNaN(parsed) ? null : parsed;
    const questionText = questionNum === 1 ? q1 : q2;
    const answer = await showPrompt('Security Answer', `Answer for: ${questionText}`);
    if (!answer) return;
    const correct = await invoke('verify_security_answer', { questionNum, answer });
    if (correct !== true) {
      await showAlert('Error', 'Incorrect answer.');
      return;
    }
    const pin = await askNewPin();
    if (pin === null) return;
    await invoke('update_pin', { pin });
    await showAlert('Success', 'PIN updated successfully! Please login with your new PIN.');
  } catch (error) {
    await showAlert('Error', 'Recovery error: ' + errorText(error));
  }
}

async function openParentSettings() {
  const changePin = await showConfirm('Parent Settings',
    'Do you want to change your PIN?\n(Click Cancel to change your Security Questions instead.)');
  if (changePin) {
    const pin = await askNewPin();
    if (pin === null) return;
    if (!(await invokeOrAlert('Error updating PIN: ', 'update_pin', { pin }))) return;
    await showAlert('Success', 'PIN updated.');
    return;
  }
  const questions = await askSecurityQuestions('Enter new question 1:', 'Enter new question 2:');
  if (questions === null) return;
  if (!(await invokeOrAlert('Error updating questions: ', 'update_security_questions', questions))) return;
  await showAlert('Success', 'Security questions updated.');
}

// ===================================================================
// Students
// ===================================================================

async function loadStudents() {
  const students = await invokeList('get_students', {}, 'Error loading students:');
  if (students === null) return;
  const select = byId('student-select');
  replaceOptions(select, [makeOption('', '-- Select Student --')].concat(students.map((student) => {
    const option = makeOption(student.id, student.name);
    if (student.id === currentStudentId) option.selected = true;
    return option;
  })));
  if (students.length > 0 && !hasStudent()) {
    currentStudentId = students[0].id;
    select.value = currentStudentId;
    loadSubjects();
    loadCards();
  } else if (students.length === 0) {
    currentStudentId = null;
    replaceOptions(select, [makeOption('', 'No Students Available')]);
    byId('cards-container').replaceChildren();
    // The paging bar goes with the list it pages.
    const pagination = byId('pagination-controls');
    pagination.replaceChildren();
    hide(pagination);
    byId('student-subject-list').replaceChildren();
  }
}

function onStudentChange() {
  currentStudentId = byId('student-select').value;
  // A pass or a review offer belongs to the student who started it.
  closeStudyPassForStudentChange();
  resetSubjectSelection();
  loadDashboard();
  loadSubjects();
  loadCards();
}

async function addStudent() {
  const name = await showPrompt('Add Student', 'Enter student name:');
  if (!name) return;
  if (!(await invokeOrAlert('Error adding student: ', 'add_student', { name }))) return;
  await loadStudents();
}

async function editStudent() {
  if (!(await requireStudent())) return;
  const name = await showPrompt('Edit Student', 'Update student name:',
    { defaultValue: selectedOptionText(byId('student-select')) });
  if (!name) return;
  if (!(await invokeOrAlert('Error updating student: ', 'update_student', { id: currentStudentId, name }))) return;
  await loadStudents();
}

async function deleteStudent() {
  if (!(await requireStudent())) return;
  const confirmed = await showConfirm('Delete Student',
    'Are you sure you want to delete this student and all their data? This cannot be undone.');
  if (confirmed !== true) return;
  if (!(await invokeOrAlert('Error deleting student: ', 'delete_student', { id: currentStudentId }))) return;
  currentStudentId = null;
  byId('student-select').value = '';
  await reloadLists();
  // "Delete Student" acts on the student who is now current; with no student left, the focus goes
  // on to "Add Student".
  const deleteBtn = byId('delete-student-btn');
  if (!hasStudent() && (document.activeElement === deleteBtn || isFocusLost())) focusControl(byId('add-student-btn'));
}

// ===================================================================
// Subjects
// ===================================================================

// Student mode offers a subject that is published and not completed since the last reset.
function isAvailableSubject(subject) {
  return subject.is_published === true && !completedSubjects.includes(subject.id);
}

async function loadSubjects() {
  const subjects = await invokeList('get_subjects', {}, 'Error loading subjects:');
  if (subjects === null) return;

  // A current subject that is gone (deleted from the manager) gives way to all subjects, as if
  // "All Subjects" had been chosen; the card list is reloaded for it below.
  const currentSubjectGone = currentSubjectId !== 'all'
    && !subjects.some((subject) => subject.id === currentSubjectId);
  if (currentSubjectGone) {
    currentSubjectId = 'all';
    currentPage = 1;
  }

  const filter = byId('parent-subject-filter');
  const sidebarList = byId('student-subject-list');
  const managerList = byId('parent-subject-list');
  fillSubjectOptions(filter, makeOption('all', 'All Subjects'), subjects);
  // A control of either list keeps the focus through the redraw: the same subject's, or, when
  // the subject is gone, the next one's.
  const sidebarPlace = focusedListPlace(sidebarList, 'data-subject-id');
  const managerPlace = focusedListPlace(managerList, 'data-subject-id');
  sidebarList.replaceChildren();
  managerList.replaceChildren();
  shownSubjects = new Map(subjects.map((subject) => [subject.id, subject]));

  if (currentMode === 'student') {
    const available = subjects.filter(isAvailableSubject);
    const startBtn = byId('start-study-btn');
    if (available.length === 0) {
      hide(startBtn);
      byId('cards-container').replaceChildren(makeHint('All available lessons completed! Great job!'));
    } else {
      show(startBtn, 'inline-block');
      if (available.length === 1 && currentSubjectId === 'all') {
        currentSubjectId = available[0].id;
      }
    }
  }

  subjects.forEach((subject) => {
    sidebarList.append(buildSidebarItem(subject, isAvailableSubject(subject)));
    managerList.append(buildManagerItem(subject));
  });
  for (const [list, place] of [[sidebarList, sidebarPlace], [managerList, managerPlace]]) {
    if (!place) continue;
    if (shownSubjects.has(place.id)) {
      focusControl(actionControl(listItemOf(list, 'data-subject-id', place.id), place.action), { preventScroll: true });
    } else {
      focusInPlaceOfGone(list, 'data-subject-id', place, byId('add-subject-btn'));
    }
  }

  if (currentMode === 'parent') {
    filter.value = currentSubjectId;
  }
  if (currentSubjectGone) loadCards();

  // A list redrawn while a pass runs stays locked.
  if (studyState.stage !== 'list' && !isReviewSession) lockSidebar(true);
}

function buildSidebarItem(subject, available) {
  const item = document.createElement('li');
  item.className = 'sidebar-subject';
  item.dataset.subjectId = subject.id;

  const name = document.createElement('span');
  name.textContent = subject.name;
  item.append(name);

  if (currentMode === 'parent') {
    const published = subject.is_published === true;
    const toggle = makeActionButton(published ? 'Unassign' : 'Assign',
      published ? 'btn-sm btn-warning' : 'btn-sm btn-success', 'toggle-publish');
    toggle.classList.add('sidebar-subject-toggle');
    item.append(toggle);
  } else if (available) {
    item.classList.add('is-selectable');
    item.dataset.action = 'choose';
    if (subject.id === currentSubjectId) item.classList.add('is-current');
    // The item stays an item of the list; its name, which covers the item's box (the style
    // sheet), is a button for the keyboard and for assistive technology too: Tab reaches it, and
    // Enter or Space chooses it as a click does (onSidebarKeyDown).
    name.className = 'sidebar-subject-choice';
    name.tabIndex = 0;
    name.setAttribute('role', 'button');
  } else {
    hide(item);
  }
  return item;
}

function buildManagerItem(subject) {
  const item = document.createElement('li');
  item.className = 'manager-subject';
  item.dataset.subjectId = subject.id;

  const name = document.createElement('span');
  name.textContent = subject.name;

  const buttons = document.createElement('div');
  buttons.className = 'manager-subject-actions';
  buttons.append(
    makeActionButton('Edit', 'btn-sm', 'edit'),
    makeActionButton('Delete', 'btn-sm btn-danger', 'delete'));

  item.append(name, buttons);
  return item;
}

// The subject of the list item that holds `control`, as last loaded; undefined for none.
function subjectOfItem(control) {
  const item = control.closest('[data-subject-id]');
  return item ? shownSubjects.get(item.dataset.subjectId) : undefined;
}

// A click in the sidebar: a student's subject is chosen, a parent's Assign or Unassign is sent.
function onSidebarClick(event) {
  const control = actionTarget(event);
  const subject = control && subjectOfItem(control);
  if (!subject) return;
  if (control.dataset.action === 'choose') filterCardsBySubject(subject.id);
  else if (control.dataset.action === 'toggle-publish') toggleSubjectPublish(subject);
}

// Enter or Space on a student's subject chooses it as a click does, and does only that: the
// study view's Enter handler never sees the key. A locked sidebar ignores it.
function onSidebarKeyDown(event) {
  if (event.key !== 'Enter' && event.key !== ' ') return;
  const control = actionTarget(event);
  if (!control || control.dataset.action !== 'choose') return;
  if (event.isComposing || isModalOpen()) return;
  event.preventDefault();
  event.stopPropagation();
  if (!control.classList.contains('is-locked')) filterCardsBySubject(control.dataset.subjectId);
}

// Sets the subject's published state to the opposite of the one shown; the list is redrawn only
// when that succeeded.
async function toggleSubjectPublish(subject) {
  const published = subject.is_published === true;
  try {
    await invoke('toggle_subject_publish', { subjectId: subject.id, isPublished: !published });
  } catch (error) {
    console.error('Error toggling subject:', error);
    return;
  }
  loadSubjects();
}

// A click on a subject manager row's Edit or Delete.
function onManagerListClick(event) {
  const control = actionTarget(event);
  const subject = control && subjectOfItem(control);
  if (!subject) return;
  if (control.dataset.action === 'edit') editSubject(subject.id, subject.name);
  else if (control.dataset.action === 'delete') deleteSubject(subject.id);
}

async function addSubject() {
  const name = await showPrompt('Add Subject', 'Enter subject name:');
  if (!name) return;
  if (!(await invokeOrAlert('Error adding subject: ', 'add_subject', { name }))) return;
  await loadSubjects();
}

async function editSubject(id, currentName) {
  const name = await showPrompt('Edit Subject', 'Update subject name:', { defaultValue: currentName });
  if (!name) return;
  if (!(await invokeOrAlert('Error updating subject: ', 'update_subject_name', { id, name }))) return;
  await loadSubjects();
}

async function deleteSubject(id) {
  const confirmed = await showConfirm('Delete Subject',
    'Are you sure you want to delete this subject? Cards will remain but be unassigned.');
  if (confirmed !== true) return;
  if (!(await invokeOrAlert('Error deleting subject: ', 'delete_subject', { subjectId: id }))) return;
  await loadSubjects();
}

// ===================================================================
// Card list and editor
// ===================================================================

async function loadCards() {
  if (!hasStudent()) return;
  const container = byId('cards-container');
  const pagination = byId('pagination-controls');

  if (currentMode === 'student') {
    hide(pagination);
    const subjects = await invokeList('get_subjects', {}, 'Error loading cards:');
    if (subjects === null) return;
    if (subjects.some(isAvailableSubject)) {
      container.replaceChildren(makeHint('Select a subject and click "Start Study Session" to begin.'));
    }
    return;
  }

  const cards = await invokeList('get_cards', { studentId: currentStudentId, subjectId: subjectArgument() }, 'Error loading cards:');
  if (cards === null) return;

  const totalPages = Math.ceil(cards.length / cardsPerPage);
  if (currentPage > totalPages || currentPage < 1) currentPage = 1;
  const start = (currentPage - 1) * cardsPerPage;
  const pageCards = cards.slice(start, start + cardsPerPage);

  container.replaceChildren();
  shownCards = new Map(pageCards.map((card) => [card.id, card]));
  if (pageCards.length === 0) {
    container.append(makeHint('No cards found. Click "Add New Card" to create one.'));
  }
  pageCards.forEach((card) => container.append(buildCardRow(card)));

  if (totalPages > 1) {
    const previous = makeButton('Previous', '', () => { currentPage -= 1; loadCards(); });
    previous.disabled = currentPage === 1;
    // A paragraph to assistive technology: the engine leaves the text of a span that is a flex
    // item out of the accessibility tree.
    const pageText = document.createElement('span');
    pageText.setAttribute('role', 'paragraph');
    pageText.textContent = `Page ${currentPage} of ${totalPages}`;
    const next = makeButton('Next', '', () => { currentPage += 1; loadCards(); });
    next.disabled = currentPage === totalPages;
    pagination.replaceChildren(previous, pageText, next);
    show(pagination, 'flex');
  } else {
    pagination.replaceChildren();
    hide(pagination);
  }
}

function buildCardRow(card) {
  const row = document.createElement('div');
  row.className = 'card-item';
  row.dataset.cardId = card.id;

  const content = document.createElement('div');
  content.className = 'card-content';
  const questionLabel = document.createElement('strong');
  questionLabel.textContent = 'Q:';
  content.append(questionLabel, document.createTextNode(' ' + card.question));

  if (isChoiceCard(card)) {
    const correct = correctChoiceIndex(card.choices);
    const list = document.createElement('div');
    list.className = 'card-choices';
    card.choices.forEach((choice, index) => {
      const line = document.createElement('div');
      if (index === correct) {
        line.textContent = '✓ ' + cleanChoice(choice);
        line.className = 'card-choice-correct';
      } else {
        line.textContent = cleanChoice(choice);
      }
      list.append(line);
    });
    content.append(list);
  } else {
    const answerLabel = document.createElement('strong');
    answerLabel.textContent = 'A:';
    const answer = card.answer === null || card.answer === undefined ? '' : card.answer;
    content.append(document.createElement('br'), answerLabel, document.createTextNode(' ' + answer));
  }

  const actions = document.createElement('div');
  actions.className = 'card-actions';
  actions.append(
    makeActionButton('Edit', 'btn-sm', 'edit'),
    makeActionButton('Delete', 'btn-sm btn-danger', 'delete'));

  row.append(content, actions);
  return row;
}

// A click on a card row's Edit or Delete.
function onCardListClick(event) {
  const control = actionTarget(event);
  const row = control && control.closest('[data-card-id]');
  const card = row ? shownCards.get(row.dataset.cardId) : undefined;
  if (!card) return;
  if (control.dataset.action === 'edit') {
    editCard(card.id, card.question, card.answer, card.choices, card.subject_id);
  } else if (control.dataset.action === 'delete') {
    deleteCard(card.id);
  }
}

function toggleCardType() {
  const type = byId('card-type-select').value;
  hide(byId('text-answer-area'));
  hide(byId('choices-area'));
  hide(byId('true-false-area'));
  if (type === 'multiple_choice') show(byId('choices-area'));
  else if (type === 'true_false') show(byId('true-false-area'));
  else show(byId('text-answer-area'));
}

function choiceInputs() {
  return [1, 2, 3, 4].map((k) => byId('choice-input-' + k));
}

function choiceRadios() {
  return Array.from(document.querySelectorAll('input[name="correct-choice"]'));
}

function trueFalseRadios() {
  return Array.from(document.querySelectorAll('input[name="correct-tf"]'));
}

function selectTrueFalse(value) {
  trueFalseRadios().forEach((radio) => { radio.checked = radio.value === value; });
}

function clearEditorFields() {
  byId('card-question-input').value = '';
  byId('card-answer-input').value = '';
  choiceInputs().forEach((input) => { input.value = ''; });
  selectTrueFalse('True');
  byId('card-type-select').value = 'text';
  toggleCardType();
}

// The card area and the editor are scrolled back to their tops. Where the page itself scrolls (a
// narrow window in parent mode), an editor whose top has gone up under the header is brought back
// to just below it.
function scrollCardAreaToTop() {
  const area = byId('card-management-area');
  area.scrollTop = 0;
  const editor = byId('card-editor-view');
  editor.scrollTop = 0;
  const under = byId('top-nav').getBoundingClientRect().bottom - editor.getBoundingClientRect().top;
  if (under > 0) window.scrollBy(0, -under);
}

function showCardEditor() {
  currentEditingCardId = null;
  show(byId('card-editor-view'));
  byId('card-editor-title').textContent = 'Add New Card';
  hide(byId('cancel-edit-btn'));
  populateCardSubjectDropdown(currentSubjectId === 'all' ? null : currentSubjectId);
  clearEditorFields();
  // The correct-choice row is kept from the last card; when an unmarked
  // card left none selected, a new card starts with the first row.
  if (!choiceRadios().some((radio) => radio.checked)) choiceRadios()[0].checked = true;
  scrollCardAreaToTop();
  focusEditor();
}

// The editor's first control takes the focus, so that the parent goes on in the editor (which
// has just been scrolled to its top).
function focusEditor() {
  focusControl(tabStopsIn(byId('card-editor-view'))[0], { preventScroll: true });
}

// Once the editor has closed: the card's Edit in the list, or "Add New Card" when the list does
// not show that card (or there is none).
function focusCardListControl(cardId) {
  const row = cardId ? listItemOf(byId('cards-container'), 'data-card-id', cardId) : null;
  focusControl(row ? actionControl(row, 'edit') : byId('add-card-btn'));
}

async function populateCardSubjectDropdown(selectedSubjectId) {
  const subjects = await invokeList('get_subjects', {}, 'Error populating subjects:');
  if (subjects === null) return;
  fillSubjectOptions(byId('card-subject-select'), makeOption('', 'None'), subjects, selectedSubjectId);
}

function isTrueFalsePair(choices) {
  if (!Array.isArray(choices) || choices.length !== 2) return false;
  const first = cleanChoice(choices[0]);
  const second = cleanChoice(choices[1]);
  return (first === 'True' && second === 'False') || (first === 'False' && second === 'True');
}

function editCard(id, question, answer, choices, subjectId) {
  currentEditingCardId = id;
  show(byId('card-editor-view'));
  byId('card-editor-title').textContent = 'Edit Card';
  show(byId('cancel-edit-btn'), 'inline-block');
  populateCardSubjectDropdown(subjectId || null);
  byId('card-question-input').value = question;

  const inputs = choiceInputs();
  if (isTrueFalsePair(choices)) {
    byId('card-type-select').value = 'true_false';
    const correct = correctChoiceIndex(choices);
    // Without a marked choice no value is selected.
    selectTrueFalse(correct === null ? null : cleanChoice(choices[correct]));
    byId('card-answer-input').value = '';
    inputs.forEach((input) => { input.value = ''; });
  } else if (Array.isArray(choices) && choices.length > 0) {
    byId('card-type-select').value = 'multiple_choice';
    inputs.forEach((input, k) => { input.value = k < choices.length ? cleanChoice(choices[k]) : ''; });
    const correct = correctChoiceIndex(choices);
    // A correct choice beyond the four rows (or none) leaves no row selected.
    choiceRadios().forEach((radio, k) => { radio.checked = k === correct; });
    byId('card-answer-input').value = '';
  } else {
    byId('card-type-select').value = 'text';
    byId('card-answer-input').value = answer === null || answer === undefined ? '' : answer;
    inputs.forEach((input) => { input.value = ''; });
  }
  toggleCardType();
  scrollCardAreaToTop();
  focusEditor();
}

function cancelEdit() {
  const editedId = currentEditingCardId;
  const editor = byId('card-editor-view');
  const focusWasInEditor = editor.contains(document.activeElement);
  currentEditingCardId = null;
  hide(editor);
  clearEditorFields();
  byId('card-editor-title').textContent = 'Add New Card';
  hide(byId('cancel-edit-btn'));
  if (focusWasInEditor) focusCardListControl(editedId);
}

// Builds the card to send, or answers the warning that stops the save.
function readEditorCard() {
  const question = byId('card-question-input').value.trim();
  const subjectValue = byId('card-subject-select').value;
  const subject = subjectValue === '' ? null : subjectValue;
  if (question === '') return { warning: 'Please fill out the question field.' };

  const type = byId('card-type-select').value;
  let answer = null;
  let choices = null;
  if (type === 'true_false') {
    const checked = trueFalseRadios().find((radio) => radio.checked);
    if (checked && checked.value === 'True') choices = ['*True', 'False'];
    else if (checked) choices = ['True', '*False'];
    else choices = ['True', 'False'];
  } else if (type === 'text') {
    answer = byId('card-answer-input').value.trim();
    if (answer === '') return { warning: 'Please fill out the answer field.' };
  } else {
    const radios = choiceRadios();
    const rows = choiceInputs()
      .map((input, k) => ({ text: input.value.trim(), selected: radios[k].checked }))
      .filter((row) => row.text !== '');
    if (rows.length < 2) return { warning: 'Please provide at least two choices.' };
    choices = rows.map((row) => (row.selected ? '*' + row.text : row.text));
  }
  const card = { studentId: currentStudentId, subjectId: subject, question, answer, choices };
  return { card };
}

async function saveCard() {
  if (isSavingCard) return;
  isSavingCard = true;
  try {
    if (!(await requireStudent())) return;
    const { card, warning } = readEditorCard();
    if (warning) {
      await showAlert('Warning', warning);
      return;
    }
    try {
      if (currentEditingCardId) {
        card.id = currentEditingCardId;
        await invoke('update_card', card);
      } else {
        await invoke('create_card', card);
      }
    } catch (error) {
      await showAlert('Error', 'Error saving card: ' + errorText(error));
      return;
    }
    const savedId = currentEditingCardId;
    cancelEdit();
    await loadCards();
    // The list drawn again has taken the focus's control away.
    if (isFocusLost()) focusCardListControl(savedId);
  } finally {
    isSavingCard = false;
  }
}

async function deleteCard(id) {
  const confirmed = await showConfirm('Delete Card', 'Delete this card?');
  if (confirmed !== true) return;
  // The focus is back on the row's Delete: once the row has gone, the next row's takes it.
  const list = byId('cards-container');
  const place = focusedListPlace(list, 'data-card-id');
  if (!(await invokeOrAlert('Error deleting card: ', 'delete_card', { id }))) return;
  await loadCards();
  if (place && isFocusLost()) focusInPlaceOfGone(list, 'data-card-id', place, byId('add-card-btn'));
}

async function deleteAllCards() {
  const confirmed = await showConfirm('Delete All',
    'Delete ALL cards for this student? This cannot be undone.');
  if (confirmed !== true) return;
  if (!(await invokeOrAlert('Error deleting cards: ', 'delete_all_cards', { studentId: currentStudentId }))) return;
  await loadCards();
}

function filterCardsBySubject(subjectId) {
  currentSubjectId = subjectId;
  currentPage = 1;
  loadSubjects();
  loadCards();
}

// ===================================================================
// Study session
// ===================================================================

// Blanks removed at both ends of a typed or stored answer.
const ANSWER_BLANKS = '\\t\\n\\u000B\\f\\r \\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000\\uFEFF';
const ANSWER_TRIM = new RegExp('^[' + ANSWER_BLANKS + ']+|[' + ANSWER_BLANKS + ']+$', 'g');
// Punctuation that never decides whether an answer is right.
const ANSWER_IGNORED = /[.,/#!$%^&*;:{}=\-_`~()]/g;

function normalizeAnswer(text) {
  const value = text === null || text === undefined ? '' : String(text);
  return value.replace(ANSWER_TRIM, '').toLowerCase().replace(ANSWER_IGNORED, '');
}

function shuffleCards(cards) {
  for (let i = cards.length - 1; i > 0; i -= 1) {
    const j = Math.floor(Math.random() * (i + 1));
    const held = cards[i];
    cards[i] = cards[j];
    cards[j] = held;
  }
  return cards;
}

function lockSidebar(locked) {
  byId('student-subject-list').querySelectorAll('li').forEach((item) => {
    item.classList.toggle('is-locked', locked);
    // While locked, Tab passes the subjects by as clicks do.
    const choice = item.querySelector('.sidebar-subject-choice');
    if (choice) choice.tabIndex = locked ? -1 : 0;
  });
}

// The card area shows the card list in place of the study view.
function showCardList() {
  studyState.stage = 'list';
  hide(byId('study-session-view'));
  show(byId('cards-view'), 'block');
}

// The review button, shown with the card list while the last pass's misses can be reviewed.
function setReviewOffered(offered) {
  studyState.reviewOffered = offered;
  const reviewBtn = byId('review-incorrect-btn');
  if (offered) show(reviewBtn, 'inline-block');
  else hide(reviewBtn);
}

// Shows the first card of a pass over `cards`: a new pass, whose misses are collected for its
// review and which locks the sidebar, or the review of the last pass's misses.
function beginStudyPass(cards, review) {
  studyState.passToken += 1;
  studyState.isChecking = false;
  studySessionCards = cards;
  incorrectReviewCards = [];
  isReviewSession = review;
  currentStudyCardIndex = 0;
  setReviewOffered(false);
  hide(byId('cards-view'));
  show(byId('study-session-view'));
  if (!review) lockSidebar(true);
  updateStudyProgress();
  renderStudyCard();
}

function withdrawReviewOffer() {
  setReviewOffered(false);
  incorrectReviewCards = [];
}

// The study view is left without recording anything more for the pass.
// A mode entry leaves the pass on screen without recording anything more
// for it; the pass variables themselves stay as they are.
function leaveStudyPass() {
  studyState.passToken += 1;
  studyState.isChecking = false;
  lockSidebar(false);
}

// The misses and the pass belong to the student who produced them: a new
// student gets neither the running pass nor its review.
function closeStudyPassForStudentChange() {
  const passOnScreen = studyState.stage !== 'list';
  leaveStudyPass();
  withdrawReviewOffer();
  studySessionCards = [];
  currentStudyCardIndex = 0;
  isReviewSession = false;
  if (passOnScreen) showCardList();
}

async function startStudySession() {
  let cards;
  try {
    cards = await invoke('get_study_session', {
      studentId: currentStudentId, subjectId: subjectArgument(),
    });
  } catch (error) {
    await showAlert('Error', 'Error starting study session: ' + errorText(error));
    return;
  }
  if (!Array.isArray(cards) || cards.length === 0) {
    await showAlert('Empty', 'No cards available for this subject.');
    return;
  }
  beginStudyPass(shuffleCards(cards.slice()), false);
}

function updateStudyProgress() {
  const progress = byId('study-progress');
  const total = studySessionCards.length;
  if (total === 0) {
    progress.textContent = '';
    return;
  }
  const current = currentStudyCardIndex + 1;
  const remaining = total - current;
  const prefix = isReviewSession ? 'Review: ' : '';
  progress.textContent = `${prefix}Question ${current} of ${total} (${remaining} remaining)`;
}

function renderStudyCard() {
  const card = studySessionCards[currentStudyCardIndex];
  if (!card) return;
  studyState.stage = 'answering';
  studyState.typedAnswer = !isChoiceCard(card);
  studyState.correctChoice = studyState.typedAnswer ? null : correctChoiceIndex(card.choices);
  studyState.selectedChoice = null;

  const choicesArea = byId('study-choices-area');
  const answerInput = byId('study-answer-input');
  byId('study-question').textContent = card.question;
  choicesArea.replaceChildren();

  if (!studyState.typedAnswer) {
    hide(answerInput);
    show(choicesArea, 'flex');
    card.choices.forEach((choice, index) => {
      const button = makeButton(cleanChoice(choice), 'choice-btn');
      button.dataset.choiceIndex = String(index);
      button.setAttribute('aria-pressed', 'false');
      // A choice, which takes the focus when the card shows, says what it answers (the question
      // names the answer box).
      button.setAttribute('aria-describedby', 'study-question');
      choicesArea.append(button);
    });
  } else {
    show(answerInput);
    hide(choicesArea);
    answerInput.value = '';
    const token = studyState.passToken;
    setTimeout(() => {
      if (token === studyState.passToken && studyState.stage === 'answering' && studyState.typedAnswer) {
        focusWhole(answerInput);
      }
    }, 50);
  }

  show(byId('check-answer-btn'), 'inline-block');
  hide(byId('study-answer'));

  const nextBtn = byId('next-card-btn');
  const isLast = currentStudyCardIndex === studySessionCards.length - 1;
  if (isLast && isReviewSession) nextBtn.textContent = 'Complete Review (Enter)';
  else if (isLast) nextBtn.textContent = 'Complete Lesson (Enter)';
  else nextBtn.textContent = 'Next Card (Enter)';
  hide(nextBtn);
  // The focus goes into the card: the first choice here, the answer box (above) 50 ms later.
  if (!studyState.typedAnswer) focusWhole(choicesArea.querySelector('.choice-btn'));
}

// A click on a choice of the card on screen picks it; the picked one alone is marked selected (and
// pressed, for assistive technology).
function onStudyChoiceClick(event) {
  const button = event.target instanceof Element ? event.target.closest('[data-choice-index]') : null;
  if (!button || !event.currentTarget.contains(button)) return;
  studyState.selectedChoice = Number(button.dataset.choiceIndex);
  event.currentTarget.querySelectorAll('.choice-btn').forEach((choiceBtn) => {
    const picked = Number(choiceBtn.dataset.choiceIndex) === studyState.selectedChoice;
    choiceBtn.classList.toggle('selected', picked);
    choiceBtn.setAttribute('aria-pressed', String(picked));
  });
}

function showStudyResult(isCorrect) {
  const result = byId('study-answer');
  const verdict = document.createElement('span');
  if (isCorrect) {
    verdict.textContent = 'Correct!';
    verdict.className = 'verdict-correct';
    result.replaceChildren(verdict);
  } else {
    verdict.textContent = 'Incorrect.';
    verdict.className = 'verdict-incorrect';
    const note = document.createElement('span');
    note.textContent = " You'll see this one again later!";
    note.className = 'verdict-note';
    result.replaceChildren(verdict, note);
  }
  show(result);
}

async function checkAnswer() {
  if (studyState.isChecking) return;
  const card = studySessionCards[currentStudyCardIndex];
  if (!card) return;

  let isCorrect;
  if (isChoiceCard(card)) {
    if (studyState.selectedChoice === null) {
      await showAlert('Warning', 'Please select an answer.');
      return;
    }
    isCorrect = studyState.correctChoice !== null && studyState.selectedChoice === studyState.correctChoice;
  } else {
    const typed = byId('study-answer-input').value;
    isCorrect = normalizeAnswer(typed) === normalizeAnswer(card.answer);
  }

  const token = studyState.passToken;
  studyState.isChecking = true;
  try {
    await invoke('save_attempt', { studentId: currentStudentId, cardId: card.id, isCorrect });
  } catch (error) {
    if (token === studyState.passToken) studyState.isChecking = false;
    await showAlert('Error', 'Error saving attempt: ' + errorText(error));
    return;
  }
  // The pass may have been left while the attempt was being recorded.
  if (token !== studyState.passToken) return;
  studyState.isChecking = false;

  if (!isCorrect) incorrectReviewCards.push(card);
  studyState.stage = 'graded';
  showStudyResult(isCorrect);
  hide(byId('study-answer-input'));
  hide(byId('study-choices-area'));
  hide(byId('check-answer-btn'));
  const nextBtn = byId('next-card-btn');
  show(nextBtn, 'inline-block');
  focusWhole(nextBtn);
}

function nextCard() {
  currentStudyCardIndex += 1;
  if (currentStudyCardIndex >= studySessionCards.length) {
    stopStudySession();
    return;
  }
  updateStudyProgress();
  renderStudyCard();
}

async function stopStudySession() {
  showCardList();
  lockSidebar(false);

  if (!isReviewSession && incorrectReviewCards.length > 0) {
    setReviewOffered(true);
    focusWhole(byId('review-incorrect-btn'));
    showAlert('Review Time!', `You missed ${incorrectReviewCards.length} questions. Click "Review Incorrect Answers" to try them again, or select another subject.`);
    return;
  }
  if (isReviewSession) {
    showAlert('Great Job!', 'You finished reviewing your missed questions!');
    isReviewSession = false;
  }
  await completeCurrentSubject();
}

async function completeCurrentSubject() {
  if (currentMode !== 'student' || currentSubjectId === 'all') return;
  if (!completedSubjects.includes(currentSubjectId)) completedSubjects.push(currentSubjectId);
  currentSubjectId = 'all';
  await loadSubjects();
  await loadCards();
}

function startReviewSession() {
  if (incorrectReviewCards.length === 0) return;
  // The misses in the order they were missed, without a shuffle.
  beginStudyPass(incorrectReviewCards.slice(), true);
}

function handleStudyEnterKey(event) {
  if (event.key !== 'Enter') return;
  if (isModalOpen()) return;
  const studyShown = studyState.stage !== 'list';
  if (studyShown) event.preventDefault();
  if (studyState.stage === 'graded') {
    nextCard();
  } else if (studyState.reviewOffered) {
    event.preventDefault();
    startReviewSession();
  } else if (studyState.stage === 'answering') {
    checkAnswer();
  }
}

// ===================================================================
// Progress report
// ===================================================================

// While the report is open the focus stays inside it: it moves in when the report opens, Tab and
// Shift+Tab go round the report's own controls (the themed modal, when open above it, keeps its
// own), and it goes back to where it was when the report closes. Escape leaves the report open.
let dashboardFocusBefore = null;

function onDashboardKeyDown(event) {
  if (!isTabKey(event) || event.isComposing || isModalOpen()) return;
  event.preventDefault();
  moveFocusRound(byId('dashboard-modal').querySelector('.dashboard-modal-content'), event.shiftKey);
}

async function openDashboard() {
  byId('dashboard-student-name').textContent = selectedOptionText(byId('student-select'));
  // Without the subjects the filter keeps its options and its selection.
  const subjects = await invokeList('get_subjects', {}, 'Error loading subjects for dashboard filter:');
  if (subjects !== null) {
    const filter = byId('dashboard-subject-filter');
    fillSubjectOptions(filter, makeOption('all', 'All Subjects'), subjects);
    filter.value = 'all';
  }
  const overlay = byId('dashboard-modal');
  if (!isDisplayed(overlay)) {
    dashboardFocusBefore = document.activeElement;
    window.addEventListener('keydown', onDashboardKeyDown, true);
  }
  show(overlay, 'flex');
  const stops = tabStopsIn(overlay.querySelector('.dashboard-modal-content'));
  if (stops.length > 0 && !overlay.contains(document.activeElement)) stops[0].focus();
  loadDashboard();
}

function closeDashboard() {
  const overlay = byId('dashboard-modal');
  const wasOpen = isDisplayed(overlay);
  hide(overlay);
  if (!wasOpen) return;
  window.removeEventListener('keydown', onDashboardKeyDown, true);
  const before = dashboardFocusBefore;
  dashboardFocusBefore = null;
  if (overlay.contains(document.activeElement)) document.activeElement.blur();
  if (before && before !== document.body && before.isConnected && before.getClientRects().length > 0
    && typeof before.focus === 'function') {
    before.focus({ preventScroll: true });
  }
}

async function loadDashboard() {
  if (!hasStudent()) return;
  try {
    const filter = byId('dashboard-subject-filter');
    const value = filter ? filter.value : 'all';
    byId('dashboard-subject-print').textContent =
      value === 'all' ? 'All Subjects' : selectedOptionText(filter);
    const attempts = await invoke('get_dashboard_data', {
      studentId: currentStudentId, subjectId: value === 'all' ? null : value,
    });
    dashboardAttempts = Array.isArray(attempts) ? attempts : [];
    renderDashboard();
  } catch (error) {
    console.error('Error loading dashboard:', error);
  }
}

function accuracyPercent(correct, total) {
  if (total === 0) return 0;
  return Math.round((correct / total) * 100);
}

// A summary box; `valueClass` colours its value.
function makeStatCard(label, value, valueClass) {
  const box = document.createElement('div');
  box.className = 'stat-card';
  const labelEl = document.createElement('div');
  labelEl.className = 'label';
  labelEl.textContent = label;
  const valueEl = document.createElement('div');
  valueEl.className = valueClass ? 'value ' + valueClass : 'value';
  valueEl.textContent = String(value);
  box.append(labelEl, valueEl);
  return box;
}

function daysInMonth(year, month) {
  if (month === 2) {
    const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
    return leap ? 29 : 28;
  }
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

// "%Y-%m-%d %H:%M:%S" read as local time, or null when the text is no such date and time. Every
// part must be in range: the date functions would otherwise roll a 13th month or a 25th hour over
// into another date.
function parseLocalTimestamp(text) {
  const match = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2}))?$/.exec(String(text));
  if (!match) return null;
  const [year, month, day, hour, minute, second] = match.slice(1).map((part) => Number(part || 0));
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)
    || hour > 23 || minute > 59 || second > 59) return null;
  const date = new Date(2000, 0, 1);
  // Set apart, as the constructor reads the years 0 to 99 as 1900 to 1999.
  date.setFullYear(year, month - 1, day);
  date.setHours(hour, minute, second, 0);
  return Number.isNaN(date.getTime()) ? null : date;
}

function formatAttemptTime(timestamp) {
  const date = parseLocalTimestamp(timestamp);
  if (!date) return String(timestamp);
  return date.toLocaleString(undefined, {
    year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: '2-digit',
  });
}

function buildAttemptEntry(attempt) {
  const correct = attempt.is_correct === true;
  const entry = document.createElement('div');
  entry.className = correct ? 'dashboard-item attempt-correct' : 'dashboard-item attempt-incorrect';

  // The head line's two parts are blocks: the engine leaves the text of a span that is a flex
  // item out of the accessibility tree.
  const head = document.createElement('div');
  head.className = 'attempt-head';
  const status = document.createElement('div');
  status.className = 'attempt-status';
  status.textContent = correct ? 'Correct' : 'Incorrect';
  const time = document.createElement('div');
  time.className = 'attempt-time';
  time.textContent = formatAttemptTime(attempt.timestamp);
  head.append(status, time);

  const question = document.createElement('div');
  question.className = 'attempt-question';
  question.textContent = attempt.question ? attempt.question : 'Question text unavailable';

  entry.append(head, question);
  return entry;
}

function renderDashboard() {
  const onlyIncorrect = byId('filter-incorrect-toggle').checked;
  const total = dashboardAttempts.length;
  const correct = dashboardAttempts.filter((attempt) => attempt.is_correct === true).length;
  const wrong = total - correct;

  byId('dashboard-summary').replaceChildren(
    makeStatCard('Total Answered', total),
    onlyIncorrect
      ? makeStatCard('Incorrect', wrong, 'value-incorrect')
      : makeStatCard('Correct', correct, 'value-correct'),
    makeStatCard('Accuracy', accuracyPercent(correct, total) + '%'));

  const listed = onlyIncorrect
    ? dashboardAttempts.filter((attempt) => attempt.is_correct !== true)
    : dashboardAttempts;
  const list = byId('dashboard-data');
  list.replaceChildren();
  if (listed.length === 0) {
    const empty = document.createElement('p');
    empty.className = 'dashboard-empty';
    empty.textContent = 'No study attempts to display.';
    list.append(empty);
  } else {
    listed.forEach((attempt) => list.append(buildAttemptEntry(attempt)));
  }

  updateIncorrectPrintState(onlyIncorrect, listed.length);
}

// The print layout's second figure: while only the wrong answers are listed, the body carries
// `filter-incorrect` and the root holds their count as a CSS string; otherwise the class goes
// and the count is left as it was.
function updateIncorrectPrintState(onlyIncorrect, count) {
  if (onlyIncorrect) {
    document.body.classList.add('filter-incorrect');
    document.documentElement.style.setProperty('--print-incorrect-count', `"${count}"`);
  } else {
    document.body.classList.remove('filter-incorrect');
  }
}

function setupIncorrectPrintListener() {
  const toggle = document.querySelector('.filter-toggle input[type="checkbox"]');
  if (!toggle) return;
  // Counts the entries on show, after the list has been redrawn for the same change.
  const shownEntries = () => Array.from(byId('dashboard-data').querySelectorAll('.dashboard-item'))
    .filter((entry) => entry.style.display !== 'none').length;
  toggle.addEventListener('change', () => updateIncorrectPrintState(toggle.checked, shownEntries()));
}

async function clearStudentStats() {
  const confirmed = await showConfirm('Clear Stats',
    'Are you sure you want to clear all study stats for this student? This cannot be undone.');
  if (confirmed !== true) return;
  if (!(await invokeOrAlert('Error clearing stats: ', 'clear_student_stats', { studentId: currentStudentId }))) return;
  await loadDashboard();
  await showAlert('Success', 'Stats cleared successfully.');
}

function printDashboard() {
  window.print();
}

// ===================================================================
// Backup
// ===================================================================

const BACKUP_FILTERS = [{ name: 'JSON', extensions: ['json'] }];

function backupFileName(date) {
  const hours = date.getHours();
  const hour12 = hours % 12 === 0 ? 12 : hours % 12;
  const minutes = String(date.getMinutes()).padStart(2, '0');
  const suffix = hours < 12 ? 'am' : 'pm';
  return 'Larkhollow Lessons - Backup - '
    + `${date.getMonth() + 1}-${date.getDate()}-${date.getFullYear()}`
    + ` - ${hour12}.${minutes}${suffix}.json`;
}

async function exportData() {
  const defaultPath = backupFileName(new Date());
  let message;
  try {
    const path = await saveFileDialog({ filters: BACKUP_FILTERS, defaultPath });
    if (!path) return;
    message = await invoke('export_data', { filePath: path });
  } catch (error) {
    await showAlert('Error', 'Export failed: ' + errorText(error));
    return;
  }
  await showAlert('Success', String(message));
}

async function importData() {
  let message;
  try {
    const path = await openFileDialog({ multiple: false, filters: BACKUP_FILTERS });
    if (!path) return;
    const confirmed = await showConfirm('Import Data',
      'This will OVERWRITE all current data with the imported file. Continue?');
    if (confirmed !== true) return;
    message = await invoke('import_data', { filePath: path });
  } catch (error) {
    await showAlert('Error', 'Import failed: ' + errorText(error));
    return;
  }
  await showAlert('Success', String(message) + '\n\nReloading data...');
  currentStudentId = null;
  resetSubjectSelection();
  await reloadLists();
}

// ===================================================================
// Start-up
// ===================================================================

// Whether `node` scrolls, and has room left to scroll the way the wheel turns.
function canScrollWith(node, deltaY) {
  const overflow = getComputedStyle(node).overflowY;
  if ((overflow !== 'auto' && overflow !== 'scroll') || node.scrollHeight <= node.clientHeight) return false;
  if (deltaY < 0) return node.scrollTop > 0;
  if (deltaY > 0) return Math.ceil(node.scrollTop + node.clientHeight) < node.scrollHeight;
  return false;
}

// The wheel over an open overlay never scrolls the page behind it: over the shade it does
// nothing, and over a box that scrolls it scrolls that box alone. A box that has reached its end
// keeps the wheel too: the engine may hand a new turn of the wheel that begins there straight to
// the page (when the turns come apart, as on a busy machine), which the style sheet's
// overscroll rule does not stop.
function keepWheelInOverlay(event) {
  for (let node = event.target; node && node !== event.currentTarget; node = node.parentElement) {
    if (canScrollWith(node, event.deltaY)) return;
  }
  event.preventDefault();
}

function setupEventListeners() {
  byId('mode-toggle-btn').addEventListener('click', toggleMode);
  byId('student-select').addEventListener('change', onStudentChange);
  byId('theme-toggle-btn').addEventListener('click', toggleTheme);
  byId('add-student-btn').addEventListener('click', addStudent);
  byId('edit-student-btn').addEventListener('click', editStudent);
  byId('delete-student-btn').addEventListener('click', deleteStudent);
  byId('add-subject-btn').addEventListener('click', addSubject);
  byId('delete-all-cards-btn').addEventListener('click', deleteAllCards);
  byId('add-card-btn').addEventListener('click', showCardEditor);
  byId('update-pin-btn').addEventListener('click', openParentSettings);
  byId('parent-subject-filter').addEventListener('change', () => {
    currentSubjectId = byId('parent-subject-filter').value;
    currentPage = 1;
    loadCards();
  });
  byId('export-data-btn').addEventListener('click', exportData);
  byId('import-data-btn').addEventListener('click', importData);
  byId('open-dashboard-btn').addEventListener('click', openDashboard);
  byId('close-dashboard-btn').addEventListener('click', closeDashboard);
  byId('clear-stats-btn').addEventListener('click', clearStudentStats);
  byId('dashboard-subject-filter').addEventListener('change', loadDashboard);
  byId('save-card-btn').addEventListener('click', saveCard);
  byId('cancel-edit-btn').addEventListener('click', cancelEdit);
  byId('card-type-select').addEventListener('change', toggleCardType);
  byId('start-study-btn').addEventListener('click', startStudySession);
  byId('check-answer-btn').addEventListener('click', checkAnswer);
  byId('next-card-btn').addEventListener('click', nextCard);
  byId('review-incorrect-btn').addEventListener('click', startReviewSession);
  document.addEventListener('keydown', handleStudyEnterKey);
  byId('print-dashboard-btn').addEventListener('click', printDashboard);
  byId('filter-incorrect-toggle').addEventListener('change', renderDashboard);
  for (const overlay of [byId('dashboard-modal'), byId('custom-modal')]) {
    overlay.addEventListener('wheel', keepWheelInOverlay, { passive: false });
  }
}

async function initializeAuth() {
  let settings;
  try {
    settings = await invoke('get_settings', {});
  } catch (error) {
    console.error('Failed to get settings:', error);
    await enterStudentMode();
    return;
  }
  if (!(settings && settings.is_pin_set === true)) {
    await setupPinFlow();
  }
  await loginFlow();
}

// The generated lists take their clicks (and the sidebar its keys) on their containers, one
// listener each for the life of the page; each item names its record and its action in data-
// attributes.
function setupListListeners() {
  byId('cards-container').addEventListener('click', onCardListClick);
  byId('student-subject-list').addEventListener('click', onSidebarClick);
  byId('student-subject-list').addEventListener('keydown', onSidebarKeyDown);
  byId('parent-subject-list').addEventListener('click', onManagerListClick);
  byId('study-choices-area').addEventListener('click', onStudyChoiceClick);
}

// Keys that only change what another key does: pressed alone, they are no use of the keyboard.
const MODIFIER_KEYS = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Super', 'Hyper',
  'CapsLock', 'NumLock', 'ScrollLock', 'Fn', 'FnLock', 'Symbol', 'SymbolLock']);

function isModifierKey(event) {
  return MODIFIER_KEYS.has(event.key) || /^(Shift|Control|Alt|Meta|OS)(Left|Right)$/.test(event.code);
}

// The root carries `keyboard-focus` from any key press (a modifier alone aside) until the next
// press of the pointer, and the style sheet shows the focus under it, as the engine's own rule for
// a focus to be shown does. The engine itself shows no focus on a control that the page focuses by
// script after a pointer interaction: the study view moves the focus after a Return, the overlays
// move it round their boxes after a Tab, and both are keyboard use.
function trackFocusModality() {
  const root = document.documentElement;
  window.addEventListener('keydown', (event) => {
    if (!isModifierKey(event)) root.classList.add('keyboard-focus');
  }, true);
  window.addEventListener('pointerdown', () => root.classList.remove('keyboard-focus'), true);
}

// The root keeps the header bar's height in --header-bar-height, for what the style sheet sticks
// just under it while the page scrolls.
function trackHeaderBarHeight() {
  const bar = byId('top-nav');
  const root = document.documentElement;
  const keep = () => root.style.setProperty('--header-bar-height', `${bar.getBoundingClientRect().height}px`);
  new ResizeObserver(keep).observe(bar);
  keep();
}

// The least height of the card area's views in student mode: a study card shows in it from its
// question to its "Check Answer" button.
const LEAST_STUDY_VIEW_REM = 16;

// In student mode the root carries `short-window` while the window is too low for the fixed
// panes to give the card area's views that height; the style sheet then lets what lies under the
// header bar scroll as one document. The fixed panes are measured as they would be, and the page's
// scroll is kept.
function fitStudentLayout() {
  const root = document.documentElement;
  const wasShort = root.classList.contains('short-window');
  const scrolled = window.scrollY;
  root.classList.remove('short-window');
  if (currentMode === 'parent') return;
  const area = byId('card-management-area');
  const style = getComputedStyle(area);
  const viewHeight = area.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  const least = LEAST_STUDY_VIEW_REM * parseFloat(getComputedStyle(root).fontSize);
  if (viewHeight >= least) return;
  root.classList.add('short-window');
  if (wasShort) window.scrollTo(0, scrolled);
}

// Fits the layout again whenever the window, the header or the sidebar (whose height the
// subjects decide in a narrow window) changes its size.
function trackStudentLayout() {
  window.addEventListener('resize', fitStudentLayout);
  const observer = new ResizeObserver(fitStudentLayout);
  observer.observe(byId('sticky-header'));
  observer.observe(byId('student-sidebar'));
  fitStudentLayout();
}

async function startPage() {
  trackFocusModality();
  trackHeaderBarHeight();
  trackStudentLayout();
  setupEventListeners();
  setupListListeners();
  const storedTheme = readStoredTheme();
  applyTheme(storedTheme === null ? 'light' : storedTheme);
  await initializeAuth();
}

function whenContentLoaded(listener) {
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', listener);
  } else {
    listener();
  }
}

// The "?" icons. The bubble that the style sheet draws from `data-tooltip` is no text of the page,
// so assistive technology gets that text another way. An icon inside a button or a label leaves the
// control's name (which its "?" would join) and describes the control through a hidden copy of its
// text: the engine takes an icon's own name into the name of a control that a label names. Any
// other icon is an image named by its text that takes the focus itself; the style sheet shows its
// bubble while it has it.
function setupTooltipIcons() {
  document.querySelectorAll('.tooltip-icon').forEach((icon, index) => {
    const host = icon.closest('button, label');
    const control = host && (host.tagName === 'LABEL' ? host.control : host);
    if (control) {
      icon.setAttribute('aria-hidden', 'true');
      const text = document.createElement('span');
      text.id = `tooltip-text-${index + 1}`;
      text.hidden = true;
      text.textContent = icon.dataset.tooltip || '';
      icon.after(text);
      const described = control.getAttribute('aria-describedby');
      control.setAttribute('aria-describedby', described ? `${described} ${text.id}` : text.id);
    } else {
      icon.setAttribute('role', 'img');
      icon.setAttribute('aria-label', icon.dataset.tooltip || '');
      icon.tabIndex = 0;
    }
  });
}

whenContentLoaded(startPage);
whenContentLoaded(setupIncorrectPrintListener);
whenContentLoaded(setupTooltipIcons);
