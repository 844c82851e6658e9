// The page's side of the browser build: it turns the address's query into inkway's command line, lays out the
// file tree the program expects (the runtime files in memory, the data directory in IndexedDB), downloads the
// WebAssembly with a loading bar, and looks after what only a page can do: the canvas at device pixels, full
// screen on the first tap, pausing when hidden, the audio context, the legal pages' frame and durable saves.
//
// The site (scripts/web-site) holds: inkway.js and inkway.wasm (the program), files.json (the runtime files and
// their sizes), runtime/ (those files), cdn/ (the object storage the hot update reads), legal/ and sw.js.
"use strict";

(() => {
  const canvas = document.getElementById("canvas");
  const stage = document.getElementById("stage");
  const loading = document.getElementById("loading");
  const fill = loading.querySelector(".fill");
  const statusLine = loading.querySelector(".status");
  const frame = document.getElementById("view");
  const query = new URLSearchParams(location.search);
  const dataDir = "/data";         // IndexedDB: the save, the preferences, the downloaded packs
  const runtimeDir = "/inkway";    // in memory: fonts, materials, sounds, project settings

  // ---- the command line from the query: ?level=3&autoplay&script=steps.json&cdn=URL ----------------------------
  // Each parameter is the option of the same name; one without a value is a switch. --data-dir has no meaning
  // here (the data directory is the page's IndexedDB), nor have --headless and --log (the log is the console).
  const ignored = new Set(["data-dir", "headless", "log", "screen"]);
  const args = [];
  let scriptUrl = null;
  for (const [key, value] of query) {
    if (ignored.has(key)) { console.warn(`page: ?${key} does not apply in the browser; ignored`); continue; }
    if (!/^[a-z][a-z-]*$/.test(key)) { console.warn(`page: ?${key} is not an option; ignored`); continue; }
    if (key === "script") { scriptUrl = value; args.push("--script", "/script/steps.json"); continue; }
    args.push("--" + key);
    if (value !== "") args.push(value);
  }
  const site = new URL(".", location.href);
  if (!query.has("cdn")) args.push("--cdn", new URL("cdn/", site).href);
  if (!query.has("legal-host")) args.push("--legal-host", new URL("legal", site).href);

  // ---- the canvas: the stage's size in device pixels ----------------------------------------------------------
  const rect = stage.getBoundingClientRect();
  const dpr = window.devicePixelRatio || 1;
  const width = Math.max(1, Math.round(rect.width * dpr));
  const height = Math.max(1, Math.round(rect.height * dpr));
  args.push("--screen", `${width}x${height}`);

  // ---- the loading bar: bytes of the program and the runtime files -------------------------------------------
  let expected = 0, received = 0;
  const progress = () => {
    fill.style.width = expected ? `${Math.min(100, (100 * received) / expected).toFixed(1)}%` : "0";
  };
  const fail = (why) => {
    loading.classList.add("failed");
    loading.style.display = "";
    statusLine.textContent = "加载失败:" + why;
    console.error("page: " + why);
  };
  // A download's bytes as they arrive, counted on the loading bar.
  function counted(response) {
    if (!response.body) return response;
    const count = new TransformStream({
      transform(chunk, out) { received += chunk.length; progress(); out.enqueue(chunk); },
    });
    return new Response(response.body.pipeThrough(count), { headers: response.headers });
  }
  async function download(url, size) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: HTTP status ${response.status}`);
    const bytes = new Uint8Array(await counted(response).arrayBuffer());
    if (!response.body) { received += bytes.length; progress(); }
    if (size && bytes.length !== size) console.warn(`page: ${url} has ${bytes.length} bytes, the list says ${size}`);
    return bytes;
  }
  // The program, compiled while it downloads. The type is set here, so a server that sends another one for .wasm
  // still gets streaming compilation; a browser without it compiles the downloaded bytes.
  async function compileProgram() {
    const response = await fetch("inkway.wasm");
    if (!response.ok) throw new Error(`inkway.wasm: HTTP status ${response.status}`);
    const body = counted(response);
    let module;
    if (WebAssembly.compileStreaming && body.body) {
      module = await WebAssembly.compileStreaming(
        new Response(body.body, { headers: { "Content-Type": "application/wasm" } }));
    } else {
      const bytes = await body.arrayBuffer();
      if (!response.body) { received += bytes.byteLength; progress(); }
      module = await WebAssembly.compile(bytes);
    }
    mark("wasm compiled");
    return module;
  }

  // The loading's steps on the page's timeline (performance marks, for bench/web/page.cjs).
  const mark = (what) => performance.mark(what);

  // ---- durable saves: the data directory's IndexedDB copy ----------------------------------------------------
  // Module.persist() (called after every replaced file) starts a sync unless one runs; one asked for while a sync
  // runs follows it. Module.syncedWrites counts the writes that are on disk, for the page's tests.
  let syncing = false, again = false, asked = 0;
  const persist = () => {
    asked++;
    if (syncing) { again = true; return; }
    syncing = true;
    const covers = asked;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error("page: the save could not be written to IndexedDB: " + err);
      else Module.syncedWrites = covers;
      if (again) { again = false; persist(); }
    });
  };
  // Every write asked for so far is on disk (for the page's tests).
  const allSaved = () => asked > 0 && !syncing && !again && Module.syncedWrites === asked;

  // ---- the legal pages' frame: the web view's commands, answered line by line --------------------------------
  const answers = [];
  const webView = {
    command(line) {
      const [verb, ...rest] = line.split(" ");
      if (verb === "open") {
        answers.push("ready");
      } else if (verb === "place") {
        const [x, y, w, h] = rest.map(Number);
        const box = canvas.getBoundingClientRect();
        const s = box.width / canvas.width;
        Object.assign(frame.style, { left: `${x * s}px`, top: `${y * s}px`, width: `${w * s}px`, height: `${h * s}px`,
                                     display: "block" });
      } else if (verb === "load") {
        const url = rest.join(" ");
        frame.onload = () => answers.push("loaded " + url);
        frame.src = url;
      } else if (verb === "close") {
        frame.style.display = "none";
        frame.removeAttribute("src");
      } else if (verb === "snapshot") {
        answers.push("unsaved " + rest.join(" ") + " (a page cannot take a snapshot of a frame)");
      }
    },
    takeAnswers() {
      if (!answers.length) return "";
      const text = answers.map((a) => a + "\n").join("");
      answers.length = 0;
      return text;
    },
  };

  // ---- the program ------------------------------------------------------------------------------------------
  const say = (line) => console.log(line);  // the log, line by line, as on a desktop's standard error
  const Module = (window.Module = {
    canvas,
    arguments: args,
    noInitialRun: true,
    print: say,
    printErr: say,
    webView,
    persist,
    allSaved,
    syncedWrites: 0,
    exitCode: null,
    locateFile: (path) => path,
    onGameExit(code) {
      Module.exitCode = code;
      console.log(`page: the game ended with exit code ${code}`);
    },
    onAbort(what) { fail(String(what)); },
  });

  let program = null;  // the compiled module, once started (start())
  Module.instantiateWasm = (imports, done) => {
    program.then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
      .catch((e) => fail(String(e)));
    return {};
  };

  Module.preRun = [() => {
    const FS = Module.FS;
    Module.ENV = Module.ENV || {};
    FS.mkdir(dataDir);
    FS.mount(Module.IDBFS, {}, dataDir);
    Module.addRunDependency("data");
    FS.syncfs(true, (err) => {
      if (err) console.error("page: the saved data could not be read from IndexedDB: " + err);
      Module.removeRunDependency("data");
    });
  }];

  async function start() {
    if ("serviceWorker" in navigator && location.protocol !== "file:")
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("page: no offline copy: " + e));
    // Everything at once: the program (compiled as it arrives), its script, the list of runtime files and then
    // those files.
    const listed = fetch("files.json").then((r) => r.json());
    program = compileProgram();
    program.catch(() => {});  // reported where it is awaited
    const ready = new Promise((resolve) => { Module.onRuntimeInitialized = resolve; });
    const script = document.createElement("script");
    script.src = "inkway.js";
    const loaded = new Promise((resolve, reject) => { script.onload = resolve; script.onerror = () => reject(new Error("inkway.js did not load")); });
    document.body.appendChild(script);
    const list = await listed;
    mark("files.json");
    expected = list.wasmSize + list.files.reduce((n, f) => n + f.size, 0);
    progress();
    const files = Promise.all(list.files.map(async (f) => [f.path, await download("runtime/" + f.path, f.size)]));
    const steps = scriptUrl ? download(scriptUrl, 0) : null;
    await program;
    await loaded;
    await ready;
    const FS = Module.FS;
    const mkdirs = (path) => {
      let at = "";
      for (const part of path.split("/").slice(1, -1)) {
        at += "/" + part;
        try { FS.mkdir(at); } catch (e) { /* there already */ }
      }
    };
    for (const [path, bytes] of await files) {
      mkdirs(`${runtimeDir}/${path}`);
      FS.writeFile(`${runtimeDir}/${path}`, bytes, { canOwn: true });  // no copy: the file keeps these bytes
    }
    if (steps) { mkdirs("/script/steps.json"); FS.writeFile("/script/steps.json", await steps); }
    mark("runtime files");
    loading.style.display = "none";
    console.log("page: starting inkway " + args.join(" "));
    Module.callMain(args);
  }

  // The environment the program reads before main: where the runtime files and the data directory are.
  Module.preRun.push(() => {
    Module.ENV.INKWAY_RUNTIME_DIR = runtimeDir;
    Module.ENV.XDG_DATA_HOME = dataDir;
  });

  // ---- what only a page does ---------------------------------------------------------------------------------
  // The first tap: full screen where the browser allows it, and the audio context may start.
  const firstTap = () => {
    const el = document.documentElement;
    if (el.requestFullscreen && !document.fullscreenElement && !navigator.webdriver)
      el.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
    if (screen.orientation && screen.orientation.lock) screen.orientation.lock("portrait").catch(() => {});
  };
  window.addEventListener("pointerdown", firstTap, { once: true });
  window.addEventListener("pointerdown", () => { if (Module.resumeAudio) Module.resumeAudio(); });
  // No scrolling, zooming or menus while drawing.
  for (const type of ["touchmove", "gesturestart", "contextmenu", "dblclick"])
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  // Hidden: the game stops (frames, sound); shown again: it goes on where it was.
  document.addEventListener("visibilitychange", () => {
    if (!Module.calledRun || Module.exitCode !== null) return;
    if (document.hidden) {
      if (Module.pauseMainLoop) Module.pauseMainLoop();
      if (Module.inkwayAudio) Module.inkwayAudio.ctx.suspend();
      console.log("page: hidden, the game is paused");
    } else {
      if (Module.resumeMainLoop) Module.resumeMainLoop();
      if (Module.inkwayAudio) Module.inkwayAudio.ctx.resume();
      console.log("page: shown, the game goes on");
    }
  });
  // Haptics: the Vibration API where the browser has it.
  Module.vibrate = (ms) => (navigator.vibrate ? navigator.vibrate(ms) : false);

  start().catch((e) => fail(e.message || String(e)));
})();
