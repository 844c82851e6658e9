// The browser build played end to end in headless Chromium, as a player on a phone would: a 390 × 844 viewport at
// device pixel ratio 3 with touch. node tests/web/e2e.cjs SITE [SCREENSHOT.png]
//
//   1. first visit: the hot update's size prompt, accepted with a tap; the home page
//   2. level 1 from the home page, its guide path drawn with touch events; the result page shows the win
//   3. a reload keeps the won level: the home page's start goes to level 2
//   4. a second visit with the server gone starts from the service worker's copy and reaches the home page
//   5. a screenshot of level 2 (written to SCREENSHOT.png when given)
//
// Every wait stands for a condition the game reports (a page ready for input, a level armed); the page's
// questions are game/app/PageQueries.cpp. Each step prints a line; the last line is "N passed, N failed".
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const { ask, tapRect, drawGuide } = require("./touch.cjs");

const site = process.argv[2];
const shotFile = process.argv[3] || null;
const root = path.resolve(__dirname, "..", "..");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const waitMs = Number(process.env.INKWAY_WEB_WAIT_MS || 180000);  // the longest any condition may take
const results = [];

function serve() {
  // A server of our own on a free port; its first line says where.
  const server = spawn("python3", [path.join(root, "scripts", "web-serve"), "--quiet", "--port", "0", site],
                       { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.stdout.on("data", (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve({ server, url: m[0] });
    });
    server.on("exit", (code) => reject(new Error(`web-serve ended (${code}) before listening`)));
  });
}

async function openGame(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  page.log = [];
  page.on("console", (m) => page.log.push(m.text()));
  page.on("pageerror", (e) => page.log.push("pageerror: " + e.message));
  await page.goto(url);
  return page;
}

async function until(page, what, test) {
  const deadline = Date.now() + waitMs;
  for (;;) {
    const got = await test();
    if (got) return got;
    if (Date.now() > deadline) throw new Error(`${what} not within ${waitMs / 1000} s; the log ends:\n  ` +
                                               page.log.slice(-15).join("\n  "));
    await new Promise((r) => setTimeout(r, 50));
  }
}

const pageReady = (page, name) =>
  until(page, `${name} ready`, async () => (await ask(page, "inkway_page_ready", "number", [name])) === 1);

// The home page comes up with the stamina page offered over it while stamina is limited: close it.
async function closeStaminaOffer(page) {
  await pageReady(page, "PageStrength");
  await tap(page, "PageStrength/m_close");
  await until(page, "PageStrength closed", async () =>
    (await ask(page, "inkway_page_ready", "number", ["PageStrength"])) === 0);
}

const levelArmed = (page, level) =>
  until(page, `level ${level} armed`, async () => {
    const s = JSON.parse((await ask(page, "inkway_level_state", "string", [])) || "null");
    return s && s.level === level && s.armed;
  });

async function tap(page, control) {
  const rect = await until(page, `${control} on screen`, async () =>
    JSON.parse((await ask(page, "inkway_control_rect", "string", [control])) || "null"));
  await tapRect(page, rect);
}

async function step(name, body) {
  const t0 = Date.now();
  try {
    await body();
    results.push(true);
    console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push(false);
    console.log(`FAIL ${name}: ${e.message}`);
    throw e;
  }
}

async function main() {
  let { server, url } = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "inkway-chromium-"));
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // Chromium refuses root otherwise
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
  let page;
  try {
    await step("first visit: the size prompt, then the home page", async () => {
      page = await openGame(browser, url);
      await pageReady(page, "PageWanted");
      await tap(page, "PageWanted/m_ok");
      await pageReady(page, "PageReady");
      await closeStaminaOffer(page);
    });
    await step("level 1 won with the guide drawn by touch", async () => {
      await tap(page, "PageReady/m_start");
      await levelArmed(page, 1);
      await drawGuide(page);
      await pageReady(page, "PageGameOver");
      const win = await ask(page, "inkway_control_rect", "string", ["PageGameOver/m_win"]);
      if (JSON.parse(win) === null) throw new Error("the result page does not show the win");
    });
    await step("a reload keeps the won level", async () => {
      // The save is durable once the page's sync of the data directory has caught up with every write.
      await until(page, "the save on disk", () =>
        page.evaluate(() => Module.allSaved()));
      await page.reload();
      await pageReady(page, "PageReady");
      await closeStaminaOffer(page);
      await tap(page, "PageReady/m_start");
      await levelArmed(page, 2);
    });
    await step("a second visit offline starts from the service worker's copy", async () => {
      await until(page, "the service worker active", () => page.evaluate(() =>
        navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))));
      await page.close();
      server.kill("SIGTERM");
      await new Promise((r) => server.on("exit", r));
      page = await openGame(browser, url);
      await pageReady(page, "PageReady");
      const offline = await page.evaluate(() => fetch("index.html", { cache: "no-store" })
        .then(() => !!navigator.serviceWorker.controller, () => false));
      if (!offline) throw new Error("the page was not served by the service worker");
    });
    await step("a screenshot of a level", async () => {
      await closeStaminaOffer(page);
      await tap(page, "PageReady/m_start");
      await levelArmed(page, 2);
      if (shotFile) await page.screenshot({ path: shotFile });
    });
  } catch (e) {
    if (page && shotFile) await page.screenshot({ path: shotFile.replace(/\.png$/, "-failed.png") }).catch(() => {});
  } finally {
    await browser.close();
    server.kill("SIGTERM");
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const passed = results.filter(Boolean).length;
  console.log(`${passed} passed, ${results.length - passed} failed`);
  process.exit(passed === 5 ? 0 : 1);
}

main().catch((e) => { console.error(e); process.exit(1); });
