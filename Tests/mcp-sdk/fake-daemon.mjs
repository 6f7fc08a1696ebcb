// A stand-in for the daemon's socket: one request line in, one canned response line out,
// every request recorded as received.
import net from 'node:net';

export class FakeDaemon {
  constructor(socketPath) {
    this.socketPath = socketPath;
    this.lines = [];
    this.response = { ok: true };
  }

  /** The requests received, parsed. */
  get requests() {
    return this.lines.map((line) => JSON.parse(line));
  }

  start() {
    this.server = net.createServer((connection) => {
      let received = '';
      connection.setEncoding('utf8');
      connection.on('data', (chunk) => {
        received += chunk;
        const end = received.indexOf('\n');
        if (end < 0) return;
        const line = received.slice(0, end);
        this.lines.push(line);
        const { id } = JSON.parse(line);
        connection.end(JSON.stringify({ ...this.response, id }) + '\n');
      });
      connection.on('error', () => {});
    });
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.socketPath, resolve);
    });
  }

  stop() {
    return new Promise((resolve) => this.server.close(resolve));
  }
}
