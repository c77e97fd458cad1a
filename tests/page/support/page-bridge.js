// Runs in the page before its own scripts: the global object the shell gives the page, a print
// counter, a counter of themed-modal openings for the tests' modal helper, and a way to wait
// until the page has no call through the bridge left unanswered.
(() => {
  const call = (reply) => {
    if (reply && Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
    return reply ? reply.ok : null;
  };
  // Every call through the bridge until its answer has arrived in the page.
  const unanswered = new Set();
  const track = (sent) => {
    unanswered.add(sent);
    const forget = () => { unanswered.delete(sent); };
    sent.then(forget, forget);
    return sent;
  };
  // Arguments travel as JSON text, as they do in the real bridge; the binding is looked up at
  // each call.
  const invoke = (command, args) => {
    const json = JSON.stringify(args === undefined ? {} : args);
    return track(window.__lqInvoke(String(command), json === undefined ? '{}' : json)).then(call);
  };
  const dialog = (kind) => (options) => {
    const json = JSON.stringify(options === undefined ? null : options);
    return track(window.__lqDialog(kind, json === undefined ? 'null' : json)).then(call);
  };
  window.larkhollow = { invoke, dialog: { open: dialog('open'), save: dialog('save') } };

  // Resolves once every call the page made has been answered and the page has had two later
  // tasks of its own with no call in flight, so whatever the answers set off (further calls,
  // modals, list changes) has happened.
  window.__lqSettled = async () => {
    for (let quiet = 0; quiet < 2;) {
      const waiting = [...unanswered];
      if (waiting.length) await Promise.allSettled(waiting);
      await new Promise((resolve) => setTimeout(resolve, 0));
      quiet = waiting.length === 0 && unanswered.size === 0 ? quiet + 1 : 0;
    }
  };

  window.__lqPrintCalls = 0;
  window.print = () => { window.__lqPrintCalls += 1; };

  // Counts transitions of #custom-modal from hidden to shown, from the style attribute's history.
  window.__lqModalOpens = 0;
  const hidden = (style) => style === null || /display\s*:\s*none/.test(style);
  const watch = () => {
    const el = document.getElementById('custom-modal');
    if (!el) return;
    const observer = new MutationObserver((records) => {
      records.forEach((r, i) => {
        const after = i + 1 < records.length ? records[i + 1].oldValue : el.getAttribute('style');
        if (hidden(r.oldValue) && !hidden(after)) window.__lqModalOpens += 1;
      });
    });
    observer.observe(el, { attributes: true, attributeFilter: ['style'], attributeOldValue: true });
  };
  document.addEventListener('DOMContentLoaded', watch, { once: true });
})();
