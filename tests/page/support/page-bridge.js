// Runs in the page before its own scripts: the global object the shell gives the page, a print
// counter, and a counter of themed-modal openings for the tests' modal helper.
(() => {
  const call = (reply) => {
    if (reply && Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
    return reply ? reply.ok : null;
  };
  // Arguments travel as JSON text, as they do in the real bridge; the binding is looked up at
  // each call.
  const invoke = (command, args) => {
    const json = JSON.stringify(args === undefined ? {} : args);
    return window.__lqInvoke(String(command), json === undefined ? '{}' : json).then(call);
  };
  const dialog = (kind) => (options) => {
    const json = JSON.stringify(options === undefined ? null : options);
    return window.__lqDialog(kind, json === undefined ? 'null' : json).then(call);
  };
  window.larkhollow = { invoke, dialog: { open: dialog('open'), save: dialog('save') } };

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
