// Seeding through the real command layer, for tests whose subject is not the flow that would
// otherwise create the data.
'use strict';

async function addStudent(app, name) {
  return (await app.invoke('add_student', { name })).id;
}

async function addSubject(app, name, { published = false } = {}) {
  const subject = await app.invoke('add_subject', { name });
  if (published) await app.invoke('toggle_subject_publish', { subjectId: subject.id, isPublished: true });
  return subject.id;
}

// Creates a card and returns its id.
async function addCard(app, studentId, { question, answer = null, choices = null, subjectId = null }) {
  const before = new Set((await app.invoke('get_cards', { studentId, subjectId: null })).map((c) => c.id));
  await app.invoke('create_card', { studentId, subjectId, question, answer, choices });
  const added = (await app.invoke('get_cards', { studentId, subjectId: null })).filter((c) => !before.has(c.id));
  if (added.length !== 1) throw new Error(`expected one new card, found ${added.length}`);
  return added[0].id;
}

// Records `correct` right and `wrong` wrong answers on one card.
async function addAttempts(app, studentId, cardId, correct, wrong) {
  for (let i = 0; i < correct; i += 1) await app.invoke('save_attempt', { studentId, cardId, isCorrect: true });
  for (let i = 0; i < wrong; i += 1) await app.invoke('save_attempt', { studentId, cardId, isCorrect: false });
}

module.exports = { addStudent, addSubject, addCard, addAttempts };
