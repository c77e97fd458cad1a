// Fixed values shared by the tests.
'use strict';

// The parent lock stored in the template database.
const PARENT = {
  pin: '1357',
  q1: 'First pet?',
  a1: 'Rex',
  q2: 'Favourite colour?',
  a2: 'Blue',
};

const TEXT = {
  loginTitle: 'Drillwise',
  loginMessage: "Enter Parent PIN. (Type 'reset' to recover PIN. Cancel for Student Mode.)",
  pinNote: 'Note: PIN must be numbers only (4 or 6 digits, no repeating digits).',
  allDone: 'All available lessons completed! Great job!',
  studentHint: 'Select a subject and click "Start Study Session" to begin.',
  noCards: 'No cards found. Click "Add New Card" to create one.',
  noAttempts: 'No study attempts to display.',
};

module.exports = { PARENT, TEXT };
