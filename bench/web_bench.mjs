// The figures bench/web_bench.sh prints; see there.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawnSync } from 'node:child_process';
import * as driver from '../tests/web/page_driver.mjs';

const site = process.env.LMR_SITE;
const lmr = process.env.LMR_BINARY;
const photo = process.env.LMR_PHOTO;
const runs = 7;
const nativePairs = 3;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const gz = (file) => zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length;

// ---- Transfer size ----------------------------------------------------------
const program = ['index.html', 'page.js', 'page.css', 'lumora.js', 'lumora.wasm'];
const programBytes = program.reduce((n, f) => n + gz(f), 0);
console.log(`transfer, program (${program.join(', ')}): ${(programBytes / 1024).toFixed(0)} KB ` +
  `gzipped (wasm ${(gz('lumora.wasm') / 1024).toFixed(0)} KB)`);
console.log(`transfer, samples (lumora.data): ${(gz('lumora.data') / 1024).toFixed(0)} KB gzipped`);

const server = await driver.serve({ '/': site });
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await driver.launch();

// ---- Load to the first frame --------------------------------------------
const loads = [];
for (let i = 0; i < runs; i++) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.lumora && lumora.firstFrameAt > 0);
  loads.push(await page.evaluate(() => lumora.firstFrameAt));
  await context.close();
}
console.log(`load to first frame: ${median(loads).toFixed(0)} ms median of ${runs} ` +
  `(from navigation, loopback server)`);

// ---- Opening the photograph: page against native --------------------------
const open = (name) => ['click 30 27', 'click 40 62', 'click 304 90', `type ${name}`];
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lmr-bench-'));
fs.mkdirSync(path.join(work, 'A'));
fs.mkdirSync(path.join(work, 'D'));
fs.copyFileSync(photo, path.join(work, 'D', 'PHOTO.JPG'));
// pin: a core to keep lmr on (taskset), so that it decodes on one thread.
function nativeRun(lines, pin) {
  fs.writeFileSync(path.join(work, 's.lmr'), lines.join('\n') + '\nhalt\n');
  const [command, args] = pin === undefined ? [lmr, ['A:']] : ['taskset', ['-c', pin, lmr, 'A:']];
  const t = process.hrtime.bigint();
  const r = spawnSync(command, args, { cwd: work, env: { ...process.env, LMR_VIDEO: 'headless',
    LMR_SCRIPT: path.join(work, 's.lmr'), LMR_DRIVE_A: path.join(work, 'A'),
    LMR_DRIVE_C: work, LMR_DRIVE_D: path.join(work, 'D') } });
  const ms = Number(process.hrtime.bigint() - t) / 1e6;
  for (const f of fs.readdirSync(path.join(work, 'A'))) fs.rmSync(path.join(work, 'A', f));
  if (r.status !== 0) throw new Error(r.stderr.toString());
  return ms;
}
// The open's share of a native run, as the run with it less the run
// without, in turn the one with the open first and second.
function nativeOpen(j, pin) {
  const withOpen = [...open('D:\\PHOTO.JPG'), 'key 13'], without = open('D:\\PHOTO.JPG');
  const openFirst = j % 2 === 0;
  const first = nativeRun(openFirst ? withOpen : without, pin);
  const second = nativeRun(openFirst ? without : withOpen, pin);
  return openFirst ? first - second : second - first;
}
// A tab on the page, the photograph on its D:, ready to open it.
async function openingTab(url) {
  const tab = await browser.newPage();
  await tab.goto(url);
  await driver.idle(tab);
  await (await tab.$('#upload')).uploadFile(photo);
  await tab.waitForFunction(() => document.querySelectorAll('#drive-d li').length > 0);
  return { tab, box: await driver.screenBox(tab) };
}
async function pageOpen({ tab: page, box }) {
  await page.bringToFront();  // a tab behind has no animation frames, which idle waits on
  for (const line of open('D:\\PHOTO.JPG')) {
    const [op, x, y] = line.split(' ');
    if (op === 'click') await page.mouse.click(...driver.at(box, +x, +y));
    else for (const ch of line.slice(5)) await page.keyboard.press(ch);
    await driver.idle(page);
  }
  const [t, busy, drawn] = await page.evaluate(() => [performance.now(), lumora.busyMs,
    lumora.drawMs]);
  await page.keyboard.press('Enter');
  await driver.idle(page);
  const [idleAt, busyAfter, drawnAfter] = await page.evaluate(() => [lumora.lastIdleAt,
    lumora.busyMs, lumora.drawMs]);
  return [idleAt - t, busyAfter - busy, drawnAfter - drawn];
}
const before = process.env.LMR_SITE_BEFORE;
const server2 = before ? await driver.serve({ '/': before }) : null;
const beforeBase = server2 ? `http://127.0.0.1:${server2.address().port}/` : null;
const opening = await openingTab(base);
const box = opening.box;
const openingBefore = beforeBase ? await openingTab(beforeBase) : null;
// The last core, for lmr on one core.
const oneCore = String(os.cpus().length - 1);
const shown = [], ran = [], drew = [], native = [], nativeOne = [], ranBefore = [];
for (let i = 0; i < runs; i++) {
  const [wall, busy, draw] = await pageOpen(opening);
  shown.push(wall);
  ran.push(busy);
  drew.push(draw);
  if (openingBefore) ranBefore.push((await pageOpen(openingBefore))[1]);
  // A native run's start and end vary by more than the open takes: three
  // pairs a page run.
  for (let j = 0; j < nativePairs; j++) native.push(nativeOpen(j));
  for (let j = 0; j < nativePairs; j++) nativeOne.push(nativeOpen(j, oneCore));
}
console.log(`open 999 x 999 JPEG: page ${median(ran).toFixed(1)} ms running, ` +
  `${median(drew).toFixed(1)} ms of it the canvas taking the rows ` +
  `(${median(shown).toFixed(0)} ms from the key to the picture shown), native ` +
  `${median(native).toFixed(1)} ms, ratio ${(median(ran) / median(native)).toFixed(2)} ` +
  `(medians of ${runs} and ${runs * nativePairs}; native: the whole run with the open less ` +
  `the run without)`);
