// The browser build's page in headless Chromium, for bench/web/run: node page.cjs URL [ROUNDS]
//
// Prints (one "name: value" line each):
//   gl: the WebGL renderer Chromium used (headless Chromium has no GPU here: SwiftShader, software GL)
//   first visit: an empty profile (no HTTP cache, no service worker, no saved data), from navigation start to the
//     size prompt the hot update shows a new player (" hotUpdate-- >需要下载" in the log, then ready for input)
//   load to home, warm: a return visit (the packs installed, the site's files in the service worker's cache),
//     from navigation start to the home page ("进入菜单场景:" in the log, then ready for input; then the stamina
//     page the home page offers over itself)
//   load to home, cold: the same return visit with the HTTP cache off and the service worker bypassed, so that
//     every file comes over the network again (the packs stay installed in IndexedDB)
//   where the time goes: the page's marks (boot.js) of the warm and cold visits, as medians
//   frame times: level 1 at 390 × 844, device pixel ratio 2, in play: the intervals between animation frames
//     from the first touch of the stroke until the result page, split into drawing and the car driving
// ROUNDS (default 5) warm and cold visits alternate; each figure is the median of its rounds.
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const { ask, tapRect, drawGuide } = require("../../tests/web/touch.cjs");

const url = process.argv[2];
const rounds = Number(process.argv[3] || 5);
async function until(what, test, ms = 120000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await test();
    if (got) return got;
    if (Date.now() > end) throw new Error(what + " did not happen");
    await new Promise((r) => setTimeout(r, 5));
  }
}
// Ready for input, as the page's clock (milliseconds since navigation start) saw it.
const ready = (page, name) => until(name, () => page.evaluate((name) =>
  window.Module && Module.calledRun && Module.ccall("inkway_page_ready", "number", ["string"], [name]) === 1
    ? performance.now() : 0, name));
// When a log line was printed, by the page's clock (the lines are kept from the document's start on).
const logged = (page, text) => page.evaluate((text) => {
  const hit = window.__inkwayLog.find(([, line]) => line.includes(text));
  return hit ? hit[0] : null;
}, text);
const keepLog = () => {
  window.__inkwayLog = [];
  const log = console.log.bind(console);
  console.log = (...a) => { window.__inkwayLog.push([performance.now(), a.join(" ")]); log(...a); };
};
const marks = (page) => page.evaluate(() =>
  Object.fromEntries(performance.getEntriesByType("mark").map((m) => [m.name, m.startTime])));

async function tap(page, control) {
  await tapRect(page, await until(control, async () =>
    JSON.parse((await ask(page, "inkway_control_rect", "string", [control])) || "null")));
}

// The game's own steps, by their log lines.
const steps = [["main", "page: starting inkway"], ["game started", "inkway started"],
               ["packs checked", "检查更新!"]];

