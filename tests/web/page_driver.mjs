// Serves the built site on loopback and opens it in the system's Chromium
// through the DevTools protocol, headless. Shared by the web tests and the
// bench; every wait is on what the page publishes, never on a sleep.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.data': 'application/octet-stream',
};

// `roots` maps a URL prefix ('/' first) to a directory.
export function serve(roots) {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    for (const [prefix, dir] of Object.entries(roots).sort((a, b) => b[0].length - a[0].length)) {
      if (!url.startsWith(prefix)) continue;
      let file = path.join(dir, url.slice(prefix.length));
      if (!file.startsWith(dir)) break;
      if (url.endsWith('/')) file = path.join(file, 'index.html');
      if (!fs.existsSync(file) || !fs.statSync(file).isFile()) break;
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store' });
      fs.createReadStream(file).pipe(res);
      return;
    }
    res.writeHead(404);
    res.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Chromium from LMR_CHROMIUM, else the first on PATH.
export function chromiumPath() {
  if (process.env.LMR_CHROMIUM) return process.env.LMR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  return null;
}

export async function launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'lmr-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${userDataDir}`, '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), args, headless: true,
    defaultViewport: { width: 1000, height: 560 } });
  browser.userDataDir = userDataDir;
  return browser;
}

export async function close(browser) {
  await browser.close();
  fs.rmSync(browser.userDataDir, { recursive: true, force: true });
}

// The program has taken every input given and waits for more with its
// frame drawn.
export async function idle(page, timeout = 30000) {
  await page.waitForFunction(
    () => window.lumora && (lumora.hasEnded ||
      (lumora.waiting && lumora.idleSeq === lumora.inputSeq)), { timeout, polling: 'raf' });
}

// The canvas's place, to turn screen pixels into page coordinates at the
// middle of the screen pixel.
export async function screenBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
}
export function at(box, x, y) {
  return [box.x + (x + 0.5) * box.w / 640, box.y + (y + 0.5) * box.h / 400];
}
