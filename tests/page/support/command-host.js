// A child `command-host` process on one database file: one JSON line per call in, one line per
// reply out. Replies are matched to calls by id, so calls may overlap.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');

const repoRoot = path.resolve(__dirname, '..', '..', '..');

function commandHostPath() {
  return process.env.LQ_COMMAND_HOST || path.join(repoRoot, 'build', 'native', 'command-host');
}

class CommandHost {
  constructor(dbPath) {
    const exe = commandHostPath();
    if (!fs.existsSync(exe)) {
      throw new Error(`command-host not found at ${exe}; build it first (scripts/build.sh)`);
    }
    this.dbPath = dbPath;
    this.nextId = 1;
    this.pending = new Map();
    this.stderr = '';
    this.exited = null;
    this.child = spawn(exe, [dbPath], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stderr.on('data', (d) => { this.stderr += d.toString(); });
    this.child.on('exit', (code, signal) => {
      this.exited = { code, signal };
      const why = new Error(`command-host ended (code ${code}, signal ${signal}): ${this.stderr.trim()}`);
      for (const { reject } of this.pending.values()) reject(why);
      this.pending.clear();
    });
    readline.createInterface({ input: this.child.stdout }).on('line', (line) => this.onLine(line));
  }

  onLine(line) {
    let msg;
    try {
      msg = JSON.parse(line);
    } catch {
      this.protocolErrors = (this.protocolErrors || []).concat(line);
      return;
    }
    const waiter = this.pending.get(msg.id);
    if (!waiter) {
      this.protocolErrors = (this.protocolErrors || []).concat(line);
      return;
    }
    this.pending.delete(msg.id);
    waiter.resolve(msg);
  }

  // Sends one command; resolves { ok: value } or { err: text } exactly as the host answered.
  // `argsJson` is the argument object as JSON text (the page's bridge stringifies it).
  sendRaw(cmd, argsJson) {
    if (this.exited) return Promise.reject(new Error('command-host is not running'));
    const id = this.nextId++;
    const line = `{"id":${id},"cmd":${JSON.stringify(cmd)},"args":${argsJson}}\n`;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.child.stdin.write(line);
    });
  }

  // Seeding and checking from the test: resolves the reply, rejects with Error(err text).
  async invoke(cmd, args = {}) {
    const msg = await this.sendRaw(cmd, JSON.stringify(args));
    if ('err' in msg) throw new Error(`${cmd} failed: ${msg.err}`);
    return msg.ok;
  }

  async close() {
    if (this.exited) return this.exited;
    const done = new Promise((resolve) => this.child.once('exit', (code, signal) => resolve({ code, signal })));
    this.child.stdin.end();
    // A host that has not ended well after its input closed is stuck: end it, and the caller
    // sees the signal instead of status 0.
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 60000);
    const result = await done;
    clearTimeout(timer);
    return result;
  }
}

module.exports = { CommandHost, commandHostPath, repoRoot };