const median = (a) => [...a].sort((p, q) => p - q)[Math.floor(a.length / 2)];
const p95 = (a) => [...a].sort((p, q) => p - q)[Math.floor(a.length * 0.95)];
const ms = (v) => `${Math.round(v)} ms`;

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "inkway-bench-"));
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                           headless: true, userDataDir: profile, args, protocolTimeout: 60000 });
  try {
    const open = async (dpr, cold) => {
      const page = await browser.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
      await page.evaluateOnNewDocument(keepLog);
      if (cold) {
        await page.setCacheEnabled(false);
        await page.setBypassServiceWorker(true);
      }
      return page;
    };
    // The first visit.
    let page = await open(3, false);
    await page.goto(url);
    const promptReady = await ready(page, "PageWanted");
    const promptLogged = await logged(page, "hotUpdate-- >需要下载");
    const gl = await page.evaluate(() => {
      const g = document.createElement("canvas").getContext("webgl2");
      const info = g && g.getExtension("WEBGL_debug_renderer_info");
      return g ? (info ? g.getParameter(info.UNMASKED_RENDERER_WEBGL) : g.getParameter(g.RENDERER)) : "no WebGL 2";
    });
    console.log(`gl: ${gl}`);
    console.log(`first visit (empty profile) to the size prompt: ${ms(promptReady)} ready for input ` +
                `(its log line at ${ms(promptLogged)})`);
    await tap(page, "PageWanted/m_ok");
    await ready(page, "PageReady");
    await until("the packs saved", () => page.evaluate(() => Module.allSaved()));
    await until("the service worker active", () => page.evaluate(() =>
      navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))));
    await page.close();

    // Return visits, warm and cold in turn.
    const runs = { warm: [], cold: [] };
    for (let i = 0; i < rounds; ++i) {
      for (const kind of ["warm", "cold"]) {
        page = await open(3, kind === "cold");
        await page.goto(url);
        const shown = await ready(page, "PageReady");
        const offer = await ready(page, "PageStrength");
        const line = await logged(page, "进入菜单场景:");
        const m = await marks(page);
        for (const [name, text] of steps) m[name] = await logged(page, text);
        runs[kind].push({ shown, offer, line, marks: m });
        await page.close();
      }
    }
    for (const kind of ["warm", "cold"]) {
      const r = runs[kind];
      const what = kind === "warm" ? "the service worker's copy and the HTTP cache"
                                   : "no cache, no service worker: every file over the network";
      console.log(`load to home, ${kind} (${what}): ${ms(median(r.map((x) => x.shown)))} ready for input, ` +
                  `log line at ${ms(median(r.map((x) => x.line)))} (median of ${r.length}; ready: ` +
                  `${r.map((x) => Math.round(x.shown)).join(", ")} ms); the stamina offer over it ready at ` +
                  `${ms(median(r.map((x) => x.offer)))}`);
      const names = Object.keys(r[0].marks).sort((a, b) => r[0].marks[a] - r[0].marks[b]);
      console.log(`  where the time goes (${kind}, ms from navigation start): ` +
                  names.map((n) => `${n} ${Math.round(median(r.map((x) => x.marks[n] ?? NaN)))}`).join(", ") +
                  `, menu scene entered ${Math.round(median(r.map((x) => x.line)))}`);
    }

    // A level in play at DPR 2: the guide drawn by touch, then the car drives to the flag.
    page = await open(2, false);
    await page.goto(url);
    await ready(page, "PageReady");
    // The stamina page the top bar offers over the home page is closed first.
    await ready(page, "PageStrength");
    await tap(page, "PageStrength/m_close");
    await until("PageStrength closed",
                async () => (await ask(page, "inkway_page_ready", "number", ["PageStrength"])) === 0);
    await tap(page, "PageReady/m_start");
    await until("level 1 armed", async () => {
      const s = JSON.parse((await ask(page, "inkway_level_state", "string", [])) || "null");
      return s && s.armed;
    });
    await page.evaluate(() => {
      window.__frames = [];
      const tick = (t) => { window.__frames.push(t); if (!window.__framesDone) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    const drawStart = await page.evaluate(() => performance.now());
    await drawGuide(page);
    const drawEnd = await page.evaluate(() => performance.now());
    const end = await ready(page, "PageGameOver");
    const frames = await page.evaluate(() => { window.__framesDone = true; return window.__frames; });
    const gapsIn = (from, to) => {
      const out = [];
      for (let i = 1; i < frames.length; ++i) if (frames[i - 1] >= from && frames[i] <= to) out.push(frames[i] - frames[i - 1]);
      return out;
    };
    const say = (name, g) => `${name}: median ${median(g).toFixed(1)} ms, 95th percentile ${p95(g).toFixed(1)} ms ` +
      `(${g.length} frames, ${(100 * g.filter((x) => x <= 1000 / 60 + 2).length / g.length).toFixed(0)}% within 1/60 s + 2 ms)`;
    console.log(`frame times, level 1 in play at 390x844 DPR 2: ${say("all", gapsIn(drawStart, end))}`);
    console.log(`  ${say("drawing the stroke", gapsIn(drawStart, drawEnd))}`);
    console.log(`  ${say("the car driving", gapsIn(drawEnd, end))}`);
    await page.close();
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
main().catch((e) => { console.error(e); process.exit(1); });