console.log(`  against lmr on one core (taskset -c ${oneCore}, so its one-thread decode, as the ` +
  `page's): native ${median(nativeOne).toFixed(1)} ms, ratio ` +
  `${(median(ran) / median(nativeOne)).toFixed(2)} (median of ${runs * nativePairs}, measured as ` +
  `the figure above)`);
if (openingBefore) {
  console.log(`  before (LMR_SITE_BEFORE), its open in turn with the page's: ` +
    `${median(ranBefore).toFixed(1)} ms running, page/before ` +
    `${(median(ran) / median(ranBefore)).toFixed(2)} (median of ${runs})`);
  await openingBefore.tab.close();
}

// ---- CPU of the browser's processes ---------------------------------------
// Each process's kind from its command line: the browser, the GPU process
// (software compositing here), renderers (a page's JavaScript, wasm, layout
// and canvas), utilities (network, storage).
function kindOf(pid) {
  try {
    const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'));
    return type ? type[1] : 'browser';
  } catch { return 'gone'; }
}
function cpuTicks(root) {
  const stats = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map((pid) => {
    try {
      const s = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
      return { pid: +pid, ppid: +f[1], ticks: +f[11] + +f[12] };
    } catch { return null; }
  }).filter(Boolean);
  const mine = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of stats) if (!mine.has(p.pid) && mine.has(p.ppid)) { mine.add(p.pid); grew = true; }
  }
  return new Map(stats.filter((p) => mine.has(p.pid)).map((p) => [p.pid, p.ticks]));
}
const hz = 100;  // USER_HZ
// Percent of a core, all of Chromium's processes and the renderers alone.
async function cpuShare(seconds, during) {
  const pid = browser.process().pid;
  const t0 = Date.now(), c0 = cpuTicks(pid);
  const moves = await during(t0 + seconds * 1000);
  const wall = (Date.now() - t0) / 1000;
  // Processes that came or went meanwhile (a closed tab's) are left out.
  let all = 0, renderers = 0;
  for (const [p, t] of cpuTicks(pid)) {
    if (!c0.has(p)) continue;
    all += t - c0.get(p);
    if (kindOf(p) === 'renderer') renderers += t - c0.get(p);
  }
  const share = (ticks) => ticks / hz / wall * 100;
  return { all: share(all), renderers: share(renderers), rate: moves / wall };
}
const rest = async (until) => {
  while (Date.now() < until) await new Promise((r) => setTimeout(r, until - Date.now()));
  return 0;
};
const circles = (on, at) => async (until) => {
  let i = 0;
  for (; Date.now() < until; i++) {
    const a = i / 30;
    await on.mouse.move(...at(320 + 200 * Math.cos(a), 200 + 120 * Math.sin(a)));
    await new Promise((r) => setTimeout(r, 16));
  }
  return i;
};
await opening.tab.close();
// The page, another build of it when given (LMR_SITE_BEFORE, say the
// previous commit's), and about:blank in its place for the browser's own
// share, each in turn in a tab of its own, so a change in the machine's
// load meanwhile falls on all of them alike.
const subjects = [['page', base],
  ...(beforeBase ? [['before', beforeBase]] : []),
  ['about:blank', 'about:blank']];
const rounds = 3, seconds = 10;
const figures = new Map(subjects.map(([name]) => [name, { idle: [], moving: [] }]));
for (let round = 0; round < rounds; round++) {
  for (const [name, url] of subjects) {
    const tab = await browser.newPage();
    await tab.goto(url);
    let where = (x, y) => driver.at(box, x, y);
    if (url !== 'about:blank') {
      await driver.idle(tab);
      const shown = await driver.screenBox(tab);
      where = (x, y) => driver.at(shown, x, y);
    }
    await rest(Date.now() + 2000);  // the wasm's optimising compile, a closed tab's exit
    figures.get(name).idle.push(await cpuShare(seconds, rest));
    figures.get(name).moving.push(await cpuShare(seconds, circles(tab, where)));
    await tab.close();
  }
}
const med = (xs, key) => median(xs.map((x) => x[key]));
const told = (name, what) => {
  const f = figures.get(name)[what];
  return `${med(f, 'all').toFixed(1)} % (renderers ${med(f, 'renderers').toFixed(1)} %; rounds ` +
    `${f.map((x) => x.all.toFixed(1)).join(', ')})`;
};
console.log(`CPU, % of a core: all of Chromium's processes (the bench's own DevTools traffic ` +
  `included), in brackets the renderer processes alone; medians of ${rounds} rounds of ` +
  `${seconds} s, the subjects in turn`);
const rate = median(figures.get('page').moving.map((x) => x.rate));
for (const [name] of subjects)
  console.log(`  ${name}: idle ${told(name, 'idle')}; pointer moving ${told(name, 'moving')}`);
console.log(`  (the pointer: ${rate.toFixed(0)} moves a second, each a DevTools round trip, ` +
  `then 16 ms)`);
if (server2) server2.close();

await driver.close(browser);
server.close();
fs.rmSync(work, { recursive: true, force: true });
