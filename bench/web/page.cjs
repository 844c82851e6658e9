// The browser build's page in headless Chromium, for bench/web/run: node page.cjs URL
//
// Prints (one "name: value" line each):
//   load to home: from navigation to the home page ready for input, on a return visit (the packs installed, the
//     service worker's copy in place), the median of 5 visits; the first visit to its size prompt beside it
//   frame times: level 1 at 390 × 844, device pixel ratio 2, the intervals between animation frames over 5 s
//     (median, 95th percentile, and the share of frames within 1/60 s + 2 ms)
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const url = process.argv[2];
const ask = (page, fn, type, args) => page.evaluate((fn, type, args) => window.Module && Module.calledRun
  ? Module.ccall(fn, type, args.map(() => "string"), args) : null, fn, type, args);
async function until(what, test, ms = 120000) {
  const end = Date.now() + ms;
  for (;;) {
    if (await test()) return;
    if (Date.now() > end) throw new Error(what + " did not happen");
    await new Promise((r) => setTimeout(r, 10));
  }
}
const ready = (page, name) => until(name, async () => (await ask(page, "inkway_page_ready", "number", [name])) === 1);

async function tap(page, control) {
  const rect = JSON.parse(await ask(page, "inkway_control_rect", "string", [control]));
  const [x, y] = await page.evaluate(([x, y]) => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return [r.left + (x * r.width) / c.width, r.top + ((c.height - y) * r.height) / c.height];
  }, [rect[0] + rect[2] / 2, rect[1] + rect[3] / 2]);
  await page.touchscreen.tap(x, y);
}

const median = (a) => [...a].sort((p, q) => p - q)[Math.floor(a.length / 2)];

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "inkway-bench-"));
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                           headless: true, userDataDir: profile, args });
  try {
    const open = async (dpr) => {
      const page = await browser.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
      return page;
    };
    let page = await open(3);
    let t0 = Date.now();
    await page.goto(url);
    await ready(page, "PageWanted");
    const firstVisit = Date.now() - t0;
    await tap(page, "PageWanted/m_ok");
    await ready(page, "PageReady");
    await until("the packs saved", () => page.evaluate(() => Module.allSaved()));
    const visits = [];
    for (let i = 0; i < 5; ++i) {
      await page.close();
      page = await open(3);
      t0 = Date.now();
      await page.goto(url);
      await ready(page, "PageReady");
      visits.push(Date.now() - t0);
    }
    console.log(`load to home: ${median(visits)} ms (return visits: ${visits.join(", ")} ms; first visit to ` +
                `its size prompt: ${firstVisit} ms)`);
    await page.close();
    page = await open(2);
    await page.goto(url);
    await ready(page, "PageReady");
    await tap(page, "PageReady/m_start");
    await until("level 1 armed", async () => {
      const s = JSON.parse((await ask(page, "inkway_level_state", "string", [])) || "null");
      return s && s.armed;
    });
    const frames = await page.evaluate(() => new Promise((resolve) => {
      const times = [];
      const start = performance.now();
      const tick = (t) => {
        times.push(t);
        if (t - start < 5000) requestAnimationFrame(tick); else resolve(times);
      };
      requestAnimationFrame(tick);
    }));
    const gaps = frames.slice(1).map((t, i) => t - frames[i]);
    const sorted = [...gaps].sort((a, b) => a - b);
    const p95 = sorted[Math.floor(sorted.length * 0.95)];
    const within = gaps.filter((g) => g <= 1000 / 60 + 2).length / gaps.length;
    console.log(`frame times: median ${median(gaps).toFixed(1)} ms, 95th percentile ${p95.toFixed(1)} ms, ` +
                `${(100 * within).toFixed(0)}% within 1/60 s + 2 ms (${gaps.length} frames in 5 s, 390x844 at DPR 2)`);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}
main().catch((e) => { console.error(e); process.exit(1); });
