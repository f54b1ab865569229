// The web page in headless Chromium against the headless machine: the same
// scripts replayed through the page's own input give the same screens, a
// Save as on D: gives the same bytes, D: outlives a reload, a second tab is
// refused until the first has gone, typed and composed text arrives as
// the window's does, and Quit leaves A: empty.
//   node --test web_test.mjs   with LMR_BINARY (the native lmr), LMR_SITE
//   (build-web/site) and LMR_SOURCE_DIR set.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import * as driver from './page_driver.mjs';

const source = process.env.LMR_SOURCE_DIR;
const site = process.env.LMR_SITE;
const lmr = process.env.LMR_BINARY;
const printview = path.join(path.dirname(lmr), 'lmr_printview');
const samples = path.join(source, 'samples');
const scripts = path.join(source, 'tests/web/scripts');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lmr-web-'));
const noon = 12 * 60;  // the headless machine's clock at its start

// The native run: the script on the headless machine with C: on the
// samples (or `c`), D: and A: in `dir`; shots land in dir/native.
function runNative(dir, script, env = {}, c = samples) {
  for (const d of ['A', 'D', 'native']) fs.mkdirSync(path.join(dir, d), { recursive: true });
  const text = script.replace(/^shot (.*)$/gm, (_, f) => `shot ${path.join(dir, 'native', f)}`);
  fs.writeFileSync(path.join(dir, 'native.lmr'), text);
  const run = spawnSync(lmr, ['A:'], {
    cwd: c, encoding: 'utf8',
    env: { ...process.env, LMR_VIDEO: 'headless', LMR_SCRIPT: path.join(dir, 'native.lmr'),
      LMR_DRIVE_A: path.join(dir, 'A'), LMR_DRIVE_C: c, LMR_DRIVE_D: path.join(dir, 'D'),
      ...env },
  });
  assert.equal(run.status, 0, run.stderr);
}

let server, base, browser;
test.before(async () => {
  server = await driver.serve({ '/': site, '/work/': work });
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await driver.launch();
});
test.after(async () => {
  await driver.close(browser);
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// A page in a context of its own (its own IndexedDB), clock at noon, up and
// waiting for input.
async function freshPage(context) {
  const page = await (context ?? await browser.createBrowserContext()).newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.evaluateOnNewDocument((m) => { window.lmrFixedClock = m; }, noon);
  await page.goto(base + '/');
  await driver.idle(page);
  return page;
}

// The canvas against a PNG the server has, pixel for pixel.
async function sameAsShot(page, url) {
  return page.evaluate(async (u) => {
    const img = new Image();
    img.src = u;
    await img.decode();
    const c = new OffscreenCanvas(640, 400);
    const x = c.getContext('2d');
    x.drawImage(img, 0, 0);
    const want = x.getImageData(0, 0, 640, 400).data;
    const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 400).data;
    let differ = 0, first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] === got[i] && want[i + 1] === got[i + 1] && want[i + 2] === got[i + 2]) continue;
      if (first === null) first = { x: (i / 4) % 640, y: Math.floor(i / 4 / 640),
        want: [...want.slice(i, i + 3)], got: [...got.slice(i, i + 3)] };
      differ++;
    }
    return { differ, first };
  }, url);
}

const keyNames = { 13: 'Enter', 8: 'Backspace', 27: 'Escape' };

// The script's commands as the page's input, waiting after each until the
// program has taken it; `shot` hands the file name to `onShot`.
async function replay(page, script, onShot) {
  const box = await driver.screenBox(page);
  const idle = () => driver.idle(page);
  for (const raw of script.split('\n')) {
    const line = raw.replace(/\r$/, '');
    const [op, ...args] = line.trim().split(/\s+/);
    if (!op || op.startsWith('#')) continue;
    const n = args.map(Number);
    if (op === 'move') await page.mouse.move(...driver.at(box, n[0], n[1]));
    else if (op === 'press') await page.mouse.down();
    else if (op === 'release') await page.mouse.up();
    else if (op === 'click') {
      await page.mouse.move(...driver.at(box, n[0], n[1]));
      await page.mouse.down();
      await page.mouse.up();
    } else if (op === 'type') {
      for (const ch of line.slice(line.indexOf('type ') + 5)) await page.keyboard.press(ch);
    } else if (op === 'key') await page.keyboard.press(keyNames[n[0]] ?? String.fromCharCode(n[0]));
    else if (op === 'shot') {
      await idle();
      await onShot(args[0]);
      continue;
    } else if (op === 'halt') break;
    else throw new Error(`no replay for: ${line}`);
    await idle();
  }
}

