// The page around the program: drives, input, drawing, sound, printer and
// the controls the window has keys for. lumora.js (the program) calls the
// functions of window.lumora; the page calls the program's lmr_* exports.
'use strict';
(() => {
  const W = 640, H = 400;
  const canvas = document.getElementById('screen');
  // Desynchronized: the canvas's frames reach the compositor on their own,
  // not inside one of the page's, which took the renderer's compositor
  // thread half of what a pointer move cost it (bench/web_bench.sh).
  const ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const stage = document.getElementById('stage');
  const status = document.getElementById('status');
  let fill = false;
  let running = false;

  // ---- What the tests and the bench watch ---------------------------------
  // inputSeq counts the inputs given to the program; idleSeq is inputSeq as
  // it stood when the program last began to wait for input with every frame
  // drawn. Equal, with `waiting`, means: it has taken everything and rests.
  const lumora = window.lumora = {
    inputSeq: 0, idleSeq: -1, waiting: false, idleCount: 0,
    firstFrameAt: 0, hasEnded: false, exitCode: null, failStores: false,
  };

  // ---- Drawing --------------------------------------------------------------
  // drawMs: the time the canvas has taken the program's rows in.
  lumora.drawMs = 0;
  // The canvas takes the rows straight from the program's memory, not
  // through a copy; a view made anew when that memory has grown.
  let image = null;
  lumora.drawRows = (pixels, first, end, left, right) => {
    const start = performance.now();
    const memory = Module.HEAPU8.buffer;
    if (!image || image.data.buffer !== memory || image.data.byteOffset !== pixels)
      image = new ImageData(new Uint8ClampedArray(memory, pixels, W * H * 4), W, H);
    ctx.putImageData(image, 0, 0, left, first, right - left, end - first);
    const now = performance.now();
    lumora.drawMs += now - start;
    if (!lumora.firstFrameAt) lumora.firstFrameAt = now;
  };

  // The largest whole factor in device pixels, so pixels stay square and
  // sharp; Fill takes the largest picture of the same shape instead.
  function layout() {
    const dpr = window.devicePixelRatio || 1;
    const aw = stage.clientWidth, ah = stage.clientHeight;
    let w, h;
    const factor = Math.floor(Math.min(aw * dpr / W, ah * dpr / H));
    if (fill || factor < 1) {
      w = Math.min(aw, ah * W / H);
      h = w * H / W;
    } else {
      w = W * factor / dpr;
      h = H * factor / dpr;
    }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();

  // ---- Waiting ------------------------------------------------------------
  let wake = null;
  // busyMs: the time the program has run, its waits apart.
  lumora.busyMs = 0;
  let ranSince = 0;
  lumora.wait = (ms, idle) => new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    if (ranSince) lumora.busyMs += performance.now() - ranSince;
    function done() {
      clearTimeout(timer);
      wake = null;
      lumora.waiting = false;
      ranSince = performance.now();
      resolve();
    }
    wake = done;
    // A move held for the frame is input not yet taken.
    if (idle && !moved) {
      lumora.lastIdleAt = performance.now();
      lumora.idleSeq = lumora.inputSeq;
      lumora.idleCount++;
      lumora.waiting = true;
    }
  });
  // A press or key, after the move held for the frame.
  function give(send) {
    giveMove();
    send();
    lumora.inputSeq++;
    if (wake) wake();
  }

  // ---- Input ----------------------------------------------------------------
  // In sixteenths of a CSS pixel: a canvas of no whole size stands at
  // fractions, and so does the pointer.
  function where(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * 16), Math.floor((e.clientY - r.top) * 16),
      Math.round(r.width * 16), Math.round(r.height * 16)];
  }
  // A mouse reports up to a thousand moves a second, and each woke the
  // program to draw a frame nobody saw: the latest move waits for the next
  // frame, and goes before any press or key that comes sooner.
  let moved = null;
  function giveMove() {
    if (!moved) return;
    const e = moved;
    moved = null;
    if (!running) return;
    Module._lmr_pointer(...where(e));
    if (wake) wake();
  }
  // The pointer counts over the screen, and anywhere while a press made
  // there lasts, as a window's does.
  let pressed = false;
  document.addEventListener('pointermove', (e) => {
    if (!running || (e.target !== canvas && !pressed)) return;
    if (!moved) {
      requestAnimationFrame(giveMove);
      lumora.inputSeq++;
    }
    moved = e;
  });
  canvas.addEventListener('pointerdown', (e) => {
    startAudio();
    if (!running || e.button !== 0) return;
    e.preventDefault();
    focusTyping();
    pressed = true;
    give(() => Module._lmr_button(1, ...where(e)));
  });
  document.addEventListener('pointerdown', startAudio);
  document.addEventListener('pointerup', (e) => {
    if (!running || e.button !== 0 || !pressed) return;
    pressed = false;
    give(() => Module._lmr_button(0, ...where(e)));
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  // Characters come as text, typed or composed (a dead key, an input
  // method), into a hidden text area that holds the focus, and reach the
  // program as the window's text input does; keydown gives only the keys
  // that are no characters, so nothing arrives twice.
  // It holds one character, selected: a caret there would blink, and each
  // blink is a frame the page draws while it idles.
  const typing = document.getElementById('typing');
  function clearTyping() {
    typing.value = ' ';
    typing.select();
  }
  function focusTyping() {
    if (document.activeElement === typing) return;
    typing.focus({ preventScroll: true });
    clearTyping();
  }
  const encoder = new TextEncoder();
  function giveText(text) {
    if (!running || !text) return;
    give(() => {
      const at = Module._lmr_text_buffer(), room = Module._lmr_text_capacity() - 1;
      for (let rest = text; rest;) {
        const { read, written } = encoder.encodeInto(rest, Module.HEAPU8.subarray(at, at + room));
        Module.HEAPU8[at + written] = 0;
        Module._lmr_text();
        rest = rest.slice(read);
      }
    });
  }
  typing.addEventListener('beforeinput', (e) => {
    if (e.inputType === 'insertCompositionText') return;
    e.preventDefault();
    if (e.inputType === 'insertText') giveText(e.data);
  });
  typing.addEventListener('compositionend', (e) => {
    giveText(e.data);
    clearTyping();
  });
  // An arrow key or Home there leaves a caret in place of the selection.
  typing.addEventListener('keyup', (e) => {
    if (e.isComposing) return;
    if (typing.value !== ' ' || typing.selectionStart !== 0 || typing.selectionEnd !== 1) clearTyping();
  });
  const namedKeys = { Enter: 13, Backspace: 8, Escape: 27 };
  document.addEventListener('keydown', (e) => {
    startAudio();
    if (!running || e.isComposing || e.ctrlKey || e.metaKey || e.altKey) return;
    const code = namedKeys[e.key];
    if (code !== undefined) {
      e.preventDefault();
      give(() => Module._lmr_key(code));
    } else if (e.key.length === 1 || e.key === 'Dead') {
      focusTyping();  // the character it makes follows the focus
    }
  });

  // ---- Buzzer ------------------------------------------------------------
  // Browsers let a page sound only after the user has done something there.
  let audio = null, tone = null;
  function startAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
  }
  lumora.buzzer = (on) => {
    if (!audio || audio.state !== 'running') return;
    if (on && !tone) {
      tone = audio.createOscillator();
      tone.type = 'square';
      tone.frequency.value = 2000;
      const level = audio.createGain();
      level.gain.value = 0.05;
      tone.connect(level).connect(audio.destination);
      tone.start();
    } else if (!on && tone) {
      tone.stop();
      tone = null;
    }
  };

  // ---- Controls ---------------------------------------------------------
  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  function button(text, onclick) {
    const b = document.createElement('button');
    b.textContent = text;
    b.onclick = onclick;
    return b;
  }
  // A file of the D: list or a print job: its name and size, and its
  // bytes, taken when asked for, to download.
  function listed(name, size, bytes) {
    const li = document.createElement('li');
    const label = document.createElement('span');
    label.textContent = name + ' (' + Math.ceil(size / 1024) + ' KB)';
    li.append(label, button('Download', () => download(name, new Blob([bytes()]))));
    return li;
  }
  document.getElementById('full').onclick = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
  };
  const fillButton = document.getElementById('fill');
  fillButton.onclick = () => {
    fill = !fill;
    fillButton.setAttribute('aria-pressed', String(fill));
    layout();
  };
  let shots = 0;
  document.getElementById('shot').onclick = () => {
    const name = 'lmr' + String(++shots).padStart(4, '0') + '.png';
    canvas.toBlob((blob) => download(name, blob), 'image/png');
  };
  const printer = document.getElementById('printer');
  printer.onchange = () => { if (running) Module._lmr_printer(printer.checked ? 1 : 0); };

  // ---- D: the user's pictures ---------------------------------------------
  const driveList = document.getElementById('drive-d');
  function listD() {
    driveList.textContent = '';
    // Hidden names are a Save's spare, shown as the program's dialog shows
    // them: not at all. One left by a tab closed in the middle of a Save
    // goes with the next Save there.
    for (const name of FS.readdir('/D').filter((n) => !n.startsWith('.')).sort()) {
      const st = FS.stat('/D/' + name);
      if (!FS.isFile(st.mode)) continue;
      const li = listed(name, st.size, () => FS.readFile('/D/' + name));
      li.append(button('Delete', async () => {
        FS.unlink('/D/' + name);
        await lumora.storeKept();
      }));
      driveList.appendChild(li);
    }
  }
  // D: is stored in one IndexedDB transaction, which a tab closed meanwhile
  // aborts: the browser keeps what it had before. While a store is under
  // way, a close asks first.
  let storing = 0;
  lumora.storeKept = () => new Promise((resolve) => {
    if (lumora.failStores) {
      resolve(0);
      return;
    }
    storing++;
    FS.syncfs(false, (err) => {
      storing--;
      listD();
      resolve(err ? 0 : 1);
    });
  });
  window.addEventListener('beforeunload', (e) => { if (storing) e.preventDefault(); });
  async function takeFiles(files) {
    for (const f of files) FS.writeFile('/D/' + f.name, new Uint8Array(await f.arrayBuffer()));
    const ok = await lumora.storeKept();
    status.textContent = ok ? '' : 'The browser did not keep the files on D:.';
  }
  document.getElementById('upload').onchange = (e) => {
    if (running) takeFiles([...e.target.files]);
    e.target.value = '';
  };
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dropping');
    if (running && e.dataTransfer.files.length) takeFiles([...e.dataTransfer.files]);
  });

  // ---- Printer --------------------------------------------------------------
  const jobList = document.getElementById('jobs');
  let jobs = 0;
  lumora.jobs = [];
  // A job from the program's memory: listed to download, each copy shown.
  let printed = null;
  lumora.printJob = (at, length) => {
    const bytes = Module.HEAPU8.slice(at, at + length);
    const name = 'job' + String(++jobs).padStart(3, '0') + '.prn';
    const li = listed(name, bytes.length, () => bytes);
    jobList.prepend(li);
    printed = { name, bytes, pictures: [], li };
    lumora.jobs.push(printed);
    Module._lmr_show_job(at, length);
  };
  lumora.printedCopy = (rgb, width, height) => {
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    const c = picture.getContext('2d');
    const out = c.createImageData(width, height);
    for (let i = 0, o = 0; i < rgb.length; i += 3, o += 4) {
      out.data[o] = rgb[i];
      out.data[o + 1] = rgb[i + 1];
      out.data[o + 2] = rgb[i + 2];
      out.data[o + 3] = 255;
    }
    c.putImageData(out, 0, 0);
    printed.pictures.push(picture);
    printed.li.append(picture);
  };

  // ---- The run ----------------------------------------------------------
  const notice = document.getElementById('notice');
  function tell(text) {
    document.getElementById('notice-text').textContent = text;
    notice.hidden = false;
  }
  document.getElementById('again').onclick = () => location.reload();
  let endRun = null;

  // Past 1 MB the memory file system grows a file by an eighth, copying all
  // of it each time: the work file of a large picture was copied over and
  // over while written, most of an open's time. Doubling copies it
  // about once. And each open writes its work file anew over the last one:
  // the dropped file's storage, unless a descriptor still reads it, is what
  // the next large file grows into, not new memory the browser must map,
  // fault in and later collect.
  function growFiles(memfs) {
    let spare = null;
    const drop = (node) => {
      const c = node && node.contents;
      if (!(c instanceof Uint8Array) || FS.streams.some((s) => s && s.node === node)) return;
      if (!spare || c.length > spare.length) spare = c;
    };
    const dirOps = memfs.ops_table.dir.node;
    const { unlink, rename } = dirOps;
    dirOps.unlink = (parent, name) => {
      drop(parent.contents[name]);
      unlink(parent, name);
    };
    dirOps.rename = (node, dir, name) => {
      if (dir.contents[name] !== node) drop(dir.contents[name]);
      rename(node, dir, name);
    };
    const grow = memfs.expandFileStorage;
    memfs.expandFileStorage = (node, capacity) => {
      const had = node.contents ? node.contents.length : 0;
      if (had >= capacity) return;
      const wanted = Math.max(capacity, 2 * had);
      if (!spare || spare.length < wanted || spare.length > 4 * wanted) {
        grow(node, wanted);
        return;
      }
      const into = spare;
      spare = null;
      if (node.usedBytes > 0) into.set(node.contents.subarray(0, node.usedBytes));
      into.fill(0, node.usedBytes);  // a write past the end leaves zeros between
      node.contents = into;
    };
  }

  lumora.ended = (code) => {
    running = false;
    lumora.hasEnded = true;
    lumora.exitCode = code;
    lumora.buzzer(0);
    ctx.fillRect(0, 0, W, H);
    tell('Lumora has ended.');
    if (endRun) endRun();
  };

  window.Module = {
    preRun: [() => {
      growFiles(FS.filesystems.MEMFS);
      FS.mkdir('/A');
      FS.mkdir('/D');
      FS.mount(IDBFS, {}, '/D');
      Module.addRunDependency('drive D');
      FS.syncfs(true, (err) => {
        if (err) status.textContent = 'The browser keeps no files here: D: lasts as long as the tab.';
        Module.removeRunDependency('drive D');
      });
    }],
    onRuntimeInitialized: () => {
      listD();
      FS.chdir('/C');
      running = true;
      Module._lmr_printer(printer.checked ? 1 : 0);
      // A test may fix the calendar clock, as a headless script's starts.
      if (window.lmrFixedClock !== undefined) Module._lmr_clock(window.lmrFixedClock);
      focusTyping();
      Module.callMain(['A:']);
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  function start() {
    const script = document.createElement('script');
    script.src = 'lumora.js';
    document.body.appendChild(script);
  }

  // One tab owns the work drive, as one run does on Linux. The browser
  // gives the lock back when the tab's page goes (closed, reloaded); that
  // may reach it after the next page asks, so a request waits a moment
  // before the tab is refused.
  if (!navigator.locks) {
    start();
    return;
  }
  const patienceMs = 2000;
  navigator.locks.request('lumora work drive A:', { signal: AbortSignal.timeout(patienceMs) },
    () => {
      start();
      return new Promise((resolve) => { endRun = resolve; });
    }).catch(() => {
    lumora.refused = true;
    tell('Lumora is already running in another tab of this site, and that run owns the ' +
         'work drive A:. Close that tab, then start again here.');
  });
})();
