// orvane-mcp as an AI assistant sees it: the official MCP client starting the built server
// as a child process and talking to it over standard input and output.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

import { FakeDaemon } from './fake-daemon.mjs';

const binary = process.env.ORVANE_MCP_BINARY;
assert.ok(binary, 'ORVANE_MCP_BINARY names the server to test');

const uuid = /^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$/;

let directory;
let daemon;

before(async () => {
  directory = mkdtempSync(path.join(tmpdir(), 'orvane-mcp-'));
  daemon = new FakeDaemon(path.join(directory, 'orvane.sock'));
  await daemon.start();
});

after(async () => {
  await daemon.stop();
  rmSync(directory, { recursive: true, force: true });
});

/** A connected client of a fresh server process, and what the server wrote to standard error. */
async function connect(socketPath = daemon.socketPath) {
  const transport = new StdioClientTransport({
    command: binary,
    args: ['--socket', socketPath],
    stderr: 'pipe',
  });
  const errors = [];
  transport.stderr.on('data', (chunk) => errors.push(chunk.toString()));
  const client = new Client({ name: 'orvane-mcp-tests', version: '1.0.0' });
  await client.connect(transport);
  return { client, transport, errors };
}

async function withClient(body, socketPath) {
  const session = await connect(socketPath);
  try {
    await body(session.client);
  } finally {
    await session.client.close();
  }
  assert.equal(session.errors.join(''), '', 'the server writes nothing to standard error');
}

function textOf(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

const toolNames = [
  'describe_desktop', 'get_state',
  'switch_workspace', 'swipe_workspace', 'create_workspace', 'rename_workspace',
  'delete_workspace', 'save_workspace', 'load_workspace', 'list_saved_workspaces',
  'focus_window', 'move_window', 'pin_window', 'restore_minimized', 'close_tab',
  'tile_window', 'split_pane_with_window', 'tab_window', 'move_tab_to_pane',
  'move_tab_to_display', 'select_tab', 'cycle_tab', 'reorder_tab',
  'set_split_ratio', 'toggle_zoom_pane', 'pin_display', 'set_display_mode',
  'retile_active_display', 'tidy_all_displays', 'toggle_overview',
  'pin_app', 'unpin_app', 'show_app_pins', 'float_app', 'open_centred',
  'set_floating_shown',
  'arrange', 'launch_app', 'open_url', 'open_terminal',
  'set_voice_word', 'remove_voice_word', 'show_voice_words',
  'audit_layout', 'capture_screenshot',
];

test('initialises with the server name and version', async () => {
  await withClient(async (client) => {
    assert.deepEqual(client.getServerVersion(), { name: 'orvane', version: '0.1.0' });
    assert.deepEqual(client.getServerCapabilities(), { tools: {} });
  });
});

test('lists the 45 tools in catalogue order with their schemas', async () => {
  await withClient(async (client) => {
    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name), toolNames);
    const byName = Object.fromEntries(tools.map((tool) => [tool.name, tool]));

    const arrange = byName.arrange.inputSchema;
    assert.deepEqual(arrange.required, ['layout']);
    assert.match(arrange.properties.layout.description, /^A layout node: /);
    assert.deepEqual(arrange.properties.layout.properties.split.enum, ['horizontal', 'vertical']);
    assert.equal(arrange.properties.workspace.type, 'string');

    assert.deepEqual(byName.split_pane_with_window.inputSchema.properties.edge.enum,
                     ['left', 'right', 'top', 'bottom']);
    assert.deepEqual(byName.describe_desktop.inputSchema,
                     { type: 'object', properties: {}, required: [] });
  });
});

test('carries a call to the daemon and answers with its outcome', async () => {
  daemon.lines.length = 0;
  daemon.response = { ok: true, message: 'Created 4/Dev' };
  await withClient(async (client) => {
    const result = await client.callTool({ name: 'create_workspace', arguments: { name: 'Dev' } });
    assert.equal(result.isError, undefined);
    assert.equal(textOf(result), '{"message":"Created 4/Dev","ok":true}');
  });
  assert.equal(daemon.lines.length, 1);
  const [line] = daemon.lines;
  const { id } = JSON.parse(line);
  assert.match(id, uuid);
  assert.equal(line, `{"id":"${id}","command":{"createWorkspace":{"name":"Dev"}}}`);
});

test('refuses bad calls with error results and keeps serving', async () => {
  daemon.lines.length = 0;
  await withClient(async (client) => {
    const missing = await client.callTool({ name: 'switch_workspace', arguments: {} });
    assert.equal(missing.isError, true);
    assert.equal(textOf(missing), 'Missing target');

    const unknown = await client.callTool({ name: 'make_coffee', arguments: {} });
    assert.equal(unknown.isError, true);
    assert.equal(textOf(unknown), 'Unknown tool: make_coffee');

    daemon.response = { ok: false, error: 'Workspace not found: 9' };
    const refused = await client.callTool({ name: 'switch_workspace', arguments: { target: '9' } });
    assert.equal(refused.isError, true);
    assert.equal(textOf(refused), 'Workspace not found: 9');

    await assert.rejects(client.ping(), (error) => {
      assert.equal(error.code, -32000);
      assert.match(error.message, /Unsupported MCP method: ping$/);
      return true;
    });
    assert.equal((await client.listTools()).tools.length, 45);
  });
  assert.equal(daemon.lines.length, 1, 'only the well-formed call reached the daemon');
});

test('describe_desktop without a state answers null', async () => {
  daemon.response = { ok: true };
  await withClient(async (client) => {
    const result = await client.callTool({ name: 'describe_desktop', arguments: {} });
    assert.equal(textOf(result), 'null');
    const saved = await client.callTool({ name: 'list_saved_workspaces', arguments: {} });
    assert.equal(textOf(saved), '{"saved_workspaces":[]}');
  });
});

test('without a daemon every call says how to start one', async () => {
  const absent = path.join(directory, 'nobody.sock');
  await withClient(async (client) => {
    for (const name of ['get_state', 'describe_desktop']) {
      const result = await client.callTool({ name, arguments: {} });
      assert.equal(result.isError, true);
      assert.equal(textOf(result),
                   `Cannot connect to Tindra daemon at ${absent} (errno 2). Is OrvaneApp running?`);
    }
    assert.equal((await client.listTools()).tools.length, 45);
  }, absent);
});

test('ends with status 0 at the end of input, a last line without terminator answered', () => {
  const run = spawnSync(binary, ['--socket', daemon.socketPath], {
    input: 'garbage\n{"jsonrpc":"2.0","id":1,"method":"initialize"}',
    timeout: 30000,
  });
  assert.equal(run.status, 0);
  assert.equal(run.stderr.toString(), '');
  const lines = run.stdout.toString().split('\n');
  assert.equal(lines.length, 2);
  assert.equal(lines[1], '');
  assert.equal(JSON.parse(lines[0]).result.protocolVersion, '2024-11-05');
});