// Every script at the whole factor 1; the dialog's also at factor 2 and
// filling a page of another shape, where the pointer is mapped, not copied.
const screens = [
  ...fs.readdirSync(scripts).filter((f) => f.endsWith('.lmr')).sort().map((name) => ({ name })),
  { name: 'edit_dialog_quit.lmr', viewport: { width: 1600, height: 960 }, how: 'factor 2' },
  { name: 'edit_dialog_quit.lmr', viewport: { width: 1250, height: 700 }, fill: true, how: 'Fill' },
];
for (const { name, viewport, fill, how } of screens) {
  test(`the page shows what the headless machine shows: ${name}${how ? ', ' + how : ''}`, async () => {
    const dir = path.join(work, name + (how ?? ''));
    const script = fs.readFileSync(path.join(scripts, name), 'utf8');
    runNative(dir, script);
    const page = await freshPage();
    if (viewport) await page.setViewport(viewport);
    if (fill) await page.click('#fill');
    await page.evaluate(() => new Promise(requestAnimationFrame));
    const box = await driver.screenBox(page);
    if (how === 'factor 2') assert.equal(box.w, 1280);
    if (fill) assert.ok(box.w % 640 !== 0, `filled to ${box.w}`);
    let shots = 0;
    await replay(page, script, async (shot) => {
      const r = await sameAsShot(page, `/work/${path.basename(dir)}/native/${shot}`);
      assert.equal(r.differ, 0, `${shot}: ${r.differ} pixels differ, first ${JSON.stringify(r.first)}`);
      shots++;
    });
    assert.ok(shots > 0);
    if (/^click 186 142$/m.test(script)) {
      await page.waitForFunction(() => lumora.hasEnded);
      const left = await page.evaluate(() => ({
        a: FS.readdir('/A').filter((n) => n !== '.' && n !== '..'),
        notice: document.getElementById('notice').hidden ? '' : document.body.innerText,
      }));
      assert.deepEqual(left.a, [], 'Quit leaves the work drive empty');
      assert.match(left.notice, /Lumora has ended/);
    }
    await page.browserContext().close();
  });
}

// A mouse reports many moves a frame: the program is given the last alone,
// and shows the screen that one move to the same place shows.
const canvasHash = (page) => page.evaluate(() => {
  const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 400).data;
  let h = 2166136261;
  for (const byte of d) h = Math.imul(h ^ byte, 16777619);
  return h;
});
test('moves within one frame reach the program as the last of them', async () => {
  const page = await freshPage();
  const box = await driver.screenBox(page);
  const given = await page.evaluate((points) => {
    let calls = 0;
    const pointer = Module._lmr_pointer;
    Module._lmr_pointer = (...a) => { calls++; pointer(...a); };
    const canvas = document.getElementById('screen');
    for (const [clientX, clientY] of points)
      canvas.dispatchEvent(new PointerEvent('pointermove', { clientX, clientY, bubbles: true }));
    return new Promise((resolve) => requestAnimationFrame(() => resolve(calls)));
  }, Array.from({ length: 40 }, (_, i) => driver.at(box, 125 + 5 * i, 53.75 + 3.75 * i)));
  await driver.idle(page);
  assert.equal(given, 1);
  const once = await freshPage();
  await once.mouse.move(...driver.at(box, 320, 200));
  await driver.idle(once);
  assert.equal(await canvasHash(page), await canvasHash(once));
  await page.browserContext().close();
  await once.browserContext().close();
});

// The File menu's Open and Save as, each naming the file in its dialog.
const openFile = (name) => `click 30 27\nclick 40 62\nclick 304 90\ntype ${name}\nkey 13\n`;
const saveFileAs = (name) => `click 30 27\nclick 40 116\nclick 304 90\ntype ${name}\nkey 13\n`;
const copyToD = (from) => openFile(from) + saveFileAs('D:\\COPY.ZPX') + 'move 320 200\n';

// Upload (a long name among them), open from D:, Save as on D:, download.
const saveAs = copyToD('D:\\MYHOLI~1.BMP');

const listedOnD = (page, n) =>
  page.waitForFunction((k) => document.querySelectorAll('#drive-d li').length >= k, {}, n);

