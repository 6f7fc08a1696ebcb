// orvane-mcp in front of the real headless daemon (`Orvane --headless --backend sim`, with a
// socket and a data folder of its own), driven by the official MCP client: what an AI
// assistant reads and changes goes all the way to the model and back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

const binary = process.env.ORVANE_MCP_BINARY;
const daemonBinary = process.env.ORVANE_DAEMON;
assert.ok(binary, 'ORVANE_MCP_BINARY names the server to test');
assert.ok(daemonBinary, 'ORVANE_DAEMON names the daemon to test against');

let directory;
let socketPath;
let daemon;
let client;
let serverErrors = '';

/** Starts the daemon and resolves once it printed its handshake line; rejects after 20 s. */
function startDaemon() {
  const child = spawn(daemonBinary, ['--headless', '--backend', 'sim', '--sim-displays', '2',
                                     '--socket', socketPath,
                                     '--data-dir', path.join(directory, 'data')],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stderr.on('data', (chunk) => { errors += chunk; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no handshake from the daemon: ${errors}`)),
                             20000);
    child.stdout.on('data', (chunk) => {
      output += chunk;
      if (output.includes('\n')) {
        clearTimeout(timer);
        resolve({ child, ready: output });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the daemon ended with ${code}: ${errors}`));
    });
  });
}

before(async () => {
  directory = mkdtempSync(path.join(tmpdir(), 'orvane-mcp-daemon-'));
  socketPath = path.join(directory, 'orvane.sock');
  const started = await startDaemon();
  daemon = started.child;
  assert.equal(started.ready,
               `ORVANE_READY socket=${socketPath} parking=corner-park displays=2\n`);
  const transport = new StdioClientTransport({
    command: binary,
    args: ['--socket', socketPath],
    stderr: 'pipe',
  });
  transport.stderr.on('data', (chunk) => { serverErrors += chunk; });
  client = new Client({ name: 'orvane-mcp-daemon-tests', version: '1.0.0' });
  await client.connect(transport);
});

after(async () => {
  await client?.close();
  if (daemon && daemon.exitCode === null) {
    const ended = new Promise((resolve) => daemon.once('exit', resolve));
    daemon.kill('SIGTERM');
    assert.equal(await ended, 0, 'the daemon shuts down in order');
  }
  rmSync(directory, { recursive: true, force: true });
  assert.equal(serverErrors, '', 'the server writes nothing to standard error');
});

async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return { isError: result.isError === true, text: result.content[0].text };
}

async function state() {
  const { isError, text } = await call('get_state');
  assert.equal(isError, false, text);
  return JSON.parse(text);
}

test('get_state answers the daemon\'s whole response with the live model', async () => {
  const response = await state();
  assert.equal(response.ok, true);
  assert.equal(response.version, '0.1.0');
  assert.equal(typeof response.id, 'string');
  assert.deepEqual(response.state.workspaces.map((w) => w.name), ['Main', 'Dev', 'Comms']);
  assert.equal(response.state.activeWorkspaceID, response.state.workspaces[0].id);
  assert.equal(response.state.displays.length, 2);
  // Sorted keys, as every tool result is.
  assert.deepEqual(Object.keys(response), [...Object.keys(response)].sort());
});

test('create_workspace and switch_workspace change the model the next get_state reads',
     async () => {
  const created = await call('create_workspace', { name: 'Research' });
  assert.equal(created.isError, false, created.text);
  const before = await state();
  const research = before.state.workspaces.find((w) => w.name === 'Research');
  assert.ok(research, 'the new workspace is in the model');
  assert.equal(JSON.parse(created.text).activeWorkspaceID, before.state.activeWorkspaceID);

  const switched = await call('switch_workspace', { target: 'Research' });
  assert.equal(switched.isError, false, switched.text);
  assert.deepEqual(JSON.parse(switched.text), { activeWorkspaceID: research.id, ok: true });
  assert.equal((await state()).state.activeWorkspaceID, research.id);

  const unknown = await call('switch_workspace', { target: 'Nowhere' });
  assert.equal(unknown.isError, true);
  assert.match(unknown.text, /Nowhere/);
  assert.equal((await state()).state.activeWorkspaceID, research.id, 'a refusal changes nothing');
});

test('list_saved_workspaces names the snapshots the daemon stored', async () => {
  assert.deepEqual(await call('list_saved_workspaces'),
                   { isError: false, text: '{"saved_workspaces":[]}' });
  for (const name of ['Evening', 'Morning']) {
    const saved = await call('save_workspace', { name });
    assert.equal(saved.isError, false, saved.text);
  }
  const listed = await call('list_saved_workspaces');
  assert.equal(listed.isError, false, listed.text);
  assert.deepEqual(JSON.parse(listed.text).saved_workspaces.sort(), ['Evening', 'Morning']);
});