async function upload(page, files) {
  await (await page.$('#upload')).uploadFile(...files);
  await listedOnD(page, files.length);
}

// Files dropped on the page, as a file manager drops them.
async function drop(page, files) {
  const named = files.map((f) => ({ name: path.basename(f), bytes: [...fs.readFileSync(f)] }));
  await page.evaluate((list) => {
    const dt = new DataTransfer();
    for (const f of list) dt.items.add(new File([new Uint8Array(f.bytes)], f.name));
    document.getElementById('stage').dispatchEvent(
      new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, named);
  await listedOnD(page, files.length);
}

// Clicks a button of the D: list's entry for `name`: 0 Download, 1 Delete.
const clickOnD = (page, name, button) => page.evaluate((n, b) => {
  for (const li of document.querySelectorAll('#drive-d li'))
    if (li.querySelector('span').textContent.startsWith(n + ' ')) li.querySelectorAll('button')[b].click();
}, name, button);

// Clicks the D: list's Download for `name`; the browser saves it into the
// context's download folder.
async function downloadFromD(page, name, into) {
  await clickOnD(page, name, 0);
  return downloaded(path.join(into, name));
}

// Chromium writes NAME.crdownload and renames it when the download is whole.
async function downloaded(file) {
  const deadline = Date.now() + 10000;
  while (!fs.existsSync(file) && Date.now() < deadline)
    await new Promise((resolve) => setTimeout(resolve, 20));
  return fs.readFileSync(file);
}

test('upload, open, Save as and download give the bytes a native Save as gives', async () => {
  const dir = path.join(work, 'save-as');
  fs.mkdirSync(path.join(dir, 'D'), { recursive: true });
  const long = path.join(dir, 'my holiday picture.bmp');
  fs.copyFileSync(path.join(samples, 'TESTCARD.BMP'), long);
  fs.copyFileSync(long, path.join(dir, 'D', 'my holiday picture.bmp'));
  runNative(dir, saveAs + 'halt\n');
  fs.mkdirSync(path.join(dir, 'got'));
  const page = await freshPage(await browser.createBrowserContext({
    downloadBehavior: { policy: 'allow', downloadPath: path.join(dir, 'got') } }));
  await drop(page, [long, path.join(samples, 'SCENE.JPG')]);
  await replay(page, saveAs, () => {});
  const got = await downloadFromD(page, 'COPY.ZPX', path.join(dir, 'got'));
  assert.ok(got.equals(fs.readFileSync(path.join(dir, 'D', 'COPY.ZPX'))), 'COPY.ZPX differs');

  // The same profile after a reload: D: lists the file and it opens.
  await page.reload();
  await driver.idle(page);
  const listed = await page.$$eval('#drive-d li span', (s) => s.map((e) => e.textContent));
  assert.ok(listed.some((t) => t.startsWith('COPY.ZPX ')), listed.join(', '));
  const reopen = openFile('D:\\COPY.ZPX') + 'move 320 200\nshot reopened.png\n';
  runNative(dir, reopen + 'halt\n');
  await replay(page, reopen, async (shot) => {
    const r = await sameAsShot(page, `/work/save-as/native/${shot}`);
    assert.equal(r.differ, 0, `${shot}: ${JSON.stringify(r.first)}`);
  });

  // Delete in the list: gone from D: and from what the browser keeps.
  await clickOnD(page, 'COPY.ZPX', 1);
  await page.waitForFunction(() => ![...document.querySelectorAll('#drive-d li span')]
    .some((e) => e.textContent.startsWith('COPY.ZPX ')));
  await page.reload();
  await driver.idle(page);
  assert.deepEqual(await page.evaluate(() => FS.readdir('/D').sort()),
    ['.', '..', 'SCENE.JPG', 'my holiday picture.bmp']);

  // The Screenshot control downloads the screen as it stands.
  await page.click('#shot');
  fs.writeFileSync(path.join(dir, 'native', 'page-shot.png'),
    await downloaded(path.join(dir, 'got', 'lmr0001.png')));
  const r = await sameAsShot(page, '/work/save-as/native/page-shot.png');
  assert.equal(r.differ, 0, `the screenshot differs from the screen: ${JSON.stringify(r)}`);
  await page.browserContext().close();
});

test('a failed store refuses the Save and keeps the old file, shown and stored', async () => {
  const page = await freshPage();
  await upload(page, [path.join(samples, 'TESTCARD.BMP')]);
  await replay(page, copyToD('D:\\TESTCARD.BMP'), () => {});
  const stored = await page.evaluate(() => [...FS.readFile('/D/COPY.ZPX')].join());
  await page.evaluate(() => { lumora.failStores = true; });
  await replay(page, copyToD('C:\\SCENE.ZPX'), () => {});
  const after = await page.evaluate(() => ({
    bytes: [...FS.readFile('/D/COPY.ZPX')].join(),
    names: FS.readdir('/D').filter((n) => n !== '.' && n !== '..').sort(),
  }));
  assert.ok(after.bytes === stored, 'the old COPY.ZPX stays on D:');
  assert.deepEqual(after.names, ['COPY.ZPX', 'TESTCARD.BMP'], 'no spare file is left');
  await page.evaluate(() => { lumora.failStores = false; });
  await page.reload();
  await driver.idle(page);
  assert.ok(await page.evaluate(() => [...FS.readFile('/D/COPY.ZPX')].join()) === stored,
    'and it is what the browser keeps');
  await page.browserContext().close();
});

// A tab closed between a Save's store of its spare and the store of the
// replace leaves the spare, under its hidden name, in what the browser
// keeps: the list does not show it and the next Save to D: sweeps it.
test('a spare left by a Save cut short is not listed and goes with the next Save', async () => {
  const page = await freshPage();
  const spare = '.lmrsave-1-00000000000000ff.tmp';
  await page.evaluate(async (name) => {
    FS.writeFile('/D/' + name, new Uint8Array(1000));
    await lumora.storeKept();
  }, spare);
  await page.reload();
  await driver.idle(page);
  const names = () => page.evaluate(() => FS.readdir('/D'));
  assert.ok((await names()).includes(spare), 'the browser kept the spare');
  assert.equal(await page.$$eval('#drive-d li', (l) => l.length), 0);
  await replay(page, copyToD('C:\\SCENE.ZPX'), () => {});
  assert.deepEqual((await names()).filter((n) => n !== '.' && n !== '..'), ['COPY.ZPX']);
  await page.reload();
  await driver.idle(page);
  assert.deepEqual((await names()).filter((n) => n !== '.' && n !== '..'), ['COPY.ZPX']);
  await page.browserContext().close();
});

// The browser gives the lock back when a page goes: a reloaded tab, and a
// refused tab started again once the first has closed, run.
test('a second tab is refused and says why; a reload or a closed tab gives A: back', async () => {
  const context = await browser.createBrowserContext();
  const first = await freshPage(context);
  await first.reload();
  await driver.idle(first);
  assert.ok(!await first.evaluate(() => lumora.refused), 'the reloaded tab runs');
  const second = await context.newPage();
  await second.goto(base + '/');
  await second.waitForFunction(() => window.lumora && lumora.refused);
  const text = await second.$eval('#notice-text', (e) => e.textContent);
  assert.match(text, /already running in another tab/);
  assert.equal(await second.evaluate(() => typeof Module.calledRun), 'undefined');
  await first.close();
  await Promise.all([second.waitForNavigation(), second.click('#again')]);
  await driver.idle(second);
  assert.ok(!await second.evaluate(() => lumora.refused), 'started again, the second tab runs');
  await context.close();
});

// Characters arrive as text: a key's own, an input method's, one composed
// with a dead key. One outside the program's character set (é, ñ) is
// dropped, as the window drops it; none arrives twice, and Backspace and
// Enter still come as keys.
test('typed and composed text reaches the program once, as the window takes it', async () => {
  const dir = path.join(work, 'text');
  fs.mkdirSync(path.join(dir, 'D'), { recursive: true });
  const long = path.join(dir, 'my holiday picture.bmp');
  fs.copyFileSync(path.join(samples, 'TESTCARD.BMP'), long);
  fs.copyFileSync(long, path.join(dir, 'D', path.basename(long)));
  const dialog = 'click 30 27\nclick 40 62\nclick 304 90\n';
  const rest = 'key 13\nmove 320 200\nshot opened.png\n';
  // C: as the page has it, the pictures alone, for the dialog's file list.
  const c = path.join(dir, 'C');
  fs.mkdirSync(c);
  for (const f of fs.readdirSync(samples).filter((n) => /^[A-Z]+\.[A-Z]{3}$/.test(n)))
    fs.copyFileSync(path.join(samples, f), path.join(c, f));
  runNative(dir, dialog + 'type D:\\MYHOLI~1.BMP\nshot typed.png\n' + rest + 'halt\n', {}, c);
  const page = await freshPage();
  await upload(page, [long]);
  await replay(page, dialog, () => {});
  const cdp = await page.createCDPSession();
  const insert = (text) => cdp.send('Input.insertText', { text });
  // A dead key shows its mark while composing; the next key makes the character.
  const compose = async (mark, made) => {
    await cdp.send('Input.imeSetComposition', { text: mark, selectionStart: 1, selectionEnd: 1 });
    await insert(made);
  };
  await page.keyboard.press('D');
  await page.keyboard.press(':');
  await insert('\\MYHOLI');
  await compose('~', '~');
  await compose('\u00b4', '\u00e9');
  await compose('~', '\u00f1');
  await insert('1.BMPX');
  await page.keyboard.press('Backspace');
  await driver.idle(page);
  const shot = (name) => sameAsShot(page, `/work/text/native/${name}`);
  let r = await shot('typed.png');
  assert.equal(r.differ, 0, `typed.png: ${JSON.stringify(r.first)}`);
  await replay(page, rest, async (name) => {
    r = await shot(name);
    assert.equal(r.differ, 0, `${name}: ${JSON.stringify(r.first)}`);
  });
  await page.browserContext().close();
});

// Color Print of the test card, OK at once.
const print = openFile('TESTCARD.ZPX') +
  'click 30 27\nclick 40 192\nclick 393 217\nmove 320 200\nshot printed.png\n';

test('a print job is the bytes the native port gets, shown as lmr_printview shows it', async () => {
  const dir = path.join(work, 'print');
  fs.mkdirSync(dir);
  runNative(dir, print + 'halt\n', { LMR_PRINTER: path.join(dir, 'job.prn') });
  const view = spawnSync(printview, [path.join(dir, 'job.prn'), path.join(dir, 'native', 'job')]);
  assert.equal(view.status, 0, String(view.stderr));
  const page = await freshPage();
  await replay(page, print, async (shot) => {
    const r = await sameAsShot(page, `/work/print/native/${shot}`);
    assert.equal(r.differ, 0, `${shot}: ${JSON.stringify(r.first)}`);
  });
  const job = await page.evaluate(() => ({ bytes: [...lumora.jobs[0].bytes].join(),
    copies: lumora.jobs[0].pictures.length }));
  assert.ok(job.bytes === [...fs.readFileSync(path.join(dir, 'job.prn'))].join(), 'job bytes differ');
  assert.equal(job.copies, 1);
  const r = await page.evaluate(async (u) => {
    const img = new Image();
    img.src = u;
    await img.decode();
    const picture = lumora.jobs[0].pictures[0];
    const c = new OffscreenCanvas(img.width, img.height).getContext('2d');
    c.drawImage(img, 0, 0);
    const want = c.getImageData(0, 0, img.width, img.height).data;
    const got = picture.getContext('2d').getImageData(0, 0, picture.width, picture.height).data;
    let differ = want.length === got.length ? 0 : -1;
    for (let i = 0; differ >= 0 && i < want.length; i++) if (want[i] !== got[i]) differ++;
    return differ;
  }, '/work/print/native/job-1.png');
  assert.equal(r, 0, 'the shown copy differs from lmr_printview\'s');
  await page.browserContext().close();
});

test('with the printer unticked, printing says "Printer is not Ready" after about 3 s', async () => {
  const dir = path.join(work, 'not-ready');
  runNative(dir, print + 'halt\n');
  const page = await freshPage();
  await page.click('#printer');
  const [ok, ...rest] = print.split('click 393 217\n');
  await replay(page, ok, () => {});
  const start = await page.evaluate(() => performance.now());
  await replay(page, 'click 393 217\n' + rest.join(''), async (shot) => {
    const r = await sameAsShot(page, `/work/not-ready/native/${shot}`);
    assert.equal(r.differ, 0, `${shot}: ${JSON.stringify(r.first)}`);
  });
  const waited = await page.evaluate((t) => lumora.lastIdleAt - t, start);
  assert.ok(waited >= 2500, `the refusal came after ${waited.toFixed(0)} ms`);
  assert.equal(await page.evaluate(() => lumora.jobs.length), 0);
  await page.browserContext().close();
});
